// Picture bullets: the numbering part's image relationships as the
// numberings' picture store, a level's lvlPicBulletId through its
// w:numPicBullet's VML image; and every image relationship of the document,
// header and footer parts in the document's picture store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../model/picture/picture_fixtures.h"
#include "docx_fixture.h"
#include "base/zeqerrors.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogparas.h"
#include "model/zeqnumbering.h"

namespace {

using picture_test::Png2x2;

// Builds small .docx packages in memory, loads them with TWordmill and checks which pictures reach
// two separate stores: PictBullets() of the numberings and Pictures() of the editor. Package puts
// the strings made by NumPicBullet and Level into a fixed document with one numbered paragraph and
// a header, so a test varies only bullets, levels, relationships and image parts. A level finds
// its picture in two steps: its lvlPicBulletId picks a w:numPicBullet, and the r:id of that
// bullet's v:imagedata picks a store picture. The last test loads a file from the test data folder
// instead.
const char* const kVmlNs = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// ARId is looked up among the numbering part's own relationships, not the document's. The default
// style has unequal sides, 9 and 6, so a swapped width and height would show.
std::string NumPicBullet(int AId, const std::string& ARId, const std::string& AStyle = "width:9pt;height:6pt") {
  return "<w:numPicBullet w:numPicBulletId=\"" + std::to_string(AId) + "\"><w:pict><v:shape style=\"" + AStyle +
         "\" o:bullet=\"t\"><v:imagedata r:id=\"" + ARId + "\" o:title=\"\"/></v:shape></w:pict></w:numPicBullet>";
}

// An empty APicId leaves the w:lvlPicBulletId element out altogether, rather than writing it with
// an empty value. The id is a string so that a case can pass "-1".
std::string Level(int AIlvl, const std::string& APicId) {
  return "<w:lvl w:ilvl=\"" + std::to_string(AIlvl) + "\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/>" +
         (APicId.empty() ? "" : "<w:lvlPicBulletId w:val=\"" + APicId + "\"/>") + "</w:lvl>";
}

// A document with one numbered paragraph, its numbering part with the given
// picture bullets and levels, the numbering part's relationships, and a
// header; every image part is a 2x2 PNG.
std::string Package(const std::string& ABullets, const std::string& ALevels,
                    const std::vector<pkgtest::Rel>& ANumberingRels, const std::vector<std::string>& AImages) {
  // The root declares the r, v and o prefixes because the bullet markup passed in uses them
  // without declaring them. The bullets stand before w:abstractNum, the order WordprocessingML
  // asks for.
  const std::string numbering =
      pkgtest::Xml(std::string("<w:numbering xmlns:w=\"") + docxtest::kWNs +
                   "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" + kVmlNs +
                   ">" + ABullets + "<w:abstractNum w:abstractNumId=\"0\">" + ALevels +
                   "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
  // Relationship ids count per part: rId2 is the numbering part for the document but an image for
  // the header. shared.png is related from both, under rId5 and rId1, which is what the
  // stored-once check relies on.
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml",
       docxtest::DocumentXml("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                             "<w:r><w:t>item</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" "
                             "r:id=\"rId3\"/></w:sectPr>")},
      {"word/_rels/document.xml.rels",
       pkgtest::Rels({{"rId2", "numbering", "numbering.xml"}, {"rId3", "header", "header1.xml"},
                      {"rId4", "image", "media/unused.png"}, {"rId5", "image", "media/shared.png"}})},
      {"word/header1.xml", docxtest::PartXml("hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>")},
      {"word/_rels/header1.xml.rels",
       pkgtest::Rels({{"rId1", "image", "media/shared.png"}, {"rId2", "image", "media/header.png"}})},
      {"word/numbering.xml", numbering},
      {"word/_rels/numbering.xml.rels", pkgtest::Rels(ANumberingRels)},
  };
  // Every image part has the same bytes, so tests tell pictures apart by target or relationship
  // id, never by content.
  for (const std::string& image : AImages) entries.push_back({"word/media/" + image, Png2x2()});
  return pkgtest::MakeZip(entries);
}

