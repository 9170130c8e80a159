// Pictures of a package read only when asked for: the bytes, sizes and
// pixels they give, a load that reads none of them, and a file that changed
// or went away before they were asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../model/picture/picture_fixtures.h"
#include "docx_fixture.h"
#include "testfolder.h"
#include "base/zeqerrors.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogparas.h"
#include "package/zeqreadwritezip5.h"

// The reader's package after a load.
struct ReadPicturesProbe {
  static uint64_t BytesRead(TZEQReadDOCX& AReader) {
    return dynamic_cast<TZRBZipArchiveIntfRtl&>(*AReader.FManager->Package().Zip()).TotalRead();
  }
};

namespace {

using namespace picture_test;

const char* const kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// An inline picture of relationship ARId.
std::string Drawing(const std::string& ARId) {
  return std::string("<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
                     "<a:graphic xmlns:a=\"") + kA + "\"><a:graphicData uri=\"" + kPic + "\"><pic:pic xmlns:pic=\"" +
         kPic + "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
         "<a:blip r:embed=\"" + ARId + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>"
         "</wp:inline></w:drawing></w:r>";
}

struct TImage {
  std::string Part;  // under word/media/
  std::string Bytes;
  bool Deflate = true;
};

// The entries of a document whose one paragraph reads AText before one
// picture per image.
std::vector<pkgtest::Entry> Entries(const std::vector<TImage>& AImages, const std::string& AText = "text") {
  std::string runs;
  std::vector<pkgtest::Rel> rels;
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})}};
  for (size_t i = 0; i < AImages.size(); ++i) {
    const std::string id = "rId" + std::to_string(10 + i);
    runs += Drawing(id);
    rels.push_back({id, "image", "media/" + AImages[i].Part});
    entries.push_back({"word/media/" + AImages[i].Part, AImages[i].Bytes, AImages[i].Deflate});
  }
  entries.push_back({"word/document.xml",
                     docxtest::DocumentXml("<w:p><w:r><w:t>" + AText + "</w:t></w:r>" + runs + "</w:p>")});
  entries.push_back({"word/_rels/document.xml.rels", pkgtest::Rels(rels)});
  return entries;
}

std::string Package(const std::vector<TImage>& AImages, const std::string& AText = "text") {
  return pkgtest::MakeZip(Entries(AImages, AText));
}

// The store's pictures in the order the document uses them.
std::vector<TZEQPictureBMP*> Pictures(TWordmill& AMill) {
  std::vector<TZEQPictureBMP*> out;
  TZEQPictures& store = *AMill.Editor().Pictures();
  for (int32_t i = 0; i < store.Count(); ++i) out.push_back(dynamic_cast<TZEQPictureBMP*>(store.Items(i)));
  return out;
}

std::vector<std::u16string> Warnings(TWordmill& AMill) {
  std::vector<std::u16string> w;
  AMill.Errors().GetWarnings(w);
  return w;
}

const std::vector<TImage> kFourTypes = {
    {"a.png", Png2x2()}, {"b.jpeg", Jpeg2x2()}, {"c.tif", Tiff2x2(kColours)}, {"d.bmp", Bmp2x2()}};

