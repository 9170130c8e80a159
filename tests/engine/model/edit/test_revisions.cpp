#include <gtest/gtest.h>

#include <string>

#include "editdoc.h"
#include "model/zeqlogselection.h"
#include "model/zeqrevision.h"

namespace {

void Mark(TZEQCharRun* ARun, TZEQRevisionType AType, int32_t AId = 1) {
  auto rev = std::make_unique<TZEQRevisionData>();
  rev->RevType = AType;
  rev->Id = AId;
  rev->Name = u"move1";
  ARun->AddRevision(std::move(rev));
}

// keep |new |old |<from>gone |<to>|here| fmt; a second paragraph wholly
// inserted, a third wholly deleted.
void Build(TEditDoc& D) {
  TZEQLogParas& body = D.Body();
  TZEQLogPara* p = AddRuns(body, u"keep |new |old |gone |here|fmt");
  Mark(p->GetItems(1), artInsert);
  Mark(p->GetItems(2), artDelete);
  Mark(p->GetItems(3), artMoveFrom);
  Mark(p->GetItems(4), artMoveTo);
  TZEQCHPX* chpx = p->GetItems(5)->AddCHPX();
  chpx->SetBold(true);
  chpx->AddRevision(std::make_unique<TZEQRevisionDataCHPX>());
  // The move's range marks around the moved-away and the moved-to text.
  for (int32_t at : {5, 4, 4, 3}) {
    TZEQCharRunLinked* m = p->Runs()->InsertLinked(static_cast<void*>(p), at);
    Mark(m, at >= 4 ? artMoveTo : artMoveFrom);
  }
  p->Runs()->UpdatePositions(0);
  Mark(AddRuns(body, u"added")->CRFirst(), artInsert);
  Mark(AddRuns(body, u"removed")->CRFirst(), artDelete);
  TZEQTable* t = body.AddTable(1, 1);
  Mark(AddRuns(*t->GetCells(0, 0)->Paras(), u"cellins")->CRFirst(), artInsert);
}

TEST(Revisions, AcceptAndRejectAllGiveTheExpectedText) {
  struct TCase {
    bool Accept;
    std::u16string_view Plain;
  };
  for (const TCase& c : {TCase{true, u"keep new herefmt\r\nadded\r\n\r\ncellins"},
                         TCase{false, u"keep old gone fmt\r\nremoved\r\n"}}) {
    SCOPED_TRACE(c.Accept ? "accept" : "reject");
    TEditDoc d;
    Build(d);
    if (c.Accept) d.Editor->Revisions()->AcceptAll();
    else d.Editor->Revisions()->RejectAll();
    EXPECT_EQ(d.Body().PlainText(), c.Plain);
    d.Body().ForEachPara([](TZEQLogPara& p) {
      EXPECT_TRUE(Consistent(&p));
      for (int32_t i = 0; i < p.Count(); ++i) {
        EXPECT_EQ(p.GetItems(i)->Revision(), nullptr);
        EXPECT_NE(p.GetItems(i)->Type_(), acrtLinked);  // the move marks are gone
        if (p.GetItems(i)->CHPX()) EXPECT_EQ(p.GetItems(i)->CHPX()->Revision(), nullptr);
      }
    });
  }
}

}  // namespace

