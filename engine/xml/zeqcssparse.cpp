/*
 * Parses inline CSS declarations into a list of typed property values, reads that list back and
 * converts lengths to points. A declaration text is split at semicolons, each property name is
 * looked up, and its kind decides whether the value is taken whole or cut into parts. Every value
 * or part is sorted into a class by its text alone, and that class decides how it is stored in the
 * current selector's list. The current selector must therefore be set before any declaration is
 * parsed. Selectors can also be chained, share one property list and carry a chain of combinators,
 * which the debug dump prints.
 */
#include "xml/zeqcssparse.h"

#include "base/zeqcore.h"
#include "base/zequtils.h"
#include "xml/zeqcsssheet.h"

namespace zeq {

// A value text sorted into its class, with what the class needs.
struct TCssClassified {
  TZqCSSValue Class = zqcvSTRING;
  // Number, Color and SubUnit mean something only for the classes that set them; Store chooses the
  // field to read by Class.
  double Number = 0;
  uint32_t Color = 0;
  TZqCSSUnit SubUnit = zqcuNone;
  bool Transparent = false;  // a colour that paints nothing
  std::u16string Text;
};

}  // namespace zeq

namespace {

using zeq::TCssClassified;

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool ClassifyHex(TCssClassified& AValue) {
  std::u16string text = AValue.Text;
  // The short form doubles each digit: "#1af" becomes "#11aaff", that is 0x11AAFF.
  if (text.size() == 4) text = {u'#', text[1], text[1], text[2], text[2], text[3], text[3]};
  std::optional<uint32_t> value = zeq::ParseHex32(std::u16string_view(text).substr(1));
  // With the top bit refused, a hex colour stays non-negative when AddColor casts it to int32_t.
  if (!value || *value > 0x7FFFFFFFu) return false;
  AValue.Class = zqcvCOLOR;
  AValue.Color = *value;
  return true;
}

// "rgb(r,g,b)" / "rgba(r,g,b,a)": each component 0..255 or 0%..100%; the
// alpha component is ignored.
bool ClassifyRgb(TCssClassified& AValue, size_t APrefix) {
  std::u16string_view inner(AValue.Text);
  // There must be room for the prefix and one closing character, or the unsigned subtraction below
  // would wrap.
  if (inner.size() < APrefix + 1) return false;
  inner = inner.substr(APrefix, inner.size() - APrefix - 1);
  uint32_t color = 0;
  for (int i = 0; i < 3; ++i) {
    size_t cut = inner.find(u',');
    std::u16string_view part = zeq::TrimBlanks(inner.substr(0, cut));
    // Once the commas run out the rest is empty, so a missing component is parsed as empty text.
    inner = cut == std::u16string_view::npos ? std::u16string_view() : inner.substr(cut + 1);
    uint32_t component = 0;
    if (!part.empty() && part.back() == u'%') {
      std::optional<double> n = zeq::ParseFloat(part.substr(0, part.size() - 1));
      if (!n || *n < 0 || *n > 100) return false;
      // Scales percent to 0..255: 20% gives 51.
      component = uint32_t(zeq::Round(*n / 100 * 255));
    } else {
      std::optional<uint32_t> n = zeq::ParseUInt32(part);
      if (!n || *n > 255) return false;
      component = *n;
    }
    // Red ends up in the highest of the three bytes: 255, 128, 0 gives 0xFF8000.
    color = color * 256 + component;
  }
  AValue.Class = zqcvCOLOR;
  AValue.Color = color;
  return true;
}

struct TLengthUnit {
  std::u16string_view Name;
  TZqCSSUnit Unit;
};

// The names are lower case because the unit is lowered before it is compared.
constexpr TLengthUnit kLengthUnits[] = {
    {u"in", zqcuIN}, {u"cm", zqcuCM}, {u"mm", zqcuMM}, {u"em", zqcuEM},
    {u"ex", zqcuEX}, {u"pt", zqcuPT}, {u"pc", zqcuPica}, {u"px", zqcuPX},
};

// Splits the text at the first character that is no sign, dot or digit: "12.5pt" gives "12.5" and
// "pt". Returning false means the text fits nothing here, and Classify goes on to URLs, shapes,
// lists and strings.
bool ClassifyWordOrNumber(TCssClassified& AValue) {
  std::u16string_view text(AValue.Text);
  size_t numEnd = 0;
  while (numEnd < text.size() && (text[numEnd] == u'+' || text[numEnd] == u'-' || text[numEnd] == u'.' ||
                                  (text[numEnd] >= u'0' && text[numEnd] <= u'9')))
    ++numEnd;
  std::u16string_view number = text.substr(0, numEnd);
  std::u16string unit = zeq::LowerAscii(text.substr(numEnd));
  // With no leading number, unit holds the whole word in lower case. Colour names are tried before
  // keywords, so a word in both tables is a colour.
  if (number.empty()) {
    if (FindCssColor(unit, AValue.Color)) {
      AValue.Class = zqcvCOLOR;
      return true;
    }
    if (unit == u"transparent") {
      AValue.Class = zqcvCOLOR;
      AValue.Transparent = true;
      return true;
    }
    int32_t keyword = 0;
    if (!CssValueNames().Find(unit, keyword)) return false;
    // The table's number is the value class itself, so a keyword needs no field of its own.
    AValue.Class = TZqCSSValue(keyword);
    return true;
  }
  std::optional<double> n = zeq::ParseFloat(number);
  if (unit.empty()) {
    if (!n) return false;
    AValue.Number = *n;
    // A bare 0 gets a class of its own, which Store writes as an integer. "0pt" has a unit and
    // stays a length.
    AValue.Class = *n == 0 ? zqcvZERO : zqcvFLOAT;
    return true;
  }
  if (unit == u"%") {
    if (!n) return false;
    AValue.Number = *n;
    AValue.Class = zqcvPERCENT;
    return true;
  }
  for (const TLengthUnit& u : kLengthUnits) {
    if (unit != u.Name) continue;
    if (!n) return false;
    AValue.Number = *n;
    AValue.Class = zqcvLENGTH;
    AValue.SubUnit = u.Unit;
    return true;
  }
  AValue.Class = zqcvSTRING;  // a number with a unit we do not know: the whole text
  return true;
}

TCssClassified Classify(std::u16string_view AText) {
  TCssClassified value;
  value.Text.assign(AText);
  bool ok;
  if (!AText.empty() && AText[0] == u'#')
    ok = ClassifyHex(value);
  else if (zeq::StartsWith(AText, u"rgb("))
    ok = ClassifyRgb(value, 4);
  else if (zeq::StartsWith(AText, u"rgba("))
    ok = ClassifyRgb(value, 5);
  else
    ok = ClassifyWordOrNumber(value);
  if (ok) return value;

  // Starts afresh, so that nothing a failed attempt wrote remains. A "#" or "rgb(" text that did
  // not parse also arrives here and usually ends as a plain string.
  value = TCssClassified{};
  value.Text.assign(AText);
  // The lowered copy serves only the prefix tests. The text is cut from the original, so
  // "URL(Pic.png)" keeps "Pic.png" in its own case.
  std::u16string lower = zeq::LowerAscii(AText);
  auto inner = [&](size_t APrefix) {
    // Drops the prefix and the last character, the closing parenthesis; a text with nothing behind
    // the prefix gives an empty one.
    return AText.size() > APrefix ? std::u16string(AText.substr(APrefix, AText.size() - APrefix - 1)) : std::u16string();
  };
  if (zeq::StartsWith(lower, u"url(")) {
    value.Class = zqcvURL;
    value.Text = inner(4);
  } else if (zeq::StartsWith(lower, u"rect(")) {
    value.Class = zqcvSHAPE;
    value.Text = inner(5);
  } else if (PosOfCharOutsideQuotes(u',', AText) >= 2) {
    // A list keeps its text whole, quotes included; only a single string is stripped of them
    // below.
    value.Class = zqcvSTRINGLIST;
  } else {
    StripQuotes(value.Text);
  }
  return value;
}

// Cuts the next blank-separated part off AText, blanks inside parentheses
// kept; AText keeps the trimmed rest.
std::u16string_view NextPart(std::u16string_view& AText) {
  // Blanks split only at depth 0: "rgb(1, 2, 3) solid" gives "rgb(1, 2, 3)" and leaves "solid". A
  // ")" without its "(" is ignored, and a "(" never closed takes the rest of the text.
  int depth = 0;
  size_t i = 0;
  for (; i < AText.size(); ++i) {
    char16_t c = AText[i];
    if (c == u'(') ++depth;
    else if (c == u')' && depth > 0) --depth;
    else if (depth == 0 && zeq::IsXmlBlank(c)) break;
  }
  std::u16string_view part = AText.substr(0, i);
  AText = zeq::TrimBlanks(AText.substr(i));
  return part;
}

// APattern must contain "%s" twice, since neither search is checked for failure.
std::u16string Formatted(std::u16string_view APattern, std::u16string_view A, std::u16string_view B) {
  std::u16string out(APattern);
  size_t p = out.find(u"%s");
  out.replace(p, 2, A);
  // The search resumes behind the inserted A, so a "%s" inside A is not taken for the second
  // place.
  out.replace(out.find(u"%s", p + A.size()), 2, B);
  return out;
}

}  // namespace

