#include "model/zeqrevision.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "model/zeqlogparas.h"
#include "model/zeqlogpos.h"
#include "model/zeqlogselection.h"

namespace {

// Red, green, blue of each author colour in turn.
constexpr std::array<std::array<uint8_t, 3>, 13> AuthorColors = {{{255, 0, 0},
                                                                   {0, 0, 255},
                                                                   {128, 0, 0},
                                                                   {0, 131, 128},
                                                                   {164, 160, 0},
                                                                   {128, 128, 128},
                                                                   {255, 1, 1},
                                                                   {1, 1, 255},
                                                                   {128, 0, 128},
                                                                   {200, 81, 0},
                                                                   {0, 131, 128},
                                                                   {29, 87, 1},
                                                                   {140, 137, 1}}};

std::unique_ptr<TZEQRevisionData> NewData(TZEQRevisionType AType) {
  if (AType == artFormatCHPX) return std::make_unique<TZEQRevisionDataCHPX>();
  if (AType == artFormatPAPX) return std::make_unique<TZEQRevisionDataPAPX>();
  return std::make_unique<TZEQRevisionData>();
}

bool IsRevisionMark(const TZEQCharRun* ARun) {
  return ARun->Type_() == acrtLinked && static_cast<const TZEQCharRunLinked*>(ARun)->LinkedType() == acrltRevision;
}

bool IsMove(TZEQRevisionType AType) { return AType == artMoveFrom || AType == artMoveTo; }

// Whether AAt lies at or after AFrom; false when the two are not comparable.
// Positions in paragraphs without runs compare too.
bool AtOrAfter(const TZEQLogPos& AFrom, const TZEQLogPos& AAt) {
  TZEQPosCompareData d;
  const int32_t c = AFrom.Compare(AAt, &d);
  return d.CompareRes != apcrNotComparable && c >= 0;
}

// Whether ARun is in the run list of APara now.
bool HoldsRun(const TZEQLogPara* APara, const TZEQCharRun* ARun) {
  const int32_t i = ARun->Index();
  return i >= 0 && i < APara->Count() && APara->GetItems(i) == ARun;
}

// Frees AGone, items of AList in list order, in one pass.
template <class T>
void DeleteInOrder(TZEQIndexObjectList& AList, const std::vector<T*>& AGone) {
  if (AGone.empty()) return;
  size_t k = 0;
  AList.DeleteIf([&AGone, &k](const TZEQIndexObject& AItem) {
    if (k == AGone.size() || &AItem != static_cast<const TZEQIndexObject*>(AGone[k])) return false;
    ++k;
    return true;
  });
}

// Paragraphs left without runs (AEmptied, in reading order) go from their
// lists in one pass per list; a list they would all leave keeps its last
// item instead, with one empty run. The paragraphs kept so.
std::vector<TZEQLogPara*> DropEmptyParas(const std::vector<TZEQLogPara*>& AEmptied) {
  // Each list's emptied paragraphs in list order, the lists as they come.
  std::vector<std::pair<TZEQLogParas*, std::vector<TZEQLogPara*>>> lists;
  std::unordered_map<TZEQLogParas*, size_t> slot;
  for (TZEQLogPara* p : AEmptied) {
    auto [it, added] = slot.try_emplace(p->Paras(), lists.size());
    if (added) lists.emplace_back(p->Paras(), std::vector<TZEQLogPara*>());
    lists[it->second].second.push_back(p);
  }
  std::vector<TZEQLogPara*> kept;
  for (auto& entry : lists) {
    TZEQLogParas* list = entry.first;
    std::vector<TZEQLogPara*>& gone = entry.second;
    if (int32_t(gone.size()) == list->Count()) {
      kept.push_back(gone.back());
      gone.back()->AppendTextUncond(nullptr, u"");
      gone.pop_back();
    }
    DeleteInOrder(*list, gone);
  }
  return kept;
}

// What deciding a run's own revision of type AType does to it.
enum TRunAction : uint8_t { raKeep, raUnmark, raDelete };

TRunAction OwnAction(TZEQRevisionType AType, bool AAccept, bool AIsMark) {
  switch (AType) {
    case artInsert: return AAccept ? raUnmark : raDelete;
    case artDelete: return AAccept ? raDelete : raUnmark;
    // The marks of a move range go with the change, whichever way it is decided.
    case artMoveFrom: return AAccept || AIsMark ? raDelete : raUnmark;
    case artMoveTo: return !AAccept || AIsMark ? raDelete : raUnmark;
    default: return raUnmark;
  }
}

}  // namespace