namespace {

TZEQRevisionData* Rev(TZEQCharRun* ARun, TZEQRevisionType AType, int32_t AId, std::u16string_view AAuthor = u"ann",
                      std::u16string_view AName = u"") {
  auto rev = std::make_unique<TZEQRevisionData>();
  rev->RevType = AType;
  rev->Id = AId;
  rev->Author = AAuthor;
  rev->Name = AName;
  ARun->AddRevision(std::move(rev));
  return ARun->Revision();
}

// A move range's two marks, chained, around runs AFirst..ALast of APara.
void MoveMarks(TZEQLogPara* APara, int32_t AFirst, int32_t ALast, TZEQRevisionType AType, std::u16string_view AName) {
  TZEQCharRuns& runs = *APara->Runs();
  TZEQCharRunLinked* start = runs.InsertLinked(static_cast<void*>(APara), AFirst);
  TZEQCharRunLinked* end = start->InsertNext(runs, ALast + 2, static_cast<void*>(APara));
  Rev(start, AType, 90, u"ann", AName);
  Rev(end, AType, 90, u"ann", AName);
  runs.UpdatePositions(0);
}

// The body's runs, paragraphs apart by "/".
std::u16string Shapes(const TZEQLogParas& AParas) {
  std::u16string s;
  AParas.ForEachPara([&s](TZEQLogPara& p) {
    if (!s.empty()) s += u'/';
    s += Shape(&p);
  });
  return s;
}

// keep |new |old |^gone ^|mid |^here ^|fmt, then a paragraph without runs
// whose properties changed, an inserted and a deleted paragraph. Ranges in
// order: 0 insert, 1 delete (bob), 2 move from, 3 move to, 4 format, 5
// paragraph format, 6 insert, 7 delete.
constexpr std::u16string_view kStart = u"keep |new |old |^|gone |^|mid |^|here |^|fmt//added/removed";

void BuildRanges(TEditDoc& D) {
  TZEQLogParas& body = D.Body();
  TZEQLogPara* p = AddRuns(body, u"keep |new |old |gone |mid |here |fmt");
  Rev(p->GetItems(1), artInsert, 1);
  Rev(p->GetItems(2), artDelete, 2, u"bob");
  Rev(p->GetItems(3), artMoveFrom, 3);
  Rev(p->GetItems(5), artMoveTo, 4);
  TZEQCHPX* chpx = p->GetItems(6)->AddCHPX();
  chpx->SetBold(true);
  auto format = std::make_unique<TZEQRevisionDataCHPX>();
  format->Id = 5;
  format->RevType = artFormatCHPX;
  format->Author = u"ann";
  chpx->AddRevision(std::move(format));
  MoveMarks(p, 5, 5, artMoveTo, u"m1");
  MoveMarks(p, 3, 3, artMoveFrom, u"m1");
  TZEQLogPara* bare = body._Add();
  auto para = std::make_unique<TZEQRevisionDataPAPX>();
  para->Id = 8;
  para->RevType = artFormatPAPX;
  para->Author = u"ann";
  bare->PAPX()->AddRevision(std::move(para));
  Rev(AddRuns(body, u"added")->CRFirst(), artInsert, 6);
  Rev(AddRuns(body, u"removed")->CRFirst(), artDelete, 7);
}

std::vector<TZEQRevisionType> Types(const TZEQRevisionRanges& ARanges) {
  std::vector<TZEQRevisionType> t;
  for (int32_t i = 0; i < ARanges.Count(); ++i) {
    EXPECT_EQ(ARanges.GetItems(i)->Index(), i);
    t.push_back(ARanges.GetItems(i)->Revision()->RevType);
  }
  return t;
}

TEST(Revisions, NamesColoursAndAuthors) {
  TEditDoc d;
  TZEQRevision& r = *d.Editor->Revisions();
  EXPECT_EQ(r.Add(u"ann", artInsert)->Name, u"name10001");
  std::unique_ptr<TZEQRevisionData> second = r.Add(u"ANN", artFormatCHPX);
  EXPECT_EQ(second->Name, u"name10002");
  EXPECT_NE(dynamic_cast<TZEQRevisionDataCHPX*>(second.get()), nullptr);
  EXPECT_EQ(second->Id, -1);
  TZEQRevisionData* file = r.FileAdd(7, u"bob", artDelete, 2.5);
  EXPECT_EQ(file->Id, 7);
  EXPECT_EQ(file->Date, 2.5);
  EXPECT_EQ(file->Name, u"name10003");
  // ann counted twice, whatever the case; bob once.
  TZEQRevisionAuthors& a = *r.Authors();
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetItems(0)->Usage(), 2);
  EXPECT_EQ(a.IndexOf(u"Bob"), 1);
  EXPECT_EQ(file->Color, 0x0000FFu);
  a.DeleteAuthor(u"bob");
  EXPECT_EQ(a.IndexOf(u"bob"), -1);
  EXPECT_EQ(a.GetItems(1), nullptr);

