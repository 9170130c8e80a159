// VML element classes: shape kinds and their attributes, shape types with
// path, formulas and handles, groups, the reader of w:pict and w:object,
// text boxes and the prefix mode, values outside their lists.
#include <gtest/gtest.h>

#include <cmath>

#include "schema/wml/wmlblock.gen.h"
#include "vml_fixture.h"

namespace {

using namespace qmtZEQVML;
using vmltest::TVmlPart;

TEST(VmlShapes, EachKindWithItsAttributes) {
  struct TCase {
    std::string xml;
    TQmtStdShapeType kind;
  };
  const TCase cases[] = {
      {"<v:shape id=\"s\" type=\"#_x0000_t202\" o:gfxdata=\"UEsDBBQ\"/>", xsstShape},
      {"<v:rect id=\"s\" o:hr=\"t\" o:hralign=\"center\"/>", xsstRect},
      {"<v:oval id=\"s\"/>", xsstOval},
      {"<v:image id=\"s\"/>", xsstImage},
      {"<v:roundrect id=\"s\" arcsize=\"10923f\"/>", xsstRoundRect},
      {"<v:line id=\"s\" from=\"10pt,20pt\" to=\"1in\"/>", xsstLine},
      {"<v:arc id=\"s\" startAngle=\"-90\" endAngle=\"1.5e1\"/>", xsstArc},
      {"<v:curve id=\"s\" from=\"0,0\" control1=\"1,1\" control2=\"2,2\" to=\"3,3\"/>", xsstCurve},
      {"<v:polyline id=\"s\" points=\"0,0,10,10\"/>", xsstPolyline},
  };
  for (const TCase& c : cases) {
    TVmlPart part;
    part.LoadRun("<w:pict>" + c.xml + "</w:pict>");
    const TCT_ShapeStd* s = part.Vml()->ShapeStd();
    ASSERT_NE(s, nullptr) << c.xml;
    EXPECT_EQ(s->StdShapeType(), c.kind) << c.xml;
    EXPECT_EQ(s->FId, u"s") << c.xml;
    EXPECT_TRUE(part.Messages.empty()) << c.xml << ": " << part.Messages.front();
  }
  TVmlPart part;
  part.LoadRun("<w:pict><v:line from=\"10pt,20pt\" to=\"1in\"/></w:pict>");
  const auto& line = static_cast<const TCT_Line&>(*part.Vml()->ShapeStd());
  EXPECT_DOUBLE_EQ(line.FX1, 10);
  EXPECT_DOUBLE_EQ(line.FY1, 20);
  EXPECT_DOUBLE_EQ(line.FX2, 72);
  EXPECT_DOUBLE_EQ(line.FY2, 0);
  // the text as read while the points are its own; set ones in points
  EXPECT_EQ(line.StrFrom(), u"10pt,20pt");
  auto& moved = const_cast<TCT_Line&>(line);
  moved.FX1 = 2.15;
  EXPECT_EQ(moved.StrFrom(), u"2.15pt,20pt");
  TVmlPart part2;
  part2.LoadRun("<w:pict><v:arc startAngle=\"-90\" endAngle=\"1.5e1\"/><v:rect o:hr=\"t\" o:hralign=\"center\""
               " strokeweight=\"2pt\" fillcolor=\"#f00\"/></w:pict>");
  const auto* rect = part2.Vml()->ShapeStd();
  EXPECT_EQ(rect->FO_Hr, u"t");
  EXPECT_EQ(rect->FO_Hralign, u"center");
  EXPECT_EQ(rect->FFillColor, u"#f00");
  const auto& arc = static_cast<const TCT_Arc&>(*part2.Vml()->Shapes()[0]);
  EXPECT_DOUBLE_EQ(arc.FStartAngle, -90);
  EXPECT_DOUBLE_EQ(arc.FEndAngle, 15);
}

TEST(VmlShapes, ShapeTypeWithPathFormulasAndHandles) {
  TVmlPart part;
  part.LoadRun(
      "<w:pict><v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" adj=\"10800\""
      " path=\"m@7,l@8,m@5,21600l@6,21600e\" filled=\"yes\">"
      "<v:formulas><v:f eqn=\"sum #0 0 10800\"/><v:f eqn=\"prod #0 2 1\"/><v:f/></v:formulas>"
      "<v:path textpathok=\"t\" o:connecttype=\"custom\" o:connectlocs=\"@9,0;@10,10800\" arrowok=\"TRUE\""
      " textboxrect=\"3163,3163,18437,18437\"/>"
      "<v:textpath on=\"t\" fitshape=\"t\"/>"
      "<v:handles><v:h position=\"#0,bottomRight\" xrange=\"6629,14971\" invx=\"true\" switch=\"f\"/>"
      "<v:h position=\"topLeft,#1\" invy=\"t\"/></v:handles>"
      "<o:lock v:ext=\"edit\" text=\"t\" shapetype=\"t\"/></v:shapetype>"
      "<v:shape type=\"#_x0000_t136\"/></w:pict>");
  const TCT_Shapetype* t = part.Vml()->Shapetype();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FId, u"_x0000_t136");
  EXPECT_EQ(t->FCoordsize, u"21600,21600");
  EXPECT_EQ(t->FFilled, u"yes");  // kept as read
  EXPECT_FALSE(t->Filled());  // "yes" is no boolean: lenient false, no report
  const TEG_ShapeElements& e = *t->FV_EG_ShapeElements;
  const TCT_VmlFormulas& formulas = e.FFormulas;
  ASSERT_EQ(formulas.Formulas().size(), 3u);
  ASSERT_EQ(e.FFormulas.size(), 3u);
  EXPECT_EQ(e.FFormulas[0], u"sum #0 0 10800");
  EXPECT_EQ(e.FFormulas[2], u"");
  EXPECT_EQ(e.FV_Path->FO_Connectlocs, u"@9,0;@10,10800");
  EXPECT_EQ(e.FV_Path->FArrowok, sttfTrue);
  EXPECT_EQ(e.FV_Path->FTextpathok, sttfT);
  const TCT_HQmtList* handles = e.FV_Handles.get();
  ASSERT_EQ(handles->Count(), 2);
  const TCT_H& h0 = *handles->GetItems(0);
  EXPECT_EQ(h0.FPosition, u"#0,bottomRight");
  EXPECT_EQ(e.FV_Handles->GetItems(0)->FXrange, u"6629,14971");
  EXPECT_TRUE(IsTrue(e.FV_Handles->GetItems(0)->FInvx));
  EXPECT_TRUE(IsTrue(e.FV_Handles->GetItems(1)->FInvy));
  EXPECT_EQ(e.FO_LockQmtList->GetItems(0)->FShapetype, u"t");
  EXPECT_EQ(t->FO_Spt, u"136");
  EXPECT_NE(part.Vml()->ShapeStd(), nullptr);
  EXPECT_EQ(part.Messages, std::vector<std::string>{});
}

