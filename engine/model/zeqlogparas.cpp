/*
 * Holds text as a nested structure: a list owns paragraphs and tables, a table owns rows of cells,
 * and a cell owns a list of its own. Whole-flow work therefore recurses into cells, while the
 * paragraph walks climb from a list through its cell to the table around it. Runs, properties and
 * rarer parts of a paragraph are made on first use. Run positions start at 1 and must be brought
 * up to date after runs are added. Changes travel from the paragraph to its list, then to the
 * list's handler or, in a cell, to the row. Copies also recreate the text of the boxes that
 * graphics carry.
 */
#include "model/zeqlogparas.h"

#include <algorithm>
#include <new>

#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogparaswalkers.h"
#include "model/zeqlogpos.h"
#include "model/zeqstyles.h"

namespace {

// The largest int32_t, passed as the end of a range that runs to the end of a run or a paragraph
// whatever its length.
constexpr int32_t MaxPos = 2147483647;

// The runs' Text with the placeholder characters of atoms.
bool IsTextKind(TZEQCharRunType AType) {
  // Tabs, breaks, field characters, linked runs and instruction text are missing from this list,
  // so HasText does not count them as text.
  return AType == acrtText || AType == acrtGraphic || AType == acrtPicture || AType == acrtHyperlink ||
         AType == acrtSimpleField || AType == acrtFootnote || AType == acrtFootnoteRef;
}

// An item read as a paragraph: the paragraph itself, a table's first one.
TZEQLogPara* AsFirstPara(TZEQLogParaItem* AItem) {
  // An item that is not alptPara is cast to a table without a further test, here and in much of
  // the code below. A third kind of item would need a case in these places. A table can still
  // answer null, which is why the callers loop on.
  if (!AItem) return nullptr;
  if (AItem->Type_() == alptPara) return static_cast<TZEQLogPara*>(AItem);
  return static_cast<TZEQTable*>(AItem)->FirstPara();
}

// The same, but a table gives its deepest last paragraph.
TZEQLogPara* AsLastPara(TZEQLogParaItem* AItem) {
  if (!AItem) return nullptr;
  if (AItem->Type_() == alptPara) return static_cast<TZEQLogPara*>(AItem);
  return static_cast<TZEQTable*>(AItem)->LastPara();
}

// The neighbour in the same list, never one from an outer or inner list. The test i >= 0 matters:
// for an item that is not found, i + 1 could name item 0 and a walk would start over.
TZEQLogParaItem* ItemAfter(const TZEQLogParaItem* AItem) {
  TZEQLogParas* l = AItem->Paras();
  const int32_t i = l->IndexOf(AItem);
  return i >= 0 && i + 1 < l->Count() ? l->GetItems(i + 1) : nullptr;
}

// The last item for which null comes back is item 0; a failed IndexOf ends up in the same branch.
TZEQLogParaItem* ItemBefore(const TZEQLogParaItem* AItem) {
  TZEQLogParas* l = AItem->Paras();
  const int32_t i = l->IndexOf(AItem);
  return i > 0 ? l->GetItems(i - 1) : nullptr;
}

// The first paragraph of AItem and the items after it: a table without
// rows has none and is stepped over.
TZEQLogPara* FirstParaFrom(TZEQLogParaItem* AItem) {
  // ItemAfter looks the index up again on each turn, so the walk stays within the list AItem
  // belongs to and ends at that list's end.
  for (; AItem; AItem = ItemAfter(AItem))
    if (TZEQLogPara* p = AsFirstPara(AItem)) return p;
  return nullptr;
}

// The same backwards: the last paragraph of AItem and the items before it.
TZEQLogPara* LastParaUpTo(TZEQLogParaItem* AItem) {
  for (; AItem; AItem = ItemBefore(AItem))
    if (TZEQLogPara* p = AsLastPara(AItem)) return p;
  return nullptr;
}

}  // namespace

// ---- item base -------------------------------------------------------------------------

TZEQCHPX* TZEQLogParaItem::TempCHPX() const { return FParas->RootData()->TempCHPX(); }
TZEQPAPX* TZEQLogParaItem::TempPAPX() const { return FParas->RootData()->TempPAPX(); }

std::u16string TZEQLogParaItem::PlainText() const {
  std::u16string s;
  // The hint sets only the capacity. A wrong hint costs time or memory, not text.
  s.reserve(PlainTextSizeHint());
  AppendPlainTextTo(s);
  return s;
}

// ---- paragraph ---------------------------------------------------------------------------

TZEQLogPara::TZEQLogPara(TZEQLogParas* AOwner) : TZEQLogParaItem(AOwner) {
  TZEQRootData* root = AOwner->RootData();
  // The master's hook may give a new list an item; a list it leaves empty
  // is not kept (one made later is the same empty list), so it is tried on
  // one of the stack first.
  TZEQPAP* master = root->MasterPAP();
  if (master && master->OnCreatePAPX) {
    TZEQPAPX made(master);
    // Character properties and RTL are tested apart from Count(), so a list the hook gave nothing
    // but one of these is kept as well.
    if (made.Count() != 0 || made.CHPX() || made.RTL) FPAPX = std::make_unique<TZEQPAPX>(std::move(made));
  }
  // The list is told while the paragraph is still outside it: NewPara constructs first and Add or
  // Insert follows. A handler of OnDirtyPara must not count on the paragraph having an index.
  FireDirty();
}

TZEQLogParaIterator* TZEQLogPara::Iterator() const { return FParas ? FParas->Iterator() : nullptr; }

TZEQPAPX* TZEQLogPara::MakePAPX() const {
  // TNoHook keeps the master's hook from running a second time, since the constructor has already
  // tried it. The method is const because reading PAPX() can be what makes the list.
  FPAPX = std::make_unique<TZEQPAPX>(FParas->RootData()->MasterPAP(), TZEQPAPX::TNoHook{});
  return FPAPX.get();
}

// The list has taken the paragraph out (and handed its section on) before
// this runs; the runs are freed without events.
TZEQLogPara::~TZEQLogPara() {
  // The members are destroyed after this body, so switching the flag off here is early enough to
  // keep the dying runs from calling back into a half-destroyed paragraph.
  if (FCharRuns) FCharRuns->FTellsPara = false;
}

// The empty run is put in before the events are wired: it was counted (and
// its change told) when AppendEmptyRun left it.
TZEQCharRuns* TZEQLogPara::MakeRuns() const {
  TZEQRootData* root = FParas->RootData();
  auto runs = std::make_unique<TZEQCharRuns>(root);
  auto* self = const_cast<TZEQLogPara*>(this);
  runs->SetPara(self);
  // FEmptyRun stands for one empty run that was appended before there was a list. It is turned
  // into a real run here and the flag is dropped, so the run is not counted twice.
  if (FEmptyRun) runs->Add();
  FEmptyRun = false;
  // Run deletions are reported to the root only if a handler is set at the moment the list is
  // made.
  runs->FTellsRoot = bool(root->DeleteCREvent);
  runs->FTellsPara = true;
  FCharRuns = std::move(runs);
  return FCharRuns.get();
}

void TZEQLogPara::AppendEmptyRun() {
  // A first empty run costs just a flag. A second call finds the flag set, so Runs() makes the
  // list with the pending run and Add puts another behind it: two calls, two runs.
  if (FCharRuns || FEmptyRun) {
    Runs()->Add();
    return;
  }
  FEmptyRun = true;
  // What the new run tells its list.
  FireDirty();
}

void TZEQLogPara::RunChanged(TZEQCharRun* ACR, TZEQCharRunChange AChange) {
  if (FParas && FParas->OnParaChange) FParas->OnParaChange(this, ACR, AChange);
}

void TZEQLogPara::FireDirty() {
  if (FParas) FParas->NotifyDirty(this);
}

TZEQRootData* TZEQLogPara::RootData() const { return FParas->RootData(); }

void TZEQLogPara::Clear() {
  // The test avoids making a list merely to clear it. A pending empty run is dropped the same way,
  // by making the list and emptying it.
  if (FCharRuns || FEmptyRun) Runs()->Clear();
  if (FPAPX) FPAPX->Clear();
  // The TExtra object itself stays allocated and its contents go. Swapping with a temporary string
  // gives the memory back, which clear() need not do.
  if (!FExtra) return;
  FExtra->SEP.reset();
  FExtra->Frame.reset();
  FExtra->Graphics.reset();
  std::u16string().swap(FExtra->NumbText);
  std::u16string().swap(FExtra->Name);
}

// Takes ownership of AObj and returns a plain pointer to it that stays valid as long as the
// paragraph's list keeps the object. Null gives null and makes no list.
TZEQGraphicObj* TZEQLogPara::AddGraphic(std::unique_ptr<TZEQGraphicObj> AObj) {
  if (!AObj) return nullptr;
  std::unique_ptr<TZEQGraphicObjList>& graphics = Extra().Graphics;
  if (!graphics) {
    TZEQRootData* root = RootData();
    graphics = std::make_unique<TZEQGraphicObjList>(root ? root->Pictures() : nullptr,
                                                    root ? root->ShapeTypes() : nullptr);
    graphics->SetOwnsObjects(true);
  }
  AObj->SetOwner(this);
  // The unique_ptr lets go after Add has returned, so an Add that throws does not leak the object.
  graphics->Add(AObj.get());
  return AObj.release();
}

// One static empty string, so that a caller handing out a reference has something that outlives
// the call.
const std::u16string& TZEQLogPara::NoName() {
  static const std::u16string empty;
  return empty;
}

TZEQLogPara::TExtra::TExtra() = default;
TZEQLogPara::TExtra::~TExtra() = default;

TZEQLogPara::TExtra& TZEQLogPara::Extra() {
  // Made on the first write. A caller that only reads should test FExtra instead, or a plain
  // paragraph would grow this block for nothing.
  if (!FExtra) FExtra = std::make_unique<TExtra>();
  return *FExtra;
}

TZEQParaFrame* TZEQLogPara::AddFrame() {
  std::unique_ptr<TZEQParaFrame>& frame = Extra().Frame;
  // A frame that is already there is returned unchanged, unlike AddSEP, which replaces the old
  // object.
  if (!frame) frame = std::make_unique<TZEQParaFrame>();
  return frame.get();
}

// Takes the tab stops along with the runs. Other paragraph properties, the graphics and the
// section break stay.
void TZEQLogPara::ClearText() {
  if (FCharRuns || FEmptyRun) Runs()->Clear();
  RemoveTabStops();
}

void TZEQLogPara::AppendPlainTextTo(std::u16string& AOut) const {
  // Reads FCharRuns directly instead of through Runs(): a list that was never made stands for no
  // run or one empty run, and neither gives text.
  if (!FCharRuns) return;
  for (int32_t i = 0; i < FCharRuns->Count(); ++i) FCharRuns->GetItems(i)->AppendPlainTextTo(AOut);
}

size_t TZEQLogPara::PlainTextSizeHint() const {
  if (!FCharRuns) return 0;
  // Positions start at 1, so the last run's end less one is the number of positions: "hello" ends
  // at 6 and gives 5 + 8 = 13 units. The 8 is slack. The positions must be up to date for the hint
  // to be close.
  const TZEQCharRun* last = FCharRuns->Last();
  // Breaks give two units for their one position.
  return last ? size_t(uint32_t(last->EndPos() - 1)) + 8 : 0;
}

std::u16string TZEQLogPara::PlainText() const { return TZEQLogParaItem::PlainText(); }

std::u16string TZEQLogPara::FileText() const {
  std::u16string s;
  if (!FCharRuns) return s;
  for (int32_t i = 0; i < FCharRuns->Count(); ++i) {
    const TZEQCharRun* r = FCharRuns->GetItems(i);
    // Keeps plain text, hyperlink text and tabs. The other kinds of run, such as breaks, footnotes
    // and pictures, leave nothing behind, not even a placeholder.
    switch (r->Type_()) {
      case acrtText:
      case acrtHyperlink: s += r->Text(); break;
      case acrtTab: s += u'\t'; break;
      default: break;
    }
  }
  return s;
}

// Joins what Text() gives for each run, placeholder characters included. AppendPlainTextTo differs
// in that it asks the runs for their plain text, where a break can be longer than its one
// position.
std::u16string TZEQLogPara::Text() const {
  std::u16string s;
  for (int32_t i = 0; i < Runs()->Count(); ++i) s += Runs()->GetItems(i)->Text();
  return s;
}

void TZEQLogPara::SetPlainText(std::u16string_view AValue) {
  ClearText();
  Runs()->Add(AValue);
  // The new run has to be given its position before anything looks it up by position.
  Runs()->UpdatePositions(0);
}

// Both ends are inclusive. With "abcdef" at positions 1 to 6, the range 2 to 4 gives from = 1 and
// to = 3, so 4 - 1 = 3 characters are taken: "bcd". The offsets are 64-bit so that a position near
// the int32_t limit cannot overflow the subtraction or the + 1.
std::u16string TZEQLogPara::AsPlainText(int32_t ACharPos1, int32_t ACharPos2) const {
  const TZEQCharRun* r1 = Runs()->FindAbsolute(ACharPos1, false);
  const TZEQCharRun* r2 = Runs()->FindAbsolute(ACharPos2, false);
  if (!r1 || !r2 || ACharPos2 < ACharPos1) return {};
  std::u16string s;
  for (int32_t i = r1->Index(); i <= r2->Index(); ++i) {
    const TZEQCharRun* r = Runs()->GetItems(i);
    const std::u16string t = r->Text();
    const int64_t from = std::max<int64_t>(ACharPos1, r->StartPos()) - r->StartPos();
    const int64_t to = std::min<int64_t>(ACharPos2, r->LastPos()) - r->StartPos();
    // A run's text may be shorter than the positions it covers. Without the check on from, append
    // would throw std::out_of_range when the start lies beyond the text.
    if (to >= from && from < int64_t(t.size())) s.append(t, size_t(from), size_t(to - from + 1));
  }
  return s;
}