  EXPECT_EQ(RevisionAuthorColor(0), 0xFF0000u);
  EXPECT_EQ(RevisionAuthorColor(13), RevisionAuthorColor(0));
  EXPECT_EQ(RevisionAuthorColor(12), 0x8C8901u);
}

TEST(Revisions, CollectingAFlowWithoutRevisionsGivesNoRanges) {
  TEditDoc d;
  AddRuns(d.Body(), u"plain|text");
  TZEQRevision& r = *d.Editor->Revisions();
  int changed = 0;
  r.OnChanged = [&changed] { ++changed; };
  r.Collect();
  EXPECT_EQ(r.Ranges()->Count(), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(r.Invalid);
  TZEQLogPos at(d.Body().First(), 1);
  EXPECT_FALSE(r.BeginIterate(at, true));
  EXPECT_FALSE(r.IterateNext());
}

TEST(Revisions, CollectsRangesInReadingOrderPastAParagraphWithoutRuns) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  EXPECT_EQ(Types(*r.Ranges()), (std::vector<TZEQRevisionType>{artInsert, artDelete, artMoveFrom, artMoveTo,
                                                                artFormatCHPX, artFormatPAPX, artInsert, artDelete}));
  const TZEQRevisionRange& from = *r.Ranges()->GetItems(2);
  EXPECT_EQ(from.Kind(), arrkMarks);
  EXPECT_EQ(from.FirstRun()->Index(), 3);
  EXPECT_EQ(from.LastRun()->Index(), 5);  // the partner mark; "gone " opens no range
  EXPECT_EQ(r.Ranges()->FindMove(&from), r.Ranges()->GetItems(3));
  const TZEQRevisionRange& bare = *r.Ranges()->GetItems(5);
  EXPECT_EQ(bare.FirstRun(), nullptr);
  EXPECT_EQ(bare.FirstPara(), d.Body().GetParas(1));
  EXPECT_EQ(r.Ranges()->GetItems(6)->FirstPara(), d.Body().GetParas(2));
  EXPECT_EQ(r.Authors()->Count(), 2);
  EXPECT_EQ(r.Authors()->GetItems(0)->Usage(), 7);
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < r.Ranges()->Count(); ++i) texts.push_back(r.Ranges()->GetItems(i)->PlainText());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"new ", u"", u"", u"here ", u"fmt", u"", u"added", u""}));
  TZEQLogSelection sel;
  r.Ranges()->GetItems(0)->CopyTo(sel);
  EXPECT_EQ(sel.FirstPos().Para(), d.Body().First());
  EXPECT_EQ(sel.FirstPos().CharPos(), 6);  // after "keep "
  EXPECT_EQ(sel.LastPos().CharPos(), 10);

  TZEQLogPos in(d.Body().First(), 12);  // inside "old "
  EXPECT_EQ(r.Ranges()->Find(in), r.Ranges()->GetItems(1));
  r.Ranges()->Sort(arrsoAuthor);
  EXPECT_EQ(Types(*r.Ranges()).back(), artDelete);
  EXPECT_EQ(r.Ranges()->GetItems(7)->Revision()->Author, u"bob");
  r.Ranges()->Sort(arrsoType);
  EXPECT_EQ(Types(*r.Ranges()), (std::vector<TZEQRevisionType>{artInsert, artInsert, artDelete, artDelete, artMoveFrom,
                                                                artMoveTo, artFormatCHPX, artFormatPAPX}));
}

