// A block-level part saved as it is read (ResaveWordPartStreamed) gives the
// bytes of its whole-tree save (ResaveWordPart), whatever its shape; a part
// whose root takes another element after the body has streamed says so.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

namespace {

// Begins with a space because it is put straight after the root's name. The x prefix is bound to a
// foreign namespace so that a case can hold well-formed elements the reader does not know.
const std::string kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x=\"urn:other\"";

std::string Part(const std::string& ARoot, const std::string& AContent) {
  return "<?xml version=\"1.0\"?><w:" + ARoot + kNs + ">" + AContent + "</w:" + ARoot + ">";
}

// What one streamed save gave: the returned verdict, the pieces joined in the order they came, and
// their number.
struct TStreamed {
  bool Alike = false;
  std::string Bytes;
  int Pieces = 0;
};

TStreamed Streamed(const std::string& AXml) {
  TStreamed r;
  TZEQMemoryStream in(AXml);
  // The view is copied into the result at once, so nothing relies on its bytes after the call. An
  // exception from the read passes through to the caller, which the error test below needs.
  r.Alike = ResaveWordPartStreamed(in, [&r](std::string_view ABytes) {
    r.Bytes += ABytes;
    ++r.Pieces;
  });
  return r;
}

// The number in the text makes the paragraphs distinct, so a lost, doubled or swapped one changes
// the bytes. The spaces around the text are marked to be preserved and would show a trim.
std::string Paragraphs(int ACount) {
  std::string s;
  for (int i = 0; i < ACount; ++i)
    s += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> line " +
         std::to_string(i) + " </w:t></w:r></w:p>";
  return s;
}

// The whole-tree save serves as the expected value, so the cases need no expected bytes of their
// own and the test shows agreement between the two ways, not that either output is right.
TEST(StreamedSave, GivesTheWholeSaveBytes) {
  const std::string sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  const std::string table =
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr>"
      "</w:tbl>";
  struct TCase {
    const char* What;
    std::string Xml;
  } cases[] = {
      {"empty body", Part("document", "<w:body/>")},
      {"no body", Part("document", "")},
      {"body with only sectPr", Part("document", "<w:body>" + sect + "</w:body>")},
      {"paragraphs and a final sectPr", Part("document", "<w:body>" + Paragraphs(3) + sect + "</w:body>")},
      {"sectPr before the last paragraph", Part("document", "<w:body><w:p/>" + sect + "<w:p/></w:body>")},
      {"tables, nested", Part("document", "<w:body>" + table + "<w:p/>" + table + "</w:body>")},
      {"unknown elements skipped", Part("document", "<w:body><x:a><w:p/></x:a><w:p/><w:bogus/></w:body>")},
      {"block items outside w:body", Part("document", "<w:p/><w:body><w:p/></w:body><w:p/>")},
      {"two bodies", Part("document", "<w:body><w:p/></w:body><w:body><w:p/>" + sect + "</w:body>")},
      {"elements left open at the end", "<w:document" + kNs + "><w:body><w:p/><w:p><w:r><w:t>x</w:t>"},
      {"header", Part("hdr", Paragraphs(2) + table)},
      {"empty footer", Part("ftr", "")},
      {"footnotes", Part("footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote>")},
      {"comments", Part("comments", "<w:comment w:id=\"0\" w:author=\"a\"><w:p/></w:comment>")},
      {"long body, many pieces", Part("document", "<w:body>" + Paragraphs(6000) + sect + "</w:body>")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TStreamed s = Streamed(c.Xml);
    EXPECT_TRUE(s.Alike);
    // Headers, footers, footnotes and comments go through the Document kind as well; the root
    // element tells them apart.
    EXPECT_EQ(s.Bytes, ResaveWordPart(TWordPartKind::Document, c.Xml));
  }
  // Relies on the long body being the last case, so new cases belong before it. More than two
  // pieces show that the output really came in parts and not as one block at the end.
  EXPECT_GT(Streamed(cases[std::size(cases) - 1].Xml).Pieces, 2);
}

// A w:document inside a notes wrapper streams its body; a note after it turns
// the part into notes, which the streamed bytes are not.
TEST(StreamedSave, RootTakingAnotherElementAfterTheBodyIsNotAlike) {
  const std::string xml =
      Part("footnotes", "<w:document><w:body><w:p/></w:body></w:document><w:footnote w:id=\"1\"><w:p/></w:footnote>");
  // Only the verdict is checked, since the bytes have already gone out by the time the note is
  // met.
  EXPECT_FALSE(Streamed(xml).Alike);
  // With the note first, no other root element follows the streamed body, so the result must be
  // alike and the bytes must match.
  const std::string before =
      Part("footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote><w:document><w:body><w:p/></w:body></w:document>");
  const TStreamed s = Streamed(before);
  EXPECT_TRUE(s.Alike);
  EXPECT_EQ(s.Bytes, ResaveWordPart(TWordPartKind::Document, before));
}

// Two inputs are not XML at all; the third fails only after two paragraphs of the body, when
// streaming may already have begun. The message must be the same in both ways.
TEST(StreamedSave, ErrorsAsTheWholeRead) {
  for (const std::string& xml : {std::string("x"), std::string("not xml"), Part("document", "<w:body><w:p/><w:p/><!DOCTYPE x></w:body>")}) {
    std::string whole, streamed;
    try {
      ResaveWordPart(TWordPartKind::Document, xml);
    } catch (const std::exception& e) {
      whole = e.what();
    }
    try {
      Streamed(xml);
    } catch (const std::exception& e) {
      streamed = e.what();
    }
    // Without this, two reads that both failed to throw would leave two empty texts and pass as
    // equal.
    EXPECT_FALSE(whole.empty()) << xml;
    EXPECT_EQ(streamed, whole) << xml;
  }
}

}  // namespace
