#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editdoc.h"
#include "model/zeqlogselection.h"

namespace {

// A table of one row per entry, its cells of the given point widths, each
// cell one paragraph naming its row and column.
TZEQTable* WidthTable(TZEQLogParas& AParas, std::initializer_list<std::initializer_list<double>> ARows) {
  TZEQTable* t = AParas.AddTable();
  int r = 0;
  for (const auto& widths : ARows) {
    TZEQTableRow* row = t->Add();
    int c = 0;
    for (double w : widths) {
      TZEQTableCell* cell = row->Add();
      cell->SetWidth(w);
      std::u16string name = {char16_t(u'a' + r), char16_t(u'0' + c)};
      AddRuns(*cell->Paras(), name);
      ++c;
    }
    ++r;
  }
  return t;
}

std::vector<double> Widths(const TZEQTableRow* ARow) {
  std::vector<double> w;
  for (int32_t i = 0; i < ARow->Count(); ++i) w.push_back(std::round(ARow->GetCells(i)->Width() * 100) / 100);
  return w;
}

TEST(TableLayout, CellWidths) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{200}});
  TZEQTableCell* c = t->GetCells(0, 0);
  t->MaxWidth = 150;
  EXPECT_EQ(c->Width(), 150);
  t->MaxWidth = 1;
  EXPECT_EQ(c->Width(), 200);
  EXPECT_EQ(c->PercentWidth(), 0);
  for (auto [in, out] : {std::pair{1.5, 1.0}, std::pair{-0.2, 0.0}, std::pair{double(NAN), 0.0}, std::pair{0.25, 0.25}}) {
    c->SetPercentWidth(in);
    EXPECT_EQ(c->PercentWidth(), out);
  }
  t->TAPX()->SetWidthType(atwtPercent);
  t->TAPX()->SetWidth(1);
  t->ParentWidth = nullptr;
  EXPECT_EQ(t->CalculatedWidth(), 400);  // no available-width callback
  t->ParentWidth = [] { return 500.0; };
  EXPECT_EQ(t->CalculatedWidth(), 500);
  EXPECT_EQ(c->Width(), 125);

  // A percent cell in an auto-width table takes its share of the available
  // width; the table's width is then its rows'.
  t->TAPX()->SetWidthType(atwtAuto);
  c->SetPercentWidth(0.5);
  EXPECT_EQ(c->Width(), 250);
  EXPECT_EQ(t->PixWidth(), 250);
  EXPECT_EQ(t->GetColWidth(0), 0);
}

TEST(TableLayout, HitTests) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{10, 20, 30}, {60}});
  TZEQTableRow* row = t->GetRows(0);
  float x = 0;
  for (int32_t i = 0; i < row->Count(); ++i) {
    row->GetCells(i)->PixX1 = x;
    x += float(row->GetCells(i)->Width() * 10);
    row->GetCells(i)->PixX2 = x;
  }
  row->PixY1 = 0;
  row->PixY2 = 40;
  t->GetRows(1)->PixY1 = 40;
  t->GetRows(1)->PixY2 = 80;
  TZEQTableCell* hit = nullptr;
  EXPECT_EQ(row->Hit(150, 20, hit), amchInside);
  EXPECT_EQ(hit, row->GetCells(1));
  EXPECT_EQ(row->Hit(302, 20, hit), amchRightEdge);
  EXPECT_EQ(row->Hit(1, 20, hit), amchLeftEdge);
  EXPECT_EQ(row->Hit(150, 2, hit), amchTopEdge);
  EXPECT_EQ(row->Hit(150, 39, hit), amchBottomEdge);
  EXPECT_EQ(row->Hit(900, 20, hit), amchNone);
  EXPECT_EQ(row->HitWidth(30.000005), row->GetCells(1));
  EXPECT_EQ(row->HitWidth(31), row->GetCells(2));
  EXPECT_EQ(row->HitWidth(999), row->GetCells(2));
  EXPECT_EQ(t->Hit(50, 0, 1), t->GetRows(1));
  EXPECT_EQ(t->Hit(10, 0, 1), t->GetRows(0));
  EXPECT_EQ(t->Hit(500, 0, 1), nullptr);
  EXPECT_EQ(t->Hit(150, 20, 0, 1), row->GetCells(1)->Paras());
  EXPECT_EQ(row->GetCells(2)->Left(), 30);
  EXPECT_EQ(t->GetCells(0, 1)->CalcGridSpan(), 3);
}

