#include "schema/drawing/dmlkept.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "schema/wml/qmtzeqdocx.h"
#include "xml/qmtzeqpwritexml.h"
#include "xml/qmtzeqpxml.h"

namespace qmtZEQDrawingCommon {

namespace {

constexpr char16_t kStart = u'\x01';
constexpr char16_t kEnd = u'\x02';

// The prefix of a qualified name; empty when it has none.
std::u16string_view PrefixOf(std::u16string_view AName) {
  const size_t colon = AName.find(u':');
  return colon == std::u16string_view::npos || colon == 0 ? std::u16string_view() : AName.substr(0, colon);
}

bool AllBlanks(std::u16string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char16_t c) { return zeq::IsXmlBlank(c); });
}

// Bytes a start tag's scratch takes while it is recorded: charged before
// each piece is taken, given back when the tag is done.
class TScratchCharge {
 public:
  TScratchCharge() = default;
  ~TScratchCharge() { zeq::CreditLoad(FBytes); }
  TScratchCharge(const TScratchCharge&) = delete;
  TScratchCharge& operator=(const TScratchCharge&) = delete;
  void Charge(size_t ABytes) {
    zeq::ChargeLoad(ABytes);
    FBytes += ABytes;
  }

 private:
  size_t FBytes = 0;
};

// Prefixes met on one start tag: a few, scanned in place; past kSmall,
// hashed, so the work stays linear in the tag's attributes. The views point
// into the tag's name and attributes.
class TPrefixSet {
 public:
  explicit TPrefixSet(TScratchCharge& ACharge) : FCharge(ACharge) {}
  // False when it was there.
  bool Insert(std::u16string_view APrefix) {
    if (FLarge.empty()) {
      const auto end = FSmall.begin() + FCount;
      if (std::find(FSmall.begin(), end, APrefix) != end) return false;
      if (FCount < kSmall) {
        FSmall[FCount++] = APrefix;
        return true;
      }
      for (std::u16string_view p : FSmall) Add(p);
    }
    if (FLarge.count(APrefix)) return false;
    Add(APrefix);
    return true;
  }

 private:
  // A node (link, view, cached hash) and its share of the buckets.
  static constexpr size_t kEntryCost =
      zeq::HeapCost(sizeof(void*) + sizeof(std::u16string_view) + sizeof(size_t)) + 2 * sizeof(void*);
  void Add(std::u16string_view APrefix) {
    FCharge.Charge(kEntryCost);
    FLarge.insert(APrefix);
  }
  static constexpr size_t kSmall = 16;
  TScratchCharge& FCharge;
  std::array<std::u16string_view, kSmall> FSmall;
  size_t FCount = 0;
  std::unordered_set<std::u16string_view> FLarge;
};

// What a prefix the record declares again holds beside its slot in
// FDeclared: its name there and in FDeclaredNames, that set's node and its
// share of the buckets.
size_t DeclaredCost(size_t AUnits) {
  return 2 * zeq::TextHeapCost(AUnits) + zeq::HeapCost(sizeof(void*) + sizeof(std::u16string) + sizeof(size_t)) +
         2 * sizeof(void*);
}

// Reads the record back: marks, counts and length-prefixed strings.
struct TCursor {
  std::u16string_view Data;
  size_t At = 0;
  bool More() const { return At < Data.size(); }
  char16_t Mark() { return Data[At++]; }
  char16_t Peek() const { return At < Data.size() ? Data[At] : kEnd; }
  uint32_t Count() {
    const uint32_t n = uint32_t(Data[At]) | uint32_t(Data[At + 1]) << 16;
    At += 2;
    return n;
  }
  std::u16string_view String() {
    const uint32_t n = Count();
    std::u16string_view s = Data.substr(At, n);
    At += n;
    return s;
  }
};

}  // namespace

// A name the reader gives back as itself when it is written: not empty, no
// markup or blank in it, at most one colon and not at either end.
bool TKeptXml::NameReadsBack(std::u16string_view AName) {
  if (AName.empty() || AName.front() == u':' || AName.back() == u':') return false;
  if (AName.front() == u'-' || AName.front() == u'.' || (AName.front() >= u'0' && AName.front() <= u'9')) return false;
  int colons = 0;
  for (char16_t c : AName) {
    if (c == u':') ++colons;
    if (c <= u' ' || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'=' || c == u'/' || c == u'&' ||
        c == u'?' || c == u'!')
      return false;
  }
  return colons <= 1;
}

TKeptXml::~TKeptXml() { Release(); }

// Frees the record and what it declared, giving back their charge; allocates
// nothing.
void TKeptXml::Release() noexcept {
  size_t bytes = FCharged + DeclaredRoom(FDeclared.capacity());
  for (const auto& d : FDeclared) bytes += DeclaredCost(d.first.size());
  zeq::CreditLoad(bytes);
  FCharged = 0;
  std::u16string().swap(FData);
  decltype(FDeclared)().swap(FDeclared);
  decltype(FDeclaredNames)().swap(FDeclaredNames);
}

