#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editdoc.h"
#include "model/zeqfields.h"
#include "model/zeqlogselection.h"
#include "model/zeqlogparaswalkers.h"
#include "model/zeqrevision.h"

namespace {

std::u16string Texts(const TZEQLogParas& AParas) { return AParas.PlainText(); }

TEST(ParasEdit, DeleteAcrossParagraphsTable) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string_view> Paras;
    int32_t Para1, Pos1, Para2, Pos2;
    std::u16string_view Plain;
    int32_t Count;
  };
  const std::vector<TCase> cases = {
      {"join the rest", {u"abc", u"def"}, 0, 2, 1, 3, u"af", 1},
      {"from the end of a paragraph", {u"abc", u"def"}, 0, 4, 1, 2, u"abcef", 1},
      {"middle paragraphs go", {u"abc", u"x", u"y", u"def"}, 0, 3, 3, 2, u"abef", 1},
      {"reversed positions", {u"abc", u"def"}, 1, 3, 0, 2, u"af", 1},
      {"whole first paragraph", {u"abc", u"def"}, 0, 1, 1, 2, u"ef", 1},
      {"to the start of the last", {u"abc", u"def"}, 0, 2, 1, 1, u"adef", 1},
      {"everything", {u"abc", u"def"}, 0, 1, 1, 4, u"", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    for (auto t : c.Paras) AddRuns(d.Body(), t);
    d.Body().DeleteText(TZEQLogPos(d.Body().GetParas(c.Para1), c.Pos1), TZEQLogPos(d.Body().GetParas(c.Para2), c.Pos2));
    EXPECT_EQ(Texts(d.Body()), c.Plain);
    EXPECT_EQ(d.Body().Count(), c.Count);
    d.Body().ForEachPara([](TZEQLogPara& p) { EXPECT_TRUE(Consistent(&p)); });
  }
}

TEST(ParasEdit, DeletedMiddleParagraphsHandTheirLastSectionBreakOn) {
  TEditDoc d;
  TZEQLogPara* a = AddRuns(d.Body(), u"abc");
  AddRuns(d.Body(), u"m1")->AddSEP(nullptr, nullptr, astNextPage);
  AddRuns(d.Body(), u"m2")->AddSEP(nullptr, nullptr, astContinous);
  TZEQLogPara* b = AddRuns(d.Body(), u"def");
  AddRuns(d.Body(), u"tail");
  d.Body().DeleteText(TZEQLogPos(a, 2), TZEQLogPos(b, 2));
  ASSERT_EQ(d.Body().Count(), 2);
  EXPECT_EQ(Texts(d.Body()), u"aef\r\ntail");
  // The break nearest the joint ends the joined paragraph.
  ASSERT_NE(a->SEP(), nullptr);
  EXPECT_EQ(a->SEP()->Type_, astContinous);
  EXPECT_EQ(d.Body().GetParas(1)->SEP(), nullptr);
}

TEST(ParasEdit, PageBreakStandsWhereItWasPut) {
  struct TCase {
    int32_t Pos;
    std::u16string_view Plain;  // the break gives CR LF
    int32_t Count;
  };
  for (const TCase& c : {TCase{1, u"\r\n\r\nabc", 2}, TCase{2, u"a\r\n\r\nbc", 2}, TCase{4, u"abc\r\n", 1}}) {
    SCOPED_TRACE(c.Pos);
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"abc");
    d.Body().InsertPageBreak(TZEQLogPos(p, c.Pos));
    EXPECT_EQ(Texts(d.Body()), c.Plain);
    EXPECT_EQ(d.Body().Count(), c.Count);
    EXPECT_TRUE(d.Body().GetParas(0)->HasPageBreak());
  }
}

TEST(ParasEdit, TrackedDeleteAcrossParagraphsMarksAndKeepsThem) {
  TEditDoc d;
  AddRuns(d.Body(), u"abc");
  AddRuns(*d.Body().AddTable(1, 1)->GetCells(0, 0)->Paras(), u"cell");
  AddRuns(d.Body(), u"def");
  TZEQRevisionData del;
  del.RevType = artDelete;
  d.Body().DeleteText(TZEQLogPos(d.Body().GetParas(0), 2), TZEQLogPos(d.Body().GetParas(2), 3), &del);
  ASSERT_EQ(d.Body().Count(), 3);
  EXPECT_EQ(Shape(d.Body().GetParas(0)), u"a|bc");
  EXPECT_EQ(Shape(d.Body().GetParas(2)), u"de|f");
  // The table inside the range is deleted with it: a reader sees what is left.
  EXPECT_EQ(Texts(d.Body()), u"a\r\n\r\n\r\nf");
}

