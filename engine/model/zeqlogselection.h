// Selections: ranges of document text between two logical positions, with
// their text, deleting, formatting, lists, links and cell operations, and
// the list of the selections that are active at once.
//
// A selection covers the characters from FirstPos up to, not including,
// LastPos; equal positions are an insertion point. Positions do not follow
// edits by themselves: a selection's own edits adjust the other selections
// of its list, so none of them is left naming a paragraph the edit freed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqlogpos.h"
#include "model/zeqnumbering.h"

class TZEQBookmark;
class TZEQGraphicObj;
class TZEQHyperlink;
class TZEQLogSelections;
class TZEQRevisionData;

enum TZEQSelectionMode : uint8_t { zqsmText, zqsmCells, zqsmRows };

// How another selection lies relative to this one.
enum TZEQLogSelectionHit : uint8_t {
  alshBothLess, alshBothGreater, alshFirst, alshLast, alshFirstAndLast, alshFirstLessLastGreater
};

class TZEQLogSelection {
 public:
  // AParent: the list that owns the selection; nil for a free-standing one.
  explicit TZEQLogSelection(TZEQLogSelections* AParent = nullptr);
  TZEQLogSelection(const TZEQLogSelection&) = delete;
  TZEQLogSelection& operator=(const TZEQLogSelection&) = delete;
  virtual ~TZEQLogSelection();

  TZEQLogSelections* Parent() const { return FParent; }
  // Owned; never nil.
  TZEQLogPos& FirstPos() { return *FFirst; }
  TZEQLogPos& LastPos() { return *FLast; }
  const TZEQLogPos& FirstPos() const { return *FFirst; }
  const TZEQLogPos& LastPos() const { return *FLast; }

  // ---- assignment ----
  void Clear();
  void Assign(const TZEQLogSelection& ASelection);
  // Both positions at the paragraph's beginning.
  void Assign(TZEQLogPara* APara);
  // At the beginnings of the list's first and last paragraph.
  void Assign(const TZEQLogParas* AParas);
  // The bookmark's range, its last character included (the end mark has
  // no length); a point bookmark gives an insertion point.
  void Assign(const TZEQBookmark* ABookmark);
  // Within the first position's list (a cell's, inside a table).
  void SetToBeginningOfDoc();
  void SetToEndOfDoc();

  // ---- queries ----
  // Both positions within their paragraphs and FirstPos <= LastPos.
  bool Valid() const;
  bool Assigned() const { return FFirst->Assigned() && FLast->Assigned(); }
  bool IsEmpty() const { return !Assigned() || FFirst->Equal(*FLast); }
  // LastPos - FirstPos in characters (the paragraphs are not compared).
  int32_t Len() const;
  bool SamePara() const { return FFirst->Para() && FFirst->Para() == FLast->Para(); }
  bool HasPara() const;
  // Valid with text other than blanks and control characters.
  bool IsText() const;
  bool IsEntirePara() const;
  bool IsEntireParas() const;
  bool IsCells() const;
  bool IsEntireCell() const;
  // The cells between the two positions form a rectangle (relies on a laid-out table).
  bool IsRectCells() const;
  // The tracked change of the one run the selection covers exactly; nil.
  TZEQRevisionData* IsRevision() const;
  TZEQSelectionMode SelectionMode() const;
  bool LastPosIsPilcrow() const;
  // The runs at both ends; false (outputs untouched) when not valid.
  bool CharRuns(TZEQCharRun*& ACharRun1, TZEQCharRun*& ACharRun2) const;
  bool Hit(const TZEQLogPos& APos) const;
  // Raises "Invalid para type" for a table, "Invalid char pos" below 1.
  bool Hit(TZEQLogParaItem* APara, int32_t ACharPos, bool ACmpEqual) const;
  // Where ASelection lies against this selection.
  TZEQLogSelectionHit Hit(const TZEQLogSelection& ASelection) const;

  // ---- text ----
  // Paragraphs joined by CR LF; the last paragraph's text before LastPos
  // is included. Empty when not valid.
  std::u16string PlainText() const;
  // Replaces the range by AValue in the first position's character
  // formatting; afterwards the selection covers the new text.
  void SetPlainText(std::u16string_view AValue);

