// Editing between two positions of a flow: deleting across paragraphs,
// splitting and joining paragraphs, pasting, formatting ranges and the
// table-of-contents builders.
//
// A deletion takes its first position and not its last, across paragraphs
// as within one: from (abc, 2) to (def, 3) it removes b, c and the mark
// between, and d, e; the paragraphs join to "af". (Ending at (def, 2)
// leaves "aef".) So a range keeps one meaning, whether it spans one
// paragraph or two, and a selection deletes what it covers.
#include <algorithm>

#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogparas.h"
#include "model/zeqlogpos.h"
#include "model/zeqlogselection.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

bool ProtectionOn(const TZEQRootData* ARoot) {
  return ARoot && ARoot->DOP && ARoot->DOP->Protection().Enforcement;
}

// The two positions in flow order; false when they are not comparable.
bool Ordered(const TZEQLogPos& A, const TZEQLogPos& B, TZEQLogPos& AFirst, TZEQLogPos& ALast) {
  if (!A.Para() || !B.Para()) return false;
  TZEQPosCompareData d;
  const int32_t c = A.Compare(B, &d);
  if (d.CompareRes == apcrNotComparable) return false;
  AFirst = c >= 0 ? A : B;
  ALast = c >= 0 ? B : A;
  return true;
}

// Every paragraph from AFirst to ALast in flow order, tables walked through.
// The walk stops once it is past ALast (a cell covered by a merge is never
// stepped into, so ALast may not be met).
template <class F>
void WalkParas(TZEQLogPara* AFirst, TZEQLogPara* ALast, F&& AVisit) {
  const TZEQLogPos last(ALast, 1);
  for (TZEQLogPara* p = AFirst; p; p = p->Next()) {
    if (p != ALast && p != AFirst && TZEQLogPos(p, 1).Compare(last) < 0) return;
    AVisit(p);
    if (p == ALast) return;
  }
}

}  // namespace

// ---- deleting -------------------------------------------------------------------------

void TZEQLogParas::DeleteText(const TZEQLogPos& AFirstPos, const TZEQLogPos& ALastPos,
                              const TZEQRevisionData* ARevision) {
  TZEQLogPos start, end;
  DeleteText(AFirstPos, ALastPos, ARevision, start, end);
}

void TZEQLogParas::DeleteText(const TZEQLogPos& AFirstPos, const TZEQLogPos& ALastPos,
                              const TZEQRevisionData* ARevision, TZEQLogPos& AStart, TZEQLogPos& AEnd) {
  TZEQTextBoxHold hold(this);  // the boxes' sub-documents go together, at the end
  TZEQLogPos first, last;
  if (!Ordered(AFirstPos, ALastPos, first, last)) {
    AStart.Assign(AFirstPos);
    AEnd.Assign(ALastPos);
    return;
  }
  AStart.Assign(first);
  AEnd.Assign(ARevision ? last : first);
  if (first.Equal(last)) return;
  TZEQLogPara* p1 = first.Para();
  TZEQLogPara* p2 = last.Para();
  if (p1 == p2) {
    p1->DeleteText(first.CharPos(), last.CharPos(), ARevision);
    if (p1->Count() == 0) p1->AppendTextUncond(nullptr, u"");
    return;
  }
  TZEQLogParas* list = p1->Paras();
  if (list != p2->Paras()) {
    // The ends lie in different lists (a table cell and what is around
    // it): the text goes, the structure stays.
    WalkParas(p1, p2, [&](TZEQLogPara* p) {
      const int32_t from = p == p1 ? first.CharPos() : 1;
      const int32_t to = p == p2 ? last.CharPos() : p->EndOfParaPos();
      p->DeleteText(from, to, ARevision);
      if (p->Count() == 0) p->AppendTextUncond(nullptr, u"");
    });
    if (!ARevision) AEnd.Assign(p2);
    return;
  }
  const int32_t i1 = list->IndexOf(p1), i2 = list->IndexOf(p2);
  if (!ARevision) {
    // The items between go in one pass: one at a time would move the rest
    // of the list once per item.
    if (i2 - i1 > 1) {
      int32_t at = 0;
      list->DeleteIf([&at, i1, i2](const TZEQIndexObject&) {
        const int32_t i = at++;
        return i > i1 && i < i2;
      });
    }
  } else {
    for (int32_t i = i2 - 1; i > i1; --i) {
      TZEQLogParaItem* it = list->GetItems(i);
      if (it->Type_() == alptPara) static_cast<TZEQLogPara*>(it)->ApplyRevision(*ARevision);
      else static_cast<TZEQTable*>(it)->ApplyRevision(*ARevision);  // a tracked deletion covers tables too
    }
  }
  bool merge = ARevision == nullptr;
  bool firstLost = false;
  if (!(first.CPIsAtEOP() && p1->HasText())) {
    p1->DeleteText(first.CharPos(), p1->EndOfParaPos(), ARevision);
    if (p1->Count() == 0) {
      list->Delete(list->IndexOf(p1));
      p1 = nullptr;
      firstLost = true;
      merge = false;
    }
  }
  if (last.CharPos() > 1) {
    p2->DeleteText(1, last.CharPos(), ARevision);
    // Emptied, it still joins: the paragraph mark between the two was in the range.
    if (p2->Count() == 0) p2->AppendTextUncond(nullptr, u"");
  }
  if (firstLost) {
    p1 = p2;
    AStart.Assign(p2);
    if (!ARevision) AEnd.Assign(p2);
  }
  if (merge && p1 && p1 != p2) {
    const int32_t joint = std::max(1, p1->EndOfParaPos());
    AStart.Assign(p1, std::min(first.CharPos(), joint));
    AEnd.Assign(p1, joint);
    list->MergeNext(list->IndexOf(p1));
  }
  if (list->Count() == 0) list->AppendPara()->AppendTextUncond(nullptr, u"");
}

