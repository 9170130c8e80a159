// Word drawings, pictures, colours, fills and lines as parsed.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing_fixture.h"
#include "schema/drawing/dmlcolor.h"
#include "schema/drawing/dmlvalues.h"

namespace drawingtest {
namespace {

namespace dc = qmtZEQDrawingCommon;
namespace wd = qmtZEQWordDrawing;

// An anchored picture as Word writes it.
const char* const kAnchored =
    "<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"251659264\""
    " behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\" wp14:anchorId=\"3A1F2B4C\" wp14:editId=\"1\">"
    "<wp:simplePos x=\"0\" y=\"0\"/>"
    "<wp:positionH relativeFrom=\"column\"><wp:posOffset>-12700</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"paragraph\"><wp:align>center</wp:align></wp:positionV>"
    "<wp:extent cx=\"2743200\" cy=\"1828800\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
    "<wp:wrapSquare wrapText=\"largest\"/>"
    "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"a cat\"/>"
    "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
    "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"cat.png\"/><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\""
    " noChangeArrowheads=\"1\"/></pic:cNvPicPr></pic:nvPicPr>"
    "<pic:blipFill><a:blip r:embed=\"rId5\" cstate=\"print\"><a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\">"
    "<a14:useLocalDpi val=\"0\"/></a:ext></a:extLst></a:blip><a:srcRect l=\"10000\" t=\"5000\" r=\"2500\" b=\"-5000\"/>"
    "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
    "<pic:spPr bwMode=\"auto\"><a:xfrm rot=\"5400000\" flipV=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2743200\" cy=\"1828800\"/>"
    "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/>"
    "<a:ln w=\"12700\" cmpd=\"dbl\"><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr>"
    "</a:solidFill><a:prstDash val=\"dash\"/><a:headEnd/><a:tailEnd w=\"med\"/></a:ln></pic:spPr></pic:pic>"
    "</a:graphicData></a:graphic></wp:anchor>";

TEST(Drawing, AnchoredPictureAsWordWritesIt) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(kAnchored);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  ASSERT_EQ(d->FOrder.size(), 1u);
  const auto* a = dynamic_cast<const wd::TCT_Anchor*>(d->FOrder[0]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FDistL, 114300);
  EXPECT_EQ(a->FRelativeHeight, 251659264);
  EXPECT_EQ(a->FBehindDoc, 1);
  EXPECT_EQ(a->FLocked, 0);
  EXPECT_EQ(a->FHidden, dc::kUnsetBool);
  ASSERT_TRUE(a->FPositionH && a->FPositionH->FPosOffset);
  EXPECT_EQ(a->FPositionH->FRelativeFrom, dc::strfhColumn);
  EXPECT_EQ(a->FPositionH->FPosOffset->FValue, -12700);
  EXPECT_EQ(a->FPositionH->FAlign, nullptr);
  ASSERT_TRUE(a->FPositionV && a->FPositionV->FAlign);
  EXPECT_EQ(a->FPositionV->FRelativeFrom, dc::strfvParagraph);
  EXPECT_EQ(a->FPositionV->FAlign->FValue, dc::stavCenter);
  EXPECT_EQ(a->FExtent->FCx, 2743200);
  ASSERT_NE(a->FEG_WrapType->FWrapSquare, nullptr);
  EXPECT_EQ(a->FEG_WrapType->FWrapSquare->FWrapText, dc::stwtLargest);
  EXPECT_EQ(a->FDocPr->FDescr, u"a cat");
  EXPECT_EQ(a->FCNvGraphicFramePr->FGraphicFrameLocks->FNoChangeAspect, 1);