TEST(TableLayout, MergingKeepsContentLeftToRightAndSumsSpans) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{10, 20, 30, 40}});
  TZEQTableRow* row = t->GetRows(0);
  row->GetCells(1)->SetGridSpan(2);
  row->MergeCells(0, 2);
  ASSERT_EQ(row->Count(), 2);
  TZEQTableCell* merged = row->GetCells(0);
  EXPECT_EQ(merged->Width(), 60);
  EXPECT_EQ(merged->GridSpan(), 4);  // 1 + 2 + 1
  EXPECT_EQ(merged->Paras()->PlainText(), u"a0\r\na1\r\na2");
  row->MergeCells(1, 1);  // nothing
  EXPECT_EQ(row->Count(), 2);

  TEditDoc e;
  TZEQTable* g = WidthTable(e.Body(), {{10, 10, 10}, {10, 10, 10}, {10, 10, 10}});
  g->MergeCells(1, 0, 1, 2);
  EXPECT_TRUE(g->GetCells(1, 0)->MergedRoot());
  EXPECT_TRUE(g->GetCells(1, 1)->Merged());
  EXPECT_TRUE(g->GetCells(1, 2)->Merged());
  EXPECT_TRUE(g->GetCells(1, 2)->MergedLast());
  EXPECT_EQ(g->GetCells(1, 0)->Paras()->PlainText(), u"a1\r\nb1\r\nc1");
  EXPECT_EQ(g->GetCells(1, 0)->CalcRowSpan(), 3);
}

TEST(TableLayout, ColumnsAndRows) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{50, 50}});
  t->InsertCol(t->GetCells(0, 0), true);
  EXPECT_EQ(Widths(t->GetRows(0)), (std::vector<double>{33.33, 33.33, 33.33}));

  TZEQTable* right = WidthTable(d.Body(), {{50, 50}});
  right->GetCells(1, 0)->Paras()->GetParas(0)->SetPlainText(u"last");
  right->InsertCol(right->GetCells(1, 0), false);
  ASSERT_EQ(right->GetRows(0)->Count(), 3);
  EXPECT_EQ(right->GetCells(1, 0)->Paras()->PlainText(), u"last");  // the new column is right of it
  EXPECT_EQ(right->GetCells(2, 0)->Paras()->PlainText(), u"");

  TZEQTable* zero = WidthTable(d.Body(), {{0, 0}});
  zero->InsertCol(zero->GetCells(0, 0), true);
  EXPECT_EQ(Widths(zero->GetRows(0)), (std::vector<double>{0, 0, 0}));  // nothing to scale, nothing broken

  TZEQTable* del = WidthTable(d.Body(), {{20, 30, 50}, {40}});
  del->DeleteCol(0, 0, true);
  ASSERT_EQ(del->Count(), 1);  // the row of one cell went with its cell
  EXPECT_EQ(Widths(del->GetRows(0)), (std::vector<double>{37.5, 62.5}));

  TZEQTable* rows = WidthTable(d.Body(), {{10, 10}});
  TZEQTableRow* src = rows->GetRows(0);
  src->CnfStyle = 5;
  src->AddProps()->AddBorderTop()->Width = 2;
  src->GetCells(1)->CnfStyle = 9;
  src->SetHeight(12);
  TZEQTableRow* added = rows->InsertRow(rows->GetCells(1, 0), false);
  EXPECT_EQ(added->Index(), 1);
  EXPECT_EQ(added->CnfStyle, 5);
  ASSERT_NE(added->Props(), nullptr);
  EXPECT_EQ(added->Props()->Borders().Top()->Width, 2);
  EXPECT_EQ(added->GetCells(1)->CnfStyle, 9);
  EXPECT_EQ(added->Height(), 12);
  rows->DeleteRow(rows->GetCells(0, 0));
  EXPECT_EQ(rows->Count(), 1);
}