// The text in front of ACharPos, without the character at it. For "hello" starting at 1 and
// position 3, n is 2 and the result is "he"; AsPlainTextRight gives the rest, "llo".
std::u16string TZEQLogPara::AsPlainTextLeft(int32_t ACharPos) const {
  const TZEQCharRun* at = Runs()->FindAbsolute(ACharPos, false);
  if (!at) return {};
  std::u16string s;
  for (int32_t i = 0; i < at->Index(); ++i) Runs()->GetItems(i)->AppendPlainTextTo(s);
  const std::u16string t = at->PlainText();
  const int64_t n = int64_t(ACharPos) - at->StartPos();
  s.append(t, 0, size_t(std::clamp<int64_t>(n, 0, int64_t(t.size()))));
  return s;
}

std::u16string TZEQLogPara::AsPlainTextRight(int32_t ACharPos) const {
  const TZEQCharRun* at = Runs()->FindAbsolute(ACharPos, false);
  if (!at) return {};
  const std::u16string t = at->Text();
  // The run at the position is cut by Text(), where offsets match positions. The runs after it are
  // complete, so they can use the plain text form.
  const int64_t from = std::clamp<int64_t>(int64_t(ACharPos) - at->StartPos(), 0, int64_t(t.size()));
  std::u16string s = t.substr(size_t(from));
  for (int32_t i = at->Index() + 1; i < Runs()->Count(); ++i) Runs()->GetItems(i)->AppendPlainTextTo(s);
  return s;
}

// The pointer belongs to the last run and goes with it. Null means no runs or a last run without
// properties of its own.
TZEQCHPX* TZEQLogPara::LastCHPX() const {
  const TZEQCharRun* r = Runs()->Last();
  return r ? r->CHPX() : nullptr;
}

// The position behind the last character, where the paragraph mark sits: 4 for "abc". Zero tells
// that there are no runs, since real positions begin at 1.
int32_t TZEQLogPara::EndOfParaPos() const {
  const TZEQCharRun* r = Runs()->Last();
  return r ? r->EndPos() : 0;
}

int32_t TZEQLogPara::Len() const {
  // Because positions start at 1, the last position doubles as the length.
  const TZEQCharRun* r = Runs()->Last();
  return r ? r->LastPos() : 0;
}

bool TZEQLogPara::Empty() const {
  // Looks at no more than one run: a paragraph with two empty runs does not count as empty.
  return Count() == 0 || (Count() == 1 && CRFirst()->Text().empty());
}

bool TZEQLogPara::IsZeroLength() const {
  // A paragraph without runs answers false here though Empty() answers true. One run is required,
  // and it must be of a kind that takes no room in the text or have no text.
  if (Count() != 1) return false;
  const TZEQCharRun* r = CRFirst();
  const TZEQCharRunType t = r->Type_();
  return t == acrtBreak || t == acrtLinked || t == acrtFldChar || t == acrtInstrText || r->Text().empty();
}

bool TZEQLogPara::HasText() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQCharRun* r = GetItems(i);
    if (IsTextKind(r->Type_()) && r->Type_() != acrtFootnote && !r->Text().empty()) return true;
    if (r->Type_() == acrtFootnote && !r->Text().empty()) return true;
  }
  return false;
}

bool TZEQLogPara::HasPageBreak() const {
  // Tests the last run alone. A page break with further runs behind it is not reported.
  const TZEQCharRun* r = CRLast();
  return r && r->Type_() == acrtBreak && static_cast<const TZEQCharRunBreak*>(r)->BreakType() == acrbtPageBreak;
}

TZEQCHPX* TZEQLogPara::CHPXAtPos(int32_t CP) const {
  const TZEQCharRun* r = Runs()->FindAbsolute(CP, false);
  return r ? r->CHPX() : nullptr;
}

char16_t TZEQLogPara::CharAtPos(int32_t CP) const {
  const TZEQCharRun* r = Runs()->FindAbsolute(CP, false);
  // The end test is needed because FindAbsolute can return the last run for a position behind it.
  // Outside the text the answer is u'\r', standing for the paragraph mark; GetChar answers u'\0'
  // in the same cases.
  if (!r || CP >= EndOfParaPos()) return u'\r';
  const std::u16string t = r->Text();
  const int64_t p = int64_t(CP) - r->StartPos();
  return p >= 0 && p < int64_t(t.size()) ? t[size_t(p)] : u'\r';
}

char16_t TZEQLogPara::GetChar(int32_t P) const {
  const TZEQCharRun* r = Runs()->FindAbsolute(P, false);
  if (!r) return u'\0';
  const std::u16string t = r->Text();
  const int64_t p = int64_t(P) - r->StartPos();
  return p >= 0 && p < int64_t(t.size()) ? t[size_t(p)] : u'\0';
}

// ---- navigation ----

TZEQLogPara* TZEQLogPara::First() const {
  // The list's iterator decides what comes first, last or next. For a list in a cell that iterator
  // is the cell itself, so these calls end up in the TZEQTableCell methods near the end. Without
  // an iterator the answer is null.
  TZEQLogParaIterator* it = Iterator();
  return it ? it->FirstPara() : nullptr;
}
TZEQLogPara* TZEQLogPara::Last() const {
  TZEQLogParaIterator* it = Iterator();
  return it ? it->LastPara() : nullptr;
}
TZEQLogPara* TZEQLogPara::Next() const {
  TZEQLogParaIterator* it = Iterator();
  return it ? it->NextPara(this) : nullptr;
}
TZEQLogPara* TZEQLogPara::Prev() const {
  TZEQLogParaIterator* it = Iterator();
  return it ? it->PrevPara(this) : nullptr;
}
TZEQLogPara* TZEQLogPara::NextRow() const {
  TZEQLogParaIterator* it = Iterator();
  return it ? it->NextParaDown(this) : nullptr;
}
TZEQLogPara* TZEQLogPara::PrevRow() const {
  TZEQLogParaIterator* it = Iterator();
  return it ? it->PrevParaUp(this) : nullptr;
}

TZEQLogPara* TZEQLogPara::NextInParas() const {
  // Next() may enter a table or leave the cell, so the result is kept only if it lies in the same
  // list. When a table follows, the next paragraph is in a cell and the answer is null even if the
  // list has more paragraphs behind the table.
  TZEQLogPara* p = Next();
  return p && p->Paras() == FParas ? p : nullptr;
}

TZEQLogPara* TZEQLogPara::PrevInParas() const {
  TZEQLogPara* p = Prev();
  return p && p->Paras() == FParas ? p : nullptr;
}

// Steps over tables and stays in this list, so unlike PrevInParas it finds the paragraph in front
// of a table.
TZEQLogPara* TZEQLogPara::Prevpara() const {
  for (int32_t i = FParas->IndexOf(this) - 1; i >= 0; --i)
    if (FParas->GetItems(i)->Type_() == alptPara) return static_cast<TZEQLogPara*>(FParas->GetItems(i));
  return nullptr;
}

bool TZEQLogPara::NextIsTable() const {
  const TZEQLogParaItem* n = ItemAfter(this);
  return n && n->Type_() == alptTable;
}

TZEQTableCell* TZEQLogPara::Cell() const { return FParas->Cell(); }

// Climbs from the list to its cell and on to the table until a list has no cell. The index is that
// of the outermost item: for a paragraph anywhere inside a table that is item 3 of the root list,
// it is 3.
int32_t TZEQLogPara::RootIndex() const {
  const TZEQLogParaItem* item = this;
  while (item->Paras()->Cell()) item = item->Paras()->Cell()->Table();
  return item->Index();
}

TZEQSEP* TZEQLogPara::FindNextSEP() const {
  // Starts with this paragraph itself and stays in its list. Tables are passed without looking
  // into their cells. FindPrevSEP does the same towards the front.
  for (int32_t i = FParas->IndexOf(this); i >= 0 && i < FParas->Count(); ++i) {
    const TZEQLogParaItem* it = FParas->GetItems(i);
    if (it->Type_() == alptPara && static_cast<const TZEQLogPara*>(it)->SEP())
      return static_cast<const TZEQLogPara*>(it)->SEP();
  }
  return nullptr;
}

TZEQSEP* TZEQLogPara::FindPrevSEP() const {
  for (int32_t i = FParas->IndexOf(this); i >= 0; --i) {
    const TZEQLogParaItem* it = FParas->GetItems(i);
    if (it->Type_() == alptPara && static_cast<const TZEQLogPara*>(it)->SEP())
      return static_cast<const TZEQLogPara*>(it)->SEP();
  }
  return nullptr;
}

TZEQCharRunFootnote* TZEQLogPara::FindNextFootnoteRef(int32_t ACP, bool AEndnote) const {
  const TZEQCharRun* start = Runs()->FindAbsolute(ACP, false);
  if (!start) return nullptr;
  int32_t i = start->Index();
  // The search begins at the run holding ACP and includes the whole of it, even if the run starts
  // earlier. For later paragraphs i restarts at 0. Next() carries the search through tables and
  // out of them.
  for (const TZEQLogPara* p = this; p; p = p->Next(), i = 0) {
    for (; i < p->Count(); ++i) {
      TZEQCharRun* r = p->GetItems(i);
      if (r->Type_() == acrtFootnoteRef && static_cast<TZEQCharRunFootnote*>(r)->IsEndnoteFlag() == AEndnote)
        return static_cast<TZEQCharRunFootnote*>(r);
    }
  }
  return nullptr;
}

// ---- builders ----

void TZEQLogPara::AppendRun(std::unique_ptr<TZEQCharRun> ACR) {
  // Gives a start position to the added run alone, so the runs before it must already have theirs.
  // The first run starts at 1.
  TZEQCharRun* r = Runs()->Add(std::move(ACR));
  const TZEQCharRun* prev = r->Index() > 0 ? Runs()->GetItems(r->Index() - 1) : nullptr;
  r->SetStartPos(prev ? prev->EndPos() : 1);
}

void TZEQLogPara::AppendPlainText(const TZEQCHPX* ACHPX, std::u16string_view AText) {
  TZEQCharRun* last = Runs()->Last();
  // A null list and an empty one count as the same formatting, so text without properties can join
  // a run that has none in either form.
  const bool noProps = !ACHPX || ACHPX->Count() == 0;
  if (last && last->IsNotAtom()) {
    const TZEQCHPX* own = last->CHPX();
    const bool same = (own && ACHPX && own->Equal(ACHPX)) || (noProps && (!own || own->Count() == 0));
    if (same) {
      // With equal formatting the text grows the last run and no new run is made. Atoms are
      // excluded above because they hold no ordinary text to extend.
      last->Append(AText);
      return;
    }
  }
  auto run = std::make_unique<TZEQCharRun>(Runs(), ACHPX);
  run->SetRawText(AText);
  TZEQCharRun* r = run.get();
  AppendRun(std::move(run));
  // Must come after AppendRun: DoInheritCHPX finds the source by the run's index in the list.
  // ACHPX is then merged once more so that its properties win over inherited ones.
  DoInheritCHPX(r);
  if (ACHPX && ACHPX->Count() > 0) r->AddCHPX()->Merge(ACHPX);
}

void TZEQLogPara::AppendPlainText(std::u16string_view AText) {
  // Formatting waiting in the root's temporary list applies to text added without a list of its
  // own. An empty temporary list is passed on as null.
  const TZEQCHPX* temp = RootData()->TempCHPX();
  AppendPlainText(temp && temp->Count() > 0 ? temp : nullptr, AText);
}

// Makes a new run in each case, with no joining and no inheriting. An empty S thus leaves an empty
// run that carries the formatting, which the cell and row copies rely on.
void TZEQLogPara::AppendTextUncond(const TZEQCHPX* ACHPX, std::u16string_view S) {
  auto run = std::make_unique<TZEQCharRun>(Runs(), ACHPX);
  run->SetRawText(S);
  AppendRun(std::move(run));
}

void TZEQLogPara::AppendCharRun(std::unique_ptr<TZEQCharRun> ACR) {
  // Fetched before the append, after which Last() would be the new run itself.
  TZEQCharRun* before = Runs()->Last();
  ACR->SetParent(Runs());
  TZEQCharRun* r = ACR.get();
  AppendRun(std::move(ACR));
  if (before) Runs()->Combine(before, r);
}

void TZEQLogPara::Append(const TZEQLogPara& APara) {
  TZEQCharRun* before = Runs()->Last();
  // The index at which the copied runs begin. CopyRunBoxes pairs run from + i with source run i,
  // so it has to run before Combine, which may change the runs at the seam.
  const int32_t from = Runs()->Count();
  Runs()->Append(*APara.Runs());
  CopyRunBoxes(*Runs(), from, *APara.Runs());
  // Starts one run early so that the first new run continues from the end of the run before it.
  // The max covers a paragraph that had no runs.
  Runs()->UpdatePositions(std::max(0, from - 1));
  if (before && from < Runs()->Count()) Runs()->Combine(before, Runs()->GetItems(from));
}

void TZEQLogPara::Append(TZEQCharRuns& ARuns) {
  TZEQCharRun* before = Runs()->Last();
  const int32_t from = Runs()->Count();
  Runs()->Add(ARuns);
  Runs()->UpdatePositions(std::max(0, from - 1));
  if (before && from < Runs()->Count()) Runs()->Combine(before, Runs()->Last());
}

void TZEQLogPara::AppendTab(int32_t ACount) {
  // One run for each tab. A count of zero or less adds nothing.
  for (int32_t i = 0; i < ACount; ++i) {
    auto tab = std::make_unique<TZEQCharRunTab>(Runs());
    TZEQCharRun* r = tab.get();
    AppendRun(std::move(tab));
    DoInheritCHPX(r);
  }
}

