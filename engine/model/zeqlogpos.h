// Logical positions in a flow (a paragraph and a 1-based character position
// in it) and the run range of a field, bookmark or comment
// (TZEQFieldSelectionImpl), kept current by its marks; the range reads and
// replaces its text through a temporary selection.
//
// A position does not register with the document: deleting paragraphs does
// not update it; SetWithinLimits repairs one whose paragraph left its list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/zeqfields.h"
#include "model/zeqlogparas.h"

class TZEQBookmark;

// The runs between the marks of a range. The marks keep it current: a mark
// that goes hands its end on to the next one in its chain. The paragraphs
// are those that hold the marks now.
class TZEQFieldSelectionImpl final : public TZEQFieldSelection {
 public:
  TZEQFieldSelectionImpl() = default;
  TZEQFieldSelectionImpl(TZEQCharRun* AFirstRun, TZEQCharRun* ALastRun) : FFirstRun(AFirstRun), FLastRun(ALastRun) {}

  // Not owned: runs of the document.
  TZEQCharRun* FirstRun() const { return FFirstRun; }
  TZEQCharRun* LastRun() const { return FLastRun; }
  void SetFirstRun(TZEQCharRun* AValue) { FFirstRun = AValue; }
  void SetLastRun(TZEQCharRun* AValue) { FLastRun = AValue; }
  TZEQLogPara* FirstPara() const;
  TZEQLogPara* LastPara() const;

  // The text between the marks, paragraphs joined by CR LF; empty without
  // an end mark.
  std::u16string PlainText() const override;
  // The text between the marks gives way to one text run holding AValue,
  // directly after the start mark; across paragraphs the paragraphs from
  // the start mark's to the end mark's join. Only a start mark: the run
  // goes after it.
  void SetPlainText(std::u16string_view AValue) override;
  bool IsRange() const override { return FFirstRun && FLastRun && FFirstRun != FLastRun; }
  bool SamePara() const override { return FirstPara() && FirstPara() == LastPara(); }
  void MarkGone(TZEQCharRun* AMark, TZEQCharRun* AHeir) override;

 private:
  TZEQCharRun* FFirstRun = nullptr;  // not owned
  TZEQCharRun* FLastRun = nullptr;   // not owned
};

enum TZEQPosCompareResult : uint8_t {
  apcrParaInSameParas, apcrRootParasAndTable, apcrTableAndRootPara, apcrCellAndParaInSameCell,
  apcrParaAndCellInSameCell, apcrDifferentCells, apcrDifferentTables, apcrNotComparable
};

// How a comparison was decided; side 1 is the argument's, side 2 this position's.
struct TZEQPosCompareData {
  int32_t Level1 = 0;
  int32_t Level2 = 0;
  TZEQTableCell* Cell1 = nullptr;
  TZEQTableCell* Cell2 = nullptr;
  TZEQLogParaItem* ParaItem1 = nullptr;
  TZEQLogParaItem* ParaItem2 = nullptr;
  TZEQPosCompareResult CompareRes = apcrParaInSameParas;
};

class TZEQLogPos {
 public:
  TZEQLogPos() = default;
  TZEQLogPos(TZEQLogPara* APara, int32_t ACharPos) { Assign(APara, ACharPos); }
  virtual ~TZEQLogPos() = default;
  TZEQLogPos(const TZEQLogPos& A) : FCharPos(A.FCharPos), FPara(A.FPara), FParaChanged(A.FParaChanged) {}
  TZEQLogPos& operator=(const TZEQLogPos& A) {
    Assign(A);
    return *this;
  }

  int32_t CharPos() const { return FCharPos; }
  // Raises "Invalid char pos" for 0 or less.
  virtual void SetCharPos(int32_t AValue);
  // Not owned; nil for an unassigned position.
  TZEQLogPara* Para() const { return FPara; }
  void SetPara(TZEQLogPara* AValue) { FPara = AValue; }
  bool ParaChanged() const { return FParaChanged; }

