// VML saved as read: a run's w:pict or w:object read as a part, saved, and
// the bytes of the element compared; the attributes whose absence means
// something else to other readers (filled, stroked, o:spt, opacity ...), the
// picture's adjustments and the OLE object of an embedded or linked object.
// Then the handle and formula builders.
#include <gtest/gtest.h>

#include <string>

#include "schema/vml/vmlshapes.h"
#include "schema/wml/docxdocument.h"
#include "vml_fixture.h"

namespace {

using namespace qmtZEQVML;

std::string Part(const std::string& ARunContent) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document") + vmltest::kDeclarations +
         "><w:body><w:p><w:r>" + ARunContent + "</w:r></w:p></w:body></w:document>";
}

// The first element named ATag (with its content) of a saved part; the
// whole part when there is none.
std::string Element(const std::string& AXml, const std::string& ATag) {
  const size_t at = AXml.find("<" + ATag);
  const size_t end = AXml.find("</" + ATag + ">", at);
  if (at == std::string::npos || end == std::string::npos) return AXml;
  return AXml.substr(at, end + ATag.size() + 3 - at);
}

struct TCase {
  const char* Name;
  std::string Run;       // the run's content
  std::string Expected;  // the saved w:pict or w:object
};

TEST(VmlWrite, AttributesAndObjectsAsRead) {
  const TCase cases[] = {
      {"picture frame: not filled, not stroked, its kind and relative size",
       "<w:pict><v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\""
       " path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"/></w:pict>",
       "<w:pict><v:shapetype coordsize=\"21600,21600\" path=\"m@4@5l@4@11@9@11@9@5xe\" o:spt=\"75\""
       " o:preferrelative=\"t\" id=\"_x0000_t75\" filled=\"f\" stroked=\"f\"/></w:pict>"},
      {"shape type: filled and stroked keep their spelling",
       "<w:pict><v:shapetype id=\"t\" filled=\"false\" stroked=\"true\"/></w:pict>",
       "<w:pict><v:shapetype id=\"t\" filled=\"false\" stroked=\"true\"/></w:pict>"},
      {"watermark word-art: o:spt 136",
       "<w:pict><v:shapetype id=\"_x0000_t136\" o:spt=\"136\" adj=\"10800\"><v:textpath on=\"t\" fitshape=\"t\"/>"
       "</v:shapetype><v:shape id=\"w\" type=\"#_x0000_t136\" fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/>"
       "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"DRAFT\"/></v:shape></w:pict>",
       "<w:pict><v:shapetype adj=\"10800\" o:spt=\"136\" id=\"_x0000_t136\"><v:textpath on=\"t\" fitshape=\"t\"/>"
       "</v:shapetype><v:shape fillcolor=\"silver\" id=\"w\" type=\"#_x0000_t136\" stroked=\"f\"><v:fill opacity=\".5\"/>"
       "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"DRAFT\"/></v:shape></w:pict>"},
      {"shape type: style, colours and weight",
       "<w:pict><v:shapetype id=\"t\" style=\"width:1pt\" fillcolor=\"red\" strokecolor=\"blue\""
       " strokeweight=\"2pt\"/></w:pict>",
       "<w:pict><v:shapetype fillcolor=\"red\" strokecolor=\"blue\" strokeweight=\"2pt\" id=\"t\""
       " style=\"width:1pt\"/></w:pict>"},
      {"connector: not filled, its kind",
       "<w:pict><v:shapetype id=\"_x0000_t32\" o:spt=\"32\" o:oned=\"t\" path=\"m,l21600,21600e\" filled=\"f\"/>"
       "<v:shape id=\"c\" type=\"#_x0000_t32\" o:connectortype=\"straight\" strokecolor=\"#00b050\"/></w:pict>",
       "<w:pict><v:shapetype o:oned=\"t\" path=\"m,l21600,21600e\" o:spt=\"32\" id=\"_x0000_t32\" filled=\"f\"/>"
       "<v:shape strokecolor=\"#00b050\" o:connectortype=\"straight\" id=\"c\" type=\"#_x0000_t32\"/></w:pict>"},
      {"shape: not filled",
       "<w:pict><v:shape id=\"s\" type=\"#_x0000_t75\" filled=\"f\" style=\"width:72pt\"/></w:pict>",
       "<w:pict><v:shape id=\"s\" type=\"#_x0000_t75\" style=\"width:72pt\" filled=\"f\"/></w:pict>"},
      {"rectangle: not filled, its own kind",
       "<w:pict><v:rect id=\"r\" o:spt=\"1\" filled=\"f\"/><v:oval id=\"o\" filled=\"false\"/></w:pict>",
       "<w:pict><v:rect o:spt=\"1\" id=\"r\" filled=\"f\"/><v:oval id=\"o\" filled=\"f\"/></w:pict>"},
      {"shape: opacity, chroma key, insetpen, black-and-white modes, clipping",
       "<w:pict><v:shape id=\"s\" opacity=\"32768f\" chromakey=\"white\" insetpen=\"t\" o:bwmode=\"white\""
       " o:bwpure=\"black\" o:bwnormal=\"auto\" o:forcedash=\"t\" o:oleicon=\"f\" o:ole=\"t\" o:cliptowrap=\"t\""
       " o:clip=\"t\"/></w:pict>",
       "<w:pict><v:shape chromakey=\"white\" opacity=\"32768f\" insetpen=\"t\" o:bwmode=\"white\" o:bwpure=\"black\""
       " o:bwnormal=\"auto\" o:forcedash=\"t\" o:oleicon=\"f\" o:ole=\"t\" o:cliptowrap=\"t\" o:clip=\"t\" id=\"s\"/>"
       "</w:pict>"},
      {"group: its id, style and fill",
       "<w:pict><v:group id=\"g\" style=\"width:10pt\" coordsize=\"100,100\" filled=\"f\" fillcolor=\"red\">"
       "<v:rect id=\"r\" filled=\"f\"/></v:group></w:pict>",
       "<w:pict><v:group coordsize=\"100,100\" id=\"g\" style=\"width:10pt\" filled=\"f\" fillcolor=\"red\">"
       "<v:rect id=\"r\" filled=\"f\"/></v:group></w:pict>"},
      {"picture: cropping, colour adjustments, chroma key, every reference",
       "<w:pict><v:shape id=\"p\"><v:imagedata r:id=\"rId5\" o:title=\"t\" cropleft=\"1f\" croptop=\"6554f\""
       " cropright=\"2f\" cropbottom=\"3f\" gain=\"19661f\" blacklevel=\"22938f\" gamma=\"2\" grayscale=\"t\""
       " bilevel=\"f\" chromakey=\"white\" r:pict=\"rId6\" r:href=\"rId7\" o:relid=\"rId8\"/></v:shape></w:pict>",
       "<w:pict><v:shape id=\"p\"><v:imagedata r:id=\"rId5\" o:relid=\"rId8\" o:title=\"t\" cropleft=\"1f\""
       " croptop=\"6554f\" cropright=\"2f\" cropbottom=\"3f\" gain=\"19661f\" blacklevel=\"22938f\" gamma=\"2\""
       " grayscale=\"t\" bilevel=\"f\" chromakey=\"white\" r:pict=\"rId6\" r:href=\"rId7\"/></v:shape></w:pict>"},
      {"text box: its whole style (vertical text, fit to text), id, click and inset mode",
       "<w:pict><v:shape id=\"s\"><v:textbox id=\"b\" style=\"layout-flow:vertical;mso-fit-shape-to-text:t;"
       "mso-next-textbox:#s2\" inset=\"1pt\" o:singleclick=\"f\" o:insetmode=\"custom\"><w:txbxContent><w:p/>"
       "</w:txbxContent></v:textbox></v:shape></w:pict>",
       "<w:pict><v:shape id=\"s\"><v:textbox inset=\"1pt\" style=\"layout-flow:vertical;mso-fit-shape-to-text:t;"
       "mso-next-textbox:#s2\" id=\"b\" o:singleclick=\"f\" o:insetmode=\"custom\"><w:txbxContent><w:p/>"
       "</w:txbxContent></v:textbox></v:shape></w:pict>"},
      {"wrap: its side and anchors, no type, the none type; the anchor lock",
       "<w:pict><v:shape id=\"a\"><w10:wrap type=\"square\" side=\"left\" anchorx=\"page\" anchory=\"margin\"/>"
       "<w10:anchorlock/></v:shape><v:shape id=\"b\"><w10:wrap anchorx=\"margin\"/></v:shape><v:shape id=\"c\">"
       "<w10:wrap type=\"none\"/></v:shape></w:pict>",
       "<w:pict><v:shape id=\"a\"><w10:wrap type=\"square\" side=\"left\" anchorx=\"page\" anchory=\"margin\"/>"
       "<w10:anchorlock/></v:shape><v:shape id=\"b\"><w10:wrap anchorx=\"margin\"/></v:shape><v:shape id=\"c\">"
       "<w10:wrap type=\"none\"/></v:shape></w:pict>"},
      {"o: extensions: v:ext",
       "<w:pict><v:shapetype id=\"t\"><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
       "<o:signatureline v:ext=\"edit\" issignatureline=\"t\"/></v:shapetype></w:pict>",
       "<w:pict><v:shapetype id=\"t\"><o:lock aspectratio=\"t\" v:ext=\"edit\"/>"
       "<o:signatureline issignatureline=\"t\" v:ext=\"edit\"/></v:shapetype></w:pict>"},
      {"embedded object: o:OLEObject after its preview",
       "<w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\""
       " style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rId4\" o:title=\"\"/></v:shape>"
       "<o:OLEObject Type=\"Embed\" ProgID=\"Equation.3\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\""
       " ObjectID=\"_1234567890\" r:id=\"rId5\"/></w:object>",
       "<w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\""
       " style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rId4\" o:title=\"\"/></v:shape><o:OLEObject Type=\"Embed\""
       " ProgID=\"Equation.3\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1234567890\""
       " r:id=\"rId5\"/></w:object>"},
      {"linked object: its update mode, link type, lock and field codes",
       "<w:object><v:shape id=\"i\"/><o:OLEObject Type=\"Link\" ProgID=\"Excel.Sheet.12\" ShapeID=\"i\""
       " DrawAspect=\"Icon\" r:id=\"rId9\" UpdateMode=\"Always\"><o:LinkType>EnhancedMetaFile</o:LinkType>"
       "<o:LockedField/><o:FieldCodes>\\f 0 &amp; 1</o:FieldCodes></o:OLEObject></w:object>",
       "<w:object><v:shape id=\"i\"/><o:OLEObject Type=\"Link\" ProgID=\"Excel.Sheet.12\" ShapeID=\"i\""
       " DrawAspect=\"Icon\" r:id=\"rId9\" UpdateMode=\"Always\"><o:LinkType>EnhancedMetaFile</o:LinkType>"
       "<o:LockedField/><o:FieldCodes>\\f 0 &amp; 1</o:FieldCodes></o:OLEObject></w:object>"},
  };
  for (const TCase& c : cases) {
    const std::string xml = Part(c.Run);
    const std::string saved = ResaveWordPart(TWordPartKind::Document, xml);
    const std::string tag = c.Expected.compare(0, 9, "<w:object") == 0 ? "w:object" : "w:pict";
    EXPECT_EQ(Element(saved, tag), c.Expected) << c.Name;
    EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, saved), saved) << c.Name;
    EXPECT_EQ(DumpWordPart(TWordPartKind::Document, saved), DumpWordPart(TWordPartKind::Document, xml)) << c.Name;
  }
}

