#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../edit/editdoc.h"
#include "model/zeqfields.h"
#include "model/zeqlogselection.h"
#include "model/zeqrevision.h"

namespace {

TZEQLogPara* Para(TEditDoc& D, int32_t AIndex) { return D.Body().GetParas(AIndex); }

TZEQNumbering* NumberingOf(const TZEQLogPara* APara) {
  return dynamic_cast<TZEQNumbering*>(APara->PAPX()->Numbering());
}

// A free-standing selection from (APara1, ACP1) to (APara2, ACP2).
void Set(TZEQLogSelection& S, TZEQLogPara* APara1, int32_t ACP1, TZEQLogPara* APara2, int32_t ACP2) {
  S.FirstPos().Assign(APara1, ACP1);
  S.LastPos().Assign(APara2, ACP2);
}

TEST(Selection, PlainTextTable) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string_view> Paras;
    int32_t Para1, Pos1, Para2, Pos2;
    std::u16string_view Plain;
    int32_t Len;
  };
  const std::vector<TCase> cases = {
      {"inside one paragraph", {u"abcdef"}, 0, 2, 0, 5, u"bcd", 3},
      {"across runs", {u"ab|cd\tef"}, 0, 2, 0, 7, u"bcd\te", 5},
      {"two paragraphs", {u"abc", u"def"}, 0, 2, 1, 3, u"bc\r\nde", 1},
      {"a paragraph between", {u"abc", u"xyz", u"def"}, 0, 2, 2, 3, u"bc\r\nxyz\r\nde", 1},
      // The last paragraph's text counts when the range ends at its end.
      {"last paragraph whole", {u"abc", u"def"}, 0, 2, 1, 4, u"bc\r\ndef", 2},
      {"from the first paragraph's end", {u"abc", u"def"}, 0, 4, 1, 1, u"\r\n", -3},
      {"reversed", {u"abcdef"}, 0, 5, 0, 2, u"", -3},
      {"insertion point", {u"abcdef"}, 0, 3, 0, 3, u"", 0},
      {"past the paragraph's end", {u"abc"}, 0, 1, 0, 5, u"", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    for (auto t : c.Paras) AddRuns(d.Body(), t);
    TZEQLogSelection s;
    Set(s, Para(d, c.Para1), c.Pos1, Para(d, c.Para2), c.Pos2);
    EXPECT_EQ(s.PlainText(), c.Plain);
    EXPECT_EQ(s.Len(), c.Len);
  }
}

TEST(Selection, PlainTextWalksIntoTablesAndSkipsWhatAReaderDoesNotSee) {
  TEditDoc d;
  AddRuns(d.Body(), u"abc");
  TZEQTable* t = d.Body().AddTable(2, 1);
  t->GetCells(0, 0)->FirstPara()->SetPlainText(u"c0");
  t->GetCells(1, 0)->FirstPara()->SetPlainText(u"c1");
  TZEQLogPara* after = AddRuns(d.Body(), u"def");
  TZEQLogSelection s;
  Set(s, Para(d, 0), 3, after, 2);
  EXPECT_EQ(s.PlainText(), u"c\r\nc0\r\nc1\r\nd");

  TEditDoc e;
  TZEQLogPara* p = AddRuns(e.Body(), u"ab|cd|ef");
  TZEQRevisionData del;
  del.RevType = artDelete;
  p->GetItems(1)->AddRevision(del.Clone());
  TZEQCHPX caps(e.Editor->MasterCHP());
  caps.SetAllCaps(true);
  p->GetItems(2)->SetCHPX(&caps);
  TZEQLogSelection all;
  Set(all, p, 1, p, 7);
  EXPECT_EQ(all.PlainText(), u"abef");  // deleted text gone, stored case kept
}

TEST(Selection, ReplaceShiftsTheOtherSelectionsOfItsParagraph) {
  struct TCase {
    std::u16string_view Value;
    int32_t OtherFirst, OtherLast;  // before
    int32_t WantFirst, WantLast;    // after
  };
  for (const TCase& c : {TCase{u"X", 5, 6, 4, 5}, TCase{u"XY", 5, 6, 5, 6},
                         // Starting exactly at the old end: it shifts as well.
                         TCase{u"X", 4, 5, 3, 4}, TCase{u"", 4, 6, 2, 4},
                         // Before the range: untouched.
                         TCase{u"XYZ", 1, 2, 1, 2}}) {
    SCOPED_TRACE(std::string(c.Value.begin(), c.Value.end()));
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"abcdef");
    TZEQLogSelections list;
    TZEQLogSelection* s = list.Add(p, 2, p, 4);
    TZEQLogSelection* other = list.Add(p, c.OtherFirst, p, c.OtherLast);
    const std::u16string otherText = other->PlainText();
    s->SetPlainText(c.Value);
    EXPECT_EQ(p->PlainText(), u"a" + std::u16string(c.Value) + u"def");
    EXPECT_EQ(s->FirstPos().CharPos(), 2);
    EXPECT_EQ(s->LastPos().CharPos(), 2 + int32_t(c.Value.size()));
    EXPECT_EQ(other->FirstPos().CharPos(), c.WantFirst);
    EXPECT_EQ(other->LastPos().CharPos(), c.WantLast);
    EXPECT_EQ(other->PlainText(), otherText);
    EXPECT_TRUE(Consistent(p));
  }
}

