// A paragraph's floating graphics (pictures, text boxes, taking one out),
// the list's watermark and end positions, and the tab stop a tab reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../paras/paradoc.h"
#include "../picture/picture_fixtures.h"
#include "editdoc.h"
#include "model/zeqdocdata.h"
#include "model/zeqdocprops.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

TEST(ParaGraphics, PicturesTextBoxesAndSnatch) {
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"ab");
  TZEQPictures& store = *d.Editor->Pictures();
  TZEQMemoryStream png(picture_test::Png2x2());
  TZEQPicture* picture = store.AddPicture(png, u".png");
  ASSERT_NE(picture, nullptr);

  TZEQGraphicPicture* left = p->AddPicture(picture, true);
  TZEQGraphicPicture* right = p->AddPicture(picture, false);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->FWrap, agow_ParaLeft);
  EXPECT_EQ(right->FWrap, agow_ParaRight);
  EXPECT_EQ(left->Owner(), p);
  EXPECT_EQ(p->AddPicture(nullptr, true), nullptr);

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zeq_paragraphics.png";
  std::ofstream(file, std::ios::binary) << picture_test::Png2x2();
  TZEQGraphicPicture* front = p->AddPicture(zeq::FromUtf8(file.string()));
  std::filesystem::remove(file);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->FWrap, agowInFront);
  EXPECT_EQ(store.Count(), 2);
  const std::filesystem::path gone = std::filesystem::temp_directory_path() / "zeq_paragraphics_gone.png";
  try {
    p->AddPicture(zeq::FromUtf8(gone.string()), false);
    ADD_FAILURE() << "a missing file raises";
  } catch (const zeq::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Can not find picture: " + gone.string());
  }

  TZEQGraphicShape* box = p->AddTextBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->ShapeType(), nullptr);
  EXPECT_EQ(box->ShapeType()->Id(), ZEQTextBoxShapeTypeId);
  ASSERT_EQ(d.Editor->TextBoxes()->Count(), 1);
  TZEQLogDocEditor* sub = d.Editor->TextBoxes()->GetItems(0);
  EXPECT_EQ(sub->TextBox(), box->TextBox());
  EXPECT_EQ(sub->OwnerPara(), p);
  EXPECT_EQ(sub->Paras()->Count(), 1);
  ASSERT_EQ(p->Graphics()->Count(), 4);
  // Only a main editor's flows hold text boxes: in a box it raises, and
  // nothing is added.
  TZEQLogPara* inner = sub->Paras()->GetParas(0);
  EXPECT_THROW(inner->AddTextBox(), zeq::Exception);
  EXPECT_EQ(inner->Graphics(), nullptr);
  EXPECT_EQ(d.Editor->TextBoxes()->Count(), 1);
  // A paragraph of no editor gets none, and nothing is added.
  TParaDoc bare;
  TZEQLogPara* alone = bare.Body->AppendPara();
  try {
    alone->AddTextBox();
    ADD_FAILURE() << "no editor, no text box";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Document can not have sub docs");
  }
  EXPECT_EQ(alone->Graphics(), nullptr);

  std::unique_ptr<TZEQGraphicObj> taken = p->SnatchGraphic(left);
  EXPECT_EQ(taken.get(), left);
  EXPECT_EQ(p->Graphics()->Count(), 3);
  EXPECT_EQ(p->SnatchGraphic(left), nullptr);  // no longer there
  EXPECT_EQ(p->SnatchGraphic(nullptr), nullptr);
  TZEQLogPara* other = AddRuns(d.Body(), u"c");
  other->AddPicture(picture, true);
  std::unique_ptr<TZEQGraphicObj> last = other->SnatchGraphic(other->Graphics()->Items(0));
  EXPECT_NE(last, nullptr);
  EXPECT_EQ(other->Graphics(), nullptr);  // the emptied list is freed
}