TEST(Revisions, CollectingMakesNoRunListsAndAnEmptyRunEndsARange) {
  // One author's insertions in two paragraphs with another between: one
  // without runs lets the range go on, the empty run of one not yet made
  // ends it.
  for (bool emptyRun : {false, true}) {
    SCOPED_TRACE(emptyRun ? "empty run" : "no runs");
    TEditDoc d;
    TZEQLogParas& body = d.Body();
    Rev(AddRuns(body, u"one")->CRFirst(), artInsert, 1);
    TZEQLogPara* mid = body._Add();
    if (emptyRun) mid->AppendEmptyRun();
    TZEQLogPara* last = AddRuns(body, u"two");
    Rev(last->CRFirst(), artInsert, 1);
    TZEQRevision& r = *d.Editor->Revisions();
    r.Collect();
    EXPECT_EQ(mid->MadeRuns(), nullptr);
    EXPECT_EQ(mid->Count(), emptyRun ? 1 : 0);
    ASSERT_EQ(r.Ranges()->Count(), emptyRun ? 2 : 1);
    EXPECT_EQ(r.Ranges()->GetItems(r.Ranges()->Count() - 1)->LastRun(), last->CRFirst());
  }
}

TEST(Revisions, IterationAdvancesBothWays) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  TZEQLogPos start(d.Body().First(), 1);
  ASSERT_TRUE(r.BeginIterate(start, true));
  std::vector<int32_t> seen{r.IterRange()->Index()};
  while (r.IterateNext()) seen.push_back(r.IterRange()->Index());
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.IterRange(), nullptr);
  EXPECT_FALSE(r.IterateNext());

  TZEQLogPos end;
  end.AssignEnd(d.Body().Last());
  ASSERT_TRUE(r.BeginIterate(end, false));
  seen = {r.IterRange()->Index()};
  while (r.IteratePrev()) seen.push_back(r.IterRange()->Index());
  EXPECT_EQ(seen, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(r.IterRange(), nullptr);

  // From the paragraph after the one without runs.
  TZEQLogPos added(d.Body().GetParas(2), 1);
  ASSERT_TRUE(r.BeginIterate(added, true));
  EXPECT_EQ(r.IterRange()->Index(), 6);
  ASSERT_TRUE(r.BeginIterate(added, false));
  EXPECT_EQ(r.IterRange()->Index(), 5);
}

TEST(Revisions, AcceptingOrRejectingOneRange) {
  struct TCase {
    int32_t Range;
    bool Accept;
    std::u16string_view Shapes;
    std::u16string_view Plain;
    int32_t Left;  // ranges after
  };
  const std::u16string_view plain = u"keep new mid here fmt\r\n\r\nadded\r\n";
  const TCase cases[] = {
      {0, true, u"keep new |old |^|gone |^|mid |^|here |^|fmt//added/removed", plain, 7},
      {0, false, u"keep |old |^|gone |^|mid |^|here |^|fmt//added/removed", u"keep mid here fmt\r\n\r\nadded\r\n", 7},
      {1, true, u"keep |new |^|gone |^|mid |^|here |^|fmt//added/removed", plain, 7},
      {1, false, u"keep |new |old |^|gone |^|mid |^|here |^|fmt//added/removed",
       u"keep new old mid here fmt\r\n\r\nadded\r\n", 7},
      // Either half of a move decides the other, found by the move's name.
      {2, true, u"keep |new |old |mid here |fmt//added/removed", plain, 6},
      {3, true, u"keep |new |old |mid here |fmt//added/removed", plain, 6},
      // Rejecting leaves the runs apart.
      {2, false, u"keep |new |old |gone |mid |fmt//added/removed", u"keep new gone mid fmt\r\n\r\nadded\r\n", 6},
      {4, true, kStart, plain, 7},
      {5, false, kStart, plain, 7},
      {6, true, kStart, plain, 7},
      // The paragraphs emptied go.
      {6, false, u"keep |new |old |^|gone |^|mid |^|here |^|fmt//removed", u"keep new mid here fmt\r\n\r\n", 7},
      {7, true, u"keep |new |old |^|gone |^|mid |^|here |^|fmt//added", u"keep new mid here fmt\r\n\r\nadded", 7},
      {7, false, kStart, u"keep new mid here fmt\r\n\r\nadded\r\nremoved", 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Range << (c.Accept ? " accept" : " reject"));
    TEditDoc d;
    BuildRanges(d);
    TZEQRevision& r = *d.Editor->Revisions();
    ASSERT_EQ(Shapes(d.Body()), kStart);
    r.Collect();
    TZEQRevisionRange* range = r.Ranges()->GetItems(c.Range);
    const TZEQRevisionType type = range->Revision()->RevType;
    if (c.Accept) r.Accept(range);
    else r.Reject(range);
    EXPECT_EQ(Shapes(d.Body()), c.Shapes);
    EXPECT_EQ(d.Body().PlainText(), c.Plain);
    EXPECT_EQ(r.Ranges()->Count(), c.Left);
    int32_t sameType = 0;
    for (int32_t i = 0; i < r.Ranges()->Count(); ++i) sameType += r.Ranges()->GetItems(i)->Revision()->RevType == type;
    EXPECT_EQ(sameType, type == artInsert || type == artDelete ? 1 : 0);
    d.Body().ForEachPara([](TZEQLogPara& p) { EXPECT_TRUE(Consistent(&p)); });
  }
}

