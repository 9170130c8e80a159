/*
 * Works out a paragraph's formatting from layers: the values a sparse list holds itself, the PAPX
 * of its style and that style's chain, and a complete master record. Plain readers such as
 * Alignment look in the list and then in the master, while line spacing and the Style and Styled
 * readers consult the style too. Merge runs the other way and writes a list's items into a master
 * record. Borders, shade, tab stops and revision are objects owned by the list's items, so a
 * pointer to one is good only while its item stays.
 */
#include "model/zeqpap.h"

#include <algorithm>
#include <array>

#include "base/zeqcore.h"

namespace {

// Indexed by the enum value, so the order must follow TZEQPapTextAlign.
constexpr std::array<std::u16string_view, 4> kAlignNames = {u"Left", u"Center", u"Right", u"Justify"};

// Alignments are stored as plain integers, so a value outside the enum goes to the nearest end
// before the cast: 7 becomes 3 (justify), -1 becomes 0 (left).
TZEQPapTextAlign ToAlign(int32_t AValue) {
  return static_cast<TZEQPapTextAlign>(std::clamp(AValue, 0, int32_t(zqptaJustify)));
}

}  // namespace

std::u16string_view TZEQPapTextAlignName(TZEQPapTextAlign AValue) {
  // A value past the last name gives an empty view instead of a read beyond the array.
  return AValue < kAlignNames.size() ? kAlignNames[AValue] : std::u16string_view();
}

// ---- TZEQPAP -------------------------------------------------------------------

void TZEQPAP::Clear() {
  // The constructor runs Clear after the field initialisers, so the values here decide what a new
  // record holds. Change both places together.
  IndentLeft = IndentRight = IndentFirstLine = IndentHanging = 0.0;
  LineSpacing = 1.08;
  LineSpacingType = aplstMultiple;
  SpaceBefore = 0.0;
  SpaceAfter = 8.0;
  ContextualSpacing = false;
  Alignment = zqptaLeft;
  Color = zeq::ColorNone;
  NoWrap = false;
  OutlineLevel = 0;
  InheritPAPX = true;
  OnCreatePAPX = nullptr;
}

void TZEQPAP::SetDefault(bool ASetToZero) {
  // Clear also drops OnCreatePAPX, so a caller that still needs the hook has to set it again
  // afterwards.
  Clear();
  if (ASetToZero) {
    LineSpacing = 1.0;
    LineSpacingType = aplstSingle;
    SpaceAfter = 0.0;
  }
}

// OutlineLevel, InheritPAPX and OnCreatePAPX are not copied: the target keeps its own, including a
// hook already attached to it.
void TZEQPAP::Assign(const TZEQPAP& ASource) {
  if (&ASource == this) return;
  IndentLeft = ASource.IndentLeft;
  IndentRight = ASource.IndentRight;
  IndentFirstLine = ASource.IndentFirstLine;
  IndentHanging = ASource.IndentHanging;
  LineSpacing = ASource.LineSpacing;
  SpaceBefore = ASource.SpaceBefore;
  SpaceAfter = ASource.SpaceAfter;
  LineSpacingType = ASource.LineSpacingType;
  ContextualSpacing = ASource.ContextualSpacing;
  Alignment = ASource.Alignment;
  Color = ASource.Color;
  NoWrap = ASource.NoWrap;
}

// Overrides field by field: a field without an item in APAPX keeps its present value, and null
// changes nothing.
void TZEQPAP::Merge(const TZEQPAPX* APAPX) {
  if (!APAPX) return;
  for (int32_t i = 0; i < APAPX->Count(); ++i) {
    // Both readings are taken for each item; the case for its id decides which one, if either, is
    // used.
    const int32_t n = APAPX->IntegerAt(i);
    const double f = APAPX->FloatAt(i);
    switch (APAPX->GetItemType(i)) {
      case zqpiNoWrap: NoWrap = APAPX->BoolValue(i); break;
      case zqpiAlignment: Alignment = ToAlign(n); break;
      // Colours fill all 32 bits. SetColor stores them as a signed integer, and this cast restores
      // the same bits.
      case zqpiColor: Color = static_cast<uint32_t>(n); break;
      case zqpiOutlineLevel: OutlineLevel = n; break;
      case zqpiLineSpacingType:
        // Clamped like the alignment, so a stored 9 becomes 5 (multiple) rather than an enum value
        // that does not exist.
        LineSpacingType = static_cast<TZEQPAPLineSpacingType>(std::clamp(n, 0, int32_t(aplstMultiple)));
        break;
      case zqpiIndentLeft: IndentLeft = f; break;
      case zqpiIndentRight: IndentRight = f; break;
      case zqpiIndentFirstLine: IndentFirstLine = f; break;
      case zqpiIndentHanging: IndentHanging = f; break;
      case zqpiLineSpacing: LineSpacing = f; break;
      case zqpiSpaceBefore: SpaceBefore = f; break;
      case zqpiSpaceAfter: SpaceAfter = f; break;
      default: break;  // contextual spacing, keep next, style, numbering, owned values
    }
  }
}