void TZEQLogParas::DeleteText(const TZEQLogSelection& ASelection, const TZEQRevisionData* ARevision) {
  DeleteText(ASelection.FirstPos(), ASelection.LastPos(), ARevision);
}

// ---- splitting and joining ----------------------------------------------------------------

TZEQLogPara* TZEQLogParas::SplitAtPos(const TZEQLogPos& APos) {
  TZEQLogPara* para = APos.Para();
  if (!para) return nullptr;
  TZEQLogParas* list = para->Paras();
  if (list != this) return list->SplitAtPos(APos);
  if (ProtectionOn(FRootManager)) {
    const TZEQCharRun* r = para->Runs()->FindAbsolute(APos.CharPos(), false);
    if (r && r->ReadOnlyActive()) return para;
  }
  const int32_t index = IndexOf(para);
  if (APos.CharPos() >= para->EndOfParaPos() || Count() == 0) return _Insert(index + 1, para, u"");
  if (APos.CharPos() <= 1) return _Insert(index, para, u"");
  const int32_t at = para->BoundaryIndex(APos.CharPos());
  auto np = NewPara();
  TZEQLogPara* q = np.get();
  TZEQIndexObjectList::Insert(index + 1, std::move(np));
  q->CheckNumbering();
  para->Runs()->Move(at, *q->Runs());
  q->AnchorRunBoxes(0);
  para->Runs()->UpdatePositions(0);
  q->Runs()->UpdatePositions(0);
  q->PAPX()->Merge(para->PAPX());
  if (para->TabStops()) q->PAPX()->AddTabStops(FRootManager->DOP)->Assign(*para->TabStops());
  // The section break stands at the paragraph mark, which now ends the new paragraph.
  if (para->SEP()) q->SetSEP(para->ReleaseSEP());
  para->Edited();
  q->Edited();
  return q;
}

void TZEQLogParas::MergeNext(int32_t Index) {
  if (Index < 0 || Index + 1 >= Count()) return;
  if (GetItems(Index)->Type_() != alptPara || GetItems(Index + 1)->Type_() != alptPara) return;
  TZEQLogPara* a = GetParas(Index);
  TZEQLogPara* b = GetParas(Index + 1);
  // The second one's floating graphics and their boxes follow the first's.
  a->TakeGraphics(*b);
  const int32_t joint = a->Count();
  b->Runs()->Move(0, *a->Runs());
  a->AnchorRunBoxes(joint);
  a->Runs()->UpdatePositions(0);
  if (joint > 0 && joint < a->Count()) a->Runs()->Combine(a->GetItems(joint - 1), a->GetItems(joint));
  // The joined paragraph ends with the second one's mark and keeps its section break.
  if (b->SEP() && !a->SEP()) a->SetSEP(b->ReleaseSEP());
  Delete(Index + 1);
  a->Edited();
}

// ---- pasting and inserting ----------------------------------------------------------------

TZEQTable* TZEQLogParas::Insert(const TZEQLogPos& ALogPos, const TZEQTable& ATable) {
  TZEQLogPara* para = ALogPos.Para();
  if (!para) return nullptr;
  TZEQLogPara* p = ALogPos.CPIsAtBOP() ? para : SplitAtPos(ALogPos);
  TZEQLogParas* list = p->Paras();
  TZEQTable* t = list->InsertTable(list->IndexOf(p));
  t->Assign(ATable, true);
  return t;
}