uint32_t RevisionAuthorColor(int32_t AIndex) {
  const int32_t n = int32_t(AuthorColors.size());
  const auto& c = AuthorColors[size_t(((AIndex % n) + n) % n)];
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

// ---- authors ---------------------------------------------------------------------------

int32_t TZEQRevisionAuthors::AddAuthor(std::u16string_view AName) {
  if (TZEQRevisionAuthor* a = FHash.Find(AName)) {
    ++a->FUsage;
    return FHash.IndexOfKey(AName);
  }
  FHash.Add(AName, std::make_unique<TZEQRevisionAuthor>(AName));
  return Count() - 1;
}

void TZEQRevisionAuthors::DeleteAuthor(std::u16string_view AName) {
  TZEQRevisionAuthor* a = FHash.Find(AName);
  if (a && --a->FUsage < 1) FHash.Take(a, AName);
}

int32_t TZEQRevisionAuthors::IndexOf(std::u16string_view AName) const {
  return FHash.IndexOfKey(AName);
}

// ---- ranges ----------------------------------------------------------------------------

TZEQRevisionRange::TZEQRevisionRange(TZEQRevisionRanges* AParent, TZEQRevisionRangeKind AKind,
                                     TZEQRevisionData* ARevision, TZEQLogPara* APara, TZEQCharRun* ACR)
    : FParent(AParent), FKind(AKind), FRevision(ARevision), FCR1(ACR), FPara1(APara), FCR2(ACR), FPara2(APara) {}

TZEQCharRun* TZEQRevisionRange::FirstRun() const {
  // A paragraph range follows the paragraph's runs as they are now.
  return FKind == arrkPara ? FPara1->CRFirst() : FCR1;
}

TZEQCharRun* TZEQRevisionRange::LastRun() const { return FKind == arrkPara ? FPara2->CRLast() : FCR2; }

TZEQLogPara* TZEQRevisionRange::FirstPara() const {
  if (FKind == arrkPara || !FCR1) return FPara1;
  TZEQCharRuns* runs = FCR1->Parent();
  return runs && runs->Para() ? runs->Para() : FPara1;
}

TZEQLogPara* TZEQRevisionRange::LastPara() const {
  if (FKind == arrkPara || !FCR2) return FPara2;
  TZEQCharRuns* runs = FCR2->Parent();
  return runs && runs->Para() ? runs->Para() : FPara2;
}

void TZEQRevisionRange::Update(TZEQLogPara* APara, TZEQCharRun* ACR) {
  FPara2 = APara;
  FCR2 = ACR;
}

void TZEQRevisionRange::CopyFirstTo(TZEQLogPos& APos) const {
  TZEQCharRun* cr = FirstRun();
  APos.SetPara(FirstPara());
  APos.SetCharPos(cr ? cr->StartPos() : 1);
}

void TZEQRevisionRange::CopyLastTo(TZEQLogPos& APos) const {
  TZEQCharRun* cr = LastRun();
  APos.SetPara(LastPara());
  APos.SetCharPos(cr ? std::max(1, cr->EndPos()) : 1);
}

void TZEQRevisionRange::CopyTo(TZEQLogSelection& ASelection) const {
  CopyFirstTo(ASelection.FirstPos());
  CopyLastTo(ASelection.LastPos());
}

std::u16string TZEQRevisionRange::PlainText() const {
  if (!FirstPara() || !LastPara()) return {};
  TZEQLogSelection sel;
  CopyTo(sel);
  return sel.PlainText();
}

TZEQRevisionRange* TZEQRevisionRanges::GetItems(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)].get() : nullptr;
}

TZEQRevisionRange* TZEQRevisionRanges::Add(TZEQRevisionRangeKind AKind, TZEQLogPara* APara, TZEQCharRun* ACR,
                                           TZEQRevisionData* ARevision) {
  FItems.push_back(std::make_unique<TZEQRevisionRange>(this, AKind, ARevision, APara, ACR));
  FItems.back()->SetIndex(Count() - 1);
  return FItems.back().get();
}