TEST(Selection, ReplaceAcrossParagraphsLeavesNoPositionInAFreedParagraph) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"abc");
  TZEQLogPara* mid = AddRuns(d.Body(), u"mid");
  TZEQLogPara* p3 = AddRuns(d.Body(), u"defgh");
  TZEQLogSelections list;
  TZEQLogSelection* s = list.Add(p1, 2, p3, 3);
  TZEQLogSelection* inMiddle = list.Add(mid, 2, mid, 3);
  TZEQLogSelection* inLast = list.Add(p3, 4, p3, 6);  // "gh"
  TZEQLogSelection* atEnd = list.Add(p3, 3, p3, 4);   // "f", at the old end
  TZEQLogSelection* pilcrow = list.Add(p1, 1, mid, 5);
  s->SetPlainText(u"XY");
  ASSERT_EQ(d.Body().Count(), 1);
  EXPECT_EQ(d.Body().PlainText(), u"aXYfgh");
  TZEQLogPara* p = Para(d, 0);
  EXPECT_EQ(p, p1);
  EXPECT_EQ(s->PlainText(), u"XY");
  for (TZEQLogSelection* x : {inMiddle, inLast, atEnd, pilcrow}) {
    EXPECT_EQ(x->FirstPos().Para(), p);
    EXPECT_EQ(x->LastPos().Para(), p);
  }
  EXPECT_EQ(inLast->PlainText(), u"gh");
  EXPECT_EQ(atEnd->PlainText(), u"f");
  EXPECT_TRUE(inMiddle->IsEmpty());
  EXPECT_EQ(pilcrow->FirstPos().CharPos(), 1);
  EXPECT_TRUE(Consistent(p));
}

TEST(Selection, ReplaceFromAParagraphStartKeepsTheSurvivingParagraph) {
  // The first paragraph loses all its runs and goes; the selection and
  // its neighbours follow into the paragraph that stays.
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"abc");
  TZEQLogPara* p2 = AddRuns(d.Body(), u"def");
  TZEQLogSelections list;
  TZEQLogSelection* s = list.Add(p1, 1, p2, 2);
  TZEQLogSelection* before = list.Add(p1, 1, p1, 1);
  s->SetPlainText(u"Z");
  ASSERT_EQ(d.Body().Count(), 1);
  EXPECT_EQ(d.Body().PlainText(), u"Zef");
  EXPECT_EQ(s->FirstPos().Para(), p2);
  EXPECT_EQ(s->PlainText(), u"Z");
  EXPECT_EQ(before->FirstPos().Para(), p2);
  EXPECT_EQ(before->LastPos().Para(), p2);
}

TEST(Selection, DeleteTable) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string_view> Paras;
    int32_t Para1, Pos1, Para2, Pos2;
    std::u16string_view Plain;
  };
  const std::vector<TCase> cases = {
      {"in a paragraph", {u"abcdef"}, 0, 2, 0, 4, u"adef"},
      {"across paragraphs", {u"abc", u"def"}, 0, 2, 1, 2, u"aef"},
      {"to the end of the last", {u"abc", u"def"}, 0, 2, 1, 4, u"a"},
      // Just past a paragraph mark: the mark goes, the paragraphs join.
      {"past the mark", {u"abc", u"def"}, 0, 2, 0, 5, u"adef"},
      {"whole paragraph with its mark", {u"abc", u"def"}, 0, 1, 0, 5, u"def"},
      {"past the flow's last mark", {u"abc"}, 0, 2, 0, 5, u"a"},
      {"reversed", {u"abc"}, 0, 3, 0, 2, u"abc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    for (auto t : c.Paras) AddRuns(d.Body(), t);
    TZEQLogSelection s;
    Set(s, Para(d, c.Para1), c.Pos1, Para(d, c.Para2), c.Pos2);
    s.Delete();
    EXPECT_EQ(d.Body().PlainText(), c.Plain);
    if (c.Plain != u"abc") {
      EXPECT_FALSE(s.FirstPos().Assigned());
      EXPECT_FALSE(s.LastPos().Assigned());
    }
    d.Body().ForEachPara([](TZEQLogPara& p) { EXPECT_TRUE(Consistent(&p)); });
  }
}