// ---- property list -------------------------------------------------------------

double TZqCSSPropValue::Number() const {
  // Text and boolean entries have no number and give 0.
  switch (ValType) {
    case acvtInteger: return ValInt;
    case acvtFloat: return ValFloat;
    default: return 0;
  }
}

// Entries are never merged, so a property can occur several times; the earliest one is returned.
// Null when there is none.
const TZqCSSPropValue* TZqCSSProperties::Find(TZqCSSProp AProp) const {
  for (const TZqCSSPropValue& item : FItems)
    if (item.PropId == AProp) return &item;
  return nullptr;
}

TZqCSSPropValue& TZqCSSProperties::Append(TZqCSSProp AMulti, TZqCSSProp AProp, TZqCSSValType AType,
                                          TZqCSSValue AUnit) {
  TZqCSSPropValue& item = FItems.emplace_back();
  item.MultiId = AMulti;
  item.PropId = AProp;
  item.ValType = AType;
  item.ValUnit = AUnit;
  return item;
}

void TZqCSSProperties::AddInteger(TZqCSSProp AMulti, TZqCSSProp AProp, int32_t AValue, TZqCSSValue AValUnit) {
  Append(AMulti, AProp, acvtInteger, AValUnit).ValInt = AValue;
}

void TZqCSSProperties::AddColor(TZqCSSProp AMulti, TZqCSSProp AProp, uint32_t AColor) {
  // The colour's bits travel in ValInt, and the unit zqcvCOLOR is what tells it from a plain
  // integer.
  AddInteger(AMulti, AProp, int32_t(AColor), zqcvCOLOR);
}

