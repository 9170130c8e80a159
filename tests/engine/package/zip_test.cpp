#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "package/zeqreadwritezip5.h"
#include "package_checks.h"
#include "package_fixture.h"

using pkgtest::BrokenDetail;
using pkgtest::Entry;
using pkgtest::MakeZip;
using pkgtest::Noise;
using pkgtest::ReadAll;

namespace {

TEST(ZipArchive, FindsEntriesInAnyCase) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(MakeZip({{"[Content_Types].xml", "ct", false}, {"word/Document.xml", "doc", true}}));
  EXPECT_EQ(zip.Count(), 2);
  struct Case {
    std::u16string name;
    int index;
  } cases[] = {{u"[Content_Types].xml", 0}, {u"[content_types].XML", 0}, {u"WORD/DOCUMENT.XML", 1},
               {u"word/document.xml", 1},  {u"word/document.xm", -1},   {u"/word/document.xml", -1}};
  for (const Case& c : cases) EXPECT_EQ(zip.Find(c.name), c.index) << zeq::ToUtf8(c.name);
}

// Other zip tools write "\" between folders, and part names may be escaped
// on one side only (a target "my%20doc.xml" for an entry "my doc.xml").
TEST(ZipArchive, FindsEntriesAcrossEscapesAndSeparators) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(MakeZip({{"word\\document.xml", "0"},
                             {"word/my doc.xml", "1"},
                             {"media/\xC3\xA9.png", "2"},
                             {"word/a%2Fb.xml", "3"},
                             {"100%.xml", "4"},
                             {"x/%FF.bin", "5"},
                             {"y/a%20b.xml", "6"}}));
  struct Case {
    std::u16string name;
    int index;
  } cases[] = {
      {u"word/document.xml", 0},  {u"WORD\\Document.xml", 0}, {u"word/my%20doc.xml", 1}, {u"word/my%20DOC.xml", 1},
      {u"media/\u00E9.png", 2},   {u"media/%c3%A9.PNG", 2},   {u"word/a/b.xml", -1},     {u"word/a%2fb.xml", 3},
      {u"100%.xml", 4},           {u"x/%ff.bin", 5},          {u"x/\u00FF.bin", -1},     {u"y/a b.xml", 6},
      {u"word/my%2520doc.xml", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(zip.Find(c.name), c.index) << zeq::ToUtf8(c.name);
  EXPECT_EQ(zip.ReadBytes(u"word/my%20doc.xml"), "1");
}

// Names that compare equal make the package ambiguous: it is refused rather
// than read from whichever entry comes first.
TEST(ZipArchive, EqualEntryNamesAreRefused) {
  std::string twice = MakeZip({{"word/document.xml", "a"}, {"word/documenX.xml", "b"}});
  for (size_t at; (at = twice.find("documenX")) != std::string::npos;) twice[at + 7] = 't';
  struct Case {
    const char* what;
    std::string archive;
    std::string detail;
  } cases[] = {
      {"the same name twice", twice, "archive: two entries named word/document.xml"},
      {"names differing in case", MakeZip({{"word/document.xml", "a"}, {"Word/Document.XML", "b"}}),
       "archive: two entries named Word/Document.XML"},
      {"names differing in separators", MakeZip({{"word/a.xml", "a"}, {"word\\a.xml", "b"}}),
       "archive: two entries named word\\a.xml"},
      {"names differing in escapes", MakeZip({{"a b.xml", "a"}, {"a%20b.xml", "b"}}),
       "archive: two entries named a%20b.xml"},
  };
  for (const Case& c : cases) {
    TZRBZipArchiveIntfRtl zip;
    EXPECT_EQ(BrokenDetail([&] { zip.LoadFromBytes(c.archive); }), c.detail) << c.what;
  }
}

TEST(ZipArchive, StoredAndDeflatedEntriesReadBack) {
  const std::string big = Noise(300000) + std::string(200000, 'x');
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(MakeZip({{"stored.bin", big, false}, {"deflated.bin", big, true}, {"empty", "", true}}));
  for (std::u16string name : {u"stored.bin", u"deflated.bin"}) {
    auto mem = zip.ReadStream(name);
    EXPECT_EQ(mem->Size(), int64_t(big.size()));
    EXPECT_EQ(ReadAll(*mem), big);  // positioned at 0
    auto s = zip.OpenStream(name);
    EXPECT_EQ(s->Size(), int64_t(big.size()));
    EXPECT_EQ(ReadAll(*s), big);
  }
  EXPECT_EQ(zip.ReadBytes(u"EMPTY"), "");
  EXPECT_EQ(zip.TotalRead(), 4 * big.size());
}

TEST(ZipArchive, DeflatedSizesAroundBufferSteps) {
  // Output steps of inflate end exactly where the data or the first buffer ends.
  for (size_t size : {size_t(1), size_t(256 << 10), size_t(512 << 10), size_t(1 << 20), size_t((1 << 20) + 1),
                      size_t(3 << 20)}) {
    std::string zeros(size, '\0');
    std::string text = Noise(size);
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromBytes(MakeZip({{"z", zeros}, {"t", text}}));
    EXPECT_EQ(zip.ReadBytes(u"z"), zeros) << size;
    EXPECT_EQ(zip.ReadBytes(u"t"), text) << size;
  }
}

TEST(ZipArchive, MissingEntryNamesIt) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(MakeZip({{"a.xml", "a"}}));
  for (auto call : {+[](TZRBZipArchiveIntfRtl& z) { z.OpenStream(u"word/nothere.xml"); },
                    +[](TZRBZipArchiveIntfRtl& z) { z.ReadStream(u"word/nothere.xml"); }}) {
    try {
      call(zip);
      ADD_FAILURE() << "no exception";
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), "Can not find file word/nothere.xml in ZIP");
    }
  }
}

