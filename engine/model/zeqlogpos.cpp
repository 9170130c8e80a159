/*
 * Implements a text position, held as a paragraph pointer plus a 1-based character position, and a
 * field selection bounded by two mark runs. The selection reads and replaces what lies between its
 * marks, building temporary log selections where whole positions are needed. Positions are ordered
 * by Compare, which finds the list or table two paragraphs share and which the relational methods
 * reach through Decide. The movement methods change the position in place and cross paragraph
 * borders through the paragraph's Next and Prev. Several first test Valid, so a position kept
 * across an edit may need SetWithinLimits before it moves again.
 */
#include "model/zeqlogpos.h"

#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogselection.h"

// ---- field selection -------------------------------------------------------------------

namespace {
// A null run, or one that has no parent list, gives no paragraph instead of being dereferenced.
TZEQLogPara* ParaOfRun(const TZEQCharRun* ACR) { return ACR && ACR->Parent() ? ACR->Parent()->Para() : nullptr; }
}  // namespace

TZEQLogPara* TZEQFieldSelectionImpl::FirstPara() const { return ParaOfRun(FFirstRun); }
// With no last run the selection ends in the paragraph of its first one.
TZEQLogPara* TZEQFieldSelectionImpl::LastPara() const { return ParaOfRun(FLastRun ? FLastRun : FFirstRun); }

std::u16string TZEQFieldSelectionImpl::PlainText() const {
  TZEQLogPara* p1 = FirstPara();
  // FLastRun is tested here because LastPara() would fall back to the first run; a selection with
  // a single mark has no text between marks and gives an empty string.
  TZEQLogPara* p2 = FLastRun ? LastPara() : nullptr;
  if (!p1 || !p2) return {};
  TZEQLogSelection s;
  s.FirstPos().Assign(p1, FFirstRun);
  s.LastPos().AssignEnd(p2, FLastRun);
  return s.PlainText();
}

// Replaces what stands between the marks and keeps the marks themselves. Without a range nothing
// is removed, and the new text simply goes in after the first mark.
void TZEQFieldSelectionImpl::SetPlainText(std::u16string_view AValue) {
  TZEQLogPara* p1 = FirstPara();
  if (!p1) return;
  // The new result takes the formatting of the old one's first run.
  const TZEQCharRun* after = FFirstRun->Next();
  const TZEQCHPX* format = IsRange() && after && after != FLastRun ? after->CHPX() : FFirstRun->CHPX();
  // Copied before the deletion below, because the chosen format may belong to a run that is about
  // to be deleted.
  std::unique_ptr<TZEQCHPX> keep = CopyCHPX(format);
  if (IsRange()) {
    TZEQLogPara* p2 = LastPara();
    if (p1 == p2) {
      TZEQCharRuns* runs = p1->Runs();
      // Runs backwards so that a deletion does not shift the indexes still to be visited. With the
      // marks at 2 and 6 it deletes 5, 4 and 3.
      for (int32_t i = FLastRun->Index() - 1; i > FFirstRun->Index(); --i) runs->Delete(i);
      runs->UpdatePositions(0);
    } else if (p2) {
      // Across paragraphs: from just after the start mark (the text before
      // it stays) to the end mark; the paragraphs join.
      TZEQLogSelection s;
      s.FirstPos().AssignEnd(p1, FFirstRun);
      s.LastPos().Assign(p2, FLastRun);
      s.SetPlainText(u"");
    }
  }
  // An empty value is a plain deletion: the old result is gone by now and no empty run is left
  // behind.
  if (AValue.empty()) return;
  // Directly after the start mark: a position cannot tell the marks that
  // stand at one place apart.
  TZEQCharRuns* runs = FFirstRun->Parent();
  TZEQCharRun* r = runs->Insert(FFirstRun->Index() + 1, keep.get());
  r->SetRawText(AValue);
  runs->UpdatePositions(0);
}