const TZEQPAP& TZEQPAP::Defaults() {
  // One read-only record shared by all lists without a master. M() returns a reference to it, so
  // it has to live as long as the program.
  static const TZEQPAP defaults;
  return defaults;
}

// ---- TZEQPAPX ------------------------------------------------------------------

TZEQPAPX::TZEQPAPX(TZEQPAP* AMaster) : FPAP(AMaster) {
  // Runs in the constructor body, when the base list and members are ready, so the hook may
  // already set properties on the new list.
  if (FPAP && FPAP->OnCreatePAPX) FPAP->OnCreatePAPX(*this);
}

TZEQPAPX::~TZEQPAPX() = default;

TZEQCHPX* TZEQPAPX::AddCHPX(TZEQCHP* AMaster) {
  // AMaster counts only on the first call; an existing CHPX is returned with the master it already
  // has.
  if (!FCHPX) FCHPX = std::make_unique<TZEQCHPX>(AMaster);
  return FCHPX.get();
}

void TZEQPAPX::CopyMarkCHPX(const TZEQPropList* AList) {
  // A source that is null, of another list class or without a CHPX leaves this list's CHPX as it
  // was. When one has to be created here, it gets the source's character master.
  auto* src = dynamic_cast<const TZEQPAPX*>(AList);
  if (!src || src == this || !src->FCHPX) return;
  AddCHPX(src->FCHPX->CHP())->Assign(src->FCHPX.get());
}

void TZEQPAPX::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles) {
  // The base call replaces the items only. The CHPX is a separate member and needs its own copy.
  TZEQPropList::Assign(AList, AStyles);
  CopyMarkCHPX(AList);
}

void TZEQPAPX::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles, zeq::IPropStyleSheet* ASrcStyles) {
  TZEQPropList::Assign(AList, AStyles, ASrcStyles);
  CopyMarkCHPX(AList);
}


TZEQPapTextAlign TZEQPAPX::Alignment() const {
  int32_t v = 0;
  return TryGetInteger(zqpiAlignment, v) ? ToAlign(v) : M().Alignment;
}

uint32_t TZEQPAPX::Color() const {
  int32_t v = 0;
  return TryGetInteger(zqpiColor, v) ? static_cast<uint32_t>(v) : M().Color;
}

int32_t TZEQPAPX::OutlineLevel() const { return IntegerOr(zqpiOutlineLevel, M().OutlineLevel); }

// The cast turns a missing item, a null object and an object that is no style into the same null
// result.
zeq::IPropStyle* TZEQPAPX::StyleObject() const { return dynamic_cast<zeq::IPropStyle*>(GetAsObject(zqpiStyle)); }

zeq::IPropStyle* TZEQPAPX::Style() const {
  zeq::IPropStyle* style = StyleObject();
  // Callers may use StylePAPX() of the result without a test, as StyleColor does, because a style
  // without one is turned into null here.
  return style && style->StylePAPX() ? style : nullptr;
}

void TZEQPAPX::SetStyle(zeq::IPropStyle* AValue) { SetStyleObject(zqpiStyle, AValue); }

zeq::IPropNumbering* TZEQPAPX::Numbering() const {
  return dynamic_cast<zeq::IPropNumbering*>(GetAsObject(zqpiNumbering));
}

void TZEQPAPX::SetNumbering(zeq::IPropNumbering* AValue) {
  // Removing the item, rather than storing null in it, makes Has(zqpiNumbering) false.
  if (!AValue)
    Remove(zqpiNumbering);
  else
    SetObject(zqpiNumbering, AValue);
}

