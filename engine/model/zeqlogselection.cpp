#include "model/zeqlogselection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqsep.h"

namespace {

bool ProtectionOn(const TZEQRootData* ARoot) { return ARoot && ARoot->DOP && ARoot->DOP->Protection().Enforcement; }

// Position (APara, ACharPos); a table item raises "Invalid para type".
TZEQLogPos CheckedPos(TZEQLogParaItem* APara, int32_t ACharPos) {
  if (APara && APara->Type_() == alptTable) throw zeq::Exception("Invalid para type");
  TZEQLogPos p;
  p.Assign(static_cast<TZEQLogPara*>(APara), ACharPos);
  return p;
}

// The plain text of the runs of APara in [ACharPos1, ACharPos2): text-like
// runs are cut at the positions, any other run counts whole from its start.
void AppendRangeText(const TZEQLogPara& APara, int32_t ACharPos1, int32_t ACharPos2, std::u16string& AOut) {
  if (ACharPos2 <= ACharPos1) return;
  const TZEQCharRun* r = APara.Runs()->FindAbsolute(ACharPos1, false);
  for (int32_t i = r ? r->Index() : APara.Count(); i >= 0 && i < APara.Count(); ++i) {
    r = APara.GetItems(i);
    if (r->StartPos() >= ACharPos2) break;
    if (r->EndPos() <= ACharPos1 || r->Len() == 0) continue;
    if (r->IsAtom()) {
      if (r->StartPos() >= ACharPos1) r->AppendPlainTextTo(AOut);
      continue;
    }
    if (r->IsRemovedByRevision()) continue;
    const int32_t from = std::max(ACharPos1, r->StartPos()) - r->StartPos();
    const int32_t to = std::min(ACharPos2, r->EndPos()) - r->StartPos();
    AOut.append(r->RawTextView(), size_t(from), size_t(to - from));
  }
}

TZEQNumbering* NumberingOf(const TZEQLogPara& APara) {
  return dynamic_cast<TZEQNumbering*>(APara.PAPX()->Numbering());
}

char16_t BulletChar(TZEQBulletListStyle AStyle) {
  switch (AStyle) {
    case ablsDefault:
    case ablsDisc: return u'\uF06C';
    case ablsCircle: return u'\uF0A1';
    case ablsSquare: return u'\uF070';
    case ablsCheck: return u'\uF0FC';
    case ablsRight: return u'\uF0D8';
    default: return 0;
  }
}

// The innermost cell of ATable that holds APara (its own or an enclosing one); nil.
TZEQTableCell* CellOfTable(const TZEQLogPara* APara, const TZEQTable* ATable) {
  for (TZEQTableCell* c = APara ? APara->Cell() : nullptr; c; c = c->ParentCell())
    if (c->Table() == ATable) return c;
  return nullptr;
}

// APara begins after ALast in the flow.
bool PastLast(const TZEQLogPos& ALast, TZEQLogPara* APara) { return ALast.Compare(TZEQLogPos(APara, 1)) > 0; }

}  // namespace

// ---- keeping the other selections current ---------------------------------------------

// Where each position of the other selections stood against an edited
// range [A, B), so that it can be put where that place is afterwards.
class TZEQLogSelections::TRemap {
 public:
  // A range of text about to be deleted or replaced.
  TRemap(const TZEQLogSelections& AList, const TZEQLogSelection* AExcept, const TZEQLogPos& A, const TZEQLogPos& B)
      : FFirstPara(A.Para()) {
    Each(AList, AExcept, [&](TZEQLogPos& P) {
      TZEQPosCompareData d;
      const int32_t ca = A.Compare(P, &d);
      if (d.CompareRes == apcrNotComparable || ca < 0) return;
      TEntry e{&P, kAtStart, 0, P.Para()};
      if (ca > 0) {
        const int32_t cb = B.Compare(P);
        if (cb < 0) e.Kind = kInside;
        else if (P.Para() == B.Para()) e = TEntry{&P, kAfterEnd, P.CharPos() - B.CharPos(), P.Para()};
        else return;
      }
      FEntries.push_back(e);
    });
  }

