/*
 * Holds character formatting in two forms: TZEQCHP is a full record with a value for every
 * property, and TZEQCHPX is a list of just the properties that were set. A getter on the list
 * looks for its own item first, in some cases then asks the attached style, and finally falls back
 * to the master record through M(). Merge goes the other way and lays the items of a list over a
 * full record. AssignFmtText fills a list from backslash codes at the start of a text, and
 * GetDebugList prints the items as readable lines.
 */
#include "model/zeqchp.h"

#include <algorithm>
#include <array>

#include "base/zeqcore.h"

namespace {

// Indexed directly by the TZEQChpUnderline value, so the order here must follow the enum. The last
// entry, index 17, belongs to zqcuWavyDouble, the upper bound used when underline values are
// clamped.
constexpr std::array<std::u16string_view, 18> kUnderlineNames = {
    u"None",      u"Single",          u"Words",    u"Double",         u"Thick",
    u"Dotted",    u"Dotted Heavy",    u"Dash",     u"Dashed Heavy",   u"Dash Long",
    u"Dash Long Heavy", u"Dot Dash",  u"Dash Dot Heavy", u"Dot Dot Dash",
    u"Dash Dot Dot Heavy", u"Wave",   u"Wavy Heavy", u"Wavy Double"};

// The cast to unsigned makes a value with the top bit set print as its bit pattern: -1 is
// formatted from 0xFFFFFFFF, not as a negative number.
std::u16string Hex8(int32_t AValue) { return zeq::FormatHex(static_cast<uint32_t>(AValue), 8); }

}  // namespace

std::u16string_view TZEQChpUnderlineName(TZEQChpUnderline AValue) {
  // A value past the end of the table gives an empty view instead of reading out of bounds.
  return AValue < kUnderlineNames.size() ? kUnderlineNames[AValue] : std::u16string_view();
}

// ---- TZEQCHP -------------------------------------------------------------------

TZEQCHP::TZEQCHP() : FCHPX(std::make_unique<TZEQCHPX>(this)) { Clear(); }

// Defined here, where TZEQCHPX is a complete type, because deleting it through the unique_ptr
// needs the full definition.
TZEQCHP::~TZEQCHP() = default;

// Built once, on the first call, and shared by all callers after that, so it is handed out as
// const.
const TZEQCHP& TZEQCHP::Defaults() {
  static const TZEQCHP defaults;
  return defaults;
}

// Resets the record to 10 point Arial with all flags off. Text colours go to 0, while the fill
// goes to ColorNone. The OnCreateCHPX callback is dropped too, so a caller that needs it must set
// it again after a Clear.
void TZEQCHP::Clear() {
  Underline = zqcuNone;
  UnderlineColor = 0;
  Color = 0;
  FillColor = zeq::ColorNone;
  HighlightColor = ahcNone;
  ColorHLinkHoover = 0;
  ColorHLinkVisited = 0;
  FontName = u"Arial";
  EastAsia.clear();
  Ascii.clear();
  hAnsi.clear();
  Size = 10.0;
  Italic = Bold = StrikeTrough = false;
  SubSuperscript = zqcssNone;
  Hidden = Shadow = Outline = Emboss = Engrave = SmallCaps = AllCaps = RTL = false;
  OnCreateCHPX = nullptr;
  _HasDefaultFont = false;
}

void TZEQCHP::Assign(const TZEQCHP& ASource) {
  if (&ASource == this) return;
  Underline = ASource.Underline;
  UnderlineColor = ASource.UnderlineColor;
  Color = ASource.Color;
  ColorHLinkHoover = ASource.ColorHLinkHoover;
  ColorHLinkVisited = ASource.ColorHLinkVisited;
  FontName = ASource.FontName;
  EastAsia = ASource.EastAsia;
  Ascii = ASource.Ascii;
  hAnsi = ASource.hAnsi;
  Size = ASource.Size;
  Italic = ASource.Italic;
  Bold = ASource.Bold;
  StrikeTrough = ASource.StrikeTrough;
  SubSuperscript = ASource.SubSuperscript;
  Hidden = ASource.Hidden;
  Shadow = ASource.Shadow;
  Outline = ASource.Outline;
  Emboss = ASource.Emboss;
  Engrave = ASource.Engrave;
  SmallCaps = ASource.SmallCaps;
  AllCaps = ASource.AllCaps;
  RTL = ASource.RTL;
  _HasDefaultFont = false;
}