// Keeps value and type together. If a paragraph holds only a spacing of 2.0 and its style holds
// the exact type, the paragraph is the source for both, and 2.0 is not taken as points from the
// style's type.
const TZEQPAPX* TZEQPAPX::LineSpacingSource() const {
  auto holds = [](const TZEQPAPX& l) { return l.Has(zqpiLineSpacing) || l.Has(zqpiLineSpacingType); };
  if (holds(*this)) return this;
  const TZEQPAPX* source = nullptr;
  zeq::WalkStyleChain(Style(), [&](zeq::IPropStyle* s) {
    const TZEQPAPX* l = s->StylePAPX();
    // This list was tested above, so it is passed over if it is itself the PAPX of a style in the
    // chain.
    if (l && l != this && holds(*l)) source = l;
    return source != nullptr;
  });
  return source;
}

double TZEQPAPX::LineSpacing() const {
  const TZEQPAPX* src = LineSpacingSource();
  if (!src) return M().LineSpacing;
  // The fallback is the master of the source list, which may differ from this list's own master.
  return src->Measure(zqpiLineSpacing, src->M().LineSpacing);
}

TZEQPAPLineSpacingType TZEQPAPX::LineSpacingType() const {
  const TZEQPAPX* src = LineSpacingSource();
  if (!src) return M().LineSpacingType;
  int32_t v = 0;
  // A source holding only the spacing value takes its type from its master, as LineSpacing does in
  // the opposite case.
  if (!src->TryGetInteger(zqpiLineSpacingType, v)) return src->M().LineSpacingType;
  return static_cast<TZEQPAPLineSpacingType>(std::clamp(v, 0, int32_t(aplstMultiple)));
}

TZEQRevisionData* TZEQPAPX::AddRevision(std::unique_ptr<TZEQRevisionData> ARevision) {
  // The returned pointer is for further editing; the list keeps ownership, and the next
  // AddRevision or RemoveRevision ends its life.
  return static_cast<TZEQRevisionData*>(SetOwnedObject(zqpiRevision, std::move(ARevision)));
}

TZEQPAPXShade* TZEQPAPX::AddShade() {
  // An existing shade comes back unchanged, so repeated calls never reset it.
  if (TZEQPAPXShade* s = Shade()) return s;
  return static_cast<TZEQPAPXShade*>(SetOwnedObject(zqpiShade, std::make_unique<TZEQPAPXShade>()));
}

TZEQTabStops* TZEQPAPX::AddTabStops(const TZEQDOP* /*ADOP*/) {
  if (TZEQTabStops* t = TabStops()) return t;
  return static_cast<TZEQTabStops*>(SetOwnedObject(zqpiTabStops, std::make_unique<TZEQTabStops>()));
}

TZEQDocPropBorder* TZEQPAPX::AddBorder(int32_t AId) {
  // The lookup comes first so that a border keeps its style and other settings when it is
  // requested again.
  if (auto* b = GetOwned<TZEQDocPropBorder>(AId)) return b;
  auto border = std::make_unique<TZEQDocPropBorder>();
  border->Style = stbSingle;
  return static_cast<TZEQDocPropBorder*>(SetOwnedObject(AId, std::move(border)));
}

void TZEQPAPX::AddBorders() {
  // Sides that already exist keep their other settings, but their space is overwritten.
  AddBorderLeft()->Space = 4.0;
  AddBorderTop()->Space = 1.0;
  AddBorderRight()->Space = 4.0;
  AddBorderBottom()->Space = 1.0;
}

namespace {

// Runs parallel to kBorderSides: index i must mean the same side in both, since the copying
// methods walk them together.
constexpr TZEQPapId kBorderIds[4] = {zqpiBorderLeft, zqpiBorderTop, zqpiBorderRight, zqpiBorderBottom};
constexpr TZEQDocPropBorders::TSide kBorderSides[4] = {TZEQDocPropBorders::bsLeft, TZEQDocPropBorders::bsTop,
                                                      TZEQDocPropBorders::bsRight, TZEQDocPropBorders::bsBottom};

}  // namespace

void TZEQPAPX::Assign(const TZEQDocPropBorders& ABorders) {
  // Sides missing from ABorders are skipped, not removed, so borders already in this list remain.
  for (int i = 0; i < 4; ++i)
    if (const TZEQDocPropBorder* b = ABorders.Get(kBorderSides[i])) AddBorder(kBorderIds[i])->Assign(*b);
}