void TZEQLogPara::AppendBreak(TZEQCharRunBreakType ABreakType) {
  auto br = std::make_unique<TZEQCharRunBreak>(Runs(), ABreakType);
  TZEQCharRun* r = br.get();
  AppendRun(std::move(br));
  DoInheritCHPX(r);
}

TZEQSEP* TZEQLogPara::AddSEP(TZEQSEP* AMasterSEP, std::unique_ptr<TZEQSEP> ASEP, TZEQSEPType AType) {
  std::unique_ptr<TZEQSEP>& sep = Extra().SEP;
  // The old section goes in both cases, so pointers from earlier calls are dead afterwards. When
  // ASEP is given, the master and type arguments are not used.
  sep.reset();
  if (ASEP) {
    sep = std::move(ASEP);
  } else {
    sep = std::make_unique<TZEQSEP>(AMasterSEP, RootData()->DOP);
    sep->Type_ = AType;
  }
  return sep.get();
}

void TZEQLogPara::AddTabStops() { PAPX()->AddTabStops(RootData()->DOP); }

// Formatting comes from the nearest earlier run that is not a footnote or footnote reference,
// first in this paragraph, then in the paragraphs before it in the list. The first such run
// settles it: if it has no properties, nothing is inherited and the search does not go further
// back.
void TZEQLogPara::DoInheritCHPX(TZEQCharRun* ACR) const {
  if (!RootData()->InheritCHPX) return;
  auto skip = [](const TZEQCharRun* r) { return r->Type_() == acrtFootnote || r->Type_() == acrtFootnoteRef; };
  const TZEQCharRun* src = nullptr;
  for (int32_t i = Runs()->IndexOf(ACR) - 1; i >= 0 && !src; --i)
    if (!skip(Runs()->GetItems(i))) src = Runs()->GetItems(i);
  for (const TZEQLogPara* p = Prevpara(); p && !src; p = p->Prevpara()) {
    // An unmade list's empty run would be the source: it has no properties.
    if (!p->FCharRuns && p->FEmptyRun) return;
    for (int32_t i = p->Count() - 1; i >= 0 && !src; --i)
      if (!skip(p->GetItems(i))) src = p->GetItems(i);
  }
  if (src && src->CHPX()) ACR->AddCHPX()->Inherit(src->CHPX());
}

void TZEQLogPara::CheckNumbering() {
  // Numbering the paragraph already has is left alone.
  if (FPAPX && FPAPX->Numbering()) return;
  // The item before in this list; a table there counts as no numbering.
  const int32_t i = FParas->IndexOf(this);
  // The first item of a list takes no numbering over, not even from the item after it, because the
  // code returns here before looking there.
  if (i <= 0) return;
  const TZEQLogParaItem* before = FParas->GetItems(i - 1);
  const TZEQLogPara* prev = before->Type_() == alptPara ? static_cast<const TZEQLogPara*>(before) : nullptr;
  // The paragraph before has precedence and the one after is asked only if that gives none. A new
  // line between a plain and a numbered paragraph therefore joins the numbered one.
  const TZEQLogPara* from = prev && prev->FPAPX && prev->FPAPX->Numbering() ? prev : nullptr;
  if (!from && i + 1 < FParas->Count() && FParas->GetItems(i + 1)->Type_() == alptPara) {
    const auto* next = static_cast<const TZEQLogPara*>(FParas->GetItems(i + 1));
    if (next->FPAPX && next->FPAPX->Numbering()) from = next;
  }
  if (!from) return;
  PAPX()->Inherit(from->PAPX());
  PAPX()->SetNumbering(from->PAPX()->Numbering());
}

void TZEQLogPara::GetTabs(double APaperWidth, std::vector<double>& ATabs) const {
  ATabs.clear();
  if (const TZEQTabStops* stops = TabStops()) {
    // Explicit stops replace the default ones completely. The loop ends at the first stop beyond
    // the width, which relies on the stops being in rising order.
    for (int32_t i = 0; i < stops->Count() && stops->GetItems(i)->Position <= APaperWidth; ++i)
      ATabs.push_back(stops->GetItems(i)->Position);
    return;
  }
  const TZEQDOP* dop = RootData()->DOP;
  const double w = dop ? dop->TabWidth() : 0;
  if (!(w > 0)) return;  // no default width: no default stops (and no endless loop)
  // Default stops are multiples of the tab width from 0 on: a paper width of 100 and a tab width
  // of 36 give 0, 36 and 72. A stop exactly at the paper width is included.
  for (double x = 0; x <= APaperWidth; x += w) ATabs.push_back(x);
}

void TZEQLogPara::SetupParaData(TZEQParaData& AParaData) const {
  const TZEQRootData* root = RootData();
  // The layers are laid on in rising precedence: the master or built-in defaults, the table style,
  // the paragraph's own properties and last the numbering level.
  AParaData.PAP.Assign(root && root->MasterPAP() ? *root->MasterPAP() : TZEQPAP::Defaults());
  if (const TZEQTableCell* cell = Cell()) {
    const TZEQTAPX* tapx = cell->Table()->TAPX();
    const zeq::IPropStyle* style = tapx ? tapx->Style() : nullptr;
    if (const TZEQPAPX* own = style ? style->StylePAPX() : nullptr) {
      AParaData.PAP.Merge(own);
    } else {
      // In a cell whose table has no style with paragraph properties, the space around paragraphs
      // is set to zero. The paragraph's own properties, merged below, can still bring it back.
      AParaData.PAP.SpaceBefore = 0;
      AParaData.PAP.SpaceAfter = 0;
    }
  }
  if (!FPAPX) return;
  AParaData.PAP.Merge(FPAPX.get());
  // Merged after the paragraph's own list, so where both set a property the numbering level
  // decides. A paragraph without a property list has left already.
  if (const zeq::IPropNumbering* numbering = FPAPX->Numbering())
    if (const TZEQPAPX* level = numbering->NumberingPAPX()) AParaData.PAP.Merge(level);
}

// ---- copies ----

void TZEQLogPara::Assign(const TZEQLogPara& APara, bool AAssignText) {
  // APara may be text of a box this paragraph holds: the box's text stays
  // until the copy is made.
  TZEQTextBoxHold hold(Paras());
  if (AAssignText) {
    Runs()->Assign(*APara.Runs());
    // Positions are set before the boxes are copied. The boxes are paired by index, so the runs
    // must still match the source one for one.
    Runs()->UpdatePositions(0);
    CopyRunBoxes(*Runs(), 0, *APara.Runs());
    FPilcrow = APara.FPilcrow;
  }
  AssignProps(APara);
  // AAssignText also decides whether the boxes get their text. If APara has no graphics, the ones
  // already here stay.
  if (APara.Graphics()) AssignGraphics(APara, AAssignText);
}

void TZEQLogPara::AssignProps(const TZEQLogPara& APara) {
  zeq::IPropStyleSheet* src = APara.RootData()->Styles();
  zeq::IPropStyleSheet* dst = RootData()->Styles();
  // If just the target has properties, the source's empty list is assigned and clears them. If
  // neither has, no list is made. Both style sheets go along because the paragraphs may belong to
  // different root data. The parts below are different: what the source lacks is left as it is
  // here.
  if (APara.FPAPX || FPAPX) PAPX()->Assign(APara.PAPX(), dst, src);
  if (APara.TabStops()) {
    PAPX()->AddTabStops(RootData()->DOP)->Assign(*APara.TabStops());
  }
  if (APara.SEP()) {
    std::unique_ptr<TZEQSEP>& sep = Extra().SEP;
    if (!sep) sep = std::make_unique<TZEQSEP>(APara.SEP()->MasterSEP(), RootData()->DOP);
    sep->Assign(*APara.SEP());
  }
  if (APara.Frame()) *AddFrame() = *APara.Frame();
}

namespace {
// The main editor of the flow APara's list belongs to (TZEQLogParas::MainEditor).
TZEQLogDocEditor* MainEditorOf(const TZEQLogPara& APara) {
  return APara.Paras() ? APara.Paras()->MainEditor() : nullptr;
}

// Boxes copied inside boxes being copied; past the cap a box comes without text.
thread_local uint32_t GBoxCopyDepth = 0;
}  // namespace

// Starts from the root list, since the iterator of a cell's list is the cell and not a document.
// Null comes back when the iterator is no document editor or the topmost editor has no text boxes.
TZEQLogDocEditor* TZEQLogParas::MainEditor() const {
  // Every text box is a sub-document of the main editor, the boxes of
  // headers, notes and boxes too.
  auto* doc = dynamic_cast<TZEQLogDocument*>(RootParas()->Iterator());
  while (doc && doc->ParentDoc()) doc = doc->ParentDoc();
  auto* editor = dynamic_cast<TZEQLogDocEditor*>(doc);
  return editor && editor->TextBoxes() ? editor : nullptr;
}

void TZEQLogPara::AssignGraphics(const TZEQLogPara& APara, bool ACopyBoxText, bool AKeepOwn) {
  if (&APara == this || !Iterator() || !APara.Graphics()) return;
  TZEQRootData* root = RootData();
  // The copy is built apart from the present graphics, so those stay untouched until it is
  // complete.
  auto list = std::make_unique<TZEQGraphicObjList>(root->Pictures(), root->ShapeTypes());
  std::vector<const TZEQGraphicObj*> sources;
  // Assign tells whether the list holds text boxes and fills sources in the order of the copies,
  // which is what the pairing at the end needs.
  const bool boxes = list->Assign(*APara.Graphics(), &sources);
  // The graphics replaced go last: APara may be text of one of their boxes.
  std::unique_ptr<TZEQGraphicObjList> replaced;
  // The index of the first copied graphic. With two own graphics kept and three copied, first is 2
  // and items 2 to 4 pair with sources 0 to 2.
  int32_t first = 0;
  if (AKeepOwn && Graphics()) {
    first = Graphics()->Count();
    Graphics()->TakeAll(*list);
  } else {
    // The old graphics move into a local and live until the method returns, after the boxes' text
    // has been copied.
    replaced = std::move(Extra().Graphics);
    Extra().Graphics = std::move(list);
  }
  TZEQGraphicObjList& graphics = *Graphics();
  for (int32_t i = first; i < graphics.Count(); ++i) graphics.Items(i)->SetOwner(this);
  TZEQLogDocEditor* editor = boxes ? MainEditorOf(*this) : nullptr;
  if (!editor) return;  // no editor to hold the boxes' text: the boxes stay empty
  for (int32_t i = first; i < graphics.Count(); ++i)
    GiveCopiedBox(*editor, *graphics.Items(i), sources[size_t(i - first)], ACopyBoxText);
}

void TZEQLogPara::GiveCopiedBox(TZEQLogDocEditor& AEditor, TZEQGraphicObj& ACopy, const TZEQGraphicObj* ASource,
                                bool ACopyBoxText) {
  // A graphic without a text box needs nothing more than the copy already made.
  auto* box = dynamic_cast<TZEQGraphicRotate*>(&ACopy);
  if (!box || !box->TextBox()) return;
  const auto* from = dynamic_cast<const TZEQGraphicRotate*>(ASource);
  // A null source makes an empty box document. That happens when the text is not wanted or the
  // depth cap is reached, which stops boxes within boxes from recursing without end.
  TZEQGrTextBox* source =
      from && ACopyBoxText && GBoxCopyDepth < zeq::Limits::MaxTextBoxDepth ? from->TextBox() : nullptr;
  // Counted up for the time CreateTextBoxDoc runs, since copying a box's text can come back here
  // for boxes inside it. TLeave counts down on any way out, exceptions included.
  ++GBoxCopyDepth;
  struct TLeave {
    ~TLeave() { --GBoxCopyDepth; }
  } leave;
  TZEQLogDocEditor* sub = AEditor.CreateTextBoxDoc(this, box->TextBox(), source);
  // A box document is left with at least one paragraph, also when no text was copied.
  if (sub->Paras()->Count() == 0) sub->Paras()->AppendPara();
}

namespace {
// AGraphic's box, when it has its sub-document, is anchored at APara.
void AnchorBox(const TZEQGraphicObj* AGraphic, TZEQLogPara* APara) {
  // A box without an owner has no sub-document yet, so there is nothing to anchor. The owner is
  // taken to be a document editor without a check.
  const auto* rotate = dynamic_cast<const TZEQGraphicRotate*>(AGraphic);
  if (rotate && rotate->TextBox() && rotate->TextBox()->Owner())
    static_cast<TZEQLogDocEditor*>(rotate->TextBox()->Owner())->SetOwnerPara(APara);
}
}  // namespace

void TZEQLogPara::TakeGraphics(TZEQLogPara& APara) {
  TZEQGraphicObjList* from = APara.Graphics();
  // Taking from itself is refused, as the reset below would free the graphics just joined.
  if (&APara == this || !from) return;
  int32_t first = 0;
  // Two ways to the same end: if this paragraph has graphics, the others are put behind them;
  // otherwise the whole list changes hands. No text is copied, because the boxes keep their
  // sub-documents.
  if (TZEQGraphicObjList* own = Graphics()) {
    first = own->Count();
    own->TakeAll(*from);
    APara.FExtra->Graphics.reset();
  } else {
    TExtra& extra = Extra();
    extra.Graphics = std::move(APara.FExtra->Graphics);
  }
  TZEQGraphicObjList& graphics = *Graphics();
  for (int32_t i = first; i < graphics.Count(); ++i) {
    // The owner and the anchor still name APara and are changed for the graphics that moved, from
    // first on.
    graphics.Items(i)->SetOwner(this);
    AnchorBox(graphics.Items(i), this);
  }
}

// For runs that came from another paragraph: the boxes in graphic runs from AFrom on are anchored
// here. A negative AFrom means from the start.
void TZEQLogPara::AnchorRunBoxes(int32_t AFrom) {
  for (int32_t i = std::max(AFrom, 0); i < Count(); ++i)
    if (const TZEQCharRun* r = GetItems(i); r->Type_() == acrtGraphic)
      AnchorBox(static_cast<const TZEQCharRunGraphic*>(r)->Graphic(), this);
}

