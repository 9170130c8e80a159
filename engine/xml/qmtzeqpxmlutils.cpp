/*
 * Decodes XML names and attribute values from UTF-8 bytes to UTF-16 and keeps the attributes of
 * one tag in a list that decodes them on demand. The reader hands over byte ranges; a record is
 * filled from its range when it is first read, which shows as its generation differing from the
 * list's. Clearing raises that generation, so old records turn stale while their strings keep
 * their room for the next tag. Look-ups by name first decode everything and sort an index, and the
 * typed readers build on them. The ranges must stay valid until they are decoded or Detach has
 * run. Memory for long values and for records past the first 256 is charged to the load budget and
 * credited back on release.
 */
#include "xml/qmtzeqpxmlutils.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "xml/qmtzeqpxml.h"

namespace zeq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hex digit, which NumericReference takes as the sign to refuse the
// whole reference.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// Surrogates are not filtered here; NumericReference refuses them before calling.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {

// Code point of "#N" / "#xH"; 0 when it is no character a document may hold.
uint32_t NumericReference(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return 0;
  bool hex = ref[1] == 'x' || ref[1] == 'X';
  std::string_view digits = ref.substr(hex ? 2 : 1);
  // "#x" passes the length test above but has no digits, so it is caught here.
  if (digits.empty()) return 0;
  uint32_t cp = 0;
  for (char c : digits) {
    int d = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
    if (d < 0) return 0;
    cp = cp * (hex ? 16 : 10) + uint32_t(d);
    // Tested after each digit, so the value multiplied next is at most 0x10FFFF and the 32-bit
    // product cannot wrap, however many digits follow.
    if (cp > 0x10FFFF) return 0;
  }
  // Surrogate halves are not characters and have no valid UTF-8 form.
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return cp;
}

// Longest reference name looked at; longer runs are not references.
constexpr size_t kMaxReference = 32;

bool IsReferenceByte(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

}  // namespace

// Copies the stretches between ampersands whole and resolves what follows each one. The output is
// never scanned again, so "&amp;lt;" gives "&lt;" and not "<".
void AppendDecodedReferences(std::string_view in, std::string& out) {
  size_t i = 0;
  while (i < in.size()) {
    const void* hit = std::memchr(in.data() + i, '&', in.size() - i);
    if (!hit) {
      out.append(in.data() + i, in.size() - i);
      return;
    }
    size_t amp = size_t(static_cast<const char*>(hit) - in.data());
    out.append(in.data() + i, amp - i);
    size_t j = amp + 1;
    while (j < in.size() && j - amp <= kMaxReference && IsReferenceByte(in[j])) ++j;
    if (j >= in.size() || in[j] != ';' || j == amp + 1) {
      // Only the "&" is consumed, and the search resumes right behind it. In "&&lt;" the first "&"
      // is thus kept and the second still starts a reference, giving "&<".
      out += '&';
      i = amp + 1;
      continue;
    }
    std::string_view ref = in.substr(amp + 1, j - amp - 1);
    char named = 0;
    if (ref == "lt") named = '<';
    else if (ref == "gt") named = '>';
    else if (ref == "amp") named = '&';
    else if (ref == "apos") named = '\'';
    else if (ref == "quot") named = '"';
    if (named) {
      out += named;
    } else if (uint32_t cp = NumericReference(ref)) {
      AppendUtf8(cp, out);
    } else {
      out.append(in.data() + amp, j + 1 - amp);  // unknown: kept as written
    }
    i = j + 1;
  }
}

// ASCII bytes are widened in place. The first byte of 0x80 or above hands the whole name to
// FromUtf8, which replaces the units written so far.
void DecodeXmlName(std::string_view bytes, std::u16string& out) {
  out.resize(bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(bytes[k]);
    if (c >= 0x80) {
      out = FromUtf8(bytes);
      return;
    }
    out[k] = char16_t(c);
  }
}