  // Cells of ATable from ACell1 to ACell2 about to be emptied.
  TRemap(const TZEQLogSelections& AList, const TZEQLogSelection* AExcept, TZEQTableCell* ACell1,
         TZEQTableCell* ACell2) {
    const TZEQTable* t = ACell1->Table();
    const int32_t r1 = std::min(ACell1->Row()->Index(), ACell2->Row()->Index());
    const int32_t r2 = std::max(ACell1->Row()->Index(), ACell2->Row()->Index());
    const int32_t k1 = std::min(ACell1->Index(), ACell2->Index());
    const int32_t k2 = std::max(ACell1->Index(), ACell2->Index());
    Each(AList, AExcept, [&](TZEQLogPos& P) {
      TZEQTableCell* c = CellOfTable(P.Para(), t);
      if (c && c->Row()->Index() >= r1 && c->Row()->Index() <= r2 && c->Index() >= k1 && c->Index() <= k2)
        FCells.push_back({&P, c});
    });
  }

  // The range's start now stands at AStart and its end at AEnd; AInserted
  // characters were put in at AStart. ARemoved: the text went (a tracked
  // deletion keeps it, and only a paragraph that went is left).
  void Apply(const TZEQLogPos& AStart, const TZEQLogPos& AEnd, int32_t AInserted, bool ARemoved) {
    const bool firstGone = AStart.Para() != FFirstPara;
    for (const TEntry& e : FEntries) {
      if (!ARemoved) {
        if (firstGone && e.Para == FFirstPara) e.Pos->Assign(AStart);
        continue;
      }
      switch (e.Kind) {
        case kAtStart: e.Pos->Assign(AStart); break;
        case kInside:
          e.Pos->Assign(AEnd);
          if (AEnd.Para() == AStart.Para()) e.Pos->MoveRelative(AInserted);
          break;
        case kAfterEnd:
          e.Pos->Assign(AEnd);
          e.Pos->MoveRelative(e.Offset + (AEnd.Para() == AStart.Para() ? AInserted : 0));
          break;
      }
    }
    for (const auto& [pos, cell] : FCells) pos->Assign(cell);
  }

 private:
  enum TKind : uint8_t { kAtStart, kInside, kAfterEnd };
  struct TEntry {
    TZEQLogPos* Pos;
    TKind Kind;
    int32_t Offset;     // from the old end, for kAfterEnd
    TZEQLogPara* Para;  // the paragraph before the edit; compared only, never read
  };

  template <class F>
  static void Each(const TZEQLogSelections& AList, const TZEQLogSelection* AExcept, F&& AVisit) {
    for (const auto& s : AList.FItems) {
      if (s.get() == AExcept) continue;
      if (s->FirstPos().Assigned()) AVisit(s->FirstPos());
      if (s->LastPos().Assigned()) AVisit(s->LastPos());
    }
  }

  TZEQLogPara* FFirstPara = nullptr;  // compared only
  std::vector<TEntry> FEntries;
  std::vector<std::pair<TZEQLogPos*, TZEQTableCell*>> FCells;
};

// ---- selection: construction and assignment ---------------------------------------------

TZEQLogSelection::TZEQLogSelection(TZEQLogSelections* AParent)
    : FParent(AParent), FFirst(std::make_unique<TZEQLogPos>()), FLast(std::make_unique<TZEQLogPos>()) {}

TZEQLogSelection::~TZEQLogSelection() = default;

void TZEQLogSelection::Clear() {
  FFirst->Clear();
  FLast->Clear();
}

void TZEQLogSelection::Assign(const TZEQLogSelection& ASelection) {
  FFirst->Assign(*ASelection.FFirst);
  FLast->Assign(*ASelection.FLast);
}

void TZEQLogSelection::Assign(TZEQLogPara* APara) {
  FFirst->Assign(APara);
  FLast->Assign(APara);
}

void TZEQLogSelection::Assign(const TZEQLogParas* AParas) {
  FFirst->Assign(AParas ? AParas->First() : nullptr);
  FLast->Assign(AParas ? AParas->Last() : nullptr);
}

void TZEQLogSelection::Assign(const TZEQBookmark* ABookmark) {
  const auto* sel = ABookmark ? dynamic_cast<const TZEQFieldSelectionImpl*>(ABookmark->Selection()) : nullptr;
  if (!sel || !sel->FirstRun() || !sel->FirstPara()) {
    Clear();
    return;
  }
  FFirst->Assign(sel->FirstPara(), sel->FirstRun());
  if (ABookmark->IsRange() && sel->LastPara()) FLast->AssignEnd(sel->LastPara(), sel->LastRun());
  else FLast->Assign(*FFirst);
}

void TZEQLogSelection::SetToBeginningOfDoc() {
  if (!FFirst->Valid()) return;
  TZEQLogPara* p = FFirst->Para()->Paras()->First();
  if (!p) return;
  FFirst->Assign(p);
  FLast->Assign(*FFirst);
}

