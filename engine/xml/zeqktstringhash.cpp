#include "xml/zeqktstringhash.h"

#include <array>

#include "base/zeqcore.h"

namespace {

constexpr std::array<uint32_t, 26> kGoodSizes = {
    53,       97,       193,      389,       769,       1543,      3079,     6151,     12289,
    24593,    49157,    98317,    196613,    393241,    786433,    1572869,  3145739,  6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

}  // namespace

uint32_t GetGoodHashSize(uint32_t ASize) {
  uint32_t threshold = 32;
  for (uint32_t size : kGoodSizes) {
    if (threshold >= ASize) return size;
    threshold <<= 1;
  }
  throw zeq::Exception("GetGoodHashSize: Only data sizes up to 1073741824 are supported");
}

uint32_t KtStringHashOf(std::u16string_view AKey) {
  if (AKey.empty()) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(AKey.size() * 2);
  for (char16_t c : AKey) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  auto half = [&](size_t i) { return uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8); };
  uint32_t len = uint32_t(bytes.size());
  uint32_t hash = len;
  size_t i = 0;
  for (uint32_t blocks = len >> 2; blocks > 0; --blocks, i += 4) {
    hash += half(i);
    uint32_t tmp = (half(i + 2) << 11) ^ hash;
    hash = (hash << 16) ^ tmp;
    hash += hash >> 11;
  }
  switch (len & 3) {
    case 3:
      hash += half(i);
      hash ^= hash << 16;
      hash ^= uint32_t(bytes[i + 2]) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += half(i);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += bytes[i];
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

TKtStringHash::TKtStringHash() { throw zeq::Exception("Don't use this constructor"); }

TKtStringHash::TKtStringHash(uint32_t AItemCount, bool ACanGrow) {
  Reset(GetGoodHashSize(AItemCount), AItemCount, ACanGrow);
}

TKtStringHash::TKtStringHash(uint32_t ABucketCount, uint32_t AItemCount, bool ACanGrow) {
  Reset(ABucketCount, AItemCount, ACanGrow);
}

void TKtStringHash::Reset(uint32_t ABucketCount, uint32_t AItemCount, bool ACanGrow) {
  if (ABucketCount == 0) ABucketCount = 1;
  shNumBuckets = ABucketCount;
  shBuckets.assign(ABucketCount, 0);
  shSize = AItemCount;
  shItems.assign(size_t(AItemCount) + 1, TKtHashItem{});
  shItems[0].Value = -1;
  shFirstEmpty = 1;
  shCanGrow = ACanGrow;
}

void TKtStringHash::Link(uint32_t AIndex) {
  uint32_t bucket = KtStringHashOf(shItems[AIndex].Key) % shNumBuckets;
  shItems[AIndex].Next = shBuckets[bucket];
  shBuckets[bucket] = AIndex;
}

void TKtStringHash::Grow() {
  uint64_t length = uint64_t(shItems.size()) * 2 + 1;
  if (length > (uint64_t(1) << 30)) throw zeq::Exception("TKtStringHash.Add: Maximum size reached");
  shItems.resize(size_t(length));
  shSize = uint32_t(length - 1);
  shNumBuckets = GetGoodHashSize(uint32_t(length));
  shBuckets.assign(shNumBuckets, 0);
  for (uint32_t i = 1; i < shFirstEmpty; ++i) Link(i);
}

void TKtStringHash::Add(std::u16string_view AKey, int64_t AValue) {
  if (shFirstEmpty > shSize) {
    if (!shCanGrow) throw zeq::Exception("TKtStringHash.Add: Maximum size reached");
    Grow();
  }
  TKtHashItem& item = shItems[shFirstEmpty];
  item.Key.assign(AKey);
  item.Value = AValue;
  Link(shFirstEmpty);
  ++shFirstEmpty;
}

uint32_t TKtStringHash::Lookup(std::u16string_view AKey) const {
  uint32_t index = shBuckets[KtStringHashOf(AKey) % shNumBuckets];
  while (index != 0 && shItems[index].Key != AKey) index = shItems[index].Next;
  return index;
}

bool TKtStringHash::Find(std::u16string_view AKey, int64_t& AValue) const {
  uint32_t index = Lookup(AKey);
  if (index == 0) return false;
  AValue = shItems[index].Value;
  return true;
}

bool TKtStringHash::Find(std::u16string_view AKey, int32_t& AValue) const {
  int64_t value = 0;
  if (!Find(AKey, value)) return false;
  AValue = int32_t(uint32_t(uint64_t(value)));
  return true;
}

bool TKtStringHash::HasKey(std::u16string_view AKey) const { return Lookup(AKey) != 0; }

void TKtStringHash::Update(std::u16string_view AKey, int64_t AValue) {
  uint32_t index = Lookup(AKey);
  if (index != 0)
    shItems[index].Value = AValue;
  else
    Add(AKey, AValue);
}

int64_t TKtStringHash::ValueOf(std::u16string_view AKey) const {
  int64_t value = 0;
  if (!Find(AKey, value))
    throw zeq::Exception("TKtStringHash.ValueOf: Key " + zeq::ToUtf8(AKey) + " does not exist");
  return value;
}

void TKtStringHash::Clear() { Reset(GetGoodHashSize(256), 256, true); }

void TKtStringHash::ForEach(const TKtStringHashEnumMethod& AMethod) const {
  TKtStringHashEnumerator e(*this);
  while (e.MoveNext()) AMethod(e.Current());
}

std::unique_ptr<TKtStringHashEnumerator> TKtStringHash::GetEnumerator() const {
  return std::make_unique<TKtStringHashEnumerator>(*this);
}

bool TKtStringHashEnumerator::MoveNext() {
  if (sheIndex >= sheHash.shFirstEmpty - 1) return false;
  ++sheIndex;
  return true;
}

const TKtStringHashKV& TKtStringHashEnumerator::Current() {
  const TKtHashItem& item = sheHash.shItems[sheIndex];
  sheKV.Key = item.Key;
  sheKV.Value = item.Value;
  return sheKV;
}
