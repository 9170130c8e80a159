#include "model/zeqlogparaswalkers.h"

#include <string>

#include "base/zeqcore.h"
#include "base/zequnicode.gen.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"

namespace {
[[noreturn]] void RaiseIndex(int32_t AIndex) {
  throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}
}  // namespace

// ---- depth-first walk ----------------------------------------------------------------

void TZEQLogParasIterator::Iterate(const TZEQLogParas* AParas) const {
  for (int32_t i = 0; i < AParas->Count(); ++i) {
    TZEQLogParaItem* item = AParas->GetItems(i);
    if (item->Type_() == alptPara) {
      auto* para = static_cast<TZEQLogPara*>(item);
      if (OnPara) OnPara(para);
      if (OnCharRun)
        for (int32_t r = 0; r < para->Count(); ++r) OnCharRun(para->GetItems(r));
      continue;
    }
    auto* table = static_cast<TZEQTable*>(item);
    if (OnTable) OnTable(table);
    for (int32_t r = 0; r < table->Count(); ++r) {
      TZEQTableRow* row = table->GetRows(r);
      for (int32_t c = 0; c < row->Count(); ++c) {
        auto* cell = static_cast<TZEQTableCell*>(row->TZEQIndexObjectList::GetItems(c));
        if (OnCell) OnCell(cell);
        Iterate(cell->Paras());
      }
    }
  }
}

// ---- run cursor ------------------------------------------------------------------------

void TZEQCharRunIterator::BeginIterate() {
  FCurrPara = FParas->First();
  if (!FCurrPara) throw zeq::Exception("Paragraph list is empty");
  FCurrCharRun = FCurrPara->CRFirst();
  FParaChanged = true;
}

bool TZEQCharRunIterator::Step(bool AForward) {
  if (!FCurrPara || !FCurrCharRun) throw zeq::Exception("Iteration has ended");
  FParaChanged = false;
  TZEQCharRuns* runs = FCurrPara->Runs();
  FCurrCharRun = AForward ? runs->Next(FCurrCharRun) : runs->Prev(FCurrCharRun);
  if (!FCurrCharRun) {
    // The owner passes from cell to cell and out of tables.
    TZEQLogParaIterator* owner = FCurrPara->Iterator();
    TZEQLogPara* para = !owner ? nullptr : AForward ? owner->NextPara(FCurrPara) : owner->PrevPara(FCurrPara);
    if (para) {
      FCurrPara = para;
      FCurrCharRun = AForward ? para->CRFirst() : para->CRLast();
      FParaChanged = true;
    }
  }
  return FCurrCharRun != nullptr;
}

// ---- search ----------------------------------------------------------------------------

void ZEQLogParaFindData::CaseStep() {
  if (FindOptions & (1u << aftoMatchCase)) return;
  // Simple upper-casing keeps the lengths, so positions stay those of the
  // paragraph; no locale is involved.
  FindText = zeq::SimpleUpperText(FindText);
  FindSrcText = zeq::SimpleUpperText(FindSrcText);
}

void ZEQLogParaFindData::BeginFind(std::u16string_view AText, int32_t ACharPos, TZEQFindTextOptions AOptions) {
  FindText = AText;
  FindCharPos = ACharPos;
  FindSrcText = FPara->Text();
  FindOptions = AOptions;
  CaseStep();
}

void ZEQLogParaFindData::InvalidateScrText() {
  FindSrcText = FPara->PlainText();
  CaseStep();
}

bool ZEQLogParaFindData::FindNext(int32_t& ACharPos) {
  int32_t p = 0;
  const auto len = int32_t(FindSrcText.size());
  // An empty search text matches nothing (it would never advance).
  if (!FindText.empty() && FindCharPos >= 1 && FindCharPos <= len) {
    size_t at = FindSrcText.find(FindText, size_t(FindCharPos - 1));
    if (at != std::u16string::npos) p = int32_t(at) + 1;
  }
  ACharPos = p;
  if (p > 0) {
    FindCharPos = p + int32_t(FindText.size());
    return true;
  }
  // Past the end: a last one-character match is not found again.
  FindCharPos = len + 1;
  return false;
}

// ---- note registry ---------------------------------------------------------------------