void TZEQLogPara::CopyRunBox(const TZEQCharRun& ACopy, const TZEQCharRun& ASource) {
  if (ACopy.Type_() != acrtGraphic || ASource.Type_() != acrtGraphic) return;
  TZEQGraphicObj* copy = static_cast<const TZEQCharRunGraphic&>(ACopy).Graphic();
  const auto* rotate = dynamic_cast<const TZEQGraphicRotate*>(copy);
  // A box that already has an owner has its document, so a second call for the same run does not
  // make another one.
  if (!rotate || !rotate->TextBox() || rotate->TextBox()->Owner()) return;
  if (TZEQLogDocEditor* editor = MainEditorOf(*this))
    GiveCopiedBox(*editor, *copy, static_cast<const TZEQCharRunGraphic&>(ASource).Graphic(), true);
}

void TZEQLogPara::CopyRunBoxes(const TZEQCharRuns& ACopies, int32_t AFrom, const TZEQCharRuns& ASource) {
  // Bounded by both lists, so a target with fewer runs than the source is not read past its end.
  for (int32_t i = 0; i < ASource.Count() && AFrom + i < ACopies.Count(); ++i)
    CopyRunBox(*ACopies.GetItems(AFrom + i), *ASource.GetItems(i));
}

void TZEQLogPara::Clone(TZEQLogParas* AParas) const { AParas->_Add()->Assign(*this, true); }

void TZEQLogPara::Clone(TZEQLogParas* AParas, int32_t ACharPos1, int32_t ACharPos2) const {
  TZEQLogPara* p = AParas->_Add();
  // A copy that carries text carries the boxes' text with it.
  p->AssignProps(*this);
  p->AssignGraphics(*this, true);
  p->FPilcrow = FPilcrow;
  // The lambda sets the parent, appends, then copies the box. The reference taken before the move
  // stays good because only the pointer moves, not the run.
  CopyRuns(ACharPos1, ACharPos2, [p](std::unique_ptr<TZEQCharRun> r, const TZEQCharRun& AFrom) {
    r->SetParent(p->Runs());
    const TZEQCharRun& copy = *r;
    p->AppendRun(std::move(r));
    p->CopyRunBox(copy, AFrom);
  });
}

void TZEQLogPara::Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const {
  Clone(AParas, ALogPos1.CharPos(), ALogPos2.CharPos());
}

// Copies the half-open range from ACharPos1 up to but not including ACharPos2. With "abc" at 1 to
// 3 and "def" at 4 to 6, the range 2 to 6 puts "bc" and "de". The source run is handed to APut
// next to its copy so that a box can be found in it.
void TZEQLogPara::CopyRuns(int32_t ACharPos1, int32_t ACharPos2,
                           const std::function<void(std::unique_ptr<TZEQCharRun>, const TZEQCharRun&)>& APut) const {
  if (Count() == 0) return;
  const TZEQCharRun* r1 = Runs()->FindAbsolute(ACharPos1, false);
  // The run holding the last character itself: an empty run before it
  // would end the copy ahead of that character.
  const TZEQCharRun* r2 = Runs()->FindAbsolute(ACharPos2 - 1, true);
  if (!r1 || ACharPos2 <= ACharPos1) return;  // an empty range: no run
  // From the end on only the mark is copied: the last run found there lies
  // before the range (an empty text-like run still carries the formatting).
  if (r1->EndPos() <= ACharPos1 && !(r1->Len() == 0 && r1->IsNotAtom())) return;
  // One run holds both ends, so a single cut is enough; the code below would put it twice.
  if (r1 == r2) {
    APut(r1->Clone(ACharPos1, ACharPos2), *r1);
    return;
  }
  APut(r1->Clone(ACharPos1, MaxPos), *r1);
  // If the range end lies past the last run, r2 is null and the runs up to the end of the
  // paragraph are copied whole.
  const int32_t end = r2 ? r2->Index() : Count();
  for (int32_t i = r1->Index() + 1; i < end; ++i) APut(GetItems(i)->Clone(), *GetItems(i));
  if (r2) APut(r2->Clone(r2->StartPos(), ACharPos2), *r2);
}

// ---- paragraph list ----------------------------------------------------------------------

TZEQLogParas::TZEQLogParas(TZEQLogParaIterator* AIterator, TZEQRootData* ARootData, TZEQTableCell* ACell)
    : FIterator(AIterator), FCell(ACell), FRootManager(ARootData) {}

TZEQLogParas::~TZEQLogParas() {
  // The handlers are dropped first, so that emptying the list does not call into an owner that may
  // be on its way out itself.
  OnDirtyPara = nullptr;
  OnParaChange = nullptr;
  Clear();
}

void TZEQLogParas::Clear() {
  // The flag keeps Notify from moving section breaks from one doomed paragraph to the next. Items
  // go from the back, which leaves the other indexes unchanged.
  FClearing = true;
  SetUpdating(true);
  while (Count() > 0) Delete(Count() - 1);
  SetUpdating(false);
  FClearing = false;
}

void TZEQLogParas::NotifyDirty(TZEQLogPara* APara) const {
  // A handler set on the list takes precedence over the row. FTellsRow is set by the cell that
  // owns the list, so FCell is there when the flag is.
  if (OnDirtyPara) OnDirtyPara(APara);
  else if (FTellsRow) FCell->Row()->MakeDirty(APara);
}

TZEQPAP* TZEQLogParas::MasterPAP() const { return FRootManager->MasterPAP(); }
bool TZEQLogParas::InheritCHPX() const { return FRootManager->InheritCHPX; }
void TZEQLogParas::SetInheritCHPX(bool AValue) { FRootManager->InheritCHPX = AValue; }

void TZEQLogParas::Notify(TZEQIndexObject* AItem, TZEQListNotification AAction) {
  // The paragraph is still in the list at this point, which HandOverSEP needs to find its index
  // and the items behind it.
  if (AAction == lnDeleted && !FClearing) {
    auto* item = static_cast<TZEQLogParaItem*>(AItem);
    if (item->Type_() == alptPara) HandOverSEP(*static_cast<TZEQLogPara*>(item));
  }
}

// The paragraph at AIndex is about to go: its section break moves to the
// paragraph that follows unless that one ends a section itself or the
// paragraph is one of the last two items. A table in between is stepped over.
void TZEQLogParas::HandOverSEP(TZEQLogPara& APara) {
  if (!APara.SEP()) return;
  const int32_t i = IndexOf(&APara);
  const int32_t countAfter = Count() - 1;
  // With five items, indexes 0 to 2 hand their section on while 3 and 4 do not: countAfter is 4
  // and the test stops from 3 on.
  if (i < 0 || i >= countAfter - 1) return;
  for (int32_t k = i + 1; k < Count(); ++k) {
    TZEQLogParaItem* it = GetItems(k);
    if (it->Type_() != alptPara) continue;
    auto* next = static_cast<TZEQLogPara*>(it);
    // If the next paragraph has its own section, the deleted one's goes with it. The search ends
    // at this paragraph either way.
    if (!next->SEP()) next->AddSEP(nullptr, APara.ReleaseSEP(), astUndefined);
    return;
  }
}

std::unique_ptr<TZEQLogPara> TZEQLogParas::NewPara() { return std::make_unique<TZEQLogPara>(this); }

TZEQLogPara* TZEQLogParas::_Add() {
  auto p = NewPara();
  // With no neighbour given, the step numbers the paragraph only if AutoNumbering is on. Nothing
  // is inherited, which suits the copies that assign their properties afterwards.
  NumberingStep(*p, nullptr);
  return _Add(std::move(p));
}

TZEQLogPara* TZEQLogParas::_Add(const TZEQPAPX* APAPX) {
  auto p = NewPara();
  p->PAPX()->Assign(APAPX);
  return _Add(std::move(p));
}

TZEQLogPara* TZEQLogParas::_Add(std::unique_ptr<TZEQLogPara> APara) {
  TZEQLogPara* p = APara.get();
  // Re-pointed here so that the paragraph answers to the list that now owns it, whichever list it
  // was made for.
  p->FParas = this;
  TZEQIndexObjectList::Add(std::move(APara));
  return p;
}

std::unique_ptr<TZEQLogPara> TZEQLogParas::MakePara(int32_t AIndex) {
  auto p = NewPara();
  TZEQLogParaItem* nb = nullptr;
  // The neighbour to inherit from: the last item for a negative index (append), the item before
  // for a positive one, and for 0 the item that will come after. A table, or an index past the
  // end, gives none.
  if (AIndex < 0) nb = Count() > 0 ? _Last() : nullptr;
  else if (AIndex > 0) nb = AIndex - 1 < Count() ? GetItems(AIndex - 1) : nullptr;
  else nb = Count() > 0 ? GetItems(0) : nullptr;
  const TZEQLogPara* neighbour = nb && nb->Type_() == alptPara ? static_cast<TZEQLogPara*>(nb) : nullptr;
  if (neighbour && MasterPAP() && MasterPAP()->InheritPAPX) {
    // Skipped when neither paragraph has a property list, so that plain paragraphs stay without
    // one.
    if (neighbour->MadePAPX() || p->MadePAPX()) p->PAPX()->Assign(neighbour->PAPX());
    if (neighbour->TabStops()) p->PAPX()->AddTabStops(FRootManager->DOP)->Assign(*neighbour->TabStops());
  }
  NumberingStep(*p, neighbour);
  const TZEQPAPX* temp = FRootManager->TempPAPX();
  // Temporary properties waiting in the root come last, after what was inherited and after the
  // numbering step.
  if (temp && temp->Count() > 0) p->PAPX()->Assign(temp);
  return p;
}

// Decides the numbering of a new paragraph. With AutoNumbering on, it continues the neighbour's
// numbering at NumberingLevel or begins a new one. With it off, numbering inherited from the
// neighbour is taken away again.
void TZEQLogParas::NumberingStep(TZEQLogPara& APara, const TZEQLogPara* ANeighbour) {
  zeq::IPropNumbering* nbNum = ANeighbour && ANeighbour->MadePAPX() ? ANeighbour->MadePAPX()->Numbering() : nullptr;
  // Cell lists number through the flow's own numbering calls.
  zeq::ILogParaNumbering* Numbering = this->Numbering ? this->Numbering : RootParas()->Numbering;
  TZEQStyles* styles = FRootManager->Styles();
  if (AutoNumbering != anstNone) {
    if (nbNum) {
      // Without an interface to ask for the level, the neighbour's own level is used as it is.
      APara.PAPX()->SetNumbering(Numbering ? Numbering->LevelOf(nbNum, NumberingLevel) : nbNum);
    } else if (Numbering) {
      if (AutoNumbering == anstBullet) Numbering->BeginBullet(APara, BulletStyle);
      else Numbering->BeginMultilevel(APara, amls_1_a_i, AutoNumbering);
    }
    APara.PAPX()->SetStyle(styles ? styles->FindOfType(u"ListParagraph", astPara) : nullptr);
  } else if (nbNum) {
    // MakePara may have copied the neighbour's whole property list. The indents and the style are
    // cleared together with the numbering they came with.
    APara.PAPX()->SetNumbering(nullptr);
    APara.PAPX()->SetIndentLeft(0);
    APara.PAPX()->SetIndentHanging(0);
    APara.PAPX()->SetStyle(nullptr);
  }
}

TZEQLogPara* TZEQLogParas::AppendPara() { return _Add(MakePara(-1)); }

TZEQLogPara* TZEQLogParas::AppendPara(const TZEQPAPX* APAPX) {
  TZEQLogPara* p = AppendPara();
  // Assigned after AppendPara has done its inheriting and numbering, so the caller's list has the
  // last word.
  p->PAPX()->Assign(APAPX);
  return p;
}

TZEQLogPara* TZEQLogParas::AppendPara(std::u16string_view AText) {
  TZEQLogPara* p = AppendPara();
  // Control characters are taken out first, so a line break in AText does not start another
  // paragraph. The null list keeps the root's temporary character formatting out.
  p->AppendPlainText(nullptr, RemoveControlChars(AText));
  return p;
}

void TZEQLogParas::AppendStrings(const std::vector<std::u16string>& AStrings) {
  for (const auto& s : AStrings) AppendPara(std::u16string_view(s));
}

TZEQLogPara* TZEQLogParas::Insert(int32_t AIndex) {
  // Made before the insertion, while AIndex - 1 and 0 still name the old neighbours.
  auto p = MakePara(AIndex);
  TZEQLogPara* r = p.get();
  TZEQIndexObjectList::Insert(AIndex, std::move(p));
  return r;
}

TZEQLogPara* TZEQLogParas::_Insert(int32_t AIndex, const TZEQLogPara* AInheritFrom, std::u16string_view AText) {
  auto p = NewPara();
  const TZEQCHPX* chpx = nullptr;
  if (AInheritFrom) {
    p->PAPX()->Assign(AInheritFrom->PAPX());
    // The new paragraph takes the style that its source's style names as Next, provided it is a
    // paragraph style. Otherwise it keeps the source's style.
    if (auto* st = dynamic_cast<TZEQStyle*>(AInheritFrom->PAPX()->Style()); st && st->Type_() == astPara) {
      TZEQStyle* next = static_cast<TZEQParaStyle*>(st)->Next;
      if (next && next->Type_() == astPara) p->PAPX()->SetStyle(next);
    }
    chpx = AInheritFrom->LastCHPX();
  }
  // Adds a run even for empty text, so the last run's formatting is there for whatever is typed
  // next.
  p->AppendTextUncond(chpx, AText);
  TZEQLogPara* r = p.get();
  TZEQIndexObjectList::Insert(AIndex, std::move(p));
  // Looks at the neighbours by index, so it has to follow the insertion.
  r->CheckNumbering();
  return r;
}