void TZEQLogParas::Insert(const TZEQLogPos& ALogPos, const TZEQLogParas& AParas) {
  if (AParas.Count() == 0 || !ALogPos.Para()) return;
  TZEQLogPos p = ALogPos;
  const TZEQLogParaItem* tail = AParas._Last();
  const bool tailWhole = tail->Type_() == alptPara && static_cast<const TZEQLogPara*>(tail)->Pilcrow();
  const int32_t n = tailWhole ? AParas.Count() : AParas.Count() - 1;
  // The pasted paragraph's text comes with its boxes' text; the graphics
  // follow those the target holds already.
  auto fill = [](TZEQLogPara& ATarget, const TZEQLogPara& ASrc) {
    ATarget.AssignProps(ASrc);
    ATarget.AssignGraphics(ASrc, true, true);
    ATarget.Append(ASrc);
    if (ATarget.Count() == 0) ATarget.AppendTextUncond(nullptr, u"");
    ATarget.CombineCharRuns();
  };
  // Whole paragraphs before the position's paragraph go in together: one
  // at a time would move the rest of the list once per paragraph.
  std::vector<std::unique_ptr<TZEQIndexObject>> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    std::vector<TZEQLogPara*> added;
    for (const auto& q : pending) added.push_back(static_cast<TZEQLogPara*>(q.get()));
    TZEQLogParas* list = p.Para()->Paras();
    list->InsertAll(list->IndexOf(p.Para()), std::move(pending));
    pending.clear();
    for (TZEQLogPara* q : added) q->Edited();
  };
  for (int32_t i = 0; i < n; ++i) {
    const TZEQLogParaItem* it = AParas.GetItems(i);
    if (it->Type_() == alptTable) {
      flush();
      Insert(p, *static_cast<const TZEQTable*>(it));
      continue;
    }
    const auto& src = *static_cast<const TZEQLogPara*>(it);
    if (p.CPIsAtBOP()) {
      std::unique_ptr<TZEQLogPara> q = p.Para()->Paras()->NewPara();
      fill(*q, src);
      pending.push_back(std::move(q));
      continue;
    }
    TZEQLogPara* right = SplitAtPos(p);
    TZEQLogPara* target = p.Para();
    p.Assign(right);
    fill(*target, src);
    target->Edited();
  }
  flush();
  if (tailWhole) return;
  if (tail->Type_() == alptTable) {
    Insert(p, *static_cast<const TZEQTable*>(tail));
    return;
  }
  // The last paragraph's text joins the position's paragraph, with its
  // floating graphics and their boxes' text.
  const auto& src = *static_cast<const TZEQLogPara*>(tail);
  p.Para()->AssignGraphics(src, true, true);
  if (src.Count() == 0) return;
  TZEQCharRuns copies(FRootManager);
  copies.Append(*src.Runs());
  p.Para()->CopyRunBoxes(copies, 0, *src.Runs());
  p.Para()->InsertCharRuns(p.CharPos(), copies);
  p.Para()->Runs()->UpdatePositions(0);
  p.Para()->CombineCharRuns();
}

void TZEQLogParas::InsertPageBreak(const TZEQLogPos& APos) {
  if (!APos.Para()) return;
  TZEQLogPara* p = APos.Para();
  // At the beginning the split puts a new paragraph before: the break ends
  // that one, ahead of the text.
  if (!APos.CPIsAtEOP()) {
    const bool atBop = APos.CPIsAtBOP();
    TZEQLogPara* q = SplitAtPos(APos);
    if (atBop && q) p = q;
  }
  p->AppendBreak(acrbtPageBreak);
  p->Edited();
}

TZEQTable* TZEQLogParas::InsertTableAtPos(const TZEQLogPos& APos) {
  TZEQLogPara* para = APos.Para();
  if (!para) return nullptr;
  TZEQLogParas* list = para->Paras();
  if (APos.CPIsAtEOP() || list->Count() == 0) return list->InsertTable(list->IndexOf(para) + 1);
  if (APos.CPIsAtBOP()) return list->InsertTable(list->IndexOf(para));
  return nullptr;
}

// ---- formatting ---------------------------------------------------------------------------

void TZEQLogParas::FormatAll(const TZEQCHPX* ACHPX) {
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->FormatAll(ACHPX);
}