void DecodeXmlValue(std::string_view bytes, std::u16string& out, std::string& scratch) {
  // Plain ASCII without references widens as it stands.
  size_t n = bytes.size();
  out.resize(n);
  size_t k = 0;
  for (; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(bytes[k]);
    if (c >= 0x80 || c == '&') break;
    out[k] = char16_t(c);
  }
  if (k == n) return;
  std::string_view utf8 = bytes;
  // Searching from k is enough, because the loop above stopped at the first "&" or non-ASCII byte.
  // When only non-ASCII bytes were met, the copy into scratch is spared.
  if (std::memchr(bytes.data() + k, '&', n - k)) {
    scratch.clear();
    // References are resolved to UTF-8 first, so the characters they yield and the raw bytes go
    // through one and the same decoding.
    AppendDecodedReferences(bytes, scratch);
    utf8 = scratch;
  }
  out = FromUtf8(utf8);
}

}  // namespace zeq

namespace {

// Control characters count as blanks too, not just the space.
bool IsTrimmed(char16_t c) { return c <= u' '; }

std::u16string_view Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return s.substr(b, e - b);
}


// Decimal with an optional sign, or hexadecimal after "$" (the 32-bit pattern).
std::optional<int32_t> ParseInt32Dollar(std::u16string_view s) {
  if (s.empty() || s[0] != u'$') return zeq::ParseInt32(s);
  std::optional<uint32_t> bits = zeq::ParseHex32(s.substr(1));
  if (!bits) return std::nullopt;
  // The bit pattern is kept, so "$FFFFFFFF" gives -1.
  return int32_t(*bits);
}

}  // namespace

namespace {

// What a record past the first kManyAttributes takes beside its texts: its
// slot, its range's and its sorted index's, each list at most twice as long
// as it holds.
constexpr size_t kManySlotBytes = 2 * (sizeof(TQmtXmlAttribute) + sizeof(TQmtXmlRange) + sizeof(uint32_t));

}  // namespace

TQmtXMLAttributeList::~TQmtXMLAttributeList() { zeq::CreditLoad(FLongHeld + FManyHeld); }

void TQmtXMLAttributeList::ChargeMany(size_t ABytes) const {
  // Charged before it is added to the tally, so FManyHeld never counts bytes that ChargeLoad has
  // not accepted.
  zeq::ChargeLoad(ABytes);
  FManyHeld += ABytes;
}

void TQmtXMLAttributeList::Add(const TQmtXmlRange* ARanges, size_t ACount) {
  Clear();
  // Only the excess counts: 300 attributes charge 44 slots. The charge comes before the vectors
  // grow.
  if (ACount > kManyAttributes) ChargeMany((ACount - kManyAttributes) * kManySlotBytes);
  // A tag has a few attributes: a plain loop beats a call to memmove.
  if (FRanges.size() < ACount) FRanges.resize(ACount);
  for (size_t i = 0; i < ACount; ++i) FRanges[i] = ARanges[i];
  if (FAttributes.size() < ACount) FAttributes.resize(ACount);
  FCount = ACount;
}

void TQmtXMLAttributeList::Add(const TQmtXmlAttribute* ARecords, size_t ACount) {
  Clear();
  if (ACount > kManyAttributes) ChargeMany((ACount - kManyAttributes) * kManySlotBytes);
  FRanges.resize(ACount);
  for (size_t i = 0; i < ACount; ++i) FRanges[i] = {ARecords[i].Attribute, ARecords[i].Value};
  if (FAttributes.size() < ACount) FAttributes.resize(ACount);
  FCount = ACount;
}

