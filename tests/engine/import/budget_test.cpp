// The memory budget of a load: trees held whole (runs in a cell, a note, a
// header, a comment; content controls and hyperlinks nested in cells; range
// markup) load just at the budget and are refused one item over it, naming
// the part, with nothing left in the model; a charge made to fail at each
// point of a small load ends it cleanly. What a load keeps beside the trees
// and the model's items (archive entries, relationship items, hyperlink
// targets, pictures, styles, list levels, content types, VML formulas, .doc
// run texts, tab stops, tracked changes, extension element names, attributes
// kept as read) counts
// too: a document that holds it is refused at the budget of one of the same
// items without it. What the model keeps (sections, properties, fields,
// text boxes) and what an extension keeps counts at least what it takes,
// paragraphs, cells and open fields not much more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "doc_fixture.h"
#include "docx_fixture.h"
#include "import/zeqreaddoc.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqlogparas.h"
#include "model/zeqvcl.h"
#include "xml/qmtzeqpxmlutils.h"

namespace {

using docxtest::Part;

std::string Runs(int AN) {
  std::string s;
  for (int i = 0; i < AN; ++i) s += "<w:r/>";
  return s;
}
std::string Cell(const std::string& AContent) {
  return "<w:tbl><w:tr><w:tc>" + AContent + "</w:tc></w:tr></w:tbl><w:p/>";
}
std::string Para(const std::string& AContent) { return "<w:p>" + AContent + "</w:p>"; }

// One shape of tree: the package of AN items and the part it names.
struct TShape {
  const char* Name;
  std::function<std::string(int)> Make;
  const char* Part;
};

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      {"runs in a cell", [](int n) { return docxtest::MakeDocx(Cell(Para(Runs(n)))); }, "word/document.xml"},
      {"runs in a footnote",
       [](int n) {
         return docxtest::MakeDocxWith(
             Para("<w:r><w:footnoteReference w:id=\"1\"/></w:r>"),
             {{"rF", "footnotes", "footnotes.xml",
               docxtest::PartXml("footnotes", "<w:footnote w:id=\"1\">" + Para(Runs(n)) + "</w:footnote>")}});
       },
       "word/footnotes.xml"},
      {"runs in a header",
       [](int n) {
         return docxtest::MakeDocxWith(
             Para("") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr>",
             {{"rH", "header", "header1.xml", docxtest::PartXml("hdr", Para(Runs(n)))}});
       },
       "word/header1.xml"},
      {"runs in a comment",
       [](int n) {
         return docxtest::MakeDocxWith(
             Para("<w:commentRangeStart w:id=\"0\"/><w:r/><w:commentRangeEnd w:id=\"0\"/>"),
             {{"rC", "comments", "comments.xml",
               docxtest::PartXml("comments", "<w:comment w:id=\"0\">" + Para(Runs(n)) + "</w:comment>")}});
       },
       "word/comments.xml"},
      {"content controls and hyperlinks nested in cells",
       [](int n) {
         std::string s;
         for (int i = 0; i < n; ++i)
           s += "<w:sdt><w:sdtContent><w:hyperlink w:anchor=\"a\"><w:r/></w:hyperlink></w:sdtContent></w:sdt>";
         return docxtest::MakeDocx(Cell(Cell(Para(s))));
       },
       "word/document.xml"},
      {"bookmarks in a cell",
       [](int n) {
         std::string s;
         for (int i = 0; i < n; ++i) {
           const std::string id = std::to_string(i);
           s += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"bookmark" + id + "\"/><w:bookmarkEnd w:id=\"" + id +
                "\"/>";
         }
         return docxtest::MakeDocx(Cell(Para(s)));
       },
       "word/document.xml"},
  };
  return shapes;
}

// Loads the package (or .doc) under the limits: the error's text, "" when it loads.
std::string LoadError(TWordmill& AMill, const TReadLimits& ALimits, const std::string& ABytes,
                      TZEQFileType AType = aftDOCX) {
  AMill.SetLimits(ALimits);
  TZEQMemoryStream s(ABytes);
  try {
    AMill.LoadFromStream(s, AType);
  } catch (const zeq::Exception& e) {
    return e.what();
  }
  return "";
}