TEST(Revisions, AcceptingTheCurrentRangeMovesOnAndAnotherStaysCurrent) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  TZEQLogPos start(d.Body().First(), 1);
  ASSERT_TRUE(r.BeginIterate(start, true));
  ASSERT_TRUE(r.IterateNext());  // the deletion
  r.Accept();
  ASSERT_NE(r.IterRange(), nullptr);
  EXPECT_EQ(r.IterRange()->Revision()->RevType, artMoveFrom);
  r.Accept(r.Ranges()->GetItems(0));  // the insertion before it
  ASSERT_NE(r.IterRange(), nullptr);
  EXPECT_EQ(r.IterRange()->Index(), 0);
  EXPECT_EQ(r.IterRange()->Revision()->RevType, artMoveFrom);
  // Accepting one range after another ends with none left.
  while (r.IterRange()) r.Accept();
  while (r.Ranges()->Count()) r.Accept(r.Ranges()->GetItems(0));
  EXPECT_EQ(Shapes(d.Body()), u"keep new mid here |fmt//added");
  EXPECT_EQ(d.Body().PlainText(), u"keep new mid here fmt\r\n\r\nadded");
}

TEST(Revisions, ADeletionOverParagraphsGoesWithTheParagraphsItEmptied) {
  TEditDoc d;
  Rev(AddRuns(d.Body(), u"gone")->CRFirst(), artDelete, 4);
  Rev(AddRuns(d.Body(), u"also")->CRFirst(), artDelete, 4);
  TZEQLogPara* tail = AddRuns(d.Body(), u"kept|after");
  Rev(tail->CRFirst(), artDelete, 4);
  TZEQTable* t = d.Body().AddTable(1, 1);
  TZEQLogParas& cell = *t->GetCells(0, 0)->Paras();
  Rev(AddRuns(cell, u"cell")->CRFirst(), artDelete, 4);
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  ASSERT_EQ(r.Ranges()->Count(), 2);  // a run without the change ends the first
  TZEQRevisionRange* range = r.Ranges()->GetItems(0);
  EXPECT_EQ(range->FirstPara(), d.Body().GetParas(0));
  EXPECT_EQ(range->LastPara(), tail);
  EXPECT_EQ(range->PlainText(), u"\r\n\r\n");  // deleted text gives nothing
  r.Accept(range);
  EXPECT_EQ(Shapes(d.Body()), u"after//cell");
  r.Reject(r.Ranges()->GetItems(0));
  EXPECT_EQ(d.Body().PlainText(), u"after\r\n\r\ncell");
}

