// Owned property values: border styles, borders, the border box, tab stops,
// shading and revision data.
#include <gtest/gtest.h>

#include <cmath>

#include "propfakes.h"

namespace {

TEST(BorderStyle, OrdinalsValuesAndDisplayNames) {
  struct Case {
    std::u16string_view value;
    TST_Border style;
    std::u16string_view display;
  };
  // Each row is checked in both directions and for its display name, so value text, enumerator and
  // shown name cannot drift apart unnoticed.
  const Case cases[] = {{u"nil", stbNil, u"Nil"},
                        {u"none", stbNone, u"None"},
                        {u"single", stbSingle, u"Single"},
                        {u"threeDEmboss", stbThreeDEmboss, u"ThreeDEmboss"},
                        {u"tribal2", stbTribal2, u"bTribal2"},  // the one name that is not the enumerator
                        {u"zigZagStitch", stbZigZagStitch, u"ZigZagStitch"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TST_BorderFromValue(c.value), c.style);
    EXPECT_EQ(TST_BorderValue(c.style), c.value);
    EXPECT_EQ(TST_BorderDisplayName(c.style), c.display);
  }
  EXPECT_EQ(int(stbZigZagStitch), 190);
  // The ordinals start at 0, so the count is one more than the last ordinal, 190.
  EXPECT_EQ(TST_BorderCount, 191);
  EXPECT_EQ(TST_BorderFromValue(u"Single"), stbNil);  // case matters; unknown is nil
  EXPECT_EQ(TST_BorderFromValue(u"custom"), stbNil);
  // An ordinal past the end gives empty text, so no table entry may be read for it.
  EXPECT_EQ(TST_BorderValue(static_cast<TST_Border>(200)), u"");
}

TEST(Border, AssignedClearMarginAndColours) {
  TZEQDocPropBorder b;
  EXPECT_FALSE(b.Assigned());  // stbNil
  EXPECT_EQ(b.Color, 0u);
  // A cleared border differs from a new one: style none and no colour, against style nil and
  // colour 0. Both count as not assigned.
  b.Clear();
  EXPECT_FALSE(b.Assigned());  // stbNone
  EXPECT_EQ(b.Style, stbNone);
  EXPECT_EQ(b.Color, zeq::ColorNone);
  b.SetVals(0.5, 0x112233, stbSingle, 4.0);
  EXPECT_TRUE(b.Assigned());
  // The margin is the width plus the space, 0.5 + 4.0.
  EXPECT_DOUBLE_EQ(b.Margin(), 4.5);
  EXPECT_EQ(b.TColor(), 0x332211u);
  b.SetTColor(0x0000FF);
  EXPECT_EQ(b.Color, 0xFF0000u);
  b.ColorRGB(1, 2, 3);
  EXPECT_EQ(b.Color, 0x010203u);

  // CreateEmpty gives a blank value of the same kind and copies nothing. Assign has to follow
  // before the two are equal.
  auto copy = b.CreateEmpty();
  EXPECT_FALSE(copy->Equal(b));
  copy->Assign(b);
  EXPECT_TRUE(copy->Equal(b));
  // Comparing with another kind of owned value must give false, not fail.
  EXPECT_FALSE(b.Equal(TZEQTabStops()));
}

TEST(Border, DebugBlock) {
  TZEQDocPropBorder b;
  // The width 0.75 is shown with one decimal, as 0.8. The lines inside the block get two more
  // spaces after the given indent.
  b.SetVals(0.75, 0xFF, stbDouble, 1.0);
  std::vector<std::u16string> lines;
  b.GetDebugList(u"Border", lines, u"> ");
  const std::vector<std::u16string> expected = {u"> *** Border ***", u">   Width: 0.8", u">   Color: 000000FF",
                                                u">   Style: Double", u">   Space: 1.0"};
  EXPECT_EQ(lines, expected);
}

TEST(BorderBox, OwnershipCreationAndCopies) {
  {
    // With these flags the box has all four sides from the start, and being new they are equal.
    // Changing the width of one is enough to end that.
    TZEQDocPropBorders owning(true, false);
    EXPECT_TRUE(owning.AllAssigned());
    EXPECT_TRUE(owning.AllEqual());
    owning.Top()->Width = 1.0;
    EXPECT_FALSE(owning.AllEqual());
  }
  TZEQDocPropBorder outside;
  outside.Style = stbSingle;
  {
    // Sides given by reference are never freed by the box, whatever its flags.
    TZEQDocPropBorders refs(false, true);
    // The box now refers to a border on the stack. It must not free it, and the check after this
    // block reads that border once box and copy are gone.
    refs.Set(TZEQDocPropBorders::bsLeft, &outside);
    EXPECT_TRUE(refs.Assigned());
    EXPECT_FALSE(refs.AllAssigned());
    TZEQDocPropBorders copy;
    // The copy makes a border of its own for the left side, hence the different address with the
    // same style. The missing sides stay null.
    copy.Assign(refs);  // copies present sides only, as its own
    EXPECT_NE(copy.Left(), &outside);
    EXPECT_EQ(copy.Left()->Style, stbSingle);
    EXPECT_EQ(copy.Top(), nullptr);
  }
  EXPECT_EQ(outside.Style, stbSingle);  // still alive (ASan would object otherwise)
}

TEST(BorderBox, DeleteNilAndAdd) {
  TZEQDocPropBorders box;
  box.AddLeft();                       // stbNil
  box.AddTop()->Style = stbNone;
  TZEQDocPropBorder* right = box.AddRight();
  right->Style = stbSingle;
  EXPECT_EQ(box.AddRight(), right);    // existing side returned
  // Only sides with style nil go. The top has style none, which is also not assigned, yet it
  // stays.
  box.DeleteNil();
  EXPECT_EQ(box.Left(), nullptr);
  ASSERT_NE(box.Top(), nullptr);
  EXPECT_EQ(box.Right(), right);
  box.Clear();
  EXPECT_FALSE(box.Assigned());
}

TEST(TabStops, SortedAddFindAndTolerance) {
  TZEQTabStops t;
  t.Add(72);
  t.Add(36);
  t.Add(36.05, atsaRight, atslDot);
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(t.GetItems(0)->Position, 36.0);   // exact order, equal ones kept in order
  EXPECT_EQ(t.GetItems(1)->Position, 36.05);
  EXPECT_EQ(t.Last()->Position, 72.0);
  // Both 36 and 36.05 are close enough to 36.08, and the first match is returned even though the
  // second is nearer.
  EXPECT_EQ(t.Find(36.08), 0);
  EXPECT_EQ(t.Find(50), -1);
  EXPECT_EQ(t.GetItems(1)->Parent, &t);
  EXPECT_EQ(t.GetItems(5), nullptr);

  TZEQTabStop a, b;
  a.Position = 10;
  // A difference of 0.1 still counts as equal and 0.2 does not, so equality is looser than the
  // exact order used for sorting.
  b.Position = 10.1;
  EXPECT_TRUE(a.Equal(b));
  b.Position = 10.2;
  EXPECT_FALSE(a.Equal(b));
}

TEST(TabStops, InsertAppendDeleteAndAssign) {
  TZEQTabStops t;
  // The positions are given out of order and are sorted as they are added, so the list starts as
  // 10, 50.
  t.Add(std::vector<double>{50, 10});
  TZEQTabStop stop;
  stop.Position = 5;
  t.Add(stop);         // appended without sorting
  t.Insert(-3);        // clamped to the front
  t.Insert(99)->Position = 1;  // clamped to the end
  std::vector<double> pos;
  for (int i = 0; i < t.Count(); ++i) pos.push_back(t.GetItems(i)->Position);
  // Traced: 10, 50, then 5 appended, then a new stop at position 0 in front, then one at the end
  // that is set to 1. Neither the append nor the inserts sort the list.
  EXPECT_EQ(pos, (std::vector<double>{0, 10, 50, 5, 1}));
  t.Delete(42);  // out of range: nothing
  t.Delete(0);
  EXPECT_EQ(t.Count(), 4);

  TZEQTabStops copy;
  // After the deletion the source is 10, 50, 5, 1. The copy adds each stop by position, which
  // gives 1, 5, 10, 50.
  copy.Assign(t);  // rebuilt sorted
  pos.clear();
  for (int i = 0; i < copy.Count(); ++i) pos.push_back(copy.GetItems(i)->Position);
  EXPECT_EQ(pos, (std::vector<double>{1, 5, 10, 50}));
  EXPECT_FALSE(copy.Equal(t));
  EXPECT_FALSE(copy.Equal(copy));  // tab stop lists never compare equal
}

TEST(TabStops, NotANumberKeepsTheOrderStrict) {
  TZEQTabStops t;
  t.Add(20);
  // Every ordering comparison with NaN is false, which would make it seem equal to all other
  // positions and break a sorted insert. It has to rank after all numbers, so the 10 added later
  // still finds its place.
  t.Add(std::nan(""));
  t.Add(10);
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(t.GetItems(0)->Position, 10.0);
  EXPECT_EQ(t.GetItems(1)->Position, 20.0);
  EXPECT_TRUE(std::isnan(t.GetItems(2)->Position));
}

TEST(Shade, CopyAndCompare) {
  TZEQPAPXShade a;
  EXPECT_EQ(a.Fill.ThemeColor, atctDark1);
  a.Pattern = 3;
  a.Fill.Tint = 40;
  auto b = a.CreateEmpty();
  EXPECT_FALSE(b->Equal(a));
  b->Assign(a);
  EXPECT_TRUE(b->Equal(a));
  // CreateEmpty returns the base type, so the cast is needed to reach the colour. One changed
  // inner field is enough to make the shades differ.
  static_cast<TZEQPAPXShade&>(*b).Color.Shade = 1;
  EXPECT_FALSE(b->Equal(a));
}

TEST(Revision, CreateAssignSessionAndCombine) {
  TZEQRevisionData a;
  EXPECT_TRUE(a.Enabled);
  EXPECT_EQ(a.Id, 0);
  // A negative id marks a revision of the running session. The clone takes the id over, so both
  // are of the same session and can be combined.
  a.Id = -1;
  a.Author = u"Ann";
  a.Name = u"rev1";
  a.RevType = artInsert;
  a.Color = 0xFF;
  auto b = a.Clone();
  EXPECT_EQ(b->Author, u"Ann");
  EXPECT_EQ(b->Name, u"");  // not copied
  EXPECT_TRUE(a.SameSession(*b));
  EXPECT_TRUE(a.CanCombine(*b));
  // Authors are compared with case.
  b->Author = u"ann";
  EXPECT_FALSE(a.SameSession(*b));

  TZEQRevisionData r1, r2;  // read from a document: ids 0 and above
  r1.Author = r2.Author = u"Ann";
  EXPECT_FALSE(r1.SameSession(r2));
  EXPECT_FALSE(r1.CanCombine(r2));
  // Equality looks at the contents and not at the session, so these two are equal although they
  // cannot be combined.
  EXPECT_TRUE(r1.Equal(r2));
}

TEST(Revision, CopiesDoNotCarryTheDeletionCallback) {
  int deleted = 0;
  {
    TZEQRevisionData a;
    a.OnDeleted = [&](TZEQRevisionData&) { ++deleted; };
    auto copy = a.Clone();
    EXPECT_FALSE(copy->OnDeleted);
    // Deleting the copy must not report anything. The callback fires once, when the original
    // leaves the block.
    copy.reset();
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 1);
}

TEST(Revision, CopiesKeepTheFormerProperties) {
  TZEQCHP master;
  TZEQRevisionDataCHPX rev;
  rev.RevType = artFormatCHPX;
  rev.AddCHPX(&master)->SetBold(true);
  EXPECT_EQ(rev.AddCHPX(&master), rev.CHPX());  // created once

  // Through a list copy (CreateEmpty + Assign) and Clone alike.
  TZEQCHPX src(&master), dst(&master);
  // The list takes over a new, empty revision and hands back a pointer to it, which is then filled
  // from rev. Its former properties must be copied along.
  src.AddRevision(std::make_unique<TZEQRevisionDataCHPX>())->Assign(rev);
  dst.Assign(&src);
  auto* copied = dynamic_cast<TZEQRevisionDataCHPX*>(dst.Revision());
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->CHPX(), nullptr);
  // The former properties are a separate list, so a later change in the copy does not reach the
  // source.
  EXPECT_NE(copied->CHPX(), rev.CHPX());
  EXPECT_TRUE(copied->CHPX()->Bold());
  EXPECT_TRUE(src.Equal(&dst));  // equal revisions with equal former properties

