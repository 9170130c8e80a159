// Tables of the .docx reader: rows, cells and their properties.
#include "import/zeqreaddocx.h"

#include <algorithm>

#include "base/zeqcore.h"
#include "model/zeqstyles.h"
#include "model/zeqtap.h"
#include "base/zequtils.h"

namespace {

// Word's limit on the columns of one table; a span from the file is capped
// there so nothing downstream loops over a hostile count.
constexpr int32_t kMaxGridSpan = 63;

// A cell covered by a merge: vMerge or hMerge "continue".
bool CoveredByMerge(const TCT_Tc& ATc) {
  const TCT_TcPr* pr = ATc.FTcPr.get();
  if (!pr) return false;
  if (pr->FVMerge && pr->FVMerge->FVal == stmContinue) return true;
  return pr->FHMerge && pr->FHMerge->FVal == stmContinue;
}

bool HasW(const TCT_TblWidth* AWidth) { return AWidth && AWidth->FW != qmtZEQDOCX::kUnsetInt; }

// Twentieths of a point to points.
double Twips(const TCT_TblWidth& AWidth) { return double(AWidth.FW) / 20.0; }

// A width without type is in twentieths of a point, the attribute's default.
TST_TblWidth TypeOf(const TCT_TblWidth& AWidth) {
  return AWidth.FType == TST_TblWidth(qmtZEQDOCX::kUnsetEnum) ? sttwDxa : AWidth.FType;
}

// A width by its type, handed to ASetWidth and ASetType. Percent widths come in
// fiftieths of a percent, for tables as for cells.
template <class TSetWidth, class TSetType>
void ReadWidth(const TCT_TblWidth& AW, TSetWidth ASetWidth, TSetType ASetType) {
  switch (TypeOf(AW)) {
    case sttwNil:
      ASetType(atwtNone);
      break;
    case sttwPct:
      if (HasW(&AW)) ASetWidth(double(AW.FW) / 50.0);
      ASetType(atwtPercent);
      break;
    case sttwDxa:
      if (HasW(&AW)) ASetWidth(Twips(AW));
      ASetType(atwtPoints);
      break;
    case sttwAuto:
      ASetType(atwtAuto);
      break;
    default:
      break;
  }
}

// The four margins of a tblCellMar or tcMar in points (their type is not
// read); start and end stand in for left and right when those are absent.
template <class TMar, class TDest>
void ReadMargins(const TMar& AMar, TDest& ADest, void (TDest::*ALeft)(double), void (TDest::*ATop)(double),
                 void (TDest::*ARight)(double), void (TDest::*ABottom)(double)) {
  const TCT_TblWidth* left = AMar.FLeft ? AMar.FLeft.get() : AMar.FStart.get();
  const TCT_TblWidth* right = AMar.FRight ? AMar.FRight.get() : AMar.FEnd.get();
  if (HasW(left)) (ADest.*ALeft)(Twips(*left));
  if (HasW(AMar.FTop.get())) (ADest.*ATop)(Twips(*AMar.FTop));
  if (HasW(right)) (ADest.*ARight)(Twips(*right));
  if (HasW(AMar.FBottom.get())) (ADest.*ABottom)(Twips(*AMar.FBottom));
}

// The borders of a tblBorders or tcBorders through ReadBorder: the four
// sides, start and end standing in for left and right.
template <class TBorders, class TDest>
void ReadSides(const TBorders& ABorders, TDest& ADest) {
  const TCT_Border* left = ABorders.FLeft ? ABorders.FLeft.get() : ABorders.FStart.get();
  const TCT_Border* right = ABorders.FRight ? ABorders.FRight.get() : ABorders.FEnd.get();
  if (left) TZEQReadDOCX::ReadBorder(*left, *ADest.AddBorderLeft());
  if (ABorders.FTop) TZEQReadDOCX::ReadBorder(*ABorders.FTop, *ADest.AddBorderTop());
  if (right) TZEQReadDOCX::ReadBorder(*right, *ADest.AddBorderRight());
  if (ABorders.FBottom) TZEQReadDOCX::ReadBorder(*ABorders.FBottom, *ADest.AddBorderBottom());
}

// insideH and insideV of a row's or cell's borders: the horizontal and the
// vertical inside border, as for the table.
template <class TBorders>
void ReadInsideBorders(const TBorders& ABorders, TZEQTableBorderProps& ADest) {
  if (ABorders.FInsideH) TZEQReadDOCX::ReadBorder(*ABorders.FInsideH, *ADest.AddBorderInsideH());
  if (ABorders.FInsideV) TZEQReadDOCX::ReadBorder(*ABorders.FInsideV, *ADest.AddBorderInsideV());
}

// The table alignment of a jc value; false for values that change nothing.
bool TableAlign(TST_Jc AJc, TZEQPapTextAlign& AAlign) {
  switch (AJc) {
    case stjLeft: AAlign = zqptaLeft; return true;
    case stjCenter: AAlign = zqptaCenter; return true;
    case stjRight: AAlign = zqptaRight; return true;
    case stjBoth:
    case stjDistribute: AAlign = zqptaJustify; return true;
    default: return false;
  }
}

// The table properties of a w:tblPr (body tables) or of a style's tblPr:
// both element classes carry the same members.
template <class TTblPr>
void MapTblPr(const TTblPr& B, TZEQTAPX& T, TZEQStyles* AStyles) {
  if (B.FTblStyle && AStyles) {
    // SetStyle marks the style used.
    if (TZEQStyle* style = AStyles->GetTables(B.FTblStyle->FVal)) T.SetStyle(style);
  }
  if (B.FTblCellMar)
    ReadMargins(*B.FTblCellMar, T, &TZEQTAPX::SetCellMargLeft, &TZEQTAPX::SetCellMargTop, &TZEQTAPX::SetCellMargRight,
                &TZEQTAPX::SetCellMargBottom);
  if (const TCT_TblBorders* b = B.FTblBorders.get()) {
    ReadSides(*b, T);
    if (b->FInsideH) TZEQReadDOCX::ReadBorder(*b->FInsideH, *T.AddBorderInsideHoriz());
    if (b->FInsideV) TZEQReadDOCX::ReadBorder(*b->FInsideV, *T.AddBorderInsideVert());
  }
  TZEQPapTextAlign align;
  if (B.FJc && TableAlign(B.FJc->FVal, align)) T.SetAlignment(align);
  if (B.FTblW)
    ReadWidth(*B.FTblW, [&T](double AValue) { T.SetWidth(AValue); },
              [&T](TZEQTAPWidthType AType) { T.SetWidthType(AType); });
  if (B.FTblInd && HasW(B.FTblInd.get()) && TypeOf(*B.FTblInd) == sttwDxa) T.SetIndent(Twips(*B.FTblInd));
  if (const TCT_TblPPr* p = B.FTblpPr.get()) {
    TTAPXFloating* f = T.CreateFloating();
    f->LeftFromText = p->FLeftFromText;
    f->RightFromText = p->FRightFromText;
    f->TopFromText = p->FTopFromText;
    f->BottomFromText = p->FBottomFromText;
    f->VertAnchor = int32_t(p->FVertAnchor);
    f->HorzAnchor = int32_t(p->FHorzAnchor);
    f->TblpXSpec = int32_t(p->FTblpXSpec);
    f->TblpX = p->FTblpX;
    f->TblpYSpec = int32_t(p->FTblpYSpec);
    f->TblpY = p->FTblpY;
  }
  if (B.FTblCaption) T.Caption = B.FTblCaption->FVal;
}

uint16_t CnfOf(const TCT_Cnf& ACnf) { return uint16_t(BinStrToInt(ACnf.FVal)); }

TZEQTableCellAlignVert CellAlign(TST_VerticalJc AVal, TZEQTableCellAlignVert AOld) {
  switch (AVal) {
    case stvjTop: return atcavTop;
    case stvjCenter: return atcavCenter;
    case stvjBoth: return atcavBoth;
    case stvjBottom: return atcavBottom;
    default: return AOld;
  }
}

// The flags of a vertical merge: "restart" opens one; a continuing cell is
// merged and becomes the merge's last cell in place of the cell above it
// (the previous row's cell at the same index, clamped to that row's last).
void ReadVMerge(const TCT_VMerge& AMerge, TZEQTableCell& ACell) {
  if (AMerge.FVal == stmRestart) {
    ACell.SetMergedRoot(true);
    return;
  }
  ACell.ContinueVerticalMerge();
}

}  // namespace

