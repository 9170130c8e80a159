// Effects, geometry, 3-D scenes, style references and hyperlinks as parsed;
// geometry guide values.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing_fixture.h"
#include "schema/drawing/dmlcolor.h"
#include "schema/drawing/dmlgeometry.h"

namespace drawingtest {
namespace {

namespace dc = qmtZEQDrawingCommon;

const dc::TCT_ShapeProperties* SpPr(TDrawingPart& APart, const std::string& ASpPr) {
  const qmtZEQDrawing::TCT_DrwPicture* p = FirstPicture(APart.Load(InlinePicture(ASpPr)));
  return p ? p->FSpPr.get() : nullptr;
}

TEST(Effects, EffectListKeepsItsEffectsInDocumentOrder) {
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(
      part,
      "<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent1\"><a:alpha val=\"40000\"/></a:schemeClr></a:glow>"
      "<a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"0\">"
      "<a:prstClr val=\"black\"><a:alpha val=\"40000\"/></a:prstClr></a:outerShdw>"
      "<a:reflection blurRad=\"6350\" stA=\"52000\" endA=\"300\" endPos=\"35000\" dir=\"5400000\" sy=\"-100000\""
      " algn=\"bl\" rotWithShape=\"0\"/><a:softEdge rad=\"31750\"/></a:effectLst>");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  const dc::TCT_EffectList* e = sp->FEffectProperties->FEffectLst.get();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->FOrder.size(), 4u);
  EXPECT_EQ(e->FOrder[0], e->FGlow.get());
  EXPECT_EQ(e->FOrder[1], e->FOuterShdw.get());
  EXPECT_EQ(e->FOrder[2], e->FReflection.get());
  EXPECT_EQ(e->FOrder[3], e->FSoftEdge.get());
  EXPECT_EQ(e->FGlow->FRad, 63500);
  EXPECT_EQ(e->FGlow->FColorChoice->FA_SchemeClr->FA_EG_ColorTransform->Value(u"alpha"), 40000);
  EXPECT_EQ(e->FOuterShdw->FBlurRad, 50800);
  EXPECT_EQ(e->FOuterShdw->FDir, 2700000);
  EXPECT_EQ(e->FOuterShdw->FAlgn, dc::straTl);
  EXPECT_EQ(e->FOuterShdw->FRotWithShape, 0);
  EXPECT_EQ(e->FOuterShdw->FSx, 100000);  // the schema default
  EXPECT_EQ(e->FOuterShdw->FColorChoice->FA_PrstClr->FVal, dc::stpcvBlack);
  EXPECT_EQ(e->FReflection->FSy, -100000);
  EXPECT_EQ(e->FReflection->FEndPos, 35000);
  EXPECT_EQ(e->FReflection->FFadeDir, 5400000);
  EXPECT_EQ(e->FSoftEdge->FRad, 31750);
}

TEST(Effects, ContainersAndDuotonesKeepDocumentOrderAcrossKinds) {
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(
      part,
      "<a:effectDag type=\"tree\" name=\"root\"><a:blur rad=\"10\"/><a:glow rad=\"20\"><a:srgbClr val=\"FF0000\"/>"
      "</a:glow><a:blur rad=\"30\"/><a:cont type=\"sib\"><a:effect ref=\"root\"/></a:cont>"
      "<a:duotone><a:schemeClr val=\"bg1\"/><a:srgbClr val=\"000000\"/><a:schemeClr val=\"tx1\"/></a:duotone>"
      "<a:xfrm sx=\"50000\" kx=\"-5400001\"/></a:effectDag>");
  const dc::TCT_EffectContainer* c = sp->FEffectProperties->FEffectDag.get();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FType, dc::stectTree);
  EXPECT_EQ(c->FName, u"root");
  ASSERT_EQ(c->FOrder.size(), 6u);
  EXPECT_EQ(c->FOrder[0], c->FBlur->GetItems(0));
  EXPECT_EQ(c->FOrder[1], c->FGlow->GetItems(0));
  EXPECT_EQ(c->FOrder[2], c->FBlur->GetItems(1));
  EXPECT_EQ(c->FBlur->GetItems(1)->FRad, 30);
  EXPECT_EQ(c->FCont->GetItems(0)->FEffect->GetItems(0)->FRef, u"root");
  const dc::TCT_DuotoneEffect* d = c->FDuotone->GetItems(0);
  ASSERT_EQ(d->FOrder.size(), 3u);
  EXPECT_EQ(d->FOrder[0], d->FA_SchemeClr->GetItems(0));
  EXPECT_EQ(d->FOrder[1], d->FA_SrgbClr->GetItems(0));
  EXPECT_EQ(d->FOrder[2], d->FA_SchemeClr->GetItems(1));
  // a skew angle past -90 degrees is reported and left at its default
  const dc::TCT_TransformEffect* x = c->FXfrm->GetItems(0);
  EXPECT_EQ(x->FSx, 50000);
  EXPECT_EQ(x->FKx, 0);
  EXPECT_EQ(part.Messages.size(), 1u);
}

