/*
 * Drives the edit calls of a paragraph and checks what they leave behind: the runs, the text a
 * reader sees and whether the paragraph still holds together. A test builds a TEditDoc, fills a
 * paragraph from a pattern string with AddRuns, edits it, then compares Shape and PlainText and
 * often asks Consistent as well. Positions count characters from 1, and the second position of a
 * range lies just past its last character, so 2 to 4 covers two characters. Table loops that edit
 * take a new document or paragraph for each row, while the other tests edit one paragraph step by
 * step, so their later expectations depend on the earlier edits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editdoc.h"
#include "model/zeqfields.h"
#include "model/zeqlogselection.h"
#include "model/zeqlogparaswalkers.h"
#include "model/zeqrevision.h"
#include "model/zeqstyles.h"
#include "model/zeqvcl.h"

namespace {

// The largest int32_t, used as a position past any text. Most edits take it as the end of the
// paragraph, but InsertBookmark refuses it.
constexpr int32_t End = 2147483647;
// 2 x 2 opaque pixels for the pictures.
const std::vector<uint32_t> kPixels = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};

// One row of the edit table. Runs and Shape share a notation in which a bar separates runs and
// some runs show as one sign: a tab as itself, ~ for a break, * for a note reference, # for a
// graphic, ^ for a bookmark mark.
struct TEditCase {
  const char* Name;
  std::u16string_view Runs;
  std::function<void(TZEQLogPara&)> Edit;
  std::u16string_view Shape;
  std::u16string_view Plain;
};

// Each edit on a fresh paragraph: the runs it leaves and the text a reader sees.
TEST(ParaEdit, TextEditsTable) {
  // Deleting joins the text runs left on both sides: taking 2 to 6 out of ab|cd|ef removes b, c, d
  // and e and leaves the single run af. InsertText keeps the run boundaries, so x at 4 in abc|def
  // gives abcx|def, whereas InsertPlainText at a boundary leaves one joined run. A tab run takes
  // no typed text, so the text goes to a text run beside it or to a new one.
  const std::vector<TEditCase> cases = {
      {"delete inside one run", u"abcdef", [](TZEQLogPara& p) { p.DeleteText(2, 4); }, u"adef", u"adef"},
      {"delete across runs", u"ab|cd|ef", [](TZEQLogPara& p) { p.DeleteText(2, 6); }, u"af", u"af"},
      {"delete to the end", u"abc|def", [](TZEQLogPara& p) { p.DeleteTextToEnd(3); }, u"ab", u"ab"},
      {"delete a tab", u"ab\tcd", [](TZEQLogPara& p) { p.DeleteText(3, 4); }, u"abcd", u"abcd"},
      {"typing at a boundary extends the left run", u"abc|def", [](TZEQLogPara& p) { p.InsertText(u"x", 4); },
       u"abcx|def", u"abcxdef"},
      {"typing after a tab", u"ab\tcd", [](TZEQLogPara& p) { p.InsertText(u"X", 4); }, u"ab|\t|Xcd", u"ab\tXcd"},
      {"typing before a tab", u"\tcd", [](TZEQLogPara& p) { p.InsertText(u"X", 1); }, u"X|\t|cd", u"X\tcd"},
      {"typing at the end after a tab", u"ab\t", [](TZEQLogPara& p) { p.InsertText(u"X", 4); }, u"ab|\t|X",
       u"ab\tX"},
      {"typing past the end", u"ab", [](TZEQLogPara& p) { p.InsertText(u"X", End); }, u"abX", u"abX"},
      // Inserting never takes the place of the run at the position.
      {"plain text inside a run", u"abcdef", [](TZEQLogPara& p) { p.InsertPlainText(3, u"XY"); }, u"abXYcdef",
       u"abXYcdef"},
      {"plain text at a run start", u"ab|cd", [](TZEQLogPara& p) { p.InsertPlainText(3, u"XY"); }, u"abXYcd",
       u"abXYcd"},
      {"tab inside a run", u"abcd", [](TZEQLogPara& p) { p.InsertTab(3); }, u"ab|\t|cd", u"ab\tcd"},
      {"tab at a tab", u"ab\tcd", [](TZEQLogPara& p) { p.InsertTab(3); }, u"ab|\t|\t|cd", u"ab\t\tcd"},
      {"break at the end", u"ab", [](TZEQLogPara& p) { p.InsertBreak(acrbtLineBreak, End); }, u"ab|~", u"ab\r\n"},
      {"note reference inside", u"abcd", [](TZEQLogPara& p) { p.InsertFootnoteRef(2); }, u"a|*|bcd", u"abcd"},
      {"formatted text", u"ab", [](TZEQLogPara& p) { p.AppendFormattedText(u"\\Bbold\\bplain"); }, u"ab|bold|plain",
       u"abboldplain"},
  };
  // The document is rebuilt for each row because the edit changes the paragraph in place. Shape
  // and PlainText are both needed: a note reference shows in the shape and adds nothing to the
  // text, and a line break is one run that reads as CR and LF.
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), c.Runs);
    c.Edit(*p);
    EXPECT_EQ(Shape(p), c.Shape);
    EXPECT_EQ(p->PlainText(), c.Plain);
    EXPECT_TRUE(Consistent(p));
  }
}

// Passing revision data turns a delete into a mark: the range is split off into runs of its own,
// which stay in the paragraph and carry the revision.
TEST(ParaEdit, DeleteWithRevisionMarksTheRangeAndDropsOwnInsertions) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcdef");
  TZEQRevisionData del;
  del.RevType = artDelete;
  del.Id = 3;
  p->DeleteText(2, 4, &del);
  ASSERT_EQ(Shape(p), u"a|bc|def");
  // Asserted rather than expected, since the next line reads through the pointer. Only the
  // split-off run bc carries the revision; its neighbour a stays unmarked.
  ASSERT_NE(p->GetItems(1)->Revision(), nullptr);
  EXPECT_EQ(p->GetItems(1)->Revision()->Id, 3);
  EXPECT_EQ(p->GetItems(0)->Revision(), nullptr);
  EXPECT_EQ(p->PlainText(), u"adef");  // deleted text is not read

  // A run inserted while editing (id -1) goes for real.
  TZEQLogPara* q = AddRuns(d.Body(), u"ab|XY|cd");
  // The range 2 to 6 covers b, X, Y and c. XY is the pending insertion and is removed outright,
  // while b and c are split from their runs and marked, so four runs remain and only a and d are
  // read.
  TZEQRevisionData ins;
  ins.RevType = artInsert;
  ins.Id = -1;
  q->GetItems(1)->AddRevision(ins.Clone());
  q->DeleteText(2, 6, &del);
  EXPECT_EQ(Shape(q), u"a|b|c|d");
  EXPECT_EQ(q->PlainText(), u"ad");
}

// No edit raises at or around atoms (tabs, graphics) and each leaves a
// consistent paragraph.
TEST(ParaEdit, EditsAroundAtomsDoNotRaise) {
  // The edits have no names, so the trace prints their index in this list; a new entry is best
  // added at the end to keep the numbers stable.
  const std::vector<std::function<void(TZEQLogPara&, int32_t)>> edits = {
      [](TZEQLogPara& p, int32_t cp) { p.MakeInsertionPoint(cp, true); },
      [](TZEQLogPara& p, int32_t cp) { p.MakeInsertionPoint(cp, false); },
      [](TZEQLogPara& p, int32_t cp) { p.InsertText(u"x", cp); },
      [](TZEQLogPara& p, int32_t cp) { p.InsertPlainText(cp, u"x"); },
      [](TZEQLogPara& p, int32_t cp) { p.InsertTab(cp); },
      [](TZEQLogPara& p, int32_t cp) { p.InsertBreak(acrbtPageBreak, cp); },
      [](TZEQLogPara& p, int32_t cp) { p.InsertCharRun(cp); },
      [](TZEQLogPara& p, int32_t cp) { p.DeleteText(cp, cp + 1); },
      [](TZEQLogPara& p, int32_t cp) {
        TZEQCHPX bold(p.RootData()->MasterCHP());
        bold.SetBold(true);
        p.FormatRange(&bold, cp, cp + 2);
      },
      [](TZEQLogPara& p, int32_t cp) { p.SplitAndInsertCR(p.Runs()->FindAbsolute(cp, true), cp, cp); },
  };
  // The paragraph holds five characters, so 1 to 5 are real positions, 6 is its end, and 0 and 7
  // lie outside on either side. Ranges reach further still: FormatRange at 7 asks for 7 to 9.
  // Positions out of range must be tolerated, not raise.
  for (size_t e = 0; e < edits.size(); ++e)
    for (int32_t cp = 0; cp <= 7; ++cp) {
      SCOPED_TRACE(testing::Message() << "edit " << e << " at " << cp);
      TEditDoc d;
      TZEQLogPara* p = AddRuns(d.Body(), u"a\t#b\t");
      EXPECT_NO_THROW(edits[e](*p, cp));
      EXPECT_TRUE(Consistent(p));
    }
}

// The flag picks which side of the position is returned: false gives the run that starts there,
// true the run that ends there. A position inside a text run splits it first.
TEST(ParaEdit, MakeInsertionPointSplitsTextRunsOnly) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abc|def");
  // Position 2 falls inside abc, which is cut into a and bc; the run starting at 2 is bc.
  EXPECT_EQ(p->MakeInsertionPoint(2, false)->RawText(), u"bc");
  EXPECT_EQ(Shape(p), u"a|bc|def");
  // After the first split bc covers 2 and 3 and def starts at 4, so nothing needs cutting here.
  EXPECT_EQ(p->MakeInsertionPoint(4, true)->RawText(), u"bc");  // the run before the one at 4
  EXPECT_EQ(p->MakeInsertionPoint(1, false)->RawText(), u"");   // a new empty run at the start
  // Past the end there is no run to split, so an empty one is added as the last run. Empty runs do
  // not change the text, as the last check shows.
  TZEQCharRun* end = p->MakeInsertionPoint(End, true);
  EXPECT_EQ(end, p->CRLast());
  EXPECT_EQ(end->RawText(), u"");
  EXPECT_EQ(p->PlainText(), u"abcdef");
}

// Formats a range and gathers the text of the bold runs, which shows both that the range was cut
// at the right characters and that nothing outside it was touched.
TEST(ParaEdit, FormatRangeCoversFirstToLastCharacter) {
  struct TCase {
    std::u16string_view Runs;
    int32_t P1, P2;
    std::u16string_view Bold;  // the text of the bold runs, in order
  };
  // P2 is exclusive, so 3 to 5 in abcdef makes c and d bold, and 7 is needed to reach the sixth
  // character. In the tab row the tab run must turn bold too, because its raw text is part of the
  // expected b, tab, c.
  const std::vector<TCase> cases = {
      {u"abcdef", 3, 5, u"cd"},
      {u"abcdef", 1, 7, u"abcdef"},
      {u"abcdef", 5, End, u"ef"},     // to the end: the last character too
      {u"ab\tcd", 2, 5, u"b\tc"},     // across a tab
      {u"ab|cd|ef", 3, 5, u"cd"},     // whole runs
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Runs.begin(), c.Runs.end()));
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), c.Runs);
    TZEQCHPX bold(d.Editor->MasterCHP());
    bold.SetBold(true);
    p->FormatRange(&bold, c.P1, c.P2);
    std::u16string got;
    // A run without formatting of its own may have no CHPX, so the pointer is tested before Bold
    // is asked.
    for (int32_t i = 0; i < p->Count(); ++i)
      if (p->GetItems(i)->CHPX() && p->GetItems(i)->CHPX()->Bold()) got += p->GetItems(i)->RawText();
    EXPECT_EQ(got, c.Bold);
    EXPECT_TRUE(Consistent(p));
  }
}

TEST(ParaEdit, FormatRangeWithEqualPositionsLeavesAFormattedEmptyRun) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcd");
  TZEQCHPX bold(d.Editor->MasterCHP());
  bold.SetBold(true);
  // With both positions equal there is no text to format. The run at 3 is split and an empty bold
  // run is put between ab and cd, holding the format at that spot.
  p->FormatRange(&bold, 3, 3);
  ASSERT_EQ(Shape(p), u"ab||cd");
  ASSERT_NE(p->GetItems(1)->CHPX(), nullptr);
  EXPECT_TRUE(p->GetItems(1)->CHPX()->Bold());
  p->InsertText(u"X", 3);
  EXPECT_EQ(p->PlainText(), u"abXcd");

  TZEQCHPX italic(d.Editor->MasterCHP());
  italic.SetItalic(true);
  TZEQLogPara* q = AddRuns(d.Body(), u"abcd");
  q->FormatRangeUncond(&italic, 2, 4);
  EXPECT_EQ(Shape(q), u"a|bc|d");
  EXPECT_TRUE(q->GetItems(1)->CHPX()->Italic());
  // The earlier call split abcd into a, bc and d. Position 2 lies in bc, but the word reaches
  // across all three runs, so the first run must turn bold as well.
  EXPECT_TRUE(q->FormatWord(&bold, 2));
  EXPECT_TRUE(q->CRFirst()->CHPX() && q->CRFirst()->CHPX()->Bold());
}

TEST(ParaEdit, CharacterClassesAndWords) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"a-b\tc");
  // Character 4 is the tab, which counts as whitespace. The paragraph has five characters, so 6
  // and 0 are just outside it and give actInvalid instead of raising.
  const std::vector<std::pair<int32_t, TZEQCharType>> types = {
      {1, actNotPunctuation}, {2, actPunctuation}, {4, actWhitespace}, {6, actInvalid}, {0, actInvalid}};
  for (auto [cp, type] : types) EXPECT_EQ(p->CharTypeAtPos(cp), type) << cp;

  TZEQLogPara* w = AddRuns(d.Body(), u"abc  def");
  // The position is passed by reference: it is the starting point on the way in and the result on
  // the way out. From b at 2 the next word starts at 6, past both spaces, and going back from 6
  // gives 1, the start of abc.
  int32_t cp = 2;
  EXPECT_TRUE(w->FindNextWord(cp));
  EXPECT_EQ(cp, 6);
  EXPECT_TRUE(w->FindPrevWord(cp));
  EXPECT_EQ(cp, 1);
  int32_t p1 = 0, p2 = 0;
  // The word is returned as a half-open range: def fills 6 to 8, so p2 is 9 and the pair can go
  // straight into calls such as DeleteText.
  EXPECT_TRUE(w->WordAtPos(7, p1, p2));
  EXPECT_EQ(p1, 6);
  EXPECT_EQ(p2, 9);
  // The first search moves forward from b to the first space at 4. The last-character search stays
  // within the stretch it starts in and stops at 5, the second of the two spaces.
  cp = 2;
  EXPECT_TRUE(w->FindFirstCharOfCharType(actWhitespace, cp));
  EXPECT_EQ(cp, 4);
  cp = 4;
  EXPECT_TRUE(w->FindLastCharOfCharType(actWhitespace, cp));
  EXPECT_EQ(cp, 5);
}

TEST(ParaEdit, FailedFindDoesNotFindALastCharacterAgain) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcf");
  // A search is a small session: BeginFindText sets it up, FindTextNext moves it on, EndFindText
  // closes it. The match sits on the last character, so the following call has nothing left to
  // scan; it must fail, and fail again when repeated, without returning to 4.
  p->BeginFindText(u"f", 1, 0);
  int32_t at = 0;
  EXPECT_TRUE(p->FindTextNext(at));
  EXPECT_EQ(at, 4);
  EXPECT_FALSE(p->FindTextNext(at));
  EXPECT_FALSE(p->FindTextNext(at));
  p->EndFindText();
  EXPECT_FALSE(p->FindTextNext(at));
}

TEST(ParaMarks, BookmarksGiveTheirTextAndRefuseDuplicateNames) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQBookmark* b = p->AppendBookmark(u"Mark1", u"text");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(p->PlainText(), u"abtext");  // the marks add nothing
  EXPECT_EQ(b->PlainText(), u"text");
  EXPECT_EQ(Shape(p), u"ab|^|text|^");
  // Names are looked up without regard to case, which is also why MARK1 below counts as a
  // duplicate.
  EXPECT_EQ(d.Editor->Bookmarks()->Find(u"mark1"), b);

  // A duplicate is refused with a null result and one entry in the document's error list, not with
  // an exception, so callers have to test the pointer.
  EXPECT_EQ(p->AppendBookmark(u"MARK1"), nullptr);
  std::vector<std::u16string> errors;
  d.Errors.GetErrors(errors);
  ASSERT_EQ(errors.size(), 1u);

  TZEQLogPara* q = AddRuns(d.Body(), u"abcdef");
  // The marks enclose 2 to 5, that is b, c and d, each in a run of its own. The text runs are cut
  // around them, yet the paragraph's text stays the same.
  TZEQBookmark* r = q->InsertBookmark(2, 5, u"range");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Shape(q), u"a|^|bcd|^|ef");
  EXPECT_EQ(r->PlainText(), u"bcd");
  // Equal positions are allowed and give a bookmark with no text.
  TZEQBookmark* e = q->InsertBookmark(3, 3, u"empty");
  EXPECT_EQ(e->PlainText(), u"");
  EXPECT_EQ(q->PlainText(), u"abcdef");
  EXPECT_EQ(q->InsertBookmark(End, End, u"late"), nullptr);

  // A bookmark opened in one paragraph and closed in the next.
  TZEQBookmark* open = q->AppendBookmark(u"open");
  TZEQLogPara* next = AddRuns(d.Body(), u"gh");
  // The bookmark was opened after the last character of q, so its text starts with the paragraph
  // break and goes on with gh; nothing of abcdef belongs to it.
  next->EndBookmark(open);
  EXPECT_EQ(open->PlainText(), u"\r\ngh");
}

TEST(ParaMarks, CommentsAndFormFields) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"x");
  // The text is split into lines at the CR LF. The comment stays open until EndComment, so the
  // text appended in between is what it covers.
  TZEQComment* c = p->AppendComment(u"ann", u"line1\r\nline2");
  p->AppendPlainText(u"seen");
  p->EndComment(c);
  EXPECT_EQ(c->Author, u"ann");
  EXPECT_EQ(c->Text, (std::vector<std::u16string>{u"line1", u"line2"}));
  EXPECT_EQ(c->PlainText(), u"seen");
  EXPECT_EQ(p->PlainText(), u"xseen");

  struct TCase {
    const char* Name;
    std::function<TZEQComplexField*(TZEQLogPara&)> Add;
    std::u16string_view Result;
  };
  const std::vector<std::u16string> values = {u"one", u"two"};
  // Four spaces are the visible placeholder where a field has no text to show: no chosen value, an
  // empty default or a check box. The insert calls take the position first and order the other
  // arguments differently from the append calls. Rows reuse the names c and t in one document, and
  // fields still come back.
  const std::vector<TCase> cases = {
      {"combo without default", [&](TZEQLogPara& q) { return q.AppendFormFieldComboBox(nullptr, u"c", values, -1); },
       u"    "},
      {"combo second", [&](TZEQLogPara& q) { return q.AppendFormFieldComboBox(nullptr, u"c", values, 1); }, u"two"},
      {"text empty", [](TZEQLogPara& q) { return q.AppendFormFieldText(nullptr, u"t", 10, u""); }, u"    "},
      {"text default", [](TZEQLogPara& q) { return q.AppendFormFieldText(nullptr, u"t", 10, u"abc"); }, u"abc"},
      {"check box", [](TZEQLogPara& q) { return q.AppendFormFieldCheckBox(nullptr, u"k", true); }, u"    "},
      {"inserted text", [](TZEQLogPara& q) { return q.InsertFormFieldText(2, u"t", u"in", 5); }, u"in"},
      {"inserted combo", [&](TZEQLogPara& q) { return q.InsertFormFieldComboBox(1, u"c", 0, values); }, u"one"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TZEQLogPara* q = AddRuns(d.Body(), u"ab");
    TZEQComplexField* f = k.Add(*q);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PlainText(), k.Result);
    EXPECT_TRUE(Consistent(q));
  }
}

TEST(ParaMarks, HyperlinksGraphicsAndFields) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"abcd");
  // L1 goes in at 3, between b and c, and L2 at the end. Both inserts share one target, hence the
  // reference count of 2.
  TZEQHyperlink* h1 = p->InsertHyperlink(nullptr, u"http://a.example", u"L1", 3);
  TZEQHyperlink* h2 = p->InsertHyperlink(nullptr, u"http://a.example", u"L2", End);
  EXPECT_EQ(h1, h2);  // the same address reuses its target
  EXPECT_EQ(h1->RefCount(), 2);
  EXPECT_EQ(p->PlainText(), u"abL1cdL2");
  TZEQHyperlink* a1 = p->AppendHyperlink(nullptr, u"http://a.example", u"L3");
  EXPECT_NE(a1, h1);  // appending always adds one
  // A target that is not a web address is taken as the name of a bookmark in the document.
  EXPECT_EQ(p->AppendHyperlink(nullptr, u"chapter2", u"L4")->Type_(), ahtBookmark);
  EXPECT_EQ(a1->Type_(), ahtURL);

  TZEQLogPara* g = AddRuns(d.Body(), u"ab");
  auto* line = static_cast<TZEQGraphicHorizLine*>(g->InsertHorizontalLine(2, agohatCentered, 2.5));
  // Asserted before the cast below, which is valid only if the second run really is a graphic.
  ASSERT_EQ(Shape(g), u"a|#|b");
  EXPECT_TRUE(static_cast<TZEQCharRunGraphic*>(g->GetItems(1))->FullWidth);
  // The width stays 150 whatever height is asked for; FullWidth sits on the run, not on the line.
  // The height argument sets both the line's height and its stroke.
  EXPECT_EQ(line->Width(), 150);
  EXPECT_EQ(line->Height(), 2.5);
  EXPECT_EQ(line->FStrokeWeight, 2.5);

  TZEQLogPara* f = AddRuns(d.Body(), u"ab");
  f->AppendField(u"result", u"MERGEFIELD Name");
  f->AppendComplexField(u"7", u"PAGE");
  EXPECT_EQ(f->PlainText(), u"abresult7");
  // A simple field is a single run holding its result. A complex field takes five runs: a field
  // mark, the code shown as $, another mark, the result 7 and a closing mark. The code is not part
  // of the text read.
  EXPECT_EQ(Shape(f), u"ab|result|{|$|{|7|{");
}

TEST(ParaNumbering, BulletsAndLevels) {
  TEditDoc d;
  struct TCase {
    TZEQBulletListStyle Style;
    std::u16string_view Text;
  };
  for (const TCase& c : {TCase{ablsSquare, u"\uF070"}, TCase{ablsNone, u""}, TCase{ablsCheck, u"\uF0FC"},
                         TCase{ablsDefault, u"\uF06C"}}) {
    // Set on each pass, because the body below leaves the list's style at ablsCircle. ablsNone
    // still creates a numbering, only with empty text.
    d.Body().BulletStyle = c.Style;
    TZEQLogPara* p = AddRuns(d.Body(), u"item");
    p->BeginBullet();
    auto* n = dynamic_cast<TZEQNumbering*>(p->PAPX()->Numbering());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Text, c.Text);
    // Already numbered: the numbering stays, only the text follows the style.
    d.Body().BulletStyle = ablsCircle;
    p->BeginBullet();
    EXPECT_EQ(p->PAPX()->Numbering(), n);
    EXPECT_EQ(n->Text, u"\uF0A1");
  }
  // BeginBullet also changes the list itself: its automatic numbering is now the bullet style.
  EXPECT_EQ(d.Body().AutoNumbering, anstBullet);

  TZEQLogPara* m = AddRuns(d.Body(), u"multi");
  m->BeginMultilevel(amls_1_1_1);
  auto* level0 = dynamic_cast<TZEQNumbering*>(m->PAPX()->Numbering());
  ASSERT_NE(level0, nullptr);
  EXPECT_EQ(level0->NumList()->Count(), ZEQMaxListLevel + 1);  // levels 0..8 all set
  // The valid levels are 0 to 8, so this is the deepest one. The two calls after it lie just
  // outside on either side and must leave the level at 8.
  m->ChangeMultilevelLevel(8);
  EXPECT_EQ(dynamic_cast<TZEQNumbering*>(m->PAPX()->Numbering())->Level(), 8);
  m->ChangeMultilevelLevel(-1);  // ignored
  m->ChangeMultilevelLevel(9);   // ignored
  EXPECT_EQ(dynamic_cast<TZEQNumbering*>(m->PAPX()->Numbering())->Level(), 8);
  m->RemoveBulletNumbering();
  EXPECT_EQ(m->PAPX()->Numbering(), nullptr);
}

// The list's numbering step goes through the editor's numbering calls: a
// new paragraph after a numbered one continues its list, without one a
// new list starts.
TEST(ParaNumbering, NewParagraphsContinueOrStartTheirList) {
  TEditDoc d;
  TZEQLogParas& body = d.Body();
  body.AutoNumbering = anstDecimal;
  TZEQLogPara* first = body.AppendPara();
  auto* n1 = dynamic_cast<TZEQNumbering*>(first->PAPX()->Numbering());
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->Style, anstDecimal);
  TZEQLogPara* second = body.AppendPara();
  auto* n2 = dynamic_cast<TZEQNumbering*>(second->PAPX()->Numbering());
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->NumList(), n1->NumList());

  // The plain paragraph appended here becomes the last one, so the bullet paragraph after it has
  // no numbered neighbour to continue and gets a list of its own.
  body.AutoNumbering = anstNone;
  EXPECT_EQ(body.AppendPara()->PAPX()->Numbering(), nullptr);
  body.AutoNumbering = anstBullet;
  TZEQLogPara* bullet = body.AppendPara();
  auto* b = dynamic_cast<TZEQNumbering*>(bullet->PAPX()->Numbering());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->NumList(), n1->NumList());
}

// Automatic numbering starts a 1/a/i list whose first level takes the
// list's style; the deeper levels keep theirs.
TEST(ParaNumbering, AutomaticNumberingStartsAMultilevelList) {
  for (TZEQNumberingStyleType style : {anstDecimal, anstLowerRoman, anstUpperLetter}) {
    SCOPED_TRACE(int(style));
    TEditDoc d;
    d.Body().AutoNumbering = style;
    auto* n = dynamic_cast<TZEQNumbering*>(d.Body().AppendPara()->PAPX()->Numbering());
    ASSERT_NE(n, nullptr);
    // Asserted before items 1 and 2 are read. They must stay a and i for whichever style is tried,
    // so with anstLowerRoman levels 0 and 2 number alike. Each level is indented 18 points more
    // than the one above: 18, then 36.
    ASSERT_EQ(n->NumList()->Count(), ZEQMaxListLevel + 1);
    EXPECT_EQ(n->Level(), 0);
    EXPECT_EQ(n->Style, style);
    EXPECT_EQ(n->NumList()->GetItems(1)->Style, anstLowerLetter);
    EXPECT_EQ(n->NumList()->GetItems(2)->Style, anstLowerRoman);
    EXPECT_EQ(n->PAPX()->IndentLeft(), 18);
    EXPECT_EQ(n->NumList()->GetItems(1)->PAPX()->IndentLeft(), 36);
  }
}

// The link style goes onto a run that names no style; a run that names one
// keeps it and takes the link style's properties over it.
TEST(ParaMarks, HyperlinkStyleStepMergesTheLinkStyle) {
  TEditDoc d;
  TZEQStyles& styles = *d.Editor->Styles();
  TZEQCharStyle* link = styles.AddChar(u"Hyperlink", u"Hyperlink")->AsChar();
  link->CHPX()->SetUnderline(zqcuSingle);
  TZEQCharStyle* emph = styles.AddChar(u"Emph", u"Emph")->AsChar();
  emph->CHPX()->SetBold(true);
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQHyperlink* h = d.Editor->Hyperlinks()->Add(u"http://a.example", ahtURL);

  // This overload takes an existing target and returns the run, where the one taking an address
  // returns the target; the run is needed here to look at its formatting.
  TZEQCharRunHyperlink* plain = p->InsertHyperlink(nullptr, h, u"L1", End);
  EXPECT_EQ(plain->CHPX()->Style(), static_cast<zeq::IPropStyle*>(link));

  TZEQCHPX named(d.Editor->MasterCHP());
  named.SetStyle(emph);
  TZEQCharRunHyperlink* styled = p->InsertHyperlink(&named, h, u"L2", End);
  EXPECT_EQ(styled->CHPX()->Style(), static_cast<zeq::IPropStyle*>(emph));
  // Find gives the index of a property set directly on the run, negative if it is not there.
  // Underline was copied in, while bold still comes only through the Emph reference, so a later
  // change to Emph still reaches this run.
  EXPECT_GE(styled->CHPX()->Find(zqciUnderline), 0);  // from the link style
  EXPECT_LT(styled->CHPX()->Find(zqciBold), 0);       // the run's own style stays a reference
}

// File text at a position: tabs become tab runs, CR breaks the paragraph
// and the rest of it follows the last line; LF and control characters are text.
TEST(ParaEdit, InsertFileTextTable) {
  struct TCase {
    const char* Name;
    std::u16string_view Runs;
    int32_t Pos;
    std::u16string_view Text;
    std::u16string_view Plain;
  };
  // In XY a break at 2 leaves Xa in the old paragraph and carries Y behind b in the new one. A CR
  // at the very end of the text still opens a paragraph, so the last break row ends in an empty
  // one.
  const TCase cases[] = {
      {"tab inside", u"ab", 2, u"x\ty", u"ax\tyb"},
      {"break inside", u"XY", 2, u"a\rb", u"Xa\r\nbY"},
      {"break at the start", u"XY", 1, u"\rb", u"\r\nbXY"},
      {"breaks at the end", u"XY", End, u"a\rb\r", u"XYa\r\nb\r\n"},
      {"into an empty paragraph", u"", 1, u"a\tb\rc", u"a\tb\r\nc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    AddRuns(d.Body(), c.Runs)->InsertFileText(c.Pos, c.Text);
    EXPECT_EQ(d.Body().PlainText(), c.Plain);
    d.Body().ForEachPara([](TZEQLogPara& p) { EXPECT_TRUE(Consistent(&p)); });
  }
  {
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"XY");
    // Only CR breaks, so in a CR LF pair the LF stays and becomes the first character of the next
    // paragraph.
    p->InsertFileText(End, u"a\x01\nb\r\nc");
    ASSERT_EQ(d.Body().Count(), 2);
    EXPECT_EQ(p->Text(), u"XYa\x01\nb");
    EXPECT_EQ(d.Body().GetParas(1)->Text(), u"\nc");
  }
  // A break refused under protection ends the insertion there.
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"XY");
  d.Editor->DOP()->Protection().Enforcement = true;
  // The a goes in before the CR is reached; the CR is refused, so b is dropped and X and Y stay
  // together.
  p->InsertFileText(2, u"a\rb");
  EXPECT_EQ(d.Body().Count(), 1);
  EXPECT_EQ(d.Body().PlainText(), u"XaY");
}

// Copies of a range of runs go in at a position, each of its own kind.
TEST(ParaEdit, InsertCopiesARangeOfRuns) {
  TEditDoc d;
  TZEQLogPara* dest = AddRuns(d.Body(), u"abc");
  TZEQLogPara* src = AddRuns(d.Body(), u"12\t34");
  // The range 2 to 5 of the source is 2, tab and 3. The copied text joins the text runs beside it,
  // giving a2 and 3bc, while the tab keeps a run of its own.
  ASSERT_TRUE(dest->Insert(2, *src, 2, 5));
  EXPECT_EQ(Shape(dest), u"a2|\t|3bc");
  EXPECT_EQ(Shape(src), u"12|\t|34");  // the source is left as it was
  // The source may be the destination itself: the first character, a, is copied to the end.
  ASSERT_TRUE(dest->Insert(End, *dest, 1, 2));  // from itself
  EXPECT_EQ(dest->PlainText(), u"a2\t3bca");
  EXPECT_TRUE(Consistent(dest));

  TZEQLogSelection s;
  s.FirstPos().Assign(src, 4);
  s.LastPos().Assign(src, 6);
  ASSERT_TRUE(dest->Insert(1, s));
  EXPECT_EQ(dest->PlainText(), u"34a2\t3bca");
  // Across paragraphs, or into a paragraph without runs: nothing.
  TZEQLogSelection across;
  across.FirstPos().Assign(dest, 1);
  across.LastPos().Assign(src, 2);
  EXPECT_FALSE(dest->Insert(1, across));
  EXPECT_EQ(dest->PlainText(), u"34a2\t3bca");
  TZEQLogPara* bare = d.Body()._Add();
  EXPECT_FALSE(bare->Insert(1, *src, 1, 3));
  EXPECT_EQ(bare->Count(), 0);
}

// Pictures go into the document's store and sit in graphic runs.
TEST(ParaMarks, PicturesFromStreamsFilesAndTheStore) {
  TEditDoc d;
  TZEQPictures& store = *d.Editor->Pictures();
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQMemoryStream png(zeq::EncodePng(kPixels.data(), 2, 2));
  TZEQGraphicPicture* byContent = p->AppendPicture(png, aptUnknown);
  ASSERT_NE(byContent, nullptr);
  EXPECT_EQ(byContent->Picture()->OrigType(), aptPNG);
  EXPECT_EQ(byContent->Picture()->Owner(), &store);
  TZEQMemoryStream jpeg(zeq::EncodeJpeg(kPixels.data(), 2, 2));
  TZEQGraphicPicture* byType = p->InsertPicture(jpeg, aptJPG, 2);
  ASSERT_NE(byType, nullptr);
  EXPECT_EQ(byType->Picture()->OrigType(), aptJPG);
  // Placing a picture that is already stored adds no entry; the new graphic takes another
  // reference on it.
  p->AppendPicture(byType->Picture());
  EXPECT_EQ(byType->Picture()->RefCount(), 2);

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zeq_edit_picture_test.png";
  {
    std::ofstream out(file, std::ios::binary);
    const std::string bytes = zeq::EncodePng(kPixels.data(), 2, 2);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  const std::u16string name = zeq::FromUtf8(file.string());
  TZEQGraphicPicture* fromFile = p->InsertPicture(name, 1);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(p->AppendPicture(name)->Picture(), fromFile->Picture());  // the store knows the file
  std::filesystem::remove(file);
  // Five graphics were added to ab: one at position 1, one between a and b and three at the end.
  // They share three store entries. The file holds the same bytes as the first stream and still
  // has its own entry, so it is the name that is recognised, not the content.
  EXPECT_EQ(Shape(p), u"#|a|#|b|#|#|#");
  EXPECT_EQ(store.Count(), 3);
  for (int32_t i = 0; i < p->Count(); ++i) EXPECT_NE(p->GetItems(i)->Type_(), acrtPicture);

  // Data the store cannot type, and a missing file.
  TZEQMemoryStream junk(std::string("not a picture"));
  // The two failures differ: data of no known type gives null, a missing file raises. Neither may
  // leave a store entry or a run behind, as the counts below confirm.
  EXPECT_EQ(p->AppendPicture(junk, aptUnknown), nullptr);
  EXPECT_THROW(p->AppendPicture(zeq::FromUtf8((file.parent_path() / "zeq_edit_no_such_picture.png").string())),
               zeq::Exception);
  EXPECT_EQ(store.Count(), 3);
  EXPECT_EQ(p->Count(), 7);
  EXPECT_TRUE(Consistent(p));
}

TEST(ParaMarks, HorizontalLinesAppended) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  // The underscored call returns the run and the plain one the line graphic, so alignment is
  // reached through Graphic() for the first and directly for the second.
  TZEQCharRunGraphic* run = p->_AppendHorizontalLine(agohatRight, 3);
  EXPECT_TRUE(run->FullWidth);
  EXPECT_EQ(run->Index(), 1);
  auto* line = static_cast<TZEQGraphicHorizLine*>(p->AppendHorizontalLine(agohatLeft, 1.5));
  EXPECT_EQ(line->Width(), 150);
  EXPECT_EQ(line->Height(), 1.5);
  EXPECT_EQ(line->FStrokeWeight, 1.5);
  EXPECT_EQ(line->FAlign, agohatLeft);
  EXPECT_EQ(static_cast<TZEQGraphicHorizLine*>(run->Graphic())->FAlign, agohatRight);
  EXPECT_EQ(Shape(p), u"ab|#|#");
  EXPECT_TRUE(Consistent(p));
}

// A text box's text is a sub-document of the main editor; a flow of a sub-document
// (header, footer, note, text box) holds no text boxes of its own.
TEST(ParaMarks, TextBoxesAreSubDocumentsOfTheMainEditor) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQGraphicShape* shape = p->InsertTextBox(2);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(Shape(p), u"a|#|b");
  ASSERT_NE(shape->ShapeType(), nullptr);
  EXPECT_EQ(shape->ShapeType()->Id(), ZEQTextBoxShapeTypeId);
  ASSERT_EQ(d.Editor->TextBoxes()->Count(), 1);
  TZEQLogDocEditor* sub = d.Editor->TextBoxes()->GetItems(0);
  EXPECT_EQ(sub->TextBox(), shape->TextBox());
  EXPECT_EQ(sub->OwnerPara(), p);
  ASSERT_EQ(sub->Paras()->Count(), 1);
  sub->Paras()->GetParas(0)->SetPlainText(u"boxed");
  // The box's text is read after that of the paragraph holding it, not at the place of the graphic
  // run.
  EXPECT_EQ(d.Body().PlainText(), u"ab\r\nboxed");
  TZEQLogPara* header = d.Editor->Headers()->AddDefault()->Paras()->GetParas(0);
  TZEQLogPara* note = d.Editor->Footnotes()->Paras()->AppendPara(u"n");
  // One paragraph of each kind of sub-document. The run count is taken before the call and
  // compared after it, so a refused box must not leave an empty graphic run.
  for (TZEQLogPara* inSub : {sub->Paras()->GetParas(0), header, note}) {
    const int32_t runs = inSub->Count();
    try {
      inSub->AppendTextBox();
      ADD_FAILURE() << "no error";
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), "Document can not have sub docs");
    }
    EXPECT_EQ(inSub->Count(), runs);
  }
  EXPECT_EQ(d.Editor->TextBoxes()->Count(), 1);
  d.Editor->Headers()->Clear();  // no box points at the freed header
  EXPECT_EQ(d.Editor->TextBoxes()->GetItems(0)->OwnerPara(), p);
  // The box's run deleted: its sub-document goes with it.
  p->DeleteText(2, 3);
  EXPECT_EQ(d.Editor->TextBoxes()->Count(), 0);
  EXPECT_EQ(d.Body().PlainText(), u"ab");

  // A flow of a document that holds no sub-documents.
  TZEQLogDocument plain(&d.Errors, nullptr);
  TZEQLogPara* q = plain.Paras()->AppendPara(u"x");
  EXPECT_THROW(q->AppendTextBox(), zeq::Exception);
  EXPECT_EQ(q->Count(), 1);
}

TEST(ParaMarks, CommentLinesAndComboBoxValuesAsCommaText) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQComment* c = p->AppendComment(u"ann", std::vector<std::u16string>{u"one", u"two\r\nthree"});
  // Each element may hold several lines: the second one is split at its CR LF, giving three. An
  // empty list still yields a comment with one empty line.
  EXPECT_EQ(c->Text, (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_EQ(c->Author, u"ann");
  EXPECT_EQ(p->AppendComment(u"bob", std::vector<std::u16string>{})->Text, std::vector<std::u16string>{u""});

  struct TCase {
    std::u16string_view Text;
    std::vector<std::u16string> Values;
  };
  // Commas and spaces separate values outside quotes, and blanks around values are dropped. Inside
  // quotes both are plain text and a doubled quote stands for one. A missing closing quote takes
  // the rest as the value. Two commas in a row, or one at the end, give an empty value, while
  // empty text gives no values.
  const TCase cases[] = {
      {u"a,b,c", {u"a", u"b", u"c"}},
      {u" a b ", {u"a", u"b"}},
      {u"\"x, y\",z", {u"x, y", u"z"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"\"open", {u"open"}},
      {u"", {}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(zeq::ToUtf8(k.Text));
    TZEQLogPara* q = AddRuns(d.Body(), u"");
    TZEQComplexField* f = q->AppendFormFieldComboBox(u"f", k.Text, 1);
    EXPECT_EQ(f->AsComboBox().Values, k.Values);
    // Index 1 asks for the second value. If there is none the placeholder of four spaces shows,
    // but a second value that is itself empty, as in a,,b, shows nothing.
    EXPECT_EQ(q->PlainText(), k.Values.size() > 1 ? k.Values[1] : u"    ");
  }
  TZEQLogPara* r = AddRuns(d.Body(), u"ab");
  TZEQComplexField* g = r->InsertFormFieldComboBox(2, u"g", 0, u"x,y");
  EXPECT_EQ(g->AsComboBox().Values, (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(r->PlainText(), u"axb");
  EXPECT_EQ(r->AppendFormFieldText(u"t", 5, u"")->AsText().MaxLength, 5);
  EXPECT_TRUE(r->AppendFormFieldCheckBox(u"c", true)->AsCheckBox().Checked);
  // The eight spaces are two placeholders of four, one for the empty text field and one for the
  // check box.
  EXPECT_EQ(r->PlainText(), u"axb        ");
}

}  // namespace