TEST(VmlShapes, ShapeElementsOfAShape) {
  TVmlPart part;
  part.LoadRun(
      "<w:pict><v:shape id=\"a\" stroked=\"f\"><v:stroke startarrow=\"block\" startarrowlength=\"long\""
      " dashstyle=\"1 1\" endcap=\"round\"><o:left weight=\"3pt\"/></v:stroke>"
      "<v:fill type=\"gradientradial\" o:title=\"t\"><o:fill type=\"gradientUnscaled\"/></v:fill>"
      "<v:fill type=\"shiny\"/>"
      "<v:imagedata r:id=\"rId5\" o:title=\"pic\" cropleft=\"10%\" gain=\"2\" o:oleid=\"12.5\"/>"
      "<v:imagedata o:movie=\"3\"/>"
      "<v:textpath string=\"DRAFT\" style=\"font-family:Arial\"/>"
      "<o:ink i=\"x\" annotation=\"t\"/><w10:wrap type=\"through\"/></v:shape></w:pict>");
  const TCT_ShapeStd& s = *part.Vml()->ShapeStd();
  EXPECT_FALSE(s.FStroked);
  const TEG_ShapeElements& e = *s.FV_EG_ShapeElements;
  EXPECT_EQ(e.FV_Stroke->FStartarrow, u"block");
  EXPECT_EQ(e.FV_Stroke->FDashstyle, u"1 1");
  EXPECT_EQ(e.FV_Stroke->FO_Left->FWeight, u"3pt");
  EXPECT_TRUE(e.FV_Stroke->FWeight.empty());  // the child's weight stays the child's
  ASSERT_EQ(e.FV_FillQmtList->Count(), 2);
  EXPECT_EQ(e.FV_FillQmtList->GetItems(0)->FType, stftGradientRadial);
  EXPECT_EQ(e.FV_FillQmtList->GetItems(0)->FO_Fill->FType, u"gradientUnscaled");
  // outside the list: reported, stays unset
  EXPECT_EQ(e.FV_FillQmtList->GetItems(1)->FType, TST_FillType(kUnsetEnum));
  EXPECT_TRUE(part.Reported("type=\"shiny\""));
  EXPECT_EQ(e.FV_ImagedataQmtList->GetItems(0)->FR_Id, u"rId5");
  EXPECT_EQ(e.FV_ImagedataQmtList->GetItems(0)->FO_Title, u"pic");
  EXPECT_FALSE(part.Reported("cropleft"));
  EXPECT_EQ(e.FV_ImagedataQmtList->GetItems(0)->FO_Oleid, 12.5);
  EXPECT_TRUE(std::isnan(e.FV_ImagedataQmtList->GetItems(0)->FO_Movie));  // unset: NaN
  EXPECT_EQ(e.FV_ImagedataQmtList->GetItems(1)->FO_Movie, 3.0);
  EXPECT_EQ(e.FV_TextpathQmtList->GetItems(0)->FString, u"DRAFT");
  EXPECT_NE(static_cast<const TCT_Shape&>(s).FO_Ink, nullptr);
  EXPECT_EQ(s.Fw10Wrap, stw10wTrough);
}