TZEQTable* TZEQReadDOCX::BeginTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas) {
  if (FTableDepth >= zeq::Limits::MaxTableDepth) throw zeq::Exception("Tables are nested too deeply");
  FCounts.Table();
  TZEQTable* table = AParas.AddTable();
  if (ATbl.FTblPr) MapTblPr(*ATbl.FTblPr, *table->TAPX(), FCurrDoc->Styles());
  return table;
}

void TZEQReadDOCX::ReadTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas) {
  TZEQTable* table = BeginTable(ATbl, AParas);
  ++FTableDepth;
  try {
    ReadRows(ATbl.FRows.get(), *table);
  } catch (...) {
    --FTableDepth;
    throw;
  }
  --FTableDepth;
}

void TZEQReadDOCX::ReadStreamedRow(const TCT_Tbl& ATbl, const TCT_RowContent& ARow, TZEQLogParas& AParas) {
  if (&ATbl != FStreamedTbl) {
    FStreamedTable = BeginTable(ATbl, AParas);
    FStreamedTbl = &ATbl;
  }
  ++FTableDepth;
  try {
    ReadRow(ARow, *FStreamedTable);
  } catch (...) {
    --FTableDepth;
    throw;
  }
  --FTableDepth;
}

void TZEQReadDOCX::EndStreamedTable(const TCT_Tbl& ATbl) {
  TZEQTable* table = FStreamedTable;
  FStreamedTbl = nullptr;
  FStreamedTable = nullptr;
  ++FTableDepth;
  try {
    ReadRows(ATbl.FRows.get(), *table);
  } catch (...) {
    --FTableDepth;
    throw;
  }
  --FTableDepth;
}

