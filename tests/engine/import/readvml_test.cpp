// VML pictures, shapes and text boxes: objects in the model and text-box
// text in the plain text after its anchoring paragraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "docx_fixture.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqvcl.h"

namespace {

// The leading blank lets the string follow an element name directly. Elements inside inherit the
// prefixes, so a w:pict nested in a text box is written without it.
const std::string kNs =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// Loads a body with no further parts. Tests that need comments or images build their stream with
// MakeDocxWith instead.
void Load(TWordmill& AMill, const std::string& ABody) {
  TZEQMemoryStream s(docxtest::MakeDocx(ABody));
  AMill.LoadFromStream(s, aftDOCX);
}

// The four insets differ so that a mix-up of sides shows; their order is left, top, right, bottom.
std::string Box(const std::string& AParas) {
  return "<v:textbox inset=\"1mm,2mm,3mm,4mm\"><w:txbxContent>" + AParas + "</w:txbxContent></v:textbox>";
}

std::string P(const std::string& AText) { return "<w:p><w:r><w:t>" + AText + "</w:t></w:r></w:p>"; }

// A paragraph with text and one picture.
std::string Anchor(const std::string& AText, const std::string& APict) {
  // Text and picture are in separate runs of one paragraph, so the paragraph's own text can be
  // checked apart from that of its boxes.
  return "<w:p><w:r><w:t>" + AText + "</w:t></w:r><w:r><w:pict" + kNs + ">" + APict + "</w:pict></w:r></w:p>";
}

// The graphic objects of a paragraph's runs.
std::vector<TZEQGraphicObj*> RunGraphics(const TZEQLogPara* APara) {
  std::vector<TZEQGraphicObj*> out;
  // The type test must come first, because the cast after it is unchecked.
  for (int32_t i = 0; i < APara->Count(); ++i)
    if (APara->GetItems(i)->Type_() == acrtGraphic)
      out.push_back(static_cast<TZEQCharRunGraphic*>(APara->GetItems(i))->Graphic());
  return out;
}

// Every graphic object of a paragraph, in runs or floating, in the order made.
std::vector<TZEQGraphicObj*> Graphics(const TZEQLogPara* APara) {
  std::vector<TZEQGraphicObj*> out = RunGraphics(APara);
  // Graphics() is null for a paragraph without floating objects, so the loop condition tests it
  // before using the count.
  for (int32_t i = 0; APara->Graphics() && i < APara->Graphics()->Count(); ++i)
    out.push_back(APara->Graphics()->Items(i));
  // Runs and floating objects come from two lists, so joining them loses the order between them.
  // Sorting by id restores it, since ids rise as objects are made.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Id() < b->Id(); });
  return out;
}

// The cast is unchecked, and tables take an index in the same list, so AIndex must name a
// paragraph.
TZEQLogPara* Para(TWordmill& AMill, int32_t AIndex) {
  return static_cast<TZEQLogPara*>(AMill.Editor().Paras()->GetItems(AIndex));
}

TEST(ReadVml, TextBoxTextFollowsItsParagraph) {
  TWordmill mill;
  // The shape refers to a type that this document does not define; its box must be read all the
  // same.
  Load(mill, Anchor("Anchor", "<v:shape id=\"tb\" type=\"#_x0000_t202\" style=\"position:absolute;width:100pt;"
                              "height:50pt;v-text-anchor:middle\">" + Box(P("A") + P("B")) + "</v:shape>") +
                 P("Next"));
  // The two box paragraphs come as lines of their own between the anchor and the next paragraph,
  // although the body itself still counts only two.
  EXPECT_EQ(mill.Editor().PlainText(), u"Anchor\r\nA\r\nB\r\nNext");
  // the main paragraph keeps only its text and the graphic
  EXPECT_EQ(mill.Editor().Paras()->Count(), 2);
  ASSERT_EQ(mill.Editor().TextBoxes()->Count(), 1);
  // A text box is a document editor of its own, with its own paragraphs, and OwnerPara leads back
  // to the paragraph that anchors it.
  TZEQLogDocEditor* doc = mill.Editor().TextBoxes()->GetItems(0);
  EXPECT_EQ(doc->Paras()->Count(), 2);
  EXPECT_EQ(doc->OwnerPara(), Para(mill, 0));
  std::vector<TZEQGraphicObj*> g = Graphics(Para(mill, 0));
  ASSERT_EQ(g.size(), 1u);
  auto* rect = dynamic_cast<TZEQGraphicRotate*>(g[0]);
  ASSERT_NE(rect, nullptr);
  ASSERT_NE(rect->TextBox(), nullptr);
  // The vertical alignment comes from the shape's style, while the margins come from the inset of
  // the v:textbox.
  EXPECT_EQ(rect->TextBox()->FVertAlign, atbvaCenter);
  // The top margin is the second inset, 2 mm. At 72 points to 25.4 mm that is about 5.67 points.
  EXPECT_NEAR(rect->TextBox()->FMargTop, 72 / 25.4 * 2, 1e-9);
  EXPECT_DOUBLE_EQ(rect->Width(), 100);
}

// Floating shapes go to the paragraph's graphics, inline ones to its runs; their
// text boxes give the same text in anchor order. A floating box a tracked change
// deletes stays a run carrying the deletion, and gives no text.
TEST(ReadVml, FloatingShapesAreParagraphGraphics) {
  // position:absolute is what makes a shape float; the box in the next string has no position and
  // stays inline.
  const std::string floating = "<v:rect id=\"f\" style=\"position:absolute;margin-left:10pt;width:50pt;height:20pt;"
                               "z-index:1\">" + Box(P("float")) + "</v:rect>";
  const std::string inlineBox = "<v:rect id=\"i\" style=\"width:50pt;height:20pt\">" + Box(P("inline")) + "</v:rect>";
  TWordmill mill;
  // The first paragraph holds a floating, an inline and again a floating box, each in its own run.
  // The second holds a tracked deletion of the first box, followed by normal text.
  Load(mill, "<w:p><w:r><w:t>p</w:t></w:r><w:r><w:pict" + kNs + ">" + floating + "</w:pict></w:r><w:r><w:pict" + kNs +
                 ">" + inlineBox + "</w:pict></w:r><w:r><w:pict" + kNs + ">" +
                 "<v:rect id=\"g\" style=\"position:absolute;z-index:2\">" + Box(P("again")) +
                 "</v:rect></w:pict></w:r></w:p>" +
                 "<w:p><w:del w:id=\"1\" w:author=\"a\"><w:r><w:pict" + kNs + ">" + floating +
                 "</w:pict></w:r></w:del><w:r><w:t>q</w:t></w:r></w:p>");
  // Lines follow the anchors even though the boxes end up in two lists: "inline" stands between
  // the two floating ones. "float" comes once, as its deleted copy gives nothing.
  EXPECT_EQ(mill.Editor().PlainText(), u"p\r\nfloat\r\ninline\r\nagain\r\nq");
  TZEQLogPara* p = Para(mill, 0);
  ASSERT_NE(p->Graphics(), nullptr);
  ASSERT_EQ(p->Graphics()->Count(), 2);
  // The z-index is positive, so the shape lies in front of the text. The watermark test has the
  // negative counterpart.
  EXPECT_EQ(p->Graphics()->Items(0)->FWrap, agowInFront);
  EXPECT_EQ(p->Graphics()->Items(0)->Owner(), p);
  ASSERT_EQ(RunGraphics(p).size(), 1u);
  EXPECT_EQ(RunGraphics(p)[0]->FWrap, agowInLine);
  TZEQLogPara* q = Para(mill, 1);
  // The deleted box makes no floating list. It stays in its run, where the deletion can be kept
  // with it.
  EXPECT_EQ(q->Graphics(), nullptr);
  EXPECT_EQ(RunGraphics(q).size(), 1u);
}

// A square-wrapped shape placed absolutely takes its side from the document's
// own page, though its final section comes after the body.
TEST(ReadVml, SquareWrapSideUsesTheDocumentsPage) {
  // The shape reaches from 300 to 400 points. The landscape page is 16838 / 20 = 841.9 points wide
  // with its middle near 421, so the shape lies in the left half there. With the default page the
  // other side is expected.
  const std::string shape = "<v:rect style=\"position:absolute;margin-left:300pt;width:100pt;height:20pt;"
                            "mso-wrap-style:square;mso-position-horizontal:absolute\"><w10:wrap type=\"square\"/></v:rect>";
  // The section properties are appended after the paragraph, so a reader that takes the page size
  // only on reaching them would choose the side too early.
  const std::string landscape = "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>";
  const struct {
    const char* Name;
    std::string Section;
    TZEQGrObjWrap Wrap;
  } cases[] = {{"A4 landscape", landscape, agow_ParaLeft}, {"no section: the default page", "", agow_ParaRight}};
  for (const auto& c : cases) {
    // Puts the case name into the message of a failed check inside the loop.
    SCOPED_TRACE(c.Name);
    TWordmill mill;
    Load(mill, Anchor("p", shape) + c.Section);
    TZEQLogPara* p = Para(mill, 0);
    ASSERT_NE(p->Graphics(), nullptr);
    ASSERT_EQ(p->Graphics()->Count(), 1);
    EXPECT_EQ(p->Graphics()->Items(0)->FWrap, c.Wrap);
  }
}

TEST(ReadVml, EveryTextBoxOfAGroupIsKept) {
  TWordmill mill;
  // One box sits directly in the group and one in a group inside it, with a line without text
  // between them. A reader that keeps one box per picture would lose one.
  Load(mill, Anchor("G", "<v:group style=\"width:200pt;height:100pt\" coordsize=\"200,100\">"
                         "<v:rect style=\"width:100pt;height:50pt\">" + Box(P("one")) + "</v:rect>"
                         "<v:line from=\"0,0\" to=\"10pt,10pt\"/>"
                         "<v:group><v:oval style=\"width:10pt\">" + Box(P("two")) + "</v:oval></v:group>"
                         "</v:group>"));
  EXPECT_EQ(mill.Editor().PlainText(), u"G\r\none\r\ntwo");
}

TEST(ReadVml, AlternateContentGivesTheTextOnce) {
  // Both branches hold the same "Boxed" text. Reading both would give the line twice, and skipping
  // both would lose it.
  const std::string body =
      "<w:p><w:r><w:t>Anchor</w:t></w:r><w:r>"
      "<mc:AlternateContent xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent>" + P("Boxed") +
      "</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict" + kNs + "><v:shape style=\"position:absolute\">" + Box(P("Boxed")) +
      "</v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  TWordmill mill;
  Load(mill, body);
  EXPECT_EQ(mill.Editor().PlainText(), u"Anchor\r\nBoxed");
}

// A run holding a DrawingML box (its wps:txbx or wps:linkedTxbx) with its
// VML fallback.
std::string Alternate(const std::string& ADrawingBox, const std::string& AFallback) {
  // Returns a run and not a paragraph, so several can be put into one paragraph with Runs. The two
  // branches are passed separately because the link is stated in the DrawingML part while the text
  // may sit in the VML fallback.
  return "<w:r><mc:AlternateContent xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp>" + ADrawingBox +
         "</wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict" + kNs + ">" + AFallback +
         "</w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// Like Anchor, but takes finished runs, so one paragraph can hold more than one picture.
std::string Runs(const std::string& AText, const std::string& ARuns) {
  return "<w:p><w:r><w:t>" + AText + "</w:t></w:r>" + ARuns + "</w:p>";
}

// One story flowing through two boxes comes once, at the first; a
// continuation with text of its own keeps it, and so does a box that
// continues nothing.
TEST(ReadVml, LinkedBoxesGiveTheirTextOnce) {
  const std::string story = P("one") + P("two");
  // The id 1 on wps:txbx starts the story; the continuations made below refer to it by the same
  // id.
  const std::string first =
      Alternate("<wps:txbx id=\"1\"><w:txbxContent>" + story + "</w:txbxContent></wps:txbx>",
                "<v:rect>" + Box(story) + "</v:rect>");
  // Every continuation has the same link, and only the fallback box changes, so the cases differ
  // just in what the fallback repeats.
  auto next = [](const std::string& AFallbackBox) {
    return Alternate("<wps:linkedTxbx id=\"1\" seq=\"1\"/>", "<v:rect>" + AFallbackBox + "</v:rect>");
  };
  const std::string emptyPara = "<w:p><w:r></w:r></w:p>";
  struct TCase {
    std::string body;
    std::u16string text;
  };
  // Line breaks show what was kept. An empty box that is kept ends the text with a bare line break
  // after "b", while a dropped continuation adds nothing between "b" and "c". In the VML cases the
  // link is the mso-next-textbox name, matched against the id or o:spid of a later shape.
  const TCase cases[] = {
      // the fallback of the continuation: one empty paragraph, the story again, none at all, its own text
      {Runs("a", first) + Runs("b", next(Box(emptyPara))) + P("c"), u"a\r\none\r\ntwo\r\nb\r\nc"},
      {Runs("a", first) + Runs("b", next(Box(story))) + P("c"), u"a\r\none\r\ntwo\r\nb\r\nc"},
      {Runs("a", first) + Runs("b", next("<v:textbox/>")) + P("c"), u"a\r\none\r\ntwo\r\nb\r\nc"},
      {Runs("a", first) + Runs("b", next(Box(P("own")))) + P("c"), u"a\r\none\r\ntwo\r\nb\r\nown\r\nc"},
      // the link of one picture ends with it: an empty box after it stays
      {Runs("a", first + next(Box(emptyPara))) +
           Runs("b", Alternate("<wps:txbx><w:txbxContent>" + emptyPara + "</w:txbxContent></wps:txbx>",
                               "<v:rect>" + Box(emptyPara) + "</v:rect>")),
       u"a\r\none\r\ntwo\r\nb\r\n"},
      // VML alone: the first box names the next shape, by id or o:spid
      {Anchor("a", "<v:rect id=\"b1\"><v:textbox style=\"mso-fit-shape-to-text:t; mso-next-textbox: #b2\">"
                   "<w:txbxContent>" + story + "</w:txbxContent></v:textbox></v:rect>") +
           Anchor("b", "<v:rect id=\"b2\"><v:textbox/></v:rect>") + P("c"),
       u"a\r\none\r\ntwo\r\nb\r\nc"},
      {Anchor("a", "<v:rect id=\"Text Box 1\"><v:textbox style=\"mso-next-textbox:#_x0000_s2\"><w:txbxContent>" +
                       story + "</w:txbxContent></v:textbox></v:rect>") +
           Anchor("b", "<v:rect id=\"Text Box 2\" o:spid=\"_x0000_s2\">" + Box(story) + "</v:rect>"),
       u"a\r\none\r\ntwo\r\nb"},
      // a box naming its own shape links nothing
      {Anchor("a", "<v:rect id=\"s\"><v:textbox style=\"mso-next-textbox:#s\"><w:txbxContent>" + P("x") +
                       "</w:txbxContent></v:textbox></v:rect>") +
           Anchor("b", "<v:rect id=\"s\">" + Box(emptyPara) + "</v:rect>"),
       u"a\r\nx\r\nb\r\n"},
  };
  for (const TCase& c : cases) {
    TWordmill mill;
    Load(mill, c.body);
    // The texts are compared as UTF-8 so that a failure prints them readably, together with the
    // body of the case.
    EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), zeq::ToUtf8(c.text)) << c.body;
  }
}