const char* const kCustGeom =
    "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/></a:avLst>"
    "<a:gdLst><a:gd name=\"a\" fmla=\"pin 0 adj 50000\"/><a:gd name=\"x1\" fmla=\"*/ ss a 100000\"/>"
    "<a:gd name=\"x2\" fmla=\"+- r 0 x1\"/><a:gd name=\"y2\" fmla=\"+/ t b 2\"/><a:gd name=\"d\" fmla=\"mod x1 x1 0\"/>"
    "<a:gd name=\"c\" fmla=\"?: x1 l r\"/><a:gd name=\"ang\" fmla=\"at2 1 1\"/></a:gdLst>"
    "<a:ahLst><a:ahPolar gdRefAng=\"ang\" minAng=\"0\" maxAng=\"21599999\"><a:pos x=\"hc\" y=\"vc\"/></a:ahPolar>"
    "<a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"50000\"><a:pos x=\"x1\" y=\"t\"/></a:ahXY></a:ahLst>"
    "<a:cxnLst><a:cxn ang=\"3cd4\"><a:pos x=\"hc\" y=\"t\"/></a:cxn><a:cxn ang=\"0\"><a:pos x=\"r\" y=\"vc\"/></a:cxn>"
    "</a:cxnLst><a:rect l=\"x1\" t=\"t\" r=\"x2\" b=\"b\"/>"
    "<a:pathLst><a:path w=\"21600\" h=\"21600\" fill=\"darken\" extrusionOk=\"0\"><a:moveTo><a:pt x=\"x1\" y=\"t\"/>"
    "</a:moveTo><a:lnTo><a:pt x=\"x2\" y=\"t\"/></a:lnTo><a:arcTo wR=\"x1\" hR=\"x1\" stAng=\"3cd4\" swAng=\"cd4\"/>"
    "<a:quadBezTo><a:pt x=\"r\" y=\"b\"/><a:pt x=\"x2\" y=\"b\"/></a:quadBezTo><a:cubicBezTo><a:pt x=\"l\" y=\"b\"/>"
    "<a:pt x=\"l\" y=\"y2\"/><a:pt x=\"-5\" y=\"2in\"/></a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom>";

