// DrawingML pictures reaching the model: inline and anchored pictures as Word
// writes them, wrapping, crop, rotation, outline, barcodes, colours, links.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "docx_fixture.h"
#include "base/zeqerrors.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogparas.h"
#include "model/zeqvcl.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/wml/qmtzeqdocx.h"

namespace {

// The fragments below declare the a and pic prefixes themselves; the w, wp and r prefixes have to
// come from the part they are placed in.
const char* const kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// A real 2 x 2 image, so it can be decoded. A test below compares the stored size with a second
// call, which relies on equal pixels giving equal length.
std::string Png() {
  static const uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return zeq::EncodePng(pixels, 2, 2);
}

// The pic:pic of a drawing, with spPr content and the cNvPr name.
std::string Pic(const std::string& ASpPr, const std::string& AName = "image1.png", const std::string& AEmbed = "rId5",
                const std::string& ACNvPr = "") {
  // The crop is the same for each picture built here, in thousandths of a percent: l 10000 is 0.1,
  // t 20000 is 0.2, r 5000 is 0.05, and the omitted b counts as 0. ACNvPr goes inside cNvPr, the
  // place for a link on the picture.
  return std::string("<a:graphic xmlns:a=\"") + kA + "\"><a:graphicData uri=\"" + kPic + "\"><pic:pic xmlns:pic=\"" +
         kPic + "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"" + AName + "\">" + ACNvPr +
         "</pic:cNvPr><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></pic:cNvPicPr></pic:nvPicPr><pic:blipFill>"
         "<a:blip r:embed=\"" + AEmbed + "\"/><a:srcRect l=\"10000\" t=\"20000\" r=\"5000\"/><a:stretch><a:fillRect/>"
         "</a:stretch></pic:blipFill><pic:spPr>" + ASpPr + "</pic:spPr></pic:pic></a:graphicData></a:graphic>";
}

// An inline drawing 100 pt x 50 pt.
std::string Inline(const std::string& APic) {
  // Extents are in EMU, 12700 to the point: 1270000 / 12700 = 100 and 635000 / 12700 = 50.
  return "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"1270000\" cy=\"635000\"/>"
         "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
         "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + std::string(kA) + "\" noChangeAspect=\"1\"/>"
         "</wp:cNvGraphicFramePr>" + APic + "</wp:inline></w:drawing>";
}

// APlacement has to bring the positions, the extent and the wrap element in that order, since it
// fills the gap between simplePos and docPr. AAttrs carries behindDoc, which together with
// wrapNone decides between behind and in front of the text. The side distances of 114300 EMU are 9
// pt.
std::string Anchor(const std::string& AAttrs, const std::string& APlacement, const std::string& APic) {
  return "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
         "relativeHeight=\"251658240\" locked=\"1\" layoutInCell=\"1\" allowOverlap=\"1\" " + AAttrs +
         "><wp:simplePos x=\"0\" y=\"0\"/>" + APlacement +
         "<wp:docPr id=\"2\" name=\"Picture 2\"/><wp:cNvGraphicFramePr/>" + APic + "</wp:anchor></w:drawing>";
}

// Kept apart from Anchor because the extent stands between the position elements and the wrap
// element, both of which vary by test.
const std::string kExtent = "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";

// The text on both sides shows whether a drawing disturbs its neighbours: the plain text must stay
// "beforeafter". ARunContent sits inside an open run, so it may close that run and open another to
// spread drawings over several runs.
std::string Para(const std::string& ARunContent) {
  return "<w:p><w:r><w:t>before</w:t></w:r><w:r>" + ARunContent + "</w:r><w:r><w:t>after</w:t></w:r></w:p>";
}

// The default relationship rId5 matches the default AEmbed of Pic. ARels replaces it rather than
// adding to it, so a test that passes its own list has to name rId5 again if it still wants that
// picture. The image part itself is in the package either way.
void Load(TWordmill& AMill, const std::string& ABody, const std::vector<pkgtest::Entry>& AExtra = {},
          std::vector<pkgtest::Rel> ARels = {{"rId5", "image", "media/image1.png"}}) {
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", docxtest::DocumentXml(ABody)},
      {"word/_rels/document.xml.rels", pkgtest::Rels(ARels)},
      {"word/media/image1.png", Png()},
  };
  entries.insert(entries.end(), AExtra.begin(), AExtra.end());
  TZEQMemoryStream s(pkgtest::MakeZip(entries));
  AMill.LoadFromStream(s, aftDOCX);
}