// Keeps the selection consistent when one of its mark runs goes away. AHeir takes the mark's
// place; with no heir, a lost last mark falls back to the first one, and a lost first mark empties
// the whole selection, so a last run never stays without a first.
void TZEQFieldSelectionImpl::MarkGone(TZEQCharRun* AMark, TZEQCharRun* AHeir) {
  if (FFirstRun == AMark) FFirstRun = AHeir;
  if (FLastRun == AMark) FLastRun = AHeir ? AHeir : FFirstRun;
  if (!FFirstRun) FLastRun = nullptr;
}

// ---- positions ---------------------------------------------------------------------------

void TZEQLogPos::SetCharPos(int32_t AValue) {
  // Just the lower bound is enforced here; whether the position lies within the paragraph is left
  // to Valid().
  if (AValue <= 0) throw zeq::Exception("Invalid char pos");
  FCharPos = AValue;
}

// The end position itself counts as valid, so with EndOfParaPos() of 6 the range is 1 to 6.
bool TZEQLogPos::Valid() const { return FPara && FCharPos >= 1 && FCharPos <= FPara->EndOfParaPos(); }

void TZEQLogPos::Assign(TZEQLogPara* APara, int32_t ACP) {
  FPara = APara;
  SetCharPos(ACP);
}

void TZEQLogPos::Assign(TZEQLogParaItem* AItem, int32_t ACP) {
  if (AItem && AItem->Type_() == alptTable) {
    FPara = static_cast<TZEQTable*>(AItem)->FirstPara();
    // ACP referred to the item passed in, which has no characters of its own when it is a table,
    // so the position starts at the table's first paragraph.
    ACP = 1;
  } else {
    FPara = static_cast<TZEQLogPara*>(AItem);
  }
  SetCharPos(ACP);
}

void TZEQLogPos::Assign(TZEQTableCell* ACell) {
  FPara = ACell ? ACell->FirstPara() : nullptr;
  FCharPos = 1;
}

void TZEQLogPos::Assign(const TZEQBookmark* ABookmark) {
  // The cast fails for a null bookmark's selection or one of another class; the position is then
  // cleared rather than left at its old place.
  const auto* sel = ABookmark ? dynamic_cast<const TZEQFieldSelectionImpl*>(ABookmark->Selection()) : nullptr;
  if (!sel || !sel->FirstRun()) {
    Clear();
    return;
  }
  FPara = sel->FirstPara();
  FCharPos = std::max(1, sel->FirstRun()->StartPos());
}

int32_t TZEQLogPos::EndOfParaPos() const { return FPara ? FPara->EndOfParaPos() : 0; }

TZEQCharType TZEQLogPos::CharType() const {
  if (!Valid()) return actInvalid;
  return CharTypeOf(FPara->CharAtPos(FCharPos));
}

TZEQCharRun* TZEQLogPos::CharRun() const { return FPara ? FPara->Runs()->FindAbsolute(FCharPos, false) : nullptr; }

TZEQCHPX* TZEQLogPos::CHPX() const {
  if (!FPara) return nullptr;
  const TZEQCharRun* r = CharRun();
  // Where no run covers the position, the document's master character properties stand in, if
  // there are any; callers must still expect null.
  return r ? r->_CHPX() : (FPara->RootData()->MasterCHP() ? FPara->RootData()->MasterCHP()->CHPX() : nullptr);
}

TZEQHyperlink* TZEQLogPos::Hyperlink() const {
  if (!Valid()) return nullptr;
  const TZEQCharRun* r = CharRun();
  return r && r->Type_() == acrtHyperlink ? static_cast<const TZEQCharRunHyperlink*>(r)->Hyperlink() : nullptr;
}

