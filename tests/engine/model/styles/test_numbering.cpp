// List numbering: level lists by id, the ready-made lists, level numbers
// from a file, fresh ids and copying a store.
#include <gtest/gtest.h>

#include <string>

#include "base/zeqerrors.h"
#include "model/zeqnumbering.h"

namespace {

// Pins the names and ordinals of the number formats, then builds numbering stores in memory and
// checks how lists are created, found and copied. A store keeps lists by id, a list holds at most
// nine levels, 0 to 8, and each level carries paragraph properties tied to the PAP of its store.
// Lists come from Add with a given id and level, or from the AddNew calls, which pick an id not
// yet in use. A level outside the range yields null and allocates nothing.
TEST(Numbering, NumberFormatOrdinalsFollowTheFileFormat) {
  struct Case {
    TZEQNumberingStyleExType Value;
    int Ordinal;
    std::u16string_view Name;
  };
  const Case cases[] = {
      {anstxDecimal, 0, u"decimal"},       {anstxUpperRoman, 1, u"upperRoman"},
      {anstxLowerLetter, 4, u"lowerLetter"}, {anstxDecimalZero, 22, u"decimalZero"},
      {anstxBullet, 23, u"bullet"},         {anstxChineseCounting, 37, u"chineseCounting"},
      {anstxNone, 47, u"none"},             {anstxThaiCounting, 59, u"thaiCounting"},
  };
  // Ordinals are compared as plain numbers because an enumerator inserted in the middle would
  // shift all later ones while the names still matched. The name is then read back, so both
  // directions of the table agree.
  for (const Case& c : cases) {
    EXPECT_EQ(int(c.Value), c.Ordinal);
    EXPECT_EQ(TZEQNumberingStyleExName(c.Value), c.Name);
    TZEQNumberingStyleExType back{};
    ASSERT_TRUE(TryNumberingStyleExFromName(c.Name, back));
    EXPECT_EQ(back, c.Value);
  }
  // One more than the last ordinal, thaiCounting at 59.
  EXPECT_EQ(ZEQNumberingStyleExCount, 60);
  TZEQNumberingStyleExType v{};
  EXPECT_FALSE(TryNumberingStyleExFromName(u"bahtText", v));
  EXPECT_EQ(TZEQNumberingStyleTypeName(anstLowerLetterParen), u"Lower Letter Parenthesis");
}

TEST(Numbering, AddNewNumberingLowerRoman) {
  TZEQNumberings store;
  TZEQNumbering* first = store.AddNewNumbering(anstLowerRoman);
  ASSERT_NE(first, nullptr);
  TZEQNumberingsList* list = first->NumList();
  ASSERT_EQ(list->Count(), 9);
  for (int32_t i = 0; i < 9; ++i) {
    TZEQNumbering* n = list->GetItems(i);
    EXPECT_EQ(n->Level(), i);
    EXPECT_EQ(n->Style, anstLowerRoman);
    // The placeholder counts levels from 1, so level 0 shows "%1." and level 8 shows "%9.".
    EXPECT_EQ(n->Text, u"%" + zeq::FormatInt(i + 1) + u".");
    EXPECT_EQ(n->Align, zqptaRight);
    EXPECT_EQ(n->PAPX()->IndentLeft(), 36.0 + 18.0 * i);
    EXPECT_EQ(n->PAPX()->IndentHanging(), 18.0);
    EXPECT_EQ(n->PAPX()->PAP(), store.PAP());
  }
}

TEST(Numbering, MultilevelStyles) {
  TZEQNumberings store;
  TZEQNumberingsList* legal = store.AddNewMultilevel(amls_1_1_1)->NumList();
  // In this style each level repeats the numbers above it, so level 2 shows three placeholders,
  // where the outline style below shows only its own.
  EXPECT_EQ(legal->GetItems(2)->Text, u"%1.%2.%3.");
  EXPECT_EQ(legal->GetItems(2)->PAPX()->IndentLeft(), 72.0);
  EXPECT_EQ(legal->GetItems(2)->Style, anstDecimal);

  TZEQNumberingsList* outline = store.AddNewMultilevel(amls_1_a_i)->NumList();
  const TZEQNumberingStyleType cycle[] = {anstDecimal, anstLowerLetter, anstLowerRoman};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(outline->GetItems(i)->Style, cycle[i % 3]);
  EXPECT_EQ(outline->GetItems(4)->Style, anstLowerLetter);
  // Level 4 takes style 4 % 3 = 1, the lower letter, and sits at 18 + 4 * 18 = 90. That is one
  // step less than the 108 AddNewNumbering gives the same level.
  EXPECT_EQ(outline->GetItems(4)->PAPX()->IndentLeft(), 90.0);
  EXPECT_EQ(outline->GetItems(4)->Text, u"%5.");
}

TEST(Numbering, BulletLists) {
  TZEQNumberings store;
  TZEQNumbering* b0 = store.AddNewBullet(u"\u2022");
  TZEQNumbering* b1 = store.AddNewBullet(u"o");
  EXPECT_EQ(b0->Id(), 0);
  EXPECT_EQ(b1->Id(), 1);
  EXPECT_EQ(b0->Text, u"\u2022");
  EXPECT_EQ(b0->CHPX()->FontName(), u"Wingdings");
  EXPECT_EQ(b0->CHPX()->Size(), 8.0);
  EXPECT_EQ(b0->NumList()->GetItems(3)->PAPX()->IndentLeft(), 18.0 + 4 * 18.0);

  TZEQNumberings empty;
  // On an empty store AddOrGet makes a bullet list of a single level, not nine, and a second call
  // returns that same level instead of adding another.
  TZEQNumbering* auto0 = empty.AddOrGet(0);
  ASSERT_NE(auto0, nullptr);
  EXPECT_EQ(auto0->Id(), 0);
  EXPECT_EQ(auto0->NumList()->Count(), 1);
  EXPECT_EQ(auto0->Style, anstBullet);
  EXPECT_EQ(auto0->Text, std::u16string(1, u'\uF06C'));
  EXPECT_EQ(auto0->PAPX()->IndentLeft(), 36.0);
  EXPECT_EQ(auto0->PAPX()->IndentHanging(), 18.0);
  EXPECT_EQ(empty.AddOrGet(0), auto0);
}

TEST(Numbering, AddAndFindByIdAndLevel) {
  TZEQNumberings store;
  // Add fills in the levels below the one asked for, so level 2 brings 0 and 1 with it. That is
  // why the list counts three levels and adding level 1 afterwards returns null as already
  // present.
  TZEQNumbering* l2 = store.Add(5, 2);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->Id(), 5);
  EXPECT_EQ(l2->Level(), 2);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.FindList(5)->Count(), 3);
  EXPECT_EQ(store.Add(5, 2), nullptr);  // exists
  EXPECT_EQ(store.Add(5, 1), nullptr);

  EXPECT_EQ(store.Find(5, 2), l2);
  EXPECT_EQ(store.Find(5, 3), nullptr);
  // A level of -1 falls back to level 0, while a level past those present gives null.
  EXPECT_EQ(store.Find(5, -1), store.FindList(5)->GetItems(0));
  EXPECT_EQ(store.Find(6, 0), nullptr);
  EXPECT_EQ(store.Find(0), nullptr);
  EXPECT_EQ(store.FindList(5)->Index(), 0);

  // Level indexes clamp to 0..8; past the levels present they raise.
  EXPECT_EQ(store.FindList(5)->GetItems(-3), store.Find(5, 0));
  // 99 is first clamped to 8, which this list of three levels still does not have, so it raises;
  // -3 clamps to 0 and succeeds.
  EXPECT_THROW(store.FindList(5)->GetItems(99), zeq::Exception);
  EXPECT_THROW(store.GetItems(1), zeq::Exception);
}

