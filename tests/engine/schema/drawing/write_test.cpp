// Write side of the DrawingML classes: what a drawing was read with comes
// back in its save (extension content, the drawing's prefixed attributes,
// a chart's reference, a Word shape's properties, a linked box's choice).
#include <gtest/gtest.h>

#include <string>

#include "base/zeqstream.h"
#include "schema/drawing/dmlany.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/wml/docxdocument.h"

namespace {

const std::string kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const std::string kA14 = "http://schemas.microsoft.com/office/drawing/2010/main";
const std::string kPicUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";

std::string Body(const std::string& AContent) {
  return "<?xml version=\"1.0\"?><w:document" + kNs + "><w:body><w:p><w:r>" + AContent +
         "</w:r></w:p></w:body></w:document>";
}

// An inline picture whose blip holds ABlipContent.
std::string Picture(const std::string& ABlipContent, const std::string& ABlipAttributes = "") {
  return "<w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"20\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic>"
         "<a:graphicData uri=\"" + kPicUri + "\"><pic:pic><pic:blipFill><a:blip r:embed=\"rId5\"" +
         ABlipAttributes + ">" + ABlipContent + "</a:blip></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
         "</wp:inline></w:drawing>";
}

// A Word shape's wps:wsp as LibreOffice writes it, with the text box element ABox.
std::string Shape(const std::string& ABox) {
  return "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"20\"/>"
         "</a:xfrm><a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill><a:ln w=\"635\">"
         "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></wps:spPr>" + ABox +
         "<wps:bodyPr anchor=\"t\" lIns=\"0\"><a:noAutofit/></wps:bodyPr></wps:wsp>";
}

std::string Anchored(const std::string& AGraphicData) {
  return "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\""
         " behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"10\" cy=\"20\"/>"
         "<wp:wrapNone/><wp:docPr id=\"2\" name=\"S\"/><a:graphic>" + AGraphicData + "</a:graphic></wp:anchor>"
         "</w:drawing>";
}

struct TCase {
  const char* Name;
  std::string Xml;       // the run's content
  std::string Expected;  // a piece of the saved part
};

TEST(DrawingWrite, WhatWasReadComesBack) {
  const std::string useLocalDpi =
      "<a14:useLocalDpi xmlns:a14=\"" + kA14 + "\" val=\"0\"/>";
  const std::string imgProps = "<a14:imgProps xmlns:a14=\"" + kA14 + "\"><a14:imgLayer r:embed=\"rId6\">"
                               "<a14:imgEffect><a14:saturation sat=\"400000\"/></a14:imgEffect><a14:imgEffect>"
                               "<a14:brightnessContrast bright=\"20000\"/></a14:imgEffect></a14:imgLayer>"
                               "</a14:imgProps>";
  const std::string linkedChoice =
      "<mc:Choice Requires=\"wps\"><w:drawing>" +
      Anchored("<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" +
               Shape("<wps:linkedTxbx id=\"1\" seq=\"1\"/>") + "</a:graphicData>").substr(11) +
      "</mc:Choice>";
  const TCase cases[] = {
      {"extension: its child with prefix, declaration and value",
       Picture("<a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\">" + useLocalDpi +
               "</a:ext></a:extLst>"),
       "<a:blip r:embed=\"rId5\"><a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\">" + useLocalDpi +
           "</a:ext></a:extLst></a:blip>"},
      {"extension: nested content whole, its own r:embed included",
       Picture("<a:extLst><a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\">" + imgProps + "</a:ext><a:ext "
               "uri=\"u2\">" + useLocalDpi + "</a:ext></a:extLst>"),
       "<a:extLst><a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\">" + imgProps + "</a:ext><a:ext uri=\"u2\">" +
           useLocalDpi + "</a:ext></a:extLst>"},
      {"extension: a prefix declared above it, not by the root, declared again",
       Picture("<a:extLst><a:ext uri=\"u\"><a14:useLocalDpi val=\"1\"/></a:ext></a:extLst>",
               " xmlns:a14=\"" + kA14 + "\""),
       "<a:ext uri=\"u\"><a14:useLocalDpi val=\"1\" xmlns:a14=\"" + kA14 + "\"/></a:ext>"},
      {"extension: a text kept, indentation not",
       Picture("<a:extLst>\n <a:ext uri=\"u\">\n  <x:t xmlns:x=\"urn:x\">k</x:t>\n </a:ext>\n</a:extLst>"),
       "<a:ext uri=\"u\"><x:t xmlns:x=\"urn:x\">k</x:t></a:ext>"},
      {"anchor: the prefixed attributes of its tag",
       Anchored("<a:graphicData uri=\"" + kPicUri + "\"/>")
           .insert(Anchored("").find('>', 11), " wp14:anchorId=\"3A1F2B4C\" wp14:editId=\"0000ABCD\""),
       "allowOverlap=\"1\" wp14:anchorId=\"3A1F2B4C\" wp14:editId=\"0000ABCD\">"},
      {"inline: a distance its class leaves out, from its tag",
       "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"1\" cy=\"1\"/>"
       "</wp:inline></w:drawing>",
       "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent"},
      {"inline: the prefixed attributes of its tag, each drawing its own",
       "<w:drawing><wp:inline wp14:anchorId=\"11111111\"><wp:extent cx=\"1\" cy=\"1\"/></wp:inline><wp:inline "
       "wp14:anchorId=\"22222222\"><wp:extent cx=\"2\" cy=\"2\"/></wp:inline></w:drawing>",
       "<wp:inline wp14:anchorId=\"11111111\"><wp:extent cx=\"1\" cy=\"1\"/></wp:inline><wp:inline "
       "wp14:anchorId=\"22222222\"><wp:extent cx=\"2\" cy=\"2\"/></wp:inline>"},
      {"chart: the c:chart reference with its r:id",
       Anchored("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
                "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId7\"/></a:graphicData>"),
       "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId7\"/></a:graphicData>"},
      {"Word shape: cNvSpPr, spPr, its text box and bodyPr in order",
       Anchored("<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" +
                Shape("<wps:txbx><w:txbxContent><w:p><w:r><w:t>In</w:t></w:r></w:p></w:txbxContent></wps:txbx>") +
                "</a:graphicData>"),
       Shape("<wps:txbx><w:txbxContent><w:p><w:r><w:t>In</w:t></w:r></w:p></w:txbxContent></wps:txbx>")},
      {"linked box: the choice as read before the fallback",
       "<mc:AlternateContent>" + linkedChoice + "<mc:Fallback><w:pict><v:rect><v:textbox><w:txbxContent><w:p/>"
       "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent>",
       "<mc:AlternateContent>" + linkedChoice + "<mc:Fallback><w:pict><v:rect><v:textbox><w:txbxContent><w:p/>"
       "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent>"},
  };
  for (const TCase& c : cases) {
    const std::string xml = Body(c.Xml);
    const std::string once = ResaveWordPart(TWordPartKind::Document, xml);
    EXPECT_NE(once.find(c.Expected), std::string::npos) << c.Name << "\n" << once;
    EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, once), once) << c.Name;
    EXPECT_EQ(DumpWordPart(TWordPartKind::Document, once), DumpWordPart(TWordPartKind::Document, xml)) << c.Name;
  }
}