void TZEQLogSelection::SetToEndOfDoc() {
  if (!FFirst->Valid()) return;
  TZEQLogPara* p = FFirst->Para()->Paras()->Last();
  if (!p) return;
  FFirst->AssignEnd(p);
  FLast->Assign(*FFirst);
}

// ---- queries ------------------------------------------------------------------------------

bool TZEQLogSelection::Valid() const { return FFirst->Valid() && FLast->Valid() && FFirst->LessEqual(*FLast); }

int32_t TZEQLogSelection::Len() const {
  return FFirst->Valid() && FLast->Valid() ? FLast->CharPos() - FFirst->CharPos() : 0;
}

bool TZEQLogSelection::HasPara() const {
  if (IsEmpty()) return false;
  return !SamePara() || (FFirst->CPIsAtBOP() && FLast->CPIsAtEOP());
}

bool TZEQLogSelection::IsText() const {
  if (!Valid()) return false;
  for (char16_t c : PlainText())
    if (c > u' ') return true;
  return false;
}

bool TZEQLogSelection::IsEntirePara() const { return SamePara() && FFirst->CPIsAtBOP() && FLast->CPIsAtEOP(); }

bool TZEQLogSelection::IsEntireParas() const {
  if (IsEmpty()) return false;
  const TZEQLogParas* list = FFirst->Para()->Paras();
  if (list != FLast->Para()->Paras() || list->Count() == 0) return false;
  return list->_First() == FFirst->Para() && FFirst->CPIsAtBOP() && list->_Last() == FLast->Para() &&
         FLast->CPIsAtEOP();
}

bool TZEQLogSelection::IsCells() const {
  return (FFirst->Para() && FFirst->Para()->Cell()) || (FLast->Para() && FLast->Para()->Cell());
}

bool TZEQLogSelection::IsEntireCell() const {
  return IsEntireParas() && FFirst->Para()->Cell() && FFirst->SameCell(*FLast);
}

bool TZEQLogSelection::IsRectCells() const {
  if (!FFirst->SameTable(*FLast) || FFirst->SameCell(*FLast)) return true;
  const TZEQTableCell* c1 = FFirst->Para()->Cell();
  const TZEQTableCell* c2 = FLast->Para()->Cell();
  const TZEQTable* t = c1->Table();
  const double x1 = c1->PixX1, x2 = c2->PixX2;
  const int32_t i1 = c1->Index(), i2 = c2->Index();
  for (int32_t r = c1->Row()->Index(); r <= c2->Row()->Index(); ++r) {
    const TZEQTableRow* row = t->GetRows(r);
    if (row->Count() == 0) return false;
    const int32_t last = row->Count() - 1;
    if (std::fabs(row->GetCells(std::min(i1, last))->PixX1 - x1) > 0.00001) return false;
    if (std::fabs(row->GetCells(std::min(i2, last))->PixX2 - x2) > 0.00001) return false;
  }
  return true;
}

TZEQRevisionData* TZEQLogSelection::IsRevision() const {
  if (!Valid()) return nullptr;
  TZEQCharRun* r = FFirst->CharRun();
  if (!r || !r->Revision() || FFirst->CharPos() != r->StartPos()) return nullptr;
  const TZEQCharRun* r2 = FLast->CharRun();
  if ((r2 == r || r2 == r->Next()) && r->EndPos() == FLast->CharPos() && SamePara()) return r->Revision();
  return nullptr;
}

TZEQSelectionMode TZEQLogSelection::SelectionMode() const {
  if (!FFirst->Para() || !FLast->Para() || !FFirst->Para()->Cell() || !FLast->Para()->Cell()) return zqsmText;
  if (!FFirst->SameTable(*FLast)) return zqsmRows;
  return FFirst->SameCell(*FLast) ? zqsmCells : zqsmText;
}

bool TZEQLogSelection::LastPosIsPilcrow() const {
  if (!FFirst->Valid() || !FLast->Valid() || !FLast->Greater(*FFirst)) return false;
  return FLast->CPIsAtBOP() || FLast->IsAtEndOfParas();
}

bool TZEQLogSelection::CharRuns(TZEQCharRun*& ACharRun1, TZEQCharRun*& ACharRun2) const {
  if (!Valid()) return false;
  ACharRun1 = FFirst->CharRun();
  TZEQLogPos e(*FLast);
  e.MovePosPrev();
  ACharRun2 = e.CharRun();
  return true;
}

bool TZEQLogSelection::Hit(const TZEQLogPos& APos) const { return FFirst->LessEqual(APos) && APos.LessEqual(*FLast); }