TEST(Selection, DeleteOfOneSelectionKeepsTheOthersOutOfFreedParagraphs) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"abc");
  TZEQLogPara* p2 = AddRuns(d.Body(), u"def");
  TZEQLogPara* p3 = AddRuns(d.Body(), u"ghi");
  TZEQLogSelections list;
  TZEQLogSelection* s = list.Add(p1, 2, p2, 5);  // past p2's mark
  TZEQLogSelection* other = list.Add(p2, 2, p3, 2);
  TZEQLogSelection* later = list.Add(p3, 2, p3, 3);
  s->Delete();
  EXPECT_EQ(d.Body().PlainText(), u"aghi");
  EXPECT_EQ(other->FirstPos().Para(), p1);
  EXPECT_EQ(other->FirstPos().CharPos(), 2);
  EXPECT_EQ(other->LastPos().CharPos(), 3);
  EXPECT_EQ(other->PlainText(), u"g");
  EXPECT_EQ(later->PlainText(), u"h");
}

TEST(Selection, DeleteSpanningCells) {
  TEditDoc d;
  TZEQTable* t = d.Body().AddTable(2, 2);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) t->GetCells(c, r)->FirstPara()->SetPlainText(u"x");
  TZEQLogPara* outside = AddRuns(d.Body(), u"after");
  TZEQLogSelections list;
  TZEQLogSelection* s = list.Add(t->GetCells(0, 0)->FirstPara(), 1, t->GetCells(1, 1)->FirstPara(), 2);
  TZEQLogSelection* inCell = list.Add(t->GetCells(1, 0)->LastPara(), 1, t->GetCells(1, 0)->LastPara(), 2);
  s->Delete();
  EXPECT_EQ(d.Body().PlainText(), u"\t\r\n\t\r\nafter");
  EXPECT_EQ(inCell->FirstPos().Para(), t->GetCells(1, 0)->FirstPara());
  EXPECT_EQ(inCell->FirstPos().CharPos(), 1);

  // From a cell to text outside the table: nothing goes.
  TZEQLogSelection across;
  Set(across, t->GetCells(0, 0)->FirstPara(), 1, outside, 3);
  across.Delete();
  EXPECT_EQ(d.Body().PlainText(), u"\t\r\n\t\r\nafter");
}

TEST(Selection, HitTable) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcdefghij");
  TZEQLogSelection s;
  Set(s, p, 3, p, 6);
  struct TCase {
    int32_t First, Last;
    TZEQLogSelectionHit Hit;
  };
  for (const TCase& c : {TCase{1, 2, alshBothLess}, TCase{7, 8, alshBothGreater}, TCase{4, 5, alshFirstAndLast},
                         TCase{5, 8, alshFirst}, TCase{1, 4, alshLast}, TCase{1, 8, alshFirstLessLastGreater}}) {
    TZEQLogSelection a;
    Set(a, p, c.First, p, c.Last);
    EXPECT_EQ(s.Hit(a), c.Hit) << c.First << ".." << c.Last;
  }
  EXPECT_TRUE(s.Hit(p, 3, true));
  EXPECT_FALSE(s.Hit(p, 3, false));
  TZEQTable* t = d.Body().AddTable(1, 1);
  EXPECT_THROW(s.Hit(t, 1, true), zeq::Exception);
  EXPECT_THROW(s.Hit(p, 0, true), zeq::Exception);
}

// ---- field selections ----

TEST(FieldSelection, BookmarkCoversItsLastCharacter) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcdef");
  TZEQBookmark* b = p->InsertBookmark(2, 5, u"mark");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PlainText(), u"bcd");
  TZEQLogSelection s;
  s.Assign(b);
  EXPECT_EQ(s.PlainText(), u"bcd");
  TZEQLogSelections list;
  list.Assign(d.Editor->Bookmarks());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.First()->PlainText(), u"bcd");

  TZEQBookmark* point = p->InsertBookmark(3, u"point");
  ASSERT_NE(point, nullptr);
  s.Assign(point);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(point->PlainText(), u"");
}