TEST(ParaGraphics, WatermarkAndEndsOfTheFlow) {
  TEditDoc d;
  TZEQLogParas& body = d.Body();
  EXPECT_EQ(body.FindWatermark(), nullptr);
  EXPECT_FALSE(body.FirstPos().Assigned());
  EXPECT_FALSE(body.LastPos().Assigned());
  EXPECT_EQ(body._FirstPara(), nullptr);

  TZEQTable* table = body.AddTable(2, 2);
  ASSERT_NE(table, nullptr);
  TZEQLogPara* last = AddRuns(body, u"end");
  TZEQLogParas& cell = *table->GetCells(1, 1)->Paras();
  TZEQLogPara* inCell = cell.GetParas(0);
  auto mark = std::make_unique<TZEQGraphicShape>(nullptr);
  mark->FIsWatermark = true;
  TZEQGraphicShape* watermark = mark.get();
  inCell->AddGraphic(std::make_unique<TZEQGraphicShape>(nullptr));
  inCell->AddGraphic(std::move(mark));
  // The list's own paragraphs are searched, not the cells of its tables.
  EXPECT_EQ(body.FindWatermark(), nullptr);
  EXPECT_EQ(cell.FindWatermark(), watermark);
  auto own = std::make_unique<TZEQGraphicShape>(nullptr);
  own->FIsWatermark = true;
  TZEQGraphicShape* ownMark = own.get();
  last->AddGraphic(std::move(own));
  EXPECT_EQ(body.FindWatermark(), ownMark);

  EXPECT_EQ(body._FirstPara(), table->GetCells(0, 0)->Paras()->GetParas(0));
  EXPECT_EQ(body._LastPara(), last);
  EXPECT_EQ(body.FirstPos().Para(), body._FirstPara());
  EXPECT_EQ(body.FirstPos().CharPos(), 1);
  EXPECT_EQ(body.LastPos().Para(), last);
  EXPECT_EQ(body.LastPos().CharPos(), last->EndOfParaPos());
  body.Delete(body.Count() - 1);
  EXPECT_EQ(body._LastPara(), table->GetCells(1, 1)->Paras()->Last());
}

// The paragraph data layout starts from, in order: the master, in a cell
// the table style's paragraph properties (without them no space before or
// after), the paragraph's own, its numbering level's.
TEST(ParaLayout, SetupParaDataAppliesInOrder) {
  TEditDoc d;
  TZEQPAP* master = d.Editor->MasterPAP();
  master->SpaceBefore = 6;
  master->SpaceAfter = 8;
  master->IndentLeft = 1;
  TZEQLogPara* p = AddRuns(d.Body(), u"a");
  TZEQParaData data;
  p->SetupParaData(data);
  EXPECT_EQ(data.PAP.SpaceBefore, 6);
  EXPECT_EQ(data.PAP.SpaceAfter, 8);
  EXPECT_EQ(data.PAP.IndentLeft, 1);
  p->PAPX()->SetIndentLeft(20);
  p->SetupParaData(data);
  EXPECT_EQ(data.PAP.IndentLeft, 20);

  TZEQTable* t = d.Body().AddTable(1, 1);
  TZEQLogPara* c = t->GetCells(0, 0)->Paras()->GetParas(0);
  c->SetupParaData(data);
  EXPECT_EQ(data.PAP.SpaceBefore, 0);
  EXPECT_EQ(data.PAP.SpaceAfter, 0);
  EXPECT_EQ(data.PAP.IndentLeft, 1);
  TZEQStyle* ts = d.Editor->Styles()->AddTable(u"T", u"T");
  ASSERT_NE(ts->StylePAPX(), nullptr);
  ts->StylePAPX()->SetSpaceAfter(3);
  ts->StylePAPX()->SetIndentLeft(4);
  t->TAPX()->SetStyle(ts);
  c->SetupParaData(data);
  EXPECT_EQ(data.PAP.SpaceBefore, 6);
  EXPECT_EQ(data.PAP.SpaceAfter, 3);
  EXPECT_EQ(data.PAP.IndentLeft, 4);
  c->PAPX()->SetIndentLeft(9);
  c->SetupParaData(data);
  EXPECT_EQ(data.PAP.IndentLeft, 9);  // the paragraph's over the table style's

  TZEQLogPara* n = AddRuns(d.Body(), u"n");
  n->BeginBullet();
  ASSERT_NE(n->PAPX()->Numbering(), nullptr);
  TZEQPAPX* level = n->PAPX()->Numbering()->NumberingPAPX();
  ASSERT_NE(level, nullptr);
  level->SetIndentLeft(33);
  n->PAPX()->SetIndentLeft(5);
  n->SetupParaData(data);
  EXPECT_EQ(data.PAP.IndentLeft, 33);  // the level's over the paragraph's
}