TEST(Revisions, DecidingDropsEveryEmptiedParagraphAndKeepsTheRestInOrder) {
  enum TMode { mAcceptAll, mRejectAll, mAcceptEach };
  for (TMode mode : {mAcceptAll, mRejectAll, mAcceptEach}) {
    SCOPED_TRACE(int(mode));
    // One change by one author over a, c, d, the cell's x and y, and z.
    const TZEQRevisionType type = mode == mRejectAll ? artInsert : artDelete;
    TEditDoc d;
    TZEQLogParas& body = d.Body();
    TZEQLogPara* a = AddRuns(body, u"a");
    a->AddSEP(nullptr, nullptr, astNextPage);
    TZEQLogPara* b = AddRuns(body, u"b");
    TZEQLogPara* c = AddRuns(body, u"c");
    TZEQLogPara* dd = AddRuns(body, u"d");
    TZEQLogPara* e = AddRuns(body, u"e");
    for (TZEQLogPara* p : {a, c, dd}) Rev(p->CRFirst(), type, 4);
    TZEQLogParas& cell = *body.AddTable(1, 1)->GetCells(0, 0)->Paras();
    cell.Clear();
    Rev(AddRuns(cell, u"x")->CRFirst(), type, 4);
    TZEQLogPara* y = AddRuns(cell, u"y");
    Rev(y->CRFirst(), type, 4);
    Rev(AddRuns(body, u"z")->CRFirst(), type, 4);
    TZEQRevision& r = *d.Editor->Revisions();
    if (mode == mAcceptAll) r.AcceptAll();
    else if (mode == mRejectAll) r.RejectAll();
    else {
      r.Collect();
      ASSERT_EQ(r.Ranges()->Count(), 3);  // a; c and d; x to z
      while (r.Ranges()->Count()) r.Accept(r.Ranges()->GetItems(r.Ranges()->Count() - 1));
    }
    EXPECT_EQ(Shapes(body), u"b/e/");
    ASSERT_EQ(body.Count(), 3);
    EXPECT_EQ(body.GetItems(0), b);
    EXPECT_EQ(body.GetItems(1), e);
    for (int32_t i = 0; i < body.Count(); ++i) EXPECT_EQ(body.GetItems(i)->Index(), i);
    EXPECT_NE(b->SEP(), nullptr);  // handed over by the paragraph that went
    // A list wholly emptied keeps its last paragraph, with one empty run.
    ASSERT_EQ(cell.Count(), 1);
    EXPECT_EQ(cell.GetItems(0), y);
    EXPECT_EQ(y->Count(), 1);
    body.ForEachPara([](TZEQLogPara& p) { EXPECT_TRUE(Consistent(&p)); });
    EXPECT_EQ(r.Ranges()->Count(), 0);
  }
}

TEST(Revisions, OneFormatChangeOverRunsIsOneRange) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"a|\t|b");
  for (int32_t i = 0; i < 3; ++i) {
    TZEQCHPX* chpx = p->GetItems(i)->AddCHPX();
    chpx->SetBold(true);
    auto format = std::make_unique<TZEQRevisionDataCHPX>();
    format->Id = 5;
    format->RevType = artFormatCHPX;
    format->AddCHPX(d.Editor->MasterCHP());  // former properties that hold nothing
    chpx->AddRevision(std::move(format));
  }
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  ASSERT_EQ(r.Ranges()->Count(), 1);
  EXPECT_EQ(r.Ranges()->GetItems(0)->LastRun(), p->GetItems(2));
  r.Accept(r.Ranges()->GetItems(0));
  EXPECT_EQ(r.Ranges()->Count(), 0);
  for (int32_t i = 0; i < p->Count(); ++i) EXPECT_EQ(p->GetItems(i)->RevisionCHPX(), nullptr);
}

TEST(Revisions, ARevisionThatDiesDropsTheRanges) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  TZEQRevisionRange* seen = reinterpret_cast<TZEQRevisionRange*>(1);
  r.OnRevDeleted = [&seen](TZEQRevisionRange* ARange) { seen = ARange; };
  d.Body().First()->Runs()->ForceDelete(2);  // "old "
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(r.Ranges()->Count(), 0);
  EXPECT_TRUE(r.Invalid);
  TZEQLogPos start(d.Body().First(), 1);
  ASSERT_TRUE(r.BeginIterate(start, true));
  EXPECT_EQ(r.Ranges()->Count(), 7);
  // Nothing reaches a registry that is gone.
  auto paras = std::make_unique<TEditDoc>();
  BuildRanges(*paras);
  auto lone = std::make_unique<TZEQRevision>(&paras->Body());
  lone->Collect();
  lone.reset();
  paras.reset();
}

