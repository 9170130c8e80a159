// Packages and parts written by tools other than Word: other zip tools'
// entry names, escaped targets, equal entry names, and XML that Word never
// writes but other writers do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../package/package_checks.h"
#include "docx_fixture.h"
#include "base/zeqcore.h"
#include "import/zeqwordmill.h"

namespace {

using pkgtest::Entry;

const char* kPara = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";

// The plain text of the package, or the error's text with its detail.
std::string Load(const std::string& ABytes) {
  TWordmill mill;
  TZEQMemoryStream s(ABytes);
  try {
    mill.LoadFromStream(s, aftDOCX);
  } catch (const zeq::Exception& e) {
    return zeq::ErrorText(e);
  }
  return zeq::ToUtf8(mill.Editor().PlainText());
}

// A package whose root relationships sit in entry `rels` and name the main
// document by `target`, held in entry `doc`.
std::string Package(const std::string& rels, const std::string& target, const std::string& doc,
                    const std::string& xml = docxtest::DocumentXml(kPara)) {
  return pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                           {rels, pkgtest::Rels({{"rId1", "officeDocument", target}})},
                           {doc, xml}});
}

TEST(OtherWriters, EntryNamesOfOtherZipToolsAndEscapedTargets) {
  struct Case {
    const char* what;
    std::string rels, target, doc;
  } cases[] = {
      {"every name with backslashes", "_rels\\.rels", "word/document.xml", "word\\document.xml"},
      {"escaped target, plain entry", "_rels/.rels", "word/my%20doc.xml", "word/my doc.xml"},
      {"escaped entry, plain target", "_rels/.rels", "word/my doc.xml", "word/my%20doc.xml"},
      {"UTF-8 escapes", "_rels/.rels", "/word/%C3%A9.xml", "word/\xC3\xA9.xml"},
      {"main part under another name", "_rels/.rels", "./content/../main.xml", "Main.XML"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(Package(c.rels, c.target, c.doc)), "text") << c.what;

  // The main part's own relationships are found the same way.
  const std::string rels = pkgtest::Rels({{"rId1", "hyperlink", "http://example.com/", true}});
  std::string doc = docxtest::DocumentXml(
      "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>");
  std::string bytes = pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                                        {"_rels\\.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/a%20b.xml"}})},
                                        {"word\\a b.xml", doc},
                                        {"word\\_rels\\a b.xml.rels", rels}});
  TWordmill mill;
  TZEQMemoryStream s(bytes);
  mill.LoadFromStream(s, aftDOCX);
  EXPECT_EQ(mill.Editor().PlainText(), u"link");
  EXPECT_TRUE(mill.Errors().Text().empty());
}

// ElementTree writes the namespace of a part it rewrote under a prefix of its own.
TEST(OtherWriters, RelationshipsUnderAPrefix) {
  std::string rels = pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}});
  rels.replace(rels.find("<Relationships xmlns="), 21, "<ns0:Relationships xmlns:ns0=");
  rels.replace(rels.find("<Relationship "), 14, "<ns0:Relationship ");
  rels.replace(rels.find("</Relationships>"), 16, "</ns0:Relationships>");
  EXPECT_EQ(Load(pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                                   {"_rels/.rels", rels},
                                   {"word/document.xml", docxtest::DocumentXml(kPara)}})),
            "text");
}

TEST(OtherWriters, EqualEntryNamesRefuseThePackage) {
  std::string twice = pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                                        {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                                        {"word/document.xml", docxtest::DocumentXml(kPara)},
                                        {"word/documenX.xml", docxtest::DocumentXml("<w:p/>")}});
  for (size_t at; (at = twice.find("documenX")) != std::string::npos;) twice[at + 7] = 't';
  EXPECT_EQ(Load(twice), "Broken package: archive: two entries named word/document.xml");
  EXPECT_EQ(Load(pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                                   {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                                   {"word/document.xml", docxtest::DocumentXml(kPara)},
                                   {"WORD/DOCUMENT.XML", docxtest::DocumentXml("<w:p/>")}})),
            "Broken package: archive: two entries named WORD/DOCUMENT.XML");
}

TEST(OtherWriters, XmlThatWordNeverWrites) {
  const std::string w = docxtest::kWNs;
  struct Case {
    const char* what;
    std::string xml, text;
  } cases[] = {
      {"processing instruction inside w:t",
       docxtest::DocumentXml("<w:p><w:r><w:t>a<?pi x?>b</w:t></w:r><?pi?><w:r><w:t>c</w:t></w:r></w:p>"), "abc"},
      {"character references for a pair and a tab",
       docxtest::DocumentXml("<w:p><w:r><w:t>a&#x1F600;&#128512;&#9;b</w:t></w:r></w:p>"),
       "a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\tb"},
      {"encoding UTF8", "<?xml version=\"1.0\" encoding=\"UTF8\"?><w:document xmlns:w=\"" + w +
                            "\"><w:body>" + kPara + "</w:body></w:document>", "text"},
      {"encoding us-ascii", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><w:document xmlns:w=\"" + w +
                                "\"><w:body>" + kPara + "</w:body></w:document>", "text"},
      {"prefix ns0", "<ns0:document xmlns:ns0=\"" + w +
                         "\"><ns0:body><ns0:p><ns0:r><ns0:t>text</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>",
       "text"},
      {"default namespace", "<document xmlns=\"" + w + "\"><body><p><r><t>text</t></r></p></body></document>",
       "text"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Load(Package("_rels/.rels", "word/document.xml", "word/document.xml", c.xml)), c.text) << c.what;
}

}  // namespace
