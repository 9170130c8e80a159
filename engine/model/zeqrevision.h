// Tracked-changes registry of one flow: the flag that turns change tracking
// on, the revisions read from the file (one per file id, type and author),
// the revisions made while tracking is on, the authors and their colours,
// and on demand the ranges of runs that carry equal revisions (runs, move
// ranges between their marks, format and paragraph format changes) in
// reading order, to be listed, iterated, accepted or rejected one at a time
// (a move's two halves, paired by their move name, together) or all at once.
//
// Revision data hangs on runs, character property lists and paragraph
// property lists (each owns its own copy). A range points at the runs and
// paragraphs of the flow without owning them: the revisions it was collected
// from tell the registry when they die, which drops every range, and every
// query collects again when the ranges are no longer valid.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/zeqhashedlist.h"
#include "model/zeqdocprops.h"

class TZEQCharRun;
class TZEQLogPara;
class TZEQLogParas;
class TZEQLogPos;
class TZEQLogSelection;
class TZEQRevision;
class TZEQRevisionRanges;

enum TZEQRevisionRangeSortOrder : uint8_t { arrsoDocument, arrsoAuthor, arrsoDate, arrsoType };

// The revision colour of the n-th author (0-based), cycling every 13 authors.
uint32_t RevisionAuthorColor(int32_t AIndex);

class TZEQRevisionAuthor {
 public:
  explicit TZEQRevisionAuthor(std::u16string_view AName) : FName(AName) {}
  const std::u16string& Name() const { return FName; }
  // How many revisions or ranges name the author.
  int32_t Usage() const { return FUsage; }
  bool Visible() const { return FVisible; }

 private:
  friend class TZEQRevisionAuthors;
  std::u16string FName;
  int32_t FUsage = 1;
  bool FVisible = true;
};

// Authors in order of first use; names compared without regard to case.
class TZEQRevisionAuthors {
 public:
  int32_t Count() const { return FHash.Count(); }
  // The author's index; a known author's usage grows by 1, a new one is
  // appended with usage 1.
  int32_t AddAuthor(std::u16string_view AName);
  // Usage minus 1; the author goes when it drops below 1.
  void DeleteAuthor(std::u16string_view AName);
  int32_t IndexOf(std::u16string_view AName) const;
  void Clear() { FHash.Clear(); }
  // Nil outside 0..Count-1.
  TZEQRevisionAuthor* GetItems(int32_t AIndex) const { return FHash.At(AIndex); }

 private:
  zeq::THashedList<std::unique_ptr<TZEQRevisionAuthor>> FHash;
};

// What a range was collected from, and so what accepting it acts on.
enum TZEQRevisionRangeKind : uint8_t {
  arrkRuns,    // consecutive runs whose own revisions are equal
  arrkMarks,   // a move range between two revision marks
  arrkFormat,  // consecutive runs whose character properties carry equal revisions
  arrkPara     // a paragraph whose properties carry a revision
};

class TZEQRevisionRange {
 public:
  TZEQRevisionRange(TZEQRevisionRanges* AParent, TZEQRevisionRangeKind AKind, TZEQRevisionData* ARevision,
                    TZEQLogPara* APara, TZEQCharRun* ACR);

  TZEQRevisionRanges* Parent() const { return FParent; }
  TZEQRevisionRangeKind Kind() const { return FKind; }
  // The revision the range was collected from (the first run's, the first
  // mark's, the first run's properties' or the paragraph's); not owned.
  TZEQRevisionData* Revision() const { return FRevision; }
  void SetRevision(TZEQRevisionData* AValue) { FRevision = AValue; }
  // Position in the ranges.
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t AValue) { FIndex = AValue; }

  // The ends, resolved from the runs as they are now: a run moved to another
  // paragraph takes its range end with it. A paragraph range of a paragraph
  // without runs has no runs. Not owned.
  TZEQCharRun* FirstRun() const;
  TZEQCharRun* LastRun() const;
  TZEQLogPara* FirstPara() const;
  TZEQLogPara* LastPara() const;

  // Sets the last run.
  void Update(TZEQLogPara* APara, TZEQCharRun* ACR);
  // The first run's paragraph and start position.
  void CopyFirstTo(TZEQLogPos& APos) const;
  // The last run's paragraph and end position.
  void CopyLastTo(TZEQLogPos& APos) const;
  // Both ends: the selection covers the range's runs.
  void CopyTo(TZEQLogSelection& ASelection) const;
  // The plain text of that selection: paragraphs joined by CR LF, text
  // deleted or moved away giving nothing, as in the document's plain text.
  std::u16string PlainText() const;

 private:
  TZEQRevisionRanges* FParent;  // not owned: the list that owns the range
  TZEQRevisionRangeKind FKind;
  TZEQRevisionData* FRevision;  // not owned
  int32_t FIndex = -1;
  // Not owned: runs and paragraphs of the flow.
  TZEQCharRun* FCR1;
  TZEQLogPara* FPara1;
  TZEQCharRun* FCR2;
  TZEQLogPara* FPara2;
};