void TZqCSSProperties::AddBoolean(TZqCSSProp AMulti, TZqCSSProp AProp, bool AValue, TZqCSSValue AValUnit) {
  Append(AMulti, AProp, acvtBoolean, AValUnit).ValBool = AValue;
}

void TZqCSSProperties::AddFloat(TZqCSSProp AMulti, TZqCSSProp AProp, double AValue, TZqCSSValue AValUnit,
                                TZqCSSUnit ASubUnit) {
  TZqCSSPropValue& item = Append(AMulti, AProp, acvtFloat, AValUnit);
  item.ValFloat = AValue;
  item.SubUnit = ASubUnit;
}

void TZqCSSProperties::AddString(TZqCSSProp AMulti, TZqCSSProp AProp, std::u16string_view AText) {
  Append(AMulti, AProp, acvtString, zqcvDEFAULTVAL).ValStr.assign(AText);
}

void TZqCSSProperties::AddStrings(TZqCSSProp AMulti, TZqCSSProp AProp, std::u16string_view AText) {
  // Same field as AddString; only the type acvtStrings tells a reader that the text is a
  // comma-separated list.
  Append(AMulti, AProp, acvtStrings, zqcvDEFAULTVAL).ValStr.assign(AText);
}

// An existing entry keeps its type and unit and only its ValFloat changes. A new one is added as
// belonging to no shorthand.
void TZqCSSProperties::UpdateFloat(TZqCSSProp AProp, double AValue) {
  for (TZqCSSPropValue& item : FItems)
    if (item.PropId == AProp) {
      item.ValFloat = AValue;
      return;
    }
  AddFloat(zqcpNONE, AProp, AValue, zqcvFLOAT, zqcuNone);
}

