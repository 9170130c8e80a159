#include "model/zeqrevision.h"

#include <vector>

#include "model/zeqlogparas.h"

TZEQRevisionData* TZEQRevision::FileAdd(int32_t AFileId, std::u16string_view AAuthor, TZEQRevisionType AType,
                                        TZEQDateTime ADate) {
  auto& slot = FFile[AFileId];
  if (!slot) {
    if (AType == artFormatCHPX)
      slot = std::make_unique<TZEQRevisionDataCHPX>();
    else if (AType == artFormatPAPX)
      slot = std::make_unique<TZEQRevisionDataPAPX>();
    else
      slot = std::make_unique<TZEQRevisionData>();
    slot->Id = AFileId;
    slot->Author = AAuthor;
    slot->RevType = AType;
    slot->Date = ADate;
  }
  return slot.get();
}

TZEQRevisionData* TZEQRevision::FindFileId(int32_t AFileId) const {
  auto it = FFile.find(AFileId);
  return it == FFile.end() ? nullptr : it->second.get();
}

std::unique_ptr<TZEQRevisionData> TZEQRevision::NewFormat(std::u16string_view AAuthor, TZEQRevisionType AType) {
  std::unique_ptr<TZEQRevisionData> r;
  if (AType == artFormatPAPX)
    r = std::make_unique<TZEQRevisionDataPAPX>();
  else
    r = std::make_unique<TZEQRevisionDataCHPX>();
  r->Id = -1;
  r->Author = AAuthor;
  r->RevType = AType == artFormatPAPX ? artFormatPAPX : artFormatCHPX;
  r->Date = zeq::NowDateTime();
  ++FFormatCount;
  return r;
}

void TZEQRevision::Clear() {
  FFile.clear();
  FFormatCount = 0;
}

namespace {

// Applies the decision to every run of the flow, from the last run of each
// paragraph back to its first (deleting runs never disturbs the walk), then
// removes the paragraphs it emptied.
void Resolve(TZEQLogParas* AParas, bool AAccept) {
  if (!AParas) return;
  std::vector<TZEQLogPara*> paras;
  AParas->ForEachPara([&paras](TZEQLogPara& p) { paras.push_back(&p); });
  for (TZEQLogPara* p : paras) {
    if (p->PAPX()->Revision()) p->PAPX()->RemoveRevision();
    TZEQCharRuns* runs = p->Runs();
    bool had = runs->Count() > 0;
    for (int32_t i = runs->Count() - 1; i >= 0; --i) {
      TZEQCharRun* r = runs->GetItems(i);
      if (r->CHPX() && r->CHPX()->Revision()) r->CHPX()->RemoveRevision();
      const TZEQRevisionData* rev = r->Revision();
      if (!rev) continue;
      const bool isMark = r->Type_() == acrtLinked;
      bool drop = false;
      switch (rev->RevType) {
        case artInsert: drop = !AAccept; break;
        case artDelete: drop = AAccept; break;
        // The marks of a move range go with the change, whichever way it is decided.
        case artMoveFrom: drop = AAccept || isMark; break;
        case artMoveTo: drop = !AAccept || isMark; break;
        default: break;
      }
      if (drop) runs->ForceDelete(i);
      else r->RemoveRevision();
    }
    runs->UpdatePositions(0);
    if (had && runs->Count() == 0) {
      TZEQLogParas* list = p->Paras();
      if (list->Count() > 1) list->Delete(list->IndexOf(p));
      else p->AppendTextUncond(nullptr, u"");
    } else {
      p->CombineCharRuns();
    }
  }
}

}  // namespace

void TZEQRevision::AcceptAll() { Resolve(FParas, true); }
void TZEQRevision::RejectAll() { Resolve(FParas, false); }
