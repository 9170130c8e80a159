// Write side of the WordprocessingML, VML and DrawingML classes: the rules of
// particular classes, one case each, on a part read as a tree and saved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "base/zeqstream.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlpicture.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"
#include "schema/wml/docxdocument.h"
#include "schema/vml/vmlreader.h"
#include "schema/wml/wmlstyles.h"

namespace {

const std::string kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

std::string Body(const std::string& AContent) {
  return "<?xml version=\"1.0\"?><w:document" + kNs + "><w:body>" + AContent + "</w:body></w:document>";
}

// The saved part from its root element on (without the declaration and the
// root's attributes), and its second save's equality with the first.
std::string Saved(TWordPartKind AKind, const std::string& AXml) {
  const std::string once = ResaveWordPart(AKind, AXml);
  EXPECT_EQ(ResaveWordPart(AKind, once), once) << AXml;
  const size_t root = once.find('>', once.find("?>") + 2);
  return once.substr(root + 1);
}

// One object checked and written as the element AName, without the declaration.
std::string Written(qmtZEQCommon::TQMTBase& AObject, std::u16string_view AName) {
  AObject.CheckAssigned();
  TQmtWriteXML w;
  TZEQMemoryStream out;
  w.SetNamespace(u"w");
  w.SaveToStream(out);
  qmtZEQCommon::WriteElement(w, AName, &AObject);
  w.Finish();
  return out.Bytes().substr(out.Bytes().find("?>") + 4);
}

struct TRule {
  const char* Name;
  TWordPartKind Kind;
  std::string Xml;
  std::string Expected;  // a piece of the saved part
  bool SameTree = true;  // the saved part reads to the tree the part read to
};

TEST(WriteSide, ClassRules) {
  const auto D = TWordPartKind::Document;
  const TRule rules[] = {
      {"custom XML: uri only when set, element always", D,
       Body("<w:customXml><w:p/></w:customXml><w:customXml w:uri=\"u\" w:element=\"e\"><w:p/></w:customXml>"),
       "<w:customXml w:element=\"\"><w:p/></w:customXml><w:customXml w:uri=\"u\" w:element=\"e\"><w:p/>"},
      {"note: id always, type as read", D,
       "<w:footnotes" + kNs + "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
       "<w:footnote w:id=\"2\" w:type=\"normal\"><w:p/></w:footnote></w:footnotes>",
       "<w:footnote w:id=\"-1\" w:type=\"separator\"><w:p/></w:footnote><w:footnote w:id=\"2\" w:type=\"normal\">"
       "<w:p/></w:footnote>"},
      {"comment: author and initials when set, id always", D,
       "<w:comments" + kNs + "><w:comment w:id=\"0\" w:author=\"A\"><w:p/></w:comment></w:comments>",
       "<w:comment w:id=\"0\" w:author=\"A\"><w:p/></w:comment></w:comments>"},
      {"revision ids as eight hexadecimal digits, -16 left out", D,
       Body("<w:p w:rsidR=\"00A1B2C3\" w:rsidP=\"00000001\"/>"), "<w:p w:rsidR=\"00A1B2C3\" w:rsidP=\"00000001\"/>"},
      {"page margins: all seven, those not read as 0", D, Body("<w:sectPr><w:pgMar w:top=\"1440\"/></w:sectPr>"),
       "<w:pgMar w:top=\"1440\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
       "w:gutter=\"0\"/>", false},
      {"paragraph change: id, author and date always", D,
       Body("<w:p><w:pPr><w:pPrChange><w:pPr/></w:pPrChange></w:pPr></w:p>"),
       "<w:pPrChange w:id=\"0\" w:author=\"\" w:date=\"1899-12-30T00:00:00Z\"><w:pPr/></w:pPrChange>"},
      {"a change's content in document order", D,
       Body("<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>x</w:t></w:r><w:del w:id=\"2\" w:author=\"b\"><w:r>"
            "<w:delText>y</w:delText></w:r></w:del><w:bookmarkStart w:id=\"3\" w:name=\"m\"/><w:r><w:t>z</w:t>"
            "<w:tab/><w:t>w</w:t></w:r></w:ins></w:p>"),
       "<w:r><w:t>x</w:t></w:r><w:del w:id=\"2\" w:author=\"b\"><w:r><w:delText>y"
       "</w:delText></w:r></w:del><w:bookmarkStart w:name=\"m\" w:id=\"3\"/><w:r><w:t>z</w:t><w:tab/><w:t>w</w:t></w:r>"
       "</w:ins>"},
      {"run change: id and author always, the date when there is one", D,
       Body("<w:p><w:del w:id=\"0\"><w:r><w:delText>d</w:delText></w:r></w:del></w:p>"),
       "<w:del w:id=\"0\" w:author=\"\"><w:r>"},
      {"run change: id, author, date; the empty change", D,
       Body("<w:p><w:ins w:id=\"3\" w:author=\"B\" w:date=\"2024-03-01T10:00:00Z\"/></w:p>"),
       "<w:p><w:ins w:id=\"3\" w:author=\"B\" w:date=\"2024-03-01T10:00:00Z\"/></w:p>"},
      {"blanks kept in text, field codes and deleted text", D,
       Body("<w:p><w:r><w:t xml:space=\"preserve\"> a</w:t></w:r><w:r><w:instrText> PAGE </w:instrText><w:delText>x </w:delText>"
            "</w:r><w:r><w:t>b</w:t></w:r></w:p>"),
       "<w:r><w:t xml:space=\"preserve\"> a</w:t></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"
       "<w:delText xml:space=\"preserve\">x </w:delText></w:r><w:r><w:t>b</w:t></w:r>"},
      {"on/off: val only when it is not on", D,
       Body("<w:p><w:r><w:rPr><w:b/><w:i w:val=\"0\"/><w:strike w:val=\"true\"/></w:rPr></w:r></w:p>"),
       "<w:rPr><w:b/><w:i w:val=\"0\"/><w:strike w:val=\"true\"/></w:rPr>"},
      {"paragraph properties: the base first, then rPr", D,
       Body("<w:p><w:pPr><w:rPr><w:b/></w:rPr><w:jc w:val=\"center\"/><w:pStyle w:val=\"S\"/></w:pPr></w:p>"),
       "<w:pPr><w:pStyle w:val=\"S\"/><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr></w:pPr>"},
      {"body: items in order, final section last", D,
       Body("<w:sectPr/><w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:bookmarkStart w:id=\"1\" "
            "w:name=\"b\"/><w:p/>"),
       "<w:body><w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:bookmarkStart w:name=\"b\" w:id=\"1\"/>"
       "<w:p/><w:sectPr/></w:body>"},
      {"a run split at its text is one w:r again", D,
       Body("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"),
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"},
      {"header: the block items directly", D,
       "<w:hdr" + kNs + "><w:p><w:r><w:t>h</w:t></w:r></w:p></w:hdr>", "<w:p><w:r><w:t>h</w:t></w:r></w:p></w:hdr>"},
      {"VML: shape, text box, wrap and formulas", D,
       Body("<w:p><w:r><w:pict><v:shapetype id=\"t\" o:spt=\"202\"><v:formulas><v:f eqn=\"val #0\"/></v:formulas>"
            "</v:shapetype><v:shape id=\"s\" type=\"#t\" style=\"width:1pt\"><v:textbox inset=\"1pt\">"
            "<w:txbxContent><w:p/></w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape>"
            "</w:pict></w:r></w:p>"),
       "<w:pict><v:shapetype o:spt=\"202\" id=\"t\"><v:formulas><v:f eqn=\"val #0\"/></v:formulas></v:shapetype>"
       "<v:shape id=\"s\" type=\"#t\" style=\"width:1pt\"><v:textbox inset=\"1pt\"><w:txbxContent><w:p/>"
       "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict>"},
      {"a linked box's fallback: w:object kept in its choice", D,
       Body("<w:p><w:r><mc:AlternateContent xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/"
            "wordprocessingShape\"><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp><wps:linkedTxbx "
            "id=\"1\" seq=\"1\"/></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:object><v:rect>"
            "<v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:rect></w:object></mc:Fallback>"
            "</mc:AlternateContent></w:r></w:p>"),
       "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp><wps:linkedTxbx id=\"1\" "
       "seq=\"1\"/></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:object>"},
      {"DrawingML: inline picture with extent, docPr and graphic data", D,
       Body("<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"20\"/><wp:docPr id=\"1\" name=\"P\"/>"
            "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic><pic:blipFill><a:blip r:embed=\"rId5\"/></pic:blipFill></pic:pic></a:graphicData>"
            "</a:graphic></wp:inline></w:drawing></w:r></w:p>"),
       "<wp:inline><wp:extent cx=\"10\" cy=\"20\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData "
       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill>"
       "<a:blip r:embed=\"rId5\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"},
      {"DrawingML: a once-only child read twice is written once, its items together", D,
       Body("<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill>"
            "<a:blip r:embed=\"rId5\"><a:extLst><a:ext uri=\"u1\"/></a:extLst><a:extLst><a:ext uri=\"u2\"/>"
            "</a:extLst></a:blip></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
            "</w:r></w:p>"),
       "<a:blip r:embed=\"rId5\"><a:extLst><a:ext uri=\"u1\"/><a:ext uri=\"u2\"/></a:extLst></a:blip>"},
      {"styles root", TWordPartKind::Styles,
       "<w:styles" + kNs + "><w:style w:type=\"paragraph\" w:styleId=\"N\"><w:name w:val=\"Normal\"/></w:style>"
       "</w:styles>",
       "<w:style w:type=\"paragraph\" w:styleId=\"N\"><w:name w:val=\"Normal\"/></w:style></w:styles>"},
      {"numbering root", TWordPartKind::Numbering,
       "<w:numbering" + kNs + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:suff w:val=\"space\"/>"
       "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>",
       "<w:lvl w:ilvl=\"0\"><w:suff w:val=\"space\"/></w:lvl>"},
  };
  for (const TRule& r : rules) {
    const std::string saved = Saved(r.Kind, r.Xml);
    EXPECT_NE(saved.find(r.Expected), std::string::npos) << r.Name << "\n" << saved;
    if (r.SameTree)
      EXPECT_EQ(DumpWordPart(r.Kind, ResaveWordPart(r.Kind, r.Xml)), DumpWordPart(r.Kind, r.Xml)) << r.Name;
  }
}

// The root element keeps the attributes it was read with and declares the
// prefixes the classes write; its text is escaped.
TEST(WriteSide, RootAttributes) {
  const std::string once = ResaveWordPart(
      TWordPartKind::Document,
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" x:a=\"&lt;&amp;&quot;\""
      " xmlns:x=\"urn:x\"><w:body/></w:document>");
  EXPECT_EQ(once.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "), 0u);
  EXPECT_NE(once.find("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "x:a=\"&lt;&amp;&quot;\" xmlns:x=\"urn:x\" xmlns:r="),
            std::string::npos)
      << once;
  EXPECT_NE(once.find("xmlns:v=\"urn:schemas-microsoft-com:vml\""), std::string::npos);
}

// A root that binds w elsewhere, its body read under an inner declaration:
// the save binds w to WordprocessingML, so the saved part reads to the same tree.
TEST(WriteSide, RootPrefixBoundElsewhere) {
  const std::string xml =
      "<w:document xmlns:w=\"urn:elsewhere\"><w:body xmlns:w=\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\"><w:p><w:r><w:t>z</w:t></w:r></w:p></w:body></w:document>";
  const std::string once = ResaveWordPart(TWordPartKind::Document, xml);
  EXPECT_NE(once.find("<w:t>z</w:t>"), std::string::npos) << once;
  EXPECT_EQ(once.find("urn:elsewhere"), std::string::npos) << once;
  EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, once), once);
}

// Whether a builder called twice gives the object of its first call: the
// first one is marked, so a new object in its place (at the same address or
// not) tells.
template <class F>
bool KeepsChild(F ACreate) {
  auto* first = ACreate();
  if constexpr (std::is_base_of_v<qmtZEQCommon::TQMTBaseObjectList, std::remove_pointer_t<decltype(first)>>) {
    first->SetAssigned(true);
    auto* second = ACreate();
    return second == first && second->Assigned();
  } else {
    first->SetAssigneds({xaRead});
    auto* second = ACreate();
    return second == first && second->Available();
  }
}

// The builders: a new child each time, in place of the one there is, but
// where a child is the one of its kind (the section of a body, a paragraph
// of a block item, a drawing, the list level and number of a numbering, the
// lists of header and footer references, the fills and parts of a shape ...):
// the one there is. Of a choice (a colour, a geometry, a line's fill, dash and
// join) a new child frees the other choices. AddRun appends.
TEST(WriteSide, Builders) {
  TDocxDocument doc;
  TCT_Body* body = doc.Document()->Create_Body();
  TCT_BlockContent item(&doc);
  TCT_P p(&doc);
  TCT_NumPr numPr(&doc);
  TEG_HdrFtrReferences refs(&doc);
  TEG_RPrBase rpr(&doc);
  TEG_RunInnerContent inner(&doc);
  TCT_Picture pict(&doc);
  qmtZEQDrawingCommon::TCT_Blip blip(&doc);
  qmtZEQDrawingCommon::TCT_ShapeProperties spPr(&doc);
  qmtZEQDrawingCommon::TCT_Transform2D xfrm(&doc);
  qmtZEQDrawingCommon::TCT_BlipFillProperties blipFill(&doc);
  qmtZEQDrawing::TCT_DrwPicture drw(&doc);
  const struct {
    const char* Name;
    bool Kept;
    std::function<bool()> Call;
  } cases[] = {
      {"body sectPr", true, [&] { return KeepsChild([&] { return body->Create_SectPr(); }); }},
      {"block item p", true, [&] { return KeepsChild([&] { return item.Create_P(); }); }},
      {"block item tbl", true, [&] { return KeepsChild([&] { return item.Create_Tbl(); }); }},
      {"numPr ilvl", true, [&] { return KeepsChild([&] { return numPr.Create_Ilvl(); }); }},
      {"numPr numId", true, [&] { return KeepsChild([&] { return numPr.Create_NumId(); }); }},
      {"numPr ins", false, [&] { return KeepsChild([&] { return numPr.Create_Ins(); }); }},
      {"header references", true, [&] { return KeepsChild([&] { return refs.Create_HeaderReferenceQmtList(); }); }},
      {"footer references", true, [&] { return KeepsChild([&] { return refs.Create_FooterReferenceQmtList(); }); }},
      {"rtl", true, [&] { return KeepsChild([&] { return rpr.Create_Rtl(); }); }},
      {"b", false, [&] { return KeepsChild([&] { return rpr.Create_B(); }); }},
      {"drawing", true, [&] { return KeepsChild([&] { return inner.Create_WordDrawing(); }); }},
      {"br", false, [&] { return KeepsChild([&] { return inner.Create_Br(); }); }},
      {"paragraph pPr", false, [&] { return KeepsChild([&] { return p.Create_PPr(); }); }},
      {"picture movie", false, [&] { return KeepsChild([&] { return pict.Create_Movie(); }); }},
      {"picture control", false, [&] { return KeepsChild([&] { return pict.Create_Control(); }); }},
      {"picture text box", true, [&] { return KeepsChild([&] { return pict.Create_TextBox(); }); }},
      {"blip blur", false, [&] { return KeepsChild([&] { return blip.Create_Blur(); }); }},
      {"blip lum", true, [&] { return KeepsChild([&] { return blip.Create_Lum(); }); }},
      {"blip alphaModFix", true, [&] { return KeepsChild([&] { return blip.Create_AlphaModFix(); }); }},
      {"shape ln", true, [&] { return KeepsChild([&] { return spPr.Create_Ln(); }); }},
      {"shape xfrm", true, [&] { return KeepsChild([&] { return spPr.Create_Xfrm(); }); }},
      {"transform off", false, [&] { return KeepsChild([&] { return xfrm.Create_A_Off(); }); }},
      {"blip fill stretch", true, [&] { return KeepsChild([&] { return blipFill.Create_Stretch(); }); }},
      {"blip fill srcRect", false, [&] { return KeepsChild([&] { return blipFill.Create_SrcRect(); }); }},
      {"picture spPr", true, [&] { return KeepsChild([&] { return drw.Create_SpPr(); }); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Call(), c.Kept) << c.Name;

  // A choice: the colour asked for frees the other; the one there is stays.
  qmtZEQDrawingCommon::TEG_ColorChoice color(&doc);
  color.Create_A_SrgbClr()->FVal = 0x102030;
  EXPECT_EQ(color.Create_A_SrgbClr()->FVal, 0x102030);
  color.Create_A_SchemeClr();
  EXPECT_EQ(color.FA_SrgbClr, nullptr);
  EXPECT_NE(color.FA_SchemeClr, nullptr);
  qmtZEQDrawingCommon::TCT_LineProperties ln(&doc);
  ln.Create_SolidFill();
  ln.Create_PrstDash();
  ln.Create_NoFill();
  EXPECT_EQ(ln.FSolidFill, nullptr);
  EXPECT_NE(ln.FPrstDash, nullptr);  // another choice of the line
  // A built child of a class that keeps its children's order is written.
  blip.Create_Blur()->FRad = 5;
  EXPECT_EQ(Written(blip, u"a:blip"), "<a:blip><a:lum/><a:alphaModFix/><a:blur rad=\"5\"/></a:blip>");

  TCT_PPr* ppr = p.Create_PPr();
  TCT_NumPr* num = ppr->Create_PPrBase()->Create_NumPr();
  EXPECT_EQ(ppr->Create_PPrBase(), ppr->FPPrBase.get());
  TEG_ContentRunContent runs(&doc);
  TCT_R* a = runs.AddRun();
  TCT_R* b = runs.AddRun();
  EXPECT_NE(a, b);
  EXPECT_EQ(runs.FRuns->Count(), 2);

  // A tree built with the builders is written as it is held.
  num->Create_Ilvl()->FVal = 2;
  EXPECT_EQ(Written(p, u"p"), "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr></w:p>");

  // WriteOnOffElement: the val only when the switch is not on.
  TCT_OnOff on(&doc), off(&doc);
  off.SetIsOn(false);
  TQmtWriteXML w;
  w.SetNamespace(u"w");
  TZEQMemoryStream flags;
  w.SaveToStream(flags);
  w.BeginTag(u"rPr");
  TCT_OnOff::WriteOnOffElement(w, &on, u"b");
  TCT_OnOff::WriteOnOffElement(w, &off, u"i");
  w.EndTag();
  w.Finish();
  EXPECT_NE(flags.Bytes().find("<w:rPr><w:b/><w:i w:val=\"off\"/></w:rPr>"), std::string::npos);
}

// A picture built by a caller: its DOM replayed, else VML made by graphic type.
TEST(WriteSide, PictureWriteOnlyFields) {
  TDocxDocument doc;
  auto written = [](TCT_Picture& APicture) { return Written(APicture, u"pict"); };
  TCT_Picture rule(&doc);
  rule.SetGrType(TCT_Picture::kGrHorizLine);
  rule.FRectId = 3;
  EXPECT_EQ(written(rule), "<w:pict><v:rect id=\"_x0000_i3\" style=\"width:0;height:1.5pt\" o:hralign=\"center\" "
                           "o:hrstd=\"t\" o:hr=\"t\" fillcolor=\"#a0a0a0\" stroked=\"f\"/></w:pict>");

  TCT_Picture box(&doc);
  box.SetGrType(TCT_Picture::kGrRectangle);
  box.FSpId = 2;
  box.FShapeWidth = 10;
  box.FShapeFillColor = 0x00FF00;
  box.FShapew10Wrap = 1;
  box.Create_TextBox()->Finset = u"1pt";
  const std::string shape = written(box);
  EXPECT_NE(shape.find("<v:shape id=\"_x0000_s2\" style=\"position:absolute;margin-left:0pt;margin-top:0pt;"
                       "width:10pt;height:0pt;z-index:0\" fillcolor=\"#00FF00\""),
            std::string::npos)
      << shape;
  EXPECT_NE(shape.find("<v:textbox inset=\"1pt\"><w:txbxContent></w:txbxContent></v:textbox>"
                       "<w10:wrap type=\"square\"/></v:shape></w:pict>"),
            std::string::npos)
      << shape;

  TCT_Picture dom(&doc);
  dom.CreateDOM()->LoadFromString(u"<v:oval id=\"o\"><v:fill color=\"red\">t</v:fill></v:oval>");
  EXPECT_EQ(written(dom), "<w:pict><v:oval id=\"o\"><v:fill color=\"red\">t</v:fill></v:oval></w:pict>");
}

}  // namespace

namespace {

// A blip given the object it shows writes the relationship id the part
// document gives for that object (its OnRId event), else the id it read.
TEST(WriteSide, BlipEmbedThroughThePartsRelationshipIds) {
  TDocxDocument doc;
  int shown = 0;
  doc.SetOnRId([&](const void* AObject) { return AObject == &shown ? std::u16string(u"rId9") : std::u16string(); });
  qmtZEQDrawingCommon::TCT_Blip blip(&doc);
  blip.FR_Embed = u"rId1";
  EXPECT_EQ(Written(blip, u"a:blip"), "<a:blip r:embed=\"rId1\"/>");
  blip.FRelObj = &shown;
  EXPECT_EQ(Written(blip, u"a:blip"), "<a:blip r:embed=\"rId9\"/>");
  blip.FR_Embed.clear();
  EXPECT_EQ(Written(blip, u"a:blip"), "<a:blip r:embed=\"rId9\"/>");
}

}  // namespace

namespace {

// The canonical dump of a tree: one line per element under its tag ("+" for
// a group, which leaves no line when it holds nothing), the class, the set
// attributes by kind, the text; a run split at its text shows as two runs,
// the second marked "split".
TEST(WriteSide, CanonicalDump) {
  const std::string xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
      "<w:t xml:space=\"preserve\"> \"a\"</w:t><w:tab/></w:r></w:p><w:sectPr/></w:body></w:document>";
  EXPECT_EQ(DumpWordPart(TWordPartKind::Document, xml),
            "T__ROOT__ type=0\n"
            "  document TCT_Document\n"
            "    body TCT_Body\n"
            "      + TCT_BlockContent\n"
            "        p TCT_P rsidR=0xA1B2C3\n"
            "          pPr TCT_PPr\n"
            "            + TCT_PPrBase\n"
            "              jc TCT_Jc val=center\n"
            "          + TEG_PContent\n"
            "            + TEG_ContentRunContent\n"
            "              r TCT_R\n"
            "                + TEG_RPr text=\" \\\"a\\\"\"\n"
            "                  rPr TCT_RPr\n"
            "                    + TEG_RPrContent\n"
            "                      + TEG_RPrBase\n"
            "                        b TCT_OnOff\n"
            "              r TCT_R\n"
            "                + TEG_RunInnerContent\n"
            "                  tab TCT_Empty\n"
            "                split\n"
            "      sectPr TCT_SectPr");
}

}  // namespace
