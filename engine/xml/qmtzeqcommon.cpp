#include "xml/qmtzeqcommon.h"

#include <pthread.h>

#include <algorithm>
#include <unordered_set>

#include <type_traits>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"

namespace qmtZEQCommon {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;  // the sanitizer sees every block freed
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;             // blocks of up to 1008 bytes are kept
constexpr size_t kMaxCached = 256 * 1024;   // bytes kept per thread

struct TFreeBlock {
  TFreeBlock* Next;
};

// Each block is a heap allocation of its own, so a block freed by another
// thread than the one that made it is as good as any. The cache is plain
// thread-local data with no destructor, so its first use on a thread
// registers nothing (a thread-exit destructor is registered by allocating,
// which may fail inside a load): a thread key frees it when the thread
// ends, set on first use without allocating (a key's first values live in
// the thread). Where the key cannot be had, the thread caches nothing.
struct TBlockCache {
  TFreeBlock* Heads[kClasses] = {};
  size_t Bytes = 0;
  int8_t State = 0;  // 0 not yet in use, 1 in use, -1 gone or not to be had
};

static_assert(std::is_trivially_destructible_v<TBlockCache>);
thread_local TBlockCache gCache;

void FreeCache(void*) noexcept {
  TBlockCache& cache = gCache;
  cache.State = -1;
  for (TFreeBlock*& head : cache.Heads)
    while (TFreeBlock* b = head) {
      head = b->Next;
      ::operator delete(b);
    }
  cache.Bytes = 0;
}

struct TCacheKey {
  pthread_key_t Key{};
  bool Made = false;
  TCacheKey() noexcept { Made = pthread_key_create(&Key, FreeCache) == 0; }
};

// Made when the program starts, outside any load.
const TCacheKey gCacheKey;

// The thread's cache; nil once it is gone or where it cannot be freed.
TBlockCache* Cache() noexcept {
  TBlockCache& cache = gCache;
  if (cache.State == 0) {
    const bool set = gCacheKey.Made && pthread_setspecific(gCacheKey.Key, &cache) == 0;
    cache.State = set ? 1 : -1;
  }
  return cache.State > 0 ? &cache : nullptr;
}

// The size class of a block: its 16-byte steps, at least one.
size_t ClassOf(size_t ASize) { return ASize ? (ASize + kGrain - 1) / kGrain : 1; }

// Items of a list are fetched this many ahead of the one being walked: a
// tree's objects are scattered, and the walks of a save wait on memory.
constexpr size_t kPrefetchAhead = 4;

}  // namespace

void* TakeBlock(size_t ASize) {
  const size_t c = ClassOf(ASize);
  if (!kRecycle || c >= kClasses) return ::operator new(ASize);
  if (TBlockCache* cache = Cache()) {
    if (TFreeBlock* b = cache->Heads[c]) {
      cache->Heads[c] = b->Next;
      cache->Bytes -= c * kGrain;
      return b;
    }
  }
  return ::operator new(c * kGrain);
}

void GiveBlock(void* APointer, size_t ASize) noexcept {
  if (!APointer) return;
  const size_t c = ClassOf(ASize);
  if (kRecycle && c < kClasses) {
    TBlockCache* cache = Cache();
    if (cache && cache->Bytes + c * kGrain <= kMaxCached) {
      auto* b = static_cast<TFreeBlock*>(APointer);
      b->Next = cache->Heads[c];
      cache->Heads[c] = b;
      cache->Bytes += c * kGrain;
      return;
    }
  }
  ::operator delete(APointer);
}

void* TRecycled::operator new(size_t ASize) {
  const size_t cost = zeq::HeapCost((ASize + kGrain - 1) / kGrain * kGrain);
  zeq::ChargeLoad(cost);
  try {
    return TakeBlock(ASize);
  } catch (...) {
    zeq::CreditLoad(cost);
    throw;
  }
}

void TRecycled::operator delete(void* APointer, size_t ASize) noexcept {
  if (!APointer) return;
  zeq::CreditLoad(zeq::HeapCost((ASize + kGrain - 1) / kGrain * kGrain));
  GiveBlock(APointer, ASize);
}

// ---- element objects ---------------------------------------------------------------

TQMTBase::~TQMTBase() {
  if (FTextBytes) zeq::CreditLoad(FTextBytes);
}

size_t TQMTBase::TextHeapBytes(size_t AUnits) {
  return zeq::TextHeapCost(AUnits);
}

void TQMTBase::CountKept(size_t ABytes) {
  // The tally is 32-bit: that much is past any budget.
  if (ABytes > UINT32_MAX - FTextBytes) throw zeq::ELoadBudget(nullptr);
  zeq::ChargeLoad(ABytes);
  FTextBytes += uint32_t(ABytes);
}