// A link left over from the comment would make the body's box look like a continuation, so the
// chain has to end with the part it began in.
TEST(ReadVml, AChainBegunInACommentEndsWithIt) {
  // The comment's boxes are freed once its text is taken; the body's box
  // that the comment's chain names must not compare with them.
  const docxtest::Part comments = {
      "rId9", "comments", "comments.xml",
      docxtest::PartXml("comments", "<w:comment w:id=\"1\" w:author=\"A\">" +
                                        Anchor("note", "<v:rect id=\"c1\"><v:textbox style=\"mso-next-textbox:#c2\">"
                                                       "<w:txbxContent>" + P("story") +
                                                       "</w:txbxContent></v:textbox></v:rect>") +
                                        "</w:comment>")};
  TWordmill mill;
  // The body's box has the id c2, the very name that the comment's box gives as its next one.
  TZEQMemoryStream s(docxtest::MakeDocxWith(Anchor("b", "<v:rect id=\"c2\">" + Box(P("own")) + "</v:rect>") + P("c"),
                                            {comments}));
  mill.LoadFromStream(s, aftDOCX);
  // The box keeps its own text, and neither the comment's "note" nor its "story" shows up in the
  // body's plain text.
  EXPECT_EQ(mill.Editor().PlainText(), u"b\r\nown\r\nc");
}