// The graphic objects of the first paragraph's graphic runs.
std::vector<TZEQGraphicObj*> RunGraphics(const TZEQLogPara* APara) {
  // Lists graphics in the order of the paragraph's items and skips text runs through the failed
  // cast. Pictures held in the paragraph's own Graphics list do not show up here, which is how the
  // tests tell the two places apart. A null paragraph gives an empty list.
  std::vector<TZEQGraphicObj*> out;
  for (int32_t i = 0; APara && i < APara->Count(); ++i)
    if (auto* g = dynamic_cast<TZEQCharRunGraphic*>(APara->GetItems(i))) out.push_back(g->Graphic());
  return out;
}

// Needs a load that gave at least one paragraph; an empty body gives none.
TZEQLogPara* FirstPara(TWordmill& AMill) { return AMill.Editor().Paras()->GetParas(0); }

TEST(ReadDrawing, InlinePictureAsWordWritesItReachesTheModel) {
  TWordmill mill;
  Load(mill, Para(Inline(Pic("<a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" "
                             "cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                             "<a:ln w=\"25400\" cmpd=\"thickThin\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                             "<a:prstDash val=\"sysDot\"/></a:ln>"))));
  std::vector<TZEQGraphicObj*> g = RunGraphics(FirstPara(mill));
  ASSERT_EQ(g.size(), 1u);
  auto* pic = dynamic_cast<TZEQGraphicPicture*>(g[0]);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Type_(), agtPicture);
  EXPECT_DOUBLE_EQ(pic->Width(), 100);
  EXPECT_DOUBLE_EQ(pic->Height(), 50);
  EXPECT_EQ(pic->FWrap, agowInLine);
  // The file counts clockwise in 60000ths of a degree, so 5400000 is 90 degrees; the model holds
  // radians with the opposite sign, hence minus pi / 2.
  EXPECT_DOUBLE_EQ(pic->Angle(), -std::numbers::pi / 2);
  EXPECT_TRUE(pic->FFlipX);
  EXPECT_FALSE(pic->FFlipY);
  EXPECT_DOUBLE_EQ(pic->FCropLeft, 0.1);
  EXPECT_DOUBLE_EQ(pic->FCropTop, 0.2);
  EXPECT_DOUBLE_EQ(pic->FCropRight, 0.05);
  EXPECT_DOUBLE_EQ(pic->FCropBottom, 0);
  EXPECT_TRUE(pic->FStroked);
  // The line width is in EMU too: 25400 / 12700 = 2 pt.
  EXPECT_DOUBLE_EQ(pic->FStrokeWeight, 2);
  EXPECT_EQ(pic->FLineStyle, agclsThickThin);
  EXPECT_EQ(pic->FStrokeColor, 0xFF0000);
  EXPECT_EQ(pic->FLineDashStyle, agldsRoundDot);
  // The red solidFill lies inside a:ln and colours the outline; it must not be taken for a fill of
  // the shape.
  EXPECT_FALSE(pic->FFilled);
  EXPECT_DOUBLE_EQ(pic->FOMargLeft, 0);
  // stored as read, decoded only when pixels are asked for
  auto* stored = dynamic_cast<TZEQPictureBMP*>(pic->Picture());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Target(), u"word/media/image1.png");
  EXPECT_EQ(stored->IdName(), u"image1.png");
  EXPECT_EQ(stored->OrigType(), aptPNG);
  // This has to be checked before anything asks for the bitmap, because that request is what
  // triggers decoding.
  EXPECT_FALSE(stored->Decoded());
  // The stored data is as long as the part in the package, as expected when the original bytes are
  // kept and not encoded again.
  EXPECT_EQ(stored->OrigData().Size(), int64_t(Png().size()));
  EXPECT_EQ(mill.Editor().PlainText(), u"beforeafter");
}