TEST(ParasEdit, JoiningKeepsMarksFieldsAndNoteReferences) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQBookmark* b = p->AppendBookmark(u"span");
  TZEQLogPara* q = AddRuns(d.Body(), u"cd");
  q->EndBookmark(b);
  TZEQCharRunFootnote* note = q->InsertFootnoteRef(2);
  q->AppendComplexField(u"7", u"PAGE");
  d.Body().DeleteText(TZEQLogPos(p, 3), TZEQLogPos(q, 1));  // the paragraph mark only
  ASSERT_EQ(d.Body().Count(), 1);
  EXPECT_EQ(p->PlainText(), u"abcd7");
  EXPECT_EQ(b->PlainText(), u"cd");
  auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(b->Selection());
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->FirstPara(), p);
  EXPECT_EQ(sel->LastPara(), p);
  EXPECT_EQ(note->Parent(), p->Runs());  // the same run, moved
  EXPECT_TRUE(Consistent(p));
}

TEST(ParasEdit, SplitAtPosTable) {
  struct TCase {
    int32_t Pos;
    std::u16string_view Plain;
    int32_t ReturnedIndex;
    std::u16string_view Returned;
  };
  for (const TCase& c : {TCase{4, u"abc\r\ndef", 1, u"def"}, TCase{1, u"\r\nabcdef", 0, u""},
                         TCase{7, u"abcdef\r\n", 1, u""}, TCase{5, u"abcd\r\nef", 1, u"ef"}}) {
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"abc|def");
    p->PAPX()->SetSpaceAfter(6);
    TZEQLogPara* r = d.Body().SplitAtPos(TZEQLogPos(p, c.Pos));
    EXPECT_EQ(Texts(d.Body()), c.Plain) << c.Pos;
    EXPECT_EQ(r->Index(), c.ReturnedIndex);
    EXPECT_EQ(r->PlainText(), c.Returned);
    EXPECT_EQ(r->PAPX()->SpaceAfter(), 6);  // the old paragraph's properties
    d.Body().ForEachPara([](TZEQLogPara& x) { EXPECT_TRUE(Consistent(&x)); });
  }
}

TEST(ParasEdit, PasteKeepsEveryParagraphAndATrailingTableOnce) {
  TEditDoc src;
  AddRuns(src.Body(), u"one");
  AddRuns(src.Body(), u"two");
  AddRuns(src.Body(), u"three");
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcd");
  d.Body().Insert(TZEQLogPos(p, 3), src.Body());
  EXPECT_EQ(Texts(d.Body()), u"abone\r\ntwo\r\nthreecd");

  TEditDoc withTable;
  AddRuns(withTable.Body(), u"x");
  AddRuns(*withTable.Body().AddTable(1, 1)->GetCells(0, 0)->Paras(), u"t");
  TEditDoc e;
  TZEQLogPara* q = AddRuns(e.Body(), u"abcd");
  e.Body().Insert(TZEQLogPos(q, 3), withTable.Body());
  int32_t tables = 0;
  for (int32_t i = 0; i < e.Body().Count(); ++i) tables += e.Body().GetItems(i)->Type_() == alptTable;
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(Texts(e.Body()), u"abx\r\n\r\nt\r\ncd");
}

TEST(ParasEdit, RangeFormattingWalksTheFlow) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abc");
  TZEQTable* t = d.Body().AddTable(2, 1);
  AddRuns(*t->GetCells(0, 0)->Paras(), u"c0");
  AddRuns(*t->GetCells(1, 0)->Paras(), u"c1");
  TZEQLogPara* after = AddRuns(d.Body(), u"def");
  TZEQCHPX bold(d.Editor->MasterCHP());
  bold.SetBold(true);
  d.Body().FormatRange(&bold, TZEQLogPos(p, 2), TZEQLogPos(after, 2));
  auto boldText = [](TZEQLogPara* x) {
    std::u16string s;
    for (int32_t i = 0; i < x->Count(); ++i)
      if (x->GetItems(i)->CHPX() && x->GetItems(i)->CHPX()->Bold()) s += x->GetItems(i)->RawText();
    return s;
  };
  EXPECT_EQ(boldText(p), u"bc");
  EXPECT_EQ(boldText(t->GetCells(1, 0)->LastPara()), u"c1");
  EXPECT_EQ(boldText(after), u"d");

  // A last position inside a cell: the paragraphs up to it.
  TZEQCHPX italic(d.Editor->MasterCHP());
  italic.SetItalic(true);
  d.Body().FormatRangeUncond(&italic, TZEQLogPos(p, 1), TZEQLogPos(t->GetCells(0, 0)->LastPara(), 2));
  EXPECT_TRUE(p->CRFirst()->CHPX()->Italic());
  TZEQLogPara* c0 = t->GetCells(0, 0)->LastPara();
  EXPECT_EQ(Shape(c0), u"c|0");  // its last character formatted, the rest not
  EXPECT_TRUE(c0->CRFirst()->CHPX()->Italic());
  EXPECT_FALSE(t->GetCells(1, 0)->LastPara()->CRFirst()->CHPX()->Italic());

  TZEQPAPX centre(d.Editor->MasterPAP());
  centre.SetAlignment(zqptaCenter);
  d.Body().ApplyParaFormat(&centre, p, after);
  EXPECT_EQ(t->GetCells(1, 0)->LastPara()->PAPX()->Alignment(), zqptaCenter);
  EXPECT_EQ(after->PAPX()->Alignment(), zqptaCenter);
}