size_t TKeptXml::DeclaredRoom(size_t AItems) {
  return AItems ? zeq::HeapCost(AItems * sizeof(decltype(FDeclared)::value_type)) : 0;
}

void TKeptXml::Clear() {
  Release();
  FOpen = 0;
  FSkipped = 0;
  FBaseDepth = 0;
}

// The room grows by half again, at least to what is asked; each growth is
// charged before it is taken.
void TKeptXml::Put(std::u16string_view AText) {
  const size_t need = FData.size() + AText.size();
  if (need > FData.capacity()) {
    const size_t room = std::max(need, FData.capacity() + FData.capacity() / 2);
    const size_t cost = zeq::TextHeapCost(room);
    if (cost > FCharged) {
      zeq::ChargeLoad(cost - FCharged);
      FCharged = cost;
    }
    FData.reserve(room);
  }
  FData.append(AText);
}

void TKeptXml::PutString(std::u16string_view AText) {
  if (AText.size() > UINT32_MAX) throw zeq::ELoadBudget(nullptr);
  const uint32_t n = uint32_t(AText.size());
  const char16_t count[2] = {char16_t(n & 0xFFFF), char16_t(n >> 16)};
  Put(std::u16string_view(count, 2));
  Put(AText);
}

// Each declaration written as a string: "xmlns:", the prefix.
void TKeptXml::PutDeclaration(std::u16string_view APrefix) {
  const uint32_t n = uint32_t(6 + APrefix.size());
  const char16_t count[2] = {char16_t(n & 0xFFFF), char16_t(n >> 16)};
  Put(std::u16string_view(count, 2));
  Put(u"xmlns:");
  Put(APrefix);
}

// The tag's name, its text and the lookups of its prefixes are scratch of
// this call, charged while it runs: nothing outlives it but what the record
// keeps.
void TKeptXml::Start(const TQmtReadXML& AReader) {
  if (FSkipped) {
    ++FSkipped;
    return;
  }
  const auto* scope = dynamic_cast<const TKeptScope*>(&AReader);
  if (FData.empty() && scope) FBaseDepth = scope->OpenDepth();
  while (!FDeclared.empty() && FDeclared.back().second > FOpen) {
    zeq::CreditLoad(DeclaredCost(FDeclared.back().first.size()));
    FDeclaredNames.erase(FDeclared.back().first);
    FDeclared.pop_back();
  }
  TScratchCharge scratch;
  std::u16string name;
  // A name decodes to no more units than it has bytes.
  scratch.Charge(zeq::TextHeapCost(AReader.NameAsWritten().size()));
  zeq::DecodeXmlName(AReader.NameAsWritten(), name);
  if (!NameReadsBack(name)) {
    FSkipped = 1;
    return;
  }
  const TQmtXMLAttributeList& attrs = AReader.Attributes();

  // Prefixes of the element and its attributes declared above the record;
  // each prefix is looked at once.
  std::vector<std::pair<std::u16string_view, const std::u16string*>> declare;
  TPrefixSet seen(scratch);
  if (scope)
    for (int i = 0; i < attrs.Count(); ++i)
      if (const std::u16string& a = attrs.GetAttributes(i); zeq::StartsWith(a, u"xmlns:"))
        seen.Insert(std::u16string_view(a).substr(6));
  auto need = [&](std::u16string_view APrefix) {
    if (APrefix.empty() || APrefix == u"xml" || APrefix == u"xmlns" || !scope || !seen.Insert(APrefix)) return;
    char buf[32];
    if (APrefix.size() > sizeof buf) return;  // no declaration names such a prefix
    if (!FDeclaredNames.empty() && FDeclaredNames.count(std::u16string(APrefix))) return;
    for (size_t i = 0; i < APrefix.size(); ++i) buf[i] = char(APrefix[i]);
    const std::string_view prefix(buf, APrefix.size());
    size_t depth = 0;
    const std::u16string* uri = scope->InheritedUri(prefix, depth);
    if (!uri || depth >= FBaseDepth) return;
    const qmtZEQDOCX::TNs ns = qmtZEQDOCX::NamespaceOfPrefix(prefix);
    if (ns != qmtZEQDOCX::TNs::Unknown && ns == qmtZEQDOCX::NamespaceOfUri(*uri)) return;
    if (declare.size() == declare.capacity()) {
      const size_t room = std::max<size_t>(4, declare.capacity() * 2);
      scratch.Charge(zeq::HeapCost(room * sizeof(declare[0])));
      declare.reserve(room);
    }
    declare.emplace_back(APrefix, uri);
  };
  need(PrefixOf(name));
  int kept = 0;
  for (int i = 0; i < attrs.Count(); ++i)
    if (NameReadsBack(attrs.GetAttributes(i))) ++kept, need(PrefixOf(attrs.GetAttributes(i)));

  const char16_t start = kStart;
  Put(std::u16string_view(&start, 1));
  PutString(name);
  const size_t count = size_t(kept) + declare.size();
  const char16_t n[2] = {char16_t(count & 0xFFFF), char16_t(count >> 16)};
  Put(std::u16string_view(n, 2));
  bool preserve = false;
  for (int i = 0; i < attrs.Count(); ++i) {
    if (!NameReadsBack(attrs.GetAttributes(i))) continue;
    PutString(attrs.GetAttributes(i));
    PutString(attrs.GetValues(i));
    if (attrs.GetAttributes(i) == u"xml:space" && attrs.GetValues(i) == u"preserve") preserve = true;
  }
  ++FOpen;
  for (const auto& d : declare) {
    PutDeclaration(d.first);
    PutString(*d.second);
    if (FDeclared.size() == FDeclared.capacity()) {
      const size_t room = std::max<size_t>(4, FDeclared.capacity() * 2);
      zeq::ChargeLoad(DeclaredRoom(room) - DeclaredRoom(FDeclared.capacity()));
      try {
        FDeclared.reserve(room);
      } catch (...) {
        zeq::CreditLoad(DeclaredRoom(room) - DeclaredRoom(FDeclared.capacity()));
        throw;
      }
    }
    const size_t cost = DeclaredCost(d.first.size());
    zeq::ChargeLoad(cost);
    try {
      FDeclared.emplace_back(std::u16string(d.first), FOpen);
    } catch (...) {
      zeq::CreditLoad(cost);
      throw;
    }
    // Past here the entry is FDeclared's: its charge goes back with it.
    FDeclaredNames.insert(FDeclared.back().first);
  }
  std::u16string text;
  if (AReader.HasText()) {
    // Decoded, a text has no more units than bytes.
    scratch.Charge(zeq::TextHeapCost(AReader.TextSize()));
    AReader.TextTo(text);
  }
  PutString(preserve || !AllBlanks(text) ? std::u16string_view(text) : std::u16string_view());
}

