// Hostile documents: field state in constant time with a cap, caps on the
// items of a load, nesting refused with its error, damaged side parts left
// out, Strict packages read like transitional ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../package/package_checks.h"
#include "docx_fixture.h"
#include "readlimits_check.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqdocprops.h"
#include "model/zeqgraphics.h"
#include "model/zeqgraphictypes.h"
#include "model/zeqlogparas.h"

namespace {

using pkgtest::Entry;
using pkgtest::Rel;

std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Loads the package bytes; the text, or the error's text (with its detail).
struct TLoad {
  mutable TWordmill Mill;
  std::string Error;
  explicit TLoad(const std::string& ABytes) {
    TZEQMemoryStream s(ABytes);
    try {
      Mill.LoadFromStream(s, aftDOCX);
    } catch (const zeq::Exception& e) {
      Error = zeq::ErrorText(e);
    }
  }
  std::u16string Text() const { return Mill.Editor().PlainText(); }
  // The texts reported under that number.
  std::vector<std::string> Reports(int32_t ANumber) const {
    std::vector<std::string> r;
    for (const TZEQErrorEntry& e : Mill.Errors().Text())
      if (e.FNumber == ANumber) r.push_back(zeq::ToUtf8(e.FText));
    return r;
  }
};

std::string Field(int AIndex, bool AClosed) {
  std::string s = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>r" +
                  std::to_string(AIndex) + "</w:t></w:r>";
  if (AClosed) s += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  return s + "</w:p>";
}

TEST(HostileDocuments, FieldsLeftOpenKeepTheirResultsAndABeginOverTheCapIsReported) {
  const int n = int(zeq::Limits::MaxOpenFields) + 5;
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "unclosed");
    std::string body;
    std::u16string expected;
    for (int i = 0; i < n; ++i) {
      body += Field(i, closed);
      expected += zeq::Ascii("r" + std::to_string(i)) + u"\r\n";
    }
    // A field in its code part hides its code text, also after many open ones.
    body += "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:t>code</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>tail</w:t></w:r></w:p>";
    TLoad l(docxtest::MakeDocx(body));
    ASSERT_EQ(l.Error, "");
    // Over the cap, a begin is ignored: its code text would show, the
    // results always do.
    EXPECT_EQ(l.Text(), expected + (closed ? u"tail" : u"codetail"));
    EXPECT_EQ(l.Reports(ZEQReadFieldCapWarning).size(), closed ? 0u : 1u);
  }
}

// Text boxes in text boxes: at the depth cap every text is read without a
// report; past it the deeper text is left out and reported once per load,
// however many boxes are too deep.
TEST(HostileDocuments, TextBoxesPastTheDepthCapAreReportedOnce) {
  // ADepth boxes, each inside the one before; each box's paragraph says its depth.
  auto boxes = [](uint32_t ADepth) {
    std::string inner;
    for (uint32_t d = ADepth; d >= 1; --d)
      inner = "<w:p><w:r><w:t>" + std::to_string(d) + "</w:t></w:r><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">"
              "<v:rect style=\"width:10pt;height:10pt\"><v:textbox><w:txbxContent>" +
              (inner.empty() ? P("last") : inner) + "</w:txbxContent></v:textbox></v:rect></w:pict></w:r></w:p>";
    return inner;
  };
  const uint32_t cap = zeq::Limits::MaxTextBoxDepth;
  struct {
    uint32_t Depth;
    int Times;
    bool Last;
    size_t Reports;
  } cases[] = {{cap, 1, true, 0}, {cap + 1, 1, false, 1}, {cap + 3, 2, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Depth);
    std::string body;
    for (int i = 0; i < c.Times; ++i) body += boxes(c.Depth);
    TLoad l(docxtest::MakeDocx(body));
    ASSERT_EQ(l.Error, "");
    const std::u16string text = l.Text();
    EXPECT_EQ(text.find(u"last") != std::u16string::npos, c.Last);
    // the paragraph in the deepest box read
    EXPECT_NE(text.find(zeq::Ascii(std::to_string(std::min(c.Depth, cap + 1)))), std::u16string::npos);
    EXPECT_EQ(l.Reports(ZEQReadTextBoxDepthWarning).size(), c.Reports);
  }
}

