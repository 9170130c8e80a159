// A package written again (WriteDocxAgain): every part its relationships
// reach is written, below pictures, custom XML and the glossary too, or the
// save fails naming the part that does not read; its element-class parts
// are read within the load's budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../package/package_fixture.h"
#include "../package/second_reader.h"
#include "docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "package/zeqcompoundfile.h"
#include "package/zeqreadwritezip5.h"

namespace {

using pkgtest::Rel;

const char* kMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char* kGlossary = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml";
const char* kStyles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
const char* kSettings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
const char* kItemProps = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
const char* kCore = "application/vnd.openxmlformats-package.core-properties+xml";
const char* kCoreRel = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

std::string Types(const std::vector<std::pair<std::string, std::string>>& AOverrides) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  for (const auto& [part, type] : AOverrides) s += "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
  return s + "</Types>";
}

std::string Styles(int ACount) {
  std::string s;
  for (int i = 0; i < ACount; ++i)
    s += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"Style " +
         std::to_string(i) + "\"/></w:style>";
  return docxtest::PartXml("styles", s);
}

// A document with a glossary (its own styles, settings, font table and web
// settings), a custom XML part with its properties, a picture and core
// properties.
std::vector<pkgtest::Entry> GlossaryPackage() {
  return {
      {"[Content_Types].xml",
       Types({{"word/document.xml", kMain},
              {"word/styles.xml", kStyles},
              {"word/glossary/document.xml", kGlossary},
              {"word/glossary/styles.xml", kStyles},
              {"word/glossary/settings.xml", kSettings},
              {"customXml/itemProps1.xml", kItemProps},
              {"docProps/core.xml", kCore}})},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}, {"rId2", kCoreRel, "docProps/core.xml"}})},
      {"word/document.xml", docxtest::DocumentXml("<w:p><w:r><w:t>body</w:t></w:r></w:p>")},
      {"word/_rels/document.xml.rels", pkgtest::Rels({{"rId1", "glossaryDocument", "glossary/document.xml"},
                                                      {"rId2", "customXml", "../customXml/item1.xml"},
                                                      {"rId3", "styles", "styles.xml"},
                                                      {"rId4", "image", "media/image1.png"}})},
      {"word/styles.xml", Styles(2)},
      {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'p')},
      {"word/glossary/document.xml",
       docxtest::PartXml("glossaryDocument", "<w:docParts><w:docPart><w:docPartBody><w:p/></w:docPartBody></w:docPart></w:docParts>")},
      {"word/glossary/_rels/document.xml.rels", pkgtest::Rels({{"rId1", "styles", "styles.xml"},
                                                               {"rId2", "settings", "settings.xml"},
                                                               {"rId3", "fontTable", "fontTable.xml"},
                                                               {"rId4", "webSettings", "webSettings.xml"}})},
      {"word/glossary/styles.xml", Styles(1)},
      {"word/glossary/settings.xml", docxtest::PartXml("settings", "<w:zoom w:percent=\"100\"/>")},
      {"word/glossary/fontTable.xml", docxtest::PartXml("fonts", "<w:font w:name=\"Arial\"/>")},
      {"word/glossary/webSettings.xml", docxtest::PartXml("webSettings", "")},
      {"customXml/item1.xml", pkgtest::Xml("<data xmlns=\"urn:example\">a&amp;b</data>")},
      {"customXml/_rels/item1.xml.rels",
       pkgtest::Rels({{"rId1", "customXmlProps", "itemProps1.xml"}})},
      {"customXml/itemProps1.xml",
       pkgtest::Xml("<ds:datastoreItem ds:itemID=\"{1}\" "
                    "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>")},
      {"docProps/core.xml", pkgtest::Xml("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/"
                                         "2006/metadata/core-properties\"/>")},
  };
}

std::map<std::string, std::string> Entries(const std::string& AArchive) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(AArchive);
  std::map<std::string, std::string> entries;
  for (int i = 0; i < zip.Count(); ++i) entries[zeq::ToUtf8(zip.Name(i))] = zip.ReadBytes(zip.Name(i));
  return entries;
}