namespace {
bool HoldsMark(const TZEQLogParaItem* AItem, bool AEndnote) {
  if (AItem->Type_() != alptPara) return false;
  const TZEQCharRuns* runs = static_cast<const TZEQLogPara*>(AItem)->MadeRuns();
  return runs && runs->FindFootnoteEndnote(AEndnote);
}
}  // namespace

void TZEQFootnoteItem::SetFNotePara(TZEQLogPara* AValue) {
  FFNotePara = FStartPara = FEndPara = AValue;
  FEndItem = AValue;
}

bool TZEQFootnoteItem::Endnote() const { return FOwner && FOwner->Endnotes(); }

void TZEQFootnoteItem::CalcLimits() {
  if (!FFNotePara) return;
  const TZEQLogParas* paras = FFNotePara->Paras();
  const bool endnote = Endnote();
  const int32_t idx = FFNotePara->Index();
  // Start: text before the first note (a separator) belongs to the first note.
  bool markBefore = false;
  if (idx > 0) {
    if (FOwner) {
      markBefore = FOwner->MarkBefore(paras, idx);
    } else {
      for (int32_t i = idx - 1; i >= 0 && !markBefore; --i) markBefore = HoldsMark(paras->GetItems(i), endnote);
    }
  }
  FStartPara = FFNotePara;
  if (idx > 0 && !markBefore) {
    TZEQLogParaItem* first = paras->GetItems(0);
    // A leading table: the note starts at its first paragraph.
    FStartPara = first->Type_() == alptPara ? static_cast<TZEQLogPara*>(first)
                                            : static_cast<TZEQTable*>(first)->FirstPara();
    if (!FStartPara) FStartPara = FFNotePara;
  }
  // End: every item up to the next mark; tables belong to the note.
  FEndPara = FFNotePara;
  FEndItem = FFNotePara;
  for (int32_t i = idx + 1; i < paras->Count(); ++i) {
    TZEQLogParaItem* item = paras->GetItems(i);
    if (HoldsMark(item, endnote)) break;
    FEndItem = item;
    if (item->Type_() == alptPara) FEndPara = static_cast<TZEQLogPara*>(item);
  }
}

namespace {
// Top-level positions of the note's first and last items in its flow.
bool ItemSpan(const TZEQLogPara* AStart, const TZEQLogParaItem* AEnd, int32_t& AFrom, int32_t& ATo) {
  if (!AStart || !AEnd || AStart->Paras() != AEnd->Paras()) return false;
  AFrom = AStart->Index();
  ATo = AEnd->Index();
  return AFrom >= 0 && ATo >= 0;
}
}  // namespace

std::u16string TZEQFootnoteItem::PlainText() const {
  std::u16string out;
  int32_t from = 0, to = 0;
  if (!ItemSpan(FStartPara, FEndItem, from, to)) return out;
  const TZEQLogParas* paras = FStartPara->Paras();
  for (int32_t i = from; i <= to; ++i) paras->GetItems(i)->AppendPlainTextTo(out);
  return out;
}

double TZEQFootnoteItem::Height() const {
  double h = 0;
  int32_t from = 0, to = 0;
  if (!ItemSpan(FStartPara, FEndItem, from, to)) return h;
  const TZEQLogParas* paras = FStartPara->Paras();
  for (int32_t i = from; i <= to; ++i) h += paras->GetItems(i)->PixHeight();
  return h;
}

TZEQFootnoteItem* TZEQFootnotesList::Add() {
  Add(std::make_unique<TZEQFootnoteItem>());
  return FLastAdded;
}

TZEQFootnoteItem* TZEQFootnotesList::Add(int32_t AFileId, TZEQLogPara* APara) {
  TZEQFootnoteItem* item = Add();
  item->SetFileId(AFileId);
  if (APara) item->SetFNotePara(APara);
  return item;
}

void TZEQFootnotesList::Add(std::unique_ptr<TZEQFootnoteItem> AFootnote) {
  AFootnote->FOwner = this;
  FLastAdded = AFootnote.get();
  FItems.push_back(std::move(AFootnote));
}

TZEQFootnoteItem* TZEQFootnotesList::Insert(int32_t AIndex) {
  if (AIndex < 0 || AIndex > Count()) RaiseIndex(AIndex);
  auto item = std::make_unique<TZEQFootnoteItem>();
  item->FOwner = this;
  FLastAdded = item.get();
  FItems.insert(FItems.begin() + AIndex, std::move(item));
  return FLastAdded;
}

