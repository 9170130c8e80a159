// Table layout and structural editing: cell widths and borders, row and
// table sizes, hit tests against laid-out positions, selection, merging and
// column and row insertion and deletion.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqlogparas.h"
#include "model/zeqsep.h"

namespace {

constexpr double HitTolerance = 3.0;
constexpr double TopHitTolerance = 6.0;
constexpr double WidthTolerance = 0.00001;
constexpr double UnknownTableWidth = 400.0;

bool Within(double AValue, double ACentre, double ADistance) {
  return ACentre - ADistance <= AValue && AValue <= ACentre + ADistance;
}

double BorderSize(const TZEQDocPropBorder* ABorder) { return ABorder && ABorder->Style > stbNone ? ABorder->Width : 0; }

}  // namespace

// ---- cells ------------------------------------------------------------------------------

double TZEQTableCell::Width() const {
  const TZEQTable* t = Table();
  if (Props()->WidthType == atwtPercent) {
    // In an auto-width table the table's width comes from its cells: a
    // percent cell takes its share of the available width instead.
    const bool autoTable = t->TAPX()->WidthType() == atwtAuto;
    return (autoTable ? t->AvailableWidth() : t->CalculatedWidth()) * Props()->Width;
  }
  if (t->MaxWidth > 1) return std::min(t->MaxWidth, Props()->Width);
  return Props()->Width;
}

void TZEQTableCell::SetWidth(double Value) {
  Props()->Width = Value;
  Props()->WidthType = atwtPoints;
}

double TZEQTableCell::PercentWidth() const { return Props()->WidthType == atwtPercent ? Props()->Width : 0; }

void TZEQTableCell::SetPercentWidth(double Value) {
  Props()->WidthType = atwtPercent;
  Props()->Width = std::isnan(Value) ? 0 : std::clamp(Value, 0.0, 1.0);
}

double TZEQTableCell::ClientWidth() const {
  const TZEQTAPX* tapx = Table()->TAPX();
  const double l = Props()->MargLeftSet() ? Props()->MargLeft() : tapx->CellMargLeft();
  const double r = Props()->MargRightSet() ? Props()->MargRight() : tapx->CellMargRight();
  return Width() - l - r;
}

double TZEQTableCell::Left() const {
  double x = 0;
  for (int32_t i = 0; i < Index(); ++i) x += FRow->GetCells(i)->Width();
  return x;
}

double TZEQTableCell::Height() const {
  double h = FRow->Height();
  if (!MergedRoot()) return h;
  const TZEQTable* t = Table();
  for (int32_t r = FRow->Index() + 1; r < t->Count(); ++r) {
    const TZEQTableRow* row = t->GetRows(r);
    if (row->Count() == 0 || !row->GetCells(std::min(Index(), row->Count() - 1))->Merged()) break;
    h += row->Height();
  }
  return h;
}

TZEQDocPropBorder* TZEQTableCell::BorderLeft() const {
  if (TZEQDocPropBorder* b = Props()->Borders().Left()) return b;
  const bool edge = IsLeft();
  TZEQDocPropBorder* b = nullptr;
  if (const TZEQTableRowProps* rp = FRow->Props()) b = edge ? rp->Borders().Left() : rp->BorderInsideVert();
  if (!b) b = edge ? Table()->TAPX()->BorderLeft() : Table()->TAPX()->BorderInsideVert();
  return b;
}

TZEQDocPropBorder* TZEQTableCell::BorderRight() const {
  if (TZEQDocPropBorder* b = Props()->Borders().Right()) return b;
  const bool edge = IsRight();
  TZEQDocPropBorder* b = nullptr;
  if (const TZEQTableRowProps* rp = FRow->Props()) b = edge ? rp->Borders().Right() : rp->BorderInsideVert();
  if (!b) b = edge ? Table()->TAPX()->BorderRight() : Table()->TAPX()->BorderInsideVert();
  return b;
}

TZEQDocPropBorder* TZEQTableCell::BorderTop() const {
  if (TZEQDocPropBorder* b = Props()->Borders().Top()) return b;
  const bool edge = FRow->IsTop();
  TZEQDocPropBorder* b = nullptr;
  if (const TZEQTableRowProps* rp = FRow->Props()) b = edge ? rp->Borders().Top() : rp->BorderInsideHoriz();
  if (!b) b = edge ? Table()->TAPX()->BorderTop() : Table()->TAPX()->BorderInsideHoriz();
  return b;
}