TZEQLogPara* TZEQLogParas::_Insert(int32_t AIndex, TZEQCharRuns& ARuns) {
  auto p = NewPara();
  p->Append(ARuns);
  TZEQLogPara* r = p.get();
  TZEQIndexObjectList::Insert(AIndex, std::move(p));
  // Told once more now that the paragraph has its place; the report from its constructor came
  // before that.
  r->FireDirty();
  return r;
}

void TZEQLogParas::Insert(int32_t AIndex, const TZEQLogParas& AParas) {
  // AParas must hold paragraphs alone: GetParas throws on a table, after the paragraphs before it
  // have been inserted. Counting AIndex up with i keeps their order.
  for (int32_t i = 0; i < AParas.Count(); ++i) Insert(AIndex + i)->Assign(*AParas.GetParas(i), true);
}

TZEQTable* TZEQLogParas::AddTable() {
  auto t = std::make_unique<TZEQTable>(this);
  t->ParentWidth = OnParentWidth.Function();
  TZEQTable* r = t.get();
  TZEQIndexObjectList::Add(std::move(t));
  return r;
}

TZEQTable* TZEQLogParas::AddTable(int32_t ACols, int32_t ARows) {
  // Sizes out of range give null and leave the list unchanged, so the caller has to test the
  // result. AddRow clamps its columns to the same limit of 63.
  if (ACols < 1 || ACols > 63 || ARows < 1 || ARows > 32767) return nullptr;
  TZEQTable* t = AddTable();
  if (TZEQStyles* styles = FRootManager->Styles()) t->TAPX()->SetStyle(styles->FindOfType(u"TableGrid", astTable));
  t->AddRows(ACols, ARows);
  return t;
}

TZEQTable* TZEQLogParas::InsertTable(int32_t AIndex) {
  auto t = std::make_unique<TZEQTable>(this);
  TZEQTable* r = t.get();
  TZEQIndexObjectList::Insert(AIndex, std::move(t));
  return r;
}

TZEQLogPara* TZEQLogParas::AddBullet(TZEQNumberings* ANumberings, const TZEQPAPX* APAPX, int32_t ALevel) {
  TZEQLogPara* p = AppendPara(APAPX);
  if (!ANumberings) return p;
  // ALevel counts from 1 and the numbering's levels from 0: level 1 asks for entry 0.
  TZEQNumbering* level = ANumberings->AddOrGet(ALevel - 1);
  p->PAPX()->SetNumbering(level);
  if (level && level->NumberingPAPX()) p->PAPX()->Merge(level->NumberingPAPX());
  // Set last, so that a hanging indent merged in from the level does not survive.
  p->PAPX()->SetIndentHanging(0);
  return p;
}

TZEQLogPara* TZEQLogParas::GetParas(int32_t AIndex) const {
  TZEQLogParaItem* it = GetItems(AIndex);
  if (it->Type_() != alptPara) throw zeq::Exception("Para item is not para");
  return static_cast<TZEQLogPara*>(it);
}

TZEQTable* TZEQLogParas::GetTables(int32_t AIndex) const {
  TZEQLogParaItem* it = GetItems(AIndex);
  if (it->Type_() != alptTable) throw zeq::Exception("Para item is not table");
  return static_cast<TZEQTable*>(it);
}

// _First and _Last are the raw end items. The walk from there is what gets past tables that have
// no paragraph to give.
TZEQLogPara* TZEQLogParas::First() const { return Count() ? FirstParaFrom(_First()) : nullptr; }
TZEQLogPara* TZEQLogParas::Last() const { return Count() ? LastParaUpTo(_Last()) : nullptr; }

// Enters a table that follows but does not leave the list at its end, unlike TZEQLogPara::Next,
// which asks the iterator.
TZEQLogPara* TZEQLogParas::Next(const TZEQLogParaItem* APara) const {
  const int32_t i = IndexOf(APara);
  return i >= 0 && i + 1 < Count() ? FirstParaFrom(GetItems(i + 1)) : nullptr;
}

TZEQLogPara* TZEQLogParas::Prev(int32_t AIndex) const {
  // AIndex may equal Count(), which asks for the last paragraph of the list.
  return AIndex > 0 && AIndex - 1 < Count() ? LastParaUpTo(GetItems(AIndex - 1)) : nullptr;
}

TZEQLogPara* TZEQLogParas::ParaAtIndex(int32_t AIndex) const { return AsFirstPara(GetItems(AIndex)); }

int32_t TZEQLogParas::Level() const {
  int32_t n = 0;
  // 0 for a root list, 1 for a list in a cell of an outermost table and one more for each table
  // further in. TZEQTable::Level adds 1, so an outermost table has level 1.
  for (const TZEQLogParas* l = this; l->Cell(); l = l->Cell()->Table()->Paras()) ++n;
  return n;
}

TZEQLogParas* TZEQLogParas::RootParas() const {
  const TZEQLogParas* l = this;
  while (l->Cell()) l = l->Cell()->Table()->Paras();
  return const_cast<TZEQLogParas*>(l);
}

// ---- text ----

size_t TZEQLogParas::PlainTextSizeHint() const {
  size_t n = 0;
  // The 2 is room for the CR LF between items.
  for (int32_t i = 0; i < Count(); ++i) n += GetItems(i)->PlainTextSizeHint() + 2;
  return n;
}

namespace {
// Item AIndex's text and what follows it: CR LF between items, and after the
// last one when it is a paragraph whose mark shows.
void AppendItemText(const TZEQLogParas& AParas, int32_t AIndex, std::u16string& AOut) {
  const TZEQLogParaItem* it = AParas.GetItems(AIndex);
  // Kept to see afterwards whether the item gave text. Comparing sizes avoids building the text
  // separately.
  const size_t start = AOut.size();
  it->AppendPlainTextTo(AOut);
  // A table whose rows are all deleted (and empty) is gone: no line of its own.
  if (it->Type_() == alptTable && AOut.size() == start && AIndex + 1 < AParas.Count()) {
    const auto* table = static_cast<const TZEQTable*>(it);
    // A table without rows does not count as gone and keeps its line end. For the last item the
    // question does not arise, as no separator would follow a table there.
    bool gone = table->Count() > 0;
    for (int32_t r = 0; gone && r < table->Count(); ++r) gone = table->GetRows(r)->Deleted;
    if (gone) return;
  }
  if (it->Type_() == alptPara) AppendTextBoxesPlainText(*static_cast<const TZEQLogPara*>(it), AOut);
  // Two paragraphs "a" and "b" give "a", CR LF, "b", and a further CR LF if the last one has its
  // mark set. A table at the end gets none.
  if (AIndex + 1 < AParas.Count()) AOut += u"\r\n";
  else if (it->Type_() == alptPara && static_cast<const TZEQLogPara*>(it)->Pilcrow()) AOut += u"\r\n";
}
}  // namespace

void TZEQLogParas::AppendPlainTextTo(std::u16string& AOut) const {
  for (int32_t i = 0; i < Count(); ++i) AppendItemText(*this, i, AOut);
}

void TZEQLogParas::WritePlainText(const std::function<void(std::u16string_view)>& ASink, size_t AChunk) const {
  try {
    std::u16string piece;
    // AChunk is the size at which a piece is handed over, not its upper limit, because items are
    // not split. The extra quarter saves most pieces from growing again.
    piece.reserve(AChunk + AChunk / 4);
    for (int32_t i = 0; i < Count(); ++i) {
      AppendItemText(*this, i, piece);
      if (piece.size() >= AChunk) {
        // The sink gets a view of piece, which is cleared right after. It must use or copy the
        // text before it returns.
        ASink(piece);
        piece.clear();
      }
    }
    if (!piece.empty()) ASink(piece);
  } catch (const std::bad_alloc&) {
    // The piece is freed by now: the message has room.
    throw zeq::Exception("Out of memory: plain text");
  }
}

std::u16string TZEQLogParas::PlainText() const {
  std::u16string s;
  s.reserve(PlainTextSizeHint());
  AppendPlainTextTo(s);
  return s;
}

std::u16string TZEQLogParas::FileText() const {
  std::u16string s;
  for (int32_t i = 0; i < Count(); ++i) {
    s += GetItems(i)->FileText();
    // Follows each item, the last one included, so the result ends in CR LF unless the list is
    // empty.
    s += u"\r\n";
  }
  return s;
}

void TZEQLogParas::GetStrings(std::vector<std::u16string>& AStrings) const {
  // Tables are left out, so an index in AStrings need not match the index in the list.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItems(i)->Type_() == alptPara) AStrings.push_back(GetItems(i)->PlainText());
}

bool TZEQLogParas::HasText() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQLogParaItem* it = GetItems(i);
    // A table counts as text even when its cells are empty.
    if (it->Type_() == alptTable || static_cast<const TZEQLogPara*>(it)->HasText()) return true;
  }
  return false;
}

int32_t TZEQLogParas::TextLength() const {
  // Summed unsigned, because wrapping is defined there while signed overflow is not. Tables add
  // nothing to the length.
  uint32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItems(i)->Type_() == alptPara) n += uint32_t(static_cast<TZEQLogPara*>(GetItems(i))->TextLength());
  return int32_t(n);
}

void TZEQLogParas::SetPlainText(std::u16string_view AValue) {
  Clear();
  AppendPara()->SetPlainText(AValue);
}

// Splits at tabs and carriage returns. Other characters below 0x20 are dropped, line feeds among
// them, so CR LF is one break and a lone LF is none. "a", tab, "b", CR LF, "c" becomes a paragraph
// of three runs and a paragraph "c".
void TZEQLogParas::SetFileText(std::u16string_view AValue) {
  Clear();
  std::u16string t;
  auto lastPara = [this]() -> TZEQLogPara* {
    if (Count() == 0 || _Last()->Type_() != alptPara) return AppendPara();
    return static_cast<TZEQLogPara*>(_Last());
  };
  // Puts the collected text into the last paragraph and returns that paragraph, which lets the tab
  // case append right behind the text.
  auto flush = [&]() {
    TZEQLogPara* p = lastPara();
    if (!t.empty()) p->AppendPlainText(t);
    t.clear();
    return p;
  };
  for (char16_t c : AValue) {
    if (c == u'\t') flush()->AppendTab(1);
    else if (c == u'\r') {
      // Comes before AppendPara so that the text goes to the paragraph being closed. It also makes
      // the first paragraph when the text starts with a carriage return, which then stays as an
      // empty line.
      flush();
      AppendPara();
    } else if (c >= 0x20) t += c;
  }
  if (!t.empty()) flush();
  TZEQLogPara* last = lastPara();
  // A text that is empty or ends in a carriage return leaves a last paragraph without runs; it
  // gets its empty run here.
  if (last->Count() == 0) last->SetPlainText(u"");
}

void TZEQLogParas::SetStrings(const std::vector<std::u16string>& AStrings) {
  Clear();
  AppendStrings(AStrings);
}

void TZEQLogParas::SetEmpty() {
  Clear();
  AppendPara(std::u16string_view());
}

void TZEQLogParas::SetEmptyKeepStyles() {
  // With no paragraph in front there is no formatting to keep.
  if (Count() == 0 || _First()->Type_() == alptTable) {
    SetEmpty();
    return;
  }
  // The first paragraph stays and the rest go from the back. No section break moves on, since the
  // last item does not hand one over.
  SetUpdating(true);
  while (Count() > 1) Delete(Count() - 1);
  SetUpdating(false);
  TZEQLogPara* p = GetParas(0);
  // A copy, because ClearText frees the run that owns the original.
  std::unique_ptr<TZEQCHPX> keep = CopyCHPX(p->CRFirst() ? p->CRFirst()->CHPX() : nullptr);
  p->ClearText();
  p->AppendPlainText(keep.get(), u"");
}

// ---- whole-flow operations ----

void TZEQLogParas::ForEachPara(const std::function<void(TZEQLogPara&)>& AVisit) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQLogParaItem* it = GetItems(i);
    if (it->Type_() == alptPara) {
      AVisit(*static_cast<TZEQLogPara*>(it));
      continue;
    }
    const TZEQTable* t = static_cast<TZEQTable*>(it);
    for (int32_t r = 0; r < t->Count(); ++r)
      for (int32_t c = 0; c < t->GetRows(r)->Count(); ++c) t->GetRows(r)->GetCells(c)->Paras()->ForEachPara(AVisit);
  }
}

// Searches graphics that stand in runs; those hanging on a paragraph's Graphics() are not looked
// at. MadeRuns() reads a list only if it exists, so searching makes none. ALP is written on
// success alone.
bool TZEQLogParas::FindGraphic(const TZEQGraphicObj* AGraphic, TZEQLogPos& ALP) const {
  if (!AGraphic) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQLogParaItem* it = GetItems(i);
    if (it->Type_() == alptPara) {
      auto* p = static_cast<TZEQLogPara*>(it);
      const TZEQCharRuns* runs = p->MadeRuns();
      for (int32_t k = 0; runs && k < runs->Count(); ++k) {
        const TZEQCharRun* r = runs->GetItems(k);
        if (r->Type_() == acrtGraphic && static_cast<const TZEQCharRunGraphic*>(r)->Graphic() == AGraphic) {
          ALP.Assign(p, r->StartPos());
          return true;
        }
      }
      continue;
    }
    const TZEQTable* t = static_cast<TZEQTable*>(it);
    for (int32_t r = 0; r < t->Count(); ++r)
      for (int32_t c = 0; c < t->GetRows(r)->Count(); ++c)
        if (t->GetRows(r)->GetCells(c)->Paras()->FindGraphic(AGraphic, ALP)) return true;
  }
  return false;
}

void TZEQLogParas::CombineCharRuns() {
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->CombineCharRuns();
}