bool TZEQLogPos::IsAtBeginningOfParas() const { return FPara && FCharPos == 1 && FPara->Paras()->IndexOf(FPara) == 0; }
// The first paragraph of a cell also begins its own list, so the cell test is what tells the start
// of the flow from the start of a cell.
bool TZEQLogPos::IsAtBeginningOfDoc() const { return IsAtBeginningOfParas() && !FPara->Paras()->Cell(); }

bool TZEQLogPos::IsAtEndOfParas() const {
  return FPara && CPIsAtEOP() && FPara->Paras()->IndexOf(FPara) == FPara->Paras()->Count() - 1;
}

bool TZEQLogPos::IsAtEndOfDoc() const { return IsAtEndOfParas() && !FPara->Paras()->Cell(); }

TZEQCharRun* TZEQLogPos::IsInRevision() const {
  if (!Valid()) return nullptr;
  TZEQCharRun* r = CharRun();
  // Either kind of revision data is enough here, while MoveRevisionBeginning and MoveRevisionEnd
  // need Revision() itself.
  return r && (r->Revision() || r->RevisionCHPX()) ? r : nullptr;
}

bool TZEQLogPos::SameCell(const TZEQLogPos& ALP) const {
  // The cell is tested for null first, otherwise two paragraphs outside tables would match through
  // their equal null cells.
  return FPara && ALP.FPara && FPara->Cell() && FPara->Cell() == ALP.FPara->Cell();
}

bool TZEQLogPos::SameTable(const TZEQLogPos& ALP) const {
  return FPara && ALP.FPara && FPara->Cell() && ALP.FPara->Cell() &&
         FPara->Cell()->Table() == ALP.FPara->Cell()->Table();
}

// ---- comparison ----

namespace {
// Level 0 stands for a paragraph outside tables; Compare branches on that value.
int32_t LevelOf(const TZEQLogPara* APara) {
  const TZEQTableCell* c = APara->Cell();
  return c ? c->Table()->Level() : 0;
}
// Subtracts as unsigned, since overflow of a signed subtraction is undefined while unsigned
// arithmetic wraps.
int32_t Diff(int32_t A, int32_t B) { return int32_t(uint32_t(A) - uint32_t(B)); }
}  // namespace