TEST(ReadVml, BoxesInBoxesAndInTables) {
  // This paragraph is itself the content of a box, so it puts a second picture inside the first.
  // Its w:pict takes the prefixes from the outer one.
  const std::string inner = "<w:p><w:r><w:t>outer</w:t></w:r><w:r><w:pict><v:rect>" + Box(P("inner")) +
                            "</v:rect></w:pict></w:r></w:p>";
  TWordmill mill;
  Load(mill, Anchor("top", "<v:rect>" + Box(inner) + "</v:rect>") +
                 "<w:tbl><w:tr><w:tc>" + Anchor("cell", "<v:rect>" + Box(P("cellbox")) + "</v:rect>") +
                 "</w:tc></w:tr></w:tbl>");
  // The same rule holds at each level: a box follows the paragraph that anchors it, whether that
  // paragraph stands in the body, in another box or in a cell.
  EXPECT_EQ(mill.Editor().PlainText(), u"top\r\nouter\r\ninner\r\ncell\r\ncellbox");
  // All boxes are in one list of the main editor, nested ones included: outer, inner and cellbox
  // make 3.
  EXPECT_EQ(mill.Editor().TextBoxes()->Count(), 3);
}

TEST(ReadVml, TextBoxIsNeverLostToALaterShape) {
  TWordmill mill;
  // Four ways in which a box could get lost: a later shape or line in the same picture, an arc as
  // the holder, and a v:textbox directly in the picture with no shape around it.
  Load(mill, Anchor("a", "<v:rect id=\"first\">" + Box(P("kept")) + "</v:rect><v:shape id=\"second\""
                         " path=\"m0,0l10,10e\"/>") +
                 Anchor("b", "<v:rect>" + Box(P("x")) + "</v:rect><v:line from=\"0,0\" to=\"1pt,1pt\"/>") +
                 Anchor("c", "<v:arc>" + Box(P("arc")) + "</v:arc>") +
                 Anchor("d", Box(P("alone"))));
  EXPECT_EQ(mill.Editor().PlainText(), u"a\r\nkept\r\nb\r\nx\r\nc\r\narc\r\nd\r\nalone");
  // one object for the last shape of the first picture, holding the box
  std::vector<TZEQGraphicObj*> g = Graphics(Para(mill, 0));
  ASSERT_EQ(g.size(), 1u);
  // The cast in the next check is unchecked, so a wrong type must stop the test here.
  ASSERT_EQ(g[0]->Type_(), agtShape);
  // The id is that of the later shape, which has no box in the XML. The box checked after it
  // therefore came over from the first shape.
  EXPECT_EQ(static_cast<TZEQGraphicShape*>(g[0])->ShapeId(), u"second");
  EXPECT_NE(static_cast<TZEQGraphicShape*>(g[0])->TextBox(), nullptr);
}