  void Clear() {
    FPara = nullptr;
    FCharPos = 1;
  }
  void Invalidate() { Clear(); }
  bool Assigned() const { return FPara != nullptr; }
  bool Valid() const;
  void Assign(const TZEQLogPos& ALP) {
    FPara = ALP.FPara;
    FCharPos = ALP.FCharPos;
  }
  void Assign(TZEQLogPara* APara) {
    FPara = APara;
    FCharPos = 1;
  }
  void Assign(TZEQLogPara* APara, const TZEQCharRun* ACR) {
    FPara = APara;
    FCharPos = ACR ? ACR->StartPos() : 1;
  }
  void Assign(TZEQLogPara* APara, int32_t ACP);
  // A table gives the first paragraph of its first cell, position 1.
  void Assign(TZEQLogParaItem* AItem, int32_t ACP);
  void Assign(TZEQTableCell* ACell);
  void Assign(const TZEQBookmark* ABookmark);
  void AssignEnd(TZEQLogPara* APara, const TZEQCharRun* ACR) {
    FPara = APara;
    FCharPos = ACR ? ACR->EndPos() : 1;
  }
  void AssignEnd(TZEQLogPara* APara) {
    FPara = APara;
    FCharPos = APara ? std::max(1, APara->EndOfParaPos()) : 1;
  }

  // Queries.
  virtual int32_t EndOfParaPos() const;
  int32_t CharPosDec() const { return FCharPos < 2 ? FCharPos : FCharPos - 1; }
  TZEQCharType CharType() const;
  TZEQCharRun* CharRun() const;
  TZEQCHPX* CHPX() const;
  TZEQPAPX* PAPX() const { return FPara ? FPara->PAPX() : nullptr; }
  TZEQHyperlink* Hyperlink() const;
  bool CPIsAtBOP() const { return FCharPos == 1; }
  bool CPIsAtEOP() const { return FCharPos == EndOfParaPos(); }
  bool CPIsAtLastChar() const { return FCharPos == EndOfParaPos() - 1; }
  bool CPIsAtPilcrow() const { return FCharPos == EndOfParaPos() + 1; }
  bool IsAtBeginningOfParas() const;
  bool IsAtBeginningOfDoc() const;
  bool IsAtEndOfPara() const { return FPara && CPIsAtEOP(); }
  bool IsAtEndOfParas() const;
  bool IsAtEndOfDoc() const;
  TZEQCharRun* IsInRevision() const;
  bool SameCell(const TZEQLogPos& ALP) const;
  bool SameTable(const TZEQLogPos& ALP) const;

  // Positive when ALP lies after this position, negative before, 0 at the
  // same place. Positions of different flows (or unassigned ones) are not
  // comparable: 0 with apcrNotComparable.
  int32_t Compare(const TZEQLogPos& ALP, TZEQPosCompareData* AData) const;
  int32_t Compare(const TZEQLogPos& ALP) const;
  // False whenever either position is invalid or the two are not comparable.
  bool Equal(const TZEQLogPos& ALP) const;
  bool Less(const TZEQLogPos& ALP) const;
  bool LessEqual(const TZEQLogPos& ALP) const;
  bool Greater(const TZEQLogPos& ALP) const;
  bool GreaterEqual(const TZEQLogPos& ALP) const;

  // Editing at the position.
  void InsertText(std::u16string_view AText);
  void InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic);
  void SetWithinLimits();

  // Movement. A move that has nowhere to go leaves the position as it was.
  void MoveRelative(int32_t AOffset) { FCharPos = int32_t(uint32_t(FCharPos) + uint32_t(AOffset)); }
  virtual void MovePosNext();
  virtual void MovePosPrev();
  virtual void MoveEndOfPara();
  virtual void MoveBeginningOfPara();
  virtual void MoveEndOfDoc();
  virtual void MoveBeginningOfDoc();
  virtual void MoveParaNext();
  virtual void MoveParaPrev();
  bool MoveCharNext();
  bool MoveCharPrev();
  virtual void MoveCellNext();
  virtual void MoveCellPrev();
  virtual void MoveCellDown();
  virtual void MoveCellUp();
  virtual void MoveCellLeft();
  virtual void MoveCellRight();
  virtual bool MoveWordNext();
  virtual bool MoveWordPrev();
  virtual bool MoveWordEnd();
  bool MoveStartOfCharType(TZEQCharType ACharType);
  bool MoveEndOfCharType(TZEQCharType ACharType);
  virtual bool MoveRevisionNext();
  virtual bool MoveRevisionPrev();
  virtual bool MoveRevisionBeginning();
  virtual bool MoveRevisionEnd();
  virtual bool MoveEditNext();
  virtual bool MoveEditPrev();

 private:
  TZEQLogParaIterator* Owner() const { return FPara ? FPara->Iterator() : nullptr; }
  // Steps run by run from the position's run through the following (or
  // preceding) paragraphs; stops where AHit says so. Paragraphs without
  // runs are stepped over.
  template <class F>
  bool StepRuns(bool AForward, F&& AHit);

  int32_t FCharPos = 1;
  TZEQLogPara* FPara = nullptr;  // not owned
  bool FParaChanged = true;
};