  const qmtZEQDrawing::TCT_DrwPicture* p = FirstPicture(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->FNvPicPr->FCNvPr->FName, u"cat.png");
  EXPECT_EQ(p->FNvPicPr->FCNvPicPr->FA_PicLocks->FNoChangeArrowheads, 1);
  const dc::TCT_Blip* blip = p->FBlipFill->FBlip.get();
  EXPECT_EQ(blip->FR_Embed, u"rId5");
  EXPECT_EQ(blip->FCstate, dc::stbcPrint);
  ASSERT_TRUE(blip->FA_ExtLst && blip->FA_ExtLst->FA_Ext);
  EXPECT_EQ(blip->FA_ExtLst->FA_Ext->GetItems(0)->FUri, u"{28A0092B-C50C-407E-A947-70E740481C1C}");
  const dc::TCT_RelativeRect* crop = p->FBlipFill->FSrcRect.get();
  EXPECT_EQ(crop->FL, 10000);
  EXPECT_EQ(crop->FB, -5000);
  EXPECT_NE(p->FBlipFill->FStretch->FFillRect, nullptr);

  const dc::TCT_ShapeProperties* sp = p->FSpPr.get();
  EXPECT_EQ(sp->FBwMode, dc::stbwmAuto);
  EXPECT_EQ(sp->FXfrm->FRot, 5400000);
  EXPECT_EQ(sp->FXfrm->FFlipV, 1);
  EXPECT_EQ(sp->FXfrm->FFlipH, 0);
  EXPECT_EQ(sp->FXfrm->FA_Ext->FCy, 1828800);
  EXPECT_EQ(sp->FGeometry->FPrstGeom->FPrst, dc::ststRect);
  EXPECT_NE(sp->FFillProperties->FNoFill, nullptr);
  const dc::TCT_LineProperties* ln = sp->FLn.get();
  EXPECT_EQ(ln->FW, 12700);
  EXPECT_EQ(ln->FCmpd, dc::stclDbl);
  EXPECT_EQ(ln->FPrstDash->FVal, dc::stpldvDash);
  // headEnd is a line end, not a bevel join; tailEnd's w is its own
  EXPECT_NE(ln->FHeadEnd, nullptr);
  EXPECT_EQ(ln->FBevel, nullptr);
  EXPECT_EQ(ln->FTailEnd->FW, dc::stlewMed);
  const dc::TCT_SchemeColor* c = ln->FSolidFill->FColorChoice->FA_SchemeClr.get();
  EXPECT_EQ(c->FVal, dc::stscvAccent1);
  EXPECT_EQ(c->FA_EG_ColorTransform->GetAsDouble(u"lumMod"), 75000.0);
}

TEST(Drawing, UnknownContentIsSkippedWithItsSubtree) {
  TDrawingPart part;
  // an unknown child's attributes and children never reach its parent
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "<a:ln w=\"12700\"><x99:foo w=\"99\" cmpd=\"tri\"><a:prstDash val=\"dot\"/></x99:foo></a:ln>"));
  const dc::TCT_LineProperties* ln = FirstPicture(d)->FSpPr->FLn.get();
  EXPECT_EQ(ln->FW, 12700);
  EXPECT_EQ(ln->FCmpd, dc::TST_CompoundLine(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(ln->FPrstDash, nullptr);
  EXPECT_EQ(part.Messages, std::vector<std::string>{"foo"});
}

TEST(Drawing, BlipKeepsItsOwnEmbedOverAnExtensionsInnerOne) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "", "", "<a:blip r:embed=\"rId7\"><a:extLst><a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\">"
              "<a14:imgProps><a14:imgLayer r:embed=\"rId9\"/></a14:imgProps></a:ext></a:extLst></a:blip>"));
  EXPECT_EQ(FirstPicture(d)->FBlipFill->FBlip->FR_Embed, u"rId7");
  EXPECT_TRUE(part.Messages.empty());
}

TEST(Drawing, EveryObjectOfADrawingIsKeptInOrder) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture("") + kAnchored + InlinePicture(""));
  ASSERT_EQ(d->FOrder.size(), 3u);
  EXPECT_NE(dynamic_cast<const wd::TCT_Inline*>(d->FOrder[0]), nullptr);
  EXPECT_NE(dynamic_cast<const wd::TCT_Anchor*>(d->FOrder[1]), nullptr);
  EXPECT_NE(dynamic_cast<const wd::TCT_Inline*>(d->FOrder[2]), nullptr);
  EXPECT_EQ(d->FInlines->Count(), 2);
}