TEST(Geometry, CustomGeometryWithGuidesHandlesSitesAndEveryPathCommand) {
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(part, kCustGeom);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  const dc::TCT_CustomGeometry2D* g = sp->FGeometry->FCustGeom.get();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->FGdLst->FGd->Count(), 7);
  EXPECT_EQ(g->FGdLst->FGd->GetItems(1)->FFmla, u"*/ ss a 100000");
  const dc::TCT_AdjustHandleList* ah = g->FAhLst.get();
  ASSERT_EQ(ah->FOrder.size(), 2u);
  EXPECT_EQ(ah->FOrder[0], ah->FAhPolar->GetItems(0));
  EXPECT_EQ(ah->FOrder[1], ah->FAhXY->GetItems(0));
  EXPECT_EQ(ah->FAhPolar->GetItems(0)->FMaxAng.Val1, 21599999);
  EXPECT_EQ(ah->FAhXY->GetItems(0)->FPos->FX.Val2, u"x1");
  ASSERT_EQ(g->FCxnLst->FCxn->Count(), 2);
  EXPECT_EQ(g->FCxnLst->FCxn->GetItems(0)->FAng.Val2, u"3cd4");
  EXPECT_EQ(g->FCxnLst->FCxn->GetItems(1)->FAng.nVal, 0);
  EXPECT_EQ(g->FRect->FR.Val2, u"x2");
  const dc::TCT_Path2D* path = g->FPathLst->FPath->GetItems(0);
  EXPECT_EQ(path->FW, 21600);
  EXPECT_EQ(path->FFill, dc::stpfmDarken);
  EXPECT_EQ(path->FExtrusionOk, 0);
  EXPECT_EQ(path->FStroke, 1);
  ASSERT_EQ(path->FOrder.size(), 6u);
  EXPECT_EQ(path->FOrder[0], path->FMoveTo->GetItems(0));
  EXPECT_EQ(path->FOrder[1], path->FLnTo->GetItems(0));
  EXPECT_EQ(path->FOrder[2], path->FArcTo->GetItems(0));
  EXPECT_EQ(path->FOrder[3], path->FQuadBezTo->GetItems(0));
  EXPECT_EQ(path->FOrder[4], path->FCubicBezTo->GetItems(0));
  EXPECT_EQ(path->FOrder[5], path->FClose->GetItems(0));
  EXPECT_EQ(path->FArcTo->GetItems(0)->FSwAng.Val2, u"cd4");
  const dc::TCT_Path2DCubicBezierTo* cubic = path->FCubicBezTo->GetItems(0);
  ASSERT_EQ(cubic->FPt->Count(), 3);
  EXPECT_EQ(cubic->FPt->GetItems(2)->FX.Val1, -5);
  EXPECT_EQ(cubic->FPt->GetItems(2)->FY.Val1, 1828800);

  // guide values over a 200000 x 100000 shape
  dc::TGeomGuideValues v(200000, 100000, &part);
  v.Evaluate(g->FAvLst.get());
  v.Evaluate(g->FGdLst.get());
  EXPECT_EQ(v.Value(u"a"), 25000);
  EXPECT_EQ(v.Value(u"x1"), 25000);  // ss = 100000
  EXPECT_EQ(v.Value(u"x2"), 175000);
  EXPECT_EQ(v.Value(u"y2"), 50000);
  EXPECT_NEAR(*v.Value(u"d"), 25000 * std::sqrt(2.0), 1e-6);
  EXPECT_EQ(v.Value(u"c"), 0);
  EXPECT_NEAR(*v.Value(u"ang"), 2700000, 1e-6);
  EXPECT_EQ(v.Resolve(path->FLnTo->GetItems(0)->FPt->FX), 175000);
  EXPECT_EQ(v.Resolve(g->FCxnLst->FCxn->GetItems(0)->FAng), 16200000);
  EXPECT_TRUE(part.Messages.empty());
}

TEST(Geometry, BadFormulasGiveZeroAndAReport) {
  struct TCase {
    const char* Fmla;
    bool Ok;
    double Value;
  };
  const TCase cases[] = {
      {"val 7", true, 7},
      {"*/ w 3 0", false, 0},        // divides by zero
      {"+/ 1 1 0", false, 0},
      {"sqrt -4", false, 0},
      {"val self", false, 0},        // itself
      {"val later", false, 0},       // a guide after it
      {"+- nosuch 1 1", false, 0},
      {"*/ 1000000000000 1000000000000 1", false, 0},  // past the guide range
      {"*/ 1 2", false, 0},          // too few operands
      {"val 1 2", false, 0},         // too many
      {"frob 1", false, 0},
      {"", false, 0},
      {"cos 100 10800000", true, -100},
      {"sat2 10 1 0", true, 0},
      {"tan 100 0", true, 0},
      {"min -3 4", true, -3},
      {"abs -3", true, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fmla);
    TDrawingPart part;
    const dc::TCT_ShapeProperties* sp = SpPr(
        part, std::string("<a:custGeom><a:gdLst><a:gd name=\"self\" fmla=\"") + c.Fmla +
                  "\"/><a:gd name=\"later\" fmla=\"val 1\"/></a:gdLst></a:custGeom>");
    dc::TGeomGuideValues v(100, 100, &part);
    v.Evaluate(sp->FGeometry->FCustGeom->FGdLst.get());
    ASSERT_TRUE(v.Value(u"self"));
    EXPECT_NEAR(*v.Value(u"self"), c.Value, 1e-9);
    EXPECT_EQ(part.Messages.size(), c.Ok ? 0u : 1u);
  }
}

