#include "model/zeqtap.h"

#include <algorithm>

// ---- TZEQTAP -------------------------------------------------------------------

void TZEQTAP::Clear() {
  Style = nullptr;
  CellMargLeft = 5.6;
  CellMargTop = 0.0;
  CellMargRight = 5.6;
  CellMargBottom = 0.0;
  Alignment = zqptaLeft;
  Indent = 0.0;
  Width = 0.0;
  WidthType = atwtNone;
  Caption.clear();
}

void TZEQTAP::Assign(const TZEQTAP& ASource, zeq::IPropStyleSheet* AStyles) {
  if (&ASource == this) return;
  CellMargLeft = ASource.CellMargLeft;
  CellMargTop = ASource.CellMargTop;
  CellMargRight = ASource.CellMargRight;
  CellMargBottom = ASource.CellMargBottom;
  Alignment = ASource.Alignment;
  Indent = ASource.Indent;
  Width = ASource.Width;
  WidthType = ASource.WidthType;
  if (!ASource.Style)
    Style = nullptr;
  else if (AStyles)
    Style = AStyles->FindTableStyle(ASource.Style->StyleId());
  else
    Style = ASource.Style;
}

// ---- TZEQTAPX ------------------------------------------------------------------

TZEQTAPX::TZEQTAPX(TZEQTAP* AMaster) : FTAP(AMaster) {}

TZEQTAPX::~TZEQTAPX() = default;

const TZEQTAP& TZEQTAPX::M() const {
  static const TZEQTAP defaults;
  return FTAP ? *FTAP : defaults;
}

TTAPXFloating* TZEQTAPX::CreateFloating() {
  if (!FFloating) FFloating = std::make_unique<TTAPXFloating>();
  return FFloating.get();
}

void TZEQTAPX::Clear() {
  FFloating.reset();
  Caption.clear();
  TZEQPropList::Clear();
}

TZEQPapTextAlign TZEQTAPX::Alignment() const {
  int32_t v = 0;
  return TryGetInteger(zqtiAlignment, v) ? static_cast<TZEQPapTextAlign>(std::clamp(v, 0, int32_t(zqptaJustify)))
                                         : zqptaLeft;
}

TZEQTAPWidthType TZEQTAPX::WidthType() const {
  int32_t v = 0;
  return TryGetInteger(zqtiWidthType, v) ? static_cast<TZEQTAPWidthType>(std::clamp(v, 0, int32_t(atwtPoints)))
                                         : atwtAuto;
}

double TZEQTAPX::Indent() const { return FloatOr(zqtiIndent, 0.0); }

double TZEQTAPX::Width() const { return FloatOr(zqtiWidth, 0.0); }

zeq::IPropStyle* TZEQTAPX::Style() const { return dynamic_cast<zeq::IPropStyle*>(GetAsObject(zqtiStyle)); }

void TZEQTAPX::SetStyle(zeq::IPropStyle* AValue) { SetStyleObject(zqtiStyle, AValue); }

const TZEQTAPX* TZEQTAPX::StyleTAPX() const {
  zeq::IPropStyle* style = Style();
  const TZEQTAPX* list = style ? style->StyleTAPX() : nullptr;
  return list == this ? nullptr : list;
}

double TZEQTAPX::CellMarg(int32_t AId) const {
  double v = 0.0;
  if (TryGetFloat(AId, v)) return v;
  if (const TZEQTAPX* s = StyleTAPX(); s && s->TryGetFloat(AId, v)) return v;
  switch (AId) {
    case zqtiCellMargLeft: return M().CellMargLeft;
    case zqtiCellMargTop: return M().CellMargTop;
    case zqtiCellMargRight: return M().CellMargRight;
    default: return M().CellMargBottom;
  }
}

TZEQDocPropBorder* TZEQTAPX::Border(int32_t AId) const {
  if (auto* b = GetOwned<TZEQDocPropBorder>(AId)) return b;
  const TZEQTAPX* s = StyleTAPX();
  return s ? s->GetOwned<TZEQDocPropBorder>(AId) : nullptr;
}

