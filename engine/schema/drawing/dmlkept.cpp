#include "schema/drawing/dmlkept.h"

#include <algorithm>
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

// Prefixes met on one start tag: a few, scanned; past kSmall, hashed, so the
// work stays linear in the tag's attributes.
class TPrefixSet {
 public:
  void Clear() {
    FSmall.clear();
    FLarge.clear();
  }
  // False when it was there.
  bool Insert(std::u16string_view APrefix) {
    if (FLarge.empty()) {
      if (std::find(FSmall.begin(), FSmall.end(), APrefix) != FSmall.end()) return false;
      if (FSmall.size() < kSmall) {
        FSmall.push_back(APrefix);
        return true;
      }
      FLarge.insert(FSmall.begin(), FSmall.end());
    }
    return FLarge.insert(APrefix).second;
  }

 private:
  static constexpr size_t kSmall = 16;
  std::vector<std::u16string_view> FSmall;
  std::unordered_set<std::u16string_view> FLarge;
};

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

TKeptXml::~TKeptXml() { zeq::CreditLoad(FCharged); }

void TKeptXml::Clear() {
  zeq::CreditLoad(FCharged);
  FCharged = 0;
  FData = std::u16string();
  FOpen = 0;
  FSkipped = 0;
  FBaseDepth = 0;
  FDeclared.clear();
  FDeclaredNames.clear();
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

void TKeptXml::Start(const TQmtReadXML& AReader) {
  if (FSkipped) {
    ++FSkipped;
    return;
  }
  const auto* scope = dynamic_cast<const TKeptScope*>(&AReader);
  if (FData.empty() && scope) FBaseDepth = scope->OpenDepth();
  while (!FDeclared.empty() && FDeclared.back().second > FOpen) {
    FDeclaredNames.erase(FDeclared.back().first);
    FDeclared.pop_back();
  }
  // Scratch of every record of the thread: a start tag allocates nothing
  // that a record does not keep.
  thread_local std::u16string name, text;
  thread_local TPrefixSet seen;
  zeq::DecodeXmlName(AReader.NameAsWritten(), name);
  if (!NameReadsBack(name)) {
    FSkipped = 1;
    return;
  }
  const TQmtXMLAttributeList& attrs = AReader.Attributes();

  // Prefixes of the element and its attributes declared above the record;
  // each prefix is looked at once.
  std::vector<std::pair<std::u16string_view, const std::u16string*>> declare;
  seen.Clear();
  if (scope)
    for (int i = 0; i < attrs.Count(); ++i)
      if (const std::u16string& a = attrs.GetAttributes(i); zeq::StartsWith(a, u"xmlns:"))
        seen.Insert(std::u16string_view(a).substr(6));
  auto need = [&](std::u16string_view APrefix) {
    if (APrefix.empty() || APrefix == u"xml" || APrefix == u"xmlns" || !scope || !seen.Insert(APrefix)) return;
    if (!FDeclaredNames.empty() && FDeclaredNames.count(std::u16string(APrefix))) return;
    char buf[32];
    if (APrefix.size() > sizeof buf) return;  // no declaration names such a prefix
    for (size_t i = 0; i < APrefix.size(); ++i) buf[i] = char(APrefix[i]);
    const std::string_view prefix(buf, APrefix.size());
    size_t depth = 0;
    const std::u16string* uri = scope->InheritedUri(prefix, depth);
    if (!uri || depth >= FBaseDepth) return;
    const qmtZEQDOCX::TNs ns = qmtZEQDOCX::NamespaceOfPrefix(prefix);
    if (ns != qmtZEQDOCX::TNs::Unknown && ns == qmtZEQDOCX::NamespaceOfUri(*uri)) return;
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
    PutString(u"xmlns:" + std::u16string(d.first));
    PutString(*d.second);
    FDeclared.emplace_back(std::u16string(d.first), FOpen);
    FDeclaredNames.insert(std::u16string(d.first));
  }
  text.clear();
  if (AReader.HasText()) AReader.TextTo(text);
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