TEST(ReadDrawing, AnchoredPicturesWrapAndPlaceByTheirSettings) {
  struct TCase {
    const char* Name;
    std::string Attrs, Placement;
    // Tells where the object must end up: true for a graphic run among the text, false for the
    // Graphics list of the paragraph.
    bool InRun;
    TZEQGrObjWrap Wrap;
    // In points, so 254000 EMU is 20 and 127000 is 10. An aligned direction holds 0. The
    // square-wrapped cases hold 0 in both directions even where an offset is given, as there the
    // offset serves to pick the side.
    double PosLeft, PosTop;
    TZEQGrObjHorizPos HorizPos;
    TZEQGrObjVertPos VertPos;
  };
  const std::string posH = "<wp:positionH relativeFrom=\"page\"><wp:posOffset>254000</wp:posOffset></wp:positionH>";
  const std::string posV = "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>127000</wp:posOffset></wp:positionV>";
  // Wrapping decides the home of the object. Behind, in front and square go to the paragraph; top
  // and bottom becomes an in-line object in a run, yet keeps its offsets. A square wrap turns into
  // left or right of the paragraph, from the alignment if there is one and otherwise from the
  // offset.
  const TCase cases[] = {
      {"behind", "behindDoc=\"1\"", posH + posV + kExtent + "<wp:wrapNone/>", false, agowBehind, 20, 10, agohpAbsolute,
       agovpAbsolute},
      {"in front", "behindDoc=\"0\"", posH + "<wp:positionV relativeFrom=\"margin\"><wp:align>bottom</wp:align>"
                   "</wp:positionV>" + kExtent + "<wp:wrapNone/>", false, agowInFront, 20, 0, agohpAbsolute, agovpBottom},
      {"square right", "behindDoc=\"0\"", "<wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align></wp:positionH>" +
                       posV + kExtent + "<wp:wrapSquare wrapText=\"bothSides\"/>", false, agow_ParaRight, 0, 0,
       agohpRight, agovpAbsolute},
      {"square left by offset", "behindDoc=\"0\"", posH + posV + kExtent + "<wp:wrapSquare wrapText=\"bothSides\"/>",
       false, agow_ParaLeft, 0, 0, agohpAbsolute, agovpAbsolute},
      {"top and bottom", "behindDoc=\"0\"", posH + posV + kExtent + "<wp:wrapTopAndBottom/>", true, agowInLine, 20, 10,
       agohpAbsolute, agovpAbsolute},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWordmill mill;
    Load(mill, Para(Anchor(c.Attrs, c.Placement, Pic(""))));
    TZEQLogPara* para = FirstPara(mill);
    std::vector<TZEQGraphicObj*> runs = RunGraphics(para);
    TZEQGraphicObj* g = nullptr;
    if (c.InRun) {
      ASSERT_EQ(runs.size(), 1u);
      // A paragraph without anchored objects has a null list, not an empty one, so callers must
      // test the pointer before Count.
      EXPECT_EQ(para->Graphics(), nullptr);
      g = runs[0];
    } else {
      EXPECT_TRUE(runs.empty());
      ASSERT_NE(para->Graphics(), nullptr);
      ASSERT_EQ(para->Graphics()->Count(), 1);
      g = para->Graphics()->Items(0);
      // The object points back to the paragraph that holds it.
      EXPECT_EQ(g->Owner(), para);
    }
    EXPECT_EQ(g->FWrap, c.Wrap);
    EXPECT_DOUBLE_EQ(g->FPosLeft, c.PosLeft);
    EXPECT_DOUBLE_EQ(g->FPosTop, c.PosTop);
    EXPECT_EQ(g->FHorizPos, c.HorizPos);
    EXPECT_EQ(g->FVertPos, c.VertPos);
    // The type follows from how the position was written: an offset gives absolute, an align
    // element gives alignment.
    EXPECT_EQ(g->FHorizPosType, c.HorizPos == agohpAbsolute ? agoptAbsolute : agoptAlignment);
    EXPECT_TRUE(g->FLockAnchor);
    // From distL, 114300 / 12700 = 9; it holds for the object in a run as well.
    EXPECT_DOUBLE_EQ(g->FOMargLeft, 9);
    EXPECT_DOUBLE_EQ(g->Width(), 100);
    EXPECT_EQ(mill.Editor().PlainText(), u"beforeafter");
  }
  TWordmill mill;
  Load(mill, Para(Anchor("behindDoc=\"1\"", posH + posV + kExtent + "<wp:wrapNone/>", Pic(""))));
  TZEQGraphicObj* g = FirstPara(mill)->Graphics()->Items(0);
  // posH is measured from the page and posV from the paragraph; the table above does not cover
  // these reference frames.
  EXPECT_EQ(g->FHorizPosRel, agohprPage);
  EXPECT_EQ(g->FVertPosRel, agovprParagraph);
}