TEST(Numbering, LevelNumbersOutsideTheFormatAreReportedAndIgnored) {
  TZEQErrorManager errors;
  TZEQNumberings store;
  store.SetErrors(&errors);
  EXPECT_EQ(store.PictBullets()->ErrorManager(), &errors);
  // The level must be checked before any room is made: 1000000 would create that many levels, and
  // adding 1 to INT32_MAX to get a count would overflow.
  for (int32_t level : {9, -1, 1000000, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(store.Add(3, level), nullptr) << level;
  }
  EXPECT_EQ(store.Count(), 0);  // nothing allocated
  EXPECT_EQ(errors.WarningCount(), 5);
  ASSERT_NE(store.Add(3, 8), nullptr);
  EXPECT_EQ(store.FindList(3)->Count(), 9);
  EXPECT_EQ(store.FindList(3)->Add(), nullptr);  // a tenth level never exists
  // Only one of these two refusals adds a warning, taking the count from 5 to 6.
  EXPECT_EQ(store.FindList(3)->Add(12), nullptr);
  EXPECT_EQ(errors.WarningCount(), 6);
}

TEST(Numbering, NewListsNeverTakeAnIdReadFromTheDocument) {
  TZEQNumberings store;
  store.Add(1, 0);
  store.Add(2, 0);  // ids read from a file
  TZEQNumbering* fresh = store.AddNewNumbering(anstDecimal);
  EXPECT_EQ(fresh->Id(), 3);
  // Had the new list reused id 1, its nine levels would have mixed with the one read from the
  // document.
  EXPECT_EQ(store.Find(1, 0)->NumList()->Count(), 1);
  EXPECT_EQ(store.Find(3, 8), fresh->NumList()->GetItems(8));
  // The highest id is now taken, so highest plus one would overflow; the next list gets the free
  // id 4 instead.
  store.Add(INT32_MAX, 0);
  EXPECT_EQ(store.AddNewBullet(u"x")->Id(), 4);
}

TEST(Numbering, AssignCopiesListsWithTheirLevels) {
  TZEQNumberings src;
  src.Indent = 20;
  src.CHP()->Size = 12;
  TZEQNumbering* l = src.Add(7, 1);
  l->Text = u"%1.%2)";
  l->Style = anstUpperLetter;
  l->StyleEx = anstxChineseCounting;
  l->StartVal = 4;
  l->Suffix = 2;
  l->Align = zqptaCenter;
  l->PAPX()->SetIndentLeft(50);
  l->CHPX()->SetBold(true);
  const int32_t bulletId = src.AddNewBullet(u"*")->Id();

  TZEQNumberings dst;
  // This list must vanish, since Assign replaces the content of the target rather than merging
  // into it.
  dst.Add(99, 0);
  dst.Assign(src);
  EXPECT_EQ(dst.FindList(99), nullptr);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_EQ(dst.Indent, 20.0);
  EXPECT_EQ(dst.CHP()->Size, 12.0);
  TZEQNumbering* c = dst.Find(7, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Owner(), &dst);
  EXPECT_EQ(c->Text, u"%1.%2)");
  EXPECT_EQ(c->Style, anstUpperLetter);
  EXPECT_EQ(c->StyleEx, anstxChineseCounting);
  EXPECT_EQ(c->StartVal, 4);
  EXPECT_EQ(c->Suffix, 2);
  EXPECT_EQ(c->Align, zqptaCenter);
  EXPECT_EQ(c->PAPX()->IndentLeft(), 50.0);
  // The copied level has to read the masters of its new store. Still tied to src, it would follow
  // changes made there and dangle once src is gone.
  EXPECT_EQ(c->PAPX()->PAP(), dst.PAP());
  EXPECT_TRUE(c->CHPX()->Bold());
  ASSERT_NE(dst.FindList(bulletId), nullptr);
  EXPECT_EQ(dst.FindList(bulletId)->Count(), 9);
  EXPECT_EQ(dst.Find(bulletId, 0)->Text, u"*");
}

TEST(Numbering, ParagraphReferencesALevel) {
  TZEQNumberings store;
  TZEQNumbering* n = store.Add(4, 0);
  TZEQPAP master;
  TZEQPAPX para(&master);
  para.SetNumbering(n);
  ASSERT_EQ(para.Numbering(), n);
  EXPECT_EQ(para.Numbering()->NumberingId(), 4);
  // The paragraph reaches the level's own properties object, not a copy, so later changes to the
  // level's indents show through the reference.
  EXPECT_EQ(para.Numbering()->NumberingPAPX(), n->PAPX());
  std::vector<std::u16string> lines;
  n->GetDebugList(lines, u"  ");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], u"  Id:4");
  EXPECT_EQ(lines[2], u"  Style: Bullet");
}