TEST(ReadPictures, BytesSizesAndPixelsAreThoseOfThePartReadWhole) {
  TWordmill mill;
  TZEQMemoryStream s(Package(kFourTypes));
  mill.LoadFromStream(s, aftDOCX);
  std::vector<TZEQPictureBMP*> pics = Pictures(mill);
  ASSERT_EQ(pics.size(), kFourTypes.size());
  TZEQPictures whole;  // each picture as a store holds it from its bytes
  for (size_t i = 0; i < pics.size(); ++i) {
    const std::string& part = kFourTypes[i].Part;
    SCOPED_TRACE(part);
    TZEQPictureBMP& p = *pics[i];
    EXPECT_FALSE(p.DataRead());
    EXPECT_EQ(p.DataSize(), kFourTypes[i].Bytes.size());
    TZEQMemoryStream bytes(kFourTypes[i].Bytes);
    const std::u16string ext = zeq::FromUtf8(part.substr(part.find('.')));
    auto& ref = dynamic_cast<TZEQPictureBMP&>(*whole.AddPicture(bytes, ext));
    EXPECT_EQ(p.OrigType(), ref.OrigType());
    EXPECT_EQ(p.Width(), 2);
    EXPECT_EQ(p.Height(), 2);
    EXPECT_TRUE(p.DataRead());
    EXPECT_EQ(p.OrigData().Bytes(), kFourTypes[i].Bytes);
    EXPECT_EQ(p.Target(), zeq::FromUtf8("word/media/" + part));
    auto& got = dynamic_cast<const TZEQBitmapVcl&>(*p.Bitmap());
    auto& want = dynamic_cast<const TZEQBitmapVcl&>(*ref.Bitmap());
    EXPECT_EQ(got.Pixels(), want.Pixels());
    EXPECT_EQ(got.Pixels().size(), 4u);
    EXPECT_TRUE(p.ReadError().empty());
  }
  EXPECT_TRUE(Warnings(mill).empty());
  EXPECT_EQ(mill.Editor().PlainText(), u"text");
}

TEST(ReadPictures, ALoadReadsNoPictureBytes) {
  // A stored and a deflated picture of 1 MiB each beside a few hundred bytes of XML.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 13);
  big.replace(0, 8, "\x89PNG\r\n\x1A\n");
  const std::vector<pkgtest::Entry> entries = Entries({{"a.png", big, false}, {"b.png", big, true}});
  uint64_t xml = 0;
  for (const pkgtest::Entry& e : entries)
    if (!e.name.starts_with("word/media/")) xml += e.data.size();
  TZEQErrorManager errors;
  TZEQLogDocEditor editor(aldtMain, nullptr, &errors);
  TZEQReadDOCX reader(editor);
  TZEQMemoryStream s(pkgtest::MakeZip(entries));
  reader.Read(s);
  EXPECT_EQ(ReadPicturesProbe::BytesRead(reader), xml);
  ASSERT_EQ(editor.Pictures()->Count(), 2);
  EXPECT_EQ(editor.PlainText(), u"text");
  // Asked for, each is read once: its own size and no more.
  TZEQPictures& store = *editor.Pictures();
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(store.Items(i)->OrigData().Bytes(), big);
    EXPECT_EQ(ReadPicturesProbe::BytesRead(reader), xml + uint64_t(i + 1) * big.size());
    EXPECT_EQ(store.Holding(), store.Items(i));
  }
  // The store holds one picture's bytes: the first is read again, and its
  // bytes count once against the package total.
  EXPECT_FALSE(store.Items(0)->DataRead());
  EXPECT_EQ(store.Items(0)->OrigData().Bytes(), big);
  EXPECT_FALSE(store.Items(1)->DataRead());
  EXPECT_EQ(ReadPicturesProbe::BytesRead(reader), xml + 2 * big.size());
  // Compared in steps through the package, the held one with the other.
  EXPECT_TRUE(store.Items(0)->Equal(*store.Items(1)));
  EXPECT_FALSE(store.Items(1)->DataRead());
  EXPECT_EQ(store.Holding(), store.Items(0));
}

class ReadPicturesFile : public TTestFolder {
 protected:
  ReadPicturesFile() : TTestFolder("readpictures_") {}
  void SetUp() override {
    TTestFolder::SetUp();
    file = dir / "report.docx";
  }
  void Write(const std::string& ABytes) {
    // A new file under a temporary name put in place, as editors save.
    std::ofstream(dir / "new.docx", std::ios::binary | std::ios::trunc) << ABytes;
    std::filesystem::rename(dir / "new.docx", file);
  }
  std::filesystem::path file;
};