// The side of a square-wrapped picture placed by offset follows from the
// document's own page, though its final section comes after the body: 200 pt
// from the left, 100 pt wide, on an A4 landscape page with 1-inch margins
// (client width 697.9 pt) stays on the left; on the default page it would not.
TEST(ReadDrawing, SquareWrapBySideUsesTheDocumentsPage) {
  // 2540000 EMU is 200 pt, so the picture spans 200 to 300 pt.
  const std::string place = "<wp:positionH relativeFrom=\"column\"><wp:posOffset>2540000</wp:posOffset></wp:positionH>"
                            "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>" +
                            kExtent + "<wp:wrapSquare wrapText=\"bothSides\"/>";
  // Page sizes are in twips, 20 to the point: 16838 is 841.9 pt, and two margins of 1440 take off
  // 144, leaving 697.9. Half of that is 348.95, so the picture lies wholly in the left half.
  const std::string landscape = "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                                "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
  const struct {
    const char* Name;
    std::string Section;
    TZEQGrObjWrap Wrap;
  } cases[] = {{"A4 landscape", landscape, agow_ParaLeft}, {"no section: the default page", "", agow_ParaRight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWordmill mill;
    Load(mill, Para(Anchor("behindDoc=\"0\"", place, Pic(""))) + c.Section);
    TZEQLogPara* para = FirstPara(mill);
    ASSERT_NE(para->Graphics(), nullptr);
    ASSERT_EQ(para->Graphics()->Count(), 1);
    EXPECT_EQ(para->Graphics()->Items(0)->FWrap, c.Wrap);
    EXPECT_EQ(mill.Editor().PlainText(), u"beforeafter");
  }
}

// A picture that cannot be resolved is dropped quietly: the load goes on and the text around it
// stays whole.
TEST(ReadDrawing, PicturesWithoutAnImageAddNothing) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::vector<pkgtest::Rel> Rels;
  };
  // The first four break one link each between the picture and its data: no relationship with that
  // id, one of another type, one that points outside the package, and one whose part does not
  // exist. The last has a drawing frame with nothing in it.
  const TCase cases[] = {
      {"unknown id", Para(Inline(Pic("", "p", "rId9"))), {{"rId5", "image", "media/image1.png"}}},
      {"not an image", Para(Inline(Pic(""))), {{"rId5", "hyperlink", "http://example.com/a.png", true}}},
      {"external image", Para(Inline(Pic(""))), {{"rId5", "image", "http://example.com/a.png", true}}},
      {"missing part", Para(Inline(Pic(""))), {{"rId5", "image", "media/none.png"}}},
      {"no picture element", Para("<w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"1\"/></wp:inline></w:drawing>"),
       {{"rId5", "image", "media/image1.png"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWordmill mill;
    Load(mill, c.Body, {}, c.Rels);
    EXPECT_TRUE(RunGraphics(FirstPara(mill)).empty());
    EXPECT_EQ(mill.Editor().PlainText(), u"beforeafter");
  }
}

TEST(ReadDrawing, EveryPictureOfADrawingGivesItsOwnObject) {
  // two inline objects in one w:drawing, a second w:drawing in the same run,
  // and a picture whose data cannot be decoded
  TWordmill two;
  // Stripping the wrapper leaves a bare wp:inline, so that two of them can share one w:drawing.
  std::string inner = Inline(Pic("")).substr(11);         // without "<w:drawing>"
  inner = inner.substr(0, inner.size() - 12);              // without "</w:drawing>"
  std::string broken = Inline(Pic("", "b.png", "rId6")).substr(11);
  broken = broken.substr(0, broken.size() - 12);
  Load(two, Para("<w:drawing>" + inner + inner + "</w:drawing>" + "<w:drawing>" + broken + "</w:drawing>"),
       {{"word/media/broken.png", "not a picture"}},
       {{"rId5", "image", "media/image1.png"}, {"rId6", "image", "media/broken.png"}});
  std::vector<TZEQGraphicObj*> g = RunGraphics(FirstPara(two));
  // One run in the file turns into three graphic items, so items of the model do not map one to
  // one to runs of the file.
  ASSERT_EQ(g.size(), 3u);
  auto* a = static_cast<TZEQGraphicPicture*>(g[0]);
  auto* b = static_cast<TZEQGraphicPicture*>(g[1]);
  EXPECT_EQ(a->Picture(), b->Picture());  // one image part, one store entry
  // One reference for each of the two objects that share the entry; a change through one would
  // show in the other.
  EXPECT_EQ(a->Picture()->RefCount(), 2);
  // Bad data does not stop the object from being made, since loading stores the bytes without
  // looking at the pixels.
  auto* bad = dynamic_cast<TZEQPictureBMP*>(static_cast<TZEQGraphicPicture*>(g[2])->Picture());
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->Bitmap()->Width(), 0);  // decoding fails when asked, with a warning
  std::vector<std::u16string> warnings;
  // Fetched after the Bitmap call, because that call is what tries to decode.
  two.Errors().GetWarnings(warnings);
  EXPECT_FALSE(warnings.empty());
  EXPECT_EQ(two.Editor().PlainText(), u"beforeafter");
}

TEST(ReadDrawing, PlainTextIsTheSameWithAndWithoutDrawings) {
  const std::string text = "<w:p><w:r><w:t xml:space=\"preserve\">One </w:t></w:r><w:r><w:t>two</w:t></w:r></w:p>"
                           "<w:p><w:r><w:tab/><w:t>three</w:t></w:r></w:p>";
  // The same text with pictures in three spots: in a run of their own, after text inside a run,
  // and between a tab and the text that follows it.
  const std::string drawn =
      "<w:p><w:r><w:t xml:space=\"preserve\">One </w:t></w:r><w:r>" + Inline(Pic("")) + "</w:r><w:r><w:t>two</w:t>" +
      Anchor("behindDoc=\"0\"", kExtent + "<wp:wrapNone/>", Pic("")) + "</w:r></w:p><w:p><w:r><w:tab/>" +
      Inline(Pic("")) + "<w:t>three</w:t></w:r></w:p>";
  TWordmill plain, withDrawings;
  Load(plain, text);
  Load(withDrawings, drawn);
  EXPECT_EQ(withDrawings.Editor().PlainText(), plain.Editor().PlainText());
  // Comparing the two loads alone would also pass if both were wrong in the same way, so the exact
  // text is pinned too: paragraphs are joined by a line break with none at the end, and the blank
  // after "One" is kept.
  EXPECT_EQ(plain.Editor().PlainText(), u"One two\r\n\tthree");
}

TEST(ReadDrawing, BarcodePictureBecomesABarcode) {
  TWordmill mill;
  // The picture's name carries the barcode, split at the plus signs: a marker, the type EAN13, the
  // font size 10 and the text 12345670. The image it embeds is not what the object shows
  // afterwards.
  Load(mill, Para(Inline(Pic("", "ZEQBarcode+EAN13+10+12345670"))));
  std::vector<TZEQGraphicObj*> g = RunGraphics(FirstPara(mill));
  ASSERT_EQ(g.size(), 1u);
  auto* barcode = dynamic_cast<TZEQGraphicBarcode*>(g[0]);
  ASSERT_NE(barcode, nullptr);
  EXPECT_EQ(barcode->Text(), u"12345670");
  EXPECT_DOUBLE_EQ(barcode->FFontsize, 10);
  EXPECT_EQ(barcode->FBarcodeType, BarcodeTypeFromName(u"EAN13"));
  ASSERT_NE(barcode->Canvas(), nullptr);
  // The canvas is named after its size, which comes from the extent of 100 x 50 pt.
  EXPECT_EQ(barcode->Canvas()->IdName(), u"Barcode100x50");
  EXPECT_EQ(barcode->Canvas()->Width(), 100);
  // anchored pictures are never barcodes
  TWordmill anchored;
  // Top and bottom wrapping is chosen because it places the picture in a run, where RunGraphics
  // can find it.
  Load(anchored, Para(Anchor("behindDoc=\"0\"", kExtent + "<wp:wrapTopAndBottom/>", Pic("", "ZEQBarcode+EAN13+10+1"))));
  ASSERT_EQ(RunGraphics(FirstPara(anchored)).size(), 1u);
  EXPECT_EQ(RunGraphics(FirstPara(anchored))[0]->Type_(), agtPicture);
}

TEST(ReadDrawing, FillColourAndAlphaOfTheShapeProperties) {
  TWordmill mill;
  Load(mill, Para(Inline(Pic("<a:solidFill><a:srgbClr val=\"336699\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>"
                             "<a:ln><a:noFill/></a:ln>"))));
  auto* pic = static_cast<TZEQGraphicPicture*>(RunGraphics(FirstPara(mill))[0]);
  EXPECT_TRUE(pic->FFilled);
  EXPECT_EQ(pic->FFillColor, 0x336699);
  // Alpha is in thousandths of a percent: 40000 / 100000 = 0.4.
  EXPECT_DOUBLE_EQ(pic->FFillAlpha, 0.4);
  // An a:ln element alone does not make an outline; with noFill inside it the picture stays
  // without one.
  EXPECT_FALSE(pic->FStroked);
}

TEST(ReadDrawing, HyperlinkOnAPicture) {
  TWordmill mill;
  // The link is an id, so its address comes from the relationships of the document, while the
  // tooltip stands in the element itself and becomes the title. rId5 is listed again because this
  // list replaces the default.
  Load(mill,
       Para(Inline(Pic("", "p.png", "rId5",
                       "<a:hlinkClick xmlns:a=\"" + std::string(kA) + "\" r:id=\"rId8\" tooltip=\"Go there\"/>"))),
       {}, {{"rId5", "image", "media/image1.png"}, {"rId8", "hyperlink", "http://example.com/", true}});
  auto* pic = static_cast<TZEQGraphicPicture*>(RunGraphics(FirstPara(mill))[0]);
  EXPECT_EQ(pic->FURL, u"http://example.com/");
  EXPECT_EQ(pic->FTitle, u"Go there");
}

TEST(ReadDrawing, HeaderPicturesResolveInTheHeadersOwnPart) {
  const std::string header =
      docxtest::PartXml("hdr", "<w:p><w:r>" + Inline(Pic("", "h.png", "rId1")) + "</w:r></w:p>");
  // the header's rId1 is its own picture; the document's rId1 is the main part
  std::string sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/></w:sectPr>";
  TWordmill mill;
  Load(mill, "<w:p><w:r><w:t>x</w:t></w:r></w:p>" + sect,
       {{"word/header1.xml", header},
        {"word/_rels/header1.xml.rels", pkgtest::Rels({{"rId1", "image", "media/image2.png"}})},
        {"word/media/image2.png", Png()}},
       {{"rId5", "image", "media/image1.png"}, {"rId3", "header", "header1.xml"}});
  // The header is a document editor of its own with its own paragraphs, so its picture is looked
  // for there and not in the body.
  TZEQLogDocEditor* h = mill.Editor().Headers()->Default_();
  ASSERT_NE(h, nullptr);
  std::vector<TZEQGraphicObj*> g = RunGraphics(h->Paras()->GetParas(0));
  ASSERT_EQ(g.size(), 1u);
  // Both image parts hold the same bytes, so the part name is what proves that the id was resolved
  // through the header's relationships.
  EXPECT_EQ(static_cast<TZEQGraphicPicture*>(g[0])->Picture()->Target(), u"word/media/image2.png");
  EXPECT_EQ(mill.Editor().PlainText(), u"x");
}

// ---- colours -----------------------------------------------------------------

// The colour choice of an a:solidFill parsed on its own.
class TFillPart : public qmtZEQDOCX::TDocxPart {
 public:
  // A minimal root that accepts a single solidFill, so that the schema classes can parse a colour
  // without a whole document around it.
  class TRoot : public qmtZEQDOCX::TQMTBase {
   public:
    explicit TRoot(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}
    // Children are freed here and not left to the base destructor, where a virtual call would no
    // longer reach the ReleaseChildren override below.
    ~TRoot() override { FreeChildren(); }
    qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override {
      // The tag is compared without its prefix, as the text has a:solidFill. Other elements get
      // null, meaning that no object takes them.
      return AReader.TagView() == "solidFill" ? qmtZEQDOCX::TakeOnce(FFill, FOwner) : nullptr;
    }
    std::unique_ptr<qmtZEQDrawingCommon::TCT_SolidColorFillProperties> FFill;

   protected:
    void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override {
      // Ownership moves to the list, which leaves FFill null; an absent fill adds no entry.
      if (FFill) AOut.push_back(std::move(FFill));
    }
  };
  explicit TFillPart(const std::string& AColour) {
    // The root has to be in place before the load, because parsing hands the elements to it. The
    // wrapper below declares the a prefix, so AColour can use it without a declaration.
    SetRoot(std::make_unique<TRoot>(this));
    TZEQMemoryStream s(std::string("<a:solidFill xmlns:a=\"") + kA + "\">" + AColour + "</a:solidFill>");
    LoadFromStream(s);
  }
  // Valid only after a solidFill was parsed, and only while this part lives, since the reference
  // points into its tree. The choice object is there even for an empty fill, which the table below
  // uses.
  const qmtZEQDrawingCommon::TEG_ColorChoice& Choice() const {
    return *static_cast<TRoot*>(RootObject())->FFill->FColorChoice;
  }
};

// Works out the expected colour for a changed lightness with the same conversions the model
// offers, as a round trip through byte-sized HSL loses precision and a hand-made value could be
// off by a little.
uint32_t ViaHsl(uint32_t ARgb, int32_t ADeltaL = 0, double AScale = 1) {
  // Exchanges the red and blue bytes, since the conversions want red in the lowest one: 0x4F81BD
  // becomes 0xBD814F. Applying it twice gives the colour back, so it also serves on the way out.
  auto swap = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  TZEQHSL hsl;
  RGBToHSL(swap(ARgb), hsl);
  // Limited before the cast, because a byte would wrap: 300 would turn into 44 instead of 255.
  hsl.L = uint8_t(std::clamp(std::lround(hsl.L * AScale + ADeltaL), 0l, 255l));
  return swap(HSLToRGB(hsl));
}

TEST(ReadDrawing, ColorChoiceToRGB) {
  struct TCase {
    const char* Xml;
    uint32_t Rgb;
  };
  // Scheme colours resolve to fixed values here, with no theme loaded, and a system colour takes
  // its lastClr. For lightness, lumOff 40000 is 0.4 * 255 = 102. The last two go far beyond the
  // range: nine times the lightness must stop at 255 and a huge negative offset at 0, which the
  // expected values reach by adding 255 or taking it away.
  const TCase cases[] = {
      {"<a:srgbClr val=\"FF0000\"/>", 0xFF0000},
      {"<a:schemeClr val=\"accent1\"/>", 0x4F81BD},
      {"<a:schemeClr val=\"tx2\"/>", 0x1F497D},
      {"<a:schemeClr val=\"folHlink\"/>", 0x800080},
      {"<a:prstClr val=\"red\"/>", 0xFFFFFF},
      {"<a:sysClr val=\"windowText\" lastClr=\"102030\"/>", 0x102030},
      {"<a:scrgbClr r=\"100000\" g=\"0\" b=\"100000\"/>", 0xFF00FF},
      {"<a:hslClr hue=\"0\" sat=\"0\" lum=\"100000\"/>", 0xFFFFFF},
      {"", 0xFFFFFF},
      // L' = L * lumMod + 255 * lumOff, within the byte
      {"<a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr>", ViaHsl(0x4F81BD, 0, 0.75)},
      {"<a:schemeClr val=\"accent1\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:schemeClr>",
       ViaHsl(0x4F81BD, 102, 0.6)},
      {"<a:srgbClr val=\"808080\"><a:lumOff val=\"-40000\"/></a:srgbClr>", ViaHsl(0x808080, -102)},
      {"<a:schemeClr val=\"accent1\"><a:lumMod val=\"900000\"/></a:schemeClr>", ViaHsl(0x4F81BD, 255)},
      {"<a:schemeClr val=\"accent1\"><a:lumOff val=\"-2000000000\"/></a:schemeClr>", ViaHsl(0x4F81BD, -255)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TFillPart part(c.Xml);
    EXPECT_EQ(TZEQReadDOCX::ColorChoiceToRGB(part.Choice()), c.Rgb);
  }
}

}  // namespace

namespace {

const char* const kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// A DrawingML shape with a text box holding AText (as Word writes its
// choice branch and some writers write alone).
std::string WpsBox(const std::string& AText, const std::string& AInner = "") {
  // Returns just the a:graphic, so a caller has to wrap it in Inline or Anchor. AInner follows the
  // text paragraph inside the box, which lets one box hold another.
  return std::string("<a:graphic xmlns:a=\"") + kA + "\"><a:graphicData uri=\"" + kWps + "\"><wps:wsp xmlns:wps=\"" +
         kWps + "\"><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx>"
         "<w:txbxContent><w:p><w:r><w:t>" + AText + "</w:t></w:r></w:p>" + AInner +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>";
}

TEST(ReadDrawing, WordShapeTextBoxesGiveTheirTextOnce) {
  const std::string anchored = Anchor("behindDoc=\"0\"", "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0"
                                      "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
                                      "<wp:posOffset>0</wp:posOffset></wp:positionV>" + kExtent +
                                      "<wp:wrapNone/>", WpsBox("one"));
  // A box inside a box, and a shape that continues another's box (no text).
  const std::string linked = std::string("<a:graphic xmlns:a=\"") + kA + "\"><a:graphicData uri=\"" + kWps +
                             "\"><wps:wsp xmlns:wps=\"" + kWps + "\"><wps:linkedTxbx id=\"1\" seq=\"1\"/>"
                             "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>";
  // The inner drawing sits in a paragraph without text of its own. That paragraph still counts as
  // a line, which explains the blank line between "outer" and "inner" in the expected text.
  const std::string nested = Inline(WpsBox("outer", "<w:p><w:r>" + Inline(WpsBox("inner")) + "</w:r></w:p>"));
  // Both branches hold the same words for different readers, so exactly one may be read; taking
  // both would give "twice" two times.
  const std::string both =
      "<mc:AlternateContent><mc:Choice xmlns:wps=\"" + std::string(kWps) + "\" Requires=\"wps\">" +
      Inline(WpsBox("twice")) + "</mc:Choice><mc:Fallback><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\">"
      "<v:textbox><w:txbxContent><w:p><w:r><w:t>twice</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>"
      "</w:pict></mc:Fallback></mc:AlternateContent>";
  // Box text comes after the paragraph that anchors it, on a new line, and not in the middle of
  // "beforeafter". Several boxes follow in the order of their anchors, here from two separate
  // runs, and a linked shape adds not even an empty line.
  struct {
    const char* Name;
    std::string Body;
    std::u16string Text;
  } cases[] = {
      {"anchored, alone", Para(anchored), u"beforeafter\r\none"},
      {"inline, two in anchor order", Para(Inline(WpsBox("one")) + "</w:r><w:r>" + Inline(WpsBox("two"))),
       u"beforeafter\r\none\r\ntwo"},
      {"a box in a box", Para(nested), u"beforeafter\r\nouter\r\n\r\ninner"},
      {"linked, no text", Para(Inline(linked)), u"beforeafter"},
      {"choice and fallback", Para(both), u"beforeafter\r\ntwice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWordmill mill;
    Load(mill, c.Body);
    // Both sides are turned into UTF-8, which keeps the comparison exact and lets a failure print
    // as readable text.
    EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), zeq::ToUtf8(c.Text));
  }
}

}  // namespace
