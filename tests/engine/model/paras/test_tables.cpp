#include <gtest/gtest.h>

#include "base/zeqcore.h"
#include "model/zeqlogpos.h"
#include "paradoc.h"

namespace {

TEST(Tables, PlainTextJoinsRowsAndCells) {
  TParaDoc d;
  AddText(*d.Body, u"A");
  AddGrid(*d.Body, {{u"x", u"y"}, {u"z", u"w"}});
  AddText(*d.Body, u"B");
  EXPECT_EQ(d.Body->PlainText(), u"A\r\nx\ty\r\nz\tw\r\nB");
}

TEST(Tables, PlainTextOfNestedEmptyAndMergedCells) {
  TParaDoc d;
  TZEQTable* t = AddGrid(*d.Body, {{u"a", u"b"}, {u"c", u"d"}});
  // Nested table after the cell's paragraph.
  AddGrid(*t->GetCells(1, 0)->Paras(), {{u"n1", u"n2"}});
  // A merged placeholder keeps its tab, an empty cell gives nothing.
  t->GetCells(0, 1)->SetMerged(true);
  t->GetCells(1, 1)->Paras()->Clear();
  TZEQTableRow* extra = t->Add();
  extra->Add();
  EXPECT_EQ(d.Body->PlainText(), u"a\tb\r\nn1\tn2\r\n\t\r\n");
  EXPECT_EQ(t->GetCells(1, 1)->FirstPara(), nullptr);
  EXPECT_EQ(t->GetCells(1, 1)->LastPara(), nullptr);
  EXPECT_EQ(extra->FirstPara(), nullptr);
  // The table item alone, through the base.
  const TZEQLogParaItem* item = t;
  EXPECT_EQ(item->PlainText(), u"a\tb\r\nn1\tn2\r\n\t\r\n");
}

TEST(Tables, FileTextAndErrors) {
  TParaDoc d;
  TZEQTable* t = AddGrid(*d.Body, {{u"x", u"y"}, {u"z"}});
  EXPECT_EQ(t->FileText(), u"\r\n\tx\r\n\ty\r\n\r\n\tz\r\n");
  TZEQTable* empty = d.Body->AddTable();
  EXPECT_EQ(empty->FileText(), u"");
  empty->Add();
  EXPECT_EQ(empty->FileText(), u"\r\n");
  EXPECT_EQ(empty->LastCell(), nullptr);
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  TZEQTable* none = d.Body->AddTable();
  const Case cases[] = {
      {[&] { t->EndOfParaPos(); }, "Error Message"},
      {[&] { t->FormatRange(nullptr, 1, 2); }, "Can not do this with a table"},
      {[&] { none->Append(); }, "Empty table"},
      {[&] { t->GetCells(0, 0)->Compare(*empty->LastRow()->Add()); }, "Cell is not in the same table"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Tables, RowsAndCellsKeepIndexes) {
  TParaDoc d;
  TZEQTable* t = AddGrid(*d.Body, {{u"a", u"b", u"c"}, {u"d"}, {u"e"}});
  TZEQTableRow* third = t->GetRows(2);
  t->Rows()->Delete(1);
  EXPECT_EQ(third->Index(), 1);
  EXPECT_EQ(t->GetRows(0)->GetCells(10), t->GetRows(0)->GetCells(2));
  EXPECT_EQ(t->GetCells(1, 0)->Compare(*t->GetCells(0, 1)), 1);  // rows differ: row distance
  EXPECT_EQ(t->GetCells(0, 1)->Compare(*t->GetCells(0, 0)), -1);
  EXPECT_EQ(t->GetCells(0, 0)->Compare(*t->GetCells(2, 0)), 2);
  TZEQTableCell* c = t->GetCells(0, 0);
  c->SetGridSpan(1);
  EXPECT_EQ(c->GridSpan(), 0);
  c->SetGridSpan(3);
  EXPECT_EQ(c->GridSpan(), 3);
  TZEQTableCell* inserted = t->GetRows(0)->Insert(0);
  EXPECT_EQ(c->Index(), 1);
  EXPECT_EQ(inserted->Index(), 0);

  TZEQTable* g = d.Body->AddTable();
  g->AddRows(2, -1);
  EXPECT_EQ(g->Count(), 0);
  g->AddRow(0);
  g->AddRow(100);
  EXPECT_EQ(g->GetRows(0)->Count(), 1);
  EXPECT_EQ(g->GetRows(1)->Count(), 63);
  TZEQTableRow* copy = g->Append();
  EXPECT_EQ(copy->Count(), 63);
  EXPECT_EQ(copy->Index(), 2);
  EXPECT_EQ(copy->GetCells(5)->Paras()->Count(), 1);
}

TEST(Tables, NestingCountsAndTwoLevelTreeTeardown) {
  auto d = std::make_unique<TParaDoc>();
  TZEQTable* outer = AddGrid(*d->Body, {{u"o"}});
  TZEQTable* mid = AddGrid(*outer->GetCells(0, 0)->Paras(), {{u"m"}});
  TZEQTable* inner = AddGrid(*mid->GetCells(0, 0)->Paras(), {{u"i"}});
  EXPECT_EQ(outer->NestedCount(), 2);
  EXPECT_EQ(mid->NestedCount(), 1);
  EXPECT_EQ(inner->Level(), 3);
  EXPECT_EQ(inner->GetCells(0, 0)->Paras()->Level(), 3);
  EXPECT_EQ(inner->GetCells(0, 0)->Paras()->RootParas(), d->Body.get());
  EXPECT_EQ(inner->GetCells(0, 0)->RootPara(), outer);
  EXPECT_EQ(inner->GetCells(0, 0)->ParentCell(1), outer->GetCells(0, 0));
  EXPECT_EQ(inner->IsTableInParas(d->Body.get()), outer);
  EXPECT_EQ(inner->GetCells(0, 0)->FirstPara()->RootIndex(), 0);
  int dirty = 0;
  d->Body->OnDirtyPara = [&dirty](TZEQLogPara*) { ++dirty; };
  AddText(*inner->GetCells(0, 0)->Paras(), u"deep");
  EXPECT_GT(dirty, 0);  // reaches the top flow through the cells
  mid->GetCells(0, 0)->Paras()->Delete(inner->Index());
  EXPECT_EQ(outer->NestedCount(), 1);
  AddGrid(*mid->GetCells(0, 0)->Paras(), {{u"again"}});
  EXPECT_EQ(outer->NestedCount(), 2);

  // Whole-table operations reach nested tables instead of raising.
  TZEQCHPX bold(&d->CHP);
  bold.SetBold(true);
  EXPECT_NO_THROW(outer->FormatAll(&bold));
  EXPECT_NO_THROW(outer->CombineCharRuns());
  EXPECT_TRUE(mid->FirstPara()->CRFirst()->CHPX()->Bold());
  d.reset();  // two levels inside cells, freed without events
}

TEST(Tables, WalksAcrossCellsAndNestedTables) {
  TParaDoc d;
  TZEQLogPara* a = AddText(*d.Body, u"A");
  TZEQTable* t = AddGrid(*d.Body, {{u"x1", u"y"}, {u"z", u"w"}});
  TZEQTableCell* x = t->GetCells(0, 0);
  TZEQLogPara* x2 = AddText(*x->Paras(), u"x2");
  // A nested table ends cell y.
  TZEQTableCell* y = t->GetCells(1, 0);
  TZEQTable* n = AddGrid(*y->Paras(), {{u"n1", u"n2"}});
  TZEQLogPara* b = AddText(*d.Body, u"B");

  const TZEQLogPara* yPara = y->Paras()->GetParas(0);
  const TZEQLogPara* n2 = n->GetCells(1, 0)->FirstPara();
  EXPECT_EQ(x2->Next(), yPara);
  EXPECT_EQ(yPara->Next(), n->FirstPara());
  // Out of the nested table that ends its cell, on into the outer table.
  EXPECT_EQ(n2->Next(), t->GetCells(0, 1)->FirstPara());
  EXPECT_EQ(t->GetCells(1, 1)->FirstPara()->Next(), b);  // last cell: on after the table
  // Back into the previous cell lands on its last paragraph.
  EXPECT_EQ(yPara->Prev(), x2);
  EXPECT_EQ(t->GetCells(0, 1)->FirstPara()->Prev(), n2);
  EXPECT_EQ(t->FirstPara()->Prev(), a);
  // The top flow steps over a table onto its deepest last paragraph.
  EXPECT_EQ(b->Prev(), t->LastPara());
  EXPECT_EQ(a->Next(), t->FirstPara());
  EXPECT_EQ(t->GetCells(0, 1)->FirstPara()->PrevRow(), x2);
  EXPECT_EQ(x->NextCell(), y);
  EXPECT_EQ(y->NextCell(), t->GetCells(0, 1));
  EXPECT_EQ(t->GetCells(1, 1)->NextCell(), nullptr);
  EXPECT_EQ(x->NextCellDown(), t->GetCells(0, 1));
  EXPECT_EQ(n->GetCells(0, 0)->Row()->NextRow(), t->GetRows(1));

  // Nothing after the table: the last paragraph has no next one.
  TParaDoc e;
  TZEQTable* last = AddGrid(*e.Body, {{u"only"}});
  EXPECT_EQ(last->LastPara()->Next(), nullptr);
}

TEST(Tables, MergedCellsAndRowSpan) {
  TParaDoc d;
  TZEQTable* t = AddGrid(*d.Body, {{u"r", u"s"}, {u"", u"u"}, {u"", u"v"}, {u"q", u"w"}});
  t->GetCells(0, 0)->SetMergedRoot(true);
  t->GetCells(0, 1)->SetMerged(true);
  t->GetCells(0, 2)->SetMerged(true);
  t->GetCells(0, 2)->SetMergedLast(true);
  EXPECT_EQ(t->GetCells(0, 0)->Flags, 0b0100);
  EXPECT_EQ(t->GetCells(0, 2)->Flags, 0b1010);
  EXPECT_EQ(t->GetCells(0, 0)->CalcRowSpan(), 3);
  EXPECT_EQ(t->GetCells(0, 0)->NextCellDown(), t->GetCells(0, 3));
  EXPECT_EQ(t->GetCells(1, 1)->NextCellLeft(), nullptr);
  EXPECT_EQ(d.Body->PlainText(), u"r\ts\r\n\tu\r\n\tv\r\nq\tw");
}

}  // namespace

// Cell properties are made on first use with the border hand-over wired;
// until then the fill reads as none.
TEST(Tables, CellPropertiesMadeOnFirstUse) {
  TParaDoc d;
  TZEQTable* t = AddGrid(*d.Body, {{u"a", u"b"}, {u"c", u"d"}});
  TZEQTableCell* c = t->GetCells(1, 1);
  EXPECT_EQ(c->FillColor(), zeq::ColorNone);
  c->Props()->AddBorderLeft(1, 0, stbSingle, 0);
  c->Props()->AddBorderTop(2, 0, stbSingle, 0);
  ASSERT_NE(t->GetCells(0, 1)->Props()->Borders().Right(), nullptr);
  EXPECT_EQ(t->GetCells(0, 1)->Props()->Borders().Right()->Width, 1);
  ASSERT_NE(t->GetCells(1, 0)->Props()->Borders().Bottom(), nullptr);
  EXPECT_EQ(t->GetCells(1, 0)->Props()->Borders().Bottom()->Width, 2);
  c->SetFillColor(0x123456);
  EXPECT_EQ(c->FillColor(), 0x123456u);
}

// The item slot that copies the part between two positions: a paragraph
// gives its runs between them, a table refuses, leaving the target as it was.
TEST(TableItems, PositionalCloneOfItems) {
  TParaDoc d;
  TZEQLogPara* p = AddText(*d.Body, u"abcdef");
  TZEQTable* t = d.Body->AddTable();
  t->Add()->Add()->Paras()->_Add();
  TZEQLogPara* after = AddText(*d.Body, u"xyz");
  TParaDoc e;
  const TZEQLogParaItem* para = d.Body->GetItems(0);
  para->Clone(e.Body.get(), TZEQLogPos(p, 2), TZEQLogPos(p, 5));
  ASSERT_EQ(e.Body->Count(), 1);
  EXPECT_EQ(e.Body->GetParas(0)->Text(), u"bcd");
  const TZEQLogParaItem* table = d.Body->GetItems(1);
  try {
    table->Clone(e.Body.get(), TZEQLogPos(p, 1), TZEQLogPos(p, 2));
    FAIL() << "no error";
  } catch (const zeq::Exception& x) {
    EXPECT_STREQ(x.what(), "Not implemented");
  }
  EXPECT_EQ(e.Body->Count(), 1);
  // The list's form: the range's part of each end, the table between whole.
  d.Body->Clone(e.Body.get(), TZEQLogPos(p, 5), TZEQLogPos(after, 3));
  ASSERT_EQ(e.Body->Count(), 4);
  EXPECT_EQ(e.Body->GetParas(1)->Text(), u"ef");
  EXPECT_EQ(e.Body->GetItems(2)->Type_(), alptTable);
  EXPECT_EQ(e.Body->GetParas(3)->Text(), u"xy");
}
