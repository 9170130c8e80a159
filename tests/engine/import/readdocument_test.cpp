// The load sequence: optional parts, document properties, change tracking.
#include <gtest/gtest.h>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqrevision.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

using docxtest::PartXml;

// The stream is a local that ends with this call, so the checks that follow look at what the load
// left in the model.
void Load(TWordmill& AMill, const std::string& ABytes) {
  TZEQMemoryStream s(ABytes);
  AMill.LoadFromStream(s, aftDOCX);
}

// The smallest body with visible text: finding "x" again shows that the body survived whatever
// optional parts were added beside it.
const std::string kPara = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";

// A part that is absent leaves the model at its defaults instead of failing the load: no styles
// and no tracking.
TEST(ReadDocument, PackageWithOnlyTheMainPartLoads) {
  TWordmill mill;
  Load(mill, docxtest::MakeDocx(kPara));
  EXPECT_EQ(mill.Editor().PlainText(), u"x");
  EXPECT_EQ(mill.Editor().Styles()->Count(), 0);
  EXPECT_FALSE(mill.Editor().Revisions()->TrackChanges);
}

// No placeholder paragraph is made up for an empty body, so code that takes paragraph 0 has to
// check Empty first.
TEST(ReadDocument, EmptyBodyGivesNoParagraph) {
  TWordmill mill;
  Load(mill, docxtest::MakeDocx(""));
  EXPECT_TRUE(mill.Editor().Paras()->Empty());
  EXPECT_EQ(mill.Editor().PlainText(), u"");
}

// The element works as a switch: present without a value it means on, with "0" it means off, and a
// settings part that lacks it leaves tracking off.
TEST(ReadDocument, TrackRevisionsSettingTurnsTrackingOn) {
  struct TCase {
    std::string setting;
    bool on;
  };
  for (const TCase& c : {TCase{"<w:trackRevisions/>", true}, TCase{"<w:trackRevisions w:val=\"0\"/>", false},
                         TCase{"<w:zoom w:percent=\"100\"/>", false}}) {
    // A new mill for each case keeps the "on" of the first from leaking into the two that expect
    // "off".
    TWordmill mill;
    Load(mill, docxtest::MakeDocxWith(kPara, {{"rId7", "settings", "settings.xml", PartXml("settings", c.setting)}}));
    EXPECT_EQ(mill.Editor().Revisions()->TrackChanges, c.on) << c.setting;
  }
  // Clear turns it off again.
  TWordmill mill;
  // Tracking has to be on before Clear, or the final check would pass without Clear doing
  // anything.
  Load(mill, docxtest::MakeDocxWith(kPara, {{"rId7", "settings", "settings.xml",
                                             PartXml("settings", "<w:trackRevisions/>")}}));
  mill.Clear();
  EXPECT_FALSE(mill.Editor().Revisions()->TrackChanges);
}

TEST(ReadDocument, DocumentPropertiesComeFromTheCoreAndAppParts) {
  // Subject is left out and the modified date is present but empty, so the checks below cover a
  // missing element as well as an empty one. Some names change on the way: creator becomes Author
  // and keywords become Tags.
  const std::string core = pkgtest::Xml(
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
      "<dc:title>Report</dc:title><dc:creator>Li Lei</dc:creator><cp:keywords>a, b</cp:keywords>"
      "<cp:lastModifiedBy>Han Meimei</cp:lastModifiedBy><cp:revision>3</cp:revision>"
      "<dcterms:created>2024-03-01T10:00:00Z</dcterms:created><dcterms:modified></dcterms:modified>"
      "</cp:coreProperties>");
  const std::string app = pkgtest::Xml(
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>Writer</Application><Company>ACME</Company></Properties>");
  // Both property parts hang on the relationships of the package, not on those of the document, so
  // the package is put together by hand. The core type is spelled in full because it lies under
  // the package namespace, unlike the other two.
  const std::string bytes = pkgtest::MakeZip({
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"},
                                     {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/"
                                              "metadata/core-properties",
                                      "docProps/core.xml"},
                                     {"rId3", "extended-properties", "docProps/app.xml"}})},
      {"word/document.xml", docxtest::DocumentXml(kPara)},
      {"docProps/core.xml", core},
      {"docProps/app.xml", app},
  });
  TWordmill mill;
  Load(mill, bytes);
  const TZEQDocumentProperties* p = mill.Editor().DocumentProps();
  EXPECT_EQ(p->Title, u"Report");
  EXPECT_EQ(p->Author, u"Li Lei");
  EXPECT_EQ(p->Tags, u"a, b");
  EXPECT_EQ(p->LastModifiedBy, u"Han Meimei");
  EXPECT_EQ(p->Revision, u"3");
  EXPECT_EQ(p->Subject, u"");
  EXPECT_EQ(p->Application, u"Writer");
  EXPECT_EQ(p->Company, u"ACME");
  // 2024-03-01 is day 45352 of the day count that starts on 1899-12-30.
  EXPECT_NEAR(p->Created, 45352.0 + 10.0 / 24.0, 1e-6);
  // An empty date keeps the value the clearing gave it (now), not 0.
  EXPECT_GT(p->LastModified, 45000.0);
  EXPECT_EQ(mill.Editor().PlainText(), u"x");
}

// The paragraph names no style, so the centring and the size can reach the master properties only
// through the style marked as default.
TEST(ReadDocument, DefaultParagraphStyleReachesTheMasterProperties) {
  const std::string styles = PartXml(
      "styles",
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:sz w:val=\"28\"/></w:rPr></w:style>");
  TWordmill mill;
  Load(mill, docxtest::MakeDocxWith(kPara, {{"rId7", "styles", "styles.xml", styles}}));
  // w:sz counts half points: 28 gives 14 pt.
  EXPECT_EQ(mill.Editor().MasterCHP()->Size, 14.0);
  EXPECT_EQ(mill.Editor().MasterPAP()->Alignment, zqptaCenter);
}

}  // namespace