// Text boxes come out in document order, whatever holds them: shapes of
// one picture, groups between them, shapes and groups inside a group.
TEST(ReadVml, TextBoxesKeepDocumentOrder) {
  struct TCase {
    std::string pict;
    std::u16string text;
  };
  // The nested group stands between two boxes of the outer one. Reading all direct shapes first
  // and the groups afterwards would give g1, g3, g2.
  const std::string group = "<v:group><v:rect>" + Box(P("g1")) + "</v:rect><v:group><v:oval>" + Box(P("g2")) +
                            "</v:oval></v:group><v:rect>" + Box(P("g3")) + "</v:rect></v:group>";
  // The cases are boxes side by side, a group between two boxes, and a final shape without a box.
  // In the last one "one" must not move behind the group, although the object that holds it is
  // made from the last shape.
  const TCase cases[] = {
      {"<v:rect id=\"a\">" + Box(P("one")) + "</v:rect><v:rect id=\"b\">" + Box(P("two")) +
           "</v:rect><v:rect id=\"c\">" + Box(P("three")) + "</v:rect>",
       u"p\r\none\r\ntwo\r\nthree"},
      {"<v:rect>" + Box(P("one")) + "</v:rect>" + group + "<v:rect>" + Box(P("two")) + "</v:rect>",
       u"p\r\none\r\ng1\r\ng2\r\ng3\r\ntwo"},
      // the last shape takes the box of the shape before it, and stands there
      {"<v:rect>" + Box(P("one")) + "</v:rect>" + group + "<v:shape id=\"last\" path=\"m0,0l1,1e\"/>",
       u"p\r\none\r\ng1\r\ng2\r\ng3"},
  };
  for (const TCase& c : cases) {
    TWordmill mill;
    Load(mill, Anchor("p", c.pict));
    EXPECT_EQ(mill.Editor().PlainText(), c.text) << c.pict;
  }
}