TEST(ParaTabs, MapTab) {
  struct {
    const char* Name;
    int32_t Ppix;
    std::vector<double> Stops;  // the paragraph's own, points
    double Left, Hanging;       // indents, points
    bool FirstTab;
    double Start, Width;        // APixelPos given, the tab's offset
    double Pos;                 // APixelPos returned
    double StopAt;              // the stop's position; -1 the default stop
  } cases[] = {
      // 144 pixels an inch: factor 2.
      {"first own stop past the tab", 144, {36, 72}, 0, 0, false, 5, 50, 72, 36},
      {"second own stop", 144, {36, 72}, 0, 0, false, 0, 100, 144, 72},
      {"past the own stops: defaults", 144, {36}, 0, 0, false, 0, 200, 72 + 2 * 80, -1},
      {"stops from the left indent", 144, {36, 72}, 18, 0, false, 0, 40, 108, 72},
      {"no stops: defaults", 144, {}, 0, 0, false, 0, 79.99, 80, -1},
      {"on a default stop goes one further", 144, {}, 0, 0, false, 0, 80, 160, -1},
      {"first tab to the hanging indent", 144, {}, 36, 18, true, 10, 5, 82, 36},
      {"not the first tab", 144, {}, 36, 18, false, 10, 5, 80, -1},
      {"own stops win over the hanging indent", 144, {50}, 36, 18, true, 10, 5, 28, 50},
      // No resolution: the defaults cannot advance; the last stop stands.
      {"no resolution", 0, {36}, 0, 0, false, 0, 5, 0, 36},
      {"no resolution, no stops", 0, {}, 0, 0, false, 0, 5, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditDoc d;
    TZEQLogPara* p = AddRuns(d.Body(), u"a\tb");
    p->RootData()->PPIX = c.Ppix;
    p->RootData()->DOP->SetTabWidth(40);
    if (!c.Stops.empty()) {
      p->AddTabStops();
      p->TabStops()->Add(c.Stops);
    }
    if (c.Left) p->PAPX()->SetIndentLeft(c.Left);
    if (c.Hanging) p->PAPX()->SetIndentHanging(c.Hanging);
    double pos = c.Start;
    const TZEQTabStop& stop = p->MapTab(pos, c.FirstTab, c.Width);
    EXPECT_NEAR(pos, c.Pos, 1e-9);
    if (c.StopAt < 0)
      EXPECT_EQ(&stop, &p->RootData()->DOP->DefTab());
    else
      EXPECT_DOUBLE_EQ(stop.Position, c.StopAt);
    if (!(c.FirstTab && c.Hanging && c.Stops.empty()))
      EXPECT_NE(p->TabStops(), nullptr);  // a list is added when there is none
  }
  // A paragraph without stops of its own takes its style's.
  TEditDoc d;
  TZEQLogPara* p = AddRuns(d.Body(), u"a\tb");
  p->RootData()->PPIX = 72;
  TZEQStyle* style = d.Editor->Styles()->AddPara(u"Tabbed", u"Tabbed");
  style->StylePAPX()->AddTabStops(p->RootData()->DOP)->Add(std::vector<double>{30});
  p->PAPX()->SetStyle(style);
  double pos = 0;
  EXPECT_DOUBLE_EQ(p->MapTab(pos, false, 10).Position, 30);
  EXPECT_DOUBLE_EQ(pos, 30);
}

}  // namespace