// The OLE object's parts are read into the fields the reader gives; an
// unknown child of it is reported and skipped.
TEST(VmlWrite, OleObjectFields) {
  vmltest::TVmlPart part;
  part.LoadRun("<w:object><o:OLEObject Type=\"Link\" ProgID=\"P\" ObjectID=\"_1\" r:id=\"rId3\">"
               "<o:FieldCodes>\\a</o:FieldCodes><x:extra>lost</x:extra></o:OLEObject></w:object>");
  const TCT_OLEObject* ole = part.Object()->FVMLReader->OLEObject();
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(ole->FType, u"Link");
  EXPECT_EQ(ole->FProgID, u"P");
  EXPECT_EQ(ole->FObjectID, u"_1");
  EXPECT_EQ(ole->FR_Id, u"rId3");
  ASSERT_NE(ole->FO_FieldCodes, nullptr);
  EXPECT_EQ(ole->FO_FieldCodes->FText, u"\\a");
  EXPECT_EQ(ole->FO_LinkType, nullptr);
  EXPECT_EQ(part.Messages, std::vector<std::string>{"x:extra"});
}

// A shape type built with formulas and handles writes them as read ones are.
TEST(VmlWrite, FormulaAndHandleBuilders) {
  vmltest::TVmlPart part;
  TCT_Shapetype type(&part);
  type.FId = u"t";
  type.FV_EG_ShapeElements = std::make_unique<TEG_ShapeElements>(&part);
  TEG_ShapeElements& e = *type.FV_EG_ShapeElements;
  TCT_VmlFormulas* formulas = e.CreateFormulas();
  formulas->push_back(u"val #0");
  formulas->push_back(u"sum @0 0 10800");
  TCT_HQmtList* handles = e.Create_V_HandlesQmtList();
  handles->Add()->FPosition = u"#0,bottomRight";
  EXPECT_EQ(e.Create_V_HandlesQmtList()->Count(), 0);  // a new list each time
  e.FV_Handles->Add()->FXrange = u"6629,14971";
  type.CheckAssigned();
  TQmtWriteXML w;
  TZEQMemoryStream out;
  w.SaveToStream(out);
  qmtZEQCommon::WriteElement(w, u"v:shapetype", &type);
  w.Finish();
  const std::string bytes = out.Bytes().substr(out.Bytes().find("?>") + 4);
  EXPECT_EQ(bytes, "<v:shapetype id=\"t\"><v:formulas><v:f eqn=\"val #0\"/><v:f eqn=\"sum @0 0 10800\"/></v:formulas>"
                   "<v:handles><v:h xrange=\"6629,14971\"/></v:handles></v:shapetype>");
  // formulas emptied by the builder are still written as an empty v:formulas
  e.CreateFormulas();
  EXPECT_TRUE(e.FFormulas.empty());
}

}  // namespace