bool TZEQLogSelection::Hit(TZEQLogParaItem* APara, int32_t ACharPos, bool ACmpEqual) const {
  const TZEQLogPos p = CheckedPos(APara, ACharPos);
  if (ACmpEqual) return FFirst->LessEqual(p) && p.LessEqual(*FLast);
  return FFirst->Less(p) && p.Less(*FLast);
}

TZEQLogSelectionHit TZEQLogSelection::Hit(const TZEQLogSelection& ASelection) const {
  if (ASelection.LastPos().Less(*FFirst)) return alshBothLess;
  if (ASelection.FirstPos().Greater(*FLast)) return alshBothGreater;
  const bool first = Hit(ASelection.FirstPos());
  const bool last = Hit(ASelection.LastPos());
  if (first && last) return alshFirstAndLast;
  if (first) return alshFirst;
  if (last) return alshLast;
  return alshFirstLessLastGreater;
}

// ---- text -----------------------------------------------------------------------------------

std::u16string TZEQLogSelection::PlainText() const {
  std::u16string s;
  if (!Valid()) return s;
  TZEQLogPara* p1 = FFirst->Para();
  TZEQLogPara* p2 = FLast->Para();
  if (p1 == p2) {
    AppendRangeText(*p1, FFirst->CharPos(), FLast->CharPos(), s);
    return s;
  }
  AppendRangeText(*p1, FFirst->CharPos(), p1->EndOfParaPos(), s);
  s += u"\r\n";
  // The flow's next paragraph enters and leaves tables; a walk that is
  // past the last paragraph without meeting it (a cell a merge covers)
  // stops there.
  for (TZEQLogPara* p = p1->Next(); p; p = p->Next()) {
    if (p == p2) {
      AppendRangeText(*p2, 1, FLast->CharPos(), s);
      break;
    }
    if (PastLast(*FLast, p)) break;
    p->AppendPlainTextTo(s);
    s += u"\r\n";
  }
  return s;
}

void TZEQLogSelection::SetPlainText(std::u16string_view AValue) {
  if (!Valid()) return;
  TZEQLogPara* p1 = FFirst->Para();
  std::unique_ptr<TZEQCHPX> c = CopyCHPX(p1->CHPXAtPos(FFirst->CharPos()));
  std::unique_ptr<TZEQLogSelections::TRemap> remap;
  if (FParent) remap = std::make_unique<TZEQLogSelections::TRemap>(*FParent, this, *FFirst, *FLast);
  TZEQLogPos start, end;
  p1->Paras()->DeleteText(*FFirst, *FLast, nullptr, start, end);
  TZEQLogPara* p = start.Para();
  const int32_t at = start.CharPos();
  const int32_t len = int32_t(std::min<size_t>(AValue.size(), size_t(INT32_MAX - at)));
  if (len > 0) {
    p->InsertText(AValue.substr(0, size_t(len)), at, false);
    if (c) p->FormatRangeUncond(c.get(), at, at + len);
  }
  FFirst->Assign(start);
  FLast->Assign(p);
  FLast->SetCharPos(at + len);
  if (remap) remap->Apply(start, end, len, true);
}

// ---- editing ----------------------------------------------------------------------------

void TZEQLogSelection::Format(const TZEQCHPX* ACHPX) {
  if (!Valid() || !ACHPX) return;
  FFirst->Para()->Paras()->FormatRange(ACHPX, *FFirst, *FLast);
}

void TZEQLogSelection::Delete(const TZEQRevisionData* ARevision) {
  TZEQLogPos end(*FLast);
  if (!Valid()) {
    // A range that ends just past a paragraph mark: the mark goes too and
    // the paragraphs join (the flow's last mark stays).
    if (!FFirst->Valid() || !FLast->Para() || !FLast->CPIsAtPilcrow()) return;
    TZEQLogPara* p = FLast->Para();
    end.AssignEnd(p);
    if (!FFirst->LessEqual(end)) return;
    TZEQLogParas* list = p->Paras();
    const int32_t i = list->IndexOf(p);
    if (i + 1 < list->Count() && list->GetItems(i + 1)->Type_() == alptPara) end.Assign(list->GetParas(i + 1));
  }
  TZEQTableCell* c1 = FFirst->Para()->Cell();
  TZEQTableCell* c2 = end.Para()->Cell();
  if (c1 == c2) {
    std::unique_ptr<TZEQLogSelections::TRemap> remap;
    if (FParent) remap = std::make_unique<TZEQLogSelections::TRemap>(*FParent, this, *FFirst, end);
    TZEQLogPos start, stop;
    FFirst->Para()->Paras()->DeleteText(*FFirst, end, ARevision, start, stop);
    if (remap) remap->Apply(start, stop, 0, !ARevision);
  } else if (c1 && c2 && c1->Table() == c2->Table() && !ProtectionOn(FFirst->Para()->RootData())) {
    std::unique_ptr<TZEQLogSelections::TRemap> remap;
    if (FParent) remap = std::make_unique<TZEQLogSelections::TRemap>(*FParent, this, c1, c2);
    c1->Table()->SetEmpty(c1, c2);
    if (remap) remap->Apply(TZEQLogPos(), TZEQLogPos(), 0, true);
  }
  Clear();
}