TEST(FieldSelection, ReplaceWithinOneParagraph) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab|cd|ef");
  TZEQBookmark* b = p->InsertBookmark(3, 5, u"mark");  // "cd"
  b->SetPlainText(u"XYZ");
  EXPECT_EQ(p->PlainText(), u"abXYZef");
  EXPECT_EQ(b->PlainText(), u"XYZ");
  EXPECT_TRUE(Consistent(p));

  // Only a start mark: one run right after it.
  TZEQBookmark* point = p->InsertBookmark(1, u"point");
  const int32_t before = p->Count();
  point->SetPlainText(u"Q");
  EXPECT_EQ(p->Count(), before + 1);
  EXPECT_EQ(p->PlainText(), u"QabXYZef");
}

TEST(FieldSelection, ReplaceAcrossParagraphsKeepsTheTextBeforeTheField) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"keep");
  TZEQBookmark* b = p1->AppendBookmark(u"span");  // the start mark is p1's last run
  AddRuns(d.Body(), u"middle");
  TZEQLogPara* p3 = AddRuns(d.Body(), u"end");
  p3->EndBookmark(b, 3);  // before "d"
  AddRuns(d.Body(), u"tail");
  EXPECT_EQ(b->PlainText(), u"\r\nmiddle\r\nen");
  b->SetPlainText(u"new");
  EXPECT_EQ(d.Body().PlainText(), u"keepnewd\r\ntail");
  EXPECT_EQ(b->PlainText(), u"new");
  auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(b->Selection());
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->FirstPara(), p1);
  EXPECT_EQ(sel->LastPara(), p1);
  EXPECT_TRUE(Consistent(p1));
}

}  // namespace

namespace {

TEST(FieldSelection, FormFieldResultIsReplacedBetweenItsMarks) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"before ");
  TZEQComplexField* f = p->AppendFormFieldText(nullptr, u"name", 0, u"old");
  p->AppendPlainText(u" after");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->PlainText(), u"old");
  f->SetPlainText(u"new text");
  EXPECT_EQ(p->PlainText(), u"before new text after");
  EXPECT_EQ(f->PlainText(), u"new text");
  f->SetPlainText(u"");
  EXPECT_EQ(p->PlainText(), u"before  after");
  f->SetPlainText(u"again");
  EXPECT_EQ(f->PlainText(), u"again");
  EXPECT_TRUE(Consistent(p));
}

TEST(Selection, QueriesTable) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"abc");
  TZEQLogPara* p2 = AddRuns(d.Body(), u"def");
  TZEQTable* t = d.Body().AddTable(2, 1);
  TZEQLogPara* c0 = t->GetCells(0, 0)->FirstPara();
  TZEQLogPara* c1 = t->GetCells(1, 0)->FirstPara();
  c0->SetPlainText(u"xy");
  c1->SetPlainText(u"zw");
  struct TCase {
    const char* Name;
    TZEQLogPara *Para1;
    int32_t Pos1;
    TZEQLogPara* Para2;
    int32_t Pos2;
    bool Valid, Empty, HasPara, EntirePara, EntireParas, Cells, EntireCell, Pilcrow;
    TZEQSelectionMode Mode;
  };
  const std::vector<TCase> cases = {
      {"part of a paragraph", p1, 1, p1, 3, true, false, false, false, false, false, false, false, zqsmText},
      {"whole paragraph", p1, 1, p1, 4, true, false, true, true, false, false, false, false, zqsmText},
      {"to the next paragraph's start", p1, 2, p2, 1, true, false, true, false, false, false, false, true, zqsmText},
      {"insertion point", p2, 2, p2, 2, true, true, false, false, false, false, false, false, zqsmText},
      {"whole cell", c0, 1, c0, 3, true, false, true, true, true, true, true, true, zqsmCells},
      {"two cells", c0, 1, c1, 2, true, false, true, false, false, true, false, false, zqsmText},
      {"into the table", p2, 2, c1, 2, true, false, true, false, false, true, false, false, zqsmText},
      {"reversed", p2, 2, p1, 2, false, false, true, false, false, false, false, false, zqsmText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZEQLogSelection s;
    Set(s, c.Para1, c.Pos1, c.Para2, c.Pos2);
    EXPECT_EQ(s.Valid(), c.Valid);
    EXPECT_EQ(s.IsEmpty(), c.Empty);
    EXPECT_EQ(s.HasPara(), c.HasPara);
    EXPECT_EQ(s.IsEntirePara(), c.EntirePara);
    EXPECT_EQ(s.IsEntireParas(), c.EntireParas);
    EXPECT_EQ(s.IsCells(), c.Cells);
    EXPECT_EQ(s.IsEntireCell(), c.EntireCell);
    EXPECT_EQ(s.LastPosIsPilcrow(), c.Pilcrow);
    EXPECT_EQ(s.SelectionMode(), c.Mode);
  }
  TZEQLogSelection blank;
  Set(blank, p1, 1, p1, 1);
  EXPECT_FALSE(blank.IsText());
  Set(blank, p1, 1, p2, 2);
  EXPECT_TRUE(blank.IsText());
}