TEST(ReadVml, ObjectTextBoxHoldingAShape) {
  TWordmill mill;
  // The shape's box holds a paragraph with a picture of its own, and another shape and the OLE
  // element follow. Neither the inner rect nor the later one may replace the outer box.
  Load(mill, "<w:p><w:r><w:object" + kNs + "><v:shape id=\"o\" path=\"m0,0e\">" +
                 Box("<w:p><w:r><w:pict><v:rect id=\"in\"/></w:pict><w:t>in box</w:t></w:r></w:p>") +
                 "</v:shape><v:rect/><o:OLEObject Type=\"Embed\"/></w:object></w:r></w:p>");
  // The anchoring paragraph has no text, so the result begins with a line break.
  EXPECT_EQ(mill.Editor().PlainText(), u"\r\nin box");
}

TEST(ReadVml, WatermarkRuleAndImageReachTheModel) {
  // The shape type comes with a formula, a handle and path settings, so the checks below can tell
  // whether each part of it reached the model.
  const std::string watermark =
      "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" adj=\"10800\" path=\"m@7,l@8,m@5,21600l@6,21600e\">"
      "<v:formulas><v:f eqn=\"sum #0 0 10800\"/></v:formulas><v:path textpathok=\"t\" arrowok=\"t\"/>"
      "<v:handles><v:h position=\"#0,bottomRight\" xrange=\"6629,14971\"/></v:handles></v:shapetype>"
      "<v:shape id=\"PowerPlusWaterMarkObject357831064\" type=\"#_x0000_t136\" style=\"position:absolute;"
      "margin-left:0;margin-top:0;width:412pt;height:164pt;rotation:315;z-index:-251657216\""
      " fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Calibri&quot;\""
      " string=\"DRAFT\"/></v:shape>";
  // The style width is 0 on purpose: a rule gets its extent from the o:hr attributes, and the test
  // expects it to be marked as full width.
  const std::string rule =
      "<v:rect style=\"width:0;height:1.5pt\" o:hralign=\"center\" o:hrstd=\"t\" o:hr=\"t\" fillcolor=\"#a0a0a0\""
      " stroked=\"f\"/>";
  // Load supplies no image part, so this case checks only the shape and its type. The picture
  // itself is tested in ImageDataGivesTheShapeItsPicture.
  const std::string image =
      "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" path=\"m@4@5l@4@11@9@11@9@5xe\""
      " filled=\"f\" stroked=\"f\"><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
      "</v:shapetype><v:shape id=\"pic1\" type=\"#_x0000_t75\" style=\"width:50pt;height:40pt\">"
      "<v:imagedata r:id=\"rId9\" o:title=\"photo\"/></v:shape>";
  TWordmill mill;
  Load(mill, Anchor("w", watermark) + Anchor("r", rule) + Anchor("i", image));
  // "DRAFT" is missing here because a text path is kept on the shape and is not document text.
  EXPECT_EQ(mill.Editor().PlainText(), u"w\r\nr\r\ni");

  std::vector<TZEQGraphicObj*> g = Graphics(Para(mill, 0));
  ASSERT_EQ(g.size(), 1u);
  auto* w = dynamic_cast<TZEQGraphicShape*>(g[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->FIsWatermark);
  // The z-index is negative, so the shape goes behind the text.
  EXPECT_EQ(w->FWrap, agowBehind);
  EXPECT_EQ(w->FFillColor, 0xC0C0C0);
  EXPECT_EQ(w->FTextPath, u"DRAFT");
  EXPECT_FALSE(w->FStroked);
  // Angles are kept in radians: 315 degrees are about 5.498.
  EXPECT_NEAR(w->Angle(), 315 * std::numbers::pi / 180, 1e-9);
  ASSERT_NE(w->ShapeType(), nullptr);
  // The shape names its type with a leading "#"; the stored id has none.
  EXPECT_EQ(w->ShapeType()->Id(), u"_x0000_t136");
  EXPECT_EQ(w->ShapeType()->FormulaCount(), 1);
  EXPECT_EQ(w->ShapeType()->Handles().Count(), 1);
  EXPECT_TRUE(w->ShapeType()->ArrowsOk());

  g = Graphics(Para(mill, 1));
  ASSERT_EQ(g.size(), 1u);
  auto* hr = dynamic_cast<TZEQGraphicHorizLine*>(g[0]);
  ASSERT_NE(hr, nullptr);
  EXPECT_EQ(hr->FAlign, agohatCentered);
  EXPECT_TRUE(hr->FIsFullWidth);
  // The rule has no position:absolute, so it is found among the paragraph's runs.
  EXPECT_EQ(hr->FWrap, agowInLine);
  EXPECT_EQ(hr->FFillColor, 0xA0A0A0);

  g = Graphics(Para(mill, 2));
  ASSERT_EQ(g.size(), 1u);
  auto* img = dynamic_cast<TZEQGraphicShape*>(g[0]);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->ShapeType()->Id(), u"_x0000_t75");
  EXPECT_DOUBLE_EQ(img->Width(), 50);
  EXPECT_DOUBLE_EQ(img->Height(), 40);
}