// Const because reading an attribute may trigger it; the record is changed through Record's cast.
// The budget is charged before the strings are decoded.
void TQmtXMLAttributeList::Fill(TQmtXmlAttribute& ARecord, size_t AIndex) const {
  ARecord.Attribute = FRanges[AIndex].Name;
  ARecord.Value = FRanges[AIndex].Value;
  const size_t n = ARecord.Value.size();
  // Decoded, a name or value has no more units than bytes.
  if (AIndex >= kManyAttributes) ChargeMany(zeq::TextHeapCost(ARecord.Attribute.size()) + zeq::TextHeapCost(n));
  if (n >= kLongValue) {
    // Charged before its room is taken: the decoded value and the scratch
    // of its references, neither longer than the bytes.
    const size_t cost = zeq::TextHeapCost(n) + n;
    zeq::ChargeLoad(cost);
    FLongHeld += cost;
    ARecord.sVal.reserve(n);
    FScratch.reserve(n);
  }
  zeq::DecodeXmlName(ARecord.Attribute, ARecord.sAttr);
  zeq::DecodeXmlValue(ARecord.Value, ARecord.sVal, FScratch);
  ARecord.Flag = 0;
  // Stamped last: if a charge or an allocation throws before this, the record stays stale and is
  // not taken for a decoded one.
  ARecord.Generation = FGeneration;
}

// Records already current are returned by Record untouched, so calling this again costs only the
// loop.
void TQmtXMLAttributeList::DecodeAll() {
  for (size_t i = 0; i < FCount; ++i) Record(int(i));
}

void TQmtXMLAttributeList::Detach() {
  DecodeAll();
  // With null views, NameBytes reports no bytes and the hashes switch to the decoded name.
  for (size_t i = 0; i < FCount; ++i) FAttributes[i].Attribute = FAttributes[i].Value = std::string_view();
  FRanges.clear();
}

TQmtXmlAttribute& TQmtXMLAttributeList::Append() {
  if (FAttributes.size() <= FCount) FAttributes.resize(FCount + 1);
  TQmtXmlAttribute& r = FAttributes[FCount++];
  r.Attribute = r.Value = std::string_view();
  r.Flag = 0;
  // The record is current from the start. It has no range, so a fill must never be attempted for
  // it.
  r.Generation = FGeneration;
  FSorted = false;
  return r;
}

// The arguments are read after Append, which may move the records, so they must not point into
// this list's own strings.
void TQmtXMLAttributeList::Add(std::u16string_view AName, std::u16string_view AValue) {
  if (FCountAppended && FCount >= kManyAttributes)
    ChargeMany(kManySlotBytes + zeq::TextHeapCost(AName.size()) + zeq::TextHeapCost(AValue.size()));
  TQmtXmlAttribute& r = Append();
  r.sAttr.assign(AName);
  r.sVal.assign(AValue);
}

void TQmtXMLAttributeList::Assign(const TQmtXmlAttribute* ARecords, size_t ACount) {
  for (size_t i = 0; i < ACount; ++i) Add(ARecords[i].sAttr, ARecords[i].sVal);
}

// Appends without clearing first and stops at the source's end when ACount is larger. Reading the
// source may decode its records.
void TQmtXMLAttributeList::Assign(const TQmtXMLAttributeList& ASource, int ACount) {
  for (int i = 0; i < ACount && i < ASource.Count(); ++i) Add(ASource.GetAttributes(i), ASource.GetValues(i));
}

void TQmtXMLAttributeList::ReleaseLong() noexcept {
  if (FManyHeld) {
    // Freed whole, without allocating; the next fill makes the room again.
    TQmtXmlAttributeArray().swap(FAttributes);
    std::vector<TQmtXmlRange>().swap(FRanges);
    std::vector<uint32_t>().swap(FSortList);
    FCount = 0;
    FSorted = false;
    ++FGeneration;
    zeq::CreditLoad(FManyHeld);
    FManyHeld = 0;
  }
  // Without a long charge there is nothing to look for, which spares the usual Clear a walk over
  // the records.
  if (!FLongHeld) return;
  // Walks all records, not just the first FCount, since kept ones beyond it may hold room.
  // Capacity is tested because a decoded value can be shorter than what was reserved for it.
  for (TQmtXmlAttribute& r : FAttributes)
    if (r.sVal.capacity() >= kLongValue) r.sVal = std::u16string();
  if (FScratch.capacity() >= kLongValue) FScratch = std::string();
  zeq::CreditLoad(FLongHeld);
  FLongHeld = 0;
}

