#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "../base/trickle_stream.h"
#include "doc_fixture.h"
#include "docx_fixture.h"
#include "testfolder.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqfields.h"
#include "schema/wml/docxdocument.h"

namespace {

std::u16string TextOf(const std::string& body, const std::vector<pkgtest::Rel>& rels = {}) {
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocx(body, rels));
  mill.LoadFromStream(s, aftDOCX);
  EXPECT_EQ(mill.Editor().Paras()->Updating(), false);
  return mill.Editor().PlainText();
}

std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }

struct TCase {
  const char* name;
  std::string body;
  std::u16string text;
};

class PlainTextCase : public ::testing::TestWithParam<TCase> {};

TEST_P(PlainTextCase, GivesTheTextAReaderSees) { EXPECT_EQ(TextOf(GetParam().body), GetParam().text); }

const std::string kCell = "<w:tc><w:p><w:r><w:t>";
const std::string kCellEnd = "</w:t></w:r></w:p></w:tc>";

INSTANTIATE_TEST_SUITE_P(
    Docx, PlainTextCase,
    ::testing::Values(
        TCase{"TextTabText", P(R(T("a") + "<w:tab/>" + T("b"))), u"a\tb"},
        // A run starting with a tab still reads the rest of its children.
        TCase{"LeadingTab", P(R("<w:tab/>" + T("x") + "<w:br/>")), u"\tx\r\n"},
        TCase{"BreaksKeepCountAndOrder",
              P(R(T("a") + "<w:br/><w:br w:type=\"page\"/>" + T("b") + "<w:cr/><w:tab/><w:tab/>")),
              u"a\r\n\r\nb\r\n\t\t"},
        TCase{"Sym", P(R("<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>" + T("z"))), u"\uF04Az"},
        TCase{"InsKeptDelDropped",
              P(R(T("a")) + "<w:ins w:id=\"1\" w:author=\"x\">" + R(T("b")) + "</w:ins>" +
                "<w:del w:id=\"2\" w:author=\"x\"><w:r><w:delText>gone</w:delText></w:r></w:del>" +
                "<w:moveFrom w:id=\"3\" w:author=\"x\">" + R(T("away")) + "</w:moveFrom>" +
                "<w:moveTo w:id=\"4\" w:author=\"x\">" + R(T("c")) + "</w:moveTo>"),
              u"abc"},
        // A deleted paragraph mark joins the paragraph to the next one.
        TCase{"DeletedParagraphMark",
              "<w:p><w:pPr><w:rPr><w:del w:id=\"5\" w:author=\"x\"/></w:rPr></w:pPr>" + R(T("one")) + "</w:p>" +
                  P(R(T("two"))) + P(R(T("three"))),
              u"onetwo\r\nthree"},
        TCase{"Hyperlink", P(R(T("see ")) + "<w:hyperlink r:id=\"rId9\">" + R(T("here")) + "</w:hyperlink>"),
              u"see here"},
        TCase{"FldSimpleGivesResult", P("<w:fldSimple w:instr=\" PAGE \">" + R(T("7")) + "</w:fldSimple>"), u"7"},
        TCase{"ComplexFieldGivesResultNotCode",
              P(R("<w:fldChar w:fldCharType=\"begin\"/>") + R("<w:instrText> DATE </w:instrText>") +
                R(T("code")) + R("<w:fldChar w:fldCharType=\"separate\"/>") + R(T("today")) +
                R("<w:fldChar w:fldCharType=\"end\"/>") + R(T("!"))),
              u"today!"},
        TCase{"InlineSdtSmartTagCustomXml",
              P("<w:sdt><w:sdtPr/><w:sdtContent>" + R(T("a")) + "</w:sdtContent></w:sdt>" +
                "<w:smartTag w:element=\"x\">" + R(T("b")) + "</w:smartTag>" +
                "<w:customXml w:element=\"y\">" + R(T("c")) + "</w:customXml>" + "<w:dir w:val=\"rtl\">" +
                R(T("d")) + "</w:dir>"),
              u"abcd"},
        TCase{"EmptyParagraphs", P("") + P(R(T("x"))) + "<w:p/>", u"\r\nx\r\n"},
        TCase{"Table",
              P(R(T("before"))) + "<w:tbl><w:tr>" + kCell + "a" + kCellEnd + kCell + "b" + kCellEnd +
                  "</w:tr><w:tr>" + kCell + "c" + kCellEnd +
                  "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p><w:r><w:t>hidden</w:t></w:r></w:p></w:tc>" +
                  "</w:tr></w:tbl>" + P(R(T("after"))),
              u"before\r\na\tb\r\nc\t\r\nafter"},
        // A row deleted by a tracked change is gone, as after accepting it.
        TCase{"DeletedRowGivesNothing",
              "<w:tbl><w:tr>" + kCell + "a" + kCellEnd + "</w:tr><w:tr><w:trPr><w:del w:id=\"6\" w:author=\"x\"/>"
              "</w:trPr><w:tc><w:p><w:del w:id=\"7\" w:author=\"x\"><w:r><w:delText>b</w:delText></w:r></w:del>"
              "</w:p></w:tc></w:tr><w:tr>" + kCell + "c" + kCellEnd + "</w:tr></w:tbl>",
              u"a\r\nc"},
        TCase{"DeletedTableGivesNoLine",
              P(R(T("before"))) + "<w:tbl><w:tr><w:trPr><w:del w:id=\"9\" w:author=\"x\"/></w:trPr><w:tc><w:p/>"
              "</w:tc></w:tr></w:tbl>" + P(R(T("after"))),
              u"before\r\nafter"},
        // Text left in it (a rejected deletion) keeps the row.
        TCase{"DeletedRowWithTextKept",
              "<w:tbl><w:tr><w:trPr><w:del w:id=\"8\" w:author=\"x\"/></w:trPr>" + kCell + "k" + kCellEnd +
                  "<w:tc><w:p/></w:tc></w:tr><w:tr>" + kCell + "c" + kCellEnd + "</w:tr></w:tbl>",
              u"k\t\r\nc"},
        TCase{"NestedTableAndTwoParagraphCell",
              "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>p1</w:t></w:r></w:p><w:tbl><w:tr>" + kCell + "n" + kCellEnd +
                  kCell + "m" + kCellEnd + "</w:tr></w:tbl><w:p/></w:tc>" + kCell + "z" + kCellEnd +
                  "</w:tr></w:tbl>",
              u"p1\r\nn\tm\r\n\tz"},
        TCase{"BlockSdt", "<w:sdt><w:sdtContent>" + P(R(T("in"))) + "</w:sdtContent></w:sdt>", u"in"},
        TCase{"AlternateContentOneBranch",
              P("<mc:AlternateContent><mc:Choice Requires=\"x99\">" + R(T("choice")) +
                "</mc:Choice><mc:Fallback>" + R(T("fallback")) + "</mc:Fallback></mc:AlternateContent>") +
                  P("<mc:AlternateContent><mc:Choice Requires=\"wp\">" + R(T("known")) +
                    "</mc:Choice><mc:Fallback>" + R(T("fallback")) + "</mc:Fallback></mc:AlternateContent>"),
              u"fallback\r\nknown"},
        // Right-to-left paragraphs keep their logical order.
        TCase{"RightToLeft",
              "<w:p><w:pPr><w:bidi/></w:pPr>" + R("<w:rPr><w:rtl/></w:rPr>" + T("\xD7\xA9\xD7\x9C")) +
                  R("<w:rPr><w:rtl/></w:rPr>" + T("\xD7\x95\xD7\x9D")) + "</w:p>",
              u"\u05E9\u05DC\u05D5\u05DD"},
        TCase{"RubyBaseOnly",
              P(R("<w:ruby><w:rt>" + R(T("kan")) + "</w:rt><w:rubyBase>" + R(T("\xE6\xBC\xA2")) +
                  "</w:rubyBase></w:ruby>")),
              u"\u6F22"},
        TCase{"NoControlCharacters", P(R(T("a&#x1;b") + "<w:softHyphen/>" + T("c"))), u"abc"},
        // Without xml:space="preserve" the blanks around a text are not shown:
        // an indented part gives no indentation, inner blanks stay.
        TCase{"BlanksAroundTextNotPreserved",
              P(R("<w:t> a </w:t>") + R("<w:t>\n      b\n    </w:t>") + R("<w:t>   </w:t>") +
                R("<w:tab/><w:t> in  side </w:t>")),
              u"ab\tin  side"},
        // The rule is the innermost element's that sets it, up to its end tag.
        TCase{"PreserveInheritedAndOverridden",
              "<w:p xml:space=\"preserve\">" + R("<w:t> c </w:t>") + R("<w:t xml:space=\"default\"> d </w:t>") +
                  "</w:p>" + P(R("<w:t> e </w:t>")),
              u" c d\r\ne"}),
    [](const auto& info) { return std::string(info.param.name); });