TEST(TableLayout, SelectionWidthsAndBorders) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{10, 20}, {10, 20}, {10, 20}});
  t->Select(2, 0);
  EXPECT_TRUE(t->GetRows(0)->Selected() && t->GetRows(2)->Selected());
  t->Select(1, 1, 0, 1);
  EXPECT_FALSE(t->GetRows(0)->Selected());
  EXPECT_TRUE(t->GetRows(1)->Selected());
  TZEQTable* nested = t->GetCells(0, 0)->Paras()->AddTable(1, 1);
  nested->GetCells(0, 0)->SetSelected(true);
  t->Select(false);
  EXPECT_FALSE(nested->GetCells(0, 0)->Selected());

  t->SetWidth(60);
  EXPECT_EQ(Widths(t->GetRows(0)), (std::vector<double>{20, 40}));
  t->SetWidthPercent(0.5);
  EXPECT_EQ(Widths(t->GetRows(0)), (std::vector<double>{10, 20}));
  t->SetColWidth(1, 5);
  EXPECT_EQ(Widths(t->GetRows(2)), (std::vector<double>{10, 5}));

  t->TAPX()->AddBorderTop()->SetVals(1.5, 0, stbSingle, 0);
  t->TAPX()->AddBorderInsideHoriz()->SetVals(0.5, 0, stbSingle, 0);
  EXPECT_EQ(t->GetCells(0, 0)->BorderTop(), t->TAPX()->BorderTop());
  EXPECT_EQ(t->GetCells(0, 1)->BorderTop(), t->TAPX()->BorderInsideHoriz());
  EXPECT_EQ(t->GetRows(0)->TopBorderMaxSize(false), 1.5);
  EXPECT_EQ(t->GetCells(0, 0)->TopHalfBorderHeight(), 0.75);
  // A left border set on a cell is the right border of its neighbour.
  t->GetCells(1, 1)->Props()->AddBorderLeft(2, 0, stbDouble, 0);
  ASSERT_NE(t->GetCells(0, 1)->Props()->Borders().Right(), nullptr);
  EXPECT_EQ(t->GetCells(0, 1)->BorderRight()->Width, 2);

  t->SetEmpty(t->GetCells(1, 2), t->GetCells(0, 1));
  EXPECT_EQ(t->GetCells(0, 1)->Paras()->PlainText(), u"");
  EXPECT_EQ(t->GetCells(0, 0)->Paras()->Count(), 2);  // outside the rectangle
  t->AutoSizeColumns();
  EXPECT_EQ(t->GetCells(1, 1)->Props()->WidthType, atwtAuto);
}

}  // namespace

namespace {

// A copied table holds the same paragraphs in each cell, no more.
TEST(TableLayout, CopyKeepsEachCellsParagraphs) {
  TEditDoc d;
  TZEQTable* t = WidthTable(d.Body(), {{100, 100}, {100, 100}});
  t->Clone(&d.Body());
  ASSERT_EQ(d.Body().Count(), 2);
  const auto* copy = static_cast<const TZEQTable*>(d.Body().GetItems(1));
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) {
      EXPECT_EQ(copy->GetCells(c, r)->Paras()->Count(), t->GetCells(c, r)->Paras()->Count()) << r << c;
      EXPECT_EQ(copy->GetCells(c, r)->Paras()->PlainText(), t->GetCells(c, r)->Paras()->PlainText()) << r << c;
    }
}

TEST(TableEdit, ATableLeftWithoutRowsIsSteppedOverByTheFlow) {
  struct TCase {
    const char* Name;
    bool Nested;   // the table stands in a cell, between two of its paragraphs
    bool ByColumn;  // emptied by deleting its only column, else its only row
  };
  for (const TCase& c : {TCase{"row, body", false, false}, TCase{"column, body", false, true},
                         TCase{"row, in a cell", true, false}, TCase{"column, in a cell", true, true}}) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    TZEQLogParas* list = &d.Body();
    if (c.Nested) {
      TZEQTable* outer = d.Body().AddTable(1, 1);
      list = outer->GetCells(0, 0)->Paras();
      list->Clear();
    }
    TZEQLogPara* a = AddRuns(*list, u"abc");
    TZEQTable* t = list->AddTable(1, 1);
    TZEQLogPara* b = AddRuns(*list, u"def");
    if (c.ByColumn) t->DeleteCol(0, 0, false);
    else t->DeleteRow(0);
    ASSERT_EQ(t->Count(), 0);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Prev(), a);
    TZEQLogSelection s;
    s.FirstPos().Assign(a, 2);
    s.LastPos().Assign(b, 3);
    EXPECT_EQ(s.PlainText(), u"bc\r\nde");
    TZEQCHPX bold(d.Editor->MasterCHP());
    bold.SetBold(true);
    list->FormatRange(&bold, TZEQLogPos(a, 1), TZEQLogPos(b, 4));
    ASSERT_NE(b->GetItems(0)->CHPX(), nullptr);
    EXPECT_TRUE(b->GetItems(0)->CHPX()->Bold());
  }
}

