/*
 * Builds small paragraph flows, edits them and checks the text, structure and properties that
 * result. Text goes in through the helpers AddText and AddGrid or the flow's own setters and comes
 * back through PlainText, FileText or GetStrings, so the writing and reading sides are checked
 * against each other. Other tests follow what a new or moved paragraph inherits: style, numbering,
 * indents, index and owner. The last test needs no flow and exercises the event slot by itself.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "base/zeqcore.h"
#include "model/zeqstyles.h"
#include "paradoc.h"

namespace {

TEST(LogParas, FlowTextJoinsWithCrLfAndPilcrow) {
  TParaDoc d;
  EXPECT_EQ(d.Body->PlainText(), u"");
  EXPECT_EQ(d.Body->FileText(), u"");
  TZEQLogPara* a = AddText(*d.Body, u"A");
  d.Body->_Add();
  TZEQLogPara* b = AddText(*d.Body, u"B");
  EXPECT_EQ(d.Body->PlainText(), u"A\r\n\r\nB");
  // The empty paragraph from _Add gives the doubled break. FileText also ends the last paragraph
  // with a break, while PlainText only puts breaks between paragraphs.
  EXPECT_EQ(d.Body->FileText(), u"A\r\n\r\nB\r\n");
  // A pilcrow on a paragraph that is not last changes nothing, as its break is already there. On
  // the last one it adds the closing break.
  a->SetPilcrow(true);
  EXPECT_EQ(d.Body->PlainText(), u"A\r\n\r\nB");
  b->SetPilcrow(true);
  EXPECT_EQ(d.Body->PlainText(), u"A\r\n\r\nB\r\n");
  std::vector<std::u16string> lines;
  // One entry per paragraph: the last paragraph's pilcrow adds no fourth, empty string.
  d.Body->GetStrings(lines);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"A", u"", u"B"}));
}

// Memory that runs out while the text is handed on ends the walk with the
// engine's error, as a load's would, never a bare std::bad_alloc.
TEST(LogParas, OutOfMemoryInThePlainTextWalkIsTheEnginesError) {
  TParaDoc d;
  AddText(*d.Body, u"A");
  d.Body->_Add();
  AddText(*d.Body, u"B");
  int pieces = 0;
  std::string error;
  try {
    d.Body->WritePlainText(
        [&](std::u16string_view) {
          // Failing on the second piece shows that the walk stops there: a later call would raise
          // the count above 2.
          if (++pieces == 2) throw std::bad_alloc();
        },
        1);
  } catch (const zeq::Exception& e) {
    error = e.what();
  }
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(error, "Out of memory: plain text");
}

TEST(LogParas, RebuildersLeaveOneParagraph) {
  TParaDoc d;
  AddText(*d.Body, u"x");
  AddGrid(*d.Body, {{u"t"}});
  // Empty text replaces the paragraph and the table with one paragraph that still holds one run.
  d.Body->SetPlainText(u"");
  ASSERT_EQ(d.Body->Count(), 1);
  EXPECT_EQ(d.Body->GetParas(0)->Count(), 1);
  EXPECT_EQ(d.Body->PlainText(), u"");

  // CR LF splits the paragraphs. The tab becomes an item of its own between the runs a and b,
  // hence three items, while the lone LF and the control character are dropped, so the second
  // paragraph reads cd.
  d.Body->SetFileText(u"a\tb\r\nc\nd\x01");
  ASSERT_EQ(d.Body->Count(), 2);
  const TZEQLogPara* p0 = d.Body->GetParas(0);
  ASSERT_EQ(p0->Count(), 3);
  EXPECT_EQ(p0->GetItems(1)->Type_(), acrtTab);
  EXPECT_EQ(p0->FileText(), u"a\tb");
  EXPECT_EQ(d.Body->GetParas(1)->PlainText(), u"cd");

  // A lone CR starts a paragraph too; a trailing one leaves an empty run.
  d.Body->SetFileText(u"x\ry\r");
  ASSERT_EQ(d.Body->Count(), 3);
  EXPECT_EQ(d.Body->GetParas(2)->Count(), 1);
  EXPECT_EQ(d.Body->PlainText(), u"x\r\ny\r\n");

  d.Body->Clear();
  d.Body->SetFileText(u"");
  ASSERT_EQ(d.Body->Count(), 1);
  EXPECT_EQ(d.Body->GetParas(0)->Count(), 1);

  // Validate alone must also bring a cleared flow to one paragraph.
  d.Body->Clear();
  d.Body->Validate();
  EXPECT_EQ(d.Body->Count(), 1);
}

TEST(LogParas, AppendParaDropsControlMarks) {
  TParaDoc d;
  // Here a CR is dropped like the other marks and does not split the text, unlike in SetFileText.
  TZEQLogPara* p = d.Body->AppendPara(std::u16string_view(u"x\u0007y\rz\u0013"));
  EXPECT_EQ(p->PlainText(), u"xyz");
  d.Body->SetStrings({u"one", u"two"});
  EXPECT_EQ(d.Body->PlainText(), u"one\r\ntwo");
}

TEST(LogParas, TypedAccessAndTableLimits) {
  TParaDoc d;
  AddText(*d.Body, u"p");
  d.Body->AddTable();
  struct Case {
    int index;
    bool asPara;
    const char* message;
  };
  // Item 0 is the paragraph and item 1 the table, so each is asked for as the other kind.
  for (const Case& c : {Case{1, true, "Para item is not para"}, Case{0, false, "Para item is not table"}}) {
    try {
      if (c.asPara) d.Body->GetParas(c.index);
      else d.Body->GetTables(c.index);
      ADD_FAILURE() << c.message;
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(d.Body->GetItems(5), zeq::Exception);
  // The first argument is the cells per row, the second the rows. Sizes out of range give nullptr
  // and no exception: 64 cells is too many, zero of either too few.
  EXPECT_EQ(d.Body->AddTable(64, 1), nullptr);
  EXPECT_EQ(d.Body->AddTable(1, 0), nullptr);
  EXPECT_EQ(d.Body->AddTable(0, 1), nullptr);
  TZEQTable* t = d.Body->AddTable(2, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Count(), 3);
  EXPECT_EQ(t->MaxCells(), 2);
  // Cells made by the builder hold one empty paragraph.
  EXPECT_EQ(t->GetCells(1, 2)->Paras()->Count(), 1);
}

TEST(LogParas, AutoNumberingOffUndoesCopiedNumbering) {
  // A stub level: the test compares only its address. It is declared before the document, so it
  // outlives the paragraphs that refer to it.
  struct FakeLevel final : zeq::IPropNumbering {
    int32_t NumberingId() const override { return 7; }
    TZEQPAPX* NumberingPAPX() const override { return nullptr; }
  } level;
  TParaDoc d;
  TZEQLogPara* numbered = d.Body->AppendPara();
  numbered->PAPX()->SetNumbering(&level);
  numbered->PAPX()->SetIndentLeft(18);
  // The new paragraph follows a numbered one with indent 18, yet must start with no numbering and
  // indent 0.
  TZEQLogPara* next = d.Body->AppendPara();
  EXPECT_EQ(next->PAPX()->Numbering(), nullptr);
  EXPECT_EQ(next->PAPX()->IndentLeft(), 0);
  EXPECT_EQ(next->PAPX()->Style(), nullptr);

  // With numbering on, the neighbour's list continues.
  d.Body->AutoNumbering = anstBullet;
  // Position 1 is directly after the numbered paragraph, whose level is taken over.
  TZEQLogPara* more = d.Body->Insert(1);
  EXPECT_EQ(more->PAPX()->Numbering(), &level);
}

TEST(LogParas, CopiesAndTransfer) {
  TParaDoc d;
  AddText(*d.Body, u"A");
  AddGrid(*d.Body, {{u"x", u"y"}});
  AddText(*d.Body, u"B");
  TParaDoc e;
  e.Body->Assign(*d.Body, true);
  EXPECT_EQ(e.Body->PlainText(), u"A\r\nx\ty\r\nB");
  e.Body->Append(*d.Body);
  EXPECT_EQ(e.Body->Count(), 6);
  // With false the structure is copied without its text: an empty paragraph, a row of two empty
  // cells with their tab, and another empty paragraph.
  e.Body->Assign(*d.Body, false);
  EXPECT_EQ(e.Body->PlainText(), u"\r\n\t\r\n");

  TParaDoc f;
  AddText(*f.Body, u"start");
  // The three items move behind the existing one, giving four. They must take new indexes and the
  // new owner, and the emptied source still keeps one paragraph.
  f.Body->SnatchParas(*e.Body);
  EXPECT_EQ(f.Body->Count(), 4);
  EXPECT_EQ(f.Body->GetItems(3)->Index(), 3);
  EXPECT_EQ(f.Body->GetItems(3)->Paras(), f.Body.get());
  EXPECT_EQ(f.Body->GetParas(1)->Iterator(), &f);
  EXPECT_EQ(e.Body->Count(), 1);
}

}  // namespace

namespace {

TEST(LogParas, BulletsAndSelectionReset) {
  TParaDoc d;
  TZEQNumberings numberings;
  TZEQLogPara* p = d.Body->AddBullet(&numberings, nullptr, 1);
  EXPECT_NE(p->PAPX()->Numbering(), nullptr);
  EXPECT_EQ(p->PAPX()->IndentHanging(), 0);

  TZEQTable* t = AddGrid(*d.Body, {{u"a"}});
  // The second table sits inside a cell of the first, so clearing has to go down into nested
  // flows.
  TZEQTable* inner = AddGrid(*t->GetCells(0, 0)->Paras(), {{u"b"}});
  t->GetCells(0, 0)->SetSelected(true);
  inner->GetCells(0, 0)->SetSelected(true);
  t->AnySelected = true;
  d.Body->ClearSelectedTables();
  EXPECT_FALSE(t->GetCells(0, 0)->Selected());
  EXPECT_FALSE(inner->GetCells(0, 0)->Selected());
  EXPECT_FALSE(t->AnySelected);
}

}  // namespace

namespace {

TEST(LogParas, InsertTakesNextStyleAndNeighbourNumbering) {
  struct FakeLevel final : zeq::IPropNumbering {
    int32_t NumberingId() const override { return 1; }
    TZEQPAPX* NumberingPAPX() const override { return nullptr; }
  } level;
  TZEQStyles styles;
  auto* heading = static_cast<TZEQParaStyle*>(styles.Add(astPara, u"Heading1", u"heading 1"));
  TZEQStyle* body = styles.Add(astPara, u"BodyText", u"Body Text");
  heading->Next = body;
  TZEQTAP tap;
  TZEQPAP pap;
  TZEQCHP chp;
  // The root is given the addresses of the locals above, so they must be declared before it and
  // outlive both it and the flow.
  TZEQRootData root(&tap, &pap, &chp, nullptr, nullptr, nullptr, nullptr, &styles, nullptr, nullptr, nullptr);
  TZEQLogParas paras(nullptr, &root);
  TZEQLogPara* h = paras.AppendPara(std::u16string_view(u"Title"));
  h->PAPX()->SetStyle(heading);
  h->PAPX()->SetNumbering(&level);
  // The style comes from the heading's Next, not from the heading itself. The numbering is taken
  // from the heading although AutoNumbering is not set here.
  TZEQLogPara* p = paras._Insert(1, h, u"text");
  EXPECT_EQ(p->PAPX()->Style(), body);
  EXPECT_EQ(p->PAPX()->Numbering(), &level);
  EXPECT_EQ(p->PlainText(), u"text");
  EXPECT_EQ(paras.PlainText(), u"Title\r\ntext");
}

}  // namespace

// The list's event members hold a handler as a std::function would: set,
// cleared by nil or an empty function, copied, called.
TEST(LogParas, EventSlotsActAsTheirFunction) {
  zeq::TEventSlot<std::function<int(int)>> slot;
  EXPECT_FALSE(slot);
  EXPECT_THROW(slot(1), std::bad_function_call);
  EXPECT_FALSE(slot.Function());
  slot = [](int A) { return A + 1; };
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot(1), 2);
  const auto copy = slot;
  // Clearing the slot must not reach the copy, which holds its own handler: copy(2) still gives 3.
  slot = std::function<int(int)>();
  EXPECT_FALSE(slot);
  EXPECT_EQ(copy(2), 3);
  slot = copy;
  EXPECT_EQ(slot.Function()(3), 4);
  slot = nullptr;
  EXPECT_FALSE(slot);
}