// A control character is dropped wherever it stands in a longer text (the
// text is looked at several characters at a time); a tab stays.
TEST(Wordmill, ControlsDroppedAtEveryPlaceOfALongText) {
  const std::string letters = "abcdefghijklmnopqrs";
  for (const std::string ref : {"&#x1;", "&#x1F;", "&#xFFFE;", "&#xFFFF;", "&#9;"}) {
    for (size_t at = 0; at <= letters.size(); ++at) {
      TWordmill mill;
      TZEQMemoryStream s(docxtest::MakeDocx(P(R(T(letters.substr(0, at) + ref + letters.substr(at))))));
      mill.LoadFromStream(s, aftDOCX);
      std::u16string want = u"abcdefghijklmnopqrs";
      if (ref == "&#9;") want.insert(at, 1, u'\t');
      EXPECT_EQ(mill.Editor().PlainText(), want) << ref << " at " << at;
    }
  }
}

// A self-closing text element holds no text: the line break and tabs after
// it in a pretty-printed part belong to its parent, under xml:space="preserve"
// too. Read into the model (deleted text and field codes included) and saved
// again, none of the indentation is text.
TEST(Wordmill, SelfClosingTextElementsHoldNoText) {
  struct TCase {
    const char* Name;
    std::string Content;  // between the runs "A" and "B" of one paragraph
    std::u16string Plain;
    std::u16string Model;  // every run's text, deleted ones included
    std::u16string Instr;  // the first field's code
    std::string Para = "<w:p>";
  };
  const TCase cases[] = {
      {"t preserve", "<w:r>\n\t\t\t<w:t xml:space=\"preserve\"/>\n\t\t</w:r>", u"AB", u"AB", u""},
      {"t", "<w:r>\n\t\t\t<w:t/>\n\t\t</w:r>", u"AB", u"AB", u""},
      {"t under the paragraph's preserve", "<w:r><w:t/>\n\t\t</w:r>", u"AB", u"AB", u"",
       "<w:p xml:space=\"preserve\">"},
      {"t preserve around a tab", "<w:r>\n\t\t\t<w:t xml:space=\"preserve\"/>\n\t\t\t<w:tab/>\n\t\t\t"
       "<w:t xml:space=\"preserve\"/>\n\t\t</w:r>", u"A\tB", u"A\tB", u""},
      {"t preserve inside ins", "<w:ins w:id=\"1\" w:author=\"x\">\n\t\t\t<w:r>\n\t\t\t\t"
       "<w:t xml:space=\"preserve\"/>\n\t\t\t</w:r>\n\t\t</w:ins>", u"AB", u"AB", u""},
      {"delText preserve inside del", "<w:del w:id=\"2\" w:author=\"x\">\n\t\t\t<w:r>\n\t\t\t\t"
       "<w:delText xml:space=\"preserve\"/>\n\t\t\t</w:r>\n\t\t</w:del>", u"AB", u"AB", u""},
      {"delText inside del", "<w:del w:id=\"3\" w:author=\"x\"><w:r><w:delText/>\n\t\t</w:r></w:del>", u"AB",
       u"AB", u""},
      {"instrText with and without preserve",
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>\n\t\t\t<w:instrText xml:space=\"preserve\"/>\n\t\t"
       "</w:r><w:r><w:instrText/>\n\t\t</w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
       u"A1B", u"A1B", u" PAGE "},
      {"delInstrText preserve inside del",
       "<w:del w:id=\"4\" w:author=\"x\"><w:r>\n\t\t\t<w:delInstrText xml:space=\"preserve\"/>\n\t\t</w:r>"
       "</w:del>", u"AB", u"AB", u""},
      // A chart's c:chart is kept as written, its text with it.
      {"kept drawing content under preserve",
       "<w:r><w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\" name=\"c\"/><a:graphic "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">\n\t\t\t<c:chart "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" xml:space=\"preserve\" r:id=\"rId9\"/>"
       "\n\t\t</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>",
       u"AB", u"AB", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string body = "\n\t" + c.Para + "\n\t\t<w:r><w:t>A</w:t></w:r>\n\t\t" + c.Content +
                             "\n\t\t<w:r><w:t>B</w:t></w:r>\n\t</w:p>\n";
    TWordmill mill;
    TZEQMemoryStream s(docxtest::MakeDocx(body));
    mill.LoadFromStream(s, aftDOCX);
    EXPECT_EQ(mill.Editor().PlainText(), c.Plain);
    const TZEQLogPara& para = *mill.Editor().Paras()->GetParas(0);
    EXPECT_EQ(para.Text(), c.Model);
    std::u16string instr;
    for (int32_t i = 0; i < para.Count() && instr.empty(); ++i)
      if (auto* mark = dynamic_cast<const TZEQCharRunLinked*>(para.GetItems(i)); mark && mark->AsComplex())
        instr = mark->AsComplex()->InstrText();
    EXPECT_EQ(instr, c.Instr);
    // The writer indents nothing, so a tab in the saved part would be read
    // text; the streamed save (zeqdump --resave) writes the same bytes.
    const std::string xml = docxtest::DocumentXml(body);
    const std::string saved = ResaveWordPart(TWordPartKind::Document, xml);
    EXPECT_EQ(saved.find('\t'), std::string::npos) << saved;
    std::string streamed;
    TZEQMemoryStream in(xml);
    EXPECT_TRUE(ResaveWordPartStreamed(in, [&](std::string_view APiece) { streamed += APiece; }));
    EXPECT_EQ(streamed, saved);
  }
}

// The body is built as the model's items: text, tab and break runs in
// order, tables of rows and cells holding paragraph lists, nested tables.
TEST(Wordmill, BuildsParagraphsRunsAndTables) {
  TWordmill mill;
  const std::string body =
      P(R(T("a") + "<w:tab/>" + T("b") + "<w:br w:type=\"page\"/>" + T("c"))) + "<w:tbl><w:tr>" + kCell + "x" +
      kCellEnd + "<w:tc><w:tbl><w:tr>" + kCell + "n" + kCellEnd + "</w:tr></w:tbl><w:p/></w:tc>" +
      "</w:tr><w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p><w:r><w:t>hidden</w:t></w:r></w:p></w:tc>" +
      "<w:tc></w:tc></w:tr></w:tbl>";
  TZEQMemoryStream s(docxtest::MakeDocx(body));
  mill.LoadFromStream(s, aftDOCX);
  const TZEQLogParas& paras = *mill.Editor().Paras();
  ASSERT_EQ(paras.Count(), 2);

  const TZEQLogPara* p = paras.GetParas(0);
  const std::vector<TZEQCharRunType> kinds = {acrtText, acrtTab, acrtText, acrtBreak, acrtText};
  ASSERT_EQ(p->Count(), int32_t(kinds.size()));
  for (int32_t i = 0; i < p->Count(); ++i) EXPECT_EQ(p->GetItems(i)->Type_(), kinds[size_t(i)]) << i;
  EXPECT_EQ(static_cast<const TZEQCharRunBreak*>(p->GetItems(3))->BreakType(), acrbtPageBreak);
  EXPECT_EQ(p->PlainText(), u"a\tb\r\nc");

  const TZEQTable* t = paras.GetTables(1);
  ASSERT_EQ(t->Count(), 2);
  ASSERT_EQ(t->GetRows(0)->Count(), 2);
  EXPECT_EQ(t->GetRows(0)->GetCells(0)->Paras()->PlainText(), u"x");
  const TZEQLogParas& inner = *t->GetRows(0)->GetCells(1)->Paras();
  ASSERT_EQ(inner.Count(), 2);
  EXPECT_EQ(t->NestedCount(), 1);
  EXPECT_EQ(inner.GetTables(0)->PlainText(), u"n");
  // A covered cell is a merge placeholder; an empty cell holds one empty paragraph.
  EXPECT_TRUE(t->GetRows(1)->GetCells(0)->Merged());
  EXPECT_EQ(t->GetRows(1)->GetCells(1)->Paras()->Count(), 1);
  EXPECT_EQ(mill.Editor().PlainText(), u"a\tb\r\nc\r\nx\tn\r\n\r\n\t");
}

TEST(Wordmill, TablesNestedTooDeeplyAreAnError) {
  const auto nested = [](int depth) {
    std::string body = P(R(T("core")));
    for (int i = 0; i < depth; ++i) body = "<w:tbl><w:tr><w:tc>" + body + "</w:tc></w:tr></w:tbl>";
    return body;
  };
  EXPECT_EQ(TextOf(nested(int(zeq::Limits::MaxTableDepth))), u"core");
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocx(nested(int(zeq::Limits::MaxTableDepth) + 1)));
  EXPECT_THROW(mill.LoadFromStream(s, aftDOCX), zeq::Exception);
  EXPECT_FALSE(mill.Editor().Paras()->Updating());
}