  // ---- editing (nothing when not valid unless stated) ----
  void Format(const TZEQCHPX* ACHPX);
  // Removes the range (a table's cells: their content) and clears both
  // positions. A range that ends just past a paragraph mark takes the mark
  // with it and joins the two paragraphs.
  void Delete(const TZEQRevisionData* ARevision = nullptr);
  // Clones the range into AParas, each copied paragraph's Pilcrow telling
  // whether its mark was in the range; the source's flags stay as they were.
  bool CopyContent(TZEQLogParas* AParas);
  void TagPilcrow();
  // Paragraph breaks at both ends; the selection then covers whole paragraphs.
  void SplitParas();
  void MergeCells();
  // Nil for positions out of limits or a duplicate name (reported).
  TZEQBookmark* MakeBookmark(std::u16string_view AName);
  // Within one paragraph only; the type follows from the address.
  TZEQHyperlink* MakeHyperlink(std::u16string_view AAddress, TZEQHyperlinkType AType);
  // The list operations (makers, levels, removal) work on every paragraph
  // of the range in reading order, table cells too; a table right before
  // the range is no list for the makers to continue.
  void MakeBullet(TZEQBulletListStyle ABulletStyle);
  void MakeNumbering(TZEQNumberingStyleType ANumberingStyle);
  void MakeMultilevelList(TZEQMultilevelListStyle AMultilevelStyle, int32_t ALevel);
  void IncMultilevelListLevel();
  void DecMultilevelListLevel();
  void ChangeMultilevelListLevel(int32_t ALevel);
  void RemoveBulletNumbering();
  bool MoveWordNext();
  bool MoveWordPrev();
  bool SelectWordAtFirstPos(bool AInsideWord);
  bool SelectHyperlinkAtFirstPos();
  // Calls AProc for each run from the first position's to the last
  // position's, across paragraphs; AProc sets AContinue to go on. The
  // result is the last AContinue.
  bool IterateCharRuns(const TZEQCharRunIterEvent& AProc) const;

 private:
  template <class F>
  void ForFlowParas(F&& AVisit) const;
  void ApplyListLevel(const std::function<zeq::IPropNumbering*(TZEQLogPara&)>& ALevel);

  TZEQLogSelections* FParent;  // not owned: the owning list, or nil
  std::unique_ptr<TZEQLogPos> FFirst;
  std::unique_ptr<TZEQLogPos> FLast;
};

// The selections active at once: several ranges, or one graphic picked as
// a whole. Owns its selections.
class TZEQLogSelections {
 public:
  TZEQLogSelections() = default;
  TZEQLogSelections(const TZEQLogSelections&) = delete;
  TZEQLogSelections& operator=(const TZEQLogSelections&) = delete;
  virtual ~TZEQLogSelections();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises the list index error outside 0..Count-1.
  TZEQLogSelection* GetItems(int32_t AIndex) const;
  TZEQLogSelection* First() const { return GetItems(0); }
  TZEQLogSelection* Last() const { return GetItems(Count() - 1); }

  // Frees every selection and forgets the picked graphic.
  virtual void Clear();
  // A new selection of this list, appended; a derived list makes its own
  // kind and hands it to Adopt.
  virtual TZEQLogSelection* Add();
  TZEQLogSelection* Add(const TZEQLogSelection& ASelection);
  // Raises "Invalid para type" for a table item.
  TZEQLogSelection* Add(TZEQLogParaItem* APara1, int32_t ACharPos1, TZEQLogParaItem* APara2, int32_t ACharPos2);
  // From APara1's beginning to APara2's end.
  TZEQLogSelection* Add(TZEQLogPara* APara1, TZEQLogPara* APara2);
  // A selection for every bookmark that is a range, in registry order.
  void Assign(const TZEQBookmarks* ABookmarks);
  // Each selection's Delete, the last first; then Clear.
  void Delete(const TZEQRevisionData* ARevision = nullptr);
  bool HasText() const;
  bool IterateCharRuns(const TZEQCharRunIterEvent& AProc) const;
  // Each selection's text := AValue, in list order.
  void SetPlainText(std::u16string_view AValue);
  // Not owned: a graphic of the document.
  void Select(TZEQGraphicObj* AGraphic) { FGraphic = AGraphic; }
  // The graphic of a single selection over exactly one graphic run, else
  // the picked one.
  TZEQGraphicObj* IsGraphic() const;
  // APos moved before (else after) every selection of its list; false when
  // the selections reach both ends.
  bool SetPosToOutside(TZEQLogPos& APos) const;

 protected:
  // Appends ASelection (made with this list as its parent) and returns it.
  TZEQLogSelection* Adopt(std::unique_ptr<TZEQLogSelection> ASelection);

 private:
  friend class TZEQLogSelection;
  // The positions of the other selections, read before an edit of
  // ASelection's range and put back after it.
  class TRemap;

  std::vector<std::unique_ptr<TZEQLogSelection>> FItems;
  TZEQGraphicObj* FGraphic = nullptr;  // not owned
};