void TQmtXMLAttributeList::Drop() noexcept {
  Clear();
  FRanges.clear();
}

void TQmtXMLAttributeList::Clear() noexcept {
  ReleaseLong();
  FCount = 0;
  FSorted = false;
  // Makes every record stale at once without touching it. New records start at generation 0 while
  // this counter starts at 1, so they count as stale too.
  ++FGeneration;
}

// Over the name's bytes while the reader's event lasts, else over the
// decoded name (the same for the ASCII names any table compares with).
std::string_view TQmtXMLAttributeList::NameBytes(int AIndex) const {
  const TQmtXmlAttribute& r = FAttributes[size_t(AIndex)];
  return r.Generation == FGeneration ? r.Attribute : FRanges[size_t(AIndex)].Name;
}

// Defines the four hash getters. The test is on data() and not on emptiness, since a null view is
// what marks a name held only in decoded form.
#define ZEQ_ATTRIBUTE_HASH(Get, Hash)                                   \
  uint32_t TQmtXMLAttributeList::Get(int AIndex) const {                \
    std::string_view bytes = NameBytes(AIndex);                         \
    if (bytes.data()) return zeq::Hash(bytes);                          \
    return zeq::Hash(std::u16string_view(FAttributes[size_t(AIndex)].sAttr)); \
  }
ZEQ_ATTRIBUTE_HASH(GetHashA, HashA)
ZEQ_ATTRIBUTE_HASH(GetHashB, HashB)
ZEQ_ATTRIBUTE_HASH(GetHashC, HashC)
ZEQ_ATTRIBUTE_HASH(GetHashD, HashD)
#undef ZEQ_ATTRIBUTE_HASH

TQmtXmlAttribute* TQmtXMLAttributeList::Lookup(std::u16string_view AName, int* APosition) {
  // The index is built on the first look-up after a change and reused until FSorted is reset.
  if (!FSorted) {
    DecodeAll();
    FSortList.resize(FCount);
    for (size_t i = 0; i < FCount; ++i) FSortList[i] = uint32_t(i);
    // Stable, so of equal names the first in document order is found.
    std::stable_sort(FSortList.begin(), FSortList.end(),
                     [this](uint32_t a, uint32_t b) { return FAttributes[a].sAttr < FAttributes[b].sAttr; });
    FSorted = true;
  }
  auto it = std::lower_bound(FSortList.begin(), FSortList.end(), AName,
                             [this](uint32_t a, std::u16string_view name) { return FAttributes[a].sAttr < name; });
  // lower_bound gives the first name not less than AName, which may be a different one.
  if (it == FSortList.end() || FAttributes[*it].sAttr != AName) {
    if (APosition) *APosition = -1;
    return nullptr;
  }
  if (APosition) *APosition = int(it - FSortList.begin());
  TQmtXmlAttribute* r = &FAttributes[*it];
  // Only the record found is marked. A second attribute of the same name keeps Flag 0 and is
  // reported by EndSnatch, unless CollectPrefixed marked it.
  if (FSnatching) r->Flag = 1;
  return r;
}

int TQmtXMLAttributeList::Find(std::u16string_view AName) {
  int position;
  Lookup(AName, &position);
  return position;
}

bool TQmtXMLAttributeList::Find(std::u16string_view AName, std::u16string& AValue) {
  TQmtXmlAttribute* r = Lookup(AName, nullptr);
  if (!r) {
    AValue.clear();
    return false;
  }
  // Trims only the copy; the record keeps the value with its blanks for GetValues and AsXmlText.
  AValue.assign(Trim(r->sVal));
  return true;
}

std::u16string TQmtXMLAttributeList::AsString(std::u16string_view AName) {
  std::u16string v;
  Find(AName, v);
  return v;
}

std::u16string TQmtXMLAttributeList::AsStringDef(std::u16string_view AName, std::u16string_view ADefault) {
  std::u16string v;
  // The default stands in for a missing attribute only; one that is present but empty gives an
  // empty text.
  if (!Find(AName, v)) v.assign(ADefault);
  return v;
}