void TQMTBase::KeepAttribute(std::u16string_view AName, std::u16string_view AValue) {
  // Lengths are two units each; a part's texts stay far below 2^32 units.
  if (AName.size() > UINT32_MAX || AValue.size() > UINT32_MAX) throw zeq::ELoadBudget(nullptr);
  if (!FKeptAttributes) {
    CountKept(zeq::HeapCost(sizeof(std::u16string)));
    FKeptAttributes = std::make_unique<std::u16string>();
  }
  std::u16string& kept = *FKeptAttributes;
  const size_t need = kept.size() + 4 + AName.size() + AValue.size();
  if (need > kept.capacity()) {
    const size_t had = TextHeapBytes(kept.capacity()), room = std::max(need, kept.capacity() * 2);
    CountKept(TextHeapBytes(room) - had);
    kept.reserve(room);
    if (TextHeapBytes(kept.capacity()) > TextHeapBytes(room)) CountKept(TextHeapBytes(kept.capacity()) - TextHeapBytes(room));
  }
  for (std::u16string_view piece : {AName, AValue}) {
    kept += char16_t(piece.size() & 0xFFFF);
    kept += char16_t(piece.size() >> 16);
    kept += piece;
  }
}

void TQMTBase::WriteKeptAttributes(TQmtWriteXML& AWriter) const {
  std::unordered_set<std::string> written;
  AWriter.PendingAttributeNames(written);
  EachKeptAttribute([&](std::u16string_view AName, std::u16string_view AValue) {
    if (written.insert(zeq::ToUtf8(AName)).second) AWriter.AddAttribute(AName, AValue);
  });
}

bool TQMTBase::KeepText(std::u16string& AField, std::u16string_view AText) {
  const size_t had = TextHeapBytes(AField.capacity()), need = TextHeapBytes(AText.size());
  if (need > had) CountKept(need - had);
  AField.assign(AText);
  return true;
}

TOwnedObjects::~TOwnedObjects() {
  while (std::unique_ptr<TQMTBase> item = pop()) {
    // freed one by one; each frees its own subtree
  }
}

void TOwnedObjects::push_back(std::unique_ptr<TQMTBase> AObject) noexcept {
  if (!AObject) return;
  TQMTBase* o = AObject.release();
  o->FNextOwned = FHead;
  FHead = o;
}

std::unique_ptr<TQMTBase> TOwnedObjects::pop() noexcept {
  TQMTBase* o = FHead;
  if (!o) return nullptr;
  FHead = o->FNextOwned;
  o->FNextOwned = nullptr;
  return std::unique_ptr<TQMTBase>(o);
}

TQMTDocBase::TQMTDocBase() = default;
TQMTDocBase::~TQMTDocBase() = default;

std::u16string TQMTDocBase::GetRId(const void* AObject) const {
  return FRIdEvent ? FRIdEvent(AObject) : std::u16string();
}

void TQMTBaseObjectList::OutOfBounds(int AIndex) {
  throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

TQMTBase* TQMTBaseObjectList::Add(std::unique_ptr<TQMTBase> AItem) {
  FItems.push_back(std::move(AItem));
  TQMTBase* item = FItems.back().get();
  if (FOrder) FOrder->push_back(item);
  return item;
}

void TQMTBaseObjectList::Delete(int AIndex) {
  const TQMTBase* item = GetItems(AIndex);
  if (FOrder)
    for (size_t i = 0; i < FOrder->size(); ++i)
      if ((*FOrder)[i] == item) FOrder->erase(i--);
  FItems.erase(size_t(AIndex));
}

void TQMTBaseObjectList::LeaveOrder(TKeptVector<TQMTBase*>& AOrder) const noexcept {
  size_t kept = 0, at = 0;
  for (size_t i = 0; i < AOrder.size(); ++i) {
    if (at < FItems.size() && AOrder[i] == FItems[at].get()) {
      ++at;
      continue;
    }
    AOrder[kept++] = AOrder[i];
  }
  AOrder.truncate(kept);
}

void TQMTBaseObjectList::Clear() noexcept {
  if (FOrder) LeaveOrder(*FOrder);
  FItems.clear();
}

int TQMTBaseObjectList::CheckAssigned() {
  int n = 0;
  const size_t count = FItems.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kPrefetchAhead < count) __builtin_prefetch(FItems[i + kPrefetchAhead].get());
    n += CheckObject(FItems[i].get());
  }
  FAssigned = n > 0;
  FCheckedTo = uint32_t(count);
  return n;
}

int TQMTBaseObjectList::CheckGroups() {
  if (!FOwner || !FOwner->Saving()) return CheckAssigned();
  const size_t count = FItems.size();
  for (size_t i = 0; i < count; ++i) {
    const int n = CheckObject(FItems[i].get());
    if (n > 0) {
      FCheckedTo = uint32_t(i + 1);
      FAssigned = true;
      return n;
    }
  }
  FCheckedTo = uint32_t(count);
  FAssigned = false;
  return 0;
}

void TQMTBaseObjectList::Write(TQmtWriteXML& AWriter, std::string_view AName) {
  const size_t count = FItems.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kPrefetchAhead < count) __builtin_prefetch(FItems[i + kPrefetchAhead].get());
    WriteElement(AWriter, AName, FItems[i].get());
  }
}