void TZEQLogParas::CombineCharRuns(int32_t AIndex1, int32_t AIndex2) {
  // Both indexes are inclusive and are cut to the list's range.
  for (int32_t i = std::max(0, AIndex1); i <= AIndex2 && i < Count(); ++i) GetItems(i)->CombineCharRuns();
}

void TZEQLogParas::ClearRows() {
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->ClearRows();
}

void TZEQLogParas::ClearMisspelled() {
  ForEachPara([](TZEQLogPara& p) {
    // Once the marks are gone, runs that differed in nothing else can be joined again.
    p.Runs()->ClearMisspelled();
    p.CombineCharRuns();
  });
}

void TZEQLogParas::ClearSelectedTables() {
  for (int32_t i = 0; i < Count(); ++i) {
    if (GetItems(i)->Type_() != alptTable) continue;
    TZEQTable* t = GetTables(i);
    t->AnySelected = false;
    for (int32_t r = 0; r < t->Count(); ++r)
      for (int32_t c = 0; c < t->GetRows(r)->Count(); ++c) {
        TZEQTableCell* cell = t->GetRows(r)->GetCells(c);
        cell->SetSelected(false);
        cell->Paras()->ClearSelectedTables();
      }
  }
}

void TZEQLogParas::ApplyRevision(const TZEQRevisionData& ARevision) {
  ForEachPara([&ARevision](TZEQLogPara& p) { p.Runs()->AddRevision(ARevision); });
}

void TZEQLogParas::CompactCHPXPAPX() {
  ForEachPara([](TZEQLogPara& p) {
    for (int32_t i = 0; i < p.Count(); ++i) p.GetItems(i)->DeleteCHPXIfEmpty();
  });
}

void TZEQLogParas::Validate() {
  // Leaves the list with at least one paragraph and each paragraph with at least one run, down
  // through the cells. ForEachPara below sees paragraphs only, so a cell list that has none must
  // be repaired by the recursion at the end.
  if (Count() == 0) {
    AppendPara()->AppendPlainText(u"");
    return;
  }
  ForEachPara([](TZEQLogPara& p) {
    if (p.Count() == 0) p.AppendPlainText(u"");
  });
  // Cells emptied by their builders get their paragraph back.
  for (int32_t i = 0; i < Count(); ++i) {
    if (GetItems(i)->Type_() != alptTable) continue;
    const TZEQTable* t = GetTables(i);
    for (int32_t r = 0; r < t->Count(); ++r)
      for (int32_t c = 0; c < t->GetRows(r)->Count(); ++c) t->GetRows(r)->GetCells(c)->Paras()->Validate();
  }
}

void TZEQLogParas::MakeDirty(const TZEQLogPara* APara1, const TZEQLogPara* APara2) {
  // With nobody listening the index searches are saved. Both paragraphs must be in this list and
  // in order; otherwise the loop does nothing.
  if ((!OnDirtyPara && !FTellsRow) || !APara1 || !APara2) return;
  for (int32_t i = IndexOf(APara1); i >= 0 && i <= IndexOf(APara2); ++i)
    if (GetItems(i)->Type_() == alptPara) NotifyDirty(static_cast<TZEQLogPara*>(GetItems(i)));
}

bool TZEQLogParas::FindMarker(int32_t AStartIndex, int32_t AId, TZEQLogPara*& APara, TZEQCharRun*& ACharRun) const {
  // AStartIndex applies to this list alone, and cells are searched from their start. The two out
  // parameters keep their values when nothing is found.
  for (int32_t i = std::max(0, AStartIndex); i < Count(); ++i) {
    TZEQLogParaItem* it = GetItems(i);
    if (it->Type_() == alptPara) {
      auto* p = static_cast<TZEQLogPara*>(it);
      if (TZEQCharRun* r = p->Runs()->FindMarker(AId)) {
        APara = p;
        ACharRun = r;
        return true;
      }
      continue;
    }
    const TZEQTable* t = static_cast<TZEQTable*>(it);
    for (int32_t r = 0; r < t->Count(); ++r)
      for (int32_t c = 0; c < t->GetRows(r)->Count(); ++c)
        if (t->GetRows(r)->GetCells(c)->Paras()->FindMarker(0, AId, APara, ACharRun)) return true;
  }
  return false;
}

double TZEQLogParas::PixHeight() const {
  double h = 0;
  for (int32_t i = 0; i < Count(); ++i) h += GetItems(i)->PixHeight();
  return h;
}

double TZEQLogParas::PixWidth() const {
  double w = 0;
  for (int32_t i = 0; i < Count(); ++i) w = std::max(w, GetItems(i)->PixWidth());
  return w;
}

// The paragraphs' widths are their laid-out rows', the tables' their rows': PixWidth.
double TZEQLogParas::PaginatedPixWidth() const { return PixWidth(); }

TZEQGraphicShape* TZEQLogParas::FindWatermark() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQLogParaItem* item = GetItems(i);
    if (item->Type_() != alptPara) continue;
    // Looks at the graphics hanging on paragraphs of this list. Neither runs nor table cells are
    // searched.
    if (const TZEQGraphicObjList* graphics = static_cast<const TZEQLogPara*>(item)->Graphics())
      if (TZEQGraphicShape* found = graphics->FindWatermark()) return found;
  }
  return nullptr;
}

namespace {
// The first (last) paragraph of AList through the first (last) cell of each
// table on the way.
TZEQLogPara* EndPara(const TZEQLogParas* AList, bool ALast) {
  // Goes strictly through the corner cells, covered by a merge or not, and gives null if a table
  // or cell there is empty. First() and Last() step on in that case.
  while (AList && AList->Count() > 0) {
    TZEQLogParaItem* item = ALast ? AList->_Last() : AList->_First();
    if (item->Type_() == alptPara) return static_cast<TZEQLogPara*>(item);
    const auto* table = static_cast<const TZEQTable*>(item);
    const TZEQTableCell* cell = ALast ? table->LastCell() : table->FirstCell();
    AList = cell ? cell->Paras() : nullptr;
  }
  return nullptr;
}
}  // namespace

TZEQLogPara* TZEQLogParas::_FirstPara() const { return EndPara(this, false); }

TZEQLogPara* TZEQLogParas::_LastPara() const { return EndPara(this, true); }

TZEQLogPos TZEQLogParas::FirstPos() const {
  TZEQLogPara* p = First();
  return p ? TZEQLogPos(p, 1) : TZEQLogPos();
}

TZEQLogPos TZEQLogParas::LastPos() const {
  TZEQLogPara* p = Last();
  // The last position lies behind the last character, at the paragraph mark. A list without
  // paragraphs gives a default position.
  return p ? TZEQLogPos(p, p->EndOfParaPos()) : TZEQLogPos();
}

TZEQTabStop& TZEQLogParas::TempTab() {
  if (!FTempTab) FTempTab = std::make_unique<TZEQTabStop>();
  return *FTempTab;
}

double TZEQLogParas::SpaceBefore() const {
  const TZEQLogPara* p = First();
  return p ? p->PAPX()->SpaceBefore() : 0;
}

double TZEQLogParas::SpaceAfter() const {
  const TZEQLogPara* p = Last();
  return p ? p->PAPX()->SpaceAfter() : 0;
}

// ---- copies ----

void TZEQLogParas::Assign(const TZEQLogParas& AParas, bool AAssignText) {
  // Clear() would empty the source if it were this list.
  if (&AParas == this) return;
  // AParas may be text of a box this list holds: it stays until copied.
  TZEQTextBoxHold hold(this);
  Clear();
  for (int32_t i = 0; i < AParas.Count(); ++i) {
    const TZEQLogParaItem* it = AParas.GetItems(i);
    if (it->Type_() == alptPara) _Add()->Assign(*static_cast<const TZEQLogPara*>(it), AAssignText);
    else AddTable()->Assign(*static_cast<const TZEQTable*>(it), AAssignText);
  }
}

void TZEQLogParas::Append(const TZEQLogParas& AParas) {
  // Each clone is added to this list, so with the same list as source Count() would grow ahead of
  // i and the loop would not end.
  if (&AParas == this) return;
  for (int32_t i = 0; i < AParas.Count(); ++i) AParas.GetItems(i)->Clone(this);
}

void TZEQLogParas::Clone(TZEQLogParas* AParas, const TZEQLogPara* APara1, int32_t ACharPos1,
                         const TZEQLogPara* APara2, int32_t ACharPos2) const {
  if (!APara1 || !APara2) return;
  if (APara1 == APara2) {
    APara1->Clone(AParas, ACharPos1, ACharPos2);
    return;
  }
  // The first paragraph is copied from its position to the end, the items between are copied
  // whole, and the last one from 1 up to its position.
  APara1->Clone(AParas, ACharPos1, MaxPos);
  // The test i >= 1 rejects a first paragraph that is not in this list. If the second is missing
  // or lies earlier, nothing is copied in between.
  for (int32_t i = IndexOf(APara1) + 1; i >= 1 && i < IndexOf(APara2); ++i) GetItems(i)->Clone(AParas);
  APara2->Clone(AParas, 1, ACharPos2);
}

void TZEQLogParas::Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const {
  Clone(AParas, ALogPos1.Para(), ALogPos1.CharPos(), ALogPos2.Para(), ALogPos2.CharPos());
}

void TZEQLogParas::SnatchParas(TZEQLogParas& AParas) {
  if (&AParas == this) return;
  AParas.SetUpdating(true);
  SetUpdating(true);
  while (AParas.Count() > 0) {
    // Items change owner without being copied, so pointers to them stay valid. Taking from the
    // front keeps their order.
    std::unique_ptr<TZEQIndexObject> o = AParas.ExtractAt(0);
    auto* item = static_cast<TZEQLogParaItem*>(o.get());
    item->FParas = this;
    TZEQIndexObjectList::Add(std::move(o));
  }
  SetUpdating(false);
  AParas.SetUpdating(false);
  // The emptied list gets a paragraph with an empty run, so it is not left without a place for
  // text.
  AParas.AppendPara(std::u16string_view());
}

// ---- tables ------------------------------------------------------------------------------

TZEQTableRow* TZEQTableRows::Add() { return Add(std::make_unique<TZEQTableRow>(FTable)); }

TZEQTableRow* TZEQTableRows::Add(std::unique_ptr<TZEQTableRow> ARow) {
  TZEQTableRow* r = ARow.get();
  TZEQIndexObjectList::Add(std::move(ARow));
  return r;
}

TZEQTableRow* TZEQTableRows::Insert(int32_t AIndex) {
  auto row = std::make_unique<TZEQTableRow>(FTable);
  TZEQTableRow* r = row.get();
  TZEQIndexObjectList::Insert(AIndex, std::move(row));
  return r;
}

TZEQTableRow* TZEQTableRows::GetItems(int32_t AIndex) const {
  return static_cast<TZEQTableRow*>(TZEQIndexObjectList::GetItems(AIndex));
}

TZEQTableRow* TZEQTableRows::Last() const { return GetItems(Count() - 1); }

void TZEQTableRows::Assign(const TZEQTableRows& ARows, bool AAssignText) {
  Assign(ARows, 0, ARows.Count() - 1, AAssignText);
}

void TZEQTableRows::Assign(const TZEQTableRows& ARows, int32_t ARow1, int32_t ARow2, bool AAssignText) {
  if (&ARows == this) return;
  Clear();
  // ARow1 and ARow2 are inclusive and are cut to the rows that exist. The old rows are gone by
  // now, hence the self test at the top.
  for (int32_t i = std::max(0, ARow1); i <= ARow2 && i < ARows.Count(); ++i)
    Add()->Assign(*ARows.GetItems(i), AAssignText);
}

void TZEQTableRows::ClearContent() {
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->ClearContent();
}

TZEQTable::TZEQTable(TZEQLogParas* AParent)
    : TZEQLogParaItem(AParent),
      FTAPX(std::make_unique<TZEQTAPX>(AParent->RootData()->MasterTAP())),
      FRows(std::make_unique<TZEQTableRows>(this)) {
  // Tells the tables around this one that they hold one more; the destructor takes it back.
  // FNestedCount must not be changed elsewhere without keeping that balance.
  AddNesting(1);
}

TZEQTable::~TZEQTable() {
  AddNesting(-1);
  // Rows are deleted here, from the back, while the table's members can still be reached from
  // their cells.
  FRows->SetUpdating(true);
  while (FRows->Count() > 0) FRows->Delete(FRows->Count() - 1);
}

void TZEQTable::AddNesting(int32_t ADelta) const {
  // Each enclosing table is counted, not just the nearest: a table in a cell of B, itself in a
  // cell of A, adds 1 to both.
  for (const TZEQLogParas* l = FParas; l && l->Cell(); l = l->Cell()->Table()->Paras())
    l->Cell()->Table()->FNestedCount += ADelta;
}

TZEQTableRow* TZEQTable::Add() { return FRows->Add(); }
TZEQTableRow* TZEQTable::Insert(int32_t AIndex) { return FRows->Insert(AIndex); }

TZEQTableRow* TZEQTable::Append() {
  // There has to be a last row to take the form from. The clone has as many cells and the same
  // formatting but no text.
  if (Count() == 0) throw zeq::Exception("Empty table");
  return FRows->Add(LastRow()->Clone());
}

TZEQTableRow* TZEQTable::AddRow(int32_t ACols) {
  // At least one cell and at most 63. Each gets a paragraph with an empty run, so a new row can be
  // walked and edited at once.
  ACols = std::clamp(ACols, 1, 63);
  // Cell widths are table layout's; nothing here walks the other rows.
  TZEQTableRow* row = FRows->Add();
  for (int32_t i = 0; i < ACols; ++i) row->Add()->Paras()->AppendPara(std::u16string_view());
  return row;
}

void TZEQTable::AddRows(int32_t ACols, int32_t ARows) {
  ARows = std::clamp(ARows, 0, 32767);
  for (int32_t i = 0; i < ARows; ++i) AddRow(ACols);
}