// The wrap kinds have their own order, not the schema's.
TEST(VmlValues, WrapKindOrdinals) {
  const std::pair<TST_w10Wrap, int> kinds[] = {
      {stw10wNone, 0}, {stw10wSquare, 1}, {stw10wTight, 2}, {stw10wTrough, 3}, {stw10wTopAndBottom, 4}};
  for (const auto& [kind, ordinal] : kinds) EXPECT_EQ(int(kind), ordinal);
  TST_w10Wrap w = stw10wNone;
  EXPECT_TRUE(ReadEnum(u"through", w));
  EXPECT_EQ(w, stw10wTrough);
}

TEST(VmlShapes, BadBooleansAreReportedAndKeepTheDefault) {
  for (const char* value : {"no", "", "yes"}) {
    TVmlPart part;
    // the load goes on: the paragraph after the picture is read too
    ASSERT_NO_THROW(part.LoadRun(std::string("<w:pict><v:rect stroked=\"") + value +
                                 "\"><v:handles><v:h switch=\"maybe\"/></v:handles></v:rect></w:pict>"));
    const TCT_ShapeStd& s = *part.Vml()->ShapeStd();
    EXPECT_TRUE(s.FStroked) << value;
    EXPECT_FALSE(s.FV_EG_ShapeElements->FV_Handles->GetItems(0)->FSwitch);
    EXPECT_TRUE(part.Reported(std::string("stroked=\"") + value + "\"")) << value;
  }
  for (const char* value : {"FALSE", "0", "f"}) {
    TVmlPart part;
    part.LoadRun(std::string("<w:pict><v:rect stroked=\"") + value + "\"/></w:pict>");
    EXPECT_FALSE(part.Vml()->ShapeStd()->FStroked) << value;
  }
  TVmlPart part;
  part.LoadRun("<w:pict><v:rect print=\"yes\" o:regroupid=\"12abc\" o:hrpct=\"1,5\"/></w:pict>");
  const TCT_ShapeStd& s = *part.Vml()->ShapeStd();
  EXPECT_EQ(s.FPrint, TST_TrueFalse(kUnsetEnum));
  EXPECT_EQ(s.FO_Regroupid, kUnsetInt);
  EXPECT_TRUE(std::isnan(s.FO_Hrpct));
  EXPECT_EQ(part.Messages.size(), 3u);
}

TEST(VmlShapes, UnknownChildrenAreSkippedWithTheirAttributes) {
  TVmlPart part;
  part.LoadRun("<w:pict><v:rect id=\"keep\" style=\"width:10pt\"><x:extra id=\"lost\" style=\"height:5pt\">"
               "<v:fill color=\"red\"/></x:extra><v:fill color=\"blue\"/></v:rect>"
               "<o:OLEObject Type=\"Embed\"><v:oval id=\"inner\"/></o:OLEObject></w:pict>");
  const TCT_ShapeStd& s = *part.Vml()->ShapeStd();
  EXPECT_EQ(s.StdShapeType(), xsstRect);
  EXPECT_EQ(s.FId, u"keep");
  EXPECT_EQ(s.FStyle, u"width:10pt");
  ASSERT_EQ(s.FV_EG_ShapeElements->FV_FillQmtList->Count(), 1);
  EXPECT_EQ(s.FV_EG_ShapeElements->FV_FillQmtList->GetItems(0)->FColor, u"blue");
  EXPECT_TRUE(part.Reported("x:extra"));
  // the OLE object is kept; a shape inside it is no child of it
  ASSERT_NE(part.Vml()->OLEObject(), nullptr);
  EXPECT_EQ(part.Vml()->OLEObject()->FType, u"Embed");
  EXPECT_TRUE(part.Reported("v:oval"));
  EXPECT_EQ(part.Vml()->Shapes().size(), 1u);
}

