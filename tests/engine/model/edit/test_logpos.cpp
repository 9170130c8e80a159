/*
 * Checks a document position, a paragraph paired with a 1-based character position, for validity,
 * ordering and movement. TFlow builds body paragraphs around a table that holds a nested table,
 * and keeps pointers to the places the tests start from or expect to reach. The cell, word and
 * revision tests build smaller documents of their own. Expected numbers follow from insertion
 * order and text length, so changing a fixture string or reordering the building steps changes the
 * results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "editdoc.h"

namespace {

// Body: "para0", a 1x3 table, "para2" ... with a nested table in cell (0,0).
struct TFlow : TEditDoc {
  TFlow() {
    // Insertion order fixes the body indices: P0 is 0, the table 1, and P2 to P4 are 2 to 4. The
    // comparison test expects exact distances between them.
    P0 = AddRuns(Body(), u"abc");
    Table = Body().AddTable();
    TZEQTableRow* row = Table->Add();
    for (int i = 0; i < 3; ++i) AddRuns(*row->Add()->Paras(), i == 0 ? u"c0" : i == 1 ? u"c1" : u"c2");
    // The first cell ends up holding "c0" at index 0, the nested table at 1 and "after" at 2.
    TZEQLogParas& c0 = *row->GetCells(0)->Paras();
    Nested = c0.AddTable();
    AddRuns(*Nested->Add()->Add()->Paras(), u"n0");
    After = AddRuns(c0, u"after");
    P2 = AddRuns(Body(), u"def");
    P3 = AddRuns(Body(), u"ghi");
    P4 = AddRuns(Body(), u"jkl");
  }
  TZEQLogPara* P0;
  TZEQTable* Table;
  TZEQTable* Nested;
  TZEQLogPara* After;
  TZEQLogPara* P2;
  TZEQLogPara* P3;
  TZEQLogPara* P4;
  // GetCells takes the column first, then the row.
  TZEQLogPara* Cell(int32_t AIndex) const { return Table->GetCells(AIndex, 0)->FirstPara(); }
  TZEQLogPara* NestedPara() const { return Nested->FirstPara(); }
};

TEST(LogPos, CreationValidityAndEnds) {
  TZEQLogPos pos;
  EXPECT_FALSE(pos.Assigned());
  EXPECT_FALSE(pos.Valid());
  EXPECT_EQ(pos.CharPos(), 1);
  // Position 0 must throw with this exact message; FAIL catches the case where nothing is thrown.
  try {
    pos.SetCharPos(0);
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid char pos");
  }
  TFlow f;
  // "abc" has three characters, and 4, just behind the last one, is still valid. Position 5 is the
  // pilcrow, which can be held but is not valid.
  for (int32_t cp = 1; cp <= 4; ++cp) EXPECT_TRUE(TZEQLogPos(f.P0, cp).Valid()) << cp;
  TZEQLogPos pilcrow(f.P0, 5);
  EXPECT_FALSE(pilcrow.Valid());
  EXPECT_TRUE(pilcrow.CPIsAtPilcrow());
  EXPECT_TRUE(TZEQLogPos(f.P0, 3).CPIsAtLastChar());
  EXPECT_TRUE(TZEQLogPos(f.P0, 1).IsAtBeginningOfDoc());
  EXPECT_TRUE(TZEQLogPos(f.P4, 4).IsAtEndOfDoc());
  // A cell's first paragraph begins its own paragraph list, not the document.
  EXPECT_FALSE(TZEQLogPos(f.Cell(1), 1).IsAtBeginningOfDoc());
  EXPECT_TRUE(TZEQLogPos(f.Cell(1), 1).IsAtBeginningOfParas());
}

TEST(LogPos, CompareAcrossTablesTable) {
  TFlow f;
  // Result is positive when A comes before B, the reverse of the strcmp convention.
  struct TCase {
    const char* Name;
    TZEQLogPos A, B;  // A.Compare(B)
    int32_t Result;
    TZEQPosCompareResult Res;
  };
  // The size of a result is a distance at the level where the two positions part. Within one
  // paragraph it counts characters, 4 - 2 = 2. In one list it counts items and ignores characters:
  // P0 to P3 is 3 - 0 = 3. P4 against a cell uses the table's index, 1 - 4 = -3. A nested
  // paragraph is compared with another outer cell through its enclosing cell, 2 - 0 = 2.
  const std::vector<TCase> cases = {
      {"same paragraph", {f.P0, 2}, {f.P0, 4}, 2, apcrParaInSameParas},
      {"same paragraph back", {f.P0, 4}, {f.P0, 2}, -2, apcrParaInSameParas},
      {"same list", {f.P0, 3}, {f.P3, 1}, 3, apcrParaInSameParas},
      {"root para against cell", {f.P4, 1}, {f.Cell(1), 1}, -3, apcrRootParasAndTable},
      {"cell against root para", {f.Cell(1), 1}, {f.P4, 1}, 3, apcrTableAndRootPara},
      {"cells of one row", {f.Cell(0), 1}, {f.Cell(2), 1}, 2, apcrDifferentCells},
      {"nested against the paragraph after it", {f.NestedPara(), 1}, {f.After, 1}, 1, apcrCellAndParaInSameCell},
      {"enclosing paragraph against nested", {f.After, 1}, {f.NestedPara(), 1}, -1, apcrParaAndCellInSameCell},
      {"nested against another cell", {f.NestedPara(), 1}, {f.Cell(2), 1}, 2, apcrDifferentCells},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZEQPosCompareData d;
    EXPECT_EQ(c.A.Compare(c.B, &d), c.Result);
    EXPECT_EQ(d.CompareRes, c.Res);
    EXPECT_EQ(c.A.Less(c.B), c.Result > 0);
    EXPECT_EQ(c.A.Greater(c.B), c.Result < 0);
  }
  TZEQPosCompareData d;
  // The nested paragraph is the left operand, yet its cell is reported in Cell2.
  TZEQLogPos(f.NestedPara(), 1).Compare(TZEQLogPos(f.After, 1), &d);
  EXPECT_EQ(d.Cell2, f.Nested->FirstCell());  // the nested-level cell
}

TEST(LogPos, PositionsOfDifferentFlowsAreNotComparable) {
  TFlow f;
  TFlow g;
  TZEQLogPos a(f.P0, 1), b(g.P0, 1), none;
  TZEQPosCompareData d;
  // A result of 0 alone does not mean equal; CompareRes has to be read to tell the cases apart.
  EXPECT_EQ(a.Compare(b, &d), 0);
  EXPECT_EQ(d.CompareRes, apcrNotComparable);
  for (const TZEQLogPos* other : {&b, &none}) {
    EXPECT_FALSE(a.Equal(*other));
    EXPECT_FALSE(a.Less(*other));
    EXPECT_FALSE(a.LessEqual(*other));
    EXPECT_FALSE(a.Greater(*other));
    EXPECT_FALSE(a.GreaterEqual(*other));
  }
  EXPECT_TRUE(a.Equal(TZEQLogPos(f.P0, 1)));
}

TEST(LogPos, MovesIntoOverAndOutOfTables) {
  TFlow f;
  TZEQLogPos pos(f.P0, 1);
  // MoveRelative can reach 0, which SetCharPos rejects. The following step lands on 2, so 0 counts
  // as 1 there.
  pos.MoveRelative(-1);  // CharPos 0
  pos.MovePosNext();
  EXPECT_EQ(pos.CharPos(), 2);

  pos.Assign(f.P0, 4);
  pos.MovePosNext();  // into the table: its first paragraph, position 1
  EXPECT_EQ(pos.Para(), f.Cell(0));
  EXPECT_EQ(pos.CharPos(), 1);
  EXPECT_TRUE(pos.ParaChanged());

  pos.Assign(f.P2, 1);
  pos.MovePosPrev();  // back over the table: its deepest last paragraph
  EXPECT_EQ(pos.Para(), f.Cell(2));
  // "c2" has two characters, so its end position is 3.
  EXPECT_EQ(pos.CharPos(), 3);

  // Edges stay put.
  pos.Assign(f.P0, 1);
  pos.MovePosPrev();
  EXPECT_EQ(pos.Para(), f.P0);
  EXPECT_EQ(pos.CharPos(), 1);
  pos.MoveParaPrev();
  EXPECT_EQ(pos.Para(), f.P0);
  EXPECT_FALSE(pos.MoveCharPrev());
  pos.Assign(f.P4, 4);
  pos.MovePosNext();
  EXPECT_EQ(pos.Para(), f.P4);
  EXPECT_EQ(pos.CharPos(), 4);
  EXPECT_FALSE(pos.MoveCharNext());
  EXPECT_TRUE(pos.Valid());

  // An unassigned position stays so whatever the move.
  TZEQLogPos lost;
  lost.MoveEndOfDoc();
  lost.MoveBeginningOfDoc();
  lost.MovePosNext();
  lost.MovePosPrev();
  lost.MoveCellDown();
  EXPECT_FALSE(lost.MoveWordNext());
  EXPECT_FALSE(lost.MoveRevisionNext());
  EXPECT_FALSE(lost.Assigned());
}

TEST(LogPos, CellMoves) {
  TEditDoc d;
  AddRuns(d.Body(), u"top");
  TZEQTable* t = d.Body().AddTable();
  for (int r = 0; r < 2; ++r) {
    TZEQTableRow* row = t->Add();
    for (int c = 0; c < 2; ++c) AddRuns(*row->Add()->Paras(), u"x");
  }
  // This cell now holds "x" and "second", so leaving it to the right takes two moves.
  TZEQLogPara* second = AddRuns(*t->GetCells(1, 0)->Paras(), u"second");
  TZEQLogPos pos(t->GetCells(1, 0)->FirstPara(), 1);
  pos.MoveCellRight();
  EXPECT_EQ(pos.Para(), second);  // the next paragraph of the same cell
  pos.MoveCellRight();
  EXPECT_EQ(pos.Para(), t->GetCells(0, 1)->FirstPara());  // the next row's first cell
  pos.MoveCellUp();
  EXPECT_EQ(pos.Para(), t->GetCells(0, 0)->FirstPara());
  pos.MoveCellDown();
  EXPECT_EQ(pos.Para(), t->GetCells(0, 1)->FirstPara());
  // Moving left from a row's first cell enters the previous row's last cell at its last paragraph.
  pos.MoveCellLeft();
  EXPECT_EQ(pos.Para(), second);
  TZEQLogPos outside(d.Body().GetParas(0), 2);
  // Outside a table a cell move changes nothing.
  outside.MoveCellNext();
  EXPECT_EQ(outside.Para(), d.Body().GetParas(0));
  EXPECT_EQ(outside.CharPos(), 2);
}

TEST(LogPos, WordsRevisionsAndLimits) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab cd");
  TZEQLogPos pos(p, 1);
  EXPECT_TRUE(pos.MoveWordNext());
  // In "ab cd" the second word starts at 4, and the first ends at 3, just behind "b".
  EXPECT_EQ(pos.CharPos(), 4);
  pos.Assign(p, 5);
  EXPECT_TRUE(pos.MoveWordPrev());
  EXPECT_EQ(pos.CharPos(), 4);
  pos.Assign(p, 1);
  EXPECT_TRUE(pos.MoveWordEnd());
  EXPECT_EQ(pos.CharPos(), 3);

  struct TCase {
    std::vector<int32_t> Ids;
    int32_t Start;
  };
  // Adjacent runs with the same Id form one revision. From position 6, Ids 7, 7, 7 lead back to 1,
  // while 5, 7, 7 stop at 3, where the second run starts.
  for (const TCase& c : {TCase{{7, 7, 7}, 1}, TCase{{5, 7, 7}, 3}}) {
    TZEQLogPara* q = AddRuns(d.Body(), u"ab|cd|ef");
    for (int32_t i = 0; i < 3; ++i) {
      TZEQRevisionData rev;
      rev.Id = c.Ids[size_t(i)];
      rev.RevType = artInsert;
      // rev is a local of this pass, so the run gets a clone.
      q->GetItems(i)->AddRevision(rev.Clone());
    }
    TZEQLogPos r(q, 6);
    EXPECT_TRUE(r.MoveRevisionBeginning());
    EXPECT_EQ(r.CharPos(), c.Start);
    r.Assign(q, 1);
    EXPECT_TRUE(r.MoveRevisionEnd());
  }

  // A run-less paragraph does not stop the revision walk.
  TZEQLogPara* plain = AddRuns(d.Body(), u"plain");
  d.Body()._Add();
  TZEQLogPara* marked = AddRuns(d.Body(), u"xy");
  TZEQRevisionData rev;
  rev.RevType = artInsert;
  marked->CRFirst()->AddRevision(rev.Clone());
  TZEQLogPos walk(plain, 2);
  EXPECT_TRUE(walk.MoveRevisionNext());
  EXPECT_EQ(walk.Para(), marked);
  TZEQLogPos back(marked, 2);
  EXPECT_TRUE(back.MoveRevisionPrev());  // over the run-less paragraph to the earlier marks
  // 7 is the end of "abcdef", the last paragraph marked in the loop; "plain" ends at 6.
  EXPECT_EQ(back.CharPos(), 7);

  // The constructor accepts 40 as it is; SetWithinLimits pulls it back to 5 + 1 = 6, the end of
  // "ab cd".
  TZEQLogPos far(p, 40);
  far.SetWithinLimits();
  EXPECT_EQ(far.CharPos(), 6);
}

}  // namespace