TZEQDocPropBorder* TZEQTableCell::BorderBottom() const {
  if (TZEQDocPropBorder* b = Props()->Borders().Bottom()) return b;
  const bool edge = FRow->IsBottom();
  TZEQDocPropBorder* b = nullptr;
  if (const TZEQTableRowProps* rp = FRow->Props()) b = edge ? rp->Borders().Bottom() : rp->BorderInsideHoriz();
  if (!b) b = edge ? Table()->TAPX()->BorderBottom() : Table()->TAPX()->BorderInsideHoriz();
  return b;
}

double TZEQTableCell::TopHalfBorderHeight() const { return BorderSize(BorderTop()) / 2; }
double TZEQTableCell::BottomHalfBorderHeight() const { return BorderSize(BorderBottom()) / 2; }

int32_t TZEQTableCell::CalcGridSpan() const {
  double w = 0;
  for (int32_t i = 0; i <= Index(); ++i) w += FRow->GetCells(i)->Width();
  const TZEQTable* t = Table();
  const int32_t r = FRow->Index();
  const TZEQTableRow* other = r > 0 ? t->GetRows(r - 1) : (r + 1 < t->Count() ? t->GetRows(r + 1) : nullptr);
  const TZEQTableCell* hit = other ? other->HitWidth(w) : nullptr;
  return hit ? hit->Index() + 1 : 1;
}

// ---- rows ----------------------------------------------------------------------------------

double TZEQTableRow::Width() const {
  double w = 0;
  for (int32_t i = 0; i < Count(); ++i) w += GetCells(i)->Width();
  return w;
}

namespace {
double RowBorderMax(const TZEQTableRow& ARow, bool AIsInside, bool ATop) {
  const TZEQTAPX* tapx = ARow.Table()->TAPX();
  double m = 0;
  for (int32_t i = 0; i < ARow.Count(); ++i) {
    const TZEQTableCellProps* p = ARow.GetCells(i)->Props();
    const TZEQDocPropBorder* own = ATop ? p->Borders().Top() : p->Borders().Bottom();
    double v = 0;
    if (own) {
      v = BorderSize(own);
    } else if (AIsInside && tapx->BorderInsideHoriz()) {
      v = BorderSize(tapx->BorderInsideHoriz());
    } else {
      const TZEQDocPropBorder* outer = ATop ? tapx->BorderTop() : tapx->BorderBottom();
      v = outer ? BorderSize(outer) : 0.5;
    }
    m = std::max(m, v);
  }
  return m;
}
}  // namespace

double TZEQTableRow::TopBorderMaxSize(bool AIsInside) const { return RowBorderMax(*this, AIsInside, true); }
double TZEQTableRow::BottomBorderMaxSize(bool AIsInside) const { return RowBorderMax(*this, AIsInside, false); }

TZEQTableCell* TZEQTableRow::HitWidth(double AWidth) const {
  if (Count() == 0) return nullptr;
  double sum = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    sum += GetCells(i)->Width();
    if (std::abs(sum - AWidth) <= WidthTolerance || sum > AWidth) return GetCells(i);
  }
  return Last();
}

TZEQMouseCellHit TZEQTableRow::Hit(double AX, double AY, TZEQTableCell*& ACell) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQTableCell* c = GetCells(i);
    ACell = c;
    const bool inside = c->PixX1 <= AX && AX <= c->PixX2;
    if (i == 0 && Within(AX, c->PixX1, HitTolerance)) return amchLeftEdge;
    if (Within(AX, c->PixX2, HitTolerance)) return amchRightEdge;
    if (IsTop() && inside && Within(AY, PixY1, TopHitTolerance)) return amchTopEdge;
    if (inside && Within(AY, PixY2, HitTolerance)) return amchBottomEdge;
    if (inside) return amchInside;
  }
  return amchNone;
}