TEST(Drawing, ValuesOutsideTheirTypeAreReportedAndLeftUnset) {
  struct TCase {
    const char* Attrs;
    int64_t Cx, Cy;
    size_t Reports;
  };
  const TCase cases[] = {
      {"cx=\"27273042316900\" cy=\"1\"", 27273042316900, 1, 0},  // 64-bit, not wrapped
      {"cx=\"27273042316901\" cy=\"1\"", dc::kUnsetLong, 1, 1},  // past ST_PositiveCoordinate
      {"cx=\"-5\" cy=\"9223372036854775808\"", dc::kUnsetLong, dc::kUnsetLong, 2},
      {"cx=\"1in\" cy=\"2.5cm\"", 914400, 900000, 0},
      {"cx=\"12abc\" cy=\"\"", dc::kUnsetLong, dc::kUnsetLong, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Attrs);
    TDrawingPart part;
    const TCT_WordDrawing* d = part.Load(std::string("<wp:inline><wp:extent ") + c.Attrs + "/></wp:inline>");
    const wd::TCT_PositiveSize2D* e = d->FInlines->GetItems(0)->FExtent.get();
    EXPECT_EQ(e->FCx, c.Cx);
    EXPECT_EQ(e->FCy, c.Cy);
    EXPECT_EQ(part.Messages.size(), c.Reports);
  }
}

TEST(Drawing, EnumerationValuesAreLookedUpInTheirOwnList) {
  struct TCase {
    const char* Xml;
    uint16_t Val;
    size_t Reports;
  };
  // scheme and system colours share the prefix "stscv"; neither list takes
  // the other's values, and an unknown value never ends the load
  const TCase cases[] = {
      {"<a:schemeClr val=\"accent1\"/>", dc::stscvAccent1, 0},
      {"<a:schemeClr val=\"ACCENT1\"/>", dc::stscvAccent1, 0},
      {"<a:schemeClr val=\"windowText\"/>", qmtZEQDOCX::kUnsetEnum, 1},
      {"<a:schemeClr val=\"bg9\"/>", qmtZEQDOCX::kUnsetEnum, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TDrawingPart part;
    const TCT_WordDrawing* d =
        part.Load(InlinePicture(std::string("<a:solidFill>") + c.Xml + "</a:solidFill><a:prstGeom prst=\"auto\"/>"));
    const dc::TCT_ShapeProperties* sp = FirstPicture(d)->FSpPr.get();
    EXPECT_EQ(sp->FFillProperties->FSolidFill->FColorChoice->FA_SchemeClr->FVal, c.Val);
    // "auto" is a value of other lists sharing the prefix "stst", not a shape type
    EXPECT_EQ(sp->FGeometry->FPrstGeom->FPrst, dc::TST_ShapeType(qmtZEQDOCX::kUnsetEnum));
    EXPECT_EQ(part.Messages.size(), c.Reports + 1);
  }
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kSystemColorVal, u"windowText"), 8);
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kSchemeColorVal, u"windowText"), -1);
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kBlackWhiteMode, u"gray"), 2);
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kPresetPatternVal, u"zigZag"), 53);
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kShapeType, u"chartPlus"), 186);
  EXPECT_EQ(dc::FindDrawingMLEnum(dc::TEnumKind::kFontCollectionIndex, u"none"), 2);
  EXPECT_EQ(dc::DrawingMLEnumName(dc::TEnumKind::kSchemeColorVal, 0), u"stscvBg1");
}