// The image of a shape's v:imagedata, named by r:id or o:relid, is a picture
// of the store; an unknown id gives none.
TEST(ReadVml, ImageDataGivesTheShapeItsPicture) {
  // The two "%" signs are places to fill in: first the shape id, then the attribute that names the
  // image.
  const std::string shape = "<v:shape id=\"%\" path=\"m0,0l1,1e\"><v:imagedata %/></v:shape>";
  auto pict = [&](const std::string& AId, const std::string& AImage) {
    std::string s = shape;
    // Each find returns the first "%" left, so the id must be filled in before the image
    // attribute, and it must not contain a "%" itself.
    s.replace(s.find('%'), 1, AId);
    s.replace(s.find('%'), 1, AImage);
    return Anchor(AId, s);
  };
  TWordmill mill;
  // One part, a single-pixel PNG, serves the first two shapes through different attributes. No
  // relationship has the id rId404.
  TZEQMemoryStream s(docxtest::MakeDocxWith(
      pict("a", "r:id=\"rId9\"") + pict("b", "o:relid=\"rId9\"") + pict("c", "r:id=\"rId404\""),
      {{"rId9", "image", "media/photo.png", zeq::EncodePng(std::array<uint32_t, 1>{0xFF0000}.data(), 1, 1)}}));
  mill.LoadFromStream(s, aftDOCX);
  std::vector<TZEQPicture*> pictures;
  for (int32_t i = 0; i < 3; ++i) {
    std::vector<TZEQGraphicObj*> g = Graphics(Para(mill, i));
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0]->Type_(), agtShape);
    pictures.push_back(static_cast<TZEQGraphicShape*>(g[0])->FPicture);
  }
  ASSERT_NE(pictures[0], nullptr);
  // The target is the full path in the package: the relationship's "media/photo.png" is taken
  // relative to the word folder.
  EXPECT_EQ(pictures[0]->Target(), u"word/media/photo.png");
  // The pointers are equal, so two shapes that use one image share a single picture and do not
  // hold a copy each.
  EXPECT_EQ(pictures[1], pictures[0]);
  // An id that cannot be resolved leaves the shape in place with a null picture, so users of
  // FPicture have to test for it.
  EXPECT_EQ(pictures[2], nullptr);
}