// The result is ALP minus this one, so a positive value means this position comes first: at 3
// against 8 in one paragraph it gives 5. AData, when given, also receives the cells and items on
// which the decision rests; side 1 is ALP's and side 2 is this one's.
int32_t TZEQLogPos::Compare(const TZEQLogPos& ALP, TZEQPosCompareData* AData) const {
  TZEQPosCompareData scratch;
  TZEQPosCompareData& d = AData ? *AData : scratch;
  if (!FPara || !ALP.FPara || FPara->Paras()->RootParas() != ALP.FPara->Paras()->RootParas()) {
    // The 0 returned here looks like equality; CompareRes is what tells the two apart.
    d.CompareRes = apcrNotComparable;
    return 0;
  }
  if (FPara->Paras() == ALP.FPara->Paras()) {
    d.CompareRes = apcrParaInSameParas;
    return FPara == ALP.FPara ? Diff(ALP.FCharPos, FCharPos) : Diff(ALP.FPara->Index(), FPara->Index());
  }
  d.Level1 = LevelOf(ALP.FPara);
  d.Level2 = LevelOf(FPara);
  // Two paragraphs outside tables share a list and were settled above, so here the other one must
  // be in a cell. Its outermost table is an item of the root list and can be compared by index.
  if (d.Level1 == 0) {
    d.Cell1 = FPara->Cell()->ParentCell(1);
    d.CompareRes = apcrTableAndRootPara;
    return Diff(ALP.FPara->Index(), d.Cell1->Table()->Index());
  }
  if (d.Level2 == 0) {
    d.Cell1 = ALP.FPara->Cell()->ParentCell(1);
    d.CompareRes = apcrRootParasAndTable;
    return Diff(d.Cell1->Table()->Index(), FPara->Index());
  }
  // The cell one level below the common one on the deeper side. It is reported in Cell2 when both
  // sides meet in one cell, where Cell2 would otherwise just repeat Cell1.
  TZEQTableCell* remembered = nullptr;
  // Brings the deeper side up to the level of the shallower one. With ALP at level 3 and this at
  // level 1, ALP is represented by its level 1 cell and by the table inside it that leads down to
  // ALP.
  if (d.Level1 > d.Level2) {
    const TZEQTable* inner = nullptr;
    d.Cell1 = ALP.FPara->Cell()->ParentCell(d.Level2, inner);
    d.ParaItem1 = const_cast<TZEQTable*>(inner);
    d.Cell2 = FPara->Cell();
    d.ParaItem2 = FPara;
    remembered = ALP.FPara->Cell()->ParentCell(d.Level2 + 1);
    d.CompareRes = apcrParaAndCellInSameCell;
  } else if (d.Level1 < d.Level2) {
    const TZEQTable* inner = nullptr;
    d.Cell1 = ALP.FPara->Cell();
    d.ParaItem1 = ALP.FPara;
    d.Cell2 = FPara->Cell()->ParentCell(d.Level1, inner);
    d.ParaItem2 = const_cast<TZEQTable*>(inner);
    remembered = FPara->Cell()->ParentCell(d.Level1 + 1);
    d.CompareRes = apcrCellAndParaInSameCell;
  } else {
    d.Cell1 = ALP.FPara->Cell();
    d.Cell2 = FPara->Cell();
    d.ParaItem1 = ALP.FPara;
    d.ParaItem2 = FPara;
  }
  TZEQTableCell* start1 = d.Cell1;
  TZEQTableCell* start2 = d.Cell2;
  // Both cells start at the same level and climb in step, so a shared cell or table is met at the
  // same moment on both sides.
  while (d.Cell1 && d.Cell2) {
    if (d.Cell1 == d.Cell2) {
      if (remembered) d.Cell2 = remembered;
      // Paragraph side against table side: the item on ALP's side minus this one's.
      return Diff(d.ParaItem1->Index(), d.ParaItem2->Index());
    }
    if (d.Cell1->Table() == d.Cell2->Table()) {
      d.CompareRes = apcrDifferentCells;
      return d.Cell2->Compare(*d.Cell1);
    }
    // Taken before the climb: each table is an item of its parent cell's list, and those items are
    // what gets compared if the parents turn out to be the same cell.
    d.ParaItem1 = d.Cell1->Table();
    d.ParaItem2 = d.Cell2->Table();
    d.Cell1 = d.Cell1->ParentCell();
    d.Cell2 = d.Cell2->ParentCell();
  }
  // No table is shared. The items now hold the two outermost tables, which lie in the root list,
  // while the climb has used up the cells, so the outermost ones are fetched again for the caller.
  d.Cell1 = start1 ? start1->ParentCell(1) : nullptr;
  d.Cell2 = start2 ? start2->ParentCell(1) : nullptr;
  d.CompareRes = apcrDifferentTables;
  return Diff(d.ParaItem1->Index(), d.ParaItem2->Index());
}

int32_t TZEQLogPos::Compare(const TZEQLogPos& ALP) const { return Compare(ALP, nullptr); }

namespace {
// Both valid and comparable: the comparison's value; else false through AOk.
int32_t Decide(const TZEQLogPos& A, const TZEQLogPos& B, bool& AOk) {
  AOk = false;
  if (!A.Valid() || !B.Valid()) return 0;
  // Needed even though the caller does not see it, because a result of 0 alone could mean equal or
  // not comparable.
  TZEQPosCompareData d;
  const int32_t c = A.Compare(B, &d);
  AOk = d.CompareRes != apcrNotComparable;
  return c;
}
}  // namespace

