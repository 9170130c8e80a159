// Table, row and cell properties.
#include <gtest/gtest.h>

#include <tuple>

#include "propfakes.h"

namespace {

// Assign resolves the style in the target sheet, because a style pointer belongs to the sheet that
// made it. The caption stays behind, while margins, width and width type are copied.
TEST(TAP, ClearAndAssign) {
  FakeSheet from, to;
  FakeStyle* grid = from.Table(u"Grid", u"Grid Table");
  // The id differs in case from the source's "Grid", so the match made by Assign ignores case.
  FakeStyle* target = to.Table(u"grid");
  TZEQTAP a;
  a.CellMargLeft = 1;
  a.Width = 300;
  a.WidthType = atwtPoints;
  a.Style = grid;
  a.Caption = u"Caption";
  TZEQTAP b;
  b.Assign(a, &to);
  EXPECT_EQ(b.CellMargLeft, 1.0);
  EXPECT_EQ(b.Width, 300.0);
  EXPECT_EQ(b.WidthType, atwtPoints);
  EXPECT_EQ(b.Style, target);  // found by the style's id
  EXPECT_EQ(b.Caption, u"");
  FakeSheet none;
  // A second Assign overwrites the style found before. With no matching id in the sheet the
  // reference becomes null and does not keep the old target.
  b.Assign(a, &none);
  EXPECT_EQ(b.Style, nullptr);

  // Clear forgets everything, the style reference included.
  a.Clear();
  EXPECT_EQ(a.Style, nullptr);
  EXPECT_EQ(a.CellMargLeft, 5.6);
  EXPECT_EQ(a.CellMargRight, 5.6);
  EXPECT_EQ(a.CellMargTop, 0.0);
  EXPECT_EQ(a.Width, 0.0);
  EXPECT_EQ(a.WidthType, atwtNone);
  EXPECT_EQ(a.Caption, u"");
}

TEST(TAPX, EmptyListReadsTheDefaults) {
  TZEQTAP m;
  TZEQTAPX x(&m);
  // An empty list answers atwtAuto, while a cleared TZEQTAP holds atwtNone, so the two states must
  // not be compared as if they were equal.
  EXPECT_EQ(x.WidthType(), atwtAuto);
  EXPECT_EQ(x.Alignment(), zqptaLeft);
  EXPECT_EQ(x.Width(), 0.0);
  EXPECT_EQ(x.Indent(), 0.0);
  EXPECT_EQ(x.CellMargLeft(), 5.6);
  EXPECT_EQ(x.CellMargTop(), 0.0);
  EXPECT_EQ(x.BorderLeft(), nullptr);
  x.SetAlignment(zqptaLeft);  // stored although it is the value read now
  // Find returns the entry's index in the list's own storage, here 0 for the first entry, and -1
  // when the property is not stored.
  EXPECT_EQ(x.Find(zqtiAlignment), 0);
}

// A read tries the list's own entry, then the table style's list, then the master. The left margin
// gives 3 from the style and then 1 once it is set here; the right margin is in neither list and
// gives the master's 5.6.
TEST(TAPX, TableStyleFallbacks) {
  FakeSheet sheet;
  FakeStyle* style = sheet.Table(u"Grid");
  style->TAPX->SetCellMargLeft(3);
  TZEQDocPropBorder* styleLeft = style->TAPX->AddBorderLeft();
  styleLeft->Style = stbDouble;
  TZEQTAPX x(&sheet.TAP);
  x.SetStyle(style);
  EXPECT_EQ(style->Uses, 1);
  EXPECT_EQ(x.CellMargLeft(), 3.0);
  EXPECT_EQ(x.CellMargRight(), 5.6);
  // This is the style's own border object and not a copy, so a write through the returned pointer
  // would change the style.
  EXPECT_EQ(x.BorderLeft(), styleLeft);
  x.SetCellMargLeft(1);
  EXPECT_EQ(x.CellMargLeft(), 1.0);

  // Adding a border never takes the style's: a new own one, style nil.
  TZEQDocPropBorder* own = x.AddBorderLeft();
  EXPECT_NE(own, styleLeft);
  EXPECT_EQ(own->Style, stbNil);
  EXPECT_EQ(x.BorderLeft(), own);
  EXPECT_TRUE(x.HasBorders());
  EXPECT_FALSE(style->TAPX->Find(zqtiBorderTop) >= 0);
}

TEST(TAPX, DefaultAndRemovedBorders) {
  FakeSheet sheet;
  FakeStyle* style = sheet.Table(u"Grid");
  TZEQDocPropBorder* styleInside = style->TAPX->AddBorderInsideHoriz();
  styleInside->Style = stbSingle;
  TZEQTAPX x(&sheet.TAP);
  x.SetStyle(style);
  x.SetDefaultBorders();
  for (TZEQDocPropBorder* b : {x.BorderLeft(), x.BorderTop(), x.BorderRight(), x.BorderBottom()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::make_tuple(b->Width, b->Color, b->Style, b->Space), std::make_tuple(0.5, 0u, stbSingle, 0.0));
  }
  // Find looks at this list alone. The default borders cover the four outer sides, so neither
  // inside border is stored, even though the style supplies a horizontal one.
  EXPECT_EQ(x.Find(zqtiBorderInsideVert), -1);
  EXPECT_EQ(x.Find(zqtiBorderInsideHoriz), -1);

  // The first flag is the left side and the fifth the horizontal inside border. Removal stores an
  // own border with stbNone, which hides the style's border; without such an entry the lookup
  // would fall back to the style again.
  x.RemoveBorders(true, false, false, false, true, false);
  EXPECT_EQ(x.BorderLeft()->Style, stbNone);
  EXPECT_EQ(x.BorderTop()->Style, stbSingle);
  EXPECT_EQ(styleInside->Style, stbSingle);  // the style's border is left alone
  ASSERT_NE(x.BorderInsideHoriz(), styleInside);
  EXPECT_EQ(x.BorderInsideHoriz()->Style, stbNone);
}

TEST(TAPX, BorderBoxExchange) {
  TZEQTAP m;
  TZEQTAPX x(&m);
  TZEQDocPropBorders box;
  box.AddRight()->SetVals(1, 2, stbDotted, 3);
  x.Assign(box);
  ASSERT_NE(x.BorderRight(), nullptr);
  EXPECT_EQ(x.BorderRight()->Style, stbDotted);
  TZEQDocPropBorders refs(true);  // owning sides are replaced by references
  x.CopyTo(refs);
  // The box now points at the border held by the list, so it must not be read after the list drops
  // that border.
  EXPECT_EQ(refs.Right(), x.BorderRight());
  EXPECT_EQ(refs.Left(), nullptr);
}

TEST(TAPX, ClearFreesFloatingAndAssignDoesNotCopyIt) {
  TZEQTAP m;
  TZEQTAPX src(&m), dst(&m);
  src.CreateFloating()->TblpX = 5;
  src.Caption = u"src";
  src.SetWidth(100);
  dst.CreateFloating()->TblpY = 9;
  EXPECT_EQ(dst.CreateFloating()->TblpY, 9);  // created once
  // The target's own floating data is dropped too: TblpY was 9 before the call, and afterwards
  // there is no floating object at all.
  dst.Assign(&src);
  EXPECT_EQ(dst.Floating(), nullptr);
  EXPECT_EQ(dst.Caption, u"");
  EXPECT_EQ(dst.Width(), 100.0);
  src.Clear();
  EXPECT_EQ(src.Floating(), nullptr);
  EXPECT_EQ(src.Count(), 0);
}

// The choice depends on whether the cell's margin was set, not on its value, and is made for each
// side. A left margin set to 0 gives 0, while the unset right margin still gives the table's 5.6.
TEST(TAPX, CellMarginsChooseTheCellsWhenSet) {
  TZEQTAP m;
  TZEQTAPX x(&m);
  TZEQTableCellProps cell;
  EXPECT_FALSE(cell.HasMargs());
  EXPECT_EQ(x.CalcCellMargLeft(&cell), 5.6);
  cell.SetMargLeft(0);
  EXPECT_TRUE(cell.HasMargs());
  EXPECT_EQ(x.CalcCellMargLeft(&cell), 0.0);
  EXPECT_EQ(x.CalcCellMargRight(&cell), 5.6);
  EXPECT_EQ(x.CalcCellMargLeft(nullptr), 5.6);
  // The four zero margins become entries of the table's list, hence the count of 4. The cell's
  // unset right margin now falls through to 0 instead of 5.6.
  x.ZeroMargs();
  EXPECT_EQ(x.CalcCellMargRight(&cell), 0.0);
  EXPECT_EQ(x.Count(), 4);
}

TEST(TableBorderProps, SideAddersNotifyOneSide) {
  struct Case {
    const char* name;
    void (*add)(TZEQTableBorderProps&);
    bool left, top, right, bottom;
  };
  const Case cases[] = {
      {"left", [](TZEQTableBorderProps& p) { p.AddBorderLeft(1, 0, stbSingle, 0); }, true, false, false, false},
      {"top", [](TZEQTableBorderProps& p) { p.AddBorderTop(1, 0, stbSingle, 0); }, false, true, false, false},
      {"right", [](TZEQTableBorderProps& p) { p.AddBorderRight(1, 0, stbSingle, 0); }, false, false, true, false},
      {"bottom", [](TZEQTableBorderProps& p) { p.AddBorderBottom(1, 0, stbSingle, 0); }, false, false, false, true},
  };
  for (const Case& c : cases) {
    TZEQTableRowProps p;
    std::vector<std::tuple<bool, bool, bool, bool>> calls;
    // The border already carries its new width when the callback runs, so a handler can read the
    // values from it.
    p._OnBorderChanged = [&](TZEQDocPropBorder& b, bool l, bool t, bool r, bool bo) {
      EXPECT_EQ(b.Width, 1.0);
      calls.emplace_back(l, t, r, bo);
    };
    c.add(p);
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0], std::make_tuple(c.left, c.top, c.right, c.bottom)) << c.name;
  }
  TZEQTableRowProps p;
  int n = 0;
  p._OnBorderChanged = [&](TZEQDocPropBorder&, bool, bool, bool, bool) { ++n; };
  p.AddBorders(0.5, 0, stbSingle, 0);
  // Each outer side reports on its own, so a handler sees four calls and not one for the whole
  // box.
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(p.Borders().AllEqual());
}