void TZEQLogParas::FormatRange(const TZEQCHPX* ACHPX, const TZEQLogPos& APos1, const TZEQLogPos& APos2) {
  TZEQLogPos a, b;
  if (!Ordered(APos1, APos2, a, b)) return;
  TZEQLogPara* p1 = a.Para();
  TZEQLogPara* p2 = b.Para();
  if (p1 == p2) {
    if (a.CPIsAtBOP() && b.CharPos() >= p1->EndOfParaPos() && a.CharPos() < b.CharPos()) p1->FormatAll(ACHPX);
    else p1->FormatRange(ACHPX, a.CharPos(), b.CharPos());
    return;
  }
  WalkParas(p1, p2, [&](TZEQLogPara* p) {
    const int32_t from = p == p1 ? a.CharPos() : 1;
    const int32_t to = p == p2 ? b.CharPos() : p->EndOfParaPos();
    if (from <= 1 && to >= p->EndOfParaPos()) p->FormatAll(ACHPX);
    else if (from < to) p->FormatRange(ACHPX, from, to);
  });
}

void TZEQLogParas::FormatRangeUncond(const TZEQCHPX* ACHPX, const TZEQLogPos& APos1, const TZEQLogPos& APos2) {
  TZEQLogPos a, b;
  if (!Ordered(APos1, APos2, a, b)) return;
  TZEQLogPara* p1 = a.Para();
  TZEQLogPara* p2 = b.Para();
  // The range is [a, b): its last character, at b - 1, is formatted too.
  WalkParas(p1, p2, [&](TZEQLogPara* p) {
    const int32_t from = p == p1 ? a.CharPos() : 1;
    const int32_t to = p == p2 ? b.CharPos() : p->EndOfParaPos();
    if (from <= 1 && to >= p->EndOfParaPos()) p->FormatAllUncond(ACHPX);
    else if (from < to) p->FormatRangeUncond(ACHPX, from, to);
  });
}

void TZEQLogParas::ToggleFormat(TZEQChpId Id, const TZEQLogPos& APos1, const TZEQLogPos& APos2) {
  if (!APos1.Para()) return;
  const TZEQCHPX* c = APos1.Para()->CHPXAtPos(APos1.CharPos());
  TZEQCHPX temp(FRootManager->MasterCHP());
  if (Id == zqciUnderline) {
    temp.SetUnderline(!c || c->Underline() == zqcuNone ? zqcuSingle : zqcuNone);
  } else if (temp.IsBooleanId(Id)) {
    temp.SetChpxAsBoolean(Id, c ? !c->GetChpxAsBoolean(Id) : true);
  } else {
    return;
  }
  FormatRange(&temp, APos1, APos2);
}

void TZEQLogParas::ApplyParaFormat(const TZEQPAPX* APAPX, TZEQLogPara* APara1, TZEQLogPara* APara2) {
  if (!APAPX || !APara1 || !APara2) return;
  TZEQLogPos a(APara1, 1), b(APara2, 1), first, last;
  if (!Ordered(a, b, first, last)) return;
  WalkParas(first.Para(), last.Para(), [&](TZEQLogPara* p) {
    p->PAPX()->Merge(APAPX);
    p->FireDirty();
  });
}

// ---- tables of contents -------------------------------------------------------------------

TZEQLogPara* TZEQLogParas::AddTOCItem(std::u16string_view AStyle, std::u16string_view AText) {
  TZEQLogPara* p = AppendPara();
  TZEQStyles* styles = FRootManager->Styles();
  p->PAPX()->SetStyle(styles ? styles->FindOfType(AStyle, astPara) : nullptr);
  p->Runs()->AddTOCItem(AText);
  p->Runs()->UpdatePositions(0);
  return p;
}

TZEQLogPara* TZEQLogParas::AddTOCReference(TZEQLogPara* ATOCPara, std::u16string_view AStyle,
                                           std::u16string_view AText) {
  if (!ATOCPara) return nullptr;
  TZEQCharRunInstrText* instr = ATOCPara->Runs()->FindInstrText(u" PAGEREF");
  if (!instr) return nullptr;
  TZEQLogPara* prev = Count() > 0 ? Last() : nullptr;
  TZEQStyles* styles = FRootManager->Styles();
  TZEQLogPara* p = AppendPara();
  p->PAPX()->SetStyle(styles ? styles->FindOfType(AStyle, astPara) : nullptr);
  p->AppendBookmark(instr->InstrId(), AText);
  TZEQLogPara* after = AppendPara();
  zeq::IPropStyle* st = prev ? prev->PAPX()->Style() : nullptr;
  after->PAPX()->SetStyle(st ? st : (styles ? styles->FindOfType(u"Normal", astPara) : nullptr));
  return after;
}