void TKeptXml::End() {
  if (FSkipped) {
    --FSkipped;
    return;
  }
  if (!FOpen) return;
  const char16_t end = kEnd;
  Put(std::u16string_view(&end, 1));
  --FOpen;
}

// Names are written as recorded: the writer's own prefix is set aside, so a
// name without one stays without one.
void TKeptXml::Write(TQmtWriteXML& AWriter) const {
  if (FData.empty()) return;
  const std::u16string ns = AWriter.Namespace();
  AWriter.SetNamespace(u"");
  TCursor c{FData};
  uint32_t open = 0;
  while (c.More()) {
    if (c.Mark() == kEnd) {
      if (open) AWriter.EndTag(), --open;
      continue;
    }
    const std::u16string_view name = c.String();
    for (uint32_t i = 0, n = c.Count(); i < n; ++i) {
      const std::u16string_view attr = c.String();
      AWriter.AddAttribute(attr, c.String());
    }
    const std::u16string_view text = c.String();
    if (text.empty() && c.Peek() == kEnd) {
      AWriter.SimpleTag(name);
      if (c.More()) c.Mark();
      continue;
    }
    AWriter.BeginTag(name);
    ++open;
    if (!text.empty()) AWriter.AddText(text);
  }
  for (; open; --open) AWriter.EndTag();
  AWriter.SetNamespace(ns);
}

std::u16string_view TKeptXml::FirstName() const {
  if (FData.empty()) return {};
  TCursor c{FData, 1};
  return c.String();
}

std::u16string TKeptXml::AsText() const {
  std::u16string out;
  std::string escaped;
  auto put = [&](std::u16string_view AText, bool AAttribute) {
    escaped.clear();
    AppendXmlEscaped(escaped, AText, AAttribute);
    out += zeq::FromUtf8(escaped);
  };
  std::vector<std::u16string_view> names;
  TCursor c{FData};
  while (c.More()) {
    if (c.Mark() == kEnd) {
      if (!names.empty()) out += u"</" + std::u16string(names.back()) + u">", names.pop_back();
      continue;
    }
    const std::u16string_view name = c.String();
    out += u'<';
    out += name;
    for (uint32_t i = 0, n = c.Count(); i < n; ++i) {
      out += u' ';
      out += c.String();
      out += u"=\"";
      put(c.String(), true);
      out += u'"';
    }
    out += u'>';
    put(c.String(), false);
    names.push_back(name);
  }
  for (; !names.empty(); names.pop_back()) out += u"</" + std::u16string(names.back()) + u">";
  return out;
}

}  // namespace qmtZEQDrawingCommon