TEST(Wordmill, ExternalTargetsAreNotOpened) {
  // A linked picture and a hyperlink to another file: recorded, never read.
  const std::string body = P("<w:hyperlink r:id=\"rId2\">" + R(T("link")) + "</w:hyperlink>");
  EXPECT_EQ(TextOf(body, {{"rId2", "hyperlink", "file:///etc/passwd", true},
                          {"rId3", "image", "../../../../etc/passwd", true}}),
            u"link");
}

TEST(Wordmill, ComponentBasics) {
  TWordmill mill;
  EXPECT_EQ(TWordmill::ComponentVersion(), u"2.00.52");
  TWordmill::SetComponentVersion(u"9");
  EXPECT_EQ(TWordmill::ComponentVersion(), u"2.00.52");
  EXPECT_EQ(mill.Editor().Paras()->Count(), 1);  // one empty paragraph from creation
  mill.Clear();
  EXPECT_EQ(mill.Editor().Paras()->Count(), 0);
  EXPECT_EQ(mill.Editor().PlainText(), u"");
}

TEST(Wordmill, FileTypesByLowerCasedExtension) {
  const std::pair<const char*, TZEQFileType> cases[] = {
      {"a.DOCX", aftDOCX}, {"a.doc", aftDOC}, {"a.Rtf", aftRTF}, {"a.htm", aftHTML}, {"a.html", aftHTML},
      {"a.pdf", aftPDF},   {"a.odt", aftODT}, {"a.txt", aftTXT}, {"mydocx", aftDOC}, {"a.docx.bak", aftDOC}};
  for (const auto& [name, type] : cases) EXPECT_EQ(TWordmill::FiletypeFromExt(name), type) << name;
}