TEST(Selection, TrackedChangeOfExactlyOneRun) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab|cd|ef");
  TZEQRevisionData ins;
  ins.RevType = artInsert;
  p->GetItems(1)->AddRevision(ins.Clone());
  struct TCase {
    int32_t First, Last;
    bool Found;
  };
  for (const TCase& c : {TCase{3, 5, true}, TCase{3, 4, false}, TCase{2, 5, false}, TCase{1, 3, false}}) {
    TZEQLogSelection s;
    Set(s, p, c.First, p, c.Last);
    EXPECT_EQ(s.IsRevision() != nullptr, c.Found) << c.First << ".." << c.Last;
  }
}

TEST(Selection, InvalidSelectionChangesNothing) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcdef");
  TZEQLogSelection s;
  Set(s, p, 5, p, 2);
  TZEQCHPX bold(d.Editor->MasterCHP());
  bold.SetBold(true);
  s.Format(&bold);
  s.SetPlainText(u"X");
  EXPECT_EQ(s.MakeBookmark(u"m"), nullptr);
  EXPECT_EQ(s.MakeHyperlink(u"http://a.b", ahtURL), nullptr);
  s.SplitParas();
  EXPECT_EQ(Shape(p), u"abcdef");
  EXPECT_EQ(d.Body().Count(), 1);
  EXPECT_FALSE(s.IterateCharRuns([](TZEQCharRun*, bool& AContinue) { AContinue = true; }));
}

TEST(Selection, SplitParasTable) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string_view> Paras;
    int32_t Para1, Pos1, Para2, Pos2;
    std::u16string_view Plain;
    std::u16string_view Selected;
  };
  const std::vector<TCase> cases = {
      {"middle of one paragraph", {u"abcdef"}, 0, 3, 0, 5, u"ab\r\ncd\r\nef", u"cd"},
      {"from its start", {u"abcdef"}, 0, 1, 0, 3, u"ab\r\ncdef", u"ab"},
      {"to its end", {u"abcdef"}, 0, 3, 0, 7, u"ab\r\ncdef", u"cdef"},
      {"across paragraphs", {u"abc", u"def"}, 0, 2, 1, 3, u"a\r\nbc\r\nde\r\nf", u"bc\r\nde"},
      {"across paragraphs to the end", {u"abc", u"def"}, 0, 2, 1, 4, u"a\r\nbc\r\ndef", u"bc\r\ndef"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    for (auto t : c.Paras) AddRuns(d.Body(), t);
    TZEQLogSelection s;
    Set(s, Para(d, c.Para1), c.Pos1, Para(d, c.Para2), c.Pos2);
    s.SplitParas();
    EXPECT_EQ(d.Body().PlainText(), c.Plain);
    EXPECT_EQ(s.PlainText(), c.Selected);
    EXPECT_TRUE(s.FirstPos().CPIsAtBOP());
    EXPECT_TRUE(s.LastPos().CPIsAtEOP());
  }
}

TEST(Selection, BookmarkAndHyperlinkOverTheRange) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"ab|cd\tef");
  TZEQLogPara* p2 = AddRuns(d.Body(), u"gh");
  TZEQLogSelection s;
  Set(s, p1, 2, p2, 2);
  TZEQBookmark* b = s.MakeBookmark(u"across");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PlainText(), u"bcd\tef\r\ng");
  EXPECT_EQ(s.MakeBookmark(u"across"), nullptr);  // the name is taken
  EXPECT_EQ(d.Errors.Count(), 1);

  const int32_t targets = d.Editor->Hyperlinks()->Count();
  EXPECT_EQ(s.MakeHyperlink(u"http://example.com", ahtBookmark), nullptr);  // two paragraphs
  EXPECT_EQ(d.Editor->Hyperlinks()->Count(), targets);

  Set(s, p1, 2, p1, 7);
  TZEQHyperlink* h = s.MakeHyperlink(u"http://example.com", ahtBookmark);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Type_(), ahtURL);
  EXPECT_EQ(p1->PlainText(), u"abcd\tef");
  std::u16string linked;
  for (int32_t i = 0; i < p1->Count(); ++i)
    if (p1->GetItems(i)->Type_() == acrtHyperlink) linked += p1->GetItems(i)->RawText();
  EXPECT_EQ(linked, u"bcde");
  EXPECT_TRUE(Consistent(p1));

  TZEQLogSelection at;
  Set(at, p1, 4, p1, 4);
  ASSERT_TRUE(at.SelectHyperlinkAtFirstPos());
  EXPECT_EQ(at.FirstPos().CharPos(), 2);
  EXPECT_EQ(at.PlainText(), u"bcd");  // up to the tab
  EXPECT_EQ(s.MakeHyperlink(u"target", ahtURL)->Type_(), ahtBookmark);
}