// VML path commands (values and formulas alike): one path keeps at most
// zeq::Limits::MaxPathCommands, all paths of a load
// zeq::Limits::MaxGeometryItems, each shape type counting one item of those;
// what is left out is reported once per load.
TEST(HostileDocuments, VmlPathCommandsAreCappedPerPathAndPerLoad) {
  const int perPath = int(zeq::Limits::MaxPathCommands), paths = int(zeq::Limits::MaxGeometryItems) / perPath;
  auto shape = [](int ACommands) {
    return "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape style=\"width:10pt;height:10pt\" "
           "coordsize=\"10,10\" path=\"" + std::string(size_t(ACommands), 'x') + "\"/></w:pict></w:r></w:p>";
  };
  // shape types of perPath - 1 commands, perPath items each, that fill the load's budget
  auto full = [&] {
    std::string b;
    for (int i = 0; i < paths; ++i) b += shape(perPath - 1);
    return b;
  };
  struct {
    const char* Name;
    std::string Body;
    int Types;
    int LastPath;
    size_t Reports;
  } cases[] = {
      {"one path at its cap", shape(perPath), 1, perPath, 0},
      {"one path over its cap, twice", shape(perPath + 1) + shape(perPath + 9), 2, perPath, 1},
      {"the load's paths just at their cap", full(), paths, perPath - 1, 0},
      {"one shape more", full() + shape(1), paths, perPath - 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoad l(docxtest::MakeDocx(c.Body));
    ASSERT_EQ(l.Error, "");
    const TZEQShapeTypes& types = *l.Mill.Editor().ShapeTypes();
    ASSERT_EQ(types.Count(), c.Types);
    EXPECT_EQ(types.Items(types.Count() - 1)->Path().Count(), c.LastPath);
    EXPECT_EQ(l.Reports(ZEQReadVmlItemsWarning).size(), c.Reports);
  }
  // A shape type's adjust values and formulas, one over the cap each.
  std::string adj = "0", formulas;
  for (int i = 0; i < perPath; ++i) {
    adj += ",1";
    formulas += "<v:f eqn=\"val 1\"/>";
  }
  TLoad l(docxtest::MakeDocx(
      "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shapetype id=\"t1\" coordsize=\"10,10\" "
      "path=\"m,l10,10xe\" adj=\"" + adj + "\"><v:formulas>" + formulas + "<v:f eqn=\"val 2\"/></v:formulas></v:shapetype>"
      "<v:shape type=\"#t1\" style=\"width:10pt;height:10pt\"/></w:pict></w:r></w:p>"));
  ASSERT_EQ(l.Error, "");
  const TZEQShapeType* t = l.Mill.Editor().ShapeTypes()->Find(u"t1");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FormulaCount(), perPath);
  EXPECT_EQ(t->Adjust().Count(), perPath);
  EXPECT_EQ(l.Reports(ZEQReadVmlItemsWarning).size(), 1u);
}

