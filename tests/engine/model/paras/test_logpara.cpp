#include <gtest/gtest.h>

#include "paradoc.h"

namespace {

TEST(LogPara, TextReadersOfTextTabText) {
  TParaDoc d;
  TZEQLogPara* p = AddText(*d.Body, u"Hello");
  p->AppendTab(1);
  p->AppendPlainText(u"World");
  EXPECT_EQ(p->Count(), 3);
  EXPECT_EQ(p->PlainText(), u"Hello\tWorld");  // a tab run gives its tab in plain text
  EXPECT_EQ(p->FileText(), u"Hello\tWorld");
  EXPECT_EQ(p->Text(), u"Hello\tWorld");
  EXPECT_EQ(p->EndOfParaPos(), 12);
  EXPECT_EQ(p->Len(), 11);
  EXPECT_EQ(p->CharAtPos(7), u'W');
  EXPECT_EQ(p->CharAtPos(12), u'\r');
  EXPECT_EQ(p->CharAtPos(500), u'\r');
  EXPECT_EQ(p->AsPlainText(4, 8), u"lo\tWo");
  EXPECT_EQ(p->AsPlainTextLeft(3), u"He");
  EXPECT_EQ(p->AsPlainTextRight(8), u"orld");

  // Each paragraph reads its own text.
  TZEQLogPara* q = AddText(*d.Body, u"second");
  EXPECT_EQ(q->FileText(), u"second");
  EXPECT_EQ(p->FileText(), u"Hello\tWorld");
}

TEST(LogPara, PlainTextWriteKeepsLineEndsInOneRun) {
  TParaDoc d;
  TZEQLogPara* p = AddText(*d.Body, u"old");
  p->AppendTab(2);
  p->SetPlainText(u"a\r\nb");
  ASSERT_EQ(p->Count(), 1);
  EXPECT_EQ(p->PlainText(), u"a\r\nb");
  EXPECT_EQ(p->EndOfParaPos(), 5);
}

TEST(LogPara, AppendPlainTextExtendsOnlyMatchingRuns) {
  TParaDoc d;
  TZEQLogPara* p = d.Body->_Add();
  p->AppendPlainText(u"ab");
  p->AppendPlainText(u"cd");
  EXPECT_EQ(p->Count(), 1);  // same (no) formatting: one run
  p->AppendTab(1);
  p->AppendPlainText(u"ef");
  EXPECT_EQ(p->Count(), 3);  // a tab is an atom: new run
  TZEQCHPX bold(&d.CHP);
  bold.SetBold(true);
  p->AppendPlainText(&bold, u"gh");
  EXPECT_EQ(p->Count(), 4);
  p->AppendPlainText(&bold, u"ij");
  EXPECT_EQ(p->Count(), 4);
  EXPECT_EQ(p->CRLast()->Text(), u"ghij");
  EXPECT_EQ(p->CRLast()->StartPos(), 8);  // "abcd", tab, "ef" before it
  EXPECT_EQ(p->EndOfParaPos(), 12);
}

TEST(LogPara, InheritsFormattingFromNeighbours) {
  TParaDoc d;
  TZEQCHPX bold(&d.CHP);
  bold.SetBold(true);
  TZEQLogPara* p = d.Body->_Add();
  p->AppendPlainText(&bold, u"B");
  p->AppendTab(1);
  ASSERT_NE(p->CRLast()->CHPX(), nullptr);
  EXPECT_TRUE(p->CRLast()->CHPX()->Bold());
  // A trailing note reference is skipped when the next paragraph inherits.
  p->Runs()->AddFootnoteRef();
  TZEQLogPara* q = d.Body->_Add();
  q->AppendTab(1);
  ASSERT_NE(q->CRFirst()->CHPX(), nullptr);
  EXPECT_TRUE(q->CRFirst()->CHPX()->Bold());

  d.Root.InheritCHPX = false;
  TZEQLogPara* r = d.Body->_Add();
  r->AppendTab(1);
  EXPECT_EQ(r->CRFirst()->CHPX(), nullptr);
}

TEST(LogPara, EmptyAndZeroLength) {
  TParaDoc d;
  TZEQLogPara* none = d.Body->_Add();
  EXPECT_TRUE(none->Empty());
  EXPECT_FALSE(none->IsZeroLength());
  EXPECT_EQ(none->EndOfParaPos(), 0);
  EXPECT_EQ(none->PlainText(), u"");
  TZEQLogPara* blank = AddText(*d.Body, u"");
  EXPECT_TRUE(blank->Empty());
  EXPECT_TRUE(blank->IsZeroLength());
  TZEQLogPara* br = d.Body->_Add();
  br->AppendBreak(acrbtPageBreak);
  EXPECT_TRUE(br->IsZeroLength());
  EXPECT_TRUE(br->HasPageBreak());
  EXPECT_FALSE(br->HasText());
  TZEQLogPara* two = AddText(*d.Body, u"x");
  two->AppendTab(1);
  EXPECT_FALSE(two->IsZeroLength());
  EXPECT_TRUE(two->HasText());
}

// Deleting a paragraph that ends a section: the section break moves on to
// the next paragraph unless that one ends a section itself or the deleted
// paragraph is one of the last two items; nothing leaks or is freed twice.
TEST(LogPara, SectionHandOverOnDeletion) {
  struct Case {
    const char* name;
    bool nextHasSEP;
    bool tableBetween;
    int items;
    bool moved;
  };
  const Case cases[] = {
      {"next without section", false, false, 4, true},
      {"next with own section", true, false, 4, false},
      {"second to last", false, false, 2, false},
      {"table in between", false, true, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TParaDoc d;
    TZEQLogPara* p = AddText(*d.Body, u"p");
    TZEQSEP* sep = p->AddSEP(nullptr, nullptr, astNextPage);
    if (c.tableBetween) AddGrid(*d.Body, {{u"t"}});
    while (d.Body->Count() < c.items) AddText(*d.Body, u"n");
    const int target = c.tableBetween ? 2 : 1;
    TZEQLogPara* next = d.Body->GetParas(target);
    if (c.nextHasSEP) next->AddSEP(nullptr, nullptr, astContinous);
    TZEQSEP* own = next->SEP();
    d.Body->Delete(0);
    if (c.moved) {
      EXPECT_EQ(next->SEP(), sep);
      EXPECT_EQ(next->SEP()->Type_, astNextPage);
    } else {
      EXPECT_EQ(next->SEP(), own);
    }
    EXPECT_EQ(d.Body->Count(), c.items - 1);
  }
}

TEST(LogPara, CloneOfARangeCopiesPartsOfTheEndRuns) {
  TParaDoc d;
  TZEQLogPara* p = AddText(*d.Body, u"abc");
  p->AppendTab(1);
  p->AppendPlainText(u"def");
  p->SetPilcrow(true);
  TParaDoc e;
  p->Clone(e.Body.get(), 2, 7);
  ASSERT_EQ(e.Body->Count(), 1);
  EXPECT_EQ(e.Body->GetParas(0)->Text(), u"bc\tde");
  EXPECT_TRUE(e.Body->GetParas(0)->Pilcrow());
  p->Clone(e.Body.get(), 2, 3);
  EXPECT_EQ(e.Body->GetParas(1)->Text(), u"b");
  p->Clone(e.Body.get());
  EXPECT_EQ(e.Body->GetParas(2)->Text(), u"abc\tdef");
}

TEST(LogPara, FormatRangeSplitsAtBothEnds) {
  TParaDoc d;
  TZEQLogPara* p = AddText(*d.Body, u"abcdef");
  TZEQCHPX bold(&d.CHP);
  bold.SetBold(true);
  p->FormatRange(&bold, 3, 5);  // [3, 5): "cd"
  ASSERT_EQ(p->Count(), 3);
  EXPECT_EQ(p->GetItems(1)->Text(), u"cd");
  EXPECT_TRUE(p->GetItems(1)->CHPX()->Bold());
  EXPECT_TRUE(p->GetItems(0)->CHPX() == nullptr || !p->GetItems(0)->CHPX()->Bold());
  EXPECT_EQ(p->PlainText(), u"abcdef");
}

}  // namespace

namespace {

TEST(LogPara, TabPositionsUpToThePaperWidth) {
  TParaDoc d;
  TZEQDOP dop;
  dop.SetTabWidth(36);
  d.Root.DOP = &dop;
  TZEQLogPara* p = AddText(*d.Body, u"x");
  std::vector<double> tabs{99};
  p->GetTabs(100, tabs);
  EXPECT_EQ(tabs, (std::vector<double>{0, 36, 72}));
  p->AddTabStops();
  p->TabStops()->Add(std::vector<double>{10, 50, 120});
  p->GetTabs(100, tabs);
  EXPECT_EQ(tabs, (std::vector<double>{10, 50}));
}

}  // namespace

// A reader's empty run and the paragraph's properties are made when first
// used; until then they read as the empty run and the empty list they stand
// for, and making them tells no one of a change.
TEST(LogPara, EmptyRunAndPropertiesMadeOnFirstUse) {
  TParaDoc d;
  int dirty = 0;
  d.Body->OnDirtyPara = [&dirty](TZEQLogPara*) { ++dirty; };
  TZEQLogPara* p = d.Body->AppendPara();
  const int afterAdd = dirty;
  p->AppendEmptyRun();
  EXPECT_EQ(dirty, afterAdd + 1);  // as a run added to a made list tells
  EXPECT_EQ(p->MadeRuns(), nullptr);
  EXPECT_EQ(p->MadePAPX(), nullptr);
  EXPECT_EQ(p->Count(), 1);
  EXPECT_EQ(p->TextLength(), 0);
  EXPECT_EQ(p->PlainText(), u"");
  EXPECT_EQ(p->TabStops(), nullptr);
  EXPECT_EQ(d.Body->PlainText(), u"");
  d.Body->CombineCharRuns();
  EXPECT_EQ(p->MadeRuns(), nullptr);

  const int beforeUse = dirty;
  TZEQCharRun* run = p->CRFirst();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(dirty, beforeUse);
  EXPECT_NE(p->MadeRuns(), nullptr);
  EXPECT_EQ(run->Type_(), acrtText);
  EXPECT_EQ(run->Len(), 0);
  EXPECT_EQ(run->CHPX(), nullptr);
  EXPECT_EQ(run->Index(), 0);
  EXPECT_EQ(run->StartPos(), 1);
  EXPECT_EQ(run->Parent()->Para(), p);
  EXPECT_EQ(p->Count(), 1);
  p->AppendPlainText(u"ab");
  EXPECT_GT(dirty, beforeUse);  // the made list's events are wired
  EXPECT_EQ(p->PlainText(), u"ab");

  // A second empty run goes into the made list.
  TZEQLogPara* q = d.Body->AppendPara();
  q->AppendEmptyRun();
  q->AppendEmptyRun();
  EXPECT_EQ(q->Count(), 2);
  EXPECT_NE(q->MadeRuns(), nullptr);

  // Properties: a new paragraph copies a made neighbour's, and reads the
  // master through an unmade list.
  d.PAP.SpaceAfter = 6;
  EXPECT_EQ(q->PAPX()->SpaceAfter(), 6);
  q->PAPX()->SetIndentLeft(12);
  TZEQLogPara* r = d.Body->AppendPara();
  ASSERT_NE(r->MadePAPX(), nullptr);
  EXPECT_EQ(r->PAPX()->IndentLeft(), 12);
  EXPECT_EQ(d.Body->AppendPara()->PAPX()->IndentLeft(), 12);
}

// A hook on the master runs for every new paragraph; a list it leaves empty
// is dropped, one it fills is kept whole (items, owned values, the mark's
// properties, the direction and the master), and a list made later does not
// call it.
TEST(LogPara, PropertiesHookRunsAtCreationOnly) {
  TParaDoc d;
  int calls = 0;
  bool fill = false;
  d.PAP.OnCreatePAPX = [&](TZEQPAPX& AList) {
    ++calls;
    if (!fill) return;
    AList.SetKeepNext(true);
    AList.AddBorderTop()->Width = 3;
    AList.AddCHPX(nullptr)->SetBold(true);
    AList.RTL = true;
  };
  TZEQLogPara* p = d.Body->_Add();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p->MadePAPX(), nullptr);
  fill = true;
  TZEQLogPara* q = d.Body->_Add();
  EXPECT_EQ(calls, 2);
  ASSERT_NE(q->MadePAPX(), nullptr);
  EXPECT_TRUE(q->PAPX()->KeepNext());
  ASSERT_NE(q->PAPX()->BorderTop(), nullptr);
  EXPECT_EQ(q->PAPX()->BorderTop()->Width, 3);
  ASSERT_NE(q->PAPX()->CHPX(), nullptr);
  EXPECT_TRUE(q->PAPX()->CHPX()->Bold());
  EXPECT_TRUE(q->PAPX()->RTL);
  EXPECT_EQ(q->PAPX()->PAP(), &d.PAP);
  EXPECT_FALSE(p->PAPX()->KeepNext());
  EXPECT_EQ(calls, 2);
  d.PAP.OnCreatePAPX = nullptr;
}