bool TQmtXMLAttributeList::AsBoolDef(std::u16string_view AName, bool ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  if (zeq::SameTextAscii(v, u"true")) return true;
  if (zeq::SameTextAscii(v, u"false")) return false;
  return ADefault;
}

int32_t TQmtXMLAttributeList::AsIntegerDef(std::u16string_view AName, int32_t ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  if (v == u"unbounded") return 2147483647;
  // A value that does not parse gives the default, just as a missing attribute does. "$7F" gives
  // 127.
  return ParseInt32Dollar(v).value_or(ADefault);
}

int TQmtXMLAttributeList::AsEnumDef(std::u16string_view AName, std::span<const std::u16string_view> ATexts,
                                    int ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  for (size_t i = 0; i < ATexts.size(); ++i) {
    if (ATexts[i] == v) {
      if (FSnatching) FBadEnumValue.clear();
      return int(i);
    }
  }
  // Outside snatching the stored text is left alone, and a later match while snatching clears it.
  // A missing attribute does not change it.
  if (FSnatching) FBadEnumValue = v;
  return ADefault;
}

std::u16string TQmtXMLAttributeList::EnumError() {
  std::u16string v = std::move(FBadEnumValue);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  FBadEnumValue.clear();
  return v;
}

void TQmtXMLAttributeList::ClearNamespace() {
  for (size_t i = 0; i < FCount; ++i) {
    TQmtXmlAttribute& r = FAttributes[i];
    // Not decoded yet: the range itself is shortened, so a later fill sees only the local name.
    // "w:val" becomes "val", while ":val" stays.
    if (r.Generation != FGeneration) {
      // A ":" never sits inside a multi-byte character, so the byte test
      // "after the first character" is the character test.
      std::string_view& name = FRanges[i].Name;
      size_t colon = name.find(':');
      if (colon != std::string_view::npos && colon > 0) name.remove_prefix(colon + 1);
      continue;
    }
    size_t colon = r.sAttr.find(u':');
    if (colon == std::u16string::npos || colon == 0) continue;
    r.sAttr.erase(0, colon + 1);
    // The raw bytes are cut like the decoded name, so that hashes over either form agree.
    if (r.Attribute.data()) r.Attribute.remove_prefix(r.Attribute.find(':') + 1);
  }
  // The names have changed, so the old sort order no longer holds.
  FSorted = false;
}

void TQmtXMLAttributeList::CollectPrefixed(std::u16string_view APrefix, std::vector<std::u16string>& AList) {
  DecodeAll();
  for (size_t i = 0; i < FCount; ++i) {
    TQmtXmlAttribute& r = FAttributes[i];
    std::u16string_view name = r.sAttr;
    // Without a ":" the whole name counts as the prefix, so APrefix "xmlns" matches both "xmlns"
    // and "xmlns:a".
    std::u16string_view head = name.substr(0, name.find(u':'));
    if (head.substr(0, APrefix.size()) != APrefix) continue;
    AList.push_back(r.sAttr + u"=" + r.sVal);
    if (FSnatching) r.Flag = 1;
  }
}

void TQmtXMLAttributeList::EndSnatch(std::vector<std::u16string>& AList) {
  FSnatching = false;
  // Must come before the flags are read: a record not yet filled still carries the Flag of an
  // earlier tag, and Fill resets it to 0.
  DecodeAll();
  AList.clear();
  for (size_t i = 0; i < FCount; ++i)
    if (FAttributes[i].Flag == 0) AList.push_back(FAttributes[i].sAttr);
}

std::u16string TQmtXMLAttributeList::AsXmlText2(int AIndex) const {
  const TQmtXmlAttribute& r = Record(AIndex);
  return r.sAttr + u"=\"" + r.sVal + u"\"";
}

std::u16string TQmtXMLAttributeList::AsXmlText() const {
  std::u16string out;
  for (size_t i = 0; i < FCount; ++i) {
    if (i) out += u' ';
    out += AsXmlText2(int(i));
  }
  return std::u16string(Trim(out));
}