void TZEQTableRow::MergeCells(int32_t ACol1, int32_t ACol2) {
  if (Count() == 0) return;
  ACol1 = std::clamp(ACol1, 0, Count() - 1);
  ACol2 = std::min(ACol2, Count() - 1);
  const int32_t n = ACol2 - ACol1;
  if (n <= 0) return;
  TZEQTableCell* first = GetCells(ACol1);
  // Widths first: removing cells changes what an auto-width table measures.
  double width = 0;
  int32_t span = 0;
  for (int32_t k = 0; k <= n; ++k) {
    const TZEQTableCell* c = GetCells(ACol1 + k);
    width += c->Width();
    span += std::max(1, c->GridSpan());
  }
  // Left to right: each merged cell's content follows what is there.
  for (int32_t k = 1; k <= n; ++k) {
    TZEQTableCell* c = GetCells(ACol1 + 1);
    first->Paras()->SnatchParas(*c->Paras());
    Delete(ACol1 + 1);
  }
  first->SetGridSpan(span);
  first->SetWidth(width);
}

// ---- tables --------------------------------------------------------------------------------

double TZEQTable::AvailableWidth() const {
  if (const TZEQTableCell* outer = FParas->Cell()) return outer->Width();
  return ParentWidth ? ParentWidth() : UnknownTableWidth;
}

double TZEQTable::PixWidth() const {
  if (Count() == 0) {
    const TZEQSEP* sep = FParas->RootData()->MasterSEP();
    return sep ? sep->ClientWidth() : 0;
  }
  double w = 0;
  for (int32_t i = 0; i < Count(); ++i) w = std::max(w, GetRows(i)->Width());
  return w;
}

double TZEQTable::ColPaginatedPixWidth(int32_t ACol) const {
  double w = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQTableRow* row = GetRows(i);
    if (row->Count() > 0) w = std::max(w, row->GetCells(std::max(0, ACol))->Paras()->PixWidth());
  }
  return w;
}

double TZEQTable::PixWidth2() const {
  const TZEQTableRow* row = GetRows(0);
  if (row->Count() == 0) return 0;
  return double(row->Last()->PixX2) - double(row->GetCells(0)->PixX1);
}

double TZEQTable::CalculatedWidth() const {
  switch (FTAPX->WidthType()) {
    case atwtAuto: return PixWidth() - FTAPX->CellMargLeft() - FTAPX->CellMargRight();
    case atwtPoints: return FTAPX->Width() - FTAPX->CellMargLeft() - FTAPX->CellMargRight();
    case atwtPercent: return FTAPX->Width() * AvailableWidth();
    default: return UnknownTableWidth;
  }
}

void TZEQTable::SetColWidth(int32_t ACol, double Value) {
  if (ACol < 0) return;
  for (int32_t r = 0; r < Count(); ++r)
    if (GetRows(r)->Count() > ACol) GetRows(r)->GetCells(ACol)->SetWidth(Value);
}

void TZEQTable::SetColDeltaWidth(int32_t Index, double AX, double Value) {
  for (int32_t r = 0; r < Count(); ++r) {
    TZEQTableRow* row = GetRows(r);
    if (row->Count() == 0) continue;
    TZEQTableCell* c = row->GetCells(Index);
    if (std::abs(double(c->PixX2) - AX) > WidthTolerance) continue;
    const double w = c->Width();
    if (!c->IsRight()) {
      TZEQTableCell* n = row->GetCells(c->Index() + 1);
      n->SetWidth(n->Width() - Value);
    }
    c->SetWidth(w + Value);
  }
}

void TZEQTable::SetWidth(double AWidth) {
  for (int32_t r = 0; r < Count(); ++r) {
    TZEQTableRow* row = GetRows(r);
    const double w = row->Width();
    if (!(w > 0)) continue;  // nothing to scale by
    std::vector<double> widths;
    for (int32_t c = 0; c < row->Count(); ++c) widths.push_back(row->GetCells(c)->Width());
    for (int32_t c = 0; c < row->Count(); ++c)
      if (widths[size_t(c)] > 0) row->GetCells(c)->SetWidth(AWidth * (widths[size_t(c)] / w));
  }
}

void TZEQTable::SetWidthPercent(double APercent) {
  for (int32_t r = 0; r < Count(); ++r) {
    TZEQTableRow* row = GetRows(r);
    std::vector<double> widths;
    for (int32_t c = 0; c < row->Count(); ++c) widths.push_back(row->GetCells(c)->Width());
    for (int32_t c = 0; c < row->Count(); ++c) row->GetCells(c)->SetWidth(APercent * widths[size_t(c)]);
  }
}