bool TZEQLogSelection::CopyContent(TZEQLogParas* AParas) {
  if (!AParas || IsEmpty() || !Valid()) return false;
  // The marks are tagged for the copy only: a source paragraph's own flag
  // shows in its list's text, so each comes back afterwards.
  std::vector<std::pair<TZEQLogPara*, bool>> kept;
  TZEQLogPara* p2 = FLast->Para();
  for (TZEQLogPara* p = FFirst->Para(); p && p != p2 && !PastLast(*FLast, p); p = p->Next())
    kept.emplace_back(p, p->Pilcrow());
  kept.emplace_back(p2, p2->Pilcrow());
  TagPilcrow();
  TZEQLogPos e(*FLast);
  if (e.CPIsAtBOP()) {
    // Back over the paragraph mark before, but not into a table that
    // precedes: the copy takes the table whole.
    TZEQLogPos prev(e);
    prev.MovePosPrev();
    if (prev.Para()->Paras() == e.Para()->Paras()) e.Assign(prev);
  }
  FFirst->Para()->Paras()->Clone(AParas, FFirst->Para(), FFirst->CharPos(), e.Para(), e.CharPos());
  for (const auto& [p, flag] : kept) p->SetPilcrow(flag);
  return true;
}

void TZEQLogSelection::TagPilcrow() {
  TZEQLogPara* p2 = FLast->Para();
  if (!FFirst->Para() || !p2) return;
  for (TZEQLogPara* p = FFirst->Para(); p && p != p2 && !PastLast(*FLast, p); p = p->Next()) p->SetPilcrow(true);
  p2->SetPilcrow(LastPosIsPilcrow());
}

void TZEQLogSelection::SplitParas() {
  if (!Valid()) return;
  TZEQLogPara* p1 = FFirst->Para();
  TZEQLogPara* p2 = FLast->Para();
  TZEQLogParas* list = p1->Paras();
  if (list != p2->Paras()) return;
  TZEQLogPara* first = p1;
  TZEQLogPara* last = p2;
  if (FFirst->CPIsAtBOP()) {
    TZEQLogPara* p = list->SplitAtPos(*FLast);
    if (p && p != p2) last = p->Prev() ? p->Prev() : p;
  } else if (FLast->CPIsAtEOP()) {
    first = list->SplitAtPos(*FFirst);
    // The last paragraph keeps its end; across paragraphs it is unchanged.
    if (p1 == p2) last = first;
  } else {
    TZEQLogPara* p = list->SplitAtPos(*FLast);
    first = list->SplitAtPos(*FFirst);
    if (p && p != p2) last = p->Prev() ? p->Prev() : p;
  }
  if (!first || !last) return;
  FFirst->Assign(first);
  FFirst->MoveBeginningOfPara();
  FLast->Assign(last);
  FLast->MoveEndOfPara();
}

void TZEQLogSelection::MergeCells() {
  if (!Valid() || !FFirst->SameTable(*FLast) || !IsRectCells()) return;
  const TZEQTableCell* c1 = FFirst->Para()->Cell();
  const TZEQTableCell* c2 = FLast->Para()->Cell();
  c1->Table()->MergeCells(c1->Index(), c1->Row()->Index(), c2->Index(), c2->Row()->Index());
}

TZEQBookmark* TZEQLogSelection::MakeBookmark(std::u16string_view AName) {
  if (!FFirst->Valid() || !FLast->Valid()) return nullptr;
  TZEQLogPara* p1 = FFirst->Para();
  if (FFirst->Equal(*FLast)) return p1->InsertBookmark(FFirst->CharPos(), AName);
  if (!Valid()) return nullptr;
  if (SamePara()) return p1->InsertBookmark(FFirst->CharPos(), FLast->CharPos(), AName);
  // Across paragraphs: the end mark goes into the last paragraph.
  TZEQBookmark* b = p1->InsertBookmark(FFirst->CharPos(), AName);
  if (b) FLast->Para()->EndBookmark(b, FLast->CharPos());
  return b;
}

