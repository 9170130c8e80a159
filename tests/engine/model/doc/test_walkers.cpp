/*
 * Builds small document flows in memory and checks the code that walks, searches and measures
 * them. A fixture owns the editor, and helpers append paragraphs and one-row tables to a flow; the
 * tests then compare what an iterator, cursor or finder reports with lists written by hand. The
 * notes tests put a mark paragraph and its followers into the footnote or endnote flow and check
 * where each note begins and ends. Those limits depend on what follows a note, so they are
 * calculated again once later items have been added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogparaswalkers.h"

namespace {

// Empty text appends nothing and leaves the paragraph without runs, which the run cursor test
// below depends on.
TZEQLogPara* AddText(TZEQLogParas& AParas, std::u16string_view AText) {
  TZEQLogPara* p = AParas._Add();
  if (!AText.empty()) p->AppendPlainText(AText);
  return p;
}

// One-row table whose cells hold one paragraph each.
TZEQTable* AddRow(TZEQLogParas& AParas, std::initializer_list<std::u16string_view> ACells) {
  TZEQTable* t = AParas.AddTable();
  TZEQTableRow* row = t->Add();
  for (std::u16string_view c : ACells) AddText(*row->Add()->Paras(), c);
  return t;
}

std::string Narrow(std::u16string_view s) { return zeq::ToUtf8(s); }

class FlowTest : public ::testing::Test {
 protected:
  // Declared before the editor, which takes its address; members are destroyed in reverse order,
  // so the editor goes first.
  TZEQErrorManager Errors;
  TZEQLogDocEditor Ed{aldtMain, nullptr, &Errors};
  TZEQLogParas& Body() { return *Ed.Paras(); }
};

TEST_F(FlowTest, DepthFirstWalkReportsEveryItemWhereItStands) {
  AddText(Body(), u"a");
  TZEQTable* t = AddRow(Body(), {u"b", u"c"});
  // A nested table inside the second cell.
  TZEQTableCell* cell = static_cast<TZEQTableCell*>(t->GetRows(0)->TZEQIndexObjectList::GetItems(1));
  AddRow(*cell->Paras(), {u"d"});
  AddText(Body(), u"e");

  std::vector<std::string> log;
  TZEQLogParasIterator it;
  it.OnPara = [&](TZEQLogPara* p) { log.push_back("P" + Narrow(p->PlainText())); };
  it.OnCharRun = [&](TZEQCharRun*) { log.push_back("r"); };
  it.OnTable = [&](TZEQTable*) { log.push_back("T"); };
  it.OnCell = [&](TZEQTableCell*) { log.push_back("C"); };
  it.Iterate(&Body());
  // A paragraph comes before its runs, a table before its cells and a cell before its contents.
  // The nested table was appended after "c", so its T, C and Pd stand between Pc and Pe.
  const std::vector<std::string> expected{"Pa", "r", "T", "C", "Pb", "r", "C", "Pc", "r",
                                          "T",  "C", "Pd", "r", "Pe", "r"};
  EXPECT_EQ(log, expected);

  TZEQLogParasIterator paraOnly;  // unassigned events are skipped
  int n = 0;
  paraOnly.OnPara = [&](TZEQLogPara*) { ++n; };
  paraOnly.Iterate(&Body());
  // The paragraphs a, b, c, d and e, those in cells included.
  EXPECT_EQ(n, 5);
}

TEST_F(FlowTest, RunCursorCrossesParagraphsAndCells) {
  TZEQLogPara* a = AddText(Body(), u"a");
  a->AppendTab();
  AddRow(Body(), {u"b", u"c"});
  AddText(Body(), u"d");

  TZEQCharRunIterator it(&Body());
  EXPECT_EQ(it.Para(), a);
  // The paragraph the cursor starts on counts as a change, hence the leading "1" of changes.
  EXPECT_TRUE(it.ParaChanged());
  std::string seen = Narrow(it.CharRun()->Text());
  std::string changes = "1";
  while (it.IterateNext()) {
    seen += "|" + Narrow(it.CharRun()->Text());
    changes += it.ParaChanged() ? "1" : "0";
  }
  EXPECT_EQ(seen, "a|\t|b|c|d");
  // Only the tab shares a paragraph with the run before it; moving into b, c and d each enters a
  // new one.
  EXPECT_EQ(changes, "10111");
  EXPECT_EQ(it.CharRun(), nullptr);
  // Running off the end leaves no current run, and a further step is an error, not a second false.
  EXPECT_THROW(it.IterateNext(), zeq::Exception);

  // Starts the exhausted cursor anew on the last run, from where it walks the same five runs
  // backwards.
  it.BeginIterate(Body().Last(), Body().Last()->CRLast());
  seen = Narrow(it.CharRun()->Text());
  while (it.IteratePrev()) seen += "|" + Narrow(it.CharRun()->Text());
  EXPECT_EQ(seen, "d|c|b|\t|a");
}

TEST_F(FlowTest, RunCursorStopsAtAParagraphWithoutRunsAndOnAnEmptyFlow) {
  AddText(Body(), u"a");
  AddText(Body(), u"");
  AddText(Body(), u"b");
  TZEQCharRunIterator it(&Body());
  // False does not have to mean the end of the flow: the cursor has moved to the second paragraph,
  // which has no runs, while "b" still lies ahead. Para() tells where it stopped.
  EXPECT_FALSE(it.IterateNext());
  EXPECT_EQ(it.Para(), Body().GetParas(1));
  EXPECT_TRUE(it.ParaChanged());

  TZEQLogParas& empty = *Ed.Footnotes()->Paras();
  EXPECT_THROW(TZEQCharRunIterator{&empty}, zeq::Exception);
}

TEST_F(FlowTest, FindInParagraph) {
  struct Case {
    std::u16string Text, Find;
    // Positions count from 1, so 0 lies before the text and finds nothing.
    int32_t Start;
    TZEQFindTextOptions Options;
    std::vector<int32_t> Hits;  // positions found in turn
  };
  // The options are a bit set, and aftoMatchCase is the number of a bit in it.
  const TZEQFindTextOptions matchCase = 1u << aftoMatchCase;
  const std::vector<Case> cases{
      {u"abcabc", u"bc", 1, 0, {2, 5}},
      {u"aaaa", u"aa", 1, 0, {1, 3}},  // occurrences do not overlap
      {u"Straße STRASSE", u"straße", 1, 0, {1}},
      {u"Hello hello", u"hello", 1, matchCase, {7}},
      {u"Hello hello", u"HELLO", 1, 0, {1, 7}},
      {u"Hello", u"l", 4, 0, {4}},
      {u"Hello", u"l", 9, 0, {}},  // start beyond the text
      {u"Hello", u"l", 0, 0, {}},
      {u"Hello", u"", 1, 0, {}},
      {u"\u00e9t\u00c9", u"\u00e9", 1, 0, {1, 3}},
  };
  for (const Case& c : cases) {
    TZEQLogPara* p = AddText(Body(), c.Text);
    ZEQLogParaFindData f(p);
    f.BeginFind(c.Find, c.Start, c.Options);
    std::vector<int32_t> hits;
    // Starts at a value no search returns, so that the 0 checked below must have been written by
    // the failed find.
    int32_t pos = -1;
    while (f.FindNext(pos)) hits.push_back(pos);
    EXPECT_EQ(hits, c.Hits) << Narrow(c.Text) << " / " << Narrow(c.Find);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(f.FindCharPos, int32_t(c.Text.size()) + 1);  // past the end: a failed find is not repeated
    f.EndFind();
    EXPECT_TRUE(f.FindSrcText.empty());
  }
}

TEST_F(FlowTest, FindFollowsAChangedParagraph) {
  TZEQLogPara* p = AddText(Body(), u"one");
  ZEQLogParaFindData f(p);
  f.BeginFind(u"two", 1, 0);
  p->AppendPlainText(u" two");
  int32_t pos = 0;
  // The finder works on the text taken at BeginFind, so the words appended since are not seen.
  EXPECT_FALSE(f.FindNext(pos));
  // The failed find left the position past the end; without this reset the fresh text would not be
  // searched from its start.
  f.FindCharPos = 1;
  f.InvalidateScrText();
  EXPECT_TRUE(f.FindNext(pos));
  // In "one two" the second word starts at character 5.
  EXPECT_EQ(pos, 5);
}

TEST(ParaFrame, StartsUnset) {
  TZEQParaFrame f;
  // The largest 32-bit integer stands for a value that was not set.
  for (int32_t v : {f.Lines, f.W, f.H, f.VSpace, f.HSpace, f.X, f.Y}) EXPECT_EQ(v, 2147483647);
  for (int32_t v : {f.DropCap, f.Wrap, f.HAnchor, f.VAnchor, f.XAlign, f.YAlign, f.HRule, f.AnchorLock})
    EXPECT_EQ(v, 0);
}

// A notes flow built the way the reader builds it: a paragraph with the
// note's own mark, then the rest of the note.
class NotesTest : public FlowTest {
 protected:
  TZEQFootnoteItem* AddNote(TZEQFootnotesList& AList, TZEQLogDocEditor& AFlow, int32_t AId,
                            std::initializer_list<std::u16string_view> AParas, bool AEndnote = false) {
    TZEQFootnoteItem* n = AList.Add();
    n->SetFileId(AId);
    TZEQLogParas& flow = *AFlow.Paras();
    TZEQLogPara* mark = flow._Add();
    if (AEndnote)
      mark->Runs()->AddEndnote(n);
    else
      mark->Runs()->AddFootnote(n);
    // The first text follows the mark in its own paragraph; later texts get paragraphs of their
    // own.
    bool first = true;
    for (std::u16string_view t : AParas) {
      if (first)
        mark->AppendPlainText(t);
      else
        AddText(flow, t);
      first = false;
    }
    n->SetFNotePara(mark);
    // At this moment nothing follows the note in its flow. A test that appends more calls
    // CalcLimits again.
    n->CalcLimits();
    return n;
  }
};

TEST_F(NotesTest, LimitsWithSeparatorAndTables) {
  TZEQFootnotesList& list = *Ed.FootnotesList();
  TZEQLogParas& flow = *Ed.Footnotes()->Paras();
  TZEQLogPara* separator = AddText(flow, u"--");
  TZEQFootnoteItem* a = AddNote(list, *Ed.Footnotes(), 5, {u" one", u"one more"});
  TZEQLogPara* aLast = flow.Last();
  AddRow(flow, {u"x", u"y"});  // a table belongs to the note before it
  TZEQFootnoteItem* b = AddNote(list, *Ed.Footnotes(), 7, {u" two"});
  AddRow(flow, {u"z"});
  a->CalcLimits();  // again, now that the next note is there
  b->CalcLimits();

  // The separator stands before the first note's mark and is counted as part of that note.
  EXPECT_EQ(a->StartPara(), separator);
  EXPECT_EQ(a->EndPara(), aLast);
  // The flow holds the separator, two paragraphs of a, then its table as item 3. EndItem takes in
  // the table, while EndPara stays on the last paragraph outside it.
  EXPECT_EQ(a->EndItem(), flow.GetItems(3));
  EXPECT_EQ(b->StartPara(), b->FNotePara());
  EXPECT_EQ(b->EndItem(), flow._Last());
  // The marks give no text of their own.
  EXPECT_EQ(Narrow(a->PlainText()), "-- oneone morex\ty");
  EXPECT_EQ(Narrow(b->PlainText()), " twoz");
  list.Reindex();
  // File ids are apart from list positions: b has id 7 but index 1, and no note has id 6.
  EXPECT_EQ(list.FindByFileId(7), b);
  EXPECT_EQ(list.FindByFileId(6), nullptr);
  EXPECT_EQ(list.FirstPara(), separator);
  EXPECT_EQ(list.LastPara(), b->EndPara());
  EXPECT_EQ(list.LastAdded(), b);
  EXPECT_EQ(b->Index(), 1);
}

TEST_F(NotesTest, EachKindIsBoundedByItsOwnMarks) {
  // An endnote flow that happens to hold a footnote mark: it does not end
  // the endnote.
  TZEQFootnotesList& list = *Ed.EndnotesList();
  TZEQLogParas& flow = *Ed.Endnotes()->Paras();
  TZEQFootnoteItem* a = AddNote(list, *Ed.Endnotes(), 1, {u"e1"}, true);
  TZEQLogPara* stray = flow._Add();
  TZEQFootnoteItem other;
  stray->Runs()->AddFootnote(&other);
  TZEQFootnoteItem* b = AddNote(list, *Ed.Endnotes(), 2, {u"e2"}, true);
  a->CalcLimits();
  // The paragraph with the footnote mark still belongs to endnote a; the next endnote mark is what
  // ends it.
  EXPECT_EQ(a->EndPara(), stray);
  EXPECT_EQ(b->StartPara(), b->FNotePara());
  EXPECT_EQ(b->EndPara(), b->FNotePara());
}

TEST_F(NotesTest, HeightAndEmptyRegistry) {
  TZEQFootnotesList& list = *Ed.FootnotesList();
  EXPECT_THROW(list.First(), zeq::Exception);
  EXPECT_THROW(list.Last(), zeq::Exception);
  EXPECT_THROW(list.FirstPara(), zeq::Exception);
  EXPECT_THROW(list.LastPara(), zeq::Exception);
  TZEQFootnoteItem* n = AddNote(list, *Ed.Footnotes(), 1, {u"a", u"b"});
  n->StartPara()->SetPixSize(10, 3);
  n->EndPara()->SetPixSize(10, 4);
  // Heights 3 and 4 of the note's two paragraphs are added up; the widths play no part.
  EXPECT_DOUBLE_EQ(n->Height(), 7);
  TZEQFootnoteItem* inserted = list.Insert(0);
  EXPECT_EQ(list.First(), inserted);
  // LastAdded follows the order of insertion, not the position: the new note stands first in the
  // list.
  EXPECT_EQ(list.LastAdded(), inserted);
  // A note without paragraphs has no height and no text, and asking for them does not throw.
  EXPECT_DOUBLE_EQ(inserted->Height(), 0);
  EXPECT_EQ(inserted->PlainText(), u"");
  EXPECT_THROW(list.Insert(5), zeq::Exception);
}

}  // namespace
