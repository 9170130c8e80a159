// Paragraph properties: master defaults, explicit writes, style chains,
// borders, numbering indents.
#include <gtest/gtest.h>

#include "propfakes.h"

namespace {

// Checks a record of paragraph defaults and the sparse list of explicit settings laid over it. A
// styled read starts at the list's own item, goes on to its style and the styles that one is based
// on, and ends at the master record, or at built-in defaults when there is none. Styles are
// referenced, so an edit made to one after SetStyle shows in the next read. Borders, tab stops and
// paragraph-mark properties are objects held by the list and created through its Add calls.
TEST(PAP, ClearSetDefaultAssignMerge) {
  TZEQPAP m;
  EXPECT_EQ(m.LineSpacing, 1.08);
  EXPECT_EQ(m.LineSpacingType, aplstMultiple);
  EXPECT_EQ(m.SpaceAfter, 8.0);
  EXPECT_EQ(m.Color, zeq::ColorNone);
  EXPECT_TRUE(m.InheritPAPX);

  // Clear leaves nothing of the previous document behind.
  m.ContextualSpacing = true;
  m.InheritPAPX = false;
  m.OutlineLevel = 3;
  m.OnCreatePAPX = [](TZEQPAPX&) {};
  m.Clear();
  EXPECT_FALSE(m.ContextualSpacing);
  EXPECT_TRUE(m.InheritPAPX);
  EXPECT_EQ(m.OutlineLevel, 0);
  EXPECT_FALSE(m.OnCreatePAPX);

  m.SetDefault(true);
  EXPECT_EQ(m.LineSpacing, 1.0);
  EXPECT_EQ(m.LineSpacingType, aplstSingle);
  EXPECT_EQ(m.SpaceAfter, 0.0);
  m.SetDefault(false);
  EXPECT_EQ(m.LineSpacing, 1.08);
  EXPECT_EQ(m.SpaceAfter, 8.0);

  TZEQPAP other;
  other.IndentLeft = 12;
  other.OutlineLevel = 4;
  other.Alignment = zqptaRight;
  m.Assign(other);
  EXPECT_EQ(m.IndentLeft, 12.0);
  EXPECT_EQ(m.Alignment, zqptaRight);
  EXPECT_EQ(m.OutlineLevel, 0);  // not copied

  TZEQPAPX x(&m);
  x.SetKeepNext(true);
  x.SetContextualSpacing(true);
  // The list holds ContextualSpacing here, yet the record keeps false: Merge passes that item
  // over, while the three items set next do arrive.
  m.Merge(&x);
  EXPECT_FALSE(m.ContextualSpacing);
  x.SetNoWrap(true);
  x.SetSpaceBefore(6);
  x.SetLineSpacingType(aplstExactly);
  m.Merge(&x);
  EXPECT_TRUE(m.NoWrap);
  EXPECT_EQ(m.SpaceBefore, 6.0);
  EXPECT_EQ(m.LineSpacingType, aplstExactly);
}

TEST(PAPX, ExplicitWritesAreStoredEvenWhenEqualToTheInheritedValue) {
  TZEQPAP m;
  TZEQPAPX x(&m);
  // These three values match what the master already gives. Each must still become an item,
  // because a dropped one would let a style set later take over.
  x.SetAlignment(zqptaLeft);
  x.SetIndentLeft(0);
  x.SetSpaceAfter(8.0);
  EXPECT_TRUE(x.Has(zqpiAlignment));
  EXPECT_TRUE(x.Has(zqpiIndentLeft));
  EXPECT_TRUE(x.Has(zqpiSpaceAfter));

  // An explicit left alignment under a centred style stays left.
  FakeSheet sheet;
  FakeStyle* centred = sheet.Para(u"Centred");
  centred->PAPX->SetAlignment(zqptaCenter);
  TZEQPAPX p(&sheet.PAP);
  p.SetStyle(centred);
  EXPECT_EQ(p.StyleAlignment(), zqptaCenter);
  p.SetAlignment(zqptaLeft);
  EXPECT_EQ(p.StyleAlignment(), zqptaLeft);
}

TEST(PAPX, FallbacksToTheMaster) {
  TZEQPAP m;
  m.IndentRight = 7;
  m.OutlineLevel = 2;
  m.NoWrap = true;
  TZEQPAPX x(&m);
  EXPECT_EQ(x.IndentRight(), 7.0);
  EXPECT_EQ(x.OutlineLevel(), 2);
  EXPECT_TRUE(x.NoWrap());
  EXPECT_FALSE(x.KeepNext());
  EXPECT_EQ(x.Color(), zeq::ColorNone);
  // The low byte of the argument ends up as the high byte of Color, so 0x0000FF reads back as
  // 0xFF0000.
  x.SetTColor(0x0000FF);
  EXPECT_EQ(x.Color(), 0xFF0000u);

  TZEQPAPX orphan(nullptr);  // no master: the defaults
  EXPECT_EQ(orphan.SpaceAfter(), 8.0);
  EXPECT_EQ(orphan.LineSpacing(), 1.08);
}

// A spacing number means nothing without its type, so both getters settle on the same list, the
// nearest one holding either item. What that list lacks comes from the master. With Exactly 12 on
// Base and 1.5 alone on Body the result is 1.5 Multiple; taking the type from Base would have
// given Exactly 1.5.
TEST(PAPX, LineSpacingAndTypeComeFromOneSource) {
  FakeSheet sheet;
  sheet.PAP.LineSpacingType = aplstMultiple;
  FakeStyle* base = sheet.Para(u"Base");
  base->PAPX->SetLineSpacing(12);
  base->PAPX->SetLineSpacingType(aplstExactly);
  FakeStyle* style = sheet.Para(u"Body");
  style->BasedOn = base;
  TZEQPAPX x(&sheet.PAP);
  EXPECT_EQ(x.LineSpacing(), 1.08);
  EXPECT_EQ(x.LineSpacingType(), aplstMultiple);
  x.SetStyle(style);
  EXPECT_EQ(x.LineSpacing(), 12.0);
  EXPECT_EQ(x.LineSpacingType(), aplstExactly);
  style->PAPX->SetLineSpacing(1.5);  // a nearer source holding only the spacing
  EXPECT_EQ(x.LineSpacing(), 1.5);
  EXPECT_EQ(x.LineSpacingType(), aplstMultiple);  // the master's, not the base style's
  x.SetLineSpacingType(aplstAtLeast);
  EXPECT_EQ(x.LineSpacingType(), aplstAtLeast);
  EXPECT_EQ(x.LineSpacing(), 1.08);  // this list is the source now
}

TEST(PAPX, StyleGetters) {
  FakeSheet sheet;
  FakeStyle* base = sheet.Para(u"Base");
  base->PAPX->SetIndentLeft(20);
  base->PAPX->SetAlignment(zqptaRight);
  base->PAPX->SetSpaceAfter(0);
  FakeStyle* style = sheet.Para(u"Body");
  style->BasedOn = base;
  style->PAPX->SetOutlineLevel(1);
  style->PAPX->SetSpaceAfter(0);
  sheet.PAP.Color = 0x123456;

  TZEQPAPX x(&sheet.PAP);
  EXPECT_EQ(x.StyleColor(), zeq::ColorNone);  // without a style, not the master's
  EXPECT_EQ(x.StyledIndentLeft(), 0.0);
  EXPECT_EQ(x.StyledSpaceAfter(), 8.0);       // without a style: the master's
  x.SetStyle(style);
  EXPECT_EQ(x.StyleAlignment(), zqptaRight);
  EXPECT_EQ(x.StyleColor(), 0x123456u);        // the style's (its master's)
  EXPECT_EQ(x.StyledIndentLeft(), 20.0);
  EXPECT_EQ(x.StyledIndentHanging(), 0.0);
  EXPECT_EQ(x.StyledOutlineLevel(), 1);
  EXPECT_EQ(x.StyledSpaceAfter(), 0.0);        // every value read is 0: the last one
  // Body still holds an explicit 0, but this getter walks past zeros to the first other value,
  // here the 4 on Base. A 0 on the nearer style therefore does not hide it.
  base->PAPX->SetSpaceAfter(4);
  EXPECT_EQ(x.StyledSpaceAfter(), 4.0);
  x.SetSpaceBefore(9);                          // an own space before is not the space after
  EXPECT_EQ(x.StyledSpaceAfter(), 4.0);
  EXPECT_EQ(x.StyledSpaceBefore(), 9.0);

  base->BasedOn = style;  // a cycle ends the walk
  // Neither style sets a hanging indent, so the walk goes from Body to Base and would circle for
  // ever without a stop.
  EXPECT_EQ(x.StyledIndentHanging(), 0.0);
}

TEST(PAPX, StyleNeedsAParagraphList) {
  FakeSheet sheet;
  FakeStyle* chars = sheet.Char(u"Chars");
  TZEQPAPX x(&sheet.PAP);
  x.SetStyle(chars);
  // The use is counted although Style() then answers null, so a null there does not prove that no
  // style was set.
  EXPECT_EQ(chars->Uses, 1);
  EXPECT_EQ(x.Style(), nullptr);
  EXPECT_EQ(x.StyleAlignment(), zqptaLeft);
  x.SetStyle(nullptr);
  EXPECT_FALSE(x.Has(zqpiStyle));
}

TEST(PAPX, BordersShadeAndTabStops) {
  TZEQPAP m;
  TZEQPAPX x(&m);
  EXPECT_FALSE(x.HasBorders());
  x.AddBorders();
  EXPECT_TRUE(x.HasBorders());
  const TZEQDocPropBorder* sides[] = {x.BorderLeft(), x.BorderTop(), x.BorderRight(), x.BorderBottom()};
  const double spaces[] = {4, 1, 4, 1};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(sides[i], nullptr);
    EXPECT_EQ(sides[i]->Style, stbSingle);
    EXPECT_EQ(sides[i]->Space, spaces[i]);
  }
  x.DeleteBorderTop();
  EXPECT_EQ(x.BorderTop(), nullptr);

