// Attributes written as read: VML coordinates, values that do not convert
// (or convert only to their nearest integer), attributes no class models and
// an anchor's extension children.
// Each case reads a main document, saves it and compares the saved start
// tag of one element with the bytes it must have; a second save gives the
// first one's bytes.
#include <gtest/gtest.h>

#include <string>

#include "schema/wml/docxdocument.h"

namespace {

std::string Document(const std::string& ABody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
         " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
         " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
         " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
         " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
         " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body>" +
         ABody + "</w:body></w:document>";
}

std::string Pict(const std::string& AVml) { return "<w:p><w:r><w:pict>" + AVml + "</w:pict></w:r></w:p>"; }

std::string Table(const std::string& ATblPr, const std::string& AGrid, const std::string& ATcPr) {
  return "<w:tbl><w:tblPr>" + ATblPr + "</w:tblPr><w:tblGrid>" + AGrid + "</w:tblGrid><w:tr><w:tc><w:tcPr>" +
         ATcPr + "</w:tcPr><w:p/></w:tc></w:tr></w:tbl>";
}

// The saved bytes from the first AHead on, as many as AExpect holds.
std::string Saved(const std::string& ASaved, const std::string& AHead, const std::string& AExpect) {
  const size_t at = ASaved.find(AHead);
  if (at == std::string::npos) return "(no " + AHead + ")";
  return ASaved.substr(at, AExpect.size());
}

struct TCase {
  const char* Name;
  std::string Body;
  const char* Head;    // the element's start, up to its first attribute
  const char* Expect;  // its saved start tag (or more of the saved bytes)
};

TEST(KeptAttributes, SavedAsRead) {
  const TCase cases[] = {
      // a bare number in a group is a group coordinate: the line stays a line
      {"grouped line", Pict("<v:group coordsize=\"21600,21600\" style=\"width:100pt;height:50pt\">"
                            "<v:line from=\"1080,14936\" to=\"20520,14936\"/></v:group>"),
       "<v:line", "<v:line from=\"1080,14936\" to=\"20520,14936\"/>"},
      {"line in points", Pict("<v:line from=\"2.15pt,0\" to=\"100pt,1in\"/>"), "<v:line",
       "<v:line from=\"2.15pt,0\" to=\"100pt,1in\"/>"},
      {"rect gfxdata", Pict("<v:rect id=\"r\" o:gfxdata=\"UEsDBBQABg\"/>"), "<v:rect",
       "<v:rect id=\"r\" o:gfxdata=\"UEsDBBQABg\"/>"},
      {"line gfxdata", Pict("<v:line from=\"0,0\" to=\"1,1\" o:gfxdata=\"UEsDBA\"/>"), "<v:line",
       "<v:line from=\"0,0\" to=\"1,1\" o:gfxdata=\"UEsDBA\"/>"},
      {"roundrect gfxdata", Pict("<v:roundrect arcsize=\"10923f\" o:gfxdata=\"UEsDBB\"/>"), "<v:roundrect",
       "<v:roundrect arcsize=\"10923f\" o:gfxdata=\"UEsDBB\"/>"},
      {"group gfxdata and anchor id",
       Pict("<v:group id=\"g\" coordsize=\"2,2\" o:gfxdata=\"UEsDBC\" w14:anchorId=\"3A0B1C2D\"><v:rect/></v:group>"),
       "<v:group", "<v:group coordsize=\"2,2\" id=\"g\" o:gfxdata=\"UEsDBC\" w14:anchorId=\"3A0B1C2D\">"},
      {"shapetype anchor id", Pict("<v:shapetype id=\"t\" o:spt=\"32\" w14:anchorId=\"00000001\"/>"),
       "<v:shapetype", "<v:shapetype o:spt=\"32\" id=\"t\" w14:anchorId=\"00000001\"/>"},
      {"shape anchor id", Pict("<v:shape id=\"s\" w14:anchorId=\"00000002\"/>"), "<v:shape ",
       "<v:shape id=\"s\" w14:anchorId=\"00000002\"/>"},
      {"rect anchor id", Pict("<v:rect id=\"r\" w14:anchorId=\"00000003\"/>"), "<v:rect",
       "<v:rect id=\"r\" w14:anchorId=\"00000003\"/>"},
      {"line anchor id", Pict("<v:line from=\"0,0\" to=\"1,1\" w14:anchorId=\"00000004\"/>"), "<v:line",
       "<v:line from=\"0,0\" to=\"1,1\" w14:anchorId=\"00000004\"/>"},
      {"pict anchor id", "<w:p><w:r><w:pict w14:anchorId=\"00000005\"><v:rect/></w:pict></w:r></w:p>", "<w:pict",
       "<w:pict w14:anchorId=\"00000005\">"},
      {"object anchor id",
       "<w:p><w:r><w:object w:dxaOrig=\"10\" w:dyaOrig=\"20\" w14:anchorId=\"00000006\"><v:rect/></w:object>"
       "</w:r></w:p>",
       "<w:object", "<w:object w:dxaOrig=\"10\" w:dyaOrig=\"20\" w14:anchorId=\"00000006\">"},
      {"wrap in a group",
       Pict("<v:group coordsize=\"2,2\"><v:rect/><w10:wrap type=\"square\" side=\"left\"/></v:group>"),
       "<w10:wrap", "<w10:wrap type=\"square\" side=\"left\"/>"},
      // a prefix declared below the root is declared again where it is used
      {"prefix of a kept attribute",
       "<w:p><w:r><w:pict xmlns:x=\"urn:example:x\"><v:rect x:mark=\"1\"/></w:pict></w:r></w:p>", "<v:rect",
       "<v:rect xmlns:x=\"urn:example:x\" x:mark=\"1\"/>"},
      // the extension children of an anchor stand after its graphic
      {"relative size",
       "<w:p><w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\""
       " relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
       "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
       "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
       "<wp:extent cx=\"9144\" cy=\"9144\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"a\"/>"
       "<a:graphic><a:graphicData uri=\"urn:example\"/></a:graphic>"
       "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>50000</wp14:pctWidth></wp14:sizeRelH>"
       "<wp14:sizeRelV relativeFrom=\"page\"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV>"
       "</wp:anchor></w:drawing></w:r></w:p>",
       "</a:graphic>",
       "</a:graphic><wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>50000</wp14:pctWidth></wp14:sizeRelH>"
       "<wp14:sizeRelV relativeFrom=\"page\"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV></wp:anchor>"},
      // measures with a fraction: their nearest integer
      {"grid column", Table("", "<w:gridCol w:w=\"2257.25\"/>", ""), "<w:gridCol", "<w:gridCol w:w=\"2257\"/>"},
      {"grid column, up", Table("", "<w:gridCol w:w=\"2257.75\"/>", ""), "<w:gridCol", "<w:gridCol w:w=\"2258\"/>"},
      {"table width", Table("<w:tblW w:w=\"9029.0\" w:type=\"dxa\"/>", "", ""), "<w:tblW",
       "<w:tblW w:w=\"9029\" w:type=\"dxa\"/>"},
      {"cell margin", Table("", "", "<w:tcMar><w:top w:w=\"100.0\" w:type=\"dxa\"/></w:tcMar>"), "<w:top",
       "<w:top w:w=\"100\" w:type=\"dxa\"/>"},
      {"column", "<w:sectPr><w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"4152.74\" w:space=\"720\"/>"
                 "<w:col w:w=\"4152\"/></w:cols></w:sectPr>",
       "<w:col ", "<w:col w:w=\"4153\" w:space=\"720\"/>"},
      // values that still do not convert: as read
      {"character space", "<w:sectPr><w:docGrid w:type=\"lines\" w:linePitch=\"360\" w:charSpace=\"4294965247\"/>"
                          "</w:sectPr>",
       "<w:docGrid", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\" w:charSpace=\"4294965247\"/>"},
      {"grid column, no number", Table("", "<w:gridCol w:w=\"wide\"/>", ""), "<w:gridCol",
       "<w:gridCol w:w=\"wide\"/>"},
      {"vml integer", Pict("<v:rect o:regroupid=\"x1\"/>"), "<v:rect", "<v:rect o:regroupid=\"x1\"/>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string saved = ResaveWordPart(TWordPartKind::Document, Document(c.Body));
    EXPECT_EQ(Saved(saved, c.Head, c.Expect), c.Expect) << saved;
    EXPECT_EQ(ResaveWordPart(TWordPartKind::Document, saved), saved);
  }
}

}  // namespace