TEST(Selection, BulletsAndListLevels) {
  TEditDoc d;
  for (auto t : {u"one", u"two", u"three", u"four"}) AddRuns(d.Body(), t);
  TZEQLogSelection s;
  Set(s, Para(d, 0), 1, Para(d, 0), 2);
  s.MakeBullet(ablsNone);
  EXPECT_EQ(Para(d, 0)->PAPX()->Numbering(), nullptr);
  s.MakeBullet(ablsDisc);
  auto* disc = dynamic_cast<TZEQNumbering*>(Para(d, 0)->PAPX()->Numbering());
  ASSERT_NE(disc, nullptr);
  // After a bulleted paragraph the list goes on, whatever style is asked.
  Set(s, Para(d, 1), 1, Para(d, 2), 2);
  s.MakeBullet(ablsSquare);
  EXPECT_EQ(Para(d, 1)->PAPX()->Numbering(), disc);
  EXPECT_EQ(Para(d, 2)->PAPX()->Numbering(), disc);
  // A numbered list after a bulleted paragraph starts a list of its own.
  Set(s, Para(d, 3), 1, Para(d, 3), 2);
  s.MakeNumbering(anstDecimal);
  auto* num = dynamic_cast<TZEQNumbering*>(Para(d, 3)->PAPX()->Numbering());
  ASSERT_NE(num, nullptr);
  EXPECT_NE(num->NumList(), disc->NumList());
  EXPECT_EQ(num->Level(), 0);

  s.ChangeMultilevelListLevel(7);
  EXPECT_EQ(dynamic_cast<TZEQNumbering*>(Para(d, 3)->PAPX()->Numbering())->Level(), 7);
  s.IncMultilevelListLevel();  // level 8 is never reached
  EXPECT_EQ(dynamic_cast<TZEQNumbering*>(Para(d, 3)->PAPX()->Numbering())->Level(), 7);
  s.DecMultilevelListLevel();
  EXPECT_EQ(dynamic_cast<TZEQNumbering*>(Para(d, 3)->PAPX()->Numbering())->Level(), 6);
  EXPECT_THROW(s.ChangeMultilevelListLevel(-1), zeq::Exception);
  s.RemoveBulletNumbering();
  EXPECT_EQ(Para(d, 3)->PAPX()->Numbering(), nullptr);

  // A range over a table loses its bullets on both sides of it.
  d.Body().InsertTable(1)->AddRow(1);
  Set(s, Para(d, 0), 1, d.Body().GetParas(2), 1);
  s.RemoveBulletNumbering();
  EXPECT_EQ(Para(d, 0)->PAPX()->Numbering(), nullptr);
  EXPECT_EQ(Para(d, 2)->PAPX()->Numbering(), nullptr);
  EXPECT_EQ(Para(d, 3)->PAPX()->Numbering(), disc);
}

TEST(Selection, CellsRectangleAndMerge) {
  TEditDoc d;
  TZEQTable* t = d.Body().AddTable(2, 2);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) {
      t->GetCells(c, r)->PixX1 = float(c * 50);
      t->GetCells(c, r)->PixX2 = float(c * 50 + 50);
      t->GetCells(c, r)->FirstPara()->SetPlainText(c ? u"r" : u"l");
    }
  TZEQLogSelection one;
  Set(one, t->GetCells(0, 0)->FirstPara(), 1, t->GetCells(0, 0)->FirstPara(), 2);
  EXPECT_TRUE(one.IsRectCells());
  one.MergeCells();
  EXPECT_EQ(t->GetRows(0)->Count(), 2);

  TZEQLogSelection row;
  Set(row, t->GetCells(0, 0)->FirstPara(), 1, t->GetCells(1, 0)->FirstPara(), 2);
  EXPECT_TRUE(row.IsRectCells());
  row.MergeCells();
  EXPECT_EQ(t->GetRows(0)->Count(), 1);
  EXPECT_EQ(t->GetRows(1)->Count(), 2);

  t->GetCells(1, 1)->PixX2 = 120;
  TZEQLogSelection ragged;
  Set(ragged, t->GetCells(0, 0)->FirstPara(), 1, t->GetCells(1, 1)->FirstPara(), 1);
  t->GetCells(0, 0)->PixX2 = 100;
  EXPECT_FALSE(ragged.IsRectCells());
}