void TZEQRevisionRanges::Remove(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FItems.erase(FItems.begin() + AIndex);
  Renumber();
}

void TZEQRevisionRanges::Renumber() {
  for (int32_t i = 0; i < Count(); ++i) FItems[size_t(i)]->SetIndex(i);
}

void TZEQRevisionRanges::Sort(TZEQRevisionRangeSortOrder AOrder) {
  FSortOrder = AOrder;
  using P = std::unique_ptr<TZEQRevisionRange>;
  auto by = [this](auto AKey) {
    std::stable_sort(FItems.begin(), FItems.end(), [&](const P& A, const P& B) { return AKey(*A) < AKey(*B); });
  };
  switch (AOrder) {
    case arrsoDocument: by([](const TZEQRevisionRange& R) { return R.Index(); }); break;
    case arrsoAuthor: by([](const TZEQRevisionRange& R) { return zeq::FoldCase(R.Revision()->Author); }); break;
    case arrsoDate: by([](const TZEQRevisionRange& R) { return zeq::Round(R.Revision()->Date * 10000.0); }); break;
    case arrsoType: by([](const TZEQRevisionRange& R) { return int(R.Revision()->RevType); }); break;
  }
  Renumber();
}

TZEQRevisionRange* TZEQRevisionRanges::Find(const TZEQLogPos& APos) const {
  TZEQLogPos first, last;
  for (const auto& r : FItems) {
    r->CopyFirstTo(first);
    r->CopyLastTo(last);
    if (AtOrAfter(first, APos) && AtOrAfter(APos, last)) return r.get();
  }
  return nullptr;
}

TZEQRevisionRange* TZEQRevisionRanges::FindMove(const TZEQRevisionRange* AFirst) const {
  if (!AFirst || !IsMove(AFirst->Revision()->RevType) || AFirst->Revision()->Name.empty()) return nullptr;
  const TZEQRevisionData& a = *AFirst->Revision();
  for (const auto& r : FItems) {
    const TZEQRevisionData& b = *r->Revision();
    if (r.get() != AFirst && IsMove(b.RevType) && b.RevType != a.RevType && b.Name == a.Name) return r.get();
  }
  return nullptr;
}

TZEQRevisionRange* TZEQRevisionRanges::FindNext(const TZEQLogPos& APos) const {
  TZEQLogPos first;
  for (const auto& r : FItems) {
    r->CopyFirstTo(first);
    if (AtOrAfter(APos, first)) return r.get();
  }
  return nullptr;
}

TZEQRevisionRange* TZEQRevisionRanges::FindPrev(const TZEQLogPos& APos) const {
  TZEQLogPos last;
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    (*it)->CopyLastTo(last);
    if (AtOrAfter(last, APos)) return it->get();
  }
  return nullptr;
}

// ---- registry --------------------------------------------------------------------------

TZEQRevision::TZEQRevision(TZEQLogParas* AParas)
    : FParas(AParas),
      FRanges(std::make_unique<TZEQRevisionRanges>()),
      FAuthors(std::make_unique<TZEQRevisionAuthors>()),
      FSelf(std::make_shared<TZEQRevision*>(this)) {}

TZEQRevision::~TZEQRevision() {
  // Revisions that outlive the registry no longer reach it.
  *FSelf = nullptr;
}

void TZEQRevision::Watch(TZEQRevisionData& ARevision) const {
  ARevision.OnDeleted = [self = FSelf](TZEQRevisionData& ASender) {
    if (*self) (*self)->RevisionDeleted(ASender);
  };
}

std::unique_ptr<TZEQRevisionData> TZEQRevision::Add(std::u16string_view AAuthor, TZEQRevisionType AType) {
  const int32_t author = FAuthors->AddAuthor(AAuthor);
  std::unique_ptr<TZEQRevisionData> r = NewData(AType);
  r->Id = -1;
  FInternalIdCnt = int32_t(uint32_t(FInternalIdCnt) + 1u);
  r->Name = u"name" + zeq::FormatInt(FInternalIdCnt);
  r->Date = zeq::NowDateTime();
  r->Author = AAuthor;
  r->RevType = AType;
  r->Color = RevisionAuthorColor(author);
  Watch(*r);
  Invalid = true;
  return r;
}