// The first three are named by the fixed relationships in Package and must stay here for all its
// callers. media/gone.png, used by one case below, is not in the list, which leaves that
// relationship without a part.
const std::vector<std::string> kImages = {"unused.png", "shared.png", "header.png", "bullet.png", "other.png"};

// Bullet ids 3 and 5 match neither their position in the part nor the numbers in rId7 and rId8, so
// a lookup by index or by the wrong id would fail here.
TEST(ReadPictBullets, LevelsTakeTheirBulletPictures) {
  TWordmill mill;
  TZEQMemoryStream stream(Package(NumPicBullet(3, "rId7") + NumPicBullet(5, "rId8", "width:2cm"),
                                  Level(0, "3") + Level(1, "5") + Level(2, ""),
                                  {{"rId7", "image", "media/bullet.png"}, {"rId8", "image", "media/other.png"}},
                                  kImages));
  mill.LoadFromStream(stream, aftDOCX);
  TZEQNumberings& numberings = *mill.Editor().Numberings();
  TZEQPictures& bullets = *numberings.PictBullets();
  // Only the numbering part's two images count; those of the document and header do not enter this
  // store.
  ASSERT_EQ(bullets.Count(), 2);
  TZEQPicture* first = bullets.FindByRId(u"rId7");
  ASSERT_NE(first, nullptr);
  // The target is the full path in the package: "media/bullet.png" resolved against the numbering
  // part's folder, word/. IdName is its last segment.
  EXPECT_EQ(first->Target(), u"word/media/bullet.png");
  EXPECT_EQ(first->IdName(), u"bullet.png");
  ASSERT_NE(bullets.FindByRId(u"rId8"), nullptr);

  const TZEQNumbering* l0 = numberings.Find(0, 0);
  const TZEQNumbering* l1 = numberings.Find(0, 1);
  const TZEQNumbering* l2 = numberings.Find(0, 2);
  ASSERT_TRUE(l0 && l1 && l2);
  ASSERT_NE(l0->Picture(), nullptr);
  EXPECT_EQ(l0->Picture()->Picture(), first);
  // The size is the shape's (points); no picture bytes are read for it.
  EXPECT_DOUBLE_EQ(l0->Picture()->Width(), 9);
  EXPECT_DOUBLE_EQ(l0->Picture()->Height(), 6);
  ASSERT_NE(l1->Picture(), nullptr);
  EXPECT_EQ(l1->Picture()->Picture(), bullets.FindByRId(u"rId8"));
  // 2 cm is 2 / 2.54 * 72, about 56.69 points. The style gives no height, so the height stays 0
  // and is not filled in from the image.
  EXPECT_NEAR(l1->Picture()->Width(), 2 / 2.54 * 72, 1e-9);
  EXPECT_DOUBLE_EQ(l1->Picture()->Height(), 0);
  EXPECT_EQ(l2->Picture(), nullptr);
  EXPECT_EQ(l0->Text, u"o");  // the text stays for readers without pictures
  // The paragraph points to the very level object that Find returns, so it sees the level's
  // picture without a copy.
  EXPECT_EQ(mill.Editor().Paras()->GetParas(0)->PAPX()->Numbering(), l0);
}