// Invalid or incomparable positions make each of these five relations false, so a false Less does
// not imply GreaterEqual.
bool TZEQLogPos::Equal(const TZEQLogPos& ALP) const {
  bool ok = false;
  const int32_t c = Decide(*this, ALP, ok);
  return ok && c == 0;
}
bool TZEQLogPos::Less(const TZEQLogPos& ALP) const {
  bool ok = false;
  const int32_t c = Decide(*this, ALP, ok);
  // Positive means this position stands before ALP.
  return ok && c > 0;
}
bool TZEQLogPos::LessEqual(const TZEQLogPos& ALP) const {
  bool ok = false;
  const int32_t c = Decide(*this, ALP, ok);
  return ok && c >= 0;
}
bool TZEQLogPos::Greater(const TZEQLogPos& ALP) const {
  bool ok = false;
  const int32_t c = Decide(*this, ALP, ok);
  return ok && c < 0;
}
bool TZEQLogPos::GreaterEqual(const TZEQLogPos& ALP) const {
  bool ok = false;
  const int32_t c = Decide(*this, ALP, ok);
  return ok && c <= 0;
}

// ---- editing at the position ----

void TZEQLogPos::InsertText(std::u16string_view AText) {
  if (Valid()) FPara->InsertText(AText, FCharPos, false);
}

void TZEQLogPos::InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic) {
  // Needs just a paragraph, not a valid position. Without one the graphic is destroyed along with
  // the parameter that owns it.
  if (FPara) FPara->InsertGraphic(std::move(AGraphic), FCharPos);
}

// Brings a position back into its flow after an edit. The paragraph object must still exist, since
// it is asked for its list.
void TZEQLogPos::SetWithinLimits() {
  if (!FPara) return;
  TZEQLogParaIterator* owner = Owner();
  if (FPara->Paras()->IndexOf(FPara) < 0) {
    FPara = owner ? owner->FirstPara() : nullptr;
    FCharPos = 1;
    if (!FPara) return;
  }
  if (FCharPos <= 0) FCharPos = 1;
  TZEQLogPara* last = owner ? owner->LastPara() : nullptr;
  // Indexes compare meaningfully within one list, hence the test that both paragraphs share it.
  if (last && last->Paras() == FPara->Paras() && last->Index() < FPara->Index()) {
    FPara = last;
    FCharPos = std::max(1, last->EndOfParaPos());
  } else if (FCharPos > std::max(1, FPara->EndOfParaPos())) {
    // With an end position of 10, a character position of 25 becomes 10.
    FCharPos = std::max(1, FPara->EndOfParaPos());
  }
}

// ---- movement ----

void TZEQLogPos::MovePosNext() {
  // Cleared first, so the flag describes this call alone, even when the position cannot move.
  FParaChanged = false;
  if (!FPara) return;
  const int32_t e = EndOfParaPos();
  if (FCharPos < e) {
    if (FCharPos < 1) FCharPos = 1;
    FCharPos = std::min(FCharPos + 1, e);
    return;
  }
  // At the end: the flow's next paragraph; into a table that follows, its first paragraph.
  TZEQLogPara* next = FPara->Next();
  if (next) {
    FPara = next;
    FCharPos = 1;
    FParaChanged = true;
  }
}

void TZEQLogPos::MovePosPrev() {
  FParaChanged = false;
  if (!FPara) return;
  if (FCharPos >= 2) {
    --FCharPos;
    return;
  }
  // Over a table: its deepest last paragraph. At the first paragraph: stay.
  TZEQLogPara* prev = FPara->Prev();
  if (!prev) return;
  FPara = prev;
  // The lower limit of 1 keeps the position legal if the paragraph reports an end below 1.
  FCharPos = std::max(1, prev->EndOfParaPos());
  FParaChanged = true;
}

void TZEQLogPos::MoveEndOfPara() {
  FParaChanged = false;
  if (FPara) FCharPos = std::max(1, EndOfParaPos());
}

void TZEQLogPos::MoveBeginningOfPara() {
  FParaChanged = false;
  FCharPos = 1;
}