TZEQRevisionData* TZEQRevision::FileAdd(int32_t AFileId, std::u16string_view AAuthor, TZEQRevisionType AType,
                                        TZEQDateTime ADate) {
  auto& slot = FFile[{AFileId, AType, std::u16string(AAuthor)}];
  if (!slot) {
    // The registry's entry, the revision and its author stay: a load counts them.
    zeq::ChargeLoad(zeq::Limits::RevisionBytes + 3 * zeq::TextHeapCost(AAuthor.size()));
    slot = Add(AAuthor, AType);
    // Kept by the registry, not in the flow: its death is no change of the flow.
    slot->OnDeleted = nullptr;
    slot->Id = AFileId;
    slot->Date = ADate;
  }
  return slot.get();
}

TZEQRevisionData* TZEQRevision::FindFileId(int32_t AFileId) const {
  auto it = FFile.lower_bound({AFileId, TZEQRevisionType{}, std::u16string()});
  return it == FFile.end() || std::get<0>(it->first) != AFileId ? nullptr : it->second.get();
}

std::unique_ptr<TZEQRevisionData> TZEQRevision::NewFormat(std::u16string_view AAuthor, TZEQRevisionType AType) {
  ++FFormatCount;
  return Add(AAuthor, AType == artFormatPAPX ? artFormatPAPX : artFormatCHPX);
}

void TZEQRevision::ClearRanges() {
  FRanges->Clear();
  FAuthors->Clear();
  FIterIndex = -1;
  Invalid = true;
}

void TZEQRevision::Clear() {
  ClearRanges();
  FFile.clear();
  FFormatCount = 0;
}

void TZEQRevision::Collect() { CollectRanges(true); }

void TZEQRevision::CollectRanges(bool ANotify) {
  if (FIsWorking || FDeciding) {
    // Collected when the update or decision ends.
    if (FIsWorking) FTempCount = std::max(FTempCount, 1);
    return;
  }
  ClearRanges();
  auto open = [this](TZEQRevisionRangeKind AKind, TZEQLogPara* APara, TZEQCharRun* ACR, TZEQRevisionData* ARev) {
    FAuthors->AddAuthor(ARev->Author);
    Watch(*ARev);
    return FRanges->Add(AKind, APara, ACR, ARev);
  };
  TZEQRevisionRange* runs = nullptr;    // open range of run revisions
  TZEQRevisionRange* format = nullptr;  // open range of character-format revisions
  auto enter = [&](TZEQLogPara* APara) {
    // Paragraphs without properties of their own hold no change.
    TZEQPAPX* px = APara->MadePAPX();
    if (TZEQRevisionData* pr = px ? px->Revision() : nullptr; pr && pr->Enabled) {
      open(arrkPara, APara, nullptr, pr);
      pr->Object_ = px;
    }
  };
  for (TZEQLogPara* p = FParas ? FParas->First() : nullptr; p; p = p->Next()) {
    enter(p);
    if (!p->MadeRuns()) {
      // Nor do run lists not yet made; the empty run one may hold has no
      // revision, so it ends the open ranges.
      if (p->Count() > 0) runs = format = nullptr;
      continue;
    }
    for (int32_t i = 0; i < p->Count(); ++i) {
      TZEQCharRun* run = p->GetItems(i);
      TZEQRevisionData* rev = run->Revision();
      const bool enabled = rev && rev->Enabled;
      if (enabled && IsRevisionMark(run)) {
        // A move range: from the mark to its partner, whose runs are the
        // range's and open no range of their own.
        runs = format = nullptr;
        auto* mark = static_cast<TZEQCharRunLinked*>(run);
        if (mark->GetFirst() != mark) continue;
        TZEQRevisionRange* r = open(arrkMarks, p, run, rev);
        TZEQCharRunLinked* partner = mark->GetLast();
        if (partner == mark) continue;
        // The partner where it stands; one that is not ahead in this flow
        // leaves the range at its first mark.
        TZEQLogPara* q = partner->Parent() ? partner->Parent()->Para() : nullptr;
        if (!q || !HoldsRun(q, partner)) continue;
        const int32_t j = partner->Index();
        if (q == p) {
          if (j <= i) continue;
        } else {
          TZEQLogPos from, at;
          from.Assign(p, run);
          at.Assign(q, partner);
          if (!AtOrAfter(from, at)) continue;
        }
        r->Update(q, partner);
        if (partner->Revision()) Watch(*partner->Revision());
        // The paragraphs the range enters still give their own ranges.
        if (q != p) {
          for (TZEQLogPara* s = p->Next(); s && s != q; s = s->Next()) enter(s);
          enter(q);
        }
        p = q;
        i = j;
        continue;
      }
      if (!enabled) runs = nullptr;
      else if (runs && runs->Revision()->Equal(*rev)) {
        runs->Update(p, run);
        Watch(*rev);
      } else runs = open(arrkRuns, p, run, rev);
      TZEQRevisionData* cr = run->RevisionCHPX();
      if (!cr || !cr->Enabled) format = nullptr;
      else if (format && format->Revision()->Equal(*cr)) {
        format->Update(p, run);
        Watch(*cr);
      } else {
        format = open(arrkFormat, p, run, cr);
        cr->Object_ = run->CHPX();
      }
    }
  }
  Invalid = false;
  if (ANotify && OnChanged) OnChanged();
}

