#include "model/zeqrevision.h"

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
