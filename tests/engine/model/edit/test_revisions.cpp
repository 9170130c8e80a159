#include <gtest/gtest.h>

#include <string>

#include "editdoc.h"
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