// Shape types and their handles count one item each against the load's
// budget: past it a shape type is not made, its handles are left out.
TEST(HostileDocuments, VmlShapeTypesAndHandlesCountAgainstTheLoad) {
  const int perPath = int(zeq::Limits::MaxPathCommands), paths = int(zeq::Limits::MaxGeometryItems) / perPath;
  // a body that leaves ALeft items of the budget
  auto leaving = [&](int ALeft) {
    std::string b;
    for (int i = 0; i < paths; ++i)
      b += "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape coordsize=\"10,10\" path=\"" +
           std::string(size_t(perPath - 1 - (i == 0 ? ALeft : 0)), 'x') + "\"/></w:pict></w:r></w:p>";
    return b;
  };
  auto types = [](const std::string& ATypes) {
    return "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">" + ATypes + "</w:pict></w:r></w:p>";
  };
  const std::string h = "<v:h position=\"#0,center\"/>";
  struct {
    const char* Name;
    int Left;
    std::string Types;
    int Made;     // of t1, t2
    int Handles;  // of t1
    size_t Reports;
  } cases[] = {
      {"a shape type at the cap", 1, "<v:shapetype id=\"t1\"/>", 1, 0, 0},
      {"one shape type over", 1, "<v:shapetype id=\"t1\"/><v:shapetype id=\"t2\"/>", 1, 0, 1},
      {"a handle at the cap", 2, "<v:shapetype id=\"t1\"><v:handles>" + h + "</v:handles></v:shapetype>", 1, 1, 0},
      {"one handle over", 2, "<v:shapetype id=\"t1\"><v:handles>" + h + h + "</v:handles></v:shapetype>", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoad l(docxtest::MakeDocx(leaving(c.Left) + types(c.Types)));
    ASSERT_EQ(l.Error, "");
    const TZEQShapeTypes& all = *l.Mill.Editor().ShapeTypes();
    const TZEQShapeType* t1 = all.Find(u"t1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(int(t1 != nullptr) + int(all.Find(u"t2") != nullptr), c.Made);
    EXPECT_EQ(t1->Handles().Count(), c.Handles);
    EXPECT_EQ(l.Reports(ZEQReadVmlItemsWarning).size(), c.Reports);
  }
}

// A shape's own adjust values, and those of its type copied into it, count
// against the load's budget as the type's do.
TEST(HostileDocuments, VmlShapeAdjustValuesCountAgainstTheLoad) {
  const int perPath = int(zeq::Limits::MaxPathCommands), lists = int(zeq::Limits::MaxGeometryItems) / perPath;
  auto values = [](int ACount) {
    std::string v = "1";
    for (int i = 1; i < ACount; ++i) v += ",1";
    return v;
  };
  auto pict = [](const std::string& AContent) {
    return "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">" + AContent + "</w:pict></w:r></w:p>";
  };
  auto own = [&](int AValues) {
    return pict("<v:shape coordsize=\"10,10\" path=\"m,l10,10xe\" adj=\"" + values(AValues) + "\"/>");
  };
  // a type of perPath values (perPath + 1 items) and AShapes shapes of it
  auto typed = [&](int AShapes) {
    std::string b = pict("<v:shapetype id=\"t1\" coordsize=\"10,10\" adj=\"" + values(perPath) + "\"/>");
    for (int i = 0; i < AShapes; ++i) b += pict("<v:shape type=\"#t1\"/>");
    return b;
  };
  struct {
    const char* Name;
    std::string Body;
    int LastAdjust;
    size_t Reports;
  } cases[] = {
      {"a shape's values at the cap", own(perPath), perPath, 0},
      {"one value over", own(perPath + 1), perPath, 1},
      {"copies of a type's values up to the load's budget", typed(lists - 2), perPath, 0},
      {"one copy more", typed(lists - 1), perPath - 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoad l(docxtest::MakeDocx(c.Body));
    ASSERT_EQ(l.Error, "");
    const TZEQGraphicObj* last = nullptr;
    const TZEQLogParas& paras = *l.Mill.Editor().Paras();
    for (int32_t i = 0; i < paras.Count(); ++i)
      if (const TZEQLogPara* p = paras.GetParas(i))
        for (int32_t r = 0; r < p->Count(); ++r)
          if (auto* g = dynamic_cast<const TZEQCharRunGraphic*>(p->GetItems(r))) last = g->Graphic();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->Adjust(), nullptr);
    EXPECT_EQ(last->Adjust()->Count(), c.LastAdjust);
    EXPECT_EQ(l.Reports(ZEQReadVmlItemsWarning).size(), c.Reports);
  }
}

// Each cap: a body just at it loads, one item more gives the error.
TEST(HostileDocuments, ItemCapsOfOneLoad) {
  auto tbl = [](int rows, int cols) {
    std::string s = "<w:tbl>";
    for (int r = 0; r < rows; ++r) {
      s += "<w:tr>";
      for (int c = 0; c < cols; ++c) s += "<w:tc><w:p/></w:tc>";
      s += "</w:tr>";
    }
    return s + "</w:tbl>";
  };
  // ADepth tables nested in one another, one cell each.
  auto nest = [](int ADepth) {
    std::string open, close;
    for (int d = 0; d < ADepth; ++d) {
      open += "<w:tbl><w:tr><w:tc>";
      close += "<w:p/></w:tc></w:tr></w:tbl>";
    }
    return open + close;
  };
  const capcheck::TCase<std::string> cases[] = {
      {"paragraphs", &TReadLimits::MaxParagraphs, 3, "<w:p/><w:p/><w:p/>", "<w:p/><w:p/><w:p/><w:p/>",
       "Document has too many paragraphs"},
      // a run of text counts one, a tab in it one more
      {"runs", &TReadLimits::MaxRuns, 3, "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/><w:t>b</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>",
       "Document has too many runs"},
      // a range (bookmark, comment, move, permission) counts its two marks
      {"range marks", &TReadLimits::MaxRuns, 3,
       "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>",
       "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:bookmarkStart w:id=\"2\" w:name=\"b\"/>"
       "<w:r><w:t>a</w:t></w:r></w:p>",
       "Document has too many runs"},
      {"rows", &TReadLimits::MaxRows, 2, tbl(2, 1), tbl(3, 1), "Document has too many table rows"},
      {"cells", &TReadLimits::MaxCells, 4, tbl(2, 2), tbl(1, 5), "Document has too many table cells"},
      // nested tables count each
      {"tables", &TReadLimits::MaxTables, 3, nest(2) + "<w:p/>" + tbl(1, 1), nest(2) + "<w:p/>" + nest(2),
       "Document has too many tables"},
  };
  capcheck::Check(cases, [](const TReadLimits& ALimits, const std::string& ABody) {
    TWordmill mill;
    TZEQReadDOCX reader(mill.Editor(), ALimits);
    TZEQMemoryStream s(docxtest::MakeDocx(ABody));
    reader.Read(s);
  });
}

TEST(HostileDocuments, DeepNestingIsReadOrRefusedNeverDropped) {
  auto nested = [](int n) {
    std::string open, close;
    for (int i = 0; i < n; ++i) {
      open += "<w:sdt><w:sdtContent>";
      close += "</w:sdtContent></w:sdt>";
    }
    return "<w:p>" + open + "<w:r><w:t>deep</w:t></w:r>" + close + "</w:p>";
  };
  // 128 run-level content controls: 256 element levels, read whole.
  TLoad read(docxtest::MakeDocx(nested(128) + P("after")));
  EXPECT_EQ(read.Error, "");
  EXPECT_EQ(read.Text(), u"deep\r\nafter");
  // Hyperlinks inside one another up to just under the cap: the reader follows
  // them all (its recursion is bounded by the cap).
  std::string open, close;
  for (int i = 0; i < int(zeq::Limits::MaxElementDepth) - 10; ++i) {
    open += "<w:hyperlink w:anchor=\"a\">";
    close += "</w:hyperlink>";
  }
  TLoad links(docxtest::MakeDocx("<w:p>" + open + "<w:r><w:t>link</w:t></w:r>" + close + "</w:p>"));
  EXPECT_EQ(links.Error, "");
  EXPECT_EQ(links.Text(), u"link");
  // Beyond the XML reader's cap the load ends with the nesting error.
  TLoad refused(docxtest::MakeDocx(nested(int(zeq::Limits::MaxElementDepth) / 2)));
  EXPECT_EQ(refused.Error, "XML nesting over the depth limit");
}

// A package with a part of every kind the reader reads besides the main
// document, related as Word relates them.
std::vector<Entry> FullPackage() {
  using docxtest::PartXml;
  const std::string body = P("body") +
                           "<w:p><w:r><w:t>note</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr>";
  return {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels",
       pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"},
                      {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                       "docProps/core.xml"},
                      {"rId3", "extended-properties", "docProps/app.xml"}})},
      {"word/document.xml", docxtest::DocumentXml(body)},
      {"word/_rels/document.xml.rels", pkgtest::Rels({{"rS", "styles", "styles.xml"},
                                                      {"rN", "numbering", "numbering.xml"},
                                                      {"rT", "settings", "settings.xml"},
                                                      {"rM", "theme", "theme/theme1.xml"},
                                                      {"rF", "footnotes", "footnotes.xml"},
                                                      {"rH", "header", "header1.xml"}})},
      {"word/styles.xml", PartXml("styles", "<w:style w:type=\"paragraph\" w:styleId=\"X\"><w:name w:val=\"x\"/></w:style>")},
      {"word/numbering.xml", PartXml("numbering", "")},
      {"word/settings.xml", PartXml("settings", "<w:trackRevisions/>")},
      {"word/theme/theme1.xml",
       pkgtest::Xml("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                    "<a:fontScheme><a:majorFont><a:latin typeface=\"M\"/></a:majorFont></a:fontScheme>"
                    "</a:themeElements></a:theme>")},
      {"word/footnotes.xml", PartXml("footnotes", "<w:footnote w:id=\"1\">" + P("fn") + "</w:footnote>")},
      {"word/header1.xml", PartXml("hdr", P("head"))},
      {"docProps/core.xml",
       pkgtest::Xml("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                    "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title>"
                    "</cp:coreProperties>")},
      {"docProps/app.xml", pkgtest::Xml("<Properties><Company>C</Company></Properties>")},
  };
}