// The paths, commands, points, handles and sites of one custom geometry
// count against one cap, whatever list holds them; the next geometry
// starts anew.
TEST(Geometry, OneCapCountsEveryPathOfAGeometry) {
  const int cap = int(zeq::Limits::MaxPathCommands), closes = 40000;
  std::string path = "<a:path>";
  for (int i = 0; i < closes; ++i) path += "<a:close/>";
  path += "</a:path>";
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(part, "<a:custGeom><a:pathLst>" + path + path + "</a:pathLst></a:custGeom>");
  const dc::TCT_Path2DList* paths = sp->FGeometry->FCustGeom->FPathLst.get();
  ASSERT_EQ(paths->FPath->Count(), 2);
  EXPECT_EQ(paths->FPath->GetItems(0)->FClose->Count(), closes);
  EXPECT_EQ(paths->FPath->GetItems(1)->FClose->Count(), cap - closes - 2);
  EXPECT_EQ(part.Messages.size(), size_t(2 * (closes + 1) - cap));
  EXPECT_EQ(part.Messages.back(), "close");

  part.Messages.clear();
  part.Load(InlinePicture("<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
                          "<a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/><a:pt x=\"3\" y=\"3\"/>"
                          "</a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom>"));
  EXPECT_TRUE(part.Messages.empty());
}

// All geometries of a part share one budget of items: a part just at it
// keeps them all; one more path is reported and left out.
TEST(Geometry, GeometriesOfAPartShareOneBudget) {
  const int perGeometry = int(zeq::Limits::MaxPathCommands);
  const int geometries = int(zeq::Limits::MaxGeometryItems) / perGeometry;
  std::string full = "<a:custGeom><a:pathLst><a:path>";
  for (int i = 1; i < perGeometry; ++i) full += "<a:close/>";
  full += "</a:path></a:pathLst></a:custGeom>";
  TDrawingPart part;
  for (int g = 0; g < geometries; ++g) part.Load(InlinePicture(full));
  EXPECT_TRUE(part.Messages.empty());
  const dc::TCT_ShapeProperties* sp =
      SpPr(part, "<a:custGeom><a:pathLst><a:path><a:close/></a:path></a:pathLst></a:custGeom>");
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(part.Messages, std::vector<std::string>{"path"});
}

TEST(Geometry, GuideListsAreCapped) {
  std::string gds;
  const int n = int(zeq::Limits::MaxGeometryGuides) + 3;
  for (int i = 0; i < n; ++i) gds += "<a:gd name=\"g\" fmla=\"+- g 1 0\"/>";
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(part, "<a:custGeom><a:gdLst>" + gds + "</a:gdLst></a:custGeom>");
  const dc::TCT_GeomGuideList* list = sp->FGeometry->FCustGeom->FGdLst.get();
  EXPECT_EQ(list->FGd->Count(), int(zeq::Limits::MaxGeometryGuides));
  EXPECT_EQ(part.Messages.size(), 3u);
  dc::TGeomGuideValues v(0, 0, nullptr);
  v.Evaluate(list);
  // the first refers to itself: 0, then each adds one
  EXPECT_EQ(v.Value(u"g"), double(zeq::Limits::MaxGeometryGuides) - 1);
}

TEST(Geometry, EveryPresetShapeNameRoundTrips) {
  const dc::TEnumInfo& shapes = dc::kEnumInfos[size_t(dc::TEnumKind::kShapeType)];
  ASSERT_EQ(shapes.Values.size(), 187u);
  std::string all;
  for (std::u16string_view name : shapes.Values)
    all += InlinePicture("<a:prstGeom prst=\"" + zeq::ToUtf8(name) + "\"><a:avLst/></a:prstGeom>");
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(all);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  ASSERT_EQ(d->FOrder.size(), 187u);
  for (size_t i = 0; i < d->FOrder.size(); ++i) {
    auto* in = static_cast<const qmtZEQWordDrawing::TCT_Inline*>(d->FOrder[i]);
    const dc::TCT_PresetGeometry2D* g =
        in->FGraphic->FGraphicData->FPics->GetItems(0)->FSpPr->FGeometry->FPrstGeom.get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(size_t(g->FPrst), i);
    EXPECT_EQ(dc::EnumValue(g->FPrst), shapes.Values[i]);
  }
}