// Overwrites just the properties that have an item in the list; the rest keep their current
// values. Items are applied in list order, so if an id occurred twice the later one would win. A
// null list changes nothing.
void TZEQCHP::Merge(const TZEQCHPX* ACHPX) {
  if (!ACHPX) return;
  for (int32_t i = 0; i < ACHPX->Count(); ++i) {
    const bool b = ACHPX->BoolValue(i);
    const int32_t n = ACHPX->IntegerAt(i);
    // Same bits as n, seen as unsigned, because colours are kept in the list as signed integers.
    const uint32_t c = static_cast<uint32_t>(n);
    switch (ACHPX->GetItemType(i)) {
      case zqciBold: Bold = b; break;
      case zqciItalic: Italic = b; break;
      case zqciStrikeThrough: StrikeTrough = b; break;
      case zqciHidden: Hidden = b; break;
      case zqciShadow: Shadow = b; break;
      case zqciOutline: Outline = b; break;
      case zqciEmboss: Emboss = b; break;
      case zqciEngrave: Engrave = b; break;
      case zqciSmallCaps: SmallCaps = b; break;
      case zqciAllCaps: AllCaps = b; break;
      case zqciRTL: RTL = b; break;
      case zqciColor: Color = c; break;
      case zqciFillColor: FillColor = c; break;
      // A stored integer can be any number, so enum values are clamped before the cast. An
      // underline of 200, for example, becomes zqcuWavyDouble and -3 becomes 0.
      case zqciHighlightColor: HighlightColor = static_cast<TZEQHighlighColor>(std::clamp(n, 0, int32_t(ahcNone))); break;
      case zqciUnderline: Underline = static_cast<TZEQChpUnderline>(std::clamp(n, 0, int32_t(zqcuWavyDouble))); break;
      case zqciUnderlineColor: UnderlineColor = c; break;
      case zqciSubSuperscript: SubSuperscript = static_cast<TZEQChpSubSuperscript>(std::clamp(n, 0, int32_t(zqcssSuperscript))); break;
      case zqciColorHLinkHoover: ColorHLinkHoover = c; break;
      case zqciColorHLinkVisited: ColorHLinkVisited = c; break;
      case zqciSize: Size = ACHPX->FloatAt(i); break;
      case zqciFontName: FontName = ACHPX->StringAt(i); break;
      case zqciEastAsia: EastAsia = ACHPX->StringAt(i); break;
      default: break;  // Misspelled, style, border, revision, Ascii, hAnsi
    }
  }
}

// ---- TZEQCHPX ------------------------------------------------------------------

TZEQCHPX::TZEQCHPX(TZEQCHP* AMaster) : FCHP(AMaster) {
  // Gives the owner of the master record a chance to add initial items while the new list is being
  // constructed. Without a master or a callback nothing is called.
  if (FCHP && FCHP->OnCreateCHPX) FCHP->OnCreateCHPX(*this);
}

TZEQCHPX::~TZEQCHPX() = default;

uint32_t TZEQCHPX::Colour(int32_t AId, uint32_t AFallback) const {
  // The fallback passes through a signed integer and back, which keeps all 32 bits of the colour.
  return static_cast<uint32_t>(IntegerOr(AId, static_cast<int32_t>(AFallback)));
}

TZEQHighlighColor TZEQCHPX::HighlightColor() const {
  int32_t v = 0;
  // Only a value found in the list is clamped below; the master's value is already of the enum
  // type and is returned as it is.
  if (!TryGetInteger(zqciHighlightColor, v)) return M().HighlightColor;
  return static_cast<TZEQHighlighColor>(std::clamp(v, 0, int32_t(ahcNone)));
}