void TZEQRevision::BeginUpdate() {
  FIsWorking = true;
  FTempCount = FRanges->Count();
}

void TZEQRevision::EndUpdate() {
  FIsWorking = false;
  const int32_t had = FTempCount;
  FTempCount = -1;
  if (had > 0) Collect();
}

void TZEQRevision::RevisionDeleted(const TZEQRevisionData& ASender) {
  if (FDeciding || FRanges->Count() == 0) return;
  FRanges->Clear();
  FIterIndex = -1;
  Invalid = true;
  // Within an update the ranges are collected at its end.
  if (FIsWorking) return;
  FAuthors->DeleteAuthor(ASender.Author);
  if (OnRevDeleted) OnRevDeleted(nullptr);
}

void TZEQRevision::Enable(const std::u16string_view* AAuthor, bool AEnable) {
  auto set = [&](TZEQRevisionData* ARev) {
    if (ARev && (!AAuthor || ARev->Author == *AAuthor)) ARev->Enabled = AEnable;
  };
  if (FParas)
    FParas->ForEachPara([&](TZEQLogPara& p) {
      // Paragraphs without properties of their own hold no change.
      if (TZEQPAPX* px = p.MadePAPX()) set(px->Revision());
      // Nor do run lists not yet made.
      if (TZEQCharRuns* runs = p.MadeRuns())
        for (int32_t i = 0; i < runs->Count(); ++i) {
          set(runs->GetItems(i)->Revision());
          set(runs->GetItems(i)->RevisionCHPX());
        }
    });
  Collect();
}

void TZEQRevision::EnableAuthor(std::u16string_view AAuthor, bool AEnable) {
  Enable(&AAuthor, AEnable);
  if (OnChanged) OnChanged();  // once more after the collection's
}

void TZEQRevision::EnableAuthor(int32_t AIndex, bool AEnable) {
  if (TZEQRevisionAuthor* a = FAuthors->GetItems(AIndex)) {
    const std::u16string name = a->Name();  // the list is rebuilt by collecting
    EnableAuthor(name, AEnable);
  }
}

// Format revisions too: with every author off nothing is left to decide.
void TZEQRevision::EnableAuthors(bool AEnable) {
  Enable(nullptr, AEnable);
  if (OnChanged) OnChanged();  // once more after the collection's
}

bool TZEQRevision::BeginIterate(const TZEQLogPos& APos, bool ANext) {
  if (Invalid) Collect();
  TZEQRevisionRange* r = ANext ? FRanges->FindNext(APos) : FRanges->FindPrev(APos);
  FIterIndex = r ? r->Index() : -1;
  return r != nullptr;
}

bool TZEQRevision::IterateNext() {
  if (Invalid) Collect();
  if (FIterIndex < 0) return false;
  if (FIterIndex >= FRanges->Count() - 1) {
    FIterIndex = -1;
    return false;
  }
  ++FIterIndex;
  return true;
}