TEST(Drawing, RegistryHoldsTheSchemasLists) {
  auto size = [](dc::TEnumKind k) { return dc::kEnumInfos[size_t(k)].Values.size(); };
  EXPECT_EQ(size(dc::TEnumKind::kPresetPatternVal), 54u);
  EXPECT_EQ(size(dc::TEnumKind::kShapeType), 187u);
  EXPECT_EQ(size(dc::TEnumKind::kPresetCameraType), 62u);
  EXPECT_EQ(size(dc::TEnumKind::kLightRigType), 27u);
  EXPECT_EQ(size(dc::TEnumKind::kSchemeColorVal), 17u);
  EXPECT_EQ(size(dc::TEnumKind::kSystemColorVal), 30u);
  EXPECT_EQ(dc::kColorTransformNames.size(), 28u);
  for (const dc::TEnumInfo& e : dc::kEnumInfos)
    for (size_t i = 0; i < e.Values.size(); ++i) {
      uint32_t ordinal = 0;
      ASSERT_TRUE(qmtZEQDOCX::ReadEnumIndex(e.Values[i], e.Values, ordinal)) << e.Type;
      EXPECT_EQ(ordinal, i) << e.Type;
    }
}

TEST(Drawing, ColoursKeepTheirTransformsInOrder) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/><a:lumOff val=\"25%\"/><a:alpha val=\"50000\"/>"
      "<a:alpha val=\"20000\"/><a:inv/><a:foo val=\"1\"/></a:schemeClr><a:srgbClr val=\"FF0000\"/>"
      "<a:prstClr val=\"dkRed\"/><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:solidFill>"));
  const dc::TEG_ColorChoice* c = FirstPicture(d)->FSpPr->FFillProperties->FSolidFill->FColorChoice.get();
  const dc::TEG_ColorTransform* t = c->FA_SchemeClr->FA_EG_ColorTransform.get();
  ASSERT_EQ(t->Count(), 5);
  EXPECT_EQ(dc::kColorTransformNames[t->Items(0)->FKind], u"lumMod");
  EXPECT_EQ(t->Value(u"lumOff"), 25000);
  EXPECT_EQ(t->GetAsDouble(u"alpha"), 50000.0);
  EXPECT_TRUE(std::isnan(t->GetAsDouble(u"lummod")));
  EXPECT_EQ(t->GetAsInteger(u"shade"), 0);
  EXPECT_EQ(dc::kColorTransformNames[t->Items(4)->FKind], u"inv");
  EXPECT_EQ(c->FA_SrgbClr->FVal, 0xFF0000);
  EXPECT_EQ(c->FA_PrstClr->FVal, dc::stpcvDkRed);
  EXPECT_EQ(c->FA_SysClr->FVal, dc::stscvWindowText);
  EXPECT_EQ(c->FA_SysClr->FLastClr, 0);
  EXPECT_EQ(part.Messages, std::vector<std::string>{"foo"});
}

// The preset colours are the first edition's 140; a later name is reported and skipped.
TEST(Drawing, PresetColoursOfTheFirstEdition) {
  const struct {
    const char* Val;
    int Ordinal;  // -1: not a value
  } cases[] = {{"aliceBlue", 0}, {"DKRED", 31}, {"dkRed", 31}, {"yellowGreen", 139},
               {"darkRed", -1}, {"grey", -1},   {"mediumBlue", -1}, {"ltGrey", -1}};
  for (const auto& c : cases) {
    TDrawingPart part;
    const TCT_WordDrawing* d = part.Load(
        InlinePicture(std::string("<a:solidFill><a:prstClr val=\"") + c.Val + "\"/></a:solidFill>"));
    const dc::TCT_PresetColor* p =
        FirstPicture(d)->FSpPr->FFillProperties->FSolidFill->FColorChoice->FA_PrstClr.get();
    ASSERT_TRUE(p) << c.Val;
    EXPECT_EQ(int(p->FVal), c.Ordinal < 0 ? int(qmtZEQDOCX::kUnsetEnum) : c.Ordinal) << c.Val;
    EXPECT_EQ(part.Messages.size(), c.Ordinal < 0 ? 1u : 0u) << c.Val;
  }
}

