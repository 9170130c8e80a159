#include "import/zeqreaddocx.h"

#include "import/zeqdocxmanager.h"
#include "model/zeqcore.h"

namespace {

std::u16string Join(const std::vector<std::u16string>& AParts, std::u16string_view ASep) {
  std::u16string out;
  for (size_t i = 0; i < AParts.size(); ++i) {
    if (i) out += ASep;
    out += AParts[i];
  }
  return out;
}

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

}  // namespace

void TZEQReadDOCX::Read(TZEQStream& AStream) {
  TUpdateScope update(FDocument);
  TDocxManager manager;
  manager.Open(AStream);
  ReadDocument(*manager.Document());
}

void TZEQReadDOCX::ReadDocument(const TDocxDocument& ADocx) {
  const TCT_Document* doc = ADocx.Document();
  if (!doc || !doc->FBody) return;
  std::vector<std::u16string> items;
  ReadBlocks(doc->FBody->FBlockContents.get(), items);
  for (auto& item : items) FDocument.AddItem(std::move(item));
}

void TZEQReadDOCX::ReadBlocks(const TCT_BlockContentQmtList* AList, std::vector<std::u16string>& AItems) {
  if (!AList) return;
  // A paragraph whose mark was deleted by a tracked change runs on into the
  // next paragraph, as it reads once the change is accepted.
  bool joinNext = false;
  for (int i = 0; i < AList->Count(); ++i) {
    const TCT_BlockContent* b = AList->GetItems(i);
    if (b->FP) {
      std::u16string text = ParagraphText(*b->FP);
      if (joinNext && !AItems.empty())
        AItems.back() += text;
      else
        AItems.push_back(std::move(text));
      joinNext = MarkDeleted(*b->FP);
    }
    if (b->FTbl) {
      AItems.push_back(TableText(*b->FTbl));
      joinNext = false;
    }
    if (b->FSdt && b->FSdt->FSdtContent) ReadBlocks(b->FSdt->FSdtContent->FBlockContents.get(), AItems);
    if (b->FCustomXml) ReadBlocks(b->FCustomXml->FBlockContents.get(), AItems);
  }
}

std::u16string TZEQReadDOCX::TableText(const TCT_Tbl& ATbl) {
  std::vector<std::u16string> rows;
  ReadRows(ATbl.FRows.get(), rows);
  return Join(rows, u"\r\n");
}

void TZEQReadDOCX::ReadRows(const TCT_RowContentQmtList* AList, std::vector<std::u16string>& ARows) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TCT_RowContent* r = AList->GetItems(i);
    if (r->FTr) {
      std::vector<std::u16string> cells;
      ReadCells(r->FTr->FEG_ContentCellContents.get(), cells);
      ARows.push_back(Join(cells, u"\t"));
    }
    if (r->FSdt && r->FSdt->FSdtContent) ReadRows(r->FSdt->FSdtContent->FRows.get(), ARows);
    if (r->FCustomXml) ReadRows(r->FCustomXml->FRows.get(), ARows);
  }
}

void TZEQReadDOCX::ReadCells(const TEG_ContentCellContentQmtList* AList, std::vector<std::u16string>& ACells) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TEG_ContentCellContent* c = AList->GetItems(i);
    if (c->FTc) ACells.push_back(CellText(*c->FTc));
    if (c->FSdt && c->FSdt->FSdtContent) ReadCells(c->FSdt->FSdtContent->FEG_ContentCellContents.get(), ACells);
    if (c->FCustomXml) ReadCells(c->FCustomXml->FEG_ContentCellContents.get(), ACells);
  }
}

std::u16string TZEQReadDOCX::CellText(const TCT_Tc& ATc) {
  if (CoveredByMerge(ATc)) return {};
  std::vector<std::u16string> items;
  ReadBlocks(ATc.FBlockContents.get(), items);
  return Join(items, u"\r\n");
}