TZEQHyperlink* TZEQLogSelection::MakeHyperlink(std::u16string_view AAddress, TZEQHyperlinkType /*AType*/) {
  if (!Valid() || !SamePara() || FFirst->Equal(*FLast)) return nullptr;
  return FFirst->Para()->MakeHyperlink(AAddress, FFirst->CharPos(), FLast->CharPos());
}

// Every paragraph from the first position's to the last position's in
// reading order, into and out of tables: the walk of every list operation.
template <class F>
void TZEQLogSelection::ForFlowParas(F&& AVisit) const {
  std::vector<TZEQLogPara*> paras;
  TZEQLogPara* p2 = FLast->Para();
  for (TZEQLogPara* p = FFirst->Para(); p && !PastLast(*FLast, p); p = p->Next()) {
    paras.push_back(p);
    if (p == p2) break;
  }
  for (TZEQLogPara* p : paras) AVisit(*p);
}

namespace {
// The numbering of the item before APara in its list; nil at the list's
// start and after a table.
TZEQNumbering* NumberingBefore(const TZEQLogPara& APara) {
  const int32_t i = APara.Index();
  const TZEQLogParaItem* before = i > 0 ? APara.Paras()->GetItems(i - 1) : nullptr;
  return before && before->Type_() == alptPara ? NumberingOf(*static_cast<const TZEQLogPara*>(before)) : nullptr;
}
}  // namespace

void TZEQLogSelection::MakeBullet(TZEQBulletListStyle ABulletStyle) {
  const char16_t ch = BulletChar(ABulletStyle);
  if (!Valid() || !ch) return;
  const std::u16string text(1, ch);
  TZEQNumbering* level = nullptr;
  if (TZEQNumbering* n = NumberingBefore(*FFirst->Para())) {
    if (n->Style == anstBullet) level = n;
    else if (TZEQNumbering* l0 = n->Owner()->AddNewBullet(text)) level = l0->NumList()->GetItems(n->Level());
  } else if (TZEQNumberings* store = FFirst->Para()->RootData()->Numberings()) {
    level = store->AddNewBullet(text);
  }
  if (level) ForFlowParas([level](TZEQLogPara& P) { P.MakeNumbering(level); });
}

namespace {
// Level ALevel of the list to continue or start: the numbered list before
// the range, else a new one made by AMake in the store.
template <class F>
TZEQNumbering* ListLevel(const TZEQLogPara& APara, int32_t ALevel, F&& AMake) {
  TZEQNumbering* l0 = nullptr;
  if (TZEQNumbering* n = NumberingBefore(APara)) {
    if (n->Style != anstBullet) return n->NumList()->GetItems(ALevel);
    l0 = AMake(*n->Owner());
  } else if (TZEQNumberings* store = APara.RootData()->Numberings()) {
    l0 = AMake(*store);
  }
  return l0 ? l0->NumList()->GetItems(ALevel) : nullptr;
}
}  // namespace

void TZEQLogSelection::MakeNumbering(TZEQNumberingStyleType ANumberingStyle) {
  if (!Valid()) return;
  TZEQNumbering* level = ListLevel(*FFirst->Para(), 0, [ANumberingStyle](TZEQNumberings& AStore) {
    return AStore.AddNewNumbering(ANumberingStyle);
  });
  if (level) ForFlowParas([level](TZEQLogPara& P) { P.MakeNumbering(level); });
}

void TZEQLogSelection::MakeMultilevelList(TZEQMultilevelListStyle AMultilevelStyle, int32_t ALevel) {
  if (!Valid()) return;
  if (ALevel < 0) throw zeq::Exception("List index out of bounds (" + std::to_string(ALevel) + ")");
  TZEQNumbering* level = ListLevel(*FFirst->Para(), ALevel, [AMultilevelStyle](TZEQNumberings& AStore) {
    return AStore.AddNewMultilevel(AMultilevelStyle);
  });
  if (level) ForFlowParas([level](TZEQLogPara& P) { P.MakeNumbering(level); });
}

void TZEQLogSelection::ApplyListLevel(const std::function<zeq::IPropNumbering*(TZEQLogPara&)>& ALevel) {
  if (!Valid()) return;
  ForFlowParas([&](TZEQLogPara& P) {
    if (zeq::IPropNumbering* l = ALevel(P)) P.MakeNumbering(l);
  });
}

namespace {
// The numbered (not bulleted) level of APara's list, with its level count.
TZEQNumbering* NumberedLevel(const TZEQLogPara& APara, int32_t& ACount) {
  TZEQNumbering* n = NumberingOf(APara);
  if (!n || n->Style <= anstBullet || !n->NumList()) return nullptr;
  ACount = n->NumList()->Count();
  return n;
}
}  // namespace

