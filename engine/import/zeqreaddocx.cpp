#include "import/zeqreaddocx.h"

#include "import/zeqdocxmanager.h"
#include "model/zeqcore.h"

namespace {

// A cell covered by a merge: vMerge or hMerge "continue".
bool CoveredByMerge(const TCT_Tc& ATc) {
  const TCT_TcPr* pr = ATc.FTcPr.get();
  if (!pr) return false;
  if (pr->FVMerge && pr->FVMerge->FVal == stmContinue) return true;
  return pr->FHMerge && pr->FHMerge->FVal == stmContinue;
}

bool MarkDeleted(const TCT_P& AP) {
  const TCT_ParaRPr* mark = AP.FPPr ? AP.FPPr->FRPr.get() : nullptr;
  return mark && (mark->FDel || mark->FMoveFrom);
}

// The list's last item when it is a paragraph; nil.
TZEQLogPara* LastParagraph(const TZEQLogParas& AParas) {
  if (AParas.Empty()) return nullptr;
  TZEQLogParaItem* last = AParas._Last();
  return last->Type_() == alptPara ? static_cast<TZEQLogPara*>(last) : nullptr;
}

}  // namespace

void TZEQReadDOCX::Read(TZEQStream& AStream) {
  TZEQUpdateScope update(FEditor);
  TDocxManager manager;
  manager.Open(AStream);
  ReadDocument(*manager.Document());
}

void TZEQReadDOCX::ReadDocument(const TDocxDocument& ADocx) {
  const TCT_Document* doc = ADocx.Document();
  if (!doc || !doc->FBody) return;
  ReadBlocks(doc->FBody->FBlockContents.get(), *FEditor.Paras());
}

void TZEQReadDOCX::ReadBlocks(const TCT_BlockContentQmtList* AList, TZEQLogParas& AParas) {
  if (!AList) return;
  // A paragraph whose mark was deleted by a tracked change runs on into the
  // next paragraph, as it reads once the change is accepted.
  bool joinNext = false;
  for (int i = 0; i < AList->Count(); ++i) {
    const TCT_BlockContent* b = AList->GetItems(i);
    if (b->FP) {
      TZEQLogPara* para = joinNext ? LastParagraph(AParas) : nullptr;
      ReadParagraph(*b->FP, para ? *para : *AParas.AppendPara());
      joinNext = MarkDeleted(*b->FP);
    }
    if (b->FTbl) {
      ReadTable(*b->FTbl, AParas);
      joinNext = false;
    }
    if (b->FSdt && b->FSdt->FSdtContent) ReadBlocks(b->FSdt->FSdtContent->FBlockContents.get(), AParas);
    if (b->FCustomXml) ReadBlocks(b->FCustomXml->FBlockContents.get(), AParas);
  }
}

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