void TZEQPAPX::CopyTo(TZEQDocPropBorders& ABorders) const {
  // Makes separate copies, so later changes to either side's borders do not reach the other.
  for (int i = 0; i < 4; ++i)
    if (const auto* b = GetOwned<TZEQDocPropBorder>(kBorderIds[i])) ABorders.Add(kBorderSides[i])->Assign(*b);
}

void TZEQPAPX::GetBorders(TZEQDocPropBorders& ABorders) const {
  // Passes this list's own border objects, so ABorders must not be used for them after they are
  // deleted or replaced here. Absent sides are passed as null.
  for (int i = 0; i < 4; ++i) ABorders.Set(kBorderSides[i], GetOwned<TZEQDocPropBorder>(kBorderIds[i]));
}

bool TZEQPAPX::HasBorders() const {
  // Tests for the items, so a border counts whatever its style is.
  return std::any_of(std::begin(kBorderIds), std::end(kBorderIds), [this](TZEQPapId id) { return Has(id); });
}

TZEQPapTextAlign TZEQPAPX::StyleAlignment() const {
  int32_t v = 0;
  // An own value ends the search even when it is left, which is also the result when nothing is
  // found.
  if (TryGetInteger(zqpiAlignment, v)) return ToAlign(v);
  TZEQPapTextAlign result = zqptaLeft;
  zeq::WalkStyleChain(Style(), [&](zeq::IPropStyle* s) {
    const TZEQPAPX* l = s->StylePAPX();
    if (!l || !l->TryGetInteger(zqpiAlignment, v)) return false;
    result = ToAlign(v);
    return true;
  });
  return result;
}

uint32_t TZEQPAPX::StyleColor() const {
  int32_t v = 0;
  if (TryGetInteger(zqpiColor, v)) return static_cast<uint32_t>(v);
  zeq::IPropStyle* style = Style();
  // Color() answers from the style's own item or that PAPX's master; the rest of the chain is not
  // searched.
  return style ? style->StylePAPX()->Color() : zeq::ColorNone;
}

// Shared search behind the Styled readers. ARead must return true only when the list itself holds
// the value, and must leave its output alone otherwise, or the fallback would be lost.
template <class T, class F>
T TZEQPAPX::StyledOwn(T AFallback, F&& ARead) const {
  T v = AFallback;
  if (ARead(*this, v)) return v;
  T found = AFallback;
  zeq::WalkStyleChain(Style(), [&](zeq::IPropStyle* s) {
    const TZEQPAPX* l = s->StylePAPX();
    return l && ARead(*l, found);
  });
  return found;
}

double TZEQPAPX::StyledIndentLeft() const {
  // TryGetFloat instead of IndentLeft() keeps masters out: an explicit 0 in a near style stops the
  // search, and a missing item lets it go on.
  return StyledOwn(0.0, [](const TZEQPAPX& l, double& v) { return l.TryGetFloat(zqpiIndentLeft, v); });
}

double TZEQPAPX::StyledIndentHanging() const {
  return StyledOwn(0.0,
                   [](const TZEQPAPX& l, double& v) { return l.TryGetFloat(zqpiIndentHanging, v); });
}

int32_t TZEQPAPX::StyledOutlineLevel() const {
  return StyledOwn(int32_t(0),
                   [](const TZEQPAPX& l, int32_t& v) { return l.TryGetInteger(zqpiOutlineLevel, v); });
}

double TZEQPAPX::StyledSpace(int32_t AId, double (TZEQPAPX::*ARead)() const) const {
  double v = 0.0;
  // An own value wins even when it is 0, unlike a 0 met in the chain below.
  if (TryGetFloat(AId, v)) return v;
  zeq::IPropStyle* style = Style();
  v = (this->*ARead)();  // the master's value
  if (!style) return v;
  zeq::WalkStyleChain(style, [&](zeq::IPropStyle* s) {
    const TZEQPAPX* l = s->StylePAPX();
    if (!l) return false;
    // ARead includes the master of the style's PAPX, so a style without the item may still answer
    // here.
    v = (l->*ARead)();
    // With 0 in the first style and 6 in the next, the walk passes the 0 and gives 6.
    return v != 0.0;
  });
  return v;
}