TEST(ParasEdit, ToggleFormatTablesAndTOC) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcdef");
  d.Body().ToggleFormat(zqciBold, TZEQLogPos(p, 2), TZEQLogPos(p, 4));
  EXPECT_TRUE(p->CHPXAtPos(2)->Bold());
  d.Body().ToggleFormat(zqciBold, TZEQLogPos(p, 2), TZEQLogPos(p, 6));
  EXPECT_FALSE(p->CHPXAtPos(2)->Bold());
  EXPECT_FALSE(p->CHPXAtPos(5)->Bold());
  d.Body().ToggleFormat(zqciUnderline, TZEQLogPos(p, 1), TZEQLogPos(p, 2));
  EXPECT_EQ(p->CHPXAtPos(1)->Underline(), zqcuSingle);

  EXPECT_EQ(d.Body().InsertTableAtPos(TZEQLogPos(p, 3)), nullptr);
  TZEQTable* t = d.Body().InsertTableAtPos(TZEQLogPos(p, p->EndOfParaPos()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Index(), 1);
  d.Body().InsertPageBreak(TZEQLogPos(p, 3));
  EXPECT_TRUE(p->HasPageBreak());

  TZEQLogPara* toc = AddRuns(d.Body(), u"");
  EXPECT_EQ(d.Body().AddTOCReference(toc, u"Heading1", u"x"), nullptr);
  const int32_t before = d.Body().Count();
  TZEQLogPara* item = d.Body().AddTOCItem(u"TOC1", u"Chapter");
  EXPECT_EQ(item->PlainText(), u"Chapter\t0");
  TZEQLogPara* last = d.Body().AddTOCReference(item, u"Heading1", u"Chapter");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(d.Body().Count(), before + 3);
  EXPECT_EQ(d.Body().GetParas(before + 1)->PlainText(), u"Chapter");
  EXPECT_EQ(d.Editor->Bookmarks()->Count(), 1);
}

// A paragraph put after a table takes no numbering from the table's cells.
TEST(ParasEdit, TableBeforeCountsAsNoNumbering) {
  TEditDoc d;
  TZEQTable* t = d.Body().AddTable(1, 1);
  TZEQLogPara* inCell = t->GetCells(0, 0)->FirstPara();
  inCell->BeginBullet();
  ASSERT_NE(inCell->PAPX()->Numbering(), nullptr);
  TZEQLogPara* after = AddRuns(d.Body(), u"after");
  TZEQLogPara* split = d.Body().SplitAtPos(TZEQLogPos(after, 1));
  EXPECT_EQ(split->PAPX()->Numbering(), nullptr);
  EXPECT_EQ(after->PAPX()->Numbering(), nullptr);
}

TEST(ParasEdit, DeleteTextOfASelection) {
  TEditDoc d;
  TZEQLogPara* a = AddRuns(d.Body(), u"abc");
  TZEQLogPara* b = AddRuns(d.Body(), u"def");
  TZEQLogSelection s;
  d.Body().DeleteText(s);  // no positions: nothing
  EXPECT_EQ(Texts(d.Body()), u"abc\r\ndef");
  s.FirstPos().Assign(a, 2);
  s.LastPos().Assign(b, 3);
  TZEQRevisionData rev;
  rev.RevType = artDelete;
  d.Body().DeleteText(s, &rev);  // tracked: both kept, marked
  EXPECT_EQ(d.Body().Count(), 2);
  EXPECT_EQ(Texts(d.Body()), u"a\r\nf");
  EXPECT_NE(b->CRFirst()->Revision(), nullptr);

  TEditDoc e;
  TZEQLogPara* x = AddRuns(e.Body(), u"abc");
  TZEQLogPara* y = AddRuns(e.Body(), u"def");
  TZEQLogSelection t;
  t.FirstPos().Assign(y, 3);  // reversed: taken in order
  t.LastPos().Assign(x, 2);
  e.Body().DeleteText(t);
  EXPECT_EQ(Texts(e.Body()), u"af");
}

TEST(ParasEdit, FindGraphicLooksIntoTables) {
  TEditDoc d;
  AddRuns(d.Body(), u"ab");
  TZEQTable* t = d.Body().AddTable(2, 1);
  TZEQLogPara* cell = t->GetCells(1, 0)->FirstPara();
  cell->SetPlainText(u"xyz");
  TZEQGraphicObj* g = cell->InsertGraphic(std::make_unique<TZEQGraphicRectangle>(), 3);
  TZEQLogPos at;
  ASSERT_TRUE(d.Body().FindGraphic(g, at));
  EXPECT_EQ(at.Para(), cell);
  EXPECT_EQ(at.CharPos(), 3);
  TZEQGraphicRectangle elsewhere;
  EXPECT_FALSE(d.Body().FindGraphic(&elsewhere, at));
  EXPECT_FALSE(d.Body().FindGraphic(nullptr, at));
  EXPECT_EQ(at.Para(), cell);  // untouched
}

}  // namespace