void TZEQLogSelection::IncMultilevelListLevel() {
  ApplyListLevel([](TZEQLogPara& P) -> zeq::IPropNumbering* {
    int32_t k = 0;
    TZEQNumbering* n = NumberedLevel(P, k);
    return n && n->Level() + 1 < k - 1 ? n->NumList()->GetItems(n->Level() + 1) : nullptr;
  });
}

void TZEQLogSelection::DecMultilevelListLevel() {
  ApplyListLevel([](TZEQLogPara& P) -> zeq::IPropNumbering* {
    int32_t k = 0;
    TZEQNumbering* n = NumberedLevel(P, k);
    return n && n->Level() - 1 >= 0 ? n->NumList()->GetItems(n->Level() - 1) : nullptr;
  });
}

void TZEQLogSelection::ChangeMultilevelListLevel(int32_t ALevel) {
  if (ALevel < 0) throw zeq::Exception("List index out of bounds (" + std::to_string(ALevel) + ")");
  ApplyListLevel([ALevel](TZEQLogPara& P) -> zeq::IPropNumbering* {
    int32_t k = 0;
    TZEQNumbering* n = NumberedLevel(P, k);
    return n && ALevel < k - 1 ? n->NumList()->GetItems(ALevel) : nullptr;
  });
}

void TZEQLogSelection::RemoveBulletNumbering() {
  if (!Valid()) return;
  ForFlowParas([](TZEQLogPara& P) { P.RemoveBulletNumbering(); });
}

// ---- words and runs ------------------------------------------------------------------

bool TZEQLogSelection::MoveWordNext() {
  if (!Valid()) return false;
  FFirst->Assign(*FLast);
  FFirst->MoveCharNext();
  if (!FFirst->MoveStartOfCharType(actNotPunctuation)) return false;
  FLast->Assign(*FFirst);
  const bool result = FLast->MoveEndOfCharType(actNotPunctuation);
  FLast->MoveCharNext();
  return result;
}

bool TZEQLogSelection::MoveWordPrev() {
  if (!Valid()) return false;
  FLast->Assign(*FFirst);
  FLast->MoveCharPrev();
  if (!FLast->MoveEndOfCharType(actNotPunctuation)) return false;
  FFirst->Assign(*FLast);
  const bool result = FFirst->MoveStartOfCharType(actNotPunctuation);
  FLast->MoveCharNext();
  return result;
}

bool TZEQLogSelection::SelectWordAtFirstPos(bool AInsideWord) {
  if (!FFirst->Valid()) return false;
  TZEQLogPara* p = FFirst->Para();
  int32_t p1 = 0, p2 = 0;
  if (!p->WordAtPos(FFirst->CharPos(), p1, p2) || p1 < 1) return false;
  if (AInsideWord) {
    if (p1 >= FFirst->CharPos()) return false;
    FFirst->SetCharPos(p1);
    FLast->Assign(p, std::max(p2, 1));
    return true;
  }
  FFirst->SetCharPos(p1);
  FLast->Assign(p, std::max(p2 + 1, 1));
  return true;
}

bool TZEQLogSelection::SelectHyperlinkAtFirstPos() {
  if (!FFirst->Valid()) return false;
  TZEQCharRun* r = FFirst->CharRun();
  if (!r || r->Type_() != acrtHyperlink) return false;
  const TZEQHyperlink* target = static_cast<TZEQCharRunHyperlink*>(r)->Hyperlink();
  auto same = [target](const TZEQCharRun* ACR) {
    return ACR && ACR->Type_() == acrtHyperlink && static_cast<const TZEQCharRunHyperlink*>(ACR)->Hyperlink() == target;
  };
  TZEQCharRun* left = r;
  while (same(left->Prev())) left = left->Prev();
  TZEQCharRun* right = r;
  while (same(right->Next())) right = right->Next();
  TZEQLogPara* p = FFirst->Para();
  FFirst->Assign(p, std::max(1, left->StartPos()));
  FLast->Assign(p, std::max(1, right->EndPos()));
  return true;
}