void TZqCSSProperties::UpdateInt(TZqCSSProp AProp, int32_t AValue) {
  for (TZqCSSPropValue& item : FItems)
    if (item.PropId == AProp) {
      item.ValInt = AValue;
      return;
    }
  AddInteger(zqcpNONE, AProp, AValue, zqcvINTEGER);
}

TZqCSSPropSize TZqCSSProperties::Size(TZqCSSProp AProp) const {
  TZqCSSPropSize size;
  const TZqCSSPropValue* item = Find(AProp);
  if (!item) return size;
  // Copied even for a keyword, whose Value then keeps its default.
  size.Unit_ = item->SubUnit;
  switch (item->ValUnit) {
    case zqcvLENGTH:
    case zqcvFLOAT:
    // Store files a bare 0 and unitless numbers under this unit, so they count as sizes as well.
    case zqcvDEFAULTVAL:
    case zqcvINTEGER:
      size.Value = item->Number();
      break;
    case zqcvPERCENT:
      size.Value = item->Number();
      // Percentages are stored with SubUnit zqcuNone, so the unit has to be set here.
      size.Unit_ = zqcuPercent;
      break;
    default:  // a keyword such as "auto"
      break;
  }
  return size;
}

// Returns whatever unit the entry has, so a length gives zqcvLENGTH and not a keyword. A
// transparent colour is stored as zqcvNONE and thus reads like a missing property.
TZqCSSValue TZqCSSProperties::Keyword(TZqCSSProp AProp) const {
  const TZqCSSPropValue* item = Find(AProp);
  return item ? item->ValUnit : zqcvNONE;
}

// "z-index:5" is classed as a float, stored under zqcvDEFAULTVAL and rounded here to 5.
// Percentages, colours and keywords give 0.
int64_t TZqCSSProperties::WholeNumber(TZqCSSProp AProp) const {
  const TZqCSSPropValue* item = Find(AProp);
  if (!item) return 0;
  switch (item->ValUnit) {
    case zqcvLENGTH:
    case zqcvFLOAT:
    case zqcvDEFAULTVAL:
      // A bare 0 and plain strings share the unit zqcvDEFAULTVAL without being floats, so the type
      // is tested; both give 0.
      return item->ValType == acvtFloat ? zeq::Round(item->ValFloat) : 0;
    case zqcvINTEGER:
      return item->ValInt;
    default:
      return 0;
  }
}