TEST(ZipArchive, HostileArchivesAreBrokenPackages) {
  const std::string text = Noise(5000);
  const std::string zeros(4 << 20, '\0');  // deflates to a few KiB
  const std::string good = MakeZip({{"a.xml", text, true}});
  const std::string stored = MakeZip({{"a.xml", text, false}});
  zeq::ZipLimits small = zeq::ZipLimits::Defaults();
  small.FMaxEntrySize = 1 << 20;
  small.FMaxTotalSize = 8000;
  struct Case {
    const char* what;
    std::string archive;
    std::string entry;  // read after loading; empty: loading fails
    std::string detail;
  } cases[] = {
      {"not a zip", "this is not a zip archive at all", "", "archive: not a ZIP archive"},
      {"empty input", "", "", "archive: not a ZIP archive"},
      {"cut central directory", good.substr(0, good.size() - 30), "", "archive: not a ZIP archive"},
      {"bomb over the entry cap", MakeZip({{"a.xml", zeros}}), "a.xml", "entry a.xml: uncompressed size over limit"},
      {"bomb lying about its size", pkgtest::Patch(MakeZip({{"a.xml", zeros}}), pkgtest::Field::UncompressedSize, 100),
       "a.xml", "entry a.xml: more data than its record says"},
      {"claims more than it holds", pkgtest::Patch(good, pkgtest::Field::UncompressedSize, 6000), "a.xml",
       "entry a.xml: size differs from its record"},
      {"claims more than deflate can give",
       pkgtest::Patch(MakeZip({{"a.xml", "x"}}), pkgtest::Field::UncompressedSize, 5000), "a.xml",
       "entry a.xml: uncompressed size more than its compressed data can hold"},
      {"stored claims more", pkgtest::Patch(stored, pkgtest::Field::UncompressedSize, 6000), "a.xml",
       "entry a.xml: stored size differs from its record"},
      {"crc mismatch", pkgtest::Patch(good, pkgtest::Field::Crc, 0xDEADBEEF), "a.xml", "entry a.xml: CRC mismatch"},
      {"stored crc mismatch", pkgtest::Patch(stored, pkgtest::Field::Crc, 1), "a.xml", "entry a.xml: CRC mismatch"},
      {"package total over cap", MakeZip({{"a.xml", text}, {"b.xml", text}}), "a.xml,b.xml",
       "entry b.xml: package uncompressed total over limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZRBZipArchiveIntfRtl zip(small);
    std::string detail = BrokenDetail([&] {
      zip.LoadFromBytes(c.archive);
      std::string names = c.entry;
      for (size_t at = 0; !names.empty() && at != std::string::npos;) {
        size_t comma = names.find(',', at);
        zip.ReadBytes(zeq::FromUtf8(names.substr(at, comma - at)));
        at = comma == std::string::npos ? comma : comma + 1;
      }
    });
    EXPECT_EQ(detail.substr(0, c.detail.size()), c.detail) << detail;
  }
}

TEST(ZipArchive, TruncatedDeflateDataIsBroken) {
  // Cut the compressed data short while the directory still claims the full entry.
  const std::string text = Noise(20000);
  std::string z = MakeZip({{"a.xml", text, true}});
  size_t central = z.find("PK\x01\x02");
  size_t local = z.find("PK\x03\x04");
  size_t dataStart = local + 30 + 5;  // fixed header and the name "a.xml"
  std::string cut = z.substr(0, dataStart + (central - dataStart) / 2);
  // The directory moves forward with the cut; fix its offset in the end record.
  std::string tail = z.substr(central);
  size_t eocd = tail.find("PK\x05\x06");
  pkgtest::Put32(tail, eocd + 16, uint32_t(cut.size()));
  // Keep the compressed size as written so libzip asks for more than is there.
  TZRBZipArchiveIntfRtl zip;
  std::string detail = BrokenDetail([&] {
    zip.LoadFromBytes(cut + tail);
    zip.ReadBytes(u"a.xml");
  });
  EXPECT_NE(detail, "(not broken)");
}

// Delivers at most 7 bytes a read, from its position on.
class TrickleStream : public TZEQStream {
 public:
  explicit TrickleStream(std::string bytes) : FBytes(std::move(bytes)) {}
  size_t Read(void* buf, size_t n) override {
    n = std::min<size_t>({n, 7, FBytes.size() - std::min<size_t>(FPos, FBytes.size())});
    std::memcpy(buf, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  uint64_t Size() const override { return 1; }  // a wrong claim must not matter
  uint64_t Position() const override { return FPos; }
  void Seek(uint64_t p) override { FPos = size_t(p); }

 private:
  std::string FBytes;
  size_t FPos = 0;
};

TEST(ZipArchive, ReadsFromAStreamFromItsPosition) {
  const std::string z = MakeZip({{"x/y.txt", "hello"}});
  for (bool memory : {true, false}) {
    std::unique_ptr<TZEQStream> in;
    if (memory)
      in = std::make_unique<TZEQMemoryStream>("junk" + z);
    else
      in = std::make_unique<TrickleStream>("junk" + z);
    in->Seek(4);
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromStream(*in);
    EXPECT_EQ(zip.ReadBytes(u"X/Y.TXT"), "hello");
    EXPECT_EQ(zip.Name(0), u"x/y.txt");
  }
  zeq::ZipLimits tiny = zeq::ZipLimits::Defaults();
  tiny.FMaxArchiveSize = 100;
  TrickleStream big(z + std::string(200, ' '));
  TZRBZipArchiveIntfRtl zip(tiny);
  EXPECT_EQ(BrokenDetail([&] { zip.LoadFromStream(big); }), "archive: size over limit");
}

}  // namespace