TEST(TableEdit, TheFlowSkipsCoveredCellsAndRowsWithoutCellsBothWays) {
  struct TCase {
    const char* Name;
    int32_t Rows, Cols;
    void (*Shape)(TZEQTable&);
    std::vector<std::u16string> Flow;  // the cells' texts in reading order
  };
  const TCase cases[] = {
      // The covered cell's text moves to the merge's first cell; the covered cell is not entered.
      {"merged down the first column", 3, 2, [](TZEQTable& t) { t.MergeCells(0, 0, 0, 1); },
       {u"before", u"r0c0", u"r1c0", u"r0c1", u"r1c1", u"r2c0", u"r2c1", u"after"}},
      {"merged down the last column", 2, 2, [](TZEQTable& t) { t.MergeCells(1, 0, 1, 1); },
       {u"before", u"r0c0", u"r0c1", u"r1c1", u"r1c0", u"after"}},
      {"a row without cells", 3, 2, [](TZEQTable& t) { t.GetRows(1)->Clear(); },
       {u"before", u"r0c0", u"r0c1", u"r2c0", u"r2c1", u"after"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    AddRuns(d.Body(), u"before");
    TZEQTable* t = d.Body().AddTable(c.Cols, c.Rows);
    for (int32_t r = 0; r < c.Rows; ++r)
      for (int32_t k = 0; k < c.Cols; ++k) {
        TZEQLogParas* cell = t->GetCells(k, r)->Paras();
        cell->Clear();
        AddRuns(*cell, u"r" + std::u16string(1, char16_t(u'0' + r)) + u"c" + std::u16string(1, char16_t(u'0' + k)));
      }
    AddRuns(d.Body(), u"after");
    c.Shape(*t);
    std::vector<std::u16string> forward, backward;
    for (TZEQLogPara* p = d.Body().First(); p && forward.size() < 20; p = p->Next()) forward.push_back(p->PlainText());
    for (TZEQLogPara* p = d.Body().Last(); p && backward.size() < 20; p = p->Prev())
      backward.insert(backward.begin(), p->PlainText());
    EXPECT_EQ(forward, c.Flow);
    EXPECT_EQ(backward, c.Flow);
  }
}

// A column's laid-out width: the widest of its cells' flows in any row, a
// short row giving its last cell.
TEST(TableLayout, ColumnPaginatedWidth) {
  TEditDoc d;
  TZEQTable* t = d.Body().AddTable(2, 2);
  EXPECT_EQ(t->ColPaginatedPixWidth(0), 0);  // nothing laid out yet
  t->GetCells(0, 0)->FirstPara()->SetPixSize(40, 10);
  t->GetCells(0, 1)->FirstPara()->SetPixSize(70, 10);
  t->GetCells(1, 1)->FirstPara()->SetPixSize(90, 10);
  EXPECT_EQ(t->ColPaginatedPixWidth(0), 70);
  EXPECT_EQ(t->ColPaginatedPixWidth(1), 90);
  EXPECT_EQ(t->ColPaginatedPixWidth(5), 90);  // beyond the last column: the last cells
  t->GetRows(0)->Insert(2)->Paras()->AppendPara()->SetPixSize(120, 10);
  EXPECT_EQ(t->ColPaginatedPixWidth(2), 120);  // row 1 gives its last cell
  while (t->Count() > 0) t->DeleteRow(0);
  EXPECT_EQ(t->ColPaginatedPixWidth(0), 0);
}

}  // namespace