int32_t TZqCSSProperties::ZIndex() const {
  int64_t v = WholeNumber(zqcpZ_INDEX);
  // Rounding yields 64 bits, so larger values are clamped and do not wrap: 3000000000 gives
  // 2147483647.
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

double TZqCSSProperties::MsoRotation() const { return double(WholeNumber(zqcpROTATION)); }

double TZqCSSProperties::Percent(TZqCSSProp AProp) const {
  const TZqCSSPropValue* item = Find(AProp);
  // Divides by 1000 after rounding to a whole number: 500 gives 0.5, and 12.4 gives 0.012.
  return item ? double(zeq::Round(item->Number())) / 1000 : 0;
}

void TZqCSSProperties::DEBUG_Dump(int32_t AIndent, std::vector<std::u16string>& ALines) const {
  const TZqCSSPropNames& names = CssPropNames();
  for (const TZqCSSPropValue& item : FItems) {
    // A negative indent counts as 0; cast to size_t it would ask for a huge string.
    std::u16string line(size_t(AIndent > 0 ? AIndent : 0) * 2, u' ');
    line += u"Id: " + names.Name(item.PropId) + u"  Unit: " + zeq::FormatInt(item.ValUnit) + u"  SubUnit: " +
            zeq::FormatInt(item.SubUnit) + u"  ";
    switch (item.ValType) {
      case acvtInteger: line += u"Int  : " + zeq::FormatInt(item.ValInt); break;
      case acvtFloat: line += u"Float: " + zeq::FormatFloat(item.ValFloat); break;
      case acvtBoolean: line += (item.ValBool ? u"Bool : 1" : u"Bool : 0"); break;
      default: line += u"Str  : " + item.ValStr; break;
    }
    ALines.push_back(std::move(line));
  }
}

// ---- selector and parser -------------------------------------------------------

TZqCSSSelector::TZqCSSSelector(std::u16string_view AName)
    : FOwnedProps(std::make_unique<TZqCSSProperties>()), FProps(FOwnedProps.get()), FName(AName) {}

// A list passed in is borrowed, not owned, so its owner must outlive this selector. With null the
// selector makes a list of its own.
TZqCSSSelector::TZqCSSSelector(std::u16string_view AName, TZqCSSProperties* AProps)
    : FProps(AProps), FName(AName) {
  if (!FProps) {
    FOwnedProps = std::make_unique<TZqCSSProperties>();
    FProps = FOwnedProps.get();
  }
}

TZqCSSSelector::~TZqCSSSelector() {
  // A long Linked chain is freed in a loop, not by recursion.
  std::unique_ptr<TZqCSSSelector> next = std::move(FLinked);
  while (next) next = std::move(next->FLinked);
}

void TZqCSSSelector::SetPseudo(TZqCSSPseudoType APseudo, std::u16string_view AArgument) {
  FPseudo = APseudo;
  FArgument.assign(AArgument);
}

TZqCSSCombinator* TZqCSSSelector::AddCombinator(char16_t AChar) {
  // Replaces and frees any earlier combinator chain. The pointer returned stays owned by the
  // selector.
  FCombinator = std::make_unique<TZqCSSCombinator>(AChar);
  return FCombinator.get();
}

// Adds at the end of the chain, whichever selectors it already holds. Given APropsOf, the new
// selector shares that one's property list, so declarations added through either are seen by both.
TZqCSSSelector* TZqCSSSelector::AddLinked(TZqCSSSelector* APropsOf) {
  TZqCSSSelector* last = FLastLinked;
  last->FLinked = std::make_unique<TZqCSSSelector>(FName, APropsOf ? APropsOf->FProps : nullptr);
  FLastLinked = last->FLinked.get();
  return FLastLinked;
}

// Counts how many entries from AIndex on match AProps in order and belong to AMulti, stopping at
// the first mismatch or the end of the list. If the first two of three match, the result is 2.
int32_t TZqCSSSelector::NextPropsAre(TZqCSSProp AMulti, int32_t AIndex, std::span<const TZqCSSProp> AProps) const {
  int32_t count = 0;
  for (TZqCSSProp prop : AProps) {
    int32_t i = AIndex + count;
    if (i < 0 || i >= FProps->Count()) break;
    const TZqCSSPropValue& item = FProps->Items(i);
    if (item.MultiId != AMulti || item.PropId != prop) break;
    ++count;
  }
  return count;
}

void TZqCSSSelector::DEBUG_Dump(std::vector<std::u16string>& ALines) const {
  for (const TZqCSSSelector* sel = this; sel; sel = sel->FLinked.get()) {
    std::vector<const TZqCSSCombinator*> parts;
    for (const TZqCSSCombinator* c = sel->FCombinator.get(); c; c = c->Parent()) parts.push_back(c);
    std::u16string text;
    // Parent links lead away from the selector's own name, so the parts are printed in reverse to
    // give the order in which a selector is written.
    for (size_t i = parts.size(); i-- > 0;) {
      const TZqCSSCombinator& c = *parts[i];
      switch (c.SelType()) {
        case acstElement: text += c.Name(); break;
        case acstId: text += u"#" + c.Name(); break;
        case acstClass: text += u"." + c.Name(); break;
        case acstElementClass: text += std::u16string(CssElementName(c.Tag())) + u"." + c.Name(); break;
        case acstElementId: text += std::u16string(CssElementName(c.Tag())) + u"#" + c.Name(); break;
      }
      // Indexed by the combinator type, so the order must stay descendant, child, adjacent
      // sibling, sibling.
      static constexpr char16_t kChars[] = {u' ', u'>', u'+', u'~'};
      text += kChars[c.Type_()];
    }
    text += sel->FName;
    if (sel->FPseudo != acptNone) {
      text += u":";
      text += CssPseudoName(sel->FPseudo);
      if (!sel->FArgument.empty()) text += u"(" + sel->FArgument + u")";
    }
    ALines.push_back(u"Name: " + text);
    sel->FProps->DEBUG_Dump(1, ALines);
  }
}

// Any character other than ">", "+" and "~" makes a descendant combinator.
TZqCSSCombinator::TZqCSSCombinator(char16_t AChar)
    : FType(AChar == u'>' ? acctChild : AChar == u'+' ? acctAdjSibling : AChar == u'~' ? acctSibling : acctDescendant) {}

TZqCSSCombinator::~TZqCSSCombinator() {
  // Each parent is detached before its holder is deleted, so a long chain does not recurse through
  // the destructors.
  std::unique_ptr<TZqCSSCombinator> next = std::move(FParent);
  while (next) next = std::move(next->FParent);
}

void TZqCSSCombinator::SetPart(TZqCSSSelectorType ASelType, std::u16string_view AName, int32_t ATag) {
  FSelType = ASelType;
  FName.assign(AName);
  FTag = ATag;
}

// The new combinator goes above the topmost parent, not directly above this one, so repeated calls
// on the same object extend the chain outwards.
TZqCSSCombinator* TZqCSSCombinator::AddParent(char16_t AChar) {
  TZqCSSCombinator* top = this;
  while (top->FParent) top = top->FParent.get();
  top->FParent = std::make_unique<TZqCSSCombinator>(AChar);
  return top->FParent.get();
}

// The flag is set even when no list collects the texts. Callers carry on with the next part or
// declaration.
void TZqCSSParser::ReportError(std::u16string AText) {
  FError = true;
  if (FErrorList) FErrorList->push_back(std::move(AText));
}

void TZqCSSParser::ParseInline(std::u16string_view AText) {
  // The name table has to be ready before ParseDeclarations looks up the first property.
  InitCssPropNames(true);
  FInline = std::make_unique<TZqCSSSelector>(u"inline");
  // Points into FInline without owning it; Store and the value parsers write through it.
  FCurrSel = FInline.get();
  ParseDeclarations(AText);
}

void TZqCSSParser::ParseDeclarations(std::u16string_view AText) {
  const TZqCSSPropNames& names = CssPropNames();
  while (!AText.empty()) {
    size_t cut = AText.find(u';');
    std::u16string_view decl = zeq::TrimBlanks(AText.substr(0, cut));
    // The last declaration needs no ";": without one the rest becomes empty and the loop ends.
    AText = cut == std::u16string_view::npos ? std::u16string_view() : AText.substr(cut + 1);
    // Ten is the length of "!important". The priority is dropped, not recorded, and a blank left
    // before it goes when the value is trimmed.
    if (decl.size() >= 10 && zeq::SameTextAscii(decl.substr(decl.size() - 10), u"!important"))
      decl.remove_suffix(10);
    // Only the first ":" separates name and value, so a later one stays part of the value.
    size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos) continue;
    std::u16string_view name = zeq::TrimBlanks(decl.substr(0, colon));
    std::u16string_view value = zeq::TrimBlanks(decl.substr(colon + 1));
    // Incomplete declarations are passed over without an error, and so are unknown property names
    // below.
    if (name.empty() || value.empty() || !IsAsciiAlnum(name[0])) continue;
    TZqCSSProp prop = names.Find(name);
    if (prop != zqcpUNDEFINED) ParseValue(prop, value);
  }
}