class WordmillFiles : public TTestFolder {
 protected:
  WordmillFiles() : TTestFolder("wordmill_") {}
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  static std::string Message(TWordmill& mill, const std::filesystem::path& path) {
    try {
      mill.LoadFromFile(path);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(WordmillFiles, LoadsAndErrors) {
  TWordmill mill;
  const std::string docx = docxtest::MakeDocx(P(R(T("hello"))));
  mill.LoadFromFile(Write("a.docx", docx));
  EXPECT_EQ(mill.Editor().PlainText(), u"hello");
  EXPECT_EQ(mill.FileName(), (dir / "a.docx").u16string());
  // A Word package under an unlisted extension is read as one.
  mill.LoadFromFile(Write("mydocx", docx));
  EXPECT_EQ(mill.Editor().PlainText(), u"hello");

  EXPECT_EQ(Message(mill, ""), "Filename is missing");
  // A .doc, and a file of an unlisted extension that is no package, go to the .doc reader.
  EXPECT_EQ(Message(mill, Write("old.doc", "\xD0\xCF\x11\xE0 cut short")), "File is not a MS Word file");
  EXPECT_EQ(Message(mill, Write("plain", "just text")), "File is not a MS Word file");
  EXPECT_EQ(Message(mill, Write("a.rtf", "{\\rtf1}")), "Do not know how to read this file.");
  EXPECT_NE(Message(mill, Write("broken.docx", "PK\x03\x04 broken")), "");
  EXPECT_NE(Message(mill, dir / "missing.docx"), "");
  EXPECT_EQ(mill.Editor().Paras()->Updating(), false);  // the update ended on every failure
  // Nothing of an earlier load survives a failed one.
  EXPECT_EQ(mill.Editor().PlainText(), u"");
}

// A name whose bytes are not UTF-8 (GBK from a Windows archive) is read by its extension's
// reader; the name it keeps shows those bytes as U+FFFD.
TEST_F(WordmillFiles, NameThatIsNotUtf8) {
  TWordmill mill;
  std::ifstream in(std::filesystem::path(ZEQ_TEST_DATA) / "doc" / "chinese.doc", std::ios::binary);
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string docx = docxtest::MakeDocx(P(R(T("hello"))));
  const struct {
    std::string name, bytes;
    TZEQFileType type;
    std::u16string shown;
  } cases[] = {
      {"\xD6\xD0\xCE\xC4.docx", docx, aftDOCX, u"\uFFFD\uFFFD\uFFFD\uFFFD.docx"},
      {"\xB0\xA1.DOC", doc, aftDOC, u"\uFFFD\uFFFD.DOC"},
      {"\xB0\xA1", docx, aftDOC, u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = Write(c.name, c.bytes);
    EXPECT_EQ(TWordmill::FiletypeFromExt(path), c.type) << c.name;
    ASSERT_EQ(Message(mill, path), "") << c.name;
    EXPECT_EQ(mill.FileName(), dir.u16string() + u"/" + c.shown);
    EXPECT_EQ(mill.Editor().PlainText().substr(0, 2), c.bytes == docx ? u"he" : u"中文");
  }
}

TEST(Wordmill, UnknownTypeClearsThenRaises) {
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocx(P(R(T("x")))));
  mill.LoadFromStream(s, aftDOCX);
  TZEQMemoryStream again(std::string("whatever"));
  try {
    mill.LoadFromStream(again, aftUnknown);
    FAIL() << "no exception";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Do not know how to read this file.");
  }
  EXPECT_EQ(mill.Editor().PlainText(), u"");
}

TEST_F(WordmillFiles, TextFileGivesItsLinesAsParagraphs) {
  TWordmill mill;
  mill.LoadFromFile(Write("notes.TXT", "one\r\ntwo\r\n\r\nthree"));
  EXPECT_EQ(mill.Editor().Paras()->Count(), 4);
  EXPECT_EQ(mill.Editor().PlainText(), u"one\r\ntwo\r\n\r\nthree");
  EXPECT_EQ(mill.Editor().Paras()->Updating(), false);
}

// A text is the stream from its position to its end, whatever each Read
// gives and whatever the stream claims to hold; nothing is sized from the
// claim.
TEST(Wordmill, TextReadsTheStreamToItsEnd) {
  const std::string text = "one\r\ntwo\r\n\r\nthree";
  for (const TTrickleCase& c : TrickleCases(text.size()))
    for (const size_t from : {0, 5}) {
      SCOPED_TRACE(std::string(c.Name) + ", from " + std::to_string(from));
      TTrickle stream(text, c.Step, c.Claim);
      stream.Seek(from);
      TWordmill mill;
      mill.LoadFromStream(stream, aftTXT);
      EXPECT_EQ(mill.Editor().PlainText(), zeq::FromUtf8(text.substr(from)));
      EXPECT_LE(stream.Asked, size_t(1) << 20);
    }
}

TEST_F(WordmillFiles, PackageWithoutMainDocumentIsAnError) {
  TWordmill mill;
  const std::string zip = pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()}, {"x.txt", "x"}});
  EXPECT_NE(Message(mill, Write("empty.docx", zip)), "");
}