TEST(Drawing, GradientAndPatternFills) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "<a:gradFill flip=\"none\" rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"50000\"><a:schemeClr val=\"accent2\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
      "</a:gsLst><a:lin ang=\"5400000\" scaled=\"1\"/><a:tileRect/></a:gradFill>"
      "<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:srgbClr val=\"112233\"/></a:fgClr><a:bgClr><a:prstClr val=\"white\"/>"
      "</a:bgClr></a:pattFill>"));
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  const dc::TEG_FillProperties* f = FirstPicture(d)->FSpPr->FFillProperties.get();
  const dc::TCT_GradientFillProperties* g = f->FGradFill.get();
  EXPECT_EQ(g->FFlip, dc::sttfmNone);
  EXPECT_EQ(g->FRotWithShape, 1);
  ASSERT_EQ(g->FGsLst->FGs->Count(), 3);
  EXPECT_EQ(g->FGsLst->FGs->GetItems(1)->FPos, 50000);
  EXPECT_EQ(g->FGsLst->FGs->GetItems(1)->FColorChoice->FA_SchemeClr->FVal, dc::stscvAccent2);
  EXPECT_EQ(g->FGsLst->FGs->GetItems(2)->FColorChoice->FA_SrgbClr->FVal, 0x0000FF);
  EXPECT_EQ(g->FLin->FAng, 5400000);
  EXPECT_EQ(g->FLin->FScaled, 1);
  EXPECT_NE(g->FTileRect, nullptr);
  const dc::TCT_PatternFillProperties* p = f->FPattFill.get();
  EXPECT_EQ(p->FPrst, dc::stppvDkUpDiag);
  EXPECT_EQ(p->FA_FgClr->FA_EG_ColorChoice->FA_SrgbClr->FVal, 0x112233);
  EXPECT_EQ(p->FA_BgClr->FA_EG_ColorChoice->FA_PrstClr->FVal, dc::stpcvWhite);
}

TEST(Drawing, WrapPolygonKeepsItsPointsInOrder) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(
      "<wp:anchor behindDoc=\"TRUE\" locked=\"yes\"><wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\">"
      "<wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"
      "<wp:lineTo x=\"21600\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight></wp:anchor>");
  const wd::TCT_Anchor* a = d->FAnchors->GetItems(0);
  EXPECT_EQ(a->FBehindDoc, 1);
  EXPECT_EQ(a->FLocked, dc::kUnsetBool);  // "yes" is no boolean: reported
  EXPECT_EQ(part.Messages.size(), 1u);
  const wd::TCT_WrapPath* poly = a->FEG_WrapType->FWrapTight->FWrapPolygon.get();
  EXPECT_EQ(poly->FEdited, 0);
  ASSERT_EQ(poly->FLineToQmtList->Count(), 3);
  EXPECT_EQ(poly->FLineToQmtList->GetItems(1)->FX, 21600);
  EXPECT_EQ(poly->FLineToQmtList->GetItems(2)->FY, 0);
}

}  // namespace
}  // namespace drawingtest

namespace drawingtest {
namespace {

// The attributes of w:drawing's children as written, and an extension's
// content kept as it stands.
TEST(Drawing, RootAttributesAndExtensionContent) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(std::string(kAnchored) +
                                       "<wp:inline distT=\"1\"><wp:extent cx=\"1\" cy=\"1\"/></wp:inline>");
  ASSERT_NE(d, nullptr);
  const TStringQmtList& attrs = d->FRootAttributes;
  ASSERT_EQ(attrs.Count(), 13);  // the anchor's 12, the inline's 1
  EXPECT_EQ(attrs.GetItems(0), u"distT=\"0\"");
  EXPECT_EQ(attrs.GetItems(10), u"wp14:anchorId=\"3A1F2B4C\"");
  EXPECT_EQ(attrs.GetItems(12), u"distT=\"1\"");

  const dc::TCT_OfficeArtExtensionList* ext = FirstPicture(d)->FBlipFill->FBlip->FA_ExtLst.get();
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->FA_Ext->Count(), 1);
  const dc::TCT_OfficeArtExtension& e = *ext->FA_Ext->GetItems(0);
  EXPECT_EQ(e.FUri, u"{28A0092B-C50C-407E-A947-70E740481C1C}");
  ASSERT_EQ(e.FAnyElements->Count(), 1);
  const dc::TQMTAnyElement& any = *e.FAnyElements->GetItems(0);
  EXPECT_EQ(any.ElementName(), u"useLocalDpi");
  ASSERT_EQ(any.Attributes().Count(), 1);
  EXPECT_EQ(any.Attributes().GetValues(0), u"0");
}