TEST(TableBorderProps, AssignAddsPresentBordersAndKeepsOthers) {
  TZEQTableRowProps src, dst;
  src.AddBorderTop()->Style = stbDouble;
  src.AddBorderInsideV()->Width = 2;
  dst.AddBorderLeft()->Style = stbDotted;
  dst.Assign(src);
  EXPECT_EQ(dst.Borders().Top()->Style, stbDouble);
  EXPECT_EQ(dst.Borders().Left()->Style, stbDotted);
  EXPECT_EQ(dst.BorderInsideVert()->Width, 2.0);
  EXPECT_EQ(dst.BorderInsideHoriz(), nullptr);
  // Adding a border that exists returns the present object, so pointers taken earlier stay valid.
  EXPECT_EQ(dst.AddBorderInsideV(), dst.BorderInsideVert());
  dst.Clear();
  EXPECT_FALSE(dst.Borders().Assigned());
  EXPECT_EQ(dst.BorderInsideVert(), nullptr);
}

TEST(TableCellProps, DefaultsAssignAndBorders) {
  TZEQTableCellProps a;
  EXPECT_EQ(a.FillColor, zeq::ColorNone);
  EXPECT_EQ(a.Width, 100.0);
  EXPECT_EQ(a.WidthType, atwtNone);
  EXPECT_EQ(a.VertAlign, atcavTop);
  EXPECT_FALSE(a.HasBorders());
  a.AddBorderInsideH();
  a.AddBorderTl2br();
  EXPECT_FALSE(a.HasBorders());  // inside and diagonal borders do not count
  a.AddBorderBottom();
  EXPECT_TRUE(a.HasBorders());

  a.SetMargTop(2);
  a.Width = 50;
  a.WidthType = atwtPercent;
  a.Pattern = 4;
  a.Fill.Color = 0x00FF00;
  a.VertAlign = atcavCenter;
  // This setter takes the colour with red and blue in swapped places: 0x0000FF is stored as
  // 0xFF0000. Fill.Color is a separate value and keeps its 0x00FF00.
  a.SetFillTColor(0x0000FF);
  TZEQTableCellProps b;
  b.Assign(a);
  EXPECT_EQ(b.MargTop(), 2.0);
  EXPECT_TRUE(b.MargTopSet());  // the flag travels with the value
  EXPECT_FALSE(b.MargLeftSet());
  EXPECT_EQ(b.Width, 50.0);
  EXPECT_EQ(b.WidthType, atwtPercent);
  EXPECT_EQ(b.FillColor, 0xFF0000u);
  EXPECT_EQ(b.Pattern, 4);
  EXPECT_EQ(b.Fill.Color, 0x00FF00u);
  EXPECT_EQ(b.VertAlign, atcavCenter);
  ASSERT_NE(b.BorderTl2br(), nullptr);
  // The copy gets border objects of its own, so the two cells can be changed or cleared
  // independently.
  EXPECT_NE(b.BorderTl2br(), a.BorderTl2br());
  EXPECT_EQ(b.BorderTr2bl(), nullptr);
  b.Clear();
  EXPECT_EQ(b.BorderTl2br(), nullptr);
}

}  // namespace