TEST(VmlShapes, FormulasDirectlyInAPictureAreRead) {
  TVmlPart part;
  ASSERT_NO_THROW(part.LoadRun("<w:pict><v:formulas><v:f eqn=\"val #0\"/></v:formulas><v:rect/></w:pict>"));
  ASSERT_NE(part.Vml()->Elements(), nullptr);
  EXPECT_EQ(part.Vml()->Elements()->FFormulas.size(), 1u);
  EXPECT_NE(part.Vml()->ShapeStd(), nullptr);
}

TEST(VmlShapes, GroupKeepsEveryShape) {
  TVmlPart part;
  part.LoadRun("<w:pict><v:group id=\"g\" style=\"width:100pt\" editas=\"canvas\" coordsize=\"100,100\">"
               "<v:rect id=\"1\"/><v:oval id=\"2\"/><v:group><v:line id=\"3\"/></v:group>"
               "<v:shapetype id=\"t\"/><v:fill color=\"red\"/></v:group></w:pict>");
  const TCT_Group& g = *part.Vml()->Group();
  EXPECT_EQ(g.FEditas, steaCanvas);
  ASSERT_EQ(g.FShapes.size(), 2u);
  EXPECT_EQ(g.ShapeStd()->FId, u"2");
  ASSERT_EQ(g.FGroups.size(), 1u);
  EXPECT_EQ(g.FGroups[0]->ShapeStd()->StdShapeType(), xsstLine);
  EXPECT_EQ(g.FShapetypes.size(), 1u);
  EXPECT_NE(g.FV_EG_ShapeElements->FV_FillQmtList, nullptr);
  EXPECT_TRUE(part.Messages.empty());
}