// The budget's peak of a load with the default limits, and what it still
// counts at the load's end (the model's items).
std::pair<uint64_t, uint64_t> BudgetOf(const std::string& ABytes) {
  TWordmill mill;
  TZEQReadDOCX reader(mill.Editor());
  TZEQMemoryStream s(ABytes);
  reader.Read(s);
  return {reader.Budget().Peak(), reader.Budget().Used()};
}
uint64_t PeakOf(const std::string& ABytes) { return BudgetOf(ABytes).first; }
uint64_t UsedOf(const std::string& ABytes) { return BudgetOf(ABytes).second; }

uint64_t DocPeakOf(const std::string& ABytes) {
  TWordmill mill;
  TZEQReadDOC reader(mill.Editor());
  reader.LoadFromBytes(ABytes);
  return reader.Budget().Peak();
}

bool Empty(TWordmill& AMill) {
  const TZEQLogDocEditor& doc = AMill.Editor();
  return doc.Paras()->Count() == 0 && doc.PlainText().empty();
}

TEST(LoadBudget, TreesLoadAtTheBudgetAndOneItemOverIsRefusedWithNothingLoaded) {
  for (const TShape& shape : Shapes()) {
    SCOPED_TRACE(shape.Name);
    const int n = 200;
    const std::string at = shape.Make(n), over = shape.Make(n + 1);
    const uint64_t peak = PeakOf(at);
    ASSERT_GT(peak, 0u);
    ASSERT_GT(PeakOf(over), peak);
    TReadLimits limits;
    limits.MaxLoadBytes = peak;
    TWordmill mill;
    EXPECT_EQ(LoadError(mill, limits, at), "");
    EXPECT_FALSE(Empty(mill));
    EXPECT_EQ(LoadError(mill, limits, over), std::string("Document is too large: ") + shape.Part);
    EXPECT_TRUE(Empty(mill));
    // the component goes on: the next load reads
    EXPECT_EQ(LoadError(mill, TReadLimits(), over), "");
  }
}

// The costs of a tree grow with it, a model item's by at least its cost:
// many items cost about as much each as few do.
TEST(LoadBudget, ATreeCostsItsItemsLinearly) {
  for (const TShape& shape : Shapes()) {
    SCOPED_TRACE(shape.Name);
    const double few = double(PeakOf(shape.Make(2000)) - PeakOf(shape.Make(1000))) / 1000;
    const double many = double(PeakOf(shape.Make(8000)) - PeakOf(shape.Make(4000))) / 4000;
    EXPECT_GT(few, 100);
    EXPECT_LT(many, few * 1.5);
    EXPECT_GT(many, few / 1.5);
  }
}

// Every charge of a load that holds each shape, made to fail in turn: the
// load ends with the budget's error, the model is empty, and (under the
// sanitizers) nothing leaks or is used after it is freed.
TEST(LoadBudget, AChargeFailingAtEachPointEndsTheLoadCleanly) {
  const std::string body =
      Cell(Para("<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:sdt><w:sdtContent><w:hyperlink w:anchor=\"b\">"
                "<w:r><w:rPr><w:b/><w:rStyle w:val=\"Emphasis\"/></w:rPr><w:t>linked text</w:t></w:r>"
                "</w:hyperlink></w:sdtContent></w:sdt><w:bookmarkEnd w:id=\"1\"/>"
                "<w:ins w:id=\"2\" w:author=\"someone\"><w:r><w:t>inserted</w:t></w:r></w:ins>"
                "<w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                "<w:commentRangeStart w:id=\"0\"/><w:r><w:t>commented</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>")) +
      Para("<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>") +
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr>";
  const std::string bytes = docxtest::MakeDocxWith(
      body, {{"rF", "footnotes", "footnotes.xml",
              docxtest::PartXml("footnotes", "<w:footnote w:id=\"1\">" + Para("<w:r><w:t>note</w:t></w:r>") +
                                                 "</w:footnote>")},
             {"rH", "header", "header1.xml", docxtest::PartXml("hdr", Para("<w:r><w:t>head</w:t></w:r>"))},
             {"rC", "comments", "comments.xml",
              docxtest::PartXml("comments", "<w:comment w:id=\"0\" w:author=\"a\">" +
                                                Para("<w:r><w:t>remark</w:t></w:r>") + "</w:comment>")}});
  uint64_t charges = 0;
  {
    TWordmill mill;
    TZEQReadDOCX reader(mill.Editor());
    TZEQMemoryStream s(bytes);
    reader.Read(s);
    charges = reader.Budget().Charges();
    EXPECT_NE(mill.Editor().PlainText().find(u"linked text"), std::u16string::npos);
  }
  ASSERT_GT(charges, 50u);
  TWordmill mill;
  for (uint64_t k = 1; k <= charges; ++k) {
    SCOPED_TRACE(k);
    TReadLimits limits;
    limits.FailAtCharge = k;
    EXPECT_EQ(LoadError(mill, limits, bytes).rfind("Document is too large", 0), 0u);
    EXPECT_TRUE(Empty(mill));
  }
  EXPECT_EQ(LoadError(mill, TReadLimits(), bytes), "");
}