void TZEQReadDOCX::ReadRows(const TCT_RowContentQmtList* AList, TZEQTable& ATable) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) ReadRow(*AList->GetItems(i), ATable);
}

void TZEQReadDOCX::ReadRow(const TCT_RowContent& ARow, TZEQTable& ATable) {
  const TCT_RowContent* r = &ARow;
  if (const TCT_Row* tr = r->FTr.get()) {
    FCounts.Row();
    TZEQTableRow& row = *ATable.Add();
    if (tr->FTblPrEx && tr->FTblPrEx->FTblBorders) {
      const TCT_TblBorders& b = *tr->FTblPrEx->FTblBorders;
      TZEQTableRowProps& props = *row.AddProps();
      ReadSides(b, props);
      ReadInsideBorders(b, props);
    }
    if (const TCT_TrPr* pr = tr->FTrPr.get()) {
      if (pr->FTrHeight && pr->FTrHeight->FVal != qmtZEQDOCX::kUnsetInt)
        row.AHeight = double(pr->FTrHeight->FVal) / 20.0;
      if (pr->FCnfStyle) row.CnfStyle = CnfOf(*pr->FCnfStyle);
      row.Deleted = pr->FDel != nullptr;
    }
    ReadCells(tr->FEG_ContentCellContents.get(), row);
    EndRowPerms(row);
  }
  if (r->FSdt && r->FSdt->FSdtContent) ReadRows(r->FSdt->FSdtContent->FRows.get(), ATable);
  if (r->FCustomXml) ReadRows(r->FCustomXml->FRows.get(), ATable);
  if (r->FEG_RunLevelElts) ReadBlockMarkup(*r->FEG_RunLevelElts);
}