TEST_F(ReadPicturesFile, AChangedOrRemovedFileIsRefusedAndNothingElseBreaks) {
  const std::vector<TImage> loaded = {{"a.png", Png2x2()}, {"b.jpeg", Jpeg2x2()}};
  struct TCase {
    const char* Name;
    std::string After;  // the file's new bytes; empty: the file is removed
    const char* Why;    // in the error of the second picture; nullptr: it reads
    bool FirstReads;    // the first picture, as it was, is still in the file
  };
  const TCase cases[] = {
      {"removed", "", "removed since it was read", false},
      {"picture replaced", Package({{"a.png", Png2x2()}, {"b.jpeg", Bmp2x2()}}), "changed since it was read", true},
      {"picture gone", Package({{"a.png", Png2x2()}}), "removed since it was read", true},
      {"not a package any more", "plain text", "changed since it was read", false},
      {"only the text changed", Package(loaded, "other text"), nullptr, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(Package(loaded));
    TWordmill mill;
    mill.LoadFromFile(file);
    std::vector<TZEQPictureBMP*> pics = Pictures(mill);
    ASSERT_EQ(pics.size(), 2u);
    // Read and decoded while the file was as loaded.
    EXPECT_EQ(pics[0]->OrigData().Bytes(), Png2x2());
    EXPECT_EQ(pics[0]->Bitmap()->PixWidth(), 2);
    if (c.After.empty())
      std::filesystem::remove(file);
    else
      Write(c.After);
    TZEQPictureBMP& late = *pics[1];
    if (!c.Why) {
      EXPECT_EQ(late.OrigData().Bytes(), Jpeg2x2());
      EXPECT_EQ(late.Width(), 2);
      EXPECT_TRUE(Warnings(mill).empty());
      continue;
    }
    // Refused: no other bytes, no pixels, one warning naming the part and why.
    EXPECT_TRUE(late.OrigData().Bytes().empty());
    EXPECT_EQ(late.Width(), 0);
    EXPECT_EQ(late.Bitmap()->PixWidth(), 0);
    EXPECT_NE(late.ReadError().find(c.Why), std::string::npos) << late.ReadError();
    EXPECT_NE(late.ReadError().find(file.string()), std::string::npos) << late.ReadError();
    std::vector<std::u16string> w = Warnings(mill);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find(u"Picture not read: word/media/b.jpeg"), std::u16string::npos);
    TZEQMemoryStream out;
    EXPECT_THROW(late.SaveToStream(out), zeq::Exception);
    // The picture read before keeps its pixels; its bytes went when the
    // other was read (the store holds one picture's), and asked for again
    // they are read again where the file still holds them as they were, else
    // refused. The text and the store stay as they were.
    EXPECT_EQ(pics[0]->Bitmap()->PixWidth(), 2);
    EXPECT_FALSE(pics[0]->DataRead());
    EXPECT_EQ(pics[0]->OrigData().Bytes(), c.FirstReads ? Png2x2() : std::string());
    EXPECT_EQ(pics[0]->ReadError().empty(), c.FirstReads) << pics[0]->ReadError();
    EXPECT_EQ(mill.Editor().PlainText(), u"text");
    EXPECT_EQ(mill.Editor().Pictures()->Count(), 2);
  }
}

TEST(ReadPictures, ADamagedPartCostsOnlyItsPictureWhenRead) {
  // Two stored pictures; the bytes of the second no longer match its CRC.
  const std::string png = Png2x2();
  std::string zip = pkgtest::MakeZip(Entries({{"a.png", png, false}, {"b.png", png, false}}));
  // Stored data: the last copy of the bytes is b.png's; damage its last byte.
  const size_t last = zip.rfind(png);
  ASSERT_NE(last, std::string::npos);
  zip[last + png.size() - 1] ^= 0x55;
  TWordmill mill;
  TZEQMemoryStream s(zip);
  mill.LoadFromStream(s, aftDOCX);
  std::vector<TZEQPictureBMP*> pics = Pictures(mill);
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_TRUE(Warnings(mill).empty());  // nothing read yet
  EXPECT_EQ(pics[1]->Width(), 0);       // the whole part is read, and refused
  EXPECT_NE(pics[1]->ReadError().find("CRC mismatch"), std::string::npos) << pics[1]->ReadError();
  EXPECT_EQ(pics[0]->OrigData().Bytes(), png);
  EXPECT_EQ(Warnings(mill).size(), 1u);
  EXPECT_EQ(mill.Editor().PlainText(), u"text");
}

}  // namespace