void TZEQLogPos::MoveEndOfDoc() {
  TZEQLogParaIterator* owner = Owner();
  TZEQLogPara* p = owner ? owner->LastPara() : nullptr;
  if (!p) return;  // an empty flow: stay
  FParaChanged = p != FPara;
  FPara = p;
  // The place just after the text: a length of 3 gives 4, an empty paragraph gives 1.
  FCharPos = p->Len() > 0 ? p->Len() + 1 : 1;
}

void TZEQLogPos::MoveBeginningOfDoc() {
  TZEQLogParaIterator* owner = Owner();
  TZEQLogPara* p = owner ? owner->FirstPara() : nullptr;
  if (!p) return;
  FParaChanged = p != FPara;
  FPara = p;
  FCharPos = 1;
}

// Past the last paragraph FPara becomes null, which lets a caller's loop end; MoveParaPrev instead
// stays where it is at the first one.
void TZEQLogPos::MoveParaNext() {
  if (!Valid()) {
    FPara = nullptr;
    return;
  }
  FPara = FPara->Next();
  FCharPos = 1;
}

void TZEQLogPos::MoveParaPrev() {
  if (!Valid()) return;
  TZEQLogPara* p = FPara->Prev();
  if (!p) return;  // the first paragraph: stay
  FPara = p;
  FCharPos = std::max(1, p->EndOfParaPos());
}

// Steps like MovePosNext but reports success through its result and leaves FParaChanged alone; the
// word movements rely on that result to end their loops.
bool TZEQLogPos::MoveCharNext() {
  if (!FPara) return false;
  if (FCharPos < EndOfParaPos()) {
    ++FCharPos;
    return true;
  }
  TZEQLogPara* next = FPara->Next();
  if (!next) return false;  // the end of the flow: stay
  FPara = next;
  FCharPos = 1;
  return true;
}

bool TZEQLogPos::MoveCharPrev() {
  if (!FPara) return false;
  if (FCharPos > 1) {
    --FCharPos;
    return true;
  }
  TZEQLogPara* prev = FPara->Prev();
  if (!prev) return false;  // the start of the flow: stay
  FPara = prev;
  FCharPos = std::max(1, prev->EndOfParaPos());
  return true;
}

void TZEQLogPos::MoveCellNext() {
  if (!FPara || !FPara->Cell()) return;
  if (TZEQLogPara* p = FPara->Iterator()->NextPara(FPara)) FPara = p;
  // Applied even when no further paragraph was found, so the call then goes to the start of the
  // current one.
  FCharPos = 1;
}

void TZEQLogPos::MoveCellPrev() {
  if (!FPara || !FPara->Cell()) return;
  if (TZEQLogPara* p = FPara->Iterator()->PrevPara(FPara)) FPara = p;
  FCharPos = 1;
}

void TZEQLogPos::MoveCellDown() {
  if (!FPara || !FPara->Cell()) return;
  TZEQLogPara* p = nullptr;
  // The cell below is preferred; without one the search goes on from the last paragraph of this
  // cell, so that the cell's remaining paragraphs are not visited.
  if (TZEQTableCell* c = FPara->Cell()->NextCellDown()) p = c->FirstPara();
  else p = FPara->Cell()->NextParaDown(FPara->Cell()->LastPara());
  if (p) FPara = p;
  FCharPos = 1;
}

void TZEQLogPos::MoveCellUp() {
  if (!FPara || !FPara->Cell()) return;
  TZEQLogPara* p = nullptr;
  if (TZEQTableCell* c = FPara->Cell()->NextCellUp()) p = c->FirstPara();
  else p = FPara->Cell()->PrevParaUp(FPara);
  if (p) FPara = p;
  FCharPos = 1;
}