TEST(Selection, GraphicsWordsRunsAndOutsidePositions) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab#cd");
  TZEQLogSelections list;
  TZEQLogSelection* g = list.Add(p, 3, p, 4);
  auto* run = static_cast<TZEQCharRunGraphic*>(p->GetItems(1));
  EXPECT_EQ(list.IsGraphic(), run->Graphic());
  list.Add(p, 1, p, 2);
  EXPECT_EQ(list.IsGraphic(), nullptr);  // two selections: the picked graphic
  (void)g;

  TZEQLogSelections none;
  TZEQLogPos pos(p, 2);
  EXPECT_TRUE(none.SetPosToOutside(pos));
  EXPECT_EQ(pos.CharPos(), p->EndOfParaPos());

  TEditDoc w;
  TZEQLogPara* q = AddRuns(w.Body(), u"one two, three");
  TZEQLogSelection s;
  Set(s, q, 1, q, 4);
  ASSERT_TRUE(s.MoveWordNext());
  EXPECT_EQ(s.PlainText(), u"two");
  ASSERT_TRUE(s.MoveWordNext());
  EXPECT_EQ(s.PlainText(), u"three");
  Set(s, q, 6, q, 6);
  ASSERT_TRUE(s.SelectWordAtFirstPos(true));
  EXPECT_EQ(s.FirstPos().CharPos(), 5);
  Set(s, q, 5, q, 5);
  EXPECT_FALSE(s.SelectWordAtFirstPos(true));  // at the word's start

  TEditDoc r;
  TZEQLogPara* x = AddRuns(r.Body(), u"ab|cd|ef");
  TZEQLogPara* y = AddRuns(r.Body(), u"gh");
  std::u16string seen;
  auto collect = [&seen](TZEQCharRun* ACR, bool& AContinue) {
    seen += ACR->RawText() + u"/";
    AContinue = true;
  };
  Set(s, x, 3, x, 5);
  EXPECT_TRUE(s.IterateCharRuns(collect));
  EXPECT_EQ(seen, u"cd/");  // the run after the range is not visited
  seen.clear();
  Set(s, x, 4, y, 2);
  EXPECT_TRUE(s.IterateCharRuns(collect));
  EXPECT_EQ(seen, u"cd/ef/gh/");
}

}  // namespace

namespace {

TEST(SelectionList, ReplacingEverySelectionOfOneParagraph) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"one two three");
  TZEQLogSelections list;
  list.Add(p, 1, p, 4);
  list.Add(p, 5, p, 8);
  list.Add(p, 9, p, 14);
  EXPECT_TRUE(list.HasText());
  list.SetPlainText(u"X");
  EXPECT_EQ(p->PlainText(), u"X X X");
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItems(i)->PlainText(), u"X") << i;
  list.Delete();
  EXPECT_EQ(p->PlainText(), u"  ");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.First(), zeq::Exception);
}

TEST(Selection, AssignmentsAndCopies) {
  TEditDoc d;
  TZEQLogPara* p1 = AddRuns(d.Body(), u"abc");
  TZEQTable* t = d.Body().AddTable(1, 1);
  TZEQLogParas* cell = t->GetCells(0, 0)->Paras();
  cell->GetParas(0)->SetPlainText(u"x");
  TZEQLogPara* c2 = AddRuns(*cell, u"yz");
  TZEQLogPara* p3 = AddRuns(d.Body(), u"def");

  TZEQLogSelection s;
  s.Assign(&d.Body());
  EXPECT_EQ(s.FirstPos().Para(), p1);
  EXPECT_EQ(s.LastPos().Para(), p3);
  EXPECT_EQ(s.LastPos().CharPos(), 1);

  // Inside a cell the document's ends are the cell's.
  s.FirstPos().Assign(c2, 2);
  s.SetToBeginningOfDoc();
  EXPECT_EQ(s.FirstPos().Para(), cell->GetParas(0));
  EXPECT_EQ(s.FirstPos().CharPos(), 1);
  s.SetToEndOfDoc();
  EXPECT_EQ(s.FirstPos().Para(), c2);
  EXPECT_EQ(s.FirstPos().CharPos(), 3);
  EXPECT_TRUE(s.LastPos().Equal(s.FirstPos()));

  TEditDoc copy;
  TZEQLogSelection range;
  Set(range, p1, 2, p3, 1);
  const std::u16string source = p1->Paras()->PlainText();
  ASSERT_TRUE(range.CopyContent(&copy.Body()));
  // The copy carries the marks; the source's flags and text stay.
  EXPECT_FALSE(p1->Pilcrow());
  EXPECT_FALSE(p3->Pilcrow());
  EXPECT_EQ(p1->Paras()->PlainText(), source);
  // The table before the range's end comes whole; the last paragraph gives no text.
  ASSERT_EQ(copy.Body().Count(), 3);
  EXPECT_EQ(copy.Body().GetItems(0)->PlainText(), u"bc");
  EXPECT_TRUE(copy.Body().GetParas(0)->Pilcrow());
  EXPECT_TRUE(copy.Body().GetParas(2)->Pilcrow());  // the range ends at its start: the mark before is taken
  ASSERT_EQ(copy.Body().GetItems(1)->Type_(), alptTable);
  EXPECT_EQ(copy.Body().GetTables(1)->GetCells(0, 0)->FirstPara()->PlainText(), u"x");
  EXPECT_EQ(copy.Body().GetParas(2)->Count(), 0);
  TZEQLogSelection empty;
  Set(empty, p1, 2, p1, 2);
  EXPECT_FALSE(empty.CopyContent(&copy.Body()));
}