TZEQDocPropBorder* TZEQTAPX::AddBorder(int32_t AId) {
  if (auto* b = GetOwned<TZEQDocPropBorder>(AId)) return b;
  return static_cast<TZEQDocPropBorder*>(SetOwnedObject(AId, std::make_unique<TZEQDocPropBorder>()));
}

void TZEQTAPX::AddBorders() {
  AddBorderLeft();
  AddBorderRight();
  AddBorderTop();
  AddBorderBottom();
}

void TZEQTAPX::SetDefaultBorders() {
  for (int32_t id = zqtiBorderLeft; id <= zqtiBorderBottom; ++id) AddBorder(id)->SetVals(0.5, 0, stbSingle, 0.0);
}

void TZEQTAPX::RemoveBorders(bool ALeft, bool ATop, bool ARight, bool ABottom, bool AInsideHoriz, bool AInsideVert) {
  AddBorders();
  const std::pair<int32_t, bool> sides[] = {{zqtiBorderLeft, ALeft},
                                            {zqtiBorderTop, ATop},
                                            {zqtiBorderRight, ARight},
                                            {zqtiBorderBottom, ABottom},
                                            {zqtiBorderInsideHoriz, AInsideHoriz},
                                            {zqtiBorderInsideVert, AInsideVert}};
  for (const auto& [id, flag] : sides)
    if (flag) AddBorder(id)->Style = stbNone;
}

bool TZEQTAPX::HasBorders() const {
  for (int32_t id = zqtiBorderLeft; id <= zqtiBorderInsideHoriz; ++id)
    if (Find(id) >= 0) return true;
  return false;
}

namespace {

constexpr std::pair<TZEQTapId, TZEQDocPropBorders::TSide> kOuter[4] = {
    {zqtiBorderLeft, TZEQDocPropBorders::bsLeft},
    {zqtiBorderTop, TZEQDocPropBorders::bsTop},
    {zqtiBorderRight, TZEQDocPropBorders::bsRight},
    {zqtiBorderBottom, TZEQDocPropBorders::bsBottom}};

}  // namespace

void TZEQTAPX::Assign(const TZEQDocPropBorders& ABorders) {
  for (const auto& [id, side] : kOuter)
    if (const TZEQDocPropBorder* b = ABorders.Get(side)) AddBorder(id)->Assign(*b);
}

void TZEQTAPX::CopyTo(TZEQDocPropBorders& ABorders) const {
  for (const auto& [id, side] : kOuter) ABorders.Set(side, Border(id));
}

void TZEQTAPX::ZeroMargs() {
  for (int32_t id = zqtiCellMargLeft; id <= zqtiCellMargBottom; ++id) SetFloat(id, 0.0);
}

double TZEQTAPX::CalcCellMargLeft(const TZEQTableCellProps* ACell) const {
  return ACell && ACell->MargLeftSet() ? ACell->MargLeft() : CellMargLeft();
}

double TZEQTAPX::CalcCellMargRight(const TZEQTableCellProps* ACell) const {
  return ACell && ACell->MargRightSet() ? ACell->MargRight() : CellMargRight();
}

// ---- TZEQTableBorderProps --------------------------------------------------------

namespace {

TZEQDocPropBorder* Ensure(std::unique_ptr<TZEQDocPropBorder>& ABorder) {
  if (!ABorder) ABorder = std::make_unique<TZEQDocPropBorder>();
  return ABorder.get();
}

}  // namespace

TZEQTableBorderProps::~TZEQTableBorderProps() = default;