// Writes to the current selector's list. AMulti names the shorthand the value came from, or
// zqcpNONE when the property was given directly.
void TZqCSSParser::Store(TZqCSSProp AMulti, TZqCSSProp AProp, const TCssClassified& AValue) {
  TZqCSSProperties& props = FCurrSel->Props();
  switch (AValue.Class) {
    case zqcvCOLOR:
      // Stored as integer 0 with unit zqcvNONE and not as a colour, so a reader can tell it from
      // black.
      if (AValue.Transparent)
        props.AddInteger(AMulti, AProp, 0, zqcvNONE);
      else
        props.AddColor(AMulti, AProp, AValue.Color);
      return;
    case zqcvZERO: props.AddInteger(AMulti, AProp, 0, zqcvDEFAULTVAL); return;
    case zqcvLENGTH: props.AddFloat(AMulti, AProp, AValue.Number, zqcvLENGTH, AValue.SubUnit); return;
    case zqcvPERCENT: props.AddFloat(AMulti, AProp, AValue.Number, zqcvPERCENT, zqcuNone); return;
    // Unitless numbers go under zqcvDEFAULTVAL, which Size and WholeNumber read as a number.
    case zqcvFLOAT: props.AddFloat(AMulti, AProp, AValue.Number, zqcvDEFAULTVAL, zqcuNone); return;
    case zqcvSTRINGLIST: props.AddStrings(AMulti, AProp, AValue.Text); return;
    case zqcvURL:
    case zqcvSTRING: props.AddString(AMulti, AProp, AValue.Text); return;
    default:
      // A keyword is stored as its class in the unit with a zero value, which is what Keyword
      // returns.
      if (AValue.Class < zqcvVARSTART) props.AddInteger(AMulti, AProp, 0, AValue.Class);
      return;  // shapes, address lists and the other classes store nothing
  }
}

