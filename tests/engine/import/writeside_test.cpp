// The element classes' write side over whole parts and packages: a part read
// as a tree and saved reads back to the same tree (its second save gives the
// same bytes), another program takes it as well-formed XML, and a package
// whose parts were replaced by their saved form gives the same plain text,
// as does one written again through the OPC writer, with the same
// relationships, content types and trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../package/package_fixture.h"
#include "base/zeqstream.h"
#include "docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "package/zeqreadwritezip5.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"
#include "testfolder.h"

namespace {

std::vector<std::filesystem::path> DataPackages() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(ZEQ_TEST_DATA))
    if (e.path().extension() == ".docx") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string FileBytes(const std::filesystem::path& APath) {
  std::ifstream f(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::u16string PlainText(const std::string& APackage) {
  TWordmill mill;
  TZEQMemoryStream s(APackage);
  mill.LoadFromStream(s, aftDOCX);
  return mill.Editor().PlainText();
}

struct TSaved {
  std::string Name;
  TWordPartKind Kind;
  std::string Bytes;
  std::string ReadDump;  // the tree the part read to before the save
};

// Every entry of a package, with the parts that have element classes saved
// from their trees (ASaved receives each of them).
std::string ResavePackage(const std::string& APackage, std::vector<TSaved>* ASaved = nullptr) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(APackage);
  const auto parts = WordPartsOf(zip.ReadBytes(u"[Content_Types].xml"));
  std::vector<pkgtest::Entry> entries;
  for (int i = 0; i < zip.Count(); ++i) {
    const std::string name = zeq::ToUtf8(zip.Name(i));
    std::string bytes = zip.ReadBytes(zip.Name(i));
    for (const auto& [part, kind] : parts)
      if (part == name) {
        std::string saved = ResaveWordPart(kind, bytes);
        if (ASaved) ASaved->push_back({name, kind, saved, DumpWordPart(kind, bytes)});
        bytes = std::move(saved);
      }
    entries.push_back({name, std::move(bytes)});
  }
  return pkgtest::MakeZip(entries);
}

class WriteSide : public TTestFolder {
 protected:
  WriteSide() : TTestFolder("zeq_writeside_") {}

  // xmllint's verdict on the bytes; empty when they are well-formed.
  std::string Lint(const std::string& AXml) {
    const auto file = dir / "part.xml";
    std::ofstream(file, std::ios::binary) << AXml;
    const auto out = dir / "lint.txt";
    const std::string cmd = "xmllint --noout '" + file.string() + "' > '" + out.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    return rc == 0 ? std::string() : "xmllint: " + FileBytes(out);
  }
};

// Each part of every package under tests/data: saved, it reads to the same
// tree (its canonical dump), and saved again gives the same bytes; the saved
// part is well-formed; the package made of the saved parts reads to the same
// plain text.
TEST_F(WriteSide, EveryTestPackageRoundTrips) {
  ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is needed";
  const auto files = DataPackages();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = FileBytes(file);
    std::vector<TSaved> saved;
    const std::string resaved = ResavePackage(original, &saved);
    EXPECT_FALSE(saved.empty());
    for (const TSaved& part : saved) {
      SCOPED_TRACE(part.Name);
      EXPECT_EQ(DumpWordPart(part.Kind, part.Bytes), part.ReadDump);
      EXPECT_EQ(ResaveWordPart(part.Kind, part.Bytes), part.Bytes);
      EXPECT_EQ(Lint(part.Bytes), "");
    }
    EXPECT_EQ(PlainText(resaved), PlainText(original));
  }
}