  EXPECT_EQ(x.AddShade(), x.AddShade());
  TZEQTabStops* tabs = x.AddTabStops();
  tabs->Add(36);
  EXPECT_EQ(x.AddTabStops(), tabs);
  x.RemoveTabStops();
  EXPECT_EQ(x.TabStops(), nullptr);
}

TEST(PAPX, BorderBoxExchange) {
  TZEQPAP m;
  TZEQPAPX x(&m);
  TZEQDocPropBorders box;
  box.AddTop()->SetVals(2, 0xFF, stbDouble, 3);
  x.Assign(box);
  ASSERT_NE(x.BorderTop(), nullptr);
  EXPECT_EQ(x.BorderTop()->Style, stbDouble);
  EXPECT_EQ(x.BorderLeft(), nullptr);

  // Copying into a box that lacks the side creates it there.
  TZEQDocPropBorders empty;
  x.CopyTo(empty);
  ASSERT_NE(empty.Top(), nullptr);
  EXPECT_NE(empty.Top(), x.BorderTop());
  EXPECT_EQ(empty.Top()->Width, 2.0);
  EXPECT_EQ(empty.Left(), nullptr);

  TZEQDocPropBorders refs;
  // GetBorders lends the list's own border, where CopyTo made a separate one. refs is destroyed
  // before x, so it must not free what it was lent.
  x.GetBorders(refs);
  EXPECT_EQ(refs.Top(), x.BorderTop());
  EXPECT_EQ(refs.Left(), nullptr);
}