TEST(Revisions, AnUpdateCollectsAgainAtItsEnd) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  int changed = 0;
  r.OnChanged = [&changed] { ++changed; };
  r.BeginUpdate();
  d.Body().First()->Runs()->ForceDelete(1);  // "new "
  EXPECT_EQ(r.Ranges()->Count(), 0);  // none left pointing at it
  r.Collect();  // nothing while the update runs
  EXPECT_EQ(changed, 0);
  r.Accept(r.Ranges()->GetItems(0));  // no range: nothing
  TZEQLogPos start(d.Body().First(), 1);
  EXPECT_FALSE(r.BeginIterate(start, true));
  r.EndUpdate();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Types(*r.Ranges()).front(), artDelete);
  EXPECT_EQ(r.Ranges()->Count(), 7);
}

// OnChanged hears of collections, not of decisions; a rejection's OnRevDeleted
// comes once the runs have changed, with the decided revision.
TEST(Revisions, NotificationsOfDecisions) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  r.Collect();
  int changed = 0;
  r.OnChanged = [&changed] { ++changed; };
  std::u16string shapesSeen;
  TZEQRevisionType typeSeen = artUnknown;
  int deleted = 0;
  r.OnRevDeleted = [&](TZEQRevisionRange* ARange) {
    ++deleted;
    ASSERT_NE(ARange, nullptr);
    typeSeen = ARange->Revision()->RevType;
    EXPECT_EQ(ARange->FirstRun(), nullptr);
    EXPECT_EQ(ARange->PlainText(), u"");
    shapesSeen = Shapes(d.Body());
  };
  r.Reject(r.Ranges()->GetItems(0));  // the insertion "new "
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(typeSeen, artInsert);
  EXPECT_EQ(shapesSeen, u"keep |old |^|gone |^|mid |^|here |^|fmt//added/removed");  // already gone
  r.Accept(r.Ranges()->GetItems(0));
  r.AcceptAll();
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(deleted, 1);  // accepting tells nothing
  r.Collect();
  EXPECT_EQ(changed, 1);
}

// A move made of runs alone, without range marks: either half decides the other
// (paired by the move's name), also when the halves stand in two paragraphs.
TEST(Revisions, AMoveOfRunsDecidesBothHalves) {
  for (bool accept : {true, false}) {
    for (int32_t half : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (accept ? "accept" : "reject") << " half " << half);
      TEditDoc d;
      TZEQLogPara* p = AddRuns(d.Body(), u"a |gone |b");
      TZEQLogPara* q = AddRuns(d.Body(), u"c |come |d");
      Rev(p->GetItems(1), artMoveFrom, 1, u"ann", u"m1");
      Rev(q->GetItems(1), artMoveTo, 2, u"ann", u"m1");
      TZEQRevision& r = *d.Editor->Revisions();
      r.Collect();
      ASSERT_EQ(r.Ranges()->Count(), 2);
      if (accept) r.Accept(r.Ranges()->GetItems(half));
      else r.Reject(r.Ranges()->GetItems(half));
      EXPECT_EQ(r.Ranges()->Count(), 0);
      EXPECT_EQ(d.Body().PlainText(), accept ? u"a b\r\nc come d" : u"a gone b\r\nc d");
    }
  }
}

// Accepting the deletion of a flow's every paragraph keeps one, empty: no flow
// is left without a paragraph.
TEST(Revisions, AFlowAcceptedEmptyKeepsOneParagraph) {
  for (bool all : {false, true}) {
    TEditDoc d;
    Rev(AddRuns(d.Body(), u"x")->CRFirst(), artDelete, 1);
    Rev(AddRuns(d.Body(), u"y")->CRFirst(), artDelete, 1);
    TZEQRevision& r = *d.Editor->Revisions();
    r.Collect();
    if (all) r.AcceptAll();
    else r.Accept(r.Ranges()->GetItems(0));
    EXPECT_EQ(d.Body().Count(), 1) << all;
    EXPECT_EQ(d.Body().PlainText(), u"") << all;
  }
}