// Saving a part twice through one part document gives the same bytes, to a
// stream and to a file.
TEST_F(WriteSide, PartDocumentSavesToStreamAndFile) {
  TDocxDocument doc;
  TZEQMemoryStream in(docxtest::DocumentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
  doc.LoadFromStream(in);
  TZEQMemoryStream a;
  doc.SaveToStream(a);
  doc.SaveToFile(dir / "doc.xml");
  EXPECT_EQ(FileBytes(dir / "doc.xml"), a.Bytes());
  // Only w:document is written when the document class is asked for.
  TZEQMemoryStream b;
  doc.SaveToStream(b, &typeid(TCT_Document));
  EXPECT_EQ(b.Bytes(), a.Bytes());
  TZEQMemoryStream c;
  doc.SaveToStream(c, &typeid(TCT_Body));
  EXPECT_EQ(c.Bytes().find("<w:document"), std::string::npos);
}

// Every relationship as "source id type target [external]", in tree order,
// after the content types.
std::vector<std::u16string> Structure(const std::string& APackage) {
  TZEQMemoryStream in(APackage);
  TOPC_DOCX opc;
  opc.OpenRead(in);
  std::vector<std::u16string> lines;
  for (int i = 0; i < opc.ContentTypes().Count(); ++i) {
    const TOPC_ContentType* ct = opc.ContentTypes().GetItems(i);
    if (auto* d = dynamic_cast<const TOPC_ContentTypeDefault*>(ct)) lines.push_back(u"default " + d->Extension());
    if (auto* o = dynamic_cast<const TOPC_ContentTypeOverride*>(ct)) lines.push_back(u"override " + o->PartName());
    lines.back() += u" " + ct->ContentType();
  }
  std::vector<TOPCItem*> todo{opc.Root()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    if (it->SharedFrom()) continue;
    for (int i = 0; i < it->Count(); ++i) {
      TOPCItem* c = it->GetItems(i);
      lines.push_back(it->AbsoluteTarget() + u" " + c->Id() + u" " + c->Type_() + u" " + c->Target() +
                      (c->IsExternal() ? u" external" : u""));
      todo.push_back(c);
    }
  }
  return lines;
}

// Every package under tests/data read part by part and written again through
// the OPC writer, its parts with element classes saved from their trees:
// the same plain text, content types and relationships; each saved part is
// in the new package and saves to its own bytes; written again, the new
// package gives its bytes.
TEST(OPCRoundTrip, EveryTestPackageWrittenAgainReadsTheSame) {
  const auto files = DataPackages();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = FileBytes(file);
    std::map<std::u16string, std::pair<TWordPartKind, std::string>> saved;
    TZEQMemoryStream in(original);
    const std::string written = WriteDocxAgain(in, [&](const TOPCItem& AItem, TWordPartKind AKind, const std::string& ABytes) {
      saved[AItem.AbsoluteTarget()] = {AKind, ABytes};
    });
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(PlainText(written), PlainText(original));
    EXPECT_EQ(Structure(written), Structure(original));
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromBytes(written);
    for (const auto& [name, part] : saved) {
      SCOPED_TRACE(zeq::ToUtf8(name));
      const std::string read = zip.ReadBytes(name);
      EXPECT_EQ(read, part.second);
      EXPECT_EQ(ResaveWordPart(part.first, read), part.second);
    }
    TZEQMemoryStream again(written);
    EXPECT_EQ(WriteDocxAgain(again), written);
  }
}

// The block-level parts of every package under tests/data saved as they are
// read give the bytes of their whole-tree save.
TEST(OPCRoundTrip, StreamedSaveOfEveryTestPartIsTheWholeSave) {
  for (const auto& file : DataPackages()) {
    SCOPED_TRACE(file.filename().string());
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromBytes(FileBytes(file));
    for (const auto& [name, kind] : WordPartsOf(zip.ReadBytes(u"[Content_Types].xml"))) {
      if (kind != TWordPartKind::Document || zip.Find(zeq::FromUtf8(name)) < 0) continue;
      SCOPED_TRACE(name);
      const std::string xml = zip.ReadBytes(zeq::FromUtf8(name));
      std::string streamed;
      TZEQMemoryStream in(xml);
      EXPECT_TRUE(ResaveWordPartStreamed(in, [&](std::string_view ABytes) { streamed += ABytes; }));
      EXPECT_EQ(streamed, ResaveWordPart(kind, xml));
    }
  }
}

std::string OneDocumentPackage(const std::string& ADocumentXml) {
  return pkgtest::MakeZip({
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", ADocumentXml},
  });
}

// A main document whose root takes a note after its body has streamed is
// saved whole; the package written holds that save.
TEST(OPCRoundTrip, PartNotStreamedAlikeIsSavedWhole) {
  const std::string xml = docxtest::DocumentXml("<w:p><w:r><w:t>a</w:t></w:r></w:p>");
  const std::string notes = "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                            xml.substr(xml.find("<w:document")) + "<w:footnote w:id=\"1\"><w:p/></w:footnote></w:footnotes>";
  TZEQMemoryStream in(OneDocumentPackage(notes));
  std::string saved;
  const std::string written =
      WriteDocxAgain(in, [&](const TOPCItem&, TWordPartKind, const std::string& ABytes) { saved = ABytes; });
  EXPECT_EQ(saved, ResaveWordPart(TWordPartKind::Document, notes));
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(written);
  EXPECT_EQ(zip.ReadBytes(u"word/document.xml"), saved);
}

// A part with element classes that does not read, before or after its body
// began to stream: the error names it.
TEST(OPCRoundTrip, BrokenPartIsNamed) {
  const struct {
    std::string Xml;
    std::string Message;
  } cases[] = {
      {"not xml", "part word/document.xml: Syntax error in XML: can not find \"<\""},
      {docxtest::DocumentXml("<w:p/><w:p/><!DOCTYPE x>"), "part word/document.xml: Syntax error in XML: DOCTYPE is not allowed"},
  };
  for (const auto& c : cases) {
    TZEQMemoryStream in(OneDocumentPackage(c.Xml));
    try {
      WriteDocxAgain(in);
      ADD_FAILURE() << "no error";
    } catch (const zeq::Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

}  // namespace