double TZEQPAPX::StyledSpaceBefore() const { return StyledSpace(zqpiSpaceBefore, &TZEQPAPX::SpaceBefore); }
double TZEQPAPX::StyledSpaceAfter() const { return StyledSpace(zqpiSpaceAfter, &TZEQPAPX::SpaceAfter); }

// Position of the number: the text indent less the level's hanging indent. With a level of left 36
// and hanging 18 the result is 18; an own left indent of 54 makes it 36. Without a level, the own
// indent is used unreduced, or 0 if there is none.
double TZEQPAPX::NumberingNumIndent() const {
  const zeq::IPropNumbering* level = Numbering();
  const TZEQPAPX* lp = level ? level->NumberingPAPX() : nullptr;
  double own = 0.0;
  if (TryGetFloat(zqpiIndentLeft, own)) return lp ? own - lp->IndentHanging() : own;
  return lp ? lp->IndentLeft() - lp->IndentHanging() : 0.0;
}

void TZEQPAPX::GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const {
  static constexpr std::u16string_view kFlagLabels[] = {u"Contextual spacing: ", u"NoWrap: ", u"KeepNext: "};
  static constexpr std::u16string_view kMeasureLabels[] = {
      u"Indent left: ",  u"Indent right: ", u"Indent first line: ", u"Indent hanging: ",
      u"Line spacing: ", u"Space before: ", u"Space after: "};
  static constexpr std::u16string_view kBorderCaptions[] = {u"Border left", u"Border top", u"Border right",
                                                           u"Border bottom"};
  const std::u16string indent(AIndent);
  // Items are sorted by id, so the lines come out in enum order, not in the order the properties
  // were set.
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQPapId id = GetItemType(i);
    switch (id) {
      case zqpiContextualSpacing: case zqpiNoWrap: case zqpiKeepNext:
        // The boolean ids start at 0 and index the labels directly; reordering the enum would mix
        // up the texts.
        ALines.push_back(indent + std::u16string(kFlagLabels[id]) + (BoolValue(i) ? u"True" : u"False"));
        break;
      case zqpiAlignment:
        ALines.push_back(indent + u"Alignment: " + std::u16string(TZEQPapTextAlignName(ToAlign(IntegerAt(i)))));
        break;
      case zqpiColor: ALines.push_back(indent + u"Color: " + zeq::FormatHex(uint32_t(IntegerAt(i)), 8)); break;
      case zqpiOutlineLevel: ALines.push_back(indent + u"OutlineLevel: " + zeq::FormatInt(IntegerAt(i))); break;
      case zqpiLineSpacingType:
        ALines.push_back(indent + u"LineSpacingType: " + zeq::FormatHex(uint32_t(IntegerAt(i)), 8));
        break;
      case zqpiIndentLeft: case zqpiIndentRight: case zqpiIndentFirstLine: case zqpiIndentHanging:
      case zqpiLineSpacing: case zqpiSpaceBefore: case zqpiSpaceAfter:
        // The measure ids are consecutive, so the offset from zqpiIndentLeft picks the label:
        // zqpiSpaceBefore is 5 places on and gives "Space before".
        ALines.push_back(indent + std::u16string(kMeasureLabels[id - zqpiIndentLeft]) + zeq::FormatFloat(FloatAt(i)));
        break;
      case zqpiStyle: {
        auto* style = dynamic_cast<zeq::IPropStyle*>(ObjectAt(i));
        // An item whose object is null or no style still gets its line, with an empty name.
        ALines.push_back(indent + u"Style: " + (style ? std::u16string(style->StyleName()) : std::u16string()));
        break;
      }
      case zqpiNumbering: {
        auto* level = dynamic_cast<zeq::IPropNumbering*>(ObjectAt(i));
        ALines.push_back(indent + u"Numbering, Id: " + (level ? zeq::FormatInt(level->NumberingId()) : std::u16string()));
        break;
      }
      case zqpiBorderLeft: case zqpiBorderTop: case zqpiBorderRight: case zqpiBorderBottom:
        if (auto* b = dynamic_cast<TZEQDocPropBorder*>(OwnedAt(i)))
          b->GetDebugList(kBorderCaptions[id - zqpiBorderLeft], ALines, AIndent);
        break;
      case zqpiShade: ALines.push_back(indent + u"Shade"); break;
      default: break;  // tab stops, revision
    }
  }
}