void TZEQTable::SetDimension(int32_t ACols, int32_t ARows) {
  // Adds behind the rows already there. Unlike AddRows it does not clamp the counts.
  for (int32_t r = 0; r < ARows; ++r) {
    TZEQTableRow* row = FRows->Add();
    for (int32_t c = 0; c < ACols; ++c) row->Add()->Paras()->AppendPara();
  }
}

TZEQTableCell* TZEQTable::GetCells(int32_t ACol, int32_t ARow) const { return GetRows(ARow)->GetCells(ACol); }

TZEQTableCell* TZEQTable::FirstCell() const {
  // The cell may be one a merge covers; FirstPara below is the one that skips those.
  return Count() && GetRows(0)->Count() ? GetRows(0)->GetCells(0) : nullptr;
}

TZEQTableCell* TZEQTable::LastCell() const { return Count() ? LastRow()->Last() : nullptr; }

// The first (last) paragraph of a cell a merge does not cover, as the walks
// across cells step.
TZEQLogPara* TZEQTable::FirstPara() const {
  for (int32_t r = 0; r < Count(); ++r)
    for (int32_t i = 0; i < GetRows(r)->Count(); ++i)
      if (const TZEQTableCell* c = GetRows(r)->GetCells(i); !c->Merged())
        if (TZEQLogPara* p = c->FirstPara()) return p;
  return nullptr;
}

TZEQLogPara* TZEQTable::LastPara() const {
  for (int32_t r = Count() - 1; r >= 0; --r)
    for (int32_t i = GetRows(r)->Count() - 1; i >= 0; --i)
      if (const TZEQTableCell* c = GetRows(r)->GetCells(i); !c->Merged())
        if (TZEQLogPara* p = c->LastPara()) return p;
  return nullptr;
}

// Lands in the first column of the last row, where PrevParaUp wants to arrive when it comes upon a
// table from below.
TZEQLogPara* TZEQTable::LastRowCell0LastPara() const {
  return Count() && LastRow()->Count() ? LastRow()->GetCells(0)->LastPara() : nullptr;
}

int32_t TZEQTable::MaxCells() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) n = std::max(n, GetRows(i)->Count());
  return n;
}

bool TZEQTable::Empty() const {
  if (Count() == 0) return true;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetRows(i)->Count() == 0) return true;
  return false;
}

int32_t TZEQTable::Level() const { return 1 + FParas->Level(); }

const TZEQTable* TZEQTable::IsTableInParas(const TZEQLogParas* AParas) const {
  // Climbs from this table outwards until one lies directly in AParas and returns that one, which
  // may be this table itself. Null means that AParas is not around this table.
  for (const TZEQTable* t = this; t; t = t->FParas->Cell() ? t->FParas->Cell()->Table() : nullptr)
    if (t->FParas == AParas) return t;
  return nullptr;
}

void TZEQTable::Assign(const TZEQTable& ATable, bool AAssignText) {
  Assign(ATable, 0, ATable.Count() - 1, AAssignText);
}

void TZEQTable::Assign(const TZEQTable& ATable, int32_t ARow1, int32_t ARow2, bool AAssignText) {
  if (&ATable == this) return;
  // ATable may stand in a box this table holds: it stays until copied.
  TZEQTextBoxHold hold(FParas);
  FTAPX->Assign(ATable.TAPX(), FParas->RootData()->Styles(), ATable.FParas->RootData()->Styles());
  FRows->Assign(*ATable.FRows, ARow1, ARow2, AAssignText);
}

void TZEQTable::MakeDirty(TZEQLogPara* APara) const {
  if (FParas) FParas->NotifyDirty(APara);
}

void TZEQTable::SetWithinTable(int32_t& ACol, int32_t& ARow) const {
  // The row comes first, since the number of cells depends on it. In a row of three cells, column
  // 7 becomes 2. An empty table gives 0 and 0, which then name no cell.
  ARow = std::clamp(ARow, 0, std::max(0, Count() - 1));
  const int32_t cells = Count() ? GetRows(ARow)->Count() : 0;
  ACol = std::clamp(ACol, 0, std::max(0, cells - 1));
}

void TZEQTable::ApplyRevision(const TZEQRevisionData& ARevision) {
  ForEachCellList([&ARevision](TZEQLogParas& l) { l.ApplyRevision(ARevision); });
}

void TZEQTable::ForEachCellList(const std::function<void(TZEQLogParas&)>& AVisit) const {
  for (int32_t r = 0; r < Count(); ++r)
    for (int32_t c = 0; c < GetRows(r)->Count(); ++c) AVisit(*GetRows(r)->GetCells(c)->Paras());
}

// Rows joined by CR LF, cells by a tab; a merged placeholder keeps its tab
// but gives no text. A row deleted by a tracked change whose cells give no
// text (their content went with it) gives nothing, not a line of tabs.
void TZEQTable::AppendPlainTextTo(std::u16string& AOut) const {
  // Stays true while deleted rows give nothing, so the first row with output starts without a CR
  // LF.
  bool first = true;
  for (int32_t r = 0; r < Count(); ++r) {
    const TZEQTableRow* row = GetRows(r);
    const size_t start = AOut.size();
    if (!first) AOut += u"\r\n";
    bool text = false;
    for (int32_t c = 0; c < row->Count(); ++c) {
      if (c > 0) AOut += u'\t';
      const TZEQTableCell* cell = row->GetCells(c);
      if (cell->Merged()) continue;
      const size_t at = AOut.size();
      cell->Paras()->AppendPlainTextTo(AOut);
      text = text || AOut.size() > at;
    }
    // Takes back the separator and the tabs this row has added.
    if (row->Deleted && !text) AOut.resize(start);
    else first = false;
  }
}

size_t TZEQTable::PlainTextSizeHint() const {
  size_t n = 0;
  ForEachCellList([&n](TZEQLogParas& l) { n += l.PlainTextSizeHint() + 2; });
  return n;
}

std::u16string TZEQTable::FileText() const {
  std::u16string s;
  for (int32_t r = 0; r < Count(); ++r) {
    // The separators lead here: CR LF before each row and a tab before each cell. The cell's list
    // ends its items with CR LF too, so a single cell "a" gives CR LF, tab, "a", CR LF.
    s += u"\r\n";
    const TZEQTableRow* row = GetRows(r);
    for (int32_t c = 0; c < row->Count(); ++c) {
      s += u'\t';
      s += row->GetCells(c)->Paras()->FileText();
    }
  }
  return s;
}

void TZEQTable::Clone(TZEQLogParas* AParas) const { AParas->AddTable()->Assign(*this, true); }

void TZEQTable::Clone(TZEQLogParas*, const TZEQLogPos&, const TZEQLogPos&) const {
  throw zeq::Exception("Not implemented");
}

void TZEQTable::FormatAll(const TZEQCHPX* ACHPX) {
  ForEachCellList([ACHPX](TZEQLogParas& l) {
    for (int32_t i = 0; i < l.Count(); ++i) l.GetItems(i)->FormatAll(ACHPX);
  });
}

void TZEQTable::FormatRange(const TZEQCHPX*, int32_t, int32_t) { throw zeq::Exception("Can not do this with a table"); }

void TZEQTable::FormatAllUncond(const TZEQCHPX* ACHPX) {
  ForEachCellList([ACHPX](TZEQLogParas& l) {
    for (int32_t i = 0; i < l.Count(); ++i) l.GetItems(i)->FormatAllUncond(ACHPX);
  });
}

int32_t TZEQTable::EndOfParaPos() const { throw zeq::Exception("Error Message"); }

void TZEQTable::CombineCharRuns() {
  ForEachCellList([](TZEQLogParas& l) { l.CombineCharRuns(); });
}

double TZEQTable::PixHeight() const {
  double h = 0;
  for (int32_t i = 0; i < Count(); ++i) h += GetRows(i)->Height();
  return h;
}

// ---- rows ----

TZEQTableRow::~TZEQTableRow() {
  FProps.reset();
  // The cells are deleted while the object is still a row. Left to the base class, their
  // destructors would run after the row's own part is gone.
  SetUpdating(true);
  while (Count() > 0) Delete(Count() - 1);
}

TZEQTableRowProps* TZEQTableRow::AddProps() {
  if (!FProps) FProps = std::make_unique<TZEQTableRowProps>();
  return FProps.get();
}

TZEQTableCell* TZEQTableRow::Add() {
  auto cell = std::make_unique<TZEQTableCell>(this);
  TZEQTableCell* c = cell.get();
  TZEQIndexObjectList::Add(std::move(cell));
  return c;
}

TZEQTableCell* TZEQTableRow::Insert(int32_t ACol) {
  auto cell = std::make_unique<TZEQTableCell>(this);
  TZEQTableCell* c = cell.get();
  TZEQIndexObjectList::Insert(ACol, std::move(cell));
  return c;
}

TZEQTableCell* TZEQTableRow::GetCells(int32_t AIndex) const {
  // An index past the end gives the last cell, so a column number from a longer row can be used as
  // it is: 5 in a row of three cells gives cell 2. Code that must know whether the column exists
  // has to compare with Count() first.
  if (AIndex >= Count() && Count() > 0) AIndex = Count() - 1;
  return static_cast<TZEQTableCell*>(TZEQIndexObjectList::GetItems(AIndex));
}

TZEQTableCell* TZEQTableRow::Last() const { return Count() ? GetCells(Count() - 1) : nullptr; }
TZEQTableCell* TZEQTableRow::FirstUnmergedCell() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetCells(i)->Merged()) return GetCells(i);
  return nullptr;
}
TZEQTableCell* TZEQTableRow::LastUnmergedCell() const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (!GetCells(i)->Merged()) return GetCells(i);
  return nullptr;
}
TZEQLogPara* TZEQTableRow::FirstPara() const { return Count() ? GetCells(0)->FirstPara() : nullptr; }
TZEQLogPara* TZEQTableRow::LastPara() const { return Count() ? Last()->LastPara() : nullptr; }
bool TZEQTableRow::IsBottom() const { return Index() == FTable->Count() - 1; }

bool TZEQTableRow::IsMergedChild(int32_t AIndex) const {
  if (Index() <= 0) return false;
  const TZEQTableRow* above = FTable->GetRows(Index() - 1);
  if (above->Count() == 0 || AIndex < 0 || AIndex >= Count()) return false;
  return GetCells(AIndex) == above->GetCells(std::min(AIndex, above->Count() - 1));
}

TZEQTableRow* TZEQTableRow::PrevRow() const {
  // At the first row of a nested table, the search goes on from the row that holds the outer cell
  // and returns the one above that. NextRow mirrors this downwards.
  for (const TZEQTableRow* row = this; row;) {
    if (row->Index() > 0) return row->FTable->GetRows(row->Index() - 1);
    const TZEQTableCell* outer = row->FTable->Paras()->Cell();
    row = outer ? outer->Row() : nullptr;
  }
  return nullptr;
}

TZEQTableRow* TZEQTableRow::NextRow() const {
  for (const TZEQTableRow* row = this; row;) {
    if (row->Index() + 1 < row->FTable->Count()) return row->FTable->GetRows(row->Index() + 1);
    const TZEQTableCell* outer = row->FTable->Paras()->Cell();
    row = outer ? outer->Row() : nullptr;
  }
  return nullptr;
}

bool TZEQTableRow::HasText() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetCells(i)->Paras()->HasText()) return true;
  return false;
}

bool TZEQTableRow::Selected() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetCells(i)->Selected()) return false;
  // A row without cells also answers true.
  return true;
}

void TZEQTableRow::Assign(const TZEQTableRow& ARow, bool AAssignText) {
  if (&ARow == this) return;
  FHeight = ARow.Height();
  AHeight = ARow.AHeight;
  Deleted = ARow.Deleted;
  TZEQIndexObjectList::Clear();
  for (int32_t i = 0; i < ARow.Count(); ++i) Add()->Assign(*ARow.GetCells(i), AAssignText);
}

void TZEQTableRow::AssignWidthHeight(const TZEQTableRow& ARow) {
  FHeight = ARow.FHeight;
  AHeight = ARow.AHeight;
}

std::unique_ptr<TZEQTableRow> TZEQTableRow::Clone() const {
  // Copies the form of the row: height, properties and formatted but empty cells. The mark of a
  // deleted row is not taken over.
  auto row = std::make_unique<TZEQTableRow>(FTable);
  row->FHeight = FHeight;
  row->AHeight = AHeight;
  row->CnfStyle = CnfStyle;
  if (FProps) row->AddProps()->Assign(*FProps);
  // The qualified name is needed because the row's own Add() hides the base one and would make a
  // new cell instead.
  for (int32_t i = 0; i < Count(); ++i) row->TZEQIndexObjectList::Add(GetCells(i)->Clone(row.get()));
  return row;
}

void TZEQTableRow::ClearContent() {
  for (int32_t i = 0; i < Count(); ++i) GetCells(i)->ClearContent();
}

// ---- cells ----

TZEQTableCell::TZEQTableCell(TZEQTableRow* ARow)
    : FParas(std::make_unique<TZEQLogParas>(this, ARow->Table()->Paras()->RootData(), this)), FRow(ARow) {
  // The cell is both the iterator and the owner of its list, so steps from a paragraph in it come
  // to the methods below. With this flag, changes in the list reach the row unless the list has
  // its own handler.
  FParas->FTellsRow = true;
}

TZEQTableCellProps* TZEQTableCell::MakeProps() const {
  FProps = std::make_unique<TZEQTableCellProps>();
  // The link back lets SideChanged find the neighbouring cells.
  FProps->FCell = const_cast<TZEQTableCell*>(this);
  return FProps.get();
}