bool TZEQLogSelection::IterateCharRuns(const TZEQCharRunIterEvent& AProc) const {
  if (!Valid() || !AProc) return false;
  TZEQCharRun* run = FFirst->CharRun();
  // The last run is the one holding the range's last character.
  TZEQCharRun* lastRun = nullptr;
  if (FFirst->Equal(*FLast)) {
    lastRun = run;
  } else {
    TZEQCharRun* ignored = nullptr;
    CharRuns(ignored, lastRun);
  }
  if (!run || !lastRun) return false;
  TZEQLogPara* para = FFirst->Para();
  TZEQLogPara* lastPara = lastRun->Parent() ? lastRun->Parent()->Para() : FLast->Para();
  bool result = false;
  for (;;) {
    result = false;
    AProc(run, result);
    if (!result || run == lastRun) return result;
    TZEQCharRun* next = run->Next();
    while (!next) {
      if (para == lastPara || PastLast(*FLast, para)) return result;
      para = para->Next();
      if (!para) return result;
      next = para->CRFirst();
    }
    run = next;
  }
}

// ---- selection list -----------------------------------------------------------------------

TZEQLogSelections::~TZEQLogSelections() = default;

TZEQLogSelection* TZEQLogSelections::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[size_t(AIndex)].get();
}

void TZEQLogSelections::Clear() {
  FItems.clear();
  FGraphic = nullptr;
}

TZEQLogSelection* TZEQLogSelections::Adopt(std::unique_ptr<TZEQLogSelection> ASelection) {
  FItems.push_back(std::move(ASelection));
  return FItems.back().get();
}

TZEQLogSelection* TZEQLogSelections::Add() { return Adopt(std::make_unique<TZEQLogSelection>(this)); }

TZEQLogSelection* TZEQLogSelections::Add(const TZEQLogSelection& ASelection) {
  TZEQLogSelection* s = Add();
  s->Assign(ASelection);
  return s;
}

TZEQLogSelection* TZEQLogSelections::Add(TZEQLogParaItem* APara1, int32_t ACharPos1, TZEQLogParaItem* APara2,
                                         int32_t ACharPos2) {
  const TZEQLogPos first = CheckedPos(APara1, ACharPos1);
  const TZEQLogPos last = CheckedPos(APara2, ACharPos2);
  TZEQLogSelection* s = Add();
  s->FirstPos().Assign(first);
  s->LastPos().Assign(last);
  return s;
}

TZEQLogSelection* TZEQLogSelections::Add(TZEQLogPara* APara1, TZEQLogPara* APara2) {
  TZEQLogSelection* s = Add();
  s->FirstPos().Assign(APara1);
  s->LastPos().AssignEnd(APara2);
  return s;
}

void TZEQLogSelections::Assign(const TZEQBookmarks* ABookmarks) {
  if (!ABookmarks) return;
  for (int32_t i = 0; i < ABookmarks->Count(); ++i) {
    const TZEQBookmark* b = ABookmarks->GetItems(i);
    if (b && b->IsRange()) Add()->Assign(b);
  }
}

void TZEQLogSelections::Delete(const TZEQRevisionData* ARevision) {
  for (int32_t i = Count() - 1; i >= 0; --i) FItems[size_t(i)]->Delete(ARevision);
  Clear();
}

bool TZEQLogSelections::HasText() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& s) { return s->IsText(); });
}

bool TZEQLogSelections::IterateCharRuns(const TZEQCharRunIterEvent& AProc) const {
  for (const auto& s : FItems)
    if (!s->IterateCharRuns(AProc)) return false;
  return true;
}

void TZEQLogSelections::SetPlainText(std::u16string_view AValue) {
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetPlainText(AValue);
}

TZEQGraphicObj* TZEQLogSelections::IsGraphic() const {
  if (Count() == 1) {
    const TZEQLogSelection& s = *FItems[0];
    if (s.SamePara() && s.FirstPos().Valid() && s.LastPos().CharPos() == s.FirstPos().CharPos() + 1) {
      const TZEQCharRun* r = s.FirstPos().CharRun();
      if (r && r->Type_() == acrtGraphic) return static_cast<const TZEQCharRunGraphic*>(r)->Graphic();
    }
  }
  return FGraphic;
}

bool TZEQLogSelections::SetPosToOutside(TZEQLogPos& APos) const {
  if (!APos.Para()) return false;
  const TZEQLogParas* list = APos.Para()->Paras();
  TZEQLogPos listFirst, listLast;
  listFirst.Assign(list->First());
  listLast.AssignEnd(list->Last());
  TZEQLogPos a(listLast), b(listFirst);
  for (const auto& s : FItems) {
    if (s->FirstPos().Less(a)) a.Assign(s->FirstPos());
    if (s->LastPos().Greater(b)) b.Assign(s->LastPos());
  }
  if (!a.Less(listFirst)) {
    APos.Assign(a);
    return true;
  }
  if (b.GreaterEqual(listLast)) return false;
  APos.Assign(b);
  return true;
}