TEST(ReadVml, LinesArrowsAndStrokes) {
  TWordmill mill;
  // The line ends higher than it starts, which gives a negative height. The third shape names a
  // type that does not exist and has no path of its own.
  Load(mill, Anchor("l", "<v:line from=\"10pt,20pt\" to=\"30pt,5pt\" strokecolor=\"#f00\" strokeweight=\"2px\">"
                         "<v:stroke dashstyle=\"dash\" linestyle=\"thinThick\"/></v:line>") +
                 Anchor("s", "<v:shape path=\"m0,0l100,100e\" coordsize=\"100,100\" strokecolor=\"windowText\">"
                             "<v:stroke startarrow=\"block\" startarrowlength=\"long\" startarrowwidth=\"wide\""
                             " endarrow=\"oval\"/></v:shape>") +
                 Anchor("x", "<v:shape type=\"#missing\"/>"));
  std::vector<TZEQGraphicObj*> g = Graphics(Para(mill, 0));
  ASSERT_EQ(g.size(), 1u);
  auto* line = dynamic_cast<TZEQGraphicLine*>(g[0]);
  ASSERT_EQ(g[0]->Type_(), agtLine);
  // The position is the from point as given, not the top left corner of the box around the line:
  // its top is 20 although the line rises to 5.
  EXPECT_DOUBLE_EQ(line->FPosLeft, 10);
  EXPECT_DOUBLE_EQ(line->FPosTop, 20);
  // Width is to minus from, 30 - 10 = 20, and the height below is 5 - 20 = -15. The sign keeps the
  // direction of the line.
  EXPECT_DOUBLE_EQ(line->Width(), 20);
  EXPECT_DOUBLE_EQ(line->Height(), -15);  // to minus from, like the width
  EXPECT_EQ(line->FStrokeColor, 0xFF0000);
  // Pixels are converted at 96 to the inch and points at 72, so 2 px give 2 * 72 / 96 = 1.5
  // points.
  EXPECT_DOUBLE_EQ(line->FStrokeWeight, 1.5);
  EXPECT_EQ(line->FLineDashStyle, agldsDash);
  EXPECT_EQ(line->FLineStyle, agclsThinThick);

  g = Graphics(Para(mill, 1));
  ASSERT_EQ(g.size(), 1u);
  auto* shape = dynamic_cast<TZEQGraphicShape*>(g[0]);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->StartArrow(), nullptr);
  EXPECT_EQ(shape->StartArrow()->FHead, agahBlock);
  EXPECT_EQ(shape->StartArrow()->FLength, agalLong);
  EXPECT_EQ(shape->StartArrow()->FWidth, agawWide);
  EXPECT_EQ(shape->EndArrow()->FHead, agahOval);
  EXPECT_EQ(shape->FStrokeColor, 0);  // an unknown colour keeps the default
  // The shape has a path but names no type, so the model gives it a shape type with an id that
  // does not occur in the XML.
  EXPECT_EQ(shape->ShapeType()->Id(), u"ZEQZEQZEQ_1");
  // With neither a known type nor a path there is nothing to draw, so no object is made.
  EXPECT_TRUE(Graphics(Para(mill, 2)).empty());
}

TEST(ReadVml, ParseVmlColor) {
  struct TCase {
    std::u16string_view text;
    // An empty optional means that no colour could be read. It is needed because black is 0 and
    // could not serve as the failure value.
    std::optional<uint32_t> color;
  };
  // Names match in any letter case, blanks around the value are dropped, and a bracketed index
  // after the colour is ignored. Three digits are doubled one by one, so #0A0 becomes 00AA00. Five
  // digits, non-hex digits, a lone "#", system colour names and colour functions give no colour.
  const TCase cases[] = {
      {u"Red", 0xFF0000},           {u"silver", 0xC0C0C0},      {u"AQUA", 0x00FFFF},
      {u"#4f81bd [3204]", 0x4F81BD}, {u"#f00", 0xFF0000},        {u"#0A0", 0x00AA00},
      {u" #123456 ", 0x123456},     {u"black [3213]", 0x000000}, {u"windowText", std::nullopt},
      {u"#12345", std::nullopt},    {u"#ggg", std::nullopt},    {u"", std::nullopt},
      {u"#", std::nullopt},         {u"fill darken(118)", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseVmlColor(c.text), c.color) << zeq::ToUtf8(c.text);
}

}  // namespace