void TZEQReadDOCX::ReadCells(const TEG_ContentCellContentQmtList* AList, TZEQTableRow& ARow) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TEG_ContentCellContent* c = AList->GetItems(i);
    if (c->FTc) {
      FCounts.Cell();
      ReadCell(*c->FTc, *ARow.Add());
    }
    if (c->FSdt && c->FSdt->FSdtContent) ReadCells(c->FSdt->FSdtContent->FEG_ContentCellContents.get(), ARow);
    if (c->FCustomXml) ReadCells(c->FCustomXml->FEG_ContentCellContents.get(), ARow);
    if (c->FEG_RunLevelElts) ReadBlockMarkup(*c->FEG_RunLevelElts);
  }
}

void TZEQReadDOCX::ReadCell(const TCT_Tc& ATc, TZEQTableCell& ACell) {
  // A covered cell is a placeholder of the merge: no content of its own.
  if (CoveredByMerge(ATc))
    ACell.SetMerged(true);
  else
    ReadBlockContents(ATc.FBlockContents.get(), *ACell.Paras());
  // Every cell holds at least one paragraph.
  if (ACell.Paras()->Empty()) ACell.Paras()->AppendPara();

  const TCT_TcPr* pr = ATc.FTcPr.get();
  if (!pr) return;
  TZEQTableCellProps& props = *ACell.Props();
  if (HasW(pr->FTcW.get())) {
    props.Width = Twips(*pr->FTcW);
    props.WidthType = atwtPoints;
  }
  if (pr->FVMerge) ReadVMerge(*pr->FVMerge, ACell);
  if (pr->FGridSpan && pr->FGridSpan->FVal != qmtZEQDOCX::kUnsetInt)
    ACell.SetGridSpan(std::min(pr->FGridSpan->FVal, kMaxGridSpan));
  if (pr->FVAlign) ACell.AlignVert = CellAlign(pr->FVAlign->FVal, ACell.AlignVert);
  if (pr->FCnfStyle) ACell.CnfStyle = CnfOf(*pr->FCnfStyle);
  ReadCellProps(*pr, props);
}

void TZEQReadDOCX::ReadTblPr(const TCT_TblPrBase& ATblPr, TZEQTAPX& ATAPX) {
  MapTblPr(ATblPr, ATAPX, FCurrDoc->Styles());
}

void TZEQReadDOCX::ReadCellProps(const TCT_TcPr& ATcPr, TZEQTableCellProps& AProps) {
  if (const TCT_TcBorders* b = ATcPr.FTcBorders.get()) {
    ReadSides(*b, AProps);
    ReadInsideBorders(*b, AProps);
    if (b->FTl2br) ReadBorder(*b->FTl2br, *AProps.AddBorderTl2br());
    if (b->FTr2bl) ReadBorder(*b->FTr2bl, *AProps.AddBorderTr2bl());
  }
  if (ATcPr.FShd) AProps.FillColor = ATcPr.FShd->FFill ? HexColorToRGB(ATcPr.FShd->FFill->FVal) : zeq::ColorNone;
  if (ATcPr.FTcMar)
    ReadMargins(*ATcPr.FTcMar, AProps, &TZEQTableCellProps::SetMargLeft, &TZEQTableCellProps::SetMargTop,
                &TZEQTableCellProps::SetMargRight, &TZEQTableCellProps::SetMargBottom);
  if (ATcPr.FTcW)
    ReadWidth(*ATcPr.FTcW, [&AProps](double AValue) { AProps.Width = AValue; },
              [&AProps](TZEQTAPWidthType AType) { AProps.WidthType = AType; });
}