class TZEQRevisionRanges {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  // Nil outside 0..Count-1.
  TZEQRevisionRange* GetItems(int32_t AIndex) const;
  TZEQRevisionRangeSortOrder SortOrder() const { return FSortOrder; }

  // A range of ARevision from ACR in APara to the same run, numbered last.
  TZEQRevisionRange* Add(TZEQRevisionRangeKind AKind, TZEQLogPara* APara, TZEQCharRun* ACR,
                         TZEQRevisionData* ARevision);
  // Frees the range and renumbers the others; nothing outside the list.
  void Remove(int32_t AIndex);
  void Clear() { FItems.clear(); }
  // Sorts (stable) and renumbers: by Index, by author without regard to
  // case, by date to ten-thousandths of a day, or by type.
  void Sort(TZEQRevisionRangeSortOrder AOrder);

  // The first range whose run range holds APos (its ends included); nil.
  TZEQRevisionRange* Find(const TZEQLogPos& APos) const;
  // The first other range of a move whose revision has the same move name
  // (and the other direction); nil. Ranges without a name pair with none.
  TZEQRevisionRange* FindMove(const TZEQRevisionRange* AFirst) const;
  // The first range that starts at or after APos; nil.
  TZEQRevisionRange* FindNext(const TZEQLogPos& APos) const;
  // The last range that ends at or before APos; nil.
  TZEQRevisionRange* FindPrev(const TZEQLogPos& APos) const;

 private:
  void Renumber();
  std::vector<std::unique_ptr<TZEQRevisionRange>> FItems;
  TZEQRevisionRangeSortOrder FSortOrder = arrsoDocument;
};

class TZEQRevision {
 public:
  // AParas: the flow the registry belongs to; not owned, outlives it.
  explicit TZEQRevision(TZEQLogParas* AParas);
  ~TZEQRevision();
  TZEQRevision(const TZEQRevision&) = delete;
  TZEQRevision& operator=(const TZEQRevision&) = delete;

  TZEQLogParas* Paras() const { return FParas; }
  bool TrackChanges = false;
  // The ranges must be collected again.
  bool Invalid = true;
  // After each collection (Collect, EndUpdate, iteration of invalid ranges,
  // enabling authors), not after a decision.
  std::function<void()> OnChanged;
  // After a range was rejected, once its runs have changed: a range of the
  // rejected kind holding a copy of its revision and no runs (a paragraph
  // range its paragraph), valid during the call; or nil when the ranges
  // were dropped because a revision died.
  std::function<void(TZEQRevisionRange*)> OnRevDeleted;

  TZEQRevisionRanges* Ranges() const { return FRanges.get(); }
  TZEQRevisionAuthors* Authors() const { return FAuthors.get(); }

  // A new revision by AAuthor of type AType, now, with the next generated
  // name ("name10001" first): the CHPX variant for artFormatCHPX, the PAPX
  // variant for artFormatPAPX. Its death tells the registry.
  std::unique_ptr<TZEQRevisionData> Add(std::u16string_view AAuthor, TZEQRevisionType AType);
  // The revision of that file id, type and author, created on first use
  // (with the file's id and date and a generated name); owned by the
  // registry (runs and lists take clones of it). Writers number insertions
  // and deletions apart, so one id may name both.
  TZEQRevisionData* FileAdd(int32_t AFileId, std::u16string_view AAuthor, TZEQRevisionType AType,
                            TZEQDateTime ADate);
  // The first revision of that file id by type and author.
  TZEQRevisionData* FindFileId(int32_t AFileId) const;
  int32_t FileCount() const { return int32_t(FFile.size()); }
  // A format revision made by editing (id -1): Add for artFormatPAPX, else
  // for artFormatCHPX.
  std::unique_ptr<TZEQRevisionData> NewFormat(std::u16string_view AAuthor, TZEQRevisionType AType);
  // Format revisions made so far.
  int32_t FormatCount() const { return FFormatCount; }
  // Forgets every revision, range and author; the flag is left as it is.
  void Clear();