// "before", a one-cell table holding "cell", "after".
struct TTableBetween {
  TEditDoc D;
  TZEQLogPara* Before = AddRuns(D.Body(), u"before");
  TZEQLogPara* Cell = D.Body().AddTable(1, 1)->GetCells(0, 0)->FirstPara();
  TZEQLogPara* After = AddRuns(D.Body(), u"after");
  TTableBetween() { Cell->SetPlainText(u"cell"); }
};

// The list makers after a table and into a table's cell: the table before
// is no list to continue, and every paragraph up to the cell is numbered.
TEST(Selection, ListMakersBesideTables) {
  struct TCase {
    const char* Name;
    std::function<void(TZEQLogSelection&)> Make;
    int32_t Level;
  };
  const TCase cases[] = {
      {"bullet", [](TZEQLogSelection& S) { S.MakeBullet(ablsDisc); }, 0},
      {"numbering", [](TZEQLogSelection& S) { S.MakeNumbering(anstDecimal); }, 0},
      {"multilevel", [](TZEQLogSelection& S) { S.MakeMultilevelList(amls_1_1_1, 2); }, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableBetween d;
    TZEQLogPara *before = d.Before, *cell = d.Cell, *after = d.After;
    cell->BeginBullet();  // a list inside the table is not continued after it

    TZEQLogSelection s;
    Set(s, after, 1, after, 3);
    c.Make(s);
    auto* n = NumberingOf(after);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Level(), c.Level);
    EXPECT_NE(n->NumList(), NumberingOf(cell)->NumList());

    Set(s, before, 2, cell, 2);
    c.Make(s);
    auto* b = NumberingOf(before);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(NumberingOf(cell), b);
    EXPECT_EQ(NumberingOf(after), n);
  }
}

// The level operations and the removal over ranges that reach into or
// across a table: every paragraph of the range in reading order changes,
// the cell's too, and the paragraphs outside keep their level.
TEST(Selection, ListLevelsBesideTables) {
  struct TOp {
    const char* Name;
    std::function<void(TZEQLogSelection&)> Apply;
    int32_t Level;  // -1: no numbering left
  };
  const TOp ops[] = {
      {"inc", [](TZEQLogSelection& S) { S.IncMultilevelListLevel(); }, 3},
      {"dec", [](TZEQLogSelection& S) { S.DecMultilevelListLevel(); }, 1},
      {"change", [](TZEQLogSelection& S) { S.ChangeMultilevelListLevel(5); }, 5},
      {"remove", [](TZEQLogSelection& S) { S.RemoveBulletNumbering(); }, -1},
  };
  struct TRange {
    const char* Name;
    int32_t First, Last;  // 0 before the table, 1 its cell, 2 after it
  };
  const TRange ranges[] = {{"into the cell", 0, 1}, {"out of the cell", 1, 2}, {"across the table", 0, 2}};
  for (const TOp& op : ops)
    for (const TRange& r : ranges) {
      SCOPED_TRACE(std::string(op.Name) + ", " + r.Name);
      TTableBetween d;
      TZEQLogPara* paras[] = {d.Before, d.Cell, d.After};
      TZEQLogSelection s;
      Set(s, d.Before, 1, d.After, 2);
      s.MakeMultilevelList(amls_1_1_1, 2);

      Set(s, paras[r.First], 2, paras[r.Last], 2);
      op.Apply(s);
      for (int32_t i = 0; i < 3; ++i) {
        const TZEQNumbering* n = NumberingOf(paras[i]);
        const bool inside = i >= r.First && i <= r.Last;
        if (inside && op.Level < 0) {
          EXPECT_EQ(n, nullptr) << i;
          continue;
        }
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(n->Level(), inside ? op.Level : 2) << i;
      }
    }
}

}  // namespace
