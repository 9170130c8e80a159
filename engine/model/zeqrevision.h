// Tracked-changes registry of one flow, held as data: the flag that turns
// change tracking on, the revisions read from the file (one per file id)
// and the format revisions made while tracking is on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "model/zeqdocprops.h"

class TZEQLogParas;

class TZEQRevision {
 public:
  // AParas: the flow the registry belongs to; not owned, outlives it.
  explicit TZEQRevision(TZEQLogParas* AParas) : FParas(AParas) {}
  TZEQRevision(const TZEQRevision&) = delete;
  TZEQRevision& operator=(const TZEQRevision&) = delete;

  TZEQLogParas* Paras() const { return FParas; }
  bool TrackChanges = false;

  // The revision of that file id, created on first use; owned by the
  // registry (runs and lists take clones of it).
  TZEQRevisionData* FileAdd(int32_t AFileId, std::u16string_view AAuthor, TZEQRevisionType AType,
                            TZEQDateTime ADate);
  TZEQRevisionData* FindFileId(int32_t AFileId) const;
  int32_t FileCount() const { return int32_t(FFile.size()); }
  // A format revision made by editing (id -1), now, by AAuthor: the CHPX
  // variant for artFormatCHPX, the PAPX variant for artFormatPAPX.
  std::unique_ptr<TZEQRevisionData> NewFormat(std::u16string_view AAuthor, TZEQRevisionType AType);
  // Format revisions made so far.
  int32_t FormatCount() const { return FFormatCount; }
  // Forgets every revision; the flag is left as it is.
  void Clear();

  // Every tracked change of the flow (tables and cells included) made
  // final: inserted and moved-to text stays, deleted and moved-away text
  // goes, format changes keep the new formatting. A paragraph left without
  // runs goes too (the last of its list keeps one empty run).
  void AcceptAll();
  // Every change undone: deleted and moved-away text stays, inserted and
  // moved-to text goes.
  void RejectAll();

 private:
  TZEQLogParas* FParas;  // not owned
  std::map<int32_t, std::unique_ptr<TZEQRevisionData>> FFile;
  int32_t FFormatCount = 0;
};