TZEQChpUnderline TZEQCHPX::Underline() const {
  int32_t v = 0;
  if (!TryGetInteger(zqciUnderline, v)) return M().Underline;
  return static_cast<TZEQChpUnderline>(std::clamp(v, 0, int32_t(zqcuWavyDouble)));
}

TZEQChpSubSuperscript TZEQCHPX::SubSuperscript() const {
  int32_t v = 0;
  if (!TryGetInteger(zqciSubSuperscript, v)) return M().SubSuperscript;
  return static_cast<TZEQChpSubSuperscript>(std::clamp(v, 0, int32_t(zqcssSuperscript)));
}

double TZEQCHPX::Size() const { return FloatOr(zqciSize, M().Size); }

// Looks in the directly attached style only and does not follow further styles, unlike Styled. The
// comparison with this covers a list that belongs to its own style, where the same search would
// just be repeated. AValue is meaningful only when the result is true.
bool TZEQCHPX::StyleString(int32_t AId, std::u16string& AValue) const {
  zeq::IPropStyle* style = Style();
  const TZEQCHPX* list = style ? style->StyleCHPX() : nullptr;
  return list && list != this && list->TryGetString(AId, AValue);
}

std::u16string TZEQCHPX::FontName() const {
  std::u16string v;
  // The order sets the priority: an own item beats the style, and the style beats the master.
  if (TryGetString(zqciFontName, v) || StyleString(zqciFontName, v)) return v;
  return M().FontName;
}

// Writes three items so that the plain, hAnsi and Ascii names stay in step. The EastAsia name is
// left alone.
void TZEQCHPX::SetFontName(std::u16string_view AValue) {
  SetString(zqciFontName, AValue);
  SetString(zqcihAnsi, AValue);
  SetString(zqciAscii, AValue);
}

std::u16string TZEQCHPX::EastAsia() const {
  std::u16string v;
  if (TryGetString(zqciEastAsia, v) || StyleString(zqciEastAsia, v)) return v;
  return M().FontName;
}

std::u16string TZEQCHPX::Ascii() const {
  std::u16string v;
  return TryGetString(zqciAscii, v) ? v : M().Ascii;
}

std::u16string TZEQCHPX::hAnsi() const {
  std::u16string v;
  return TryGetString(zqcihAnsi, v) ? v : M().hAnsi;
}

// Gives null when no style is set or when the stored object does not implement IPropStyle, so
// callers must check the result.
zeq::IPropStyle* TZEQCHPX::Style() const { return dynamic_cast<zeq::IPropStyle*>(GetAsObject(zqciStyle)); }

void TZEQCHPX::SetStyle(zeq::IPropStyle* AValue) { SetStyleObject(zqciStyle, AValue); }

// Can be called repeatedly: an existing border is returned unchanged, and only a new one starts
// with a single line style. The list owns the border, so the returned pointer must not be deleted.
TZEQDocPropBorder* TZEQCHPX::AddBorder() {
  if (TZEQDocPropBorder* b = Border()) return b;
  auto border = std::make_unique<TZEQDocPropBorder>();
  border->Style = stbSingle;
  return static_cast<TZEQDocPropBorder*>(SetOwnedObject(zqciBorder, std::move(border)));
}

// Ownership moves into the list; the returned pointer is for access only.
TZEQRevisionData* TZEQCHPX::AddRevision(std::unique_ptr<TZEQRevisionData> ARevision) {
  return static_cast<TZEQRevisionData*>(SetOwnedObject(zqciRevision, std::move(ARevision)));
}

// Reads a value through ARead from this list and, while the result is 0, from the lists of the
// styles in the chain. Zero counts as not set, so an explicit 0 does not stop the search. With 0
// here, 0 in the first style and 0xFF in the second, the result is 0xFF; if all give 0, the result
// is 0.
template <class F>
uint32_t TZEQCHPX::Styled(F&& ARead) const {
  uint32_t v = ARead(*this);
  if (v != 0) return v;
  zeq::WalkStyleChain(Style(), [&](zeq::IPropStyle* s) {
    const TZEQCHPX* list = s->StyleCHPX();
    // A style without a character list is passed over and the walk goes on.
    if (!list) return false;
    v = ARead(*list);
    return v != 0;
  });
  return v;
}