void TZqCSSParser::ParseValue(TZqCSSProp AProp, std::u16string_view AValue) {
  const TZqCSSPropNames& names = CssPropNames();
  TZqCSSPropType kind = names.ValType(AProp);
  FCurrSel->SetPropType(kind);
  switch (kind) {
    case zqcptSIMPLE: {
      TCssClassified value = Classify(AValue);
      // The property table decides which classes a property accepts; a value of another class is
      // reported and not stored.
      if (names.WantThis(AProp, value.Class))
        Store(zqcpNONE, AProp, value);
      else
        ReportError(Formatted(u"Unknown value %s for property %s", AValue, names.Name(AProp)));
      break;
    }
    case zqcptMULTI: ParseMulti(AProp, AValue); break;
    case zqcptCOMPLEX:
      if (AProp == zqcpBACKGROUND) ParseBackground(AValue);
      else if (AProp == zqcpFONT) ParseFont(AValue);
      break;
    default: break;
  }
}

void TZqCSSParser::ParseMulti(TZqCSSProp AProp, std::u16string_view AValue) {
  const TZqCSSPropNames& names = CssPropNames();
  // An entry for the shorthand itself, with the same id in both places, precedes the entries of
  // its parts.
  FCurrSel->Props().AddInteger(AProp, AProp, 0, zqcvDEFAULTVAL);
  int32_t count = names.ValCount(AProp);
  // Each sub-property takes at most one part. A part goes to the first free one, in table order,
  // that accepts its class, so if two accept lengths, "1pt 2pt" fills the first and then the
  // second.
  std::vector<bool> used(size_t(count), false);
  while (!AValue.empty()) {
    std::u16string_view part = NextPart(AValue);
    TCssClassified value = Classify(part);
    bool taken = false;
    for (int32_t i = 0; i < count && !taken; ++i) {
      TZqCSSProp sub = names.MultiValType(AProp, i);
      if (used[size_t(i)] || !names.WantThis(sub, value.Class)) continue;
      used[size_t(i)] = true;
      taken = true;
      Store(AProp, sub, value);
    }
    // Only this part is lost; the remaining ones are still matched.
    if (!taken) ReportError(Formatted(u"Multi prop %s has missmatch value %s", names.Name(AProp), part));
  }
}