// Children of any name, their subtrees absorbed: attributes all kept, the
// text after each child's own start tag its content.
TEST(Drawing, ExtensionChildrenOfAnyName) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "", "", "<a:blip r:embed=\"rId5\"><a:extLst><a:ext uri=\"u\"><x:one a=\"1\">text<x:deep b=\"2\">inner</x:deep>"
              "</x:one><x:two/></a:ext></a:extLst></a:blip>"));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  const dc::TCT_OfficeArtExtension& e = *FirstPicture(d)->FBlipFill->FBlip->FA_ExtLst->FA_Ext->GetItems(0);
  ASSERT_EQ(e.FAnyElements->Count(), 2);
  const dc::TQMTAnyElement& one = *e.FAnyElements->GetItems(0);
  EXPECT_EQ(one.ElementName(), u"one");
  EXPECT_EQ(one.Content(), u"text");
  ASSERT_EQ(one.Attributes().Count(), 2);
  EXPECT_EQ(one.Attributes().GetValues(1), u"2");
  EXPECT_EQ(e.FAnyElements->GetItems(1)->ElementName(), u"two");
  EXPECT_EQ(e.FAnyElements->GetItems(1)->Content(), u"");
}

TEST(Drawing, ColourAccessorsAndSetters) {
  TDrawingPart part;
  const TCT_WordDrawing* d = part.Load(InlinePicture(
      "<a:solidFill><a:scrgbClr r=\"100000\" g=\"50000\" b=\"0\"><a:alpha val=\"1\"/></a:scrgbClr>"
      "<a:hslClr hue=\"1\" sat=\"2\" lum=\"3\"/></a:solidFill>"));
  const dc::TEG_ColorChoice* c = FirstPicture(d)->FSpPr->FFillProperties->FSolidFill->FColorChoice.get();
  dc::TCT_ScRgbColor& sc = *c->FA_ScrgbClr;
  EXPECT_EQ(sc.RGB(), 0xFF8000u);  // 127.5 rounds to the even 128
  sc.SetRGB(0x00FF8000);
  EXPECT_EQ(sc.FR, 100000);
  EXPECT_EQ(sc.FG, 50196);
  EXPECT_EQ(sc.FB, 0);
  sc.FR = 200000;  // not clamped: the red channel runs into the bits above
  EXPECT_EQ(sc.RGB(), (510u << 16) + (128u << 8));
  dc::TCT_HslColor& hsl = *c->FA_HslClr;
  EXPECT_EQ(hsl.HSL(), 0x010203u);
  hsl.SetHSL(0xAABBCC);
  EXPECT_EQ(hsl.FHue, 0xAA);
  EXPECT_EQ(hsl.FSat, 0xBB);
  EXPECT_EQ(hsl.FLum, 0xCC);

  dc::TEG_ColorTransform& t = *sc.FA_EG_ColorTransform;
  EXPECT_TRUE(t.SetAsInteger(u"alpha", 40000));  // the first of the name is replaced
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.GetAsInteger(u"alpha"), 40000);
  EXPECT_TRUE(t.SetAsDouble(u"lumMod", 2.5));  // appended, rounded half to even
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Items(1)->FVal, u"2");
  EXPECT_TRUE(t.SetAsDouble(u"lumMod", 1e300));
  EXPECT_EQ(t.GetAsInteger(u"lumMod"), INT32_MAX);
  EXPECT_FALSE(t.SetAsInteger(u"nonsense", 1));
  EXPECT_EQ(t.Count(), 2);
  dc::TEG_ColorTransform& empty = *hsl.FA_EG_ColorTransform;
  EXPECT_TRUE(empty.SetAsInteger(u"shade", 5));
  EXPECT_EQ(empty.Value(u"shade"), 5);
}

}  // namespace
}  // namespace drawingtest
