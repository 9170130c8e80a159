// Children built into the classes that write theirs in document order (a
// drawing's anchors and inlines, graphicData's pictures, a path's commands,
// a duotone's colours) are saved where they were built: after what was read,
// in the order they were added; the builders of one item answer as named.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/zeqstream.h"
#include "../wmlblock/wmlblock_fixture.h"
#include "drawing_fixture.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlvalues.h"
#include "schema/drawing/dmlpicture.gen.h"
#include "schema/drawing/dmlword.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"

namespace {

using drawingtest::TDrawingPart;
using qmtZEQDrawingCommon::TCT_Path2D;
using qmtZEQWordDrawing::TCT_Inline;

const std::string kPicUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// The attributes the schema requires of wp:anchor, as a built one writes them.
const std::string kAnchorRequired =
    "relativeHeight=\"0\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"0\" allowOverlap=\"0\"";

// AObject saved as the element AName.
std::string Saved(qmtZEQCommon::TQMTBase& AObject, std::string_view AName) {
  return wmlblocktest::Written(AObject, zeq::FromUtf8(AName));
}

TCT_Inline* FirstInline(TCT_WordDrawing* ADrawing) { return ADrawing->FInlines->GetItems(0); }

qmtZEQDrawing::TCT_GraphicalObjectData* GraphicData(TCT_Inline* AInline) {
  return AInline->FGraphic->FGraphicData.get();
}

struct TCase {
  const char* Name;
  std::string Read;                             // the w:drawing's content read first
  std::function<void(TCT_WordDrawing*)> Build;  // then built
  std::string Expected;                         // the drawing saved
};

TEST(DrawingBuilt, BuiltChildrenAreSavedWhereBuilt) {
  const std::string inline1 = "<wp:inline><wp:extent cx=\"1\" cy=\"1\"/></wp:inline>";
  const TCase cases[] = {
      {"an inline built into an empty drawing", "",
       [](TCT_WordDrawing* d) {
         auto* e = d->Create_Inlines()->Add()->Create_Extent();
         e->SetCx(10);
         e->SetCy(20);
       },
       "<w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"20\"/></wp:inline></w:drawing>"},
      {"an empty inline built: written all the same", "", [](TCT_WordDrawing* d) { d->Create_Inline(); },
       "<w:drawing><wp:inline/></w:drawing>"},
      {"a second inline beside a read one", inline1,
       [](TCT_WordDrawing* d) { d->Create_Inlines()->Add()->Create_Extent()->SetCx(2); },
       "<w:drawing>" + inline1 + "<wp:inline><wp:extent cx=\"2\" cy=\"0\"/></wp:inline></w:drawing>"},
      {"Create_Inline gives the inline there is", inline1,
       [](TCT_WordDrawing* d) { d->Create_Inline()->SetDistT(5); },
       "<w:drawing><wp:inline distT=\"5\"><wp:extent cx=\"1\" cy=\"1\"/></wp:inline></w:drawing>"},
      {"Create_Anchor: a new anchor each call, after the inline", inline1,
       [](TCT_WordDrawing* d) {
         d->Create_Anchor()->SetDistT(1);
         d->Create_Anchor()->SetDistT(2);
       },
       inline1 + "<wp:anchor distT=\"1\" " + kAnchorRequired + "/><wp:anchor distT=\"2\" " + kAnchorRequired +
           "/></w:drawing>"},
      {"an anchor built, then an inline: in that order", "",
       [](TCT_WordDrawing* d) {
         d->Create_Anchors()->Add();
         d->Create_Inlines()->Add();
       },
       "<w:drawing><wp:anchor " + kAnchorRequired + "/><wp:inline/></w:drawing>"},
      {"Create_Anchors anew: the anchors there were go, from the save too",
       "<wp:anchor distT=\"7\"/>" + inline1,
       [](TCT_WordDrawing* d) { d->Create_Anchors()->Add()->SetDistB(3); },
       "<w:drawing>" + inline1 + "<wp:anchor distB=\"3\" " + kAnchorRequired + "/></w:drawing>"},
      {"an item deleted leaves the save", inline1 + inline1,
       [](TCT_WordDrawing* d) {
         d->FInlines->Delete(0);
         d->Create_Inlines()->Add();
       },
       "<w:drawing>" + inline1 + "<wp:inline/></w:drawing>"},
      {"a list cleared: its items leave the save", inline1 + "<wp:anchor distT=\"7\"/>" + inline1,
       [](TCT_WordDrawing* d) {
         d->FInlines->Clear();
         d->Create_Inlines()->Add()->SetDistB(4);
       },
       "<w:drawing><wp:anchor distT=\"7\" " + kAnchorRequired + "/><wp:inline distB=\"4\"/></w:drawing>"},
      {"a picture built into a read graphicData",
       "<wp:inline><a:graphic><a:graphicData uri=\"" + kPicUri + "\"/></a:graphic></wp:inline>",
       [](TCT_WordDrawing* d) {
         GraphicData(FirstInline(d))->Create_Pics()->Add()->Create_BlipFill()->Create_Blip()->SetR_Embed(u"rId3");
       },
       "<w:drawing><wp:inline><a:graphic><a:graphicData uri=\"" + kPicUri +
           "\"><pic:pic><pic:blipFill><a:blip r:embed=\"rId3\"/></pic:blipFill></pic:pic></a:graphicData>"
           "</a:graphic></wp:inline></w:drawing>"},
      {"a picture built after a kept element of graphicData",
       "<wp:inline><a:graphic><a:graphicData uri=\"u\"><x99:k/></a:graphicData></a:graphic></wp:inline>",
       [](TCT_WordDrawing* d) { GraphicData(FirstInline(d))->Create_Pics()->Add(); },
       "<a:graphicData uri=\"u\"><x99:k/><pic:pic/></a:graphicData>"},
  };
  for (const TCase& c : cases) {
    TDrawingPart part;
    TCT_WordDrawing* d = part.Load(c.Read);
    ASSERT_NE(d, nullptr) << c.Name;
    c.Build(d);
    const std::string saved = Saved(*d, "w:drawing");
    EXPECT_NE(saved.find(c.Expected), std::string::npos) << c.Name << "\n" << saved;
  }
}

// A path's commands in the order they were built, across the lists that hold them.
TEST(DrawingBuilt, PathCommandsInBuildOrder) {
  TCT_Path2D path(nullptr);
  path.SetW(0);  // set at its initial value: written
  auto point = [](qmtZEQDrawingCommon::TCT_AdjPoint2D* APoint, int AX) {
    qmtZEQDrawingCommon::ParseAdjCoordinate(std::u16string(1, char16_t(u'0' + AX)), APoint->FX);
    qmtZEQDrawingCommon::ParseAdjCoordinate(u"0", APoint->FY);
  };
  point(path.Create_MoveTo()->Add()->Create_A_Pt(), 1);
  point(path.Create_LnTo()->Add()->Create_A_Pt(), 2);
  path.Create_Close()->Add();
  point(path.FMoveTo->Add()->Create_A_Pt(), 3);
  auto* points = path.Create_CubicBezTo()->Add()->Create_Pt();
  for (int x : {4, 5, 6}) point(points->Add(), x);
  EXPECT_EQ(Saved(path, "a:path"),
            "<a:path w=\"0\"><a:moveTo><a:pt x=\"1\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"2\" y=\"0\"/></a:lnTo>"
            "<a:close/><a:moveTo><a:pt x=\"3\" y=\"0\"/></a:moveTo><a:cubicBezTo><a:pt x=\"4\" y=\"0\"/>"
            "<a:pt x=\"5\" y=\"0\"/><a:pt x=\"6\" y=\"0\"/></a:cubicBezTo></a:path>");
}

// A duotone's two colours in the order built, of two kinds.
TEST(DrawingBuilt, DuotoneColoursInBuildOrder) {
  qmtZEQDrawingCommon::TCT_DuotoneEffect duotone(nullptr);
  duotone.Create_A_SchemeClr()->Add()->SetVal(qmtZEQDrawingCommon::stscvBg1);
  duotone.Create_A_SrgbClr()->Add()->SetVal(0x00FF00);
  EXPECT_EQ(Saved(duotone, "a:duotone"),
            "<a:duotone><a:schemeClr val=\"bg1\"/><a:srgbClr val=\"00FF00\"/></a:duotone>");
}

// The colour choice's builders under their names: each frees the other
// choices; one there is comes back unchanged.
TEST(DrawingBuilt, ColourChoiceBuilders) {
  using namespace qmtZEQDrawingCommon;
  struct TColourCase {
    const char* Name;
    std::function<void(TEG_ColorChoice&)> Build;
    std::string Expected;
  };
  const TColourCase cases[] = {
      {"scRGB", [](TEG_ColorChoice& c) { c.Create_ScrgbClr()->SetR(0); }, "<a:scrgbClr r=\"0\""},
      {"sRGB", [](TEG_ColorChoice& c) { c.Create_SrgbClr()->SetVal(0); }, "<a:srgbClr val=\"000000\"/>"},
      {"HSL", [](TEG_ColorChoice& c) { c.Create_HslClr()->SetHue(0); }, "<a:hslClr hue=\"0\""},
      {"system", [](TEG_ColorChoice& c) { c.Create_SysClr()->SetVal(stscvWindow); }, "<a:sysClr val=\"window\""},
      {"scheme after sRGB", [](TEG_ColorChoice& c) {
         c.Create_SrgbClr()->SetVal(0xFF0000);
         c.Create_SchemeClr()->SetVal(stscvBg1);
       }, "<a:fgClr><a:schemeClr val=\"bg1\"/></a:fgClr>"},
      {"preset, built twice", [](TEG_ColorChoice& c) {
         c.Create_PrstClr()->SetVal(stpcvRed);
         c.Create_PrstClr();
       }, "<a:fgClr><a:prstClr val=\"red\"/></a:fgClr>"},
  };
  for (const TColourCase& c : cases) {
    qmtZEQDrawingCommon::TCT_Color colour(nullptr);
    c.Build(*colour.FA_EG_ColorChoice);
    const std::string saved = Saved(colour, "a:fgClr");
    EXPECT_NE(saved.find(c.Expected), std::string::npos) << c.Name << "\n" << saved;
  }
}

// A once-only child built again takes the place of the one it replaces (an
// effect list's effects stand in the schema's order).
TEST(DrawingBuilt, RebuiltChildKeepsItsPlace) {
  qmtZEQDrawingCommon::TCT_EffectList effects(nullptr);
  effects.Create_Blur();
  effects.Create_Glow();
  effects.Create_Blur()->SetRad(5);
  EXPECT_EQ(Saved(effects, "a:effectLst"), "<a:effectLst><a:blur rad=\"5\"/><a:glow/></a:effectLst>");
  EXPECT_EQ(effects.FOrder.size(), 2u);
}

}  // namespace