bool TZEQRevision::IteratePrev() {
  if (Invalid) Collect();
  if (FIterIndex < 0) return false;
  if (FIterIndex == 0 || FIterIndex >= FRanges->Count()) {
    FIterIndex = -1;
    return false;
  }
  --FIterIndex;
  return true;
}

void TZEQRevision::Resolve(TZEQRevisionRange& ARange, bool AAccept) {
  TZEQLogPara* first = ARange.FirstPara();
  TZEQLogPara* last = ARange.LastPara();
  if (!first || !last) return;
  if (ARange.Kind() == arrkPara) {
    first->PAPX()->RemoveRevision();
    return;
  }
  TZEQCharRun* cr1 = ARange.FirstRun();
  TZEQCharRun* cr2 = ARange.LastRun();
  if (!cr1 || !cr2 || !HoldsRun(first, cr1) || !HoldsRun(last, cr2)) return;
  // The range's paragraphs, found before anything goes; a last paragraph
  // that does not follow the first leaves the range alone.
  std::vector<TZEQLogPara*> paras;
  for (TZEQLogPara* p = first; p; p = p->Next()) {
    paras.push_back(p);
    if (p == last) break;
  }
  if (paras.back() != last || (first == last && cr2->Index() < cr1->Index())) return;
  // The revision compared with, kept apart: the range's own may go on the way.
  const std::unique_ptr<TZEQRevisionData> key = ARange.Revision()->Clone();
  const TZEQRevisionRangeKind kind = ARange.Kind();
  // Decides one run; one to delete joins AGone.
  auto decide = [&](TZEQCharRun* r, std::vector<TZEQCharRun*>& AGone) {
    if (kind == arrkFormat) {
      if (TZEQRevisionData* c = r->RevisionCHPX(); c && c->Enabled && c->Equal(*key)) r->CHPX()->RemoveRevision();
      return;
    }
    const TZEQRevisionData* rev = r->Revision();
    // Only the runs that carry the change: the runs of equal revisions, or in a
    // move range its marks and its runs of the move's direction.
    if (!rev || rev->RevType != key->RevType) return;
    if (kind == arrkRuns && !(rev->Enabled && rev->Equal(*key))) return;
    switch (OwnAction(key->RevType, AAccept, IsRevisionMark(r))) {
      case raDelete: AGone.push_back(r); break;
      case raUnmark: r->RemoveRevision(); break;
      case raKeep: break;
    }
  };
  // From the last paragraph back to the first: the range's ends are found
  // before their paragraphs change. Each paragraph's runs to delete go in one
  // pass, the paragraphs emptied so together at the end.
  std::vector<TZEQLogPara*> emptied, left;
  std::vector<TZEQCharRun*> gone;
  for (size_t k = paras.size(); k-- > 0;) {
    TZEQLogPara* p = paras[k];
    TZEQCharRuns& runs = *p->Runs();
    const int32_t hi = p == last ? cr2->Index() : runs.Count() - 1;
    const int32_t lo = p == first ? cr1->Index() : 0;
    const bool had = runs.Count() > 0;
    gone.clear();
    for (int32_t i = lo; i <= hi; ++i) decide(runs.GetItems(i), gone);
    DeleteInOrder(runs, gone);
    runs.UpdatePositions(0);
    (had && runs.Count() == 0 ? emptied : left).push_back(p);
  }
  std::reverse(emptied.begin(), emptied.end());
  for (TZEQLogPara* p : DropEmptyParas(emptied)) left.push_back(p);
  // Accepting joins the runs left; rejecting leaves them as they are.
  if (AAccept)
    for (TZEQLogPara* p : left) p->CombineCharRuns();
}