uint32_t TZEQCHPX::StyledColor() const {
  return Styled([](const TZEQCHPX& l) { return l.Color(); });
}

TZEQChpUnderline TZEQCHPX::StyledUnderline() const {
  return static_cast<TZEQChpUnderline>(Styled([](const TZEQCHPX& l) { return uint32_t(l.Underline()); }));
}

uint32_t TZEQCHPX::StyledULColor() const {
  return Styled([](const TZEQCHPX& l) { return l.UnderlineColor(); });
}

// Reads by id through the normal getters, so their fallbacks apply here as well. Ids that are not
// boolean give false.
bool TZEQCHPX::GetChpxAsBoolean(TZEQChpId AId) const {
  switch (AId) {
    case zqciBold: return Bold();
    case zqciItalic: return Italic();
    case zqciStrikeThrough: return StrikeThrough();
    case zqciHidden: return Hidden();
    case zqciShadow: return Shadow();
    case zqciOutline: return Outline();
    case zqciEmboss: return Emboss();
    case zqciEngrave: return Engrave();
    case zqciSmallCaps: return SmallCaps();
    case zqciAllCaps: return AllCaps();
    case zqciMisspelled: return Misspelled();
    case zqciRTL: return RTL();
    default: return false;
  }
}

void TZEQCHPX::SetChpxAsBoolean(TZEQChpId AId, bool AValue) {
  // Other ids are ignored, which prevents a boolean from being stored under an id of another type.
  if (IsBooleanId(AId)) SetBoolean(AId, AValue);
}

// Colours come back as signed integers with the same bits; cast them to uint32_t before comparing.
// Ids not listed give 0.
int32_t TZEQCHPX::GetChpxAsInteger(TZEQChpId AId) const {
  switch (AId) {
    case zqciColor: return static_cast<int32_t>(Color());
    case zqciFillColor: return static_cast<int32_t>(FillColor());
    case zqciHighlightColor: return HighlightColor();
    case zqciUnderline: return Underline();
    case zqciUnderlineColor: return static_cast<int32_t>(UnderlineColor());
    case zqciSubSuperscript: return SubSuperscript();
    case zqciColorHLinkHoover: return static_cast<int32_t>(ColorHLinkHoover());
    case zqciColorHLinkVisited: return static_cast<int32_t>(ColorHLinkVisited());
    default: return 0;
  }
}

double TZEQCHPX::GetChpxAsFloat(TZEQChpId AId) const { return AId == zqciSize ? Size() : 0.0; }

std::u16string TZEQCHPX::GetChpxAsString(TZEQChpId AId) const {
  return AId == zqciFontName ? FontName() : std::u16string();
}

// Applies the leading codes to this list and returns the text after them. The scan ends at the
// first character that is not a backslash where a code could start, so later backslashes stay in
// the text. For "\B\s12Hello" it sets bold and size 12 and returns "Hello".
std::u16string TZEQCHPX::AssignFmtText(std::u16string_view AText) {
  size_t p = 0;
  const size_t n = AText.size();
  while (p < n && AText[p] == u'\\') {
    if (p + 1 >= n) return std::u16string();  // a lone trailing backslash
    const char16_t code = AText[p + 1];
    p += 2;
    switch (code) {
      case u'B': SetBold(true); break;
      case u'b': SetBold(false); break;
      case u'I': SetItalic(true); break;
      case u'i': SetItalic(false); break;
      case u'U': SetUnderline(zqcuSingle); break;
      case u'u': SetUnderline(zqcuNone); break;
      case u'C': {
        // Takes up to six characters, whether or not they are hex digits. If fewer remain, or they
        // can't be parsed, the colour becomes 0.
        const std::u16string_view digits = AText.substr(p, 6);
        p += digits.size();
        SetColor(digits.size() == 6 ? zeq::ParseHex32(digits).value_or(0) : 0);
        break;
      }
      case u's': {
        // The size always takes two characters when available, so a single digit needs a leading
        // zero, as in "\s08". Unparsable input gives 10, and "00" is raised to 1.
        const std::u16string_view digits = AText.substr(p, 2);
        p += digits.size();
        const int32_t size = zeq::ParseInt32(digits).value_or(10);
        SetSize(std::clamp(size, 1, 99));
        break;
      }
      case u'F': {
        const size_t start = p + 1;  // past the opening quote
        const size_t close = start < n ? AText.find(u'"', start) : std::u16string_view::npos;
        // Without a closing quote the text is dropped and an empty string returned, but codes
        // already handled keep their effect.
        if (close == std::u16string_view::npos) return std::u16string();
        SetFontName(AText.substr(start, close - start));
        // Continues after the closing quote. In "\F"Arial"Hi" the name spans positions 3 to 7, the
        // quote is at 8, and "Hi" starts at 9.
        p = close + 1;
        break;
      }
      // An unknown code is skipped together with its backslash and sets nothing.
      default: break;
    }
  }
  return std::u16string(AText.substr(std::min(p, n)));
}