std::string Message(const std::string& APackage, const TReadLimits& ALimits = {}) {
  TZEQMemoryStream in(APackage);
  TZEQStringSink out;
  try {
    WriteDocxAgain(in, out, {}, ALimits);
  } catch (const zeq::Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

// Every entry comes back under its name; the parts without element classes
// (the glossary document, its settings, font table and web settings, the
// custom XML and its properties, the picture) with their bytes.
TEST(Resave, GlossaryAndCustomXmlSurviveEntryForEntry) {
  const std::string original = pkgtest::MakeZip(GlossaryPackage());
  TZEQMemoryStream in(original);
  const std::string written = WriteDocxAgain(in);
  const auto before = Entries(original), after = Entries(written);
  std::vector<std::string> namesBefore, namesAfter;
  for (const auto& e : before) namesBefore.push_back(e.first);
  for (const auto& e : after) namesAfter.push_back(e.first);
  EXPECT_EQ(namesAfter, namesBefore);
  for (const char* same : {"word/glossary/document.xml", "word/glossary/settings.xml", "word/glossary/fontTable.xml",
                           "word/glossary/webSettings.xml", "customXml/item1.xml", "customXml/itemProps1.xml",
                           "word/media/image1.png", "docProps/core.xml"}) {
    SCOPED_TRACE(same);
    ASSERT_TRUE(after.count(same));
    EXPECT_EQ(after.at(same), before.at(same));
  }
  // The relationships as read.
  EXPECT_NE(after.at("customXml/_rels/item1.xml.rels").find("Target=\"itemProps1.xml\""), std::string::npos);
  EXPECT_NE(after.at("word/glossary/_rels/document.xml.rels").find("Target=\"webSettings.xml\""), std::string::npos);

  if (!pkgtest::HaveTool("unzip") || !pkgtest::HaveTool("python3")) GTEST_SKIP() << "unzip or python3 missing";
  pkgtest::ArchiveFile in2(original, "in.docx"), out(written, "out.docx");
  const pkgtest::ToolRun listing = pkgtest::RunTool("unzip -l " + out.Path().string());
  EXPECT_EQ(listing.Status, 0) << listing.Output;
  for (const auto& e : before) EXPECT_NE(listing.Output.find(e.first), std::string::npos) << e.first;
  // The ECMA-376 schema check, where DOCX_SCHEMA_CHECK names the checker.
  if (const char* checker = std::getenv("DOCX_SCHEMA_CHECK")) {
    const pkgtest::ToolRun check = pkgtest::RunTool(std::string("python3 ") + checker + " " + out.Path().string() +
                                                    " --against " + in2.Path().string());
    EXPECT_EQ(check.Status, 0) << check.Output;
  }
}

// A part that does not read ends the save with its name, whatever its kind:
// a picture, styles, core properties with a CRC error; an entry that does
// not inflate.
TEST(Resave, PartThatDoesNotReadIsNamed) {
  const std::string original = pkgtest::MakeZip(GlossaryPackage());
  auto breakDeflate = [](std::string AZip, const std::string& AName) {
    for (size_t at = AZip.find("PK\x03\x04"); at != std::string::npos; at = AZip.find("PK\x03\x04", at + 4))
      if (AZip.compare(at + 30, pkgtest::Get16(AZip, at + 26), AName) == 0) {
        // A block of the reserved type: no inflater takes it.
        AZip[at + 30 + pkgtest::Get16(AZip, at + 26) + pkgtest::Get16(AZip, at + 28)] = char(0x07);
        return AZip;
      }
    ADD_FAILURE() << "no entry " << AName;
    return AZip;
  };
  const struct {
    std::string Zip;
    std::string Part;
  } cases[] = {
      {pkgtest::DamageCrc(original, "word/media/image1.png"), "word/media/image1.png"},
      {pkgtest::DamageCrc(original, "word/styles.xml"), "word/styles.xml"},
      {pkgtest::DamageCrc(original, "docProps/core.xml"), "docProps/core.xml"},
      {pkgtest::DamageCrc(original, "word/glossary/fontTable.xml"), "word/glossary/fontTable.xml"},
      {breakDeflate(original, "customXml/itemProps1.xml"), "customXml/itemProps1.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part);
    EXPECT_EQ(Message(c.Zip).rfind("part " + c.Part + ": Broken package: entry " + c.Part, 0), 0u) << Message(c.Zip);
  }
  // A damaged relationship part below the main parts, left out by a load.
  std::vector<pkgtest::Entry> entries = GlossaryPackage();
  for (pkgtest::Entry& e : entries)
    if (e.name == "customXml/_rels/item1.xml.rels") e.data = "not xml";
  EXPECT_EQ(Message(pkgtest::MakeZip(entries)).rfind("Broken package", 0), 0u);
}

// The reader's leniency serves reading, never a save: a part whose XML is
// not well-formed ends the resave naming it and what was met, where a load of
// the same package reads what it can. Before, a relationships part cut in
// its second relationship saved with one (the part it named gone) and an
// unquoted style id saved the style without its id.
TEST(Resave, PartWhoseXmlIsNotWellFormedIsNamed) {
  auto with = [](const std::string& AName, const std::string& AData) {
    std::vector<pkgtest::Entry> entries = GlossaryPackage();
    bool found = false;
    for (pkgtest::Entry& e : entries)
      if (e.name == AName) {
        e.data = AData;
        found = true;
      }
    EXPECT_TRUE(found) << AName;
    return pkgtest::MakeZip(entries);
  };
  auto replaced = [](std::string AText, const std::string& AFrom, const std::string& ATo) {
    const size_t at = AText.find(AFrom);
    EXPECT_NE(at, std::string::npos) << AFrom;
    return at == std::string::npos ? AText : AText.replace(at, AFrom.size(), ATo);
  };
  const std::string rels = pkgtest::Rels({{"rId1", "glossaryDocument", "glossary/document.xml"},
                                          {"rId3", "styles", "styles.xml"}});
  const std::string styles = Styles(2);
  const struct {
    std::string Zip, Part, What;
  } cases[] = {
      {with("word/_rels/document.xml.rels", rels.substr(0, rels.find("<Relationship Id=\"rId3\"") + 20)),
       "word/_rels/document.xml.rels", "unfinished tag"},
      {with("word/styles.xml", replaced(styles, "w:styleId=\"S1\"", "w:styleId=style15")), "word/styles.xml",
       "attribute value without quotes"},
      {with("word/document.xml", docxtest::DocumentXml("<w:p><w:r><w:t>x</w:r></w:t></w:p>")), "word/document.xml",
       "end tag that does not match its start tag"},
      {with("word/document.xml", docxtest::DocumentXml("<w:p/>") + "<w:document xmlns:w=\"" + docxtest::kWNs + "\"/>"),
       "word/document.xml", "second root element"},
      {with("word/document.xml", docxtest::DocumentXml("<w:p><w:r><w:t>a&nbsp;b</w:t></w:r></w:p>")),
       "word/document.xml", "undefined entity reference"},
      {with("word/glossary/_rels/document.xml.rels",
            replaced(pkgtest::Rels({{"rId1", "styles", "styles.xml"}}), "Id=\"rId1\"", "Id=\"rId1\" Id=\"rId9\"")),
       "word/glossary/_rels/document.xml.rels", "attribute given twice"},
      {with("[Content_Types].xml", replaced(Types({{"word/document.xml", kMain}}), "</Types>", "")),
       "[Content_Types].xml", "element not closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part);
    TZEQMemoryStream in(c.Zip);
    TZEQStringSink out;
    std::string error = "(no exception)";
    try {
      WriteDocxAgain(in, out);
    } catch (const zeq::Exception& e) {
      error = zeq::ErrorText(e);
    }
    EXPECT_NE(error.find(c.Part), std::string::npos) << error;
    EXPECT_NE(error.find("XML is not well-formed: " + c.What + " at line "), std::string::npos) << error;
    // The load stays lenient.
    TDocxManager manager;
    TZEQMemoryStream again(c.Zip);
    EXPECT_NO_THROW(manager.LoadFromStream(again));
    EXPECT_NO_THROW(manager.ReadDocument([](const TCT_BlockContent&) {}));
  }
}

// The parts with element classes are read within the budget: a styles part
// held whole passes it and is refused; a long body streamed block by block
// does not.
TEST(Resave, ReadsWithinTheLoadBudget) {
  TReadLimits small;
  small.MaxLoadBytes = 1 << 20;
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
  std::vector<pkgtest::Entry> entries = GlossaryPackage();
  for (pkgtest::Entry& e : entries)
    if (e.name == "word/document.xml") e.data = docxtest::DocumentXml(body);
  EXPECT_EQ(Message(pkgtest::MakeZip(entries), small), "(no exception)");
  for (pkgtest::Entry& e : entries)
    if (e.name == "word/styles.xml") e.data = Styles(20000);
  EXPECT_EQ(Message(pkgtest::MakeZip(entries), small), "Document is too large: word/styles.xml");
}

}  // namespace