void TZEQRevision::Decide(TZEQRevisionRange* ARange, bool AAccept) {
  TZEQRevisionRange* range = ARange ? ARange : IterRange();
  if (!range || FRanges->GetItems(range->Index()) != range || FDeciding) return;
  const int32_t index = range->Index();
  // The current range, if another one, is known again by its first run.
  TZEQRevisionRange* cur = IterRange();
  const bool keepCurrent = cur && cur != range;
  const TZEQRevisionRangeKind curKind = keepCurrent ? cur->Kind() : arrkRuns;
  const TZEQCharRun* curRun = keepCurrent ? cur->FirstRun() : nullptr;
  const TZEQLogPara* curPara = keepCurrent ? cur->FirstPara() : nullptr;
  int32_t curIndex = keepCurrent ? cur->Index() : -1;

  // What the handler of a rejection is told: the range's kind and a copy of its
  // revision, with no runs (those it covered may be gone by then).
  const TZEQRevisionRangeKind kind = range->Kind();
  const std::unique_ptr<TZEQRevisionData> decided =
      !AAccept && OnRevDeleted ? range->Revision()->Clone() : nullptr;
  TZEQLogPara* const para = kind == arrkPara ? range->FirstPara() : nullptr;
  FDeciding = true;
  // The two halves of a move are decided together, whether its range was
  // collected from marks or from runs.
  TZEQRevisionRange* partner = FRanges->FindMove(range);
  if (partner) {
    if (keepCurrent && partner->Index() < curIndex) --curIndex;
    Resolve(*partner, AAccept);
  }
  if (keepCurrent && index < curIndex) --curIndex;
  Resolve(*range, AAccept);
  FDeciding = false;
  if (decided) {
    TZEQRevisionRange told(FRanges.get(), kind, decided.get(), para, nullptr);
    OnRevDeleted(&told);
  }

  // Deciding may join or split the runs of other ranges: they are collected
  // again (within an update, at its end), without telling OnChanged, which
  // hears of collections only.
  CollectRanges(false);
  if (FIsWorking) {
    FRanges->Clear();
    FIterIndex = -1;
    return;
  }
  if (!keepCurrent) {
    FIterIndex = index < FRanges->Count() ? index : -1;
    return;
  }
  FIterIndex = curIndex < FRanges->Count() ? curIndex : -1;
  for (int32_t i = 0; i < FRanges->Count(); ++i) {
    TZEQRevisionRange* r = FRanges->GetItems(i);
    if (r->Kind() == curKind && r->FirstRun() == curRun && r->FirstPara() == curPara) {
      FIterIndex = i;
      break;
    }
  }
}

void TZEQRevision::Accept(TZEQRevisionRange* ARange) { Decide(ARange, true); }
void TZEQRevision::Reject(TZEQRevisionRange* ARange) { Decide(ARange, false); }

void TZEQRevision::ResolveAll(bool AAccept) {
  if (FDeciding) return;
  FDeciding = true;
  ClearRanges();
  std::vector<TZEQLogPara*> paras, emptied;
  std::vector<TZEQCharRun*> gone;
  if (FParas) FParas->ForEachPara([&paras](TZEQLogPara& p) { paras.push_back(&p); });
  for (TZEQLogPara* p : paras) {
    // Properties and runs not made yet hold no change.
    if (TZEQPAPX* px = p->MadePAPX())
      if (const TZEQRevisionData* pr = px->Revision(); pr && pr->Enabled) px->RemoveRevision();
    TZEQCharRuns* runs = p->MadeRuns();
    if (!runs) continue;
    const bool had = runs->Count() > 0;
    // The runs to delete go in one pass.
    gone.clear();
    for (int32_t i = 0; i < runs->Count(); ++i) {
      TZEQCharRun* r = runs->GetItems(i);
      if (const TZEQRevisionData* c = r->RevisionCHPX(); c && c->Enabled) r->CHPX()->RemoveRevision();
      const TZEQRevisionData* rev = r->Revision();
      if (!rev || !rev->Enabled) continue;
      // Only the move's own range marks go with it: a field's marks inside stay.
      switch (OwnAction(rev->RevType, AAccept, IsRevisionMark(r))) {
        case raDelete: gone.push_back(r); break;
        case raUnmark: r->RemoveRevision(); break;
        case raKeep: break;
      }
    }
    DeleteInOrder(*runs, gone);
    runs->UpdatePositions(0);
    if (had && runs->Count() == 0) emptied.push_back(p);
    else if (AAccept) p->CombineCharRuns();  // rejecting leaves the runs as they are
  }
  // A flow is never left without a paragraph: cells, text boxes, headers and
  // the body each keep one for the caret and the readers' invariants.
  DropEmptyParas(emptied);
  FDeciding = false;
  CollectRanges(false);
}

void TZEQRevision::AcceptAll() { ResolveAll(true); }
void TZEQRevision::RejectAll() { ResolveAll(false); }