TEST(Scene3D, CameraLightRigAndShape) {
  TDrawingPart part;
  const dc::TCT_ShapeProperties* sp = SpPr(
      part,
      "<a:scene3d><a:camera prst=\"perspectiveRelaxedModerately\" fov=\"5400000\" zoom=\"90%\"><a:rot lat=\"19800000\""
      " lon=\"0\" rev=\"0\"/></a:camera><a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/>"
      "</a:lightRig><a:backdrop><a:anchor x=\"0\" y=\"0\" z=\"-210000\"/><a:norm dx=\"0\" dy=\"0\" dz=\"914400\"/>"
      "<a:up dx=\"0\" dy=\"914400\" dz=\"0\"/></a:backdrop></a:scene3d>"
      "<a:sp3d z=\"12700\" extrusionH=\"76200\" prstMaterial=\"metal\"><a:bevelT w=\"139700\" prst=\"cross\"/>"
      "<a:extrusionClr><a:srgbClr val=\"00FF00\"/></a:extrusionClr></a:sp3d>");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  const dc::TCT_Scene3D* s = sp->FScene3d.get();
  EXPECT_EQ(s->FCamera->FPrst, dc::stpctPerspectiveRelaxedModerately);
  EXPECT_EQ(s->FCamera->FFov, 5400000);
  EXPECT_EQ(s->FCamera->FZoom, 90000);
  EXPECT_EQ(s->FCamera->FRot->FLat, 19800000);
  EXPECT_EQ(s->FLightRig->FRig, dc::stlrtThreePt);
  EXPECT_EQ(s->FLightRig->FDir, dc::stlrdT);
  EXPECT_EQ(s->FLightRig->FRot->FRev, 1200000);
  EXPECT_EQ(s->FBackdrop->FAnchor->FZ, -210000);
  EXPECT_EQ(s->FBackdrop->FUp->FDy, 914400);
  const dc::TCT_Shape3D* s3 = sp->FSp3d.get();
  EXPECT_EQ(s3->FPrstMaterial, dc::stpmtMetal);
  EXPECT_EQ(s3->FBevelT->FPrst, dc::stbptCross);
  EXPECT_EQ(s3->FBevelT->FH, 76200);  // the schema default
  EXPECT_EQ(s3->FBevelB, nullptr);
  EXPECT_EQ(s3->FExtrusionClr->FA_EG_ColorChoice->FA_SrgbClr->FVal, 0x00FF00);
}

TEST(StyleAndLinks, StyleReferencesWithTheirColoursAndAHyperlinkOnAPicture) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(
      "<wp:inline><wp:docPr id=\"1\" name=\"P\"><a:hlinkClick r:id=\"rId8\" tooltip=\"Go\" history=\"0\"/></wp:docPr>"
      "<a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"><a:hlinkHover r:id=\"rId9\""
      " action=\"ppaction://noaction\"><a:snd r:embed=\"rId10\" name=\"click.wav\"/></a:hlinkHover></pic:cNvPr>"
      "</pic:nvPicPr><pic:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"
      "</a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
      "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
      "</pic:style></pic:pic></a:graphicData></a:graphic></wp:inline>");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  auto* in = static_cast<const qmtZEQWordDrawing::TCT_Inline*>(d->FOrder[0]);
  const dc::TCT_Hyperlink* click = in->FDocPr->FA_HlinkClick.get();
  EXPECT_EQ(click->FR_Id, u"rId8");
  EXPECT_EQ(click->FTooltip, u"Go");
  EXPECT_EQ(click->FHistory, 0);
  const qmtZEQDrawing::TCT_DrwPicture* p = FirstPicture(d);
  const dc::TCT_Hyperlink* hover = p->FNvPicPr->FCNvPr->FA_HlinkHover.get();
  EXPECT_EQ(hover->FR_Id, u"rId9");
  EXPECT_EQ(hover->FAction, u"ppaction://noaction");
  EXPECT_EQ(hover->FSnd->FR_Embed, u"rId10");
  const dc::TCT_ShapeStyle* st = p->FStyle.get();
  EXPECT_EQ(st->FLnRef->FIdx, 2);
  EXPECT_EQ(st->FLnRef->FColorChoice->FA_SchemeClr->FA_EG_ColorTransform->Value(u"shade"), 50000);
  EXPECT_EQ(st->FFillRef->FIdx, 1);
  EXPECT_EQ(st->FEffectRef->FIdx, 0);
  EXPECT_EQ(st->FFontRef->FIdx, dc::stfciMinor);
  EXPECT_EQ(st->FFontRef->FColorChoice->FA_SchemeClr->FVal, dc::stscvLt1);
}

}  // namespace
}  // namespace drawingtest