// A document that keeps something beside its trees and model items, and
// one of the same items that does not (AMake(true), AMake(false)).
struct TKept {
  const char* Name;
  std::function<std::string(bool)> Make;
  const char* Part;  // what the error names (its start, for pictures: the one over the budget)
  TZEQFileType Type = aftDOCX;
};

std::string Repeat(const std::function<std::string(int)>& AItem, int AN) {
  std::string s;
  for (int i = 0; i < AN; ++i) s += AItem(i);
  return s;
}
std::string Num(int AI) {
  std::string n = std::to_string(AI);
  return std::string(5 - n.size(), '0') + n;
}

// A run of one picture whose extension (a:ext, kept unparsed) holds AContent.
std::string InExtension(const std::string& AContent) {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
         "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
         "name=\"p\"><a:extLst><a:ext uri=\"{X}\">" +
         AContent +
         "</a:ext></a:extLst></pic:cNvPr><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill/><pic:spPr/></pic:pic>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// A run of one drawing of Word shapes (wps:wsp) holding AContent each.
std::string WordShapes(const std::string& AContent, int AN) {
  std::string shapes;
  for (int i = 0; i < AN; ++i)
    shapes += "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" + AContent +
              "</wps:wsp>";
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
         "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
         "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" +
         shapes + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

const std::vector<TKept>& KeptThings() {
  static const int n = 300;
  static const std::string png = [] {
    const uint32_t pixel = 0xFF808080;
    return zeq::EncodePng(&pixel, 1, 1);
  }();
  static const std::vector<TKept> kept = {
      // Distinct anchors are as many targets; one anchor is one.
      {"hyperlink targets",
       [](bool AKept) {
         return docxtest::MakeDocx(Cell(Para(Repeat(
             [&](int i) { return "<w:hyperlink w:anchor=\"a" + (AKept ? Num(i) : Num(0)) + "\"><w:r/></w:hyperlink>"; },
             n))));
       },
       "word/document.xml"},
      {"hyperlink relationships",
       [](bool AKept) {
         std::vector<pkgtest::Rel> rels;
         for (int i = 0; i < n; ++i)
           rels.push_back({"rL" + Num(i), AKept ? "hyperlink" : "hyperlinq", "http://example.com/" + Num(i), true});
         return docxtest::MakeDocx(Para("<w:r><w:t>x</w:t></w:r>"), rels);
       },
       "word/_rels/document.xml.rels"},
      {"image parts",
       [](bool AKept) {
         std::vector<docxtest::Part> parts;
         for (int i = 0; i < n; ++i) parts.push_back({"rI" + Num(i), AKept ? "image" : "imagf", "media/image" + Num(i) + ".png", png});
         return docxtest::MakeDocxWith(Para("<w:r><w:t>x</w:t></w:r>"), parts);
       },
       "word/media/image"},
      {"archive entries",
       [](bool AKept) {
         std::vector<pkgtest::Entry> entries = {
             {"[Content_Types].xml", pkgtest::ContentTypes()},
             {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
             {"word/document.xml", docxtest::DocumentXml(Para("<w:r><w:t>x</w:t></w:r>"))},
         };
         if (AKept)
           for (int i = 0; i < n; ++i) entries.push_back({"unrelated/entry" + Num(i) + ".bin", ""});
         return pkgtest::MakeZip(entries);
       },
       "archive directory"},
      {"VML formulas",
       [](bool AKept) {
         const std::string eqn = AKept ? "sum @0 21600 #0 " + std::string(40, '0') : "val #0";
         return docxtest::MakeDocx(Para(
             "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:10pt;height:10pt\">"
             "<v:formulas>" +
             Repeat([&](int) { return "<v:f eqn=\"" + eqn + "\"/>"; }, n) + "</v:formulas></v:shape></w:pict></w:r>"));
       },
       "word/document.xml"},
      // Attributes no VML class models, kept as read on a shape, or the same
      // on its image data (neither kept nor reported there).
      {"kept attributes",
       [](bool AKept) {
         const std::string attrs = Repeat([&](int i) { return " x99:a" + Num(i) + "=\"" + std::string(40, 'v') + "\""; }, n);
         return docxtest::MakeDocx(
             Para("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"" + (AKept ? attrs : "") +
                  "><v:imagedata" + (AKept ? "" : attrs) + "/></v:shape></w:pict></w:r>"));
       },
       "word/document.xml"},
      // Distinct ids are as many styles, list levels and list ids; one id is one.
      {"styles",
       [](bool AKept) {
         return docxtest::MakeDocxWith(
             Para("<w:r><w:t>x</w:t></w:r>"),
             {{"rS", "styles", "styles.xml",
               docxtest::PartXml("styles", Repeat(
                                               [&](int i) {
                                                 return "<w:style w:type=\"paragraph\" w:styleId=\"S" +
                                                        (AKept ? Num(i) : Num(0)) + "\"><w:name w:val=\"Style " +
                                                        Num(i) + "\"/></w:style>";
                                               },
                                               n))}});
       },
       "styles"},
      {"list levels",
       [](bool AKept) {
         const std::string abstracts = Repeat(
             [&](int i) {
               return "<w:abstractNum w:abstractNumId=\"" + (AKept ? Num(i) : Num(0)) + "\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>";
             },
             n);
         const std::string nums = Repeat(
             [&](int i) {
               return "<w:num w:numId=\"" + Num(i + 1) + "\"><w:abstractNumId w:val=\"" + (AKept ? Num(i) : Num(0)) +
                      "\"/></w:num>";
             },
             n);
         return docxtest::MakeDocxWith(Para("<w:r><w:t>x</w:t></w:r>"),
                                       {{"rN", "numbering", "numbering.xml", docxtest::PartXml("numbering", abstracts + nums)}});
       },
       "numbering"},
      {"content types",
       [](bool AKept) {
         std::string types = pkgtest::ContentTypes();
         if (AKept)
           types.insert(types.rfind("</Types>"),
                        Repeat([](int i) { return "<Override PartName=\"/word/p" + Num(i) + ".xml\" ContentType=\"application/xml\"/>"; }, n));
         return pkgtest::MakeZip({{"[Content_Types].xml", types},
                                  {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                                  {"word/document.xml", docxtest::DocumentXml(Para("<w:r><w:t>x</w:t></w:r>"))}});
       },
       "[Content_Types].xml"},
      // Changes of as many authors, or all of one (one entry of the registry).
      {"tracked changes",
       [](bool AKept) {
         return docxtest::MakeDocx(Para(Repeat(
             [&](int i) {
               const std::string id = AKept ? Num(i) : Num(0);
               return "<w:ins w:id=\"" + id + "\" w:author=\"a" + id + "\"><w:r><w:t>x</w:t></w:r></w:ins>";
             },
             n)));
       },
       "word/document.xml"},
      // Tab stops, or as many stops that clear one (not kept).
      {"tab stops",
       [](bool AKept) {
         return docxtest::MakeDocx("<w:p><w:pPr><w:tabs>" +
                                   Repeat(
                                       [&](int i) {
                                         return std::string("<w:tab w:val=\"") + (AKept ? "left" : "clear") +
                                                "\" w:pos=\"" + Num(i) + "\"/>";
                                       },
                                       n) +
                                   "</w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
       },
       "word/document.xml"},
      // Children of a picture's extension, kept as they stand, of long
      // names or of one letter.
      {"extension element names",
       [](bool AKept) {
         return docxtest::MakeDocx(Para(InExtension(Repeat(
             [&](int i) { return AKept ? "<x99:e" + std::string(200, 'n') + Num(i) + "/>" : std::string("<x99:e/>"); }, n))));
       },
       "word/document.xml"},
      // The same characters as text, or as a field's code (not kept).
      {".doc run texts",
       [](bool AKept) {
         const std::u16string chars(4000, u'x');
         return doctest::Build(doctest::Simple(AKept ? chars + u"\r" : u"\u0013" + chars + u"\u0015\r"));
       },
       "WordDocument", aftDOC},
  };
  return kept;
}

TEST(LoadBudget, WhatALoadKeepsBesideItsTreesCountsAndPastTheBudgetIsRefusedNamingThePart) {
  for (const TKept& k : KeptThings()) {
    SCOPED_TRACE(k.Name);
    const std::string with = k.Make(true), without = k.Make(false);
    TReadLimits limits;
    limits.MaxLoadBytes = k.Type == aftDOC ? DocPeakOf(without) : PeakOf(without);
    TWordmill mill;
    EXPECT_EQ(LoadError(mill, limits, without, k.Type), "");
    EXPECT_FALSE(Empty(mill));
    const std::string error = LoadError(mill, limits, with, k.Type);
    EXPECT_EQ(error.rfind(std::string("Document is too large: ") + k.Part, 0), 0u) << error;
    EXPECT_TRUE(Empty(mill));
    EXPECT_EQ(LoadError(mill, TReadLimits(), with, k.Type), "");
  }
}

// A long text or attribute value is held whole by the reader as it is
// read: the window its bytes stand in, the decoded value, the element's copy
// and the model's are all counted, so it is refused well before the memory
// it takes passes the budget, and loads whole under it.
TEST(LoadBudget, ALongTextOrValueCountsTheReadersBuffersAsWell) {
  const size_t n = 1 << 20;
  for (const char* unit : {"x", "x&amp;"}) {
    std::string text;
    for (size_t i = 0; i < n / (unit[1] ? 2 : 1); ++i) text += unit;
    const struct {
      const char* Name;
      std::string Doc;
      size_t Plain;  // units of the plain text
    } cases[] = {
        {"text", docxtest::MakeDocx(Para("<w:r><w:t>" + text + "</w:t></w:r>")), n},
        {"value", docxtest::MakeDocx(Para("<w:pPr><w:pStyle w:val=\"" + text + "\"/></w:pPr><w:r><w:t>x</w:t></w:r>")), 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " of " + unit);
      // Window (a byte a unit at least), decoded value and element's copy
      // (two bytes a unit each) at once, besides what else the load holds.
      const uint64_t peak = PeakOf(c.Doc);
      EXPECT_GE(peak, 5 * n);
      TWordmill mill;
      EXPECT_EQ(LoadError(mill, TReadLimits(), c.Doc), "");
      EXPECT_EQ(mill.Editor().PlainText().size(), c.Plain);
      TReadLimits limits;
      limits.MaxLoadBytes = peak - 1;
      EXPECT_EQ(LoadError(mill, limits, c.Doc), "Document is too large: word/document.xml");
      EXPECT_TRUE(Empty(mill));
    }
  }
}

// What the model keeps of an item beside its runs, and what an element
// keeps beside its object, counts as it is made: the load of N items peaks
// at least that much over the load of N items of the same shape that keep
// nothing (their element trees go as they are read).
TEST(LoadBudget, SectionsPropertiesFieldsTextBoxesAndExtensionsCountAsTheyAreKept) {
  const int n = 300;
  const struct {
    const char* Name;
    std::string With, Without;
    uint64_t Least;  // bytes each item adds at least
    // The document of the items; a plain body when null.
    std::function<std::string(const std::string&)> Doc = nullptr;
  } cases[] = {
      {"sections", "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>", "<w:p><w:pPr><w:pStyle w:val=\"a\"/></w:pPr></w:p>",
       zeq::Limits::SectionBytes / 2},
      {"run properties", Para("<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r>"), Para("<w:r><w:rPr/><w:t>x</w:t></w:r>"),
       zeq::Limits::PropListBytes / 2},
      {"fields", Para("<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>"),
       Para("<w:customXml w:element=\"e\"><w:r><w:t>1</w:t></w:r></w:customXml>"), zeq::Limits::FieldBytes / 2},
      {"paragraph properties", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>", "<w:p/>",
       zeq::Limits::PropListBytes},
      // Text boxes: each a sub-document with its paragraph, of VML shapes
      // side by side and of Word shapes, against the same shapes without.
      {"VML text boxes",
       Para("<w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape style=\"width:9pt;height:9pt\"><v:textbox>"
            "<w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></w:pict></w:r>"),
       Para("<w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape style=\"width:9pt;height:9pt\"/></w:pict></w:r>"),
       zeq::Limits::TextBoxBytes},
      {"Word shape text boxes", Para(WordShapes("<wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>", 1)),
       Para(WordShapes("<wps:bodyPr/>", 1)), zeq::Limits::TextBoxBytes + zeq::Limits::GraphicBytes},
      // Attributes an extension keeps, its children's and (absorbed) its
      // grandchildren's, by the records that hold them: all in one extension.
      {"extension attributes", "<x99:c a=\"1\" b=\"2\" c=\"3\"/>", "<x99:c/>", 3 * sizeof(TQmtXmlAttribute),
       [](const std::string& AItems) { return docxtest::MakeDocx(Para(InExtension(AItems))); }},
      {"extension grandchildren's attributes", "<x99:g a=\"1\"/>", "<x99:g/>", sizeof(TQmtXmlAttribute),
       [](const std::string& AItems) { return docxtest::MakeDocx(Para(InExtension("<x99:c>" + AItems + "</x99:c>"))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string with, without;
    for (int i = 0; i < n; ++i) {
      with += c.With;
      without += c.Without;
    }
    auto doc = [&](const std::string& AItems) { return c.Doc ? c.Doc(AItems) : docxtest::MakeDocx(AItems); };
    EXPECT_GE(PeakOf(doc(with)), PeakOf(doc(without)) + n * c.Least);
  }
}

// Items the model keeps are charged no more than they take: N more of them
// leave at most that much each counted at a load's end (twice the heap
// they take; open fields, whose runs count as many as their elements
// could make, three times).
TEST(LoadBudget, ParagraphsCellsAndOpenFieldsCountNoMoreThanTheyTake) {
  const int n = 2000;
  const struct {
    const char* Name;
    std::function<std::string(int)> Make;
    uint64_t Most;  // bytes each item adds at most
  } cases[] = {
      {"empty paragraphs", [](int AN) { return docxtest::MakeDocx(Repeat([](int) { return std::string("<w:p/>"); }, AN)); },
       2 * 66},
      {"empty cells",
       [](int AN) {
         return docxtest::MakeDocx("<w:tbl><w:tr>" + Repeat([](int) { return std::string("<w:tc><w:p/></w:tc>"); }, AN) +
                                   "</w:tr></w:tbl><w:p/>");
       },
       2 * 316},
      {"fields left open",
       [](int AN) {
         return docxtest::MakeDocx(Repeat(
             [](int) {
               return std::string("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
                                  "</w:instrText></w:r></w:p>");
             },
             AN));
       },
       3 * 251},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint64_t once = UsedOf(c.Make(n)), twice = UsedOf(c.Make(2 * n));
    EXPECT_LE(twice - once, n * c.Most);
  }
}

}  // namespace