// Appends to ALines without clearing it. Values are read from the items themselves, so inherited
// settings don't show up.
void TZEQCHPX::GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const {
  static constexpr std::u16string_view kFlagLabels[] = {
      u"Bold: ",    u"Italic: ",  u"StrikeTrough: ", u"Hidden: ",    u"Shadow: ",
      u"Outline: ", u"Emboss: ",  u"Engrave: ",      u"SmallCaps: ", u"AllCaps: "};
  const std::u16string indent(AIndent);
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQChpId id = GetItemType(i);
    switch (id) {
      case zqciBold: case zqciItalic: case zqciStrikeThrough: case zqciHidden: case zqciShadow:
      case zqciOutline: case zqciEmboss: case zqciEngrave: case zqciSmallCaps: case zqciAllCaps:
        // The label is found by the distance from zqciBold, so these ten ids must stay consecutive
        // and in the same order as kFlagLabels.
        ALines.push_back(indent + std::u16string(kFlagLabels[id - zqciBold]) + (BoolValue(i) ? u"True" : u"False"));
        break;
      case zqciColor: ALines.push_back(indent + u"Color: " + Hex8(IntegerAt(i))); break;
      case zqciFillColor: ALines.push_back(indent + u"Fill Color: " + Hex8(IntegerAt(i))); break;
      case zqciHighlightColor: ALines.push_back(indent + u"Highlight color: " + Hex8(IntegerAt(i))); break;
      case zqciUnderline:
        ALines.push_back(indent + u"Underline: " +
                         std::u16string(TZEQChpUnderlineName(static_cast<TZEQChpUnderline>(
                             std::clamp(IntegerAt(i), 0, int32_t(zqcuWavyDouble))))));
        break;
      case zqciUnderlineColor: ALines.push_back(indent + u"Underline color: " + Hex8(IntegerAt(i))); break;
      case zqciColorHLinkHoover:
        ALines.push_back(indent + u"Hyperlink hoover color: " + zeq::FormatUInt(static_cast<uint32_t>(IntegerAt(i))));
        break;
      case zqciColorHLinkVisited:
        ALines.push_back(indent + u"Hyperlink visited color: " + zeq::FormatUInt(static_cast<uint32_t>(IntegerAt(i))));
        break;
      case zqciSize: ALines.push_back(indent + u"Size: " + zeq::FormatFloat(FloatAt(i))); break;
      case zqciStyle: {
        auto* style = dynamic_cast<zeq::IPropStyle*>(ObjectAt(i));
        // An object that is not an IPropStyle still gets a line, with an empty name.
        ALines.push_back(indent + u"Style: " + (style ? std::u16string(style->StyleName()) : std::u16string()));
        break;
      }
      case zqciBorder:
        if (auto* b = dynamic_cast<TZEQDocPropBorder*>(OwnedAt(i))) b->GetDebugList(u"Border", ALines, u"");
        break;
      case zqciFontName: ALines.push_back(indent + u"FontName: " + StringAt(i)); break;
      case zqciEastAsia: ALines.push_back(indent + u"EastAsia: " + StringAt(i)); break;
      default: break;
    }
  }
}