void TZEQTable::SetHeightPercent(double APercent) {
  for (int32_t r = 0; r < Count(); ++r) GetRows(r)->AHeight = APercent * GetRows(r)->Height();
}

void TZEQTable::AutoSizeColumns() {
  for (int32_t r = 0; r < Count(); ++r)
    for (int32_t c = 0; c < GetRows(r)->Count(); ++c) {
      TZEQTableCellProps* p = GetRows(r)->GetCells(c)->Props();
      p->Width = 0;
      p->WidthType = atwtAuto;
    }
}

TZEQTableRow* TZEQTable::Hit(double AY, int32_t AFirst, int32_t ALast) const {
  AFirst = std::max(AFirst, 0);
  ALast = std::min(ALast, Count() - 1);
  while (AFirst <= ALast) {
    const int32_t m = AFirst + (ALast - AFirst) / 2;
    TZEQTableRow* row = GetRows(m);
    if (row->PixY1 + HitTolerance <= AY && AY < row->PixY2 + HitTolerance) return row;
    if (AY >= row->PixY2) AFirst = m + 1;
    else ALast = m - 1;
  }
  return nullptr;
}

TZEQLogParas* TZEQTable::Hit(double AX, double AY, int32_t AFirst, int32_t ALast) const {
  const TZEQTableRow* row = Hit(AY, AFirst, ALast);
  if (!row) return nullptr;
  for (int32_t c = 0; c < row->Count(); ++c) {
    TZEQTableCell* cell = row->GetCells(c);
    if (cell->PixX1 <= AX && AX <= cell->PixX2) return cell->Paras();
  }
  return nullptr;
}

void TZEQTable::Select(bool ASelect) {
  for (int32_t r = 0; r < Count(); ++r)
    for (int32_t c = 0; c < GetRows(r)->Count(); ++c) {
      TZEQTableCell* cell = GetRows(r)->GetCells(c);
      cell->SetSelected(ASelect);
      if (!ASelect && FNestedCount > 0) cell->Paras()->ClearSelectedTables();
    }
  AnySelected = ASelect;
}

void TZEQTable::Select(int32_t ARow1, int32_t ARow2) {
  Select(false);
  ARow2 = std::min(ARow2, Count() - 1);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  for (int32_t r = ARow1; r <= ARow2; ++r)
    for (int32_t c = 0; c < GetRows(r)->Count(); ++c) GetRows(r)->GetCells(c)->SetSelected(true);
  AnySelected = true;
}

void TZEQTable::Select(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  Select(false);
  ARow2 = std::min(ARow2, Count() - 1);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  for (int32_t r = ARow1; r <= ARow2; ++r) {
    TZEQTableRow* row = GetRows(r);
    for (int32_t c = std::max(ACol1, 0); c <= std::min(ACol2, row->Count() - 1); ++c)
      row->GetCells(c)->SetSelected(true);
  }
  AnySelected = true;
}

void TZEQTable::Select(int32_t ACol) {
  for (int32_t r = 0; r < Count(); ++r)
    if (GetRows(r)->Count()) GetRows(r)->GetCells(ACol)->SetSelected(true);
}

void TZEQTable::MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (Count() == 0) return;
  ARow1 = std::clamp(ARow1, 0, Count() - 1);
  const int32_t r2 = std::clamp(ARow2, 0, Count() - 1);
  auto firstCol = [ACol1](const TZEQTableRow* ARow) { return ACol1 < 0 ? 0 : std::min(ACol1, ARow->Count() - 1); };
  if (ACol1 < ACol2 && r2 >= ARow1)
    for (int32_t r = ARow1; r <= r2; ++r) {
      TZEQTableRow* row = GetRows(r);
      if (row->Count() == 0) continue;
      row->MergeCells(firstCol(row), std::clamp(ACol2, 0, row->Count() - 1));
    }
  if (ARow1 < r2) {
    TZEQTableRow* top = GetRows(ARow1);
    if (top->Count() == 0) return;
    TZEQTableCell* root = top->GetCells(firstCol(top));
    root->SetMergedRoot(true);
    TZEQTableCell* last = nullptr;
    for (int32_t r = ARow1 + 1; r <= r2; ++r) {
      TZEQTableRow* row = GetRows(r);
      if (row->Count() == 0) continue;
      TZEQTableCell* c = row->GetCells(firstCol(row));
      root->Paras()->SnatchParas(*c->Paras());
      c->SetMerged(true);
      last = c;
    }
    if (last) last->SetMergedLast(true);
  }
}