TEST(Revisions, DisabledAuthorsKeepTheirChanges) {
  TEditDoc d;
  BuildRanges(d);
  TZEQRevision& r = *d.Editor->Revisions();
  int changed = 0;
  r.OnChanged = [&changed] { ++changed; };
  r.EnableAuthor(u"bob", false);
  EXPECT_EQ(changed, 2);  // the collection's, then once more
  EXPECT_EQ(r.Ranges()->Count(), 7);
  EXPECT_EQ(r.Authors()->IndexOf(u"bob"), -1);
  r.AcceptAll();
  EXPECT_EQ(Shapes(d.Body()), u"keep new |old |mid here |fmt//added");
  EXPECT_EQ(r.Ranges()->Count(), 0);
  changed = 0;
  r.EnableAuthors(true);
  EXPECT_EQ(changed, 2);  // as for one author
  ASSERT_EQ(r.Ranges()->Count(), 1);
  changed = 0;
  r.EnableAuthor(0, false);  // bob, the only author left
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(r.Ranges()->Count(), 0);
  r.EnableAuthors(true);
  r.RejectAll();
  EXPECT_EQ(d.Body().PlainText(), u"keep new old mid here fmt\r\n\r\nadded");
  r.EnableAuthors(false);
  EXPECT_EQ(r.Ranges()->Count(), 0);
}

// A form field inside the kept half of a move: deciding the move, one range
// or all at once, takes only the move's own marks and keeps the field.
TEST(Revisions, DecidingAMoveKeepsTheMarksOfAFieldInside) {
  struct TCase {
    bool Accept;
    bool All;
  };
  for (const TCase& c : {TCase{true, false}, TCase{true, true}, TCase{false, false}, TCase{false, true}}) {
    SCOPED_TRACE(testing::Message() << (c.Accept ? "accept" : "reject") << (c.All ? " all" : " one"));
    // Accepting keeps the moved-to text, rejecting the moved-away text: the field goes there.
    const TZEQRevisionType kept = c.Accept ? artMoveTo : artMoveFrom;
    const TZEQRevisionType other = c.Accept ? artMoveFrom : artMoveTo;
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"keep ");
    TZEQComplexField* field = p->AppendFormFieldText(nullptr, u"f", 0, u"val");
    p->AppendTextUncond(nullptr, u" tail");
    for (int32_t i = 1; i <= 4; ++i) Rev(p->GetItems(i), kept, 10, u"ann", u"m1");
    MoveMarks(p, 1, 4, kept, u"m1");
    TZEQLogPara* q = AddRuns(d.Body(), u"other");
    Rev(q->GetItems(0), other, 11, u"ann", u"m1");
    MoveMarks(q, 0, 0, other, u"m1");
    ASSERT_EQ(Shapes(d.Body()), u"keep |^|^|^|val|^|^| tail/^|other|^");

    TZEQRevision& r = *d.Editor->Revisions();
    r.Collect();
    if (c.All) {
      if (c.Accept) r.AcceptAll();
      else r.RejectAll();
    } else {
      TZEQRevisionRange* range = r.Ranges()->FindMove(r.Ranges()->GetItems(0));
      ASSERT_NE(range, nullptr);
      if (c.Accept) r.Accept(range);
      else r.Reject(range);
    }
    ASSERT_EQ(Shapes(d.Body()), u"keep |^|^|val|^| tail");  // the field holds its marks
    EXPECT_EQ(d.Body().PlainText(), u"keep val tail");
    EXPECT_EQ(field->Selection()->PlainText(), u"val");
    EXPECT_TRUE(Consistent(p));
  }
}

}  // namespace