void TZqCSSParser::ParseBackground(std::u16string_view AValue) {
  // Only the first part counts: it is taken as the colour.
  size_t cut = AValue.find(u' ');
  // Stored without asking WantThis. With "red url(a.png)" only "red" is looked at.
  Store(zqcpNONE, zqcpBACKGROUND_COLOR, Classify(AValue.substr(0, cut)));
  FCurrSel->Props().AddString(zqcpNONE, zqcpBACKGROUND, u"");
}

void TZqCSSParser::ParseFont(std::u16string_view AValue) {
  TZqCSSProperties& props = FCurrSel->Props();
  // The shorthand's own entry comes first, as in ParseMulti, but with unit zqcvINHERIT.
  props.AddInteger(zqcpFONT, zqcpFONT, 0, zqcvINHERIT);
  // Parts are recognised by class and not by place: in "bold 12pt Arial" the keyword gives the
  // weight, the length the size and the remaining string the family.
  while (!AValue.empty()) {
    std::u16string_view part = NextPart(AValue);
    TCssClassified value = Classify(part);
    switch (value.Class) {
      case zqcvBOLD:
      case zqcvBOLDER: props.AddInteger(zqcpFONT, zqcpFONT_WEIGHT, 0, value.Class); break;
      case zqcvITALIC: props.AddInteger(zqcpFONT, zqcpFONT_STYLE, 0, zqcvITALIC); break;
      case zqcvFLOAT: {
        int64_t weight = zeq::Round(value.Number);
        // These weights count as bold; any other number, such as 400, stores nothing.
        if (weight == 600 || weight == 700 || weight == 800 || weight == 900)
          props.AddInteger(zqcpFONT, zqcpFONT_WEIGHT, 0, zqcvBOLD);
        break;
      }
      case zqcvLENGTH:
      case zqcvPERCENT: Store(zqcpFONT, zqcpFONT_SIZE, value); break;
      case zqcvSTRINGLIST:
        // The family list runs to the end of the value.
        props.AddStrings(zqcpFONT, zqcpFONT_FAMILY, std::u16string(part) + std::u16string(AValue));
        // The list has swallowed the remaining text, so the loop must end here.
        AValue = {};
        break;
      case zqcvSTRING: {
        // "12pt/14pt" arrives as a string because "pt/14pt" is no known unit. The text before the
        // slash is classified again and stored if it is a length; what follows the slash is
        // dropped.
        size_t slash = part.find(u'/');
        if (slash != std::u16string_view::npos && slash >= 1) {
          TCssClassified size = Classify(part.substr(0, slash));
          if (size.Class == zqcvLENGTH) Store(zqcpFONT, zqcpFONT_SIZE, size);
        } else {
          props.AddString(zqcpFONT, zqcpFONT_FAMILY, value.Text);
        }
        break;
      }
      default: break;
    }
  }
}

std::unique_ptr<TZqCSSSelector> ParseInlineStyle(std::u16string_view AText) {
  TZqCSSParser parser;
  parser.ParseInline(AText);
  return parser.TakeSelector();
}

// There are 72 points to an inch: 2.54 cm gives 72. A percentage or a value without a unit comes
// back unchanged, as points do.
double CssLengthToPoints(TZqCSSUnit AUnit, double APixelsPerInch, double AEmSize, double AValue) {
  switch (AUnit) {
    case zqcuIN: return AValue * 72;
    case zqcuCM: return AValue / 2.54 * 72;
    case zqcuMM: return AValue / 25.4 * 72;
    case zqcuEX: return AValue * 2;
    case zqcuPica: return AValue * 12;
    case zqcuEM: return AValue * AEmSize;
    // At 96 pixels per inch, 96 pixels give 72 points. Without a resolution the number is passed
    // through, which also avoids dividing by zero.
    case zqcuPX: return APixelsPerInch > 0 ? AValue / APixelsPerInch * 72 : AValue;
    default: return AValue;
  }
}

double CssValueToPoints(const TZqCSSPropSize& ASize) {
  // Neither an em size nor a resolution is known here, so these values are returned as they are;
  // passed on, an em value would be multiplied by 0.
  if (ASize.Unit_ == zqcuEM || ASize.Unit_ == zqcuPX) return ASize.Value;
  return CssLengthToPoints(ASize.Unit_, 0, 0, ASize.Value);
}
