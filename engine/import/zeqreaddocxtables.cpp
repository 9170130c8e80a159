// Tables of the .docx reader: rows, cells and their properties.
#include "import/zeqreaddocx.h"

#include "model/zeqcore.h"
#include "model/zeqtap.h"

namespace {

// A cell covered by a merge: vMerge or hMerge "continue".
bool CoveredByMerge(const TCT_Tc& ATc) {
  const TCT_TcPr* pr = ATc.FTcPr.get();
  if (!pr) return false;
  if (pr->FVMerge && pr->FVMerge->FVal == stmContinue) return true;
  return pr->FHMerge && pr->FHMerge->FVal == stmContinue;
}

}  // namespace

void TZEQReadDOCX::ReadTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas) {
  if (FTableDepth >= zeq::Limits::MaxTableDepth) throw zeq::Exception("Tables are nested too deeply");
  TZEQTable* table = AParas.AddTable();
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
  for (int i = 0; i < AList->Count(); ++i) {
    const TCT_RowContent* r = AList->GetItems(i);
    if (r->FTr) ReadCells(r->FTr->FEG_ContentCellContents.get(), *ATable.Add());
    if (r->FSdt && r->FSdt->FSdtContent) ReadRows(r->FSdt->FSdtContent->FRows.get(), ATable);
    if (r->FCustomXml) ReadRows(r->FCustomXml->FRows.get(), ATable);
  }
}

void TZEQReadDOCX::ReadCells(const TEG_ContentCellContentQmtList* AList, TZEQTableRow& ARow) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TEG_ContentCellContent* c = AList->GetItems(i);
    if (c->FTc) ReadCell(*c->FTc, *ARow.Add());
    if (c->FSdt && c->FSdt->FSdtContent) ReadCells(c->FSdt->FSdtContent->FEG_ContentCellContents.get(), ARow);
    if (c->FCustomXml) ReadCells(c->FCustomXml->FEG_ContentCellContents.get(), ARow);
  }
}

void TZEQReadDOCX::ReadCell(const TCT_Tc& ATc, TZEQTableCell& ACell) {
  // A covered cell is a placeholder of the merge: no content of its own.
  if (CoveredByMerge(ATc))
    ACell.SetMerged(true);
  else
    ReadBlocks(ATc.FBlockContents.get(), *ACell.Paras());
  // Every cell holds at least one paragraph.
  if (ACell.Paras()->Empty()) ACell.Paras()->AppendPara();
}

void TZEQReadDOCX::ReadTblPr(const TCT_TblPrBase& /*ATblPr*/, TZEQTAPX& /*ATAPX*/) {}

void TZEQReadDOCX::ReadCellProps(const TCT_TcPr& /*ATcPr*/, TZEQTableCellProps& /*AProps*/) {}