TZEQFootnoteItem* TZEQFootnotesList::FindByFileId(int32_t AFileId) const {
  for (const auto& item : FItems)
    if (item->FileId() == AFileId) return item.get();
  return nullptr;
}

TZEQFootnoteItem* TZEQFootnotesList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TZEQFootnotesList::Reindex() {
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetIndex(int32_t(i));
}

void TZEQFootnotesList::Clear() {
  FLastAdded = nullptr;
  FItems.clear();
  FScanParas = nullptr;
  FScanned = 0;
  FFirstMark = -1;
}

bool TZEQFootnotesList::MarkBefore(const TZEQLogParas* AParas, int32_t AIndex) {
  if (AParas != FScanParas || FScanned > AParas->Count()) {
    FScanParas = AParas;
    FScanned = 0;
    FFirstMark = -1;
  }
  // Notes are added in flow order, so the scan only ever moves forwards.
  while (FFirstMark < 0 && FScanned < AIndex) {
    if (HoldsMark(AParas->GetItems(FScanned), FEndnotes)) FFirstMark = FScanned;
    ++FScanned;
  }
  return FFirstMark >= 0 && FFirstMark < AIndex;
}

// ---- text boxes in the plain text ----------------------------------------------------------

namespace {

// Levels of text boxes being written out on this thread.
thread_local uint32_t GTextBoxDepth = 0;

}  // namespace

namespace {

// The editor holding the text of AObj's text box; nil when it has none. The
// box's owner is the editor holding its text (cleared when it goes).
const TZEQLogDocEditor* BoxDocument(const TZEQGraphicObj* AObj) {
  auto* rotate = dynamic_cast<const TZEQGraphicRotate*>(AObj);
  const TZEQGrTextBox* box = rotate ? rotate->TextBox() : nullptr;
  return box ? static_cast<const TZEQLogDocEditor*>(box->Owner()) : nullptr;
}

}  // namespace

void AppendTextBoxesPlainText(const TZEQLogPara& APara, std::u16string& AOut) {
  if (GTextBoxDepth >= zeq::Limits::MaxTextBoxDepth) return;
  const TZEQCharRuns* runs = APara.MadeRuns();
  const TZEQGraphicObjList* floating = APara.Graphics();
  const int32_t runCount = runs ? runs->Count() : 0;
  const int32_t floatCount = floating ? floating->Count() : 0;
  if (runCount == 0 && floatCount == 0) return;
  // The next box of the runs and of the floating objects, from AAt on.
  auto nextRunBox = [&](int32_t& AAt) -> const TZEQGraphicObj* {
    for (; AAt < runCount; ++AAt) {
      const TZEQCharRun* run = runs->GetItems(AAt);
      // A drawing removed by a tracked change takes its text box with it.
      if (run->Type_() != acrtGraphic || run->IsRemovedByRevision()) continue;
      const TZEQGraphicObj* g = static_cast<const TZEQCharRunGraphic*>(run)->Graphic();
      if (BoxDocument(g)) return g;
    }
    return nullptr;
  };
  auto nextFloatBox = [&](int32_t& AAt) -> const TZEQGraphicObj* {
    for (; AAt < floatCount; ++AAt)
      if (BoxDocument(floating->Items(AAt))) return floating->Items(AAt);
    return nullptr;
  };
  // Both kinds in anchor order: objects are numbered as they are made, and a
  // reader makes them in document order.
  int32_t r = 0, f = 0;
  for (;;) {
    const TZEQGraphicObj* inRun = nextRunBox(r);
    const TZEQGraphicObj* inFloat = nextFloatBox(f);
    if (!inRun && !inFloat) return;
    const bool takeRun =
        inRun && (!inFloat || int32_t(uint32_t(inRun->Id()) - uint32_t(inFloat->Id())) < 0);  // wraps
    const TZEQLogDocEditor* doc = BoxDocument(takeRun ? inRun : inFloat);
    ++(takeRun ? r : f);
    AOut += u"\r\n";
    ++GTextBoxDepth;
    struct TLeave {
      ~TLeave() { --GTextBoxDepth; }
    } leave;
    doc->Paras()->AppendPlainTextTo(AOut);
  }
}