void TQMTBaseObjectList::WriteItems(TQmtWriteXML& AWriter) {
  const size_t count = FItems.size();
  const size_t checked = FOwner && FOwner->Saving() ? FCheckedTo : count;
  for (size_t i = 0; i < count; ++i) {
    if (i + kPrefetchAhead < count) __builtin_prefetch(FItems[i + kPrefetchAhead].get());
    if (i >= checked) CheckObject(FItems[i].get());
    FItems[i]->Write(AWriter);
  }
  FCheckedTo = uint32_t(count);
}

void WriteAssigned(TQmtWriteXML& AWriter, std::string_view AName, TQMTBase& AObject) {
  const TQmtAssigneds marks = AObject.Assigneds();
  if (marks.Contains(xaAttributes)) AObject.WriteAttributes(AWriter);
  if (AObject.HasKeptAttributes()) AObject.WriteKeptAttributes(AWriter);
  if (marks.Contains(xaElements) || marks.Contains(xaContent)) {
    AWriter.BeginTag(AName);
    AObject.Write(AWriter);
    AWriter.EndTag();
  } else {
    AWriter.SimpleTag(AName);
  }
}

}  // namespace qmtZEQCommon

namespace zeq {

namespace {

// FNV-1a over the ASCII-lowered units of two pieces taken as one name.
uint64_t FoldedHash(std::u16string_view a, std::u16string_view b) {
  uint64_t h = 1469598103934665603ull;
  for (std::u16string_view s : {a, b})
    for (char16_t c : s) h = (h ^ AsciiLower(c)) * 1099511628211ull;
  return h;
}

bool FoldedEqual(std::u16string_view name, std::u16string_view a, std::u16string_view b) {
  if (name.size() != a.size() + b.size()) return false;
  return SameTextAscii(name.substr(0, a.size()), a) && SameTextAscii(name.substr(a.size()), b);
}

}  // namespace

size_t TSharedEnumNames::Slot(std::u16string_view AHead, std::u16string_view ATail) const {
  size_t mask = FTable.size() - 1;
  size_t i = size_t(FoldedHash(AHead, ATail)) & mask;
  while (FTable[i].Ordinal >= 0 && !FoldedEqual(FTable[i].Name, AHead, ATail)) i = (i + 1) & mask;
  return i;
}

void TSharedEnumNames::Add(std::u16string_view AName, int32_t AOrdinal) {
  if ((FCount + 1) * 2 > FTable.size()) {
    std::vector<TEntry> old = std::move(FTable);
    FTable.assign(old.empty() ? 64 : old.size() * 2, TEntry{std::u16string(), -1});
    for (TEntry& e : old)
      if (e.Ordinal >= 0) FTable[Slot(e.Name, {})] = std::move(e);
  }
  TEntry& e = FTable[Slot(AName, {})];
  if (e.Ordinal >= 0) return;
  e.Name.assign(AName);
  e.Ordinal = AOrdinal < 0 ? 0 : AOrdinal;
  ++FCount;
}

int32_t TSharedEnumNames::IndexOf(std::u16string_view AHead, std::u16string_view ATail) const {
  if (FTable.empty()) return -1;
  return FTable[Slot(AHead, ATail)].Ordinal;
}

TSharedEnumNames& SharedEnumNames() {
  static TSharedEnumNames names = [] {
    TSharedEnumNames list;
    struct TName {
      const char16_t* Name;
      int32_t Ordinal;
    };
    static constexpr TName kNames[] = {
        {u"stimAuto", 0}, {u"stimCustom", 1},
        {u"stetPerspective", 0}, {u"stetParallel", 1},
        {u"stcmAuto", 0}, {u"stcmCustom", 1},
        {u"stctNone", 0}, {u"stctRect", 1}, {u"stctSegments", 2}, {u"stctCustom", 3},
        {u"steaCanvas", 0}, {u"steaOrgchart", 1}, {u"steaRadial", 2}, {u"steaCycle", 3},
        {u"steaStacked", 4}, {u"steaVenn", 5}, {u"steaBullseye", 6},
        {u"sttfT", 0}, {u"sttfF", 1}, {u"sttfTrue", 2}, {u"sttfFalse", 3},
        {u"steView", 0}, {u"steEdit", 1}, {u"steBackwardCompatible", 2},
        {u"stftSolid", 0}, {u"stftGradient", 1}, {u"stftGradientRadial", 2}, {u"stftTile", 3},
        {u"stftPattern", 4}, {u"stftFrame", 5},
        {u"stlstab", 0}, {u"stlsspace", 1}, {u"stlsnothing", 2},
    };
    for (const TName& n : kNames) list.Add(n.Name, n.Ordinal);
    return list;
  }();
  return names;
}

}  // namespace zeq

int32_t FindSharedEnum(std::u16string_view AName) { return FindSharedEnum(AName, {}); }

int32_t FindSharedEnum(std::u16string_view APrefix, std::u16string_view AValue) {
  int32_t ordinal = zeq::SharedEnumNames().IndexOf(APrefix, AValue);
  return ordinal < 0 ? 0 : ordinal;
}
