#include "schema/wml/qmtzeqdocx.h"

#include <algorithm>
#include <unordered_set>

#include "schema/wml/wmlenums.gen.h"
#include "xml/qmtzeqputils.h"

namespace qmtZEQDOCX {

void KeepAttributes(const TQmtXMLAttributeList& AAttributes, TStringQmtList& AList,
                    qmtZEQCommon::TQMTBase& AHolder) {
  std::u16string item;
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const size_t units = AAttributes.GetAttributes(i).size() + AAttributes.GetValues(i).size() + 3;
    // the item and its room in the list (which doubles), and its text
    AHolder.CountKept(2 * sizeof(std::u16string) + qmtZEQCommon::TQMTBase::TextHeapBytes(units));
    item = AAttributes.GetAttributes(i);
    item += u"=\"";
    item += AAttributes.GetValues(i);
    item += u'"';
    AList.Add(item);
  }
}

// ---- namespaces ------------------------------------------------------------------

namespace {

struct TUri {
  std::u16string_view Uri;
  TNs Ns;
};

constexpr TUri kUris[] = {
    {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", TNs::W},
    {u"http://purl.oclc.org/ooxml/wordprocessingml/main", TNs::W},
    {u"http://schemas.openxmlformats.org/markup-compatibility/2006", TNs::MC},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", TNs::R},
    {u"http://purl.oclc.org/ooxml/officeDocument/relationships", TNs::R},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/math", TNs::M},
    {u"http://purl.oclc.org/ooxml/officeDocument/math", TNs::M},
    {u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", TNs::WP},
    {u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", TNs::WP},
    {u"http://schemas.openxmlformats.org/drawingml/2006/main", TNs::A},
    {u"http://purl.oclc.org/ooxml/drawingml/main", TNs::A},
    {u"http://schemas.openxmlformats.org/drawingml/2006/picture", TNs::Pic},
    {u"http://purl.oclc.org/ooxml/drawingml/picture", TNs::Pic},
    {u"urn:schemas-microsoft-com:vml", TNs::V},
    {u"urn:schemas-microsoft-com:office:office", TNs::O},
    {u"urn:schemas-microsoft-com:office:word", TNs::W10},
    {u"http://schemas.microsoft.com/office/word/2010/wordml", TNs::W14},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", TNs::WPS},
};

struct TPrefix {
  std::string_view Prefix;
  TNs Ns;
};

constexpr TPrefix kPrefixes[] = {
    {"w", TNs::W},     {"mc", TNs::MC},   {"r", TNs::R},     {"m", TNs::M},
    {"wp", TNs::WP},   {"a", TNs::A},     {"pic", TNs::Pic}, {"v", TNs::V},
    {"o", TNs::O},     {"w10", TNs::W10}, {"w14", TNs::W14},
    {"wps", TNs::WPS},
};

// Unprefixed names in a part that declares no default namespace are taken as
// WordprocessingML.
constexpr TNs kNoPrefix = TNs::W;

constexpr uint32_t Bit(TNs ANs) { return 1u << uint32_t(ANs); }

}  // namespace

TNs NamespaceOfUri(std::u16string_view AUri) {
  AUri = zeq::TrimBlanks(AUri);
  for (const TUri& u : kUris)
    if (u.Uri == AUri) return u.Ns;
  return TNs::Other;
}

TNs NamespaceOfPrefix(std::string_view APrefix) {
  if (APrefix.empty()) return kNoPrefix;
  for (const TPrefix& p : kPrefixes)
    if (p.Prefix == APrefix) return p.Ns;
  return TNs::Unknown;
}

TNs TagNamespace(const TQmtReadXML& AReader) {
  if (int code = AReader.TagNamespaceCode(); code >= 0) return TNs(code);
  return NamespaceOfPrefix(AReader.HasNamespace() ? AReader.NamespaceView() : std::string_view());
}

std::u16string_view LocalName(std::u16string_view AName) {
  size_t colon = AName.find(u':');
  return colon != std::u16string_view::npos && colon > 0 ? AName.substr(colon + 1) : AName;
}

// ---- reports ---------------------------------------------------------------------

namespace {

TQmtPErrors* ErrorsOf(TQMTDocBase* AOwner) { return AOwner ? AOwner->Errors() : nullptr; }

}  // namespace

void LeaveOrder(qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*>& AOrder,
                const qmtZEQCommon::TQMTBaseObjectList* AList) {
  if (AList) AList->LeaveOrder(AOrder);
}

size_t OrderPlace(qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*>& AOrder, const qmtZEQCommon::TQMTBase* AChild) {
  size_t place = AOrder.size();
  if (!AChild) return place;
  for (size_t i = 0; i < AOrder.size(); ++i) {
    if (AOrder[i] != AChild) continue;
    if (place == AOrder.size())
      place = i;
    else
      AOrder.erase(i--);
  }
  return place;
}

void FillPlace(qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*>& AOrder, size_t APlace,
               qmtZEQCommon::TQMTBase* AChild) {
  if (APlace < AOrder.size())
    AOrder[APlace] = AChild;
  else
    AOrder.push_back(AChild);
}

qmtZEQCommon::TQMTBase* UnknownElement(TQMTDocBase* AOwner, const TQmtReadXML& AReader) {
  if (TQmtPErrors* e = ErrorsOf(AOwner)) e->Error(xemUnknownElement, AReader.QName(), 0);
  return nullptr;
}

void ReportUnknownAttribute(TQMTDocBase* AOwner, std::u16string_view AName) {
  if (TQmtPErrors* e = ErrorsOf(AOwner)) e->Error(xemUnknownAttribute, AName, 0);
}

namespace {

// The dispatcher loading a part on this thread, for the prefixes a kept
// attribute needs declared; null outside a load.
thread_local const qmtZEQDrawingCommon::TKeptScope* tLoadingScope = nullptr;

}  // namespace

bool KeepAsRead(qmtZEQCommon::TQMTBase& AObject, std::u16string_view AName, std::u16string_view AValue) {
  if (!qmtZEQDrawingCommon::TKeptXml::NameReadsBack(AName)) return true;
  const size_t colon = AName.find(u':');
  if (colon != std::u16string_view::npos && tLoadingScope && AName.substr(0, colon) != u"xmlns") {
    const std::u16string_view prefix = AName.substr(0, colon);
    size_t depth = 0;
    if (const std::u16string* uri = tLoadingScope->InheritedUri(zeq::ToUtf8(prefix), depth)) {
      std::u16string decl = u"xmlns:";
      decl += prefix;
      // A few kept attributes are looked through for the declaration; past
      // them it is kept again (the save writes each name once), so a tag of
      // many prefixed attributes costs linear time.
      constexpr size_t kLookedThrough = 1024;
      bool declared = false;
      if (AObject.KeptAttributesSize() <= kLookedThrough)
        AObject.EachKeptAttribute([&](std::u16string_view AKept, std::u16string_view) { declared |= AKept == decl; });
      if (!declared) AObject.KeepAttribute(decl, *uri);
    }
  }
  AObject.KeepAttribute(AName, AValue);
  return true;
}

void ReportBadValue(TQMTDocBase* AOwner, std::u16string_view AName, std::u16string_view AValue) {
  TQmtPErrors* e = ErrorsOf(AOwner);
  if (!e) return;
  std::u16string text(AName);
  text += u"=\"";
  text += AValue;
  text += u'"';
  e->Error(xemUnknownAttribute, text, 0);
}

// ---- teardown --------------------------------------------------------------------

namespace {

// The work list of the teardown under way on this thread.
thread_local TOwnedObjects* tWork = nullptr;

// Runs AFill on the thread's work list and frees what it put there; inside a
// teardown under way the objects only join its list. Nothing here allocates
// or throws.
template <class F>
void Teardown(F&& AFill) noexcept {
  if (tWork) {
    AFill(*tWork);
    return;
  }
  TOwnedObjects work;
  tWork = &work;
  AFill(work);
  while (std::unique_ptr<qmtZEQCommon::TQMTBase> item = work.pop()) {
    item->ReleaseOwned(work);
    // item is freed here, its children already on the work list
  }
  tWork = nullptr;
}

}  // namespace

void FreeOwned(std::unique_ptr<qmtZEQCommon::TQMTBase> AObject) {
  if (!AObject) return;
  Teardown([&](TOwnedObjects& AWork) { AWork.push_back(std::move(AObject)); });
}

void TQMTBase::FreeChildren() {
  if (FReleased) return;
  Teardown([&](TOwnedObjects& AWork) { ReleaseChildren(AWork); });
}

TQMTBaseObjectList::~TQMTBaseObjectList() { FreeItems(); }

void TQMTBaseObjectList::ReleaseItems(TOwnedObjects& AOut) {
  for (auto& item : FItems) AOut.push_back(std::move(item));
  FItems.clear();
}

void TQMTBaseObjectList::FreeItems() {
  if (FItems.empty()) return;
  Teardown([&](TOwnedObjects& AWork) { ReleaseItems(AWork); });
}

// ---- value conversions ---------------------------------------------------------

bool ReadString(std::u16string_view AText, std::u16string& AValue) {
  AValue.assign(AText);
  return true;
}

bool ReadDecimal(std::u16string_view AText, int32_t& AValue) {
  const std::u16string_view text = zeq::TrimBlanks(AText);
  if (std::optional<int32_t> v = zeq::ParseInt32(text)) {
    AValue = *v;
    return true;
  }
  // Other writers give measures with a fraction; no exponent form.
  if (text.find(u'.') == std::u16string_view::npos || text.find_first_of(u"eE") != std::u16string_view::npos)
    return false;
  std::optional<double> f = zeq::ParseFloat(text);
  if (!f) return false;
  const int64_t n = zeq::Round(*f);
  if (n < INT32_MIN || n > INT32_MAX) return false;
  AValue = int32_t(n);
  return true;
}

bool ReadHex(std::u16string_view AText, int32_t& AValue) {
  std::optional<uint32_t> v = zeq::ParseHex32(zeq::TrimBlanks(AText));
  if (!v) return false;
  AValue = int32_t(*v);
  return true;
}

bool ReadDate(std::u16string_view AText, zeq::TDateTime& AValue) {
  zeq::TDateTime v = 0;
  if (!XmlStrToDateTime(AText, v)) return false;
  AValue = v;
  return true;
}

bool ReadEnumIndex(std::u16string_view AText, std::span<const std::u16string_view> AValues, uint32_t& AOrdinal) {
  std::u16string_view text = zeq::TrimBlanks(AText);
  for (size_t i = 0; i < AValues.size(); ++i)
    if (zeq::SameTextAscii(AValues[i], text)) {
      AOrdinal = uint32_t(i);
      return true;
    }
  return false;
}

}  // namespace qmtZEQDOCX

// ---- union-typed values --------------------------------------------------------------

bool ReadHexColor(std::u16string_view AText, TST_HexColor& AColor) {
  std::u16string_view text = zeq::TrimBlanks(AText);
  TST_HexColorAuto named;
  if (qmtZEQDOCX::ReadEnum(text, named)) {
    AColor.nVal = 0;
    AColor.Val1 = named;
    return true;
  }
  if (text.size() != 6) return false;
  std::optional<uint32_t> v = zeq::ParseHex32(text);
  if (!v) return false;
  AColor.nVal = 1;
  AColor.Val2 = int32_t(*v);
  return true;
}

bool ReadLang(std::u16string_view AText, TST_Lang& ALang) {
  std::u16string_view text = zeq::TrimBlanks(AText);
  if (text.empty()) return false;
  if (text.size() == 4) {
    if (std::optional<uint32_t> v = zeq::ParseHex32(text)) {
      ALang.nVal = 0;
      ALang.Val1 = int32_t(*v);
      return true;
    }
  }
  ALang.nVal = 1;
  ALang.Val2.assign(text);
  return true;
}

std::u16string FormatHexColor(const TST_HexColor& AColor) {
  if (AColor.nVal == 0) return std::u16string(qmtZEQDOCX::EnumValue(AColor.Val1));
  if (AColor.nVal == 1) return IntToXmlHexDigits(AColor.Val2 & 0xFFFFFF, 6);
  return {};
}

std::u16string FormatLang(const TST_Lang& ALang) {
  if (ALang.nVal == 0) return IntToXmlHexDigits(ALang.Val1, 4);
  if (ALang.nVal == 1) return ALang.Val2;
  return {};
}

namespace qmtZEQDOCX {

// ---- the dispatcher --------------------------------------------------------------------

TQMTReader::TQMTReader(TQmtPErrors* AErrors, qmtZEQCommon::TQMTBase* ARoot)
    : FErrors(AErrors), FRoot(ARoot), FCurrent(ARoot),
      FChoiceSupported(Bit(TNs::W) | Bit(TNs::R) | Bit(TNs::M) | Bit(TNs::WP) | Bit(TNs::A) | Bit(TNs::Pic) |
                       Bit(TNs::V) | Bit(TNs::O) | Bit(TNs::W10)) {
  RegisterEnumNames();
  if (FErrors) FErrors->SetNoDuplicates(true);
  // Room for a unit a byte: texts up to this size decode without a counting pass.
  FContent.reserve(4096);
  // A copy of the reader's attributes: counted as the reader's are.
  FFiltered.SetCountAppended(true);
}

TQMTReader::~TQMTReader() = default;

void TQMTReader::SetChoiceSupported(TNs ANs, bool ASupported) {
  if (ASupported)
    FChoiceSupported |= Bit(ANs);
  else
    FChoiceSupported &= ~Bit(ANs);
}

bool TQMTReader::ChoiceSupported(TNs ANs) const { return (FChoiceSupported & Bit(ANs)) != 0; }

void TQMTReader::Restart() {
  FStack.clear();
  FBindings.Clear();
  FChoiceRecord.reset();
  FRecordDepth = 0;
  FLinkedRecord.reset();
  FResolvedValid = false;
  FCurrent = FRoot;
  FMode = TMode::Normal;
  FBranchTaken = false;
  FLinkedChoice = false;
  FPreserveSpace = false;
  SetIncludeNamespace(false);
}

uint64_t TQMTReader::LoadFromStream(TZEQStream& AStream) {
  Restart();
  struct TScope {
    const qmtZEQDrawingCommon::TKeptScope* Was;
    ~TScope() { tLoadingScope = Was; }
  } scope{tLoadingScope};
  tLoadingScope = this;
  uint64_t n = 0;
  try {
    n = TQmtReadXML::LoadFromStream(AStream);
  } catch (...) {
    Restart();
    throw;
  }
  Restart();
  return n;
}

// Namespace declarations of the current tag become bindings in scope until
// its end tag.
namespace {
bool IsStdPrefix(std::string_view APrefix);
}  // namespace

void TQMTReader::ScanDeclarations() {
  TQmtXMLAttributeList& attrs = Attributes();
  for (int i = 0; i < attrs.Count(); ++i) {
    // Only names that begin with "xml" concern the scan: the bytes as
    // written tell, without decoding the attribute.
    if (std::string_view raw = attrs.RawName(i); raw.data() && raw.substr(0, 3) != "xml") continue;
    const std::u16string& name = attrs.GetAttributes(i);
    if (name.size() == 9 && name == u"xml:space") {
      // "default" or "preserve"; any other value leaves the scope's rule.
      const std::u16string& value = attrs.GetValues(i);
      if (value == u"preserve" || value == u"default") FPreserveSpace = value == u"preserve";
      continue;
    }
    if (!zeq::StartsWith(name, u"xmlns")) continue;
    std::string prefix;
    if (name.size() == 5) {
      // default namespace: bound to the empty prefix
    } else if (name[5] == u':') {
      prefix = zeq::ToUtf8(std::u16string_view(name).substr(6));
    } else {
      continue;  // an attribute that only begins with "xmlns"
    }
    // The URI of a declaration on the document element serves only a prefix
    // the classes write (InheritedUri): of any other it is not kept.
    const std::u16string& uri = attrs.GetValues(i);
    const bool keepUri = FStack.size() > 1 || IsStdPrefix(prefix);
    FBindings.Push(prefix, {NamespaceOfUri(uri), keepUri ? uri : std::u16string(), FStack.size()},
                   keepUri ? zeq::TextHeapCost(uri.size()) : 0);
    FResolvedValid = false;
  }
}

std::unique_ptr<qmtZEQDrawingCommon::TKeptXml> TQMTReader::TakeLinkedChoice() {
  if (!FLinkedChoice) return nullptr;
  return std::move(FLinkedRecord);
}

namespace {

struct TStdPrefix {
  std::u16string_view Prefix;
  std::u16string_view Uri;
};
constexpr TStdPrefix kStdPrefixes[] = {
    {u"w", u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {u"r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {u"m", u"http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {u"wp", u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {u"a", u"http://schemas.openxmlformats.org/drawingml/2006/main"},
    {u"pic", u"http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {u"v", u"urn:schemas-microsoft-com:vml"},
    {u"o", u"urn:schemas-microsoft-com:office:office"},
    {u"w10", u"urn:schemas-microsoft-com:office:word"},
    {u"w14", u"http://schemas.microsoft.com/office/word/2010/wordml"},
    {u"mc", u"http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {u"wps", u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
};

// A prefix the classes write.
bool IsStdPrefix(std::string_view APrefix) {
  for (const TStdPrefix& p : kStdPrefixes)
    if (std::equal(APrefix.begin(), APrefix.end(), p.Prefix.begin(), p.Prefix.end())) return true;
  return false;
}

// Whether the root, saved, binds APrefix to another namespace than AUri: a
// prefix the classes write stays bound to their vocabulary there.
bool RootRebinds(std::string_view APrefix, std::u16string_view AUri) {
  for (const TStdPrefix& p : kStdPrefixes)
    if (std::equal(APrefix.begin(), APrefix.end(), p.Prefix.begin(), p.Prefix.end()))
      return NamespaceOfUri(AUri) != NamespaceOfUri(p.Uri);
  return false;
}

}  // namespace

const std::u16string* TQMTReader::InheritedUri(std::string_view APrefix, size_t& ADepth) const {
  const TBoundUri* b = FBindings.Find(APrefix);
  // The root's declarations are saved as read, but for the prefixes the
  // classes write: one the root bound elsewhere is declared again.
  if (!b || (b->Depth <= 1 && !RootRebinds(APrefix, b->Uri))) return nullptr;
  ADepth = b->Depth;
  return &b->Uri;
}

TNs TQMTReader::Resolve(std::string_view APrefix) const {
  // Most tags and attributes of a part share one prefix.
  if (FResolvedValid && FResolvedPrefix == APrefix) return FResolvedNs;
  const TBoundUri* bound = FBindings.Find(APrefix);
  const TNs ns = bound ? bound->Ns : NamespaceOfPrefix(APrefix);
  FResolvedPrefix.assign(APrefix);
  FResolvedNs = ns;
  FResolvedValid = true;
  return ns;
}

// A Choice is read when it names requirements and each is a prefix bound to a
// supported namespace.
bool TQMTReader::BranchSupported() {
  std::u16string required;
  bool found = false;
  TQmtXMLAttributeList& attrs = Attributes();
  for (int i = 0; i < attrs.Count(); ++i)
    if (LocalName(attrs.GetAttributes(i)) == u"Requires") {
      required = attrs.GetValues(i);
      found = true;
      break;
    }
  if (!found) return false;
  bool any = false;
  size_t p = 0;
  while (p < required.size()) {
    while (p < required.size() && zeq::IsXmlBlank(required[p])) ++p;
    size_t q = p;
    while (q < required.size() && !zeq::IsXmlBlank(required[q])) ++q;
    if (q > p) {
      TNs ns = Resolve(zeq::ToUtf8(std::u16string_view(required).substr(p, q - p)));
      if (!ChoiceSupported(ns)) return false;
      any = true;
    }
    p = q;
  }
  return any;
}

// Namespace declarations and markup-compatibility directives (mc:Ignorable)
// are no attributes of the element.
bool TQMTReader::Directive(std::u16string_view AName) const {
  if (AName == u"xmlns" || zeq::StartsWith(AName, u"xmlns:")) return true;
  size_t colon = AName.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) return false;
  // prefixes are short ASCII names: compared by low byte, without allocating
  std::u16string_view prefix = AName.substr(0, colon);
  if (prefix.size() > sizeof(FPrefixBuf)) return false;
  for (size_t i = 0; i < prefix.size(); ++i) FPrefixBuf[i] = char(prefix[i]);
  return Resolve(std::string_view(FPrefixBuf, prefix.size())) == TNs::MC;
}

bool TQMTReader::DirectiveAt(const TQmtXMLAttributeList& AList, int AIndex) const {
  const std::string_view raw = AList.RawName(AIndex);
  if (!raw.data()) return Directive(AList.GetAttributes(AIndex));
  // An ASCII name: the same tests on its bytes.
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (uint8_t(raw[i]) >= 0x80) return Directive(AList.GetAttributes(AIndex));
    if (raw[i] == ':' && colon == std::string_view::npos) colon = i;
  }
  if (raw.substr(0, 5) == "xmlns" && (raw.size() == 5 || colon == 5)) return true;
  if (colon == std::string_view::npos || colon == 0 || colon > sizeof(FPrefixBuf)) return false;
  return Resolve(raw.substr(0, colon)) == TNs::MC;
}

void TQMTReader::HandleAttributes() {
  TQmtXMLAttributeList* list = &Attributes();
  int n = list->Count();
  if (n == 0) return;
  int first = 0;
  while (first < n && !DirectiveAt(*list, first)) ++first;
  if (first < n) {
    FFiltered.Clear();
    for (int i = 0; i < n; ++i)
      if (i < first || (i > first && !DirectiveAt(*list, i)))
        FFiltered.Add(list->GetAttributes(i), list->GetValues(i));
    list = &FFiltered;
    if (list->Count() == 0) return;
  }
  if (!IncludeNamespace()) list->ClearNamespace();
  FCurrent->AssignAttributes(*list);
}

void TQMTReader::BeginTag() {
  FStack.push_back(
      {FCurrent, FMode, FBranchTaken, IncludeNamespace(), false, uint32_t(FBindings.Size()), FPreserveSpace,
       FLinkedChoice});
  ScanDeclarations();
  FTagNs = Resolve(HasNamespace() ? NamespaceView() : std::string_view());

  if (FStack.size() > FMaxElementDepth) throw zeq::Exception("XML nesting over the depth limit");
  if (FMode == TMode::Skip) {
    if (FTagNs == TNs::WPS && TagView() == "linkedTxbx") FLinkedChoice = true;
    if (FChoiceRecord) FChoiceRecord->Start(*this);
    return;
  }

  if (FMode == TMode::Alternate) {
    // Only Choice and Fallback stand here; the first Choice we read, or else
    // the Fallback, gives its children to the element that was current.
    bool choice = CmpTag(u"Choice"), fallback = CmpTag(u"Fallback");
    bool take = !FBranchTaken && FTagNs == TNs::MC &&
                ((choice && BranchSupported()) || fallback);
    if (take) {
      FStack.back().BranchTaken = true;
      FMode = TMode::Normal;
    } else {
      FMode = TMode::Skip;
      if (choice && FTagNs == TNs::MC && !FChoiceRecord) {
        FChoiceRecord = std::make_unique<qmtZEQDrawingCommon::TKeptXml>();
        FRecordDepth = FStack.size();
        FChoiceRecord->Start(*this);
      }
    }
    return;
  }

  std::string_view tag = TagView();
  if (tag.size() == 16 && tag.substr(0, 4) == "Alte" && tag == "AlternateContent" &&
      (FTagNs == TNs::MC || FTagNs == TNs::Unknown)) {
    FMode = TMode::Alternate;
    FBranchTaken = false;
    FLinkedChoice = false;
    FLinkedRecord.reset();
    return;
  }

  if (!FCurrent) {
    FMode = TMode::Skip;
    return;
  }
  FCurrent->BeforeTag(*this);
  FStack.back().Before = true;
  // Outside xml:space="preserve" the blanks around a w:t text are no part of
  // it: Word shows none (indented parts would give the indentation).
  const bool trimText = !FPreserveSpace && FTagNs == TNs::W && TagView() == "t";
  if (!IncludeNamespace()) ClearNamespace();
  qmtZEQCommon::TQMTBase* next = FCurrent->HandleElement(*this);
  if (!next) {
    FMode = TMode::Skip;
    return;
  }
  FCurrent = next;
  HandleAttributes();
  if (HasText()) {
    // A long text counts while it is held here, charged before its room is
    // taken; the room goes after it.
    const size_t units = TextSize();
    const size_t held = units >= kLongText ? zeq::TextHeapCost(units) : 0;
    if (held) zeq::ChargeLoad(held);
    struct TRelease {
      std::u16string& Text;
      size_t Held;
      ~TRelease() {
        if (!Held) return;
        zeq::CreditLoad(Held);
        Text = std::u16string();
      }
    } release{FContent, held};
    if (held) FContent.reserve(units);
    TextTo(FContent);
    FCurrent->AssignContent(trimText ? zeq::TrimBlanks(FContent) : std::u16string_view(FContent));
  }
}

void TQMTReader::EndTag() {
  if (FStack.empty()) return;  // the XML reader rejects unbalanced end tags
  if (FChoiceRecord) {
    if (FStack.size() > FRecordDepth) {
      FChoiceRecord->End();
    } else {
      if (FLinkedChoice) FLinkedRecord = std::move(FChoiceRecord);
      FChoiceRecord.reset();
    }
  }
  TFrame f = FStack.back();
  FStack.pop_back();
  FCurrent = f.Current;
  // A branch and what was skipped in it leave the flag to the branches after.
  if (f.Mode == TMode::Normal) FLinkedChoice = f.LinkedChoice;
  FMode = f.Mode;
  FBranchTaken = f.BranchTaken;
  FPreserveSpace = f.PreserveSpace;
  SetIncludeNamespace(f.IncludeNamespace);
  if (FBindings.Size() != f.Bindings) {
    FBindings.PopTo(f.Bindings);
    FResolvedValid = false;
  }
  if (f.Before) FCurrent->AfterTag();
}

// ---- part document -----------------------------------------------------------------

TDocxPart::TDocxPart() {
  FErrors = std::make_unique<TQmtPErrors>();
  FWriter.SetNamespace(u"w");
}

TDocxPart::~TDocxPart() {
  FReader.reset();
  FreeObject(FRoot);
}

void TDocxPart::SetRoot(std::unique_ptr<qmtZEQCommon::TQMTBase> ARoot) {
  FReader.reset();
  FreeObject(FRoot);
  FRoot = std::move(ARoot);
  FReader = std::make_unique<TQMTReader>(FErrors.get(), FRoot.get());
}

void TDocxPart::LoadFromStream(TZEQStream& AStream) {
  if (!FReader) throw zeq::Exception("Part document without a root");
  FReader->LoadFromStream(AStream);
}

void TDocxPart::LoadFromFile(const std::filesystem::path& AFileName) {
  TZEQFileStream stream(AFileName);
  LoadFromStream(stream);
}

void TDocxPart::SaveToStream(TZEQMemoryStream& AStream, const std::type_info* AClassToWrite) {
  Save(AClassToWrite, [&] { FWriter.SaveToStream(AStream); });
}

void TDocxPart::SaveToFile(const std::filesystem::path& AFileName, const std::type_info* AClassToWrite) {
  Save(AClassToWrite, [&] { FWriter.SaveToFile(AFileName); });
}

void TDocxPart::Save(const std::type_info* AClassToWrite, const std::function<void()>& AStart) {
  if (!FRoot) throw zeq::Exception("Part document without a root");
  SetWriteClass(AClassToWrite);
  struct TSaving {
    TDocxPart& Part;
    bool Done = false;
    ~TSaving() {
      // A save that did not finish leaves no file behind.
      if (!Done) Part.FWriter.Abandon();
      Part.SetSaving(false);
    }
  } saving{*this};
  SetSaving(true);
  FRoot->CheckAssigned();
  AStart();
  FRoot->Write(FWriter);
  FWriter.Finish();
  saving.Done = true;
}


std::u16string RootAttributesText(const TStringQmtList& AList, int AFirst, int ACount) {
  std::u16string out;
  std::string escaped;
  // The names written so far, looked up in constant time: a root may carry
  // many thousands of declarations.
  std::unordered_set<std::u16string_view> names;
  const int end = std::min(AList.Count(), AFirst + std::max(ACount, 0));
  names.reserve(size_t(std::max(end - std::max(AFirst, 0), 0)) + std::size(kStdPrefixes));
  size_t room = 0;
  for (int i = std::max(AFirst, 0); i < end; ++i) room += AList.GetItems(i).size() + 1;
  out.reserve(room);
  for (int i = std::max(AFirst, 0); i < end; ++i) {
    std::u16string_view item = AList.GetItems(i);
    const size_t eq = item.find(u"=\"");
    if (eq == std::u16string_view::npos || eq == 0 || item.size() < eq + 3 || item.back() != u'"') continue;
    std::u16string_view name = item.substr(0, eq);
    if (!names.insert(name).second) continue;  // never twice
    std::u16string_view value = item.substr(eq + 2, item.size() - eq - 3);
    // A prefix the classes write stays bound to their vocabulary: a declaration
    // read with another namespace would make the saved elements unknown.
    if (name.substr(0, 6) == u"xmlns:") {
      for (const TStdPrefix& p : kStdPrefixes) {
        if (name.substr(6) == p.Prefix && NamespaceOfUri(value) != NamespaceOfUri(p.Uri)) value = p.Uri;
      }
    }
    if (!out.empty()) out += u' ';
    out += name;
    out += u"=\"";
    // Most values are printable ASCII that needs no escape: they go as they are.
    const bool plain = std::all_of(value.begin(), value.end(), [](char16_t c) {
      return c >= 0x20 && c < 0x7F && c != u'&' && c != u'<' && c != u'>' && c != u'"';
    });
    if (plain) {
      out += value;
    } else {
      escaped.clear();
      AppendXmlEscaped(escaped, value, true);
      out += zeq::FromUtf8(escaped);
    }
    out += u'"';
  }
  for (const TStdPrefix& p : kStdPrefixes) {
    std::u16string decl = u"xmlns:";
    decl += p.Prefix;
    if (names.count(std::u16string_view(decl))) continue;
    if (!out.empty()) out += u' ';
    out += decl;
    out += u"=\"";
    out += p.Uri;
    out += u'"';
  }
  return out;
}

bool NeedsPreserve(std::u16string_view AText) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  return !AText.empty() && (blank(AText.front()) || blank(AText.back()));
}

}  // namespace qmtZEQDOCX