// A file that cannot be opened gives the system's reason; a compound file
// under a package's name says what it holds.
TEST_F(WordmillFiles, OpenErrorsSayWhatTheFileIs) {
  std::filesystem::create_directories(dir / "folder.docx");
  const std::filesystem::path locked = Write("locked.docx", docxtest::MakeDocx(""));
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  auto cannotOpen = [this](const char* AName, const char* AWhy) {
    return "Cannot open file \"" + (dir / AName).string() + "\": " + AWhy;
  };
  const struct {
    std::filesystem::path File;
    std::string Message;
  } cases[] = {
      {dir / "missing.docx", cannotOpen("missing.docx", "No such file or directory")},
      {dir / "folder.docx", cannotOpen("folder.docx", "Is a directory")},
      // the owner of every file reads it anyway
      {locked, geteuid() == 0 ? "" : cannotOpen("locked.docx", "Permission denied")},
      {Write("encrypted.docx", cfbtest::Build({{u"EncryptionInfo", std::string(64, '\x04')},
                                               {u"EncryptedPackage", std::string(600, '\x5A')}}).bytes),
       "File is an encrypted Office document, not a Word package"},
      {Write("old.docx", doctest::Build(doctest::Simple(u"text\r"))),
       "File is a Word 97-2003 document, not a Word package"},
      // a compound file of something else is left to the package reader
      {Write("sheet.docx", cfbtest::Build({{u"Workbook", std::string(600, '\x01')}}).bytes), "Broken package"},
  };
  for (const auto& c : cases) {
    TWordmill mill;
    EXPECT_EQ(Message(mill, c.File), c.Message) << c.File;
  }
}

}  // namespace
