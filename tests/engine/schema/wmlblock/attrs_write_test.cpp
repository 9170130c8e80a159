// Attributes on the write side: each attribute read is written whatever its
// value, one the schema requires always, hexadecimal numbers at their schema
// type's length, relationship ids under r:. A part is read as a tree and
// saved; the element's start tag is compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "schema/drawing/dmlcommon.gen.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlblock.gen.h"
#include "schema/wml/wmlvalues.gen.h"

namespace {

// Begins with a space because it is appended directly to an element name. Body uses it, and so do
// the footnotes and numbering roots written out in the table.
const std::string kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

std::string Body(const std::string& AContent) {
  return "<?xml version=\"1.0\"?><w:document" + kNs + "><w:body>" + AContent + "</w:body></w:document>";
}

std::string Para(const std::string& AContent) { return Body("<w:p>" + AContent + "</w:p>"); }

std::string Drawing(const std::string& AAnchorContent) {
  return Para("<w:r><w:drawing><wp:anchor>" + AAnchorContent + "</wp:anchor></w:drawing></w:r>");
}

// The first start tag of the element named AName ("<w:shd .../>", "<w:p ...>"),
// or a note that there is none.
std::string StartTag(const std::string& AXml, const std::string& AName) {
  // Finding the name is not enough, since longer names share its beginning. For w:footnote the
  // first hit is the root <w:footnotes, where the next character is s, so the search resumes one
  // position further on and stops at <w:footnote followed by a space.
  for (size_t at = AXml.find("<" + AName); at != std::string::npos; at = AXml.find("<" + AName, at + 1)) {
    // Skips the < and the name. If the text ended right after the name, the index would equal the
    // size, where a const string yields a null character, so the read stays in range.
    const char after = AXml[at + 1 + AName.size()];
    // The length counts the closing > itself: a tag that starts at 10 and has its > at 17 gives 17
    // + 1 - 10 = 8 characters, the length of <w:tbl/>. The first > ends the tag, so an expected
    // attribute value must not contain one.
    if (after == ' ' || after == '>' || after == '/') return AXml.substr(at, AXml.find('>', at) + 1 - at);
  }
  // This cannot equal an expected tag, so a lost element fails the comparison with its name in the
  // message.
  return "(no " + AName + ")";
}

// Kind comes last with a default so that a row may leave it out; the list level row is the one
// that sets it.
struct TCase {
  const char* Name;
  std::string Xml;       // the part read
  const char* Element;   // the element compared
  std::string Expected;  // its start tag in the saved part
  TWordPartKind Kind = TWordPartKind::Document;
};

// The expected tags also fix the order in which attributes are written, which need not be that of
// the input: the first row reads w:id before w:name and expects w:name before w:id. A new row has
// to follow the writer's order or the byte comparison fails.
TEST(AttributesWritten, ReadRequiredAndHexLength) {
  // Read and required attributes are told apart by what the input leaves out. a:srcRect with l=0
  // and t=5 comes back with just those two, as the zero was read and the other edges were not,
  // while an empty wp:simplePos gains x=0 and y=0. Leading zeros matter in the hexadecimal rows:
  // without padding 0A would be saved as A and 04A0 as 4A0.
  const TCase cases[] = {
      // read at the value after construction: written all the same
      {"bookmark start with id 0 (Word's _GoBack)", Para("<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/>"),
       "w:bookmarkStart", "<w:bookmarkStart w:name=\"_GoBack\" w:id=\"0\"/>"},
      {"bookmark end with id 0", Para("<w:bookmarkEnd w:id=\"0\"/>"), "w:bookmarkEnd", "<w:bookmarkEnd w:id=\"0\"/>"},
      {"comment range start with id 0", Para("<w:commentRangeStart w:id=\"0\"/>"), "w:commentRangeStart",
       "<w:commentRangeStart w:id=\"0\"/>"},
      {"comment range end with id 0", Para("<w:commentRangeEnd w:id=\"0\"/>"), "w:commentRangeEnd",
       "<w:commentRangeEnd w:id=\"0\"/>"},
      {"move range start with id 0",
       Para("<w:moveFromRangeStart w:id=\"0\" w:author=\"A\" w:date=\"2024-03-01T10:00:00Z\" w:name=\"m\"/>"),
       "w:moveFromRangeStart",
       "<w:moveFromRangeStart w:id=\"0\" w:date=\"2024-03-01T10:00:00Z\" w:name=\"m\" w:author=\"A\"/>"},
      {"move range end with id 0", Para("<w:moveToRangeEnd w:id=\"0\"/>"), "w:moveToRangeEnd",
       "<w:moveToRangeEnd w:id=\"0\"/>"},
      {"tracked change of a paragraph mark with id 0",
       Para("<w:pPr><w:rPr><w:ins w:id=\"0\" w:author=\"A\"/></w:rPr></w:pPr>"), "w:ins",
       "<w:ins w:id=\"0\" w:author=\"A\"/>"},
      {"inserted cell with id 0",
       Body("<w:tbl><w:tr><w:tc><w:tcPr><w:cellIns w:id=\"0\" w:author=\"A\"/></w:tcPr><w:p/></w:tc></w:tr>"
            "</w:tbl>"),
       "w:cellIns", "<w:cellIns w:id=\"0\" w:author=\"A\"/>"},
      {"numbering change with id 0",
       Para("<w:pPr><w:numPr><w:numberingChange w:id=\"0\" w:author=\"A\" w:original=\"1\"/></w:numPr></w:pPr>"),
       "w:numberingChange", "<w:numberingChange w:original=\"1\" w:id=\"0\" w:author=\"A\"/>"},
      {"shading clear", Para("<w:pPr><w:shd w:val=\"clear\" w:fill=\"FFFF00\"/></w:pPr>"), "w:shd",
       "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>"},
      {"optional attribute read at its initial value (note type normal)",
       "<w:footnotes" + kNs + "><w:footnote w:id=\"1\" w:type=\"normal\"><w:p/></w:footnote></w:footnotes>",
       "w:footnote", "<w:footnote w:id=\"1\" w:type=\"normal\">"},
      {"anchor's simple position at 0,0", Drawing("<wp:simplePos x=\"0\" y=\"0\"/>"), "wp:simplePos",
       "<wp:simplePos x=\"0\" y=\"0\"/>"},
      {"wrap polygon's start at 0,0",
       Drawing("<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon><wp:start x=\"0\" y=\"0\"/>"
               "<wp:lineTo x=\"0\" y=\"21600\"/></wp:wrapPolygon></wp:wrapTight>"),
       "wp:start", "<wp:start x=\"0\" y=\"0\"/>"},
      {"wrap polygon's line to 0,0",
       Drawing("<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon><wp:start x=\"5\" y=\"5\"/>"
               "<wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>"),
       "wp:lineTo", "<wp:lineTo x=\"0\" y=\"0\"/>"},
      {"picture crop edge at 0",
       Para("<w:r><w:drawing><wp:inline><a:graphic><a:graphicData uri=\"u\"><pic:pic><pic:blipFill>"
            "<a:srcRect l=\"0\" t=\"5\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
            "</w:drawing></w:r>"),
       "a:srcRect", "<a:srcRect l=\"0\" t=\"5\"/>"},
      {"VML shape stroked as by default",
       Para("<w:r><w:pict><v:shape id=\"s\" stroked=\"t\"/></w:pict></w:r>"), "v:shape",
       "<v:shape id=\"s\" stroked=\"t\"/>"},
      {"VML lock's extension kind", Para("<w:r><w:pict><v:shape id=\"s\"><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
                                         "</v:shape></w:pict></w:r>"),
       "o:lock", "<o:lock aspectratio=\"t\" v:ext=\"edit\"/>"},
      // required by the schema: written though the input left it out
      {"bookmark end without id", Para("<w:bookmarkEnd/>"), "w:bookmarkEnd", "<w:bookmarkEnd w:id=\"0\"/>"},
      {"paragraph style with an empty value", Para("<w:pPr><w:pStyle w:val=\"\"/></w:pPr>"), "w:pStyle",
       "<w:pStyle w:val=\"\"/>"},
      {"anchor's simple position without coordinates", Drawing("<wp:simplePos/>"), "wp:simplePos",
       "<wp:simplePos x=\"0\" y=\"0\"/>"},
      // hexadecimal numbers at their schema type's length
      {"revision ids: eight digits", Para("<w:r w:rsidR=\"0015074B\" w:rsidRPr=\"00000000\"><w:t>x</w:t></w:r>"),
       "w:r", "<w:r w:rsidRPr=\"00000000\" w:rsidR=\"0015074B\">"},
      {"paragraph ids: eight digits", Body("<w:p w:rsidR=\"00A1B2C3\" w14:paraId=\"0001ABCD\"/>"), "w:p",
       "<w:p w:rsidR=\"00A1B2C3\" w14:paraId=\"0001ABCD\"/>"},
      {"theme shade and tint: two digits",
       Para("<w:r><w:rPr><w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeTint=\"0A\" "
            "w:themeShade=\"BF\"/></w:rPr></w:r>"),
       "w:color", "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeTint=\"0A\" w:themeShade=\"BF\"/>"},
      {"table look: four digits", Body("<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\"/></w:tblPr></w:tbl>"),
       "w:tblLook", "<w:tblLook w:val=\"04A0\"/>"},
      {"symbol character: four digits", Para("<w:r><w:sym w:font=\"Wingdings\" w:char=\"00FC\"/></w:r>"), "w:sym",
       "<w:sym w:font=\"Wingdings\" w:char=\"00FC\"/>"},
      {"list level template: eight digits",
       "<w:numbering" + kNs + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\" w:tplc=\"0409000F\"/>"
       "</w:abstractNum></w:numbering>",
       "w:lvl", "<w:lvl w:ilvl=\"0\" w:tplc=\"0409000F\"/>", TWordPartKind::Numbering},
      // relationship ids
      {"header reference by r:id", Body("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr>"),
       "w:headerReference", "<w:headerReference w:type=\"default\" r:id=\"rId7\"/>"},
      {"footer reference by r:id", Body("<w:sectPr><w:footerReference w:type=\"first\" r:id=\"rId8\"/></w:sectPr>"),
       "w:footerReference", "<w:footerReference w:type=\"first\" r:id=\"rId8\"/>"},
  };
  for (const TCase& c : cases) {
    const std::string saved = ResaveWordPart(c.Kind, c.Xml);
    EXPECT_EQ(StartTag(saved, c.Element), c.Expected) << c.Name << "\n" << saved;
    // Compares whole parts, so it also covers what lies outside the tested tag. The input is the
    // saved text and not c.Xml, because the first save may reorder attributes or add required
    // ones: w:bookmarkEnd without an id becomes w:id=0 and must then stay that way.
    EXPECT_EQ(ResaveWordPart(c.Kind, saved), saved) << c.Name << ": a second save differs";
  }
}

// Set through the API: a value other than the one after construction is
// written, a required attribute always (an unset number as 0), an optional
// one left at its initial value not at all.
TEST(AttributesWritten, SetThroughTheApi) {
  // Declared before the elements, which take it as their owner, so that it is destroyed after
  // them.
  TDocxDocument doc;
  TCT_TabStop tab(&doc);
  // Nothing sets the tab's position, so the pos=0 in the expected text comes from the rule for
  // required attributes.
  tab.FVal = sttjLeft;
  qmtZEQCommon::CheckObject(&tab);
  TQmtWriteXML w;
  TZEQMemoryStream out;
  // Supplies the prefix for names given without one: tab is written as w:tab, while a:srcRect
  // brings its own.
  w.SetNamespace(u"w");
  w.SaveToStream(out);
  qmtZEQCommon::WriteElement(w, u"tab", &tab);
  qmtZEQDrawingCommon::TCT_RelativeRect rect(&doc);
  rect.FT = 5;
  qmtZEQCommon::CheckObject(&rect);
  qmtZEQCommon::WriteElement(w, u"a:srcRect", &rect);
  // Must come before out is read, so that the text examined is complete.
  w.Finish();
  // A substring search ignores whatever precedes the two elements, but they must be adjacent, so
  // an extra attribute on either or anything between them fails.
  EXPECT_NE(out.Bytes().find("<w:tab w:val=\"left\" w:pos=\"0\"/><a:srcRect t=\"5\"/>"), std::string::npos)
      << out.Bytes();
}

}  // namespace