TEST(Numbering, PictureBulletsCountTheirUseAndCopyWithTheStore) {
  TZEQNumberings store;
  // A PNG signature followed by plain text, enough to be stored as a picture though no image could
  // be decoded from it.
  TZEQMemoryStream bytes(std::string("\x89PNG\r\n\x1a\n-not-decoded-until-asked"));
  TZEQPicture* pic = store.PictBullets()->AddPicture(bytes, u"png");
  ASSERT_NE(pic, nullptr);
  TZEQNumbering* n = store.Add(2, 0);
  TZEQGraphicPicture* bullet = n->AddPicture(pic);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->Picture(), pic);
  EXPECT_FALSE(bullet->HasCrop());
  EXPECT_EQ(pic->RefCount(), 1);
  // The replaced bullet gives up its use as the new one takes its own, so the count stays at 1
  // instead of growing to 2.
  EXPECT_NE(n->AddPicture(pic), nullptr);  // the old bullet goes, its use with it
  EXPECT_EQ(pic->RefCount(), 1);

  TZEQNumberings copy;
  copy.Assign(store);
  TZEQGraphicPicture* copied = copy.Find(2, 0)->Picture();
  ASSERT_NE(copied, nullptr);
  // The copy must refer to the picture in its own store, or it would depend on the source staying
  // alive.
  EXPECT_EQ(copied->Picture()->Owner(), copy.PictBullets());
  EXPECT_EQ(copy.PictBullets()->Count(), 1);
  std::vector<std::u16string> lines;
  copy.Find(2, 0)->GetDebugList(lines, u"");
  EXPECT_EQ(lines.back(), u"[Picture]");

  // Passing null removes the bullet and releases its picture, which stays in the store unused
  // until Clear.
  EXPECT_EQ(n->AddPicture(nullptr), nullptr);
  EXPECT_EQ(pic->RefCount(), 0);
  store.Clear();
  EXPECT_EQ(store.PictBullets()->Count(), 0);
}

}  // namespace