// Kept content read from broken markup saves as markup that reads back the
// same: a name the reader made of garbage is not kept, and a standard prefix
// the root bound elsewhere (the saved root binds it to its own namespace) is
// declared again on the kept element.
TEST(DrawingWrite, KeptContentOfBrokenMarkupSavesStable) {
  const std::string cases[] = {
      "<document><p><r><drawing><wp:anchor><a:graphic><a:graphicData><<>",
      "<document><p><r><drawing><wp:anchor><a:graphic><a:graphicData><c:chart xmlns:c=\"urn:c\">"
      "<x\" name=\"n\"/><y a\"b=\"1\" z=\"2\"/></c:chart></a:graphicData></a:graphic></wp:anchor></drawing>",
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:pic=\"urn:other\">"
      "<w:body><w:p><w:r><w:drawing><wp:anchor><a:graphic><a:graphicData uri=\"u\"><pic:pic><icnt>",
  };
  for (const std::string& xml : cases) {
    const std::string once = ResaveWordPart(TWordPartKind::Document, xml);
    EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, once), once) << xml << "\n" << once;
  }
  const std::string rebound = ResaveWordPart(TWordPartKind::Document, cases[2]);
  EXPECT_NE(rebound.find("<pic:pic xmlns:pic=\"urn:other\"><icnt/></pic:pic>"), std::string::npos) << rebound;
}

// A prefix declared twice on one tag is bound by its first declaration, the
// one the save keeps: the drawing of an inline whose tag declares "a" twice,
// either way round, reads the same from the part and from its save (before,
// the last declaration bound it, the first was saved and the next load lost
// the drawing's graphic).
TEST(DrawingWrite, PrefixDeclaredTwiceReadsAsItSaves) {
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string graphic = "<wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData "
                              "uri=\"" + kPicUri + "\"><pic:pic/></a:graphicData></a:graphic>";
  const std::string cases[] = {
      Body("<w:drawing><wp:inline xmlns:a=\"urn:example:other\" xmlns:a=\"" + a + "\">" + graphic +
           "</wp:inline></w:drawing>"),
      Body("<w:drawing><wp:inline xmlns:a=\"" + a + "\" xmlns:a=\"urn:example:other\">" + graphic +
           "</wp:inline></w:drawing>"),
  };
  for (const std::string& xml : cases) {
    const std::string once = ResaveWordPart(TWordPartKind::Document, xml);
    EXPECT_EQ(DumpWordPart(TWordPartKind::Document, once), DumpWordPart(TWordPartKind::Document, xml)) << xml << "\n" << once;
    EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, once), once) << xml;
  }
}

// An extension element built, not read: its attributes, content and name.
TEST(DrawingWrite, BuiltAnyElement) {
  qmtZEQDrawingCommon::TQMTAnyElements list(nullptr);
  list.Add(u"a14:useLocalDpi", u"")->Attributes().Add(u"val", u"0");
  list.Add(u"x:t", u"k<");
  TZEQMemoryStream out;
  TQmtWriteXML w;
  w.SaveToStream(out);
  w.BeginTag(std::string_view("a:ext"));
  list.Write(w);
  w.EndTag();
  w.Finish();
  EXPECT_NE(out.Bytes().find("<a:ext><a14:useLocalDpi val=\"0\"/><x:t>k&lt;</x:t></a:ext>"), std::string::npos)
      << out.Bytes();
}

// Free_AlphaModFix and Free_Lum take the effect away, from the save too.
TEST(DrawingWrite, FreeBlipEffects) {
  qmtZEQDrawingCommon::TCT_Blip blip(nullptr);
  blip.Create_AlphaModFix();
  blip.Create_Lum();
  blip.Free_AlphaModFix();
  EXPECT_EQ(blip.FAlphaModFix, nullptr);
  EXPECT_NE(blip.FLum, nullptr);
  blip.Free_Lum();
  EXPECT_EQ(blip.FLum, nullptr);
  EXPECT_TRUE(blip.FOrder.empty());
  blip.Free_Lum();  // nothing there: nothing done
}

}  // namespace