  auto clone = rev.Clone();
  auto* c = dynamic_cast<TZEQRevisionDataCHPX*>(clone.get());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->CHPX(), nullptr);
  EXPECT_TRUE(c->CHPX()->Bold());
  EXPECT_TRUE(c->Equal(rev));
  // Changes the clone alone. That the two then differ shows both that the list is not shared and
  // that Equal looks into it.
  c->CHPX()->SetItalic(true);
  EXPECT_FALSE(c->Equal(rev));

  TZEQPAP pap;
  TZEQRevisionDataPAPX prev;
  prev.AddPAPX(&pap)->SetKeepNext(true);
  auto pclone = prev.Clone();
  // The clone must keep its derived type. A plain revision would fail this cast and lose the
  // paragraph properties.
  auto* pc = dynamic_cast<TZEQRevisionDataPAPX*>(pclone.get());
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pc->PAPX(), nullptr);
  EXPECT_TRUE(pc->PAPX()->KeepNext());
}

TEST(Revision, CharacterRevisionsWithoutFormerPropertiesCompare) {
  TZEQRevisionDataCHPX a, b;
  EXPECT_TRUE(a.Equal(b));
  TZEQCHP master;
  // Creates the list but stores nothing in it, so one side has an empty list and the other has
  // none. Each check is made in both directions because the null may be on either side.
  a.AddCHPX(&master);
  EXPECT_TRUE(a.Equal(b));  // former properties that hold nothing are none
  EXPECT_TRUE(b.Equal(a));
  EXPECT_TRUE(a.Equal(a));
  a.CHPX()->SetBold(true);
  EXPECT_FALSE(a.Equal(b));
  EXPECT_FALSE(b.Equal(a));
  b.AddCHPX(&master)->SetBold(true);
  EXPECT_TRUE(a.Equal(b));
  // A plain revision has no former properties to compare, and a character revision that holds some
  // must not equal it.
  TZEQRevisionData plain;
  EXPECT_FALSE(a.Equal(plain));
}

}  // namespace