  // The ranges of the flow in reading order (tables included); nothing while
  // an update is running. Calls OnChanged.
  void Collect();
  void BeginUpdate();
  // Collects when there were ranges at BeginUpdate.
  void EndUpdate();
  // ASender is dying: the ranges go (unless an update or an acceptance is
  // running), with one use of its author.
  void RevisionDeleted(const TZEQRevisionData& ASender);
  // Every run, character-format and paragraph-format revision by exactly
  // AAuthor; then collects, and OnChanged is told once more (twice in all).
  void EnableAuthor(std::u16string_view AAuthor, bool AEnable);
  // The author at that index of Authors; nothing outside.
  void EnableAuthor(int32_t AIndex, bool AEnable);
  // Every revision of the flow; then collects, and OnChanged is told once
  // more (twice in all).
  void EnableAuthors(bool AEnable);

  // The range current in an iteration; nil.
  TZEQRevisionRange* IterRange() const { return FRanges->GetItems(FIterIndex); }
  // Collects when invalid; the first range starting at or after APos (ANext)
  // or the last ending at or before it becomes current. Whether one did.
  bool BeginIterate(const TZEQLogPos& APos, bool ANext);
  // The next (previous) range becomes current; past the end there is none
  // and the answer is false.
  bool IterateNext();
  bool IteratePrev();

  // Makes ARange's change final (nil: the current range): inserted and
  // moved-to text stays, deleted and moved-away text goes (with the other
  // half of a move, its range made of marks or of runs alone), a format
  // change keeps the new formatting; the runs left are joined. Paragraphs
  // left without runs go, as in AcceptAll. The ranges are collected again;
  // the current range stays, or when it was the one accepted, the range now
  // at its index.
  void Accept(TZEQRevisionRange* ARange = nullptr);
  // Undoes ARange's change (nil: the current range): inserted and moved-to
  // text goes, deleted and moved-away text stays; the runs are not joined.
  // Then OnRevDeleted. The ranges are collected again; the range now at the
  // rejected one's index becomes current.
  void Reject(TZEQRevisionRange* ARange = nullptr);

  // Every enabled change of the flow made final; one pass over the flow.
  // The paragraphs left without runs go together, one pass per list (a
  // list they would all leave keeps its last, with one empty run: no flow
  // is left without a paragraph).
  void AcceptAll();
  // Every enabled change undone.
  void RejectAll();

 private:
  void ClearRanges();
  // Collect; OnChanged is told when ANotify.
  void CollectRanges(bool ANotify);
  void Resolve(TZEQRevisionRange& ARange, bool AAccept);
  void Decide(TZEQRevisionRange* ARange, bool AAccept);
  void ResolveAll(bool AAccept);
  // The revisions by *AAuthor (nil: by anyone), then collects.
  void Enable(const std::u16string_view* AAuthor, bool AEnable);
  // Makes ARevision tell this registry of its death.
  void Watch(TZEQRevisionData& ARevision) const;

  TZEQLogParas* FParas;  // not owned
  std::unique_ptr<TZEQRevisionRanges> FRanges;
  std::unique_ptr<TZEQRevisionAuthors> FAuthors;
  std::map<std::tuple<int32_t, TZEQRevisionType, std::u16string>, std::unique_ptr<TZEQRevisionData>> FFile;
  // What revisions hold to reach the registry; emptied when it dies.
  std::shared_ptr<TZEQRevision*> FSelf;
  int32_t FIterIndex = -1;
  int32_t FFormatCount = 0;
  int32_t FInternalIdCnt = 10000;
  int32_t FTempCount = -1;  // ranges at BeginUpdate; -1 outside an update
  bool FIsWorking = false;  // an update runs
  bool FDeciding = false;   // a decision runs
};