TEST(PAPX, AssignCopiesTheParagraphMarkProperties) {
  TZEQPAP m;
  TZEQCHP c;
  TZEQPAPX src(&m), dst(&m);
  src.SetIndentLeft(5);
  src.AddCHPX(&c)->SetBold(true);
  EXPECT_EQ(src.AddCHPX(&c), src.CHPX());
  dst.Assign(&src);
  EXPECT_EQ(dst.IndentLeft(), 5.0);
  ASSERT_NE(dst.CHPX(), nullptr);
  // With one shared object, a change to either paragraph mark would show in the other.
  EXPECT_NE(dst.CHPX(), src.CHPX());
  EXPECT_TRUE(dst.CHPX()->Bold());
}

TEST(PAPX, NumberingIndents) {
  TZEQPAP m;
  FakeNumbering level;
  level.Id = 7;
  level.PAPX.SetIndentLeft(36);
  level.PAPX.SetIndentHanging(18);
  TZEQPAPX x(&m);
  EXPECT_EQ(x.NumberingNumIndent(), 0.0);
  x.SetNumbering(&level);
  EXPECT_EQ(x.Numbering(), &level);
  // The level's left indent less its hanging indent: 36 - 18 = 18.
  EXPECT_EQ(x.NumberingNumIndent(), 18.0);
  x.SetIndentLeft(50);
  // An own left indent replaces the level's 36, while the hanging 18 still comes from the level:
  // 50 - 18 = 32.
  EXPECT_EQ(x.NumberingNumIndent(), 32.0);
  EXPECT_EQ(x.NumberingTextIndent(), 0.0);
  x.SetNumbering(nullptr);
  EXPECT_EQ(x.NumberingNumIndent(), 50.0);
}

TEST(PAPX, DebugList) {
  FakeSheet sheet;
  FakeNumbering level;
  level.Id = 3;
  TZEQPAPX x(&sheet.PAP);
  x.SetKeepNext(true);
  x.SetAlignment(zqptaJustify);
  x.SetOutlineLevel(2);
  x.SetLineSpacingType(aplstExactly);
  x.SetIndentLeft(1.5);
  x.SetNumbering(&level);
  x.AddBorderLeft();
  x.AddShade();
  x.AddTabStops();
  std::vector<std::u16string> lines;
  x.GetDebugList(lines, u"-");
  // The indent string leads each line, and a border's own fields sit two spaces deeper. The line
  // spacing type appears as eight digits instead of a name, and the tab stops added above give no
  // line.
  const std::vector<std::u16string> want = {
      u"-KeepNext: True", u"-Alignment: Justify", u"-OutlineLevel: 2", u"-LineSpacingType: 00000004",
      u"-Indent left: 1.5", u"-Numbering, Id: 3", u"-*** Border left ***", u"-  Width: 0.0",
      u"-  Color: 00000000", u"-  Style: Single", u"-  Space: 0.0", u"-Shade"};
  EXPECT_EQ(lines, want);
}

}  // namespace