// Storing follows the relationships, not their use: a level asking for bullet 4 when only 0 exists
// gets no picture, yet the image is still stored. A missing part stores nothing and warns, while
// an external target or another relationship type stores nothing silently.
TEST(ReadPictBullets, MissingOrWrongBulletsGiveNoPicture) {
  struct {
    const char* Name;
    std::string Bullets, Levels;
    std::vector<pkgtest::Rel> Rels;
    size_t Stored;      // pictures in the bullet store
    bool Warned;        // "Picture not read" reported
  } cases[] = {
      {"unknown bullet id", NumPicBullet(0, "rId7"), Level(0, "4"), {{"rId7", "image", "media/bullet.png"}}, 1, false},
      {"negative bullet id", NumPicBullet(0, "rId7"), Level(0, "-1"), {{"rId7", "image", "media/bullet.png"}}, 1, false},
      {"id of no image", NumPicBullet(0, "rId9"), Level(0, "0"), {{"rId7", "image", "media/bullet.png"}}, 1, false},
      {"no VML image", "<w:numPicBullet w:numPicBulletId=\"0\"><w:pict/></w:numPicBullet>", Level(0, "0"),
       {{"rId7", "image", "media/bullet.png"}}, 1, false},
      {"image part missing", NumPicBullet(0, "rId7"), Level(0, "0"), {{"rId7", "image", "media/gone.png"}}, 0, true},
      {"external image", NumPicBullet(0, "rId7"), Level(0, "0"),
       {{"rId7", "image", "file:///tmp/x.png", true}}, 0, false},
      {"not an image type", NumPicBullet(0, "rId7"), Level(0, "0"), {{"rId7", "header", "media/bullet.png"}}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new mill for each case keeps pictures and warnings of one case out of the next.
    TWordmill mill;
    TZEQMemoryStream stream(Package(c.Bullets, c.Levels, c.Rels, kImages));
    mill.LoadFromStream(stream, aftDOCX);
    TZEQNumberings& numberings = *mill.Editor().Numberings();
    EXPECT_EQ(size_t(numberings.PictBullets()->Count()), c.Stored);
    // The level itself must survive a bad bullet; only its picture is null.
    ASSERT_NE(numberings.Find(0, 0), nullptr);
    EXPECT_EQ(numberings.Find(0, 0)->Picture(), nullptr);
    std::vector<std::u16string> warnings;
    mill.Errors().GetWarnings(warnings);
    bool warned = false;
    // Other warnings are let through; only the text about an unread picture counts.
    for (const std::u16string& w : warnings) warned |= w.find(u"Picture not read") != std::u16string::npos;
    EXPECT_EQ(warned, c.Warned);
  }
}

// Every image relationship of the document part, then of its headers, is a
// store picture, referenced or not; a part related twice is stored once.
TEST(ReadPictBullets, EveryImageRelationshipIsStored) {
  TWordmill mill;
  TZEQMemoryStream stream(Package("", Level(0, ""), {}, kImages));
  mill.LoadFromStream(stream, aftDOCX);
  TZEQPictures& store = *mill.Editor().Pictures();
  // Four image relationships, two in the document and two in the header, give three pictures
  // because shared.png occurs in both.
  ASSERT_EQ(store.Count(), 3);
  EXPECT_EQ(store.Items(0)->Target(), u"word/media/unused.png");
  EXPECT_EQ(store.Items(1)->Target(), u"word/media/shared.png");
  EXPECT_EQ(store.Items(2)->Target(), u"word/media/header.png");
  // The id is the header's own rId2; in the document part the same id names the numbering part.
  EXPECT_EQ(store.Items(2)->RId(), u"rId2");
  EXPECT_EQ(store.FindByTarget(u"word/media/shared.png"), store.Items(1));
}

// As LibreOffice writes a picture bullet: v:shape with o:bullet, its image
// related from the numbering part.
TEST(ReadPictBullets, LibreOfficeDocument) {
  TWordmill mill;
  mill.LoadFromFile(std::filesystem::path(ZEQ_TEST_DATA) / "doc" / "picturebullet.docx");
  TZEQNumberings& numberings = *mill.Editor().Numberings();
  ASSERT_EQ(numberings.PictBullets()->Count(), 1);
  TZEQPicture* bullet = numberings.PictBullets()->FindByRId(u"rId1");
  ASSERT_NE(bullet, nullptr);
  const TZEQLogParas& paras = *mill.Editor().Paras();
  ASSERT_GE(paras.Count(), 2);
  // A failed cast gives null, which the assertion below catches before the level's picture is
  // used.
  const auto* level = dynamic_cast<const TZEQNumbering*>(paras.GetParas(0)->PAPX()->Numbering());
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->Picture(), nullptr);
  EXPECT_EQ(level->Picture()->Picture(), bullet);
  // This is the shape's width in points, kept apart from the bullet's own width checked next.
  EXPECT_DOUBLE_EQ(level->Picture()->Width(), 3);
  EXPECT_EQ(bullet->Width(), 4);  // asked for: the 4x4 PNG's bytes are read now
  EXPECT_EQ(paras.GetParas(1)->PAPX()->Numbering(), level);
}

}  // namespace