void TZEQLogPos::MoveCellLeft() {
  if (!FPara || !FPara->Cell()) return;
  TZEQLogPara* p = nullptr;
  // Enters the left cell at its last paragraph, whereas the move to the right enters at the first.
  if (TZEQTableCell* c = FPara->Cell()->NextCellLeft()) p = c->LastPara();
  else p = FPara->Cell()->PrevPara(FPara);
  if (p) FPara = p;
  FCharPos = 1;
}

void TZEQLogPos::MoveCellRight() {
  if (!FPara || !FPara->Cell()) return;
  TZEQLogPara* p = nullptr;
  if (TZEQTableCell* c = FPara->Cell()->NextCellRight()) p = c->FirstPara();
  else p = FPara->Cell()->NextPara(FPara);
  if (p) FPara = p;
  FCharPos = 1;
}

namespace {
// A word character: neither white space nor a word separator.
bool IsWordType(TZEQCharType T) { return T == actNotPunctuation || T == actAny; }
}  // namespace

// In "ab, cd" a start at 1 ends at 5, on the "c". The result tells that the position is valid, not
// that another word was found: at the end of the flow it can rest on the paragraph mark.
bool TZEQLogPos::MoveWordNext() {
  if (!Valid() || IsAtEndOfDoc()) return false;
  // Over the rest of this word (the paragraph mark ends it), then over what
  // separates it from the next one.
  while (IsWordType(CharType()) && MoveCharNext()) {
  }
  while (Valid() && !IsWordType(CharType()) && !IsAtEndOfDoc() && MoveCharNext()) {
  }
  return Valid();
}

bool TZEQLogPos::MoveWordPrev() {
  if (!Valid() || IsAtBeginningOfDoc()) return false;
  // Stepping back first lets a call made at the start of a word reach the previous one. In "ab,
  // cd" position 6 goes to 5, and 5 goes over the separators to 2 and then to 1.
  MoveCharPrev();
  while (Valid() && !IsWordType(CharType()) && !IsAtBeginningOfDoc() && MoveCharPrev()) {
  }
  while (Valid() && FCharPos > 1 && IsWordType(CharTypeOf(FPara->CharAtPos(FCharPos - 1)))) --FCharPos;
  return Valid();
}

// Stops just after the word's last character and stays in the paragraph: in "cat" it goes from 1
// to 4. The result is false when the position did not move.
bool TZEQLogPos::MoveWordEnd() {
  const int32_t was = FCharPos;
  if (Valid() && !IsAtEndOfDoc() && IsWordType(CharType()))
    while (Valid() && FCharPos < EndOfParaPos() && IsWordType(CharType())) ++FCharPos;
  return FCharPos != was;
}

bool TZEQLogPos::MoveStartOfCharType(TZEQCharType ACharType) {
  if (!Valid()) return false;
  for (;;) {
    // The search works on a copy, so FCharPos takes a new value from it just on a hit.
    int32_t cp = FCharPos;
    if (FPara->FindFirstCharOfCharType(ACharType, cp)) {
      FCharPos = cp;
      return true;
    }
    TZEQLogPara* next = FPara->Next();
    if (!next) return false;  // the flow ends: stay
    FPara = next;
    FCharPos = 1;
  }
}

bool TZEQLogPos::MoveEndOfCharType(TZEQCharType ACharType) {
  if (!Valid()) return false;
  for (;;) {
    int32_t cp = FCharPos;
    if (FPara->FindLastCharOfCharType(ACharType, cp) && FPara->CharTypeAtPos(cp) != actInvalid) {
      FCharPos = cp;
      return true;
    }
    TZEQLogPara* prev = FPara->Prev();
    if (!prev) return false;
    FPara = prev;
    // Begins one before the end position, so the paragraph mark of an earlier paragraph is left
    // out: an end of 6 starts the search at 5.
    FCharPos = std::max(1, prev->EndOfParaPos() - 1);
  }
}

// ---- tracked changes and editable ranges ----