TEST(VmlTextBoxes, TextBoxOfAShapeIsBlockContent) {
  TVmlPart part;
  part.LoadRun("<w:pict><v:shape id=\"s\"><v:textbox inset=\"1mm,0,1mm,0\" style=\"mso-fit-shape-to-text:t\">"
               "<w:txbxContent><w:p><w:r><w:t>A</w:t></w:r></w:p><w:tbl/><w:p><w:r><w:t>B</w:t></w:r></w:p>"
               "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict>");
  const TCT_ShapeStd& s = *part.Vml()->ShapeStd();
  ASSERT_NE(s.FTextBox, nullptr);
  EXPECT_EQ(s.FTextBox->Finset, u"1mm,0,1mm,0");
  ASSERT_EQ(s.FTextBox->BlockContents()->Count(), 3);
  EXPECT_NE(s.FTextBox->BlockContents()->GetItems(1)->FTbl, nullptr);
  // matched with its prefix again after the box
  EXPECT_EQ(s.Fw10Wrap, stw10wSquare);
  EXPECT_EQ(part.Pict()->FTextBoxes->Count(), 1);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

TEST(VmlTextBoxes, EmptyTextBoxKeepsThePrefixMode) {
  for (const char* box : {"<v:textbox/>", "<v:textbox></v:textbox>", "<v:textbox><w:txbxContent/></v:textbox>"}) {
    TVmlPart part;
    part.LoadRun(std::string("<w:pict><v:rect>") + box + "<w10:wrap type=\"topAndBottom\"/><v:fill color=\"red\"/>"
                 "</v:rect><v:oval/></w:pict>");
    const TCT_ShapeStd& s = *part.Vml()->Shapes()[0];
    EXPECT_EQ(s.Fw10Wrap, stw10wTopAndBottom) << box;
    EXPECT_NE(s.FV_EG_ShapeElements->FV_FillQmtList, nullptr) << box;
    EXPECT_EQ(part.Vml()->ShapeStd()->StdShapeType(), xsstOval) << box;
    EXPECT_TRUE(part.Messages.empty()) << box << ": " << part.Messages.front();
  }
}

TEST(VmlTextBoxes, LaterShapesKeepEarlierOnesAndTheirBoxes) {
  TVmlPart part;
  part.LoadRun("<w:pict><v:rect id=\"1\"><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:rect>"
               "<v:oval id=\"2\"/></w:pict>");
  ASSERT_EQ(part.Vml()->Shapes().size(), 2u);
  EXPECT_EQ(part.Vml()->ShapeStd()->FId, u"2");
  EXPECT_NE(part.Vml()->Shapes()[0]->FTextBox, nullptr);
  EXPECT_EQ(part.Vml()->ShapeStd()->FTextBox, nullptr);
}

TEST(VmlTextBoxes, ObjectReadsItsTextBoxesLikeAPicture) {
  // The box holds a picture whose shape would once have replaced the
  // object's shape while it was still open.
  TVmlPart part;
  part.LoadRun("<w:object w:dxaOrig=\"100\"><v:shape id=\"o\"><v:textbox><w:txbxContent><w:p><w:r><w:pict>"
               "<v:rect id=\"inner\"/></w:pict><w:t>in</w:t></w:r></w:p></w:txbxContent></v:textbox>"
               "<v:fill color=\"red\"/></v:shape><v:shape id=\"after\"/><o:OLEObject/></w:object>");
  const TCT_Object* obj = part.Object();
  ASSERT_NE(obj->FTextBoxes, nullptr);
  ASSERT_EQ(obj->FTextBoxes->Count(), 1);
  EXPECT_EQ(obj->FTextBoxes->GetItems(0)->BlockContents()->Count(), 1);
  const TVMLReader& v = *obj->FVMLReader;
  ASSERT_EQ(v.Shapes().size(), 2u);
  EXPECT_EQ(v.Shapes()[0]->FId, u"o");
  EXPECT_NE(v.Shapes()[0]->FV_EG_ShapeElements->FV_FillQmtList, nullptr);
  EXPECT_EQ(v.Shapes()[0]->FTextBox, obj->FTextBoxes->GetItems(0));
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
}

TEST(VmlValues, LengthsToPoints) {
  struct TCase {
    const char* text;
    double points;
  };
  const TCase cases[] = {
      {"2.54cm", 72},  {"25.4MM", 72}, {"1in", 72},      {"12700", 1},   {"12 pt", 12},     {"1e3pt", 1000},
      {"-5pt", -5},    {"+2pt", 2},    {" 3pt ", 3},     {"4px", 3},     {"1pc", 12},       {"12700emu", 1},
      {"", 7},         {"pt", 7},      {"-", 7},         {".5in", 36},
      // Any other unit takes the number as English Metric Units.
      {"12700em", 1},  {"25400furlong", 2}, {"2em", 2 / 12700.0}, {"1e", 1 / 12700.0},
  };
  for (const TCase& c : cases) {
    std::u16string text = zeq::FromUtf8(c.text);
    EXPECT_NEAR(VmlLengthToPoints(text, 7), c.points, 1e-9) << c.text;
  }
}

// Formulas and handles: one list keeps zeq::Limits::MaxPathCommands, the
// lists of a part zeq::Limits::MaxGeometryItems with the part's geometries;
// each one past is reported and skipped.
TEST(VmlShapes, FormulasAndHandlesAreCappedPerListAndPerPart) {
  const int cap = int(zeq::Limits::MaxPathCommands);
  const uint32_t items = zeq::Limits::MaxGeometryItems;
  auto type = [](int AFormulas, int AHandles) {
    std::string t = "<w:pict><v:shapetype id=\"t\"><v:formulas>";
    for (int i = 0; i < AFormulas; ++i) t += "<v:f eqn=\"val 1\"/>";
    t += "</v:formulas><v:handles>";
    for (int i = 0; i < AHandles; ++i) t += "<v:h position=\"#0,center\"/>";
    return t + "</v:handles></v:shapetype></w:pict>";
  };
  struct {
    const char* Name;
    uint32_t Used;  // items the part's geometries hold already
    int Formulas, Handles;
    size_t KeptFormulas;
    int KeptHandles;
    std::vector<std::string> Messages;
  } cases[] = {
      {"formulas at the cap", 0u, cap, 0, size_t(cap), 0, {}},
      {"one formula over", 0, cap + 1, 0, size_t(cap), 0, {"v:f"}},
      {"handles at the cap", 0, 0, cap, 0, cap, {}},
      {"one handle over", 0, 0, cap + 1, 0, cap, {"v:h"}},
      {"the part's items at their cap", items - uint32_t(cap), cap, 0, size_t(cap), 0, {}},
      {"one handle more in the part", items - 1, 1, 1, 1, 0, {"v:h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TVmlPart part;
    part.GeometryItems().Part = c.Used;
    part.LoadRun(type(c.Formulas, c.Handles));
    const TCT_Shapetype* t = part.Vml()->Shapetype();
    ASSERT_NE(t, nullptr);
    const TEG_ShapeElements& e = *t->FV_EG_ShapeElements;
    EXPECT_EQ(e.FFormulas.size(), c.KeptFormulas);
    EXPECT_EQ(e.FV_Handles ? e.FV_Handles->Count() : 0, c.KeptHandles);
    EXPECT_EQ(part.Messages, c.Messages);
  }
}

}  // namespace