TEST(HostileDocuments, ADamagedSidePartIsLeftOutAndReported) {
  const std::string whole = pkgtest::MakeZip(FullPackage());
  const TLoad intact(whole);
  ASSERT_EQ(intact.Error, "");
  ASSERT_EQ(intact.Text(), u"body\r\nnote");
  EXPECT_TRUE(intact.Reports(ZEQReadPartSkippedWarning).empty());
  struct Case {
    const char* Entry;
    const char* Kind;
  };
  for (const Case& c : {Case{"word/theme/theme1.xml", "theme"}, Case{"word/styles.xml", "styles"},
                        Case{"word/numbering.xml", "numbering"}, Case{"word/settings.xml", "settings"},
                        Case{"word/footnotes.xml", "footnotes"}, Case{"word/header1.xml", "header"},
                        Case{"docProps/core.xml", "core properties"}, Case{"docProps/app.xml", "extended properties"}}) {
    SCOPED_TRACE(c.Entry);
    TLoad l(pkgtest::DamageCrc(whole, c.Entry));
    ASSERT_EQ(l.Error, "");
    // The body's text never suffers; the part's own content is what goes.
    EXPECT_EQ(l.Text(), u"body\r\nnote");
    EXPECT_EQ(l.Reports(ZEQReadPartSkippedWarning),
              std::vector<std::string>{std::string("Part ") + c.Kind + " left out: Broken package: entry " + c.Entry +
                                       ": CRC mismatch"});
  }
  TLoad noHeader(pkgtest::DamageCrc(whole, "word/header1.xml"));
  EXPECT_EQ(noHeader.Mill.Editor().Headers()->Default_(), nullptr);
  EXPECT_NE(intact.Mill.Editor().Headers()->Default_(), nullptr);

  // The main document is not optional.
  TLoad main(pkgtest::DamageCrc(whole, "word/document.xml"));
  EXPECT_EQ(main.Error, "Broken package: entry word/document.xml: CRC mismatch");
}