void TZEQTableBorderProps::Clear() {
  FBorders.Clear();
  FInside.reset();
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderInsideH() {
  if (!FInside) FInside = std::make_unique<TInside>();
  return Ensure(FInside->Horiz);
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderInsideV() {
  if (!FInside) FInside = std::make_unique<TInside>();
  return Ensure(FInside->Vert);
}

void TZEQTableBorderProps::SideChanged(TZEQDocPropBorder& ABorder, bool ALeft, bool ATop, bool ARight, bool ABottom) {
  if (_OnBorderChanged) _OnBorderChanged(ABorder, ALeft, ATop, ARight, ABottom);
}

void TZEQTableBorderProps::Assign(const TZEQTableBorderProps& ASource) {
  if (&ASource == this) return;
  using S = TZEQDocPropBorders;
  for (S::TSide side : {S::bsTop, S::bsLeft, S::bsBottom, S::bsRight})
    if (const TZEQDocPropBorder* b = ASource.FBorders.Get(side)) FBorders.Add(side)->Assign(*b);
  if (const TZEQDocPropBorder* b = ASource.BorderInsideHoriz()) AddBorderInsideH()->Assign(*b);
  if (const TZEQDocPropBorder* b = ASource.BorderInsideVert()) AddBorderInsideV()->Assign(*b);
}

TZEQDocPropBorder* TZEQTableBorderProps::AddSide(TZEQDocPropBorders::TSide ASide, double AWidth, uint32_t AColor,
                                                 TST_Border AStyle, double ASpace) {
  TZEQDocPropBorder* b = FBorders.Add(ASide);
  b->SetVals(AWidth, AColor, AStyle, ASpace);
  SideChanged(*b, ASide == TZEQDocPropBorders::bsLeft, ASide == TZEQDocPropBorders::bsTop,
              ASide == TZEQDocPropBorders::bsRight, ASide == TZEQDocPropBorders::bsBottom);
  return b;
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderTop(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace) {
  return AddSide(TZEQDocPropBorders::bsTop, AWidth, AColor, AStyle, ASpace);
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderLeft(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace) {
  return AddSide(TZEQDocPropBorders::bsLeft, AWidth, AColor, AStyle, ASpace);
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderRight(double AWidth, uint32_t AColor, TST_Border AStyle,
                                                        double ASpace) {
  return AddSide(TZEQDocPropBorders::bsRight, AWidth, AColor, AStyle, ASpace);
}

TZEQDocPropBorder* TZEQTableBorderProps::AddBorderBottom(double AWidth, uint32_t AColor, TST_Border AStyle,
                                                         double ASpace) {
  return AddSide(TZEQDocPropBorders::bsBottom, AWidth, AColor, AStyle, ASpace);
}

void TZEQTableBorderProps::AddBorders(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace) {
  AddBorderLeft(AWidth, AColor, AStyle, ASpace);
  AddBorderTop(AWidth, AColor, AStyle, ASpace);
  AddBorderRight(AWidth, AColor, AStyle, ASpace);
  AddBorderBottom(AWidth, AColor, AStyle, ASpace);
}

// ---- TZEQTableCellProps ----------------------------------------------------------

TZEQTableCellProps::~TZEQTableCellProps() = default;

TZEQTableCellProps::TRare& TZEQTableCellProps::Rare() {
  if (!FRare) FRare = std::make_unique<TRare>();
  return *FRare;
}

TZEQDocPropBorder* TZEQTableCellProps::AddBorderTl2br() { return Ensure(Rare().Tl2br); }

TZEQDocPropBorder* TZEQTableCellProps::AddBorderTr2bl() { return Ensure(Rare().Tr2bl); }

void TZEQTableCellProps::Clear() {
  if (FRare) {
    FRare->Tl2br.reset();
    FRare->Tr2bl.reset();
  }
  TZEQTableBorderProps::Clear();
}

void TZEQTableCellProps::Assign(const TZEQTableCellProps& ASource) {
  if (&ASource == this) return;
  TZEQTableBorderProps::Assign(ASource);
  if (const TZEQDocPropBorder* b = ASource.BorderTl2br()) AddBorderTl2br()->Assign(*b);
  if (const TZEQDocPropBorder* b = ASource.BorderTr2bl()) AddBorderTr2bl()->Assign(*b);
  Width = ASource.Width;
  WidthType = ASource.WidthType;
  FillColor = ASource.FillColor;
  Pattern = ASource.Pattern;
  Fill = ASource.Fill;
  VertAlign = ASource.VertAlign;
  if (ASource.FRare || FRare) {
    TRare& rare = Rare();
    for (int i = 0; i < 4; ++i) {
      rare.Marg[i] = ASource.FRare ? ASource.FRare->Marg[i] : 0.0;
      rare.MargSet[i] = ASource.FRare && ASource.FRare->MargSet[i];
    }
  }
}

bool TZEQTableCellProps::HasBorders() const {
  const TZEQDocPropBorders& b = Borders();
  return b.Left() || b.Top() || b.Right() || b.Bottom();
}