void TZEQTable::InsertCol(TZEQTableCell* ACell, bool ALeft) {
  if (!ACell) return;
  const int32_t c = ACell->Index() + (ALeft ? 0 : 1);
  for (int32_t r = 0; r < Count(); ++r) {
    TZEQTableRow* row = GetRows(r);
    if (row->Count() == 0) continue;
    // Right of the last cell the new one goes at the end.
    const int32_t src = std::min(c, row->Count() - 1);
    const int32_t at = std::min(c, row->Count());
    TZEQTableCell* from = row->GetCells(src);
    const double width = from->Width();
    std::unique_ptr<TZEQTableCell> cell = from->Clone(row);
    cell->SetWidth(width);
    TZEQTableCell* added = cell.get();
    row->TZEQIndexObjectList::Insert(at, std::move(cell));
    const double w = row->Width();
    const double n = added->Width();
    if (!(w - n > 0)) continue;  // the rest of the row has no width to scale by
    std::vector<double> widths;
    for (int32_t k = 0; k < row->Count(); ++k) widths.push_back(row->GetCells(k)->Width());
    const double f = n / (w - n) + 1;
    for (int32_t k = 0; k < row->Count(); ++k) row->GetCells(k)->SetWidth(widths[size_t(k)] / f);
  }
}

void TZEQTable::DeleteCol(int32_t ACol, int32_t /*ARow*/, bool AKeepSize) {
  for (int32_t r = Count() - 1; r >= 0; --r) {
    TZEQTableRow* row = GetRows(r);
    if (row->Count() == 0) continue;
    const int32_t i = std::clamp(ACol, 0, row->Count() - 1);
    const double a = row->GetCells(i)->Width();
    const double w = row->Width();
    row->Delete(i);
    if (row->Count() == 0) {
      // A row does not stay without cells.
      FRows->Delete(r);
      continue;
    }
    if (!AKeepSize || !(w - a > 0)) continue;
    const double f = a / (w - a) + 1;
    std::vector<double> widths;
    for (int32_t k = 0; k < row->Count(); ++k) widths.push_back(row->GetCells(k)->Width());
    for (int32_t k = 0; k < row->Count(); ++k) row->GetCells(k)->SetWidth(widths[size_t(k)] * f);
  }
}

void TZEQTable::DeleteCol(TZEQTableCell* ACell, bool AKeepSize) {
  if (ACell) DeleteCol(ACell->Index(), ACell->Row()->Index(), AKeepSize);
}

TZEQTableRow* TZEQTable::InsertRow(TZEQTableCell* ACell, bool AAbove) {
  if (!ACell) return nullptr;
  const TZEQTableRow* src = ACell->Row();
  std::unique_ptr<TZEQTableRow> row = src->Clone();
  row->SetHeight(src->Height());
  TZEQTableRow* r = row.get();
  FRows->TZEQIndexObjectList::Insert(src->Index() + (AAbove ? 0 : 1), std::move(row));
  return r;
}

void TZEQTable::DeleteRow(int32_t ARow) { FRows->Delete(ARow); }

void TZEQTable::DeleteRow(TZEQTableCell* ACell) {
  if (ACell) DeleteRow(ACell->Row()->Index());
}

void TZEQTable::SetEmpty(TZEQTableCell* ACell1, TZEQTableCell* ACell2) {
  if (!ACell1 || !ACell2) return;
  int32_t r1 = ACell1->Row()->Index(), r2 = ACell2->Row()->Index();
  int32_t c1 = ACell1->Index(), c2 = ACell2->Index();
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  for (int32_t r = r1; r <= r2 && r < Count(); ++r)
    for (int32_t c = c1; c <= c2 && c < GetRows(r)->Count(); ++c) GetRows(r)->GetCells(c)->Paras()->SetEmptyKeepStyles();
}