void TZEQTableCellProps::SideChanged(TZEQDocPropBorder& ABorder, bool ALeft, bool ATop, bool ARight, bool ABottom) {
  // With a handler set, or no cell behind the properties, the general behaviour applies and no
  // neighbour is touched.
  if (_OnBorderChanged || !FCell) {
    TZEQTableBorderProps::SideChanged(ABorder, ALeft, ATop, ARight, ABottom);
    return;
  }
  // A left border set here is the right border of the cell on the left; a
  // top border the bottom border of the cell above.
  const TZEQTableRow* row = FCell->Row();
  // Only left and top are passed on. The neighbour is changed at its right or bottom side, for
  // which this branch does nothing, so a change does not bounce between the two.
  if (ALeft && FCell->Index() > 0) row->GetCells(FCell->Index() - 1)->Props()->AddBorderRight()->Assign(ABorder);
  if (ATop && row->Index() > 0) {
    const TZEQTableRow* above = row->Table()->GetRows(row->Index() - 1);
    // GetCells gives the last cell when the row above is shorter than this column.
    if (above->Count() > 0) above->GetCells(FCell->Index())->Props()->AddBorderBottom()->Assign(ABorder);
  }
}

// The content goes first, while the cell, its row and its table are whole.
TZEQTableCell::~TZEQTableCell() {
  // Switched off before the clearing, so the row hears nothing about paragraphs being freed.
  FParas->FTellsRow = false;
  FParas->Clear();
}

void TZEQTableCell::ClearContent() { FParas->SetEmpty(); }

void TZEQTableCell::ContinueVerticalMerge() {
  SetMerged(true);
  const TZEQTableRow* row = Row();
  if (row && row->Index() > 0) {
    const TZEQTableRow* above = row->Table()->GetRows(row->Index() - 1);
    // The mark of the last merged cell moves down one row with each call, so a merge is built from
    // the top: after row 1 and row 2, only row 2 carries it.
    if (above->Count() > 0) above->GetCells(Index())->SetMergedLast(false);
  }
  SetMergedLast(true);
}

void TZEQTableCell::Assign(const TZEQTableCell& ACell, bool AAssignText) {
  if (&ACell == this) return;
  Flags = ACell.Flags;
  AlignVert = ACell.AlignVert;
  FGridSpan = ACell.FGridSpan;
  ReadOnly = ACell.ReadOnly;
  // If just this cell has properties, the source's empty ones are assigned to reset them.
  if (ACell.FProps || FProps) Props()->Assign(*ACell.Props());
  if (AAssignText) FParas->Assign(*ACell.FParas, true);
  else FParas->SetPlainText(u"");
  // A cell must hold at least one paragraph, which an empty source list would not give.
  if (FParas->Count() == 0) FParas->SetPlainText(u"");
}

std::unique_ptr<TZEQTableCell> TZEQTableCell::Clone(TZEQTableRow* ARow) const {
  auto cell = std::make_unique<TZEQTableCell>(ARow);
  // The new cell gets one paragraph with an empty run, formatted like the last paragraph of this
  // cell. Text, merge flags and grid span are not carried over.
  TZEQLogPara* p = cell->FParas->_Add();
  const TZEQLogPara* last = LastPara();
  p->AppendTextUncond(last ? last->LastCHPX() : nullptr, u"");
  if (last) p->PAPX()->Assign(last->PAPX());
  if (FProps) cell->Props()->Assign(*FProps);
  cell->CnfStyle = CnfStyle;
  cell->AlignVert = AlignVert;
  return cell;
}

// Positive if ACell comes after this cell, by column in the same row and otherwise by row alone.
// From column 1 to column 3 of one row it gives 2.
int32_t TZEQTableCell::Compare(const TZEQTableCell& ACell) const {
  if (ACell.Table() != Table()) throw zeq::Exception("Cell is not in the same table");
  if (ACell.FRow == FRow) return ACell.Index() - Index();
  return ACell.FRow->Index() - FRow->Index();
}

bool TZEQTableCell::IsRight() const { return Index() == FRow->Count() - 1; }

TZEQLogParaItem* TZEQTableCell::RootPara() const {
  const TZEQTable* t = Table();
  while (t->Paras()->Cell()) t = t->Paras()->Cell()->Table();
  return const_cast<TZEQTable*>(t);
}

TZEQTableCell* TZEQTableCell::ParentCell() const { return Table()->Paras()->Cell(); }

TZEQTableCell* TZEQTableCell::ParentCell(int32_t ALevel) const {
  const TZEQTable* t = nullptr;
  return ParentCell(ALevel, t);
}

TZEQTableCell* TZEQTableCell::ParentCell(int32_t ALevel, const TZEQTable*& ATable) const {
  const TZEQTableCell* c = this;
  // Climbs until the table's level is no higher than ALevel. ATable receives the table that lies
  // directly in the returned cell: from a level 3 cell with ALevel 1, that is the level 2 table.
  // Without a climb ATable is not written, and with ALevel 0 the result is null.
  while (c && c->Table()->Level() > ALevel) {
    ATable = c->Table();
    c = c->ParentCell();
  }
  return const_cast<TZEQTableCell*>(c);
}

bool TZEQTableCell::LastParaIsAutoHidden() const {
  const int32_t n = FParas->Count();
  if (n < 2) return false;
  const TZEQLogParaItem* last = FParas->GetItems(n - 1);
  // The zero-length paragraph that ends a cell right behind a table. At least two items are needed
  // for the look at the one before.
  return last->Type_() == alptPara && static_cast<const TZEQLogPara*>(last)->IsZeroLength() &&
         FParas->GetItems(n - 2)->Type_() == alptTable;
}

int32_t TZEQTableCell::CalcRowSpan() const {
  if (!MergedRoot()) return 1;
  int32_t n = 1;
  const TZEQTable* t = Table();
  for (int32_t r = FRow->Index() + 1; r < t->Count(); ++r) {
    const TZEQTableRow* row = t->GetRows(r);
    // The count is compared first because GetCells would answer a missing column with the row's
    // last cell and could lengthen the span. A root in row 0 with covered cells in rows 1 and 2
    // gives 3.
    if (Index() >= row->Count() || !row->GetCells(Index())->Merged()) break;
    ++n;
  }
  return n;
}

// ---- iterator slots ----

TZEQLogPara* TZEQTableCell::FirstPara() const { return FParas->First(); }
TZEQLogPara* TZEQTableCell::LastPara() const { return FParas->Last(); }

// The paragraph that follows AItem (an item of this cell's list): the rest of
// the cell, the next cell (right, or down for ADown), the next row, then
// whatever follows the table in the flow that holds it, leaving nested tables
// as often as needed. Empty cells are stepped over.
TZEQLogPara* TZEQTableCell::NextAfter(const TZEQLogParaItem* AItem, bool ADown) const {
  const TZEQTableCell* cell = this;
  const TZEQLogParaItem* item = AItem;
  while (cell) {
    // A null item means that the walk has entered a cell without paragraphs, so nothing is left to
    // look for in it.
    if (item)
      if (TZEQLogPara* p = FirstParaFrom(ItemAfter(item))) return p;
    const TZEQTableCell* next = ADown ? cell->NextCellDown() : cell->NextCellRight();
    // Past a row's end: the first cell of a row below that a merge does not
    // cover, as within a row.
    for (int32_t r = cell->FRow->Index() + 1; !next && !ADown && r < cell->Table()->Count(); ++r)
      next = cell->Table()->GetRows(r)->FirstUnmergedCell();
    // An empty cell becomes the current one and the search goes on from there. Each turn moves
    // forward or one table outwards, so the loop ends.
    if (next) {
      if (TZEQLogPara* p = next->FirstPara()) return p;
      cell = next;
      item = nullptr;
      continue;
    }
    // Out of the table into the flow that holds it.
    const TZEQTable* t = cell->Table();
    if (TZEQLogPara* p = FirstParaFrom(ItemAfter(t))) return p;
    // The next turn treats the table as the item just passed in the outer cell. The direction
    // stays the same, so ADown also goes down a column in the outer table.
    cell = t->Paras()->Cell();
    item = t;
  }
  return nullptr;
}

TZEQLogPara* TZEQTableCell::NextPara(const TZEQLogPara* APara) const { return NextAfter(APara, false); }
TZEQLogPara* TZEQTableCell::NextParaDown(const TZEQLogPara* APara) const { return NextAfter(APara, true); }

// A step back lands on the deepest last paragraph of whatever lies before:
// the previous item, the cell to the left, the last cell of the row above,
// or the item before the table, leaving nested tables as often as needed.
TZEQLogPara* TZEQTableCell::PrevPara(const TZEQLogPara* APara) const {
  const TZEQTableCell* cell = this;
  const TZEQLogParaItem* item = APara;
  while (cell) {
    // The same stages as in NextAfter, turned round: items before, cells to the left, rows above
    // from their right end, then the flow in front of the table.
    if (item)
      if (TZEQLogPara* p = LastParaUpTo(ItemBefore(item))) return p;
    const TZEQTableCell* prev = cell->NextCellLeft();
    for (int32_t r = cell->FRow->Index() - 1; !prev && r >= 0; --r)
      prev = cell->Table()->GetRows(r)->LastUnmergedCell();
    if (prev) {
      if (TZEQLogPara* p = prev->LastPara()) return p;
      cell = prev;
      item = nullptr;
      continue;
    }
    const TZEQTable* t = cell->Table();
    if (TZEQLogPara* p = LastParaUpTo(ItemBefore(t))) return p;
    cell = t->Paras()->Cell();
    item = t;
  }
  return nullptr;
}

TZEQLogPara* TZEQTableCell::PrevParaUp(const TZEQLogPara* APara) const {
  // A table met from below gives the last paragraph of its bottom left cell, not the deepest last
  // one that PrevPara would take.
  auto asUp = [](TZEQLogParaItem* AItem) -> TZEQLogPara* {
    if (!AItem) return nullptr;
    if (AItem->Type_() == alptPara) return static_cast<TZEQLogPara*>(AItem);
    return static_cast<TZEQTable*>(AItem)->LastRowCell0LastPara();
  };
  // The attempts run from near to far, and the first that yields a paragraph wins: the item
  // before, the cell above, the item before the table, then the row before.
  if (TZEQLogPara* p = asUp(APara ? ItemBefore(APara) : nullptr)) return p;
  if (const TZEQTableCell* up = NextCellUp())
    if (TZEQLogPara* p = up->LastPara()) return p;
  const TZEQTable* t = Table();
  if (TZEQLogPara* p = asUp(ItemBefore(t))) return p;
  // PrevRow leaves a nested table when it has to, so this may be a row of an outer table. Its
  // first cell is taken whatever column the walk came from.
  if (const TZEQTableRow* row = FRow->PrevRow(); row && row->Count())
    if (TZEQLogPara* p = row->GetCells(0)->LastPara()) return p;
  // Then the enclosing tables, innermost first: for a cell at level 3 these are levels 2 and 1.
  // Here only a paragraph standing directly before the table is accepted.
  for (int32_t level = t->Level() - 1; level >= 1; --level) {
    const TZEQTableCell* c = ParentCell(level);
    if (!c) continue;
    if (TZEQLogParaItem* b = ItemBefore(c->Table()); b && b->Type_() == alptPara)
      return static_cast<TZEQLogPara*>(b);
  }
  // Before the outermost table: its deepest last paragraph when it is a table.
  return AsLastPara(ItemBefore(RootPara()));
}

TZEQTableCell* TZEQTableCell::NextCell() const {
  // Takes covered cells too and goes on into the next row that has cells. NextCellRight differs in
  // both respects: it skips covered cells and ends with the row.
  if (Index() + 1 < FRow->Count()) return FRow->GetCells(Index() + 1);
  for (int32_t r = FRow->Index() + 1; r < Table()->Count(); ++r)
    if (Table()->GetRows(r)->Count()) return Table()->GetRows(r)->GetCells(0);
  return nullptr;
}

TZEQTableCell* TZEQTableCell::PrevCell() const {
  // The reverse of NextCell: past the left end it goes to the last cell of the nearest row above
  // that has cells.
  if (Index() > 0) return FRow->GetCells(Index() - 1);
  for (int32_t r = FRow->Index() - 1; r >= 0; --r)
    if (Table()->GetRows(r)->Count()) return Table()->GetRows(r)->Last();
  return nullptr;
}

TZEQTableCell* TZEQTableCell::NextCellDown() const {
  for (int32_t r = FRow->Index() + 1; r < Table()->Count(); ++r) {
    const TZEQTableRow* row = Table()->GetRows(r);
    if (row->Count() == 0) continue;
    // A shorter row answers with its last cell: from column 4, a row of three cells gives column
    // 2. Covered cells are passed, so the step lands below the whole merge.
    TZEQTableCell* c = row->GetCells(std::min(Index(), row->Count() - 1));
    if (!c->Merged()) return c;
  }
  return nullptr;
}

TZEQTableCell* TZEQTableCell::NextCellUp() const {
  // Mirrors NextCellDown. From below a merge, the covered cells are passed and the walk reaches
  // the cell at its top.
  for (int32_t r = FRow->Index() - 1; r >= 0; --r) {
    const TZEQTableRow* row = Table()->GetRows(r);
    if (row->Count() == 0) continue;
    TZEQTableCell* c = row->GetCells(std::min(Index(), row->Count() - 1));
    if (!c->Merged()) return c;
  }
  return nullptr;
}

TZEQTableCell* TZEQTableCell::NextCellLeft() const {
  // Stays within the row. Null at its left end tells PrevPara to turn to the rows above.
  for (int32_t i = Index() - 1; i >= 0; --i)
    if (!FRow->GetCells(i)->Merged()) return FRow->GetCells(i);
  return nullptr;
}

TZEQTableCell* TZEQTableCell::NextCellRight() const {
  for (int32_t i = Index() + 1; i < FRow->Count(); ++i)
    if (!FRow->GetCells(i)->Merged()) return FRow->GetCells(i);
  return nullptr;
}