TEST(HostileDocuments, DamagedRelationshipsBelowTheMainPartsAreLeftOut) {
  std::vector<Entry> pkg = FullPackage();
  pkg.push_back({"word/_rels/header1.xml.rels", pkgtest::Rels({{"rI", "image", "media/i.png"}})});
  const std::string whole = pkgtest::MakeZip(pkg);
  TLoad l(pkgtest::DamageCrc(whole, "word/_rels/header1.xml.rels"));
  ASSERT_EQ(l.Error, "");
  EXPECT_EQ(l.Text(), u"body\r\nnote");
  EXPECT_EQ(l.Reports(ZEQReadPackageWarning),
            std::vector<std::string>{"relationships word/_rels/header1.xml.rels left out: Broken package: entry "
                                     "word/_rels/header1.xml.rels: CRC mismatch"});
  TLoad main(pkgtest::DamageCrc(whole, "word/_rels/document.xml.rels"));
  EXPECT_EQ(main.Error, "Broken package: entry word/_rels/document.xml.rels: CRC mismatch");
}

// The same package with every relationship type and namespace in its
// ISO/IEC 29500 Strict form.
std::vector<Entry> Strict(std::vector<Entry> AEntries) {
  auto replaceAll = [](std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  };
  for (Entry& e : AEntries) {
    replaceAll(e.data, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
               "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties");
    replaceAll(e.data, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
               "http://purl.oclc.org/ooxml/officeDocument/relationships");
    replaceAll(e.data, "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
               "http://purl.oclc.org/ooxml/wordprocessingml/main");
    replaceAll(e.data, "http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main");
  }
  return AEntries;
}

TEST(HostileDocuments, StrictPackageReadsLikeItsTransitionalTwin) {
  const std::vector<Entry> transitional = FullPackage();
  const std::vector<Entry> strict = Strict(transitional);
  ASSERT_NE(strict[3].data.find("purl.oclc.org/ooxml/officeDocument/relationships/styles"), std::string::npos);
  const TLoad t(pkgtest::MakeZip(transitional)), s(pkgtest::MakeZip(strict));
  ASSERT_EQ(s.Error, "");
  EXPECT_EQ(s.Text(), t.Text());
  EXPECT_EQ(s.Text(), u"body\r\nnote");
  for (const TLoad* l : {&t, &s}) {
    const TZEQLogDocEditor& doc = l->Mill.Editor();
    ASSERT_NE(doc.Headers()->Default_(), nullptr);
    EXPECT_EQ(doc.Headers()->Default_()->PlainText(), u"head");
    EXPECT_EQ(doc.Footnotes()->PlainText(), u"fn");
    EXPECT_EQ(doc.DocumentProps()->Title, u"T");
    EXPECT_EQ(doc.DocumentProps()->Company, u"C");
    EXPECT_EQ(doc.Styles()->MajorFont, u"M");
    EXPECT_TRUE(doc.Revisions()->TrackChanges);
    EXPECT_TRUE(l->Mill.Errors().Text().empty());
  }
  EXPECT_TRUE(zeq::SameRelationshipType(u"http://purl.oclc.org/ooxml/officeDocument/relationships/header",
                                        zeq::reltype::Header));
  EXPECT_FALSE(zeq::SameRelationshipType(u"http://purl.oclc.org/ooxml/officeDocument/relationships/footer",
                                         zeq::reltype::Header));
  EXPECT_FALSE(zeq::SameRelationshipType(u"http://purl.oclc.org/ooxml/officeDocument/relationships/header",
                                         zeq::reltype::CoreProperties));
}

}  // namespace