template <class F>
bool TZEQLogPos::StepRuns(bool AForward, F&& AHit) {
  // Offers the runs after or before the current one to AHit, not the current one itself. AHit must
  // set FCharPos when it accepts a run; FPara is still the old paragraph at that time and is
  // updated afterwards.
  if (!Valid()) return false;
  TZEQLogPara* startPara = FPara;
  TZEQLogPara* p = FPara;
  TZEQCharRun* r = CharRun();
  // Without a current run, -1 makes a forward walk begin at run 0 and a backward walk go on to the
  // previous paragraph.
  int32_t i = r ? r->Index() : -1;
  for (;;) {
    i += AForward ? 1 : -1;
    while (p && (i < 0 || i >= p->Count())) {
      p = AForward ? p->Next() : p->Prev();
      if (p) i = AForward ? 0 : p->Count() - 1;  // a paragraph without runs is stepped over
    }
    if (!p) {
      // A walk without a hit leaves the position in the paragraph where it started.
      FPara = startPara;
      return false;
    }
    if (AHit(p->GetItems(i))) {
      FPara = p;
      return true;
    }
  }
}

bool TZEQLogPos::MoveRevisionNext() {
  return StepRuns(true, [this](TZEQCharRun* ACR) {
    if (!ACR->HasEnabledRevision()) return false;
    FCharPos = ACR->StartPos();
    return true;
  });
}

bool TZEQLogPos::MoveRevisionPrev() {
  return StepRuns(false, [this](TZEQCharRun* ACR) {
    if (!ACR->HasEnabledRevision()) return false;
    // Going back lands at the end of the changed run, going forward at its start.
    FCharPos = ACR->EndPos();
    return true;
  });
}

bool TZEQLogPos::MoveRevisionBeginning() {
  if (!Valid()) return false;
  TZEQCharRun* r = CharRun();
  if (!r || !r->Revision()) return false;
  // Neighbouring runs with the same revision id count as one change. For ids 4, 7, 7 with the
  // position in the last run, the walk stops at the first 7.
  const int32_t id = r->Revision()->Id;
  while (r->Prev() && r->Prev()->Revision() && r->Prev()->Revision()->Id == id) r = r->Prev();
  FCharPos = std::max(1, r->StartPos());
  return true;
}

bool TZEQLogPos::MoveRevisionEnd() {
  if (!Valid()) return false;
  TZEQCharRun* r = CharRun();
  if (!r || !r->Revision()) return false;
  const int32_t id = r->Revision()->Id;
  while (r->Next() && r->Next()->Revision() && r->Next()->Revision()->Id == id) r = r->Next();
  // FPara stays as it is, so the runs walked over have to belong to the current paragraph.
  FCharPos = r->EndPos();
  return true;
}

namespace {
// True for the opening mark of a permission range or complex field. The type test must come first,
// as it is what makes the cast below valid.
bool IsEditStart(const TZEQCharRun* ACR) {
  if (ACR->Type_() != acrtLinked) return false;
  const auto* l = static_cast<const TZEQCharRunLinked*>(ACR);
  return l->Position() == acrlpFirst && (l->LinkedType() == acrltPermission || l->LinkedType() == acrltComplexField);
}
}  // namespace

bool TZEQLogPos::MoveEditNext() {
  return StepRuns(true, [this](TZEQCharRun* ACR) {
    // Going forward, a text run that is not read-only is a stop as well; MoveEditPrev accepts
    // opening marks alone.
    if (!IsEditStart(ACR) && !(ACR->Type_() == acrtText && !ACR->ReadOnly())) return false;
    FCharPos = std::max(1, ACR->StartPos());
    return true;
  });
}

bool TZEQLogPos::MoveEditPrev() {
  return StepRuns(false, [this](TZEQCharRun* ACR) {
    if (!IsEditStart(ACR)) return false;
    FCharPos = std::max(1, ACR->StartPos());
    return true;
  });
}
