// Entry streams that inflate as they are read, and archives read from a file in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "package/zeqreadwritezip5.h"
#include "package_checks.h"
#include "package_fixture.h"

using pkgtest::BrokenDetail;
using pkgtest::MakeZip;
using pkgtest::ReadAll;

std::string Noise(size_t n) { return pkgtest::Noise(n, 777); }

namespace {

// Reads the stream to its end in steps of `step` bytes.
std::string ReadInSteps(TZEQStream& s, size_t step) {
  std::string r, buf(step, '\0');
  for (size_t n; (n = s.Read(buf.data(), step)) > 0;) r.append(buf, 0, n);
  return r;
}

TEST(ZipEntryStream, InflatesInStepsWhateverTheReadSize) {
  const std::string big = Noise(700000) + std::string(300000, 'x');
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(MakeZip({{"d.xml", big, true}, {"s.bin", big, false}, {"e", "", true}}));
  for (const char16_t* name : {u"d.xml", u"s.bin"})
    for (size_t step : {size_t(1), size_t(4093), size_t(1 << 20)}) {
      if (step == 1 && name[0] == u's') continue;  // one byte a read over 1 MB stored is slow, not different
      auto s = zip.OpenStream(name);
      EXPECT_EQ(s->Size(), big.size());
      std::string got = ReadInSteps(*s, step);
      EXPECT_TRUE(got == big) << step;
      EXPECT_EQ(s->Position(), big.size());
      char c;
      EXPECT_EQ(s->Read(&c, 1), 0u);  // the end stays the end
    }
  EXPECT_EQ(ReadAll(*zip.OpenStream(u"e")), "");
}

TEST(ZipEntryStream, CapsAndChecksRaiseWhileStreaming) {
  const std::string text = Noise(5000);
  const std::string zeros(4 << 20, '\0');
  const std::string good = MakeZip({{"a.xml", text, true}});
  const std::string stored = MakeZip({{"a.xml", text, false}});
  zeq::ZipLimits small = zeq::ZipLimits::Defaults();
  small.FMaxEntrySize = 1 << 20;
  small.FMaxTotalSize = 8000;
  struct Case {
    const char* what;
    std::string archive;
    std::string detail;
  } cases[] = {
      {"bomb over the entry cap", MakeZip({{"a.xml", zeros}}), "entry a.xml: uncompressed size over limit"},
      {"bomb lying about its size", pkgtest::Patch(MakeZip({{"a.xml", zeros}}), pkgtest::Field::UncompressedSize, 100),
       "entry a.xml: more data than its record says"},
      {"claims more than it holds", pkgtest::Patch(good, pkgtest::Field::UncompressedSize, 6000),
       "entry a.xml: size differs from its record"},
      {"crc mismatch", pkgtest::Patch(good, pkgtest::Field::Crc, 0xDEADBEEF), "entry a.xml: CRC mismatch"},
      {"stored crc mismatch", pkgtest::Patch(stored, pkgtest::Field::Crc, 1), "entry a.xml: CRC mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZRBZipArchiveIntfRtl zip(small);
    zip.LoadFromBytes(c.archive);
    std::unique_ptr<TZEQStream> s;
    EXPECT_EQ(BrokenDetail([&] {
                s = zip.OpenStream(u"a.xml");
                ReadInSteps(*s, 1000);
              }),
              c.detail);
    // A failed stream keeps failing; it never turns into a clean end.
    if (s) EXPECT_EQ(BrokenDetail([&] { ReadInSteps(*s, 1000); }), c.detail);
  }
  // The package total counts what the streams delivered: the second read of a
  // part that fits alone goes over it, part way through.
  TZRBZipArchiveIntfRtl zip(small);
  zip.LoadFromBytes(good);
  EXPECT_EQ(ReadAll(*zip.OpenStream(u"a.xml")), text);
  EXPECT_EQ(zip.TotalRead(), text.size());
  EXPECT_EQ(BrokenDetail([&] { ReadAll(*zip.OpenStream(u"a.xml")); }),
            "entry a.xml: package uncompressed total over limit");
}

TEST(ZipEntryStream, TruncatedDeflateDataIsBroken) {
  const std::string text = Noise(200000);
  std::string z = MakeZip({{"a.xml", text, true}});
  const size_t central = z.find("PK\x01\x02");
  const size_t dataStart = z.find("PK\x03\x04") + 30 + 5;
  std::string cut = z.substr(0, dataStart + (central - dataStart) / 2);
  std::string tail = z.substr(central);
  pkgtest::Put32(tail, tail.find("PK\x05\x06") + 16, uint32_t(cut.size()));
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(cut + tail);
  auto s = zip.OpenStream(u"a.xml");
  std::string detail = BrokenDetail([&] { ReadInSteps(*s, 4096); });
  EXPECT_EQ(detail.rfind("entry a.xml: ", 0), 0u) << detail;
}

TEST(ZipEntryStream, APartReadTwiceAtOnceAndAfterTheArchiveCloses) {
  const std::string a = Noise(400000), b = Noise(1000);
  auto zip = std::make_unique<TZRBZipArchiveIntfRtl>();
  zip->LoadFromBytes(MakeZip({{"a.xml", a}, {"b.xml", b}}));
  auto s1 = zip->OpenStream(u"a.xml");
  auto s2 = zip->OpenStream(u"A.XML");
  std::string r1, r2;
  char buf[3000];
  for (;;) {  // interleaved reads from one archive handle
    size_t n1 = s1->Read(buf, sizeof buf);
    r1.append(buf, n1);
    size_t n2 = s2->Read(buf, 1000);
    r2.append(buf, n2);
    if (n1 == 0 && n2 == 0) break;
  }
  EXPECT_TRUE(r1 == a && r2 == a);
  // Seeking back starts over; seeking forward skips.
  s1->Seek(10);
  EXPECT_EQ(ReadInSteps(*s1, 512), a.substr(10));
  s1->Seek(0);
  s1->Seek(390000);
  EXPECT_EQ(ReadAll(*s1), a.substr(390000));
  s1->Seek(a.size() + 5);
  EXPECT_EQ(s1->Read(buf, 1), 0u);
  // An open stream keeps what it needs of the archive.
  auto s3 = zip->OpenStream(u"b.xml");
  zip.reset();
  EXPECT_EQ(ReadAll(*s3), b);
}

TEST(ZipEntryStream, FileArchiveIsReadInPlace) {
  const std::string a = Noise(300000);
  const std::string z = MakeZip({{"word/document.xml", a}, {"x.txt", "hello", false}});
  const auto path = std::filesystem::temp_directory_path() / "zipstream_test_in_place.zip";
  std::ofstream(path, std::ios::binary) << "junk" << z;
  {
    TZEQFileStream file(path);
    file.Seek(4);
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromStream(file);
    EXPECT_EQ(file.Position(), file.Size());
    EXPECT_EQ(ReadAll(*zip.OpenStream(u"x.txt")), "hello");
    EXPECT_TRUE(ReadInSteps(*zip.OpenStream(u"word/document.xml"), 10000) == a);
    EXPECT_EQ(zip.ReadBytes(u"X.TXT"), "hello");
  }
  zeq::ZipLimits tiny = zeq::ZipLimits::Defaults();
  tiny.FMaxArchiveSize = 1000;
  TZEQFileStream file(path);
  TZRBZipArchiveIntfRtl zip(tiny);
  EXPECT_EQ(BrokenDetail([&] { zip.LoadFromStream(file); }), "archive: size over limit");
  std::ofstream(path, std::ios::binary) << "not a zip";
  TZEQFileStream junk(path);
  EXPECT_EQ(BrokenDetail([&] { zip.LoadFromStream(junk); }).rfind("archive: not a ZIP archive", 0), 0u);
  std::filesystem::remove(path);
}


// Entries over a few MiB inflate ahead on a thread of their own while the
// caller reads; what they deliver and how they fail is the same.
std::string Large() { return Noise(1 << 20) + std::string(5 << 20, 'y') + Noise(300000); }

TEST(ZipEntryStreamAhead, DeliversTheSameBytesAndChecksBeforeTheEnd) {
  const std::string big = Large();
  const std::string good = MakeZip({{"d.xml", big}});
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(good);
  for (size_t step : {size_t(4093), size_t(1 << 20)}) {
    auto s = zip.OpenStream(u"d.xml");
    EXPECT_TRUE(ReadInSteps(*s, step) == big) << step;
    char c;
    EXPECT_EQ(s->Read(&c, 1), 0u);
  }
  EXPECT_TRUE(zip.ReadBytes(u"d.xml") == big);
  struct Case {
    const char* what;
    std::string archive;
    std::string detail;
  } cases[] = {
      {"crc mismatch", pkgtest::Patch(good, pkgtest::Field::Crc, 0xDEADBEEF), "entry d.xml: CRC mismatch"},
      {"claims more than it holds", pkgtest::Patch(good, pkgtest::Field::UncompressedSize, uint32_t(big.size() + 1)),
       "entry d.xml: size differs from its record"},
      {"holds more than it claims", pkgtest::Patch(good, pkgtest::Field::UncompressedSize, 5 << 20),
       "entry d.xml: more data than its record says"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZRBZipArchiveIntfRtl zip;
    zip.LoadFromBytes(c.archive);
    std::unique_ptr<TZEQStream> s;
    EXPECT_EQ(BrokenDetail([&] {
                s = zip.OpenStream(u"d.xml");
                ReadInSteps(*s, 65536);
              }),
              c.detail);
    if (s) EXPECT_EQ(BrokenDetail([&] { ReadInSteps(*s, 1000); }), c.detail);
  }
  // Deflate data cut short, and damaged.
  const size_t data = good.find("PK\x03\x04") + 30 + 5;
  const size_t central = good.find("PK\x01\x02");
  std::string cut = good.substr(0, data + (central - data) / 2), tail = good.substr(central);
  pkgtest::Put32(tail, tail.find("PK\x05\x06") + 16, uint32_t(cut.size()));
  std::string damaged = good;
  std::fill(damaged.begin() + long(data + (central - data) / 2), damaged.begin() + long(central), '\xFF');
  for (const std::string& archive : {cut + tail, damaged}) {
    TZRBZipArchiveIntfRtl broken;
    broken.LoadFromBytes(archive);
    auto s = broken.OpenStream(u"d.xml");
    const std::string detail = BrokenDetail([&] { ReadInSteps(*s, 1 << 16); });
    EXPECT_EQ(detail.rfind("entry d.xml: ", 0), 0u) << detail;
  }
}

TEST(ZipEntryStreamAhead, StopsCleanlyWhenTheReaderLeavesEarly) {
  const std::string big = Large(), small = Noise(5000);
  auto zip = std::make_unique<TZRBZipArchiveIntfRtl>();
  zip->LoadFromBytes(MakeZip({{"a.xml", big}, {"b.xml", small}}));
  {  // dropped after one read, while the ring is filling
    auto s = zip->OpenStream(u"a.xml");
    char buf[100];
    EXPECT_EQ(s->Read(buf, sizeof buf), sizeof buf);
  }
  {  // dropped unread, and dropped by an exception on the reading side
    auto s = zip->OpenStream(u"a.xml");
    EXPECT_THROW(
        {
          auto t = zip->OpenStream(u"a.xml");
          char buf[10];
          t->Read(buf, sizeof buf);
          throw std::runtime_error("reader stops");
        },
        std::runtime_error);
  }
  // Two large reads at once, other entries read between their steps, a seek
  // back, and the archive closed while one is under way.
  auto s1 = zip->OpenStream(u"a.xml");
  auto s2 = zip->OpenStream(u"a.xml");
  std::string r1, r2;
  std::string buf(70000, '\0');
  for (int i = 0;; ++i) {
    const size_t n1 = s1->Read(buf.data(), buf.size());
    r1.append(buf, 0, n1);
    const size_t n2 = s2->Read(buf.data(), 9000);
    r2.append(buf, 0, n2);
    if (i % 16 == 0) EXPECT_EQ(zip->ReadBytes(u"b.xml"), small);
    if (i == 20) {
      s2->Seek(0);
      r2.clear();
    }
    if (n1 == 0 && n2 == 0) break;
  }
  EXPECT_TRUE(r1 == big);
  EXPECT_TRUE(r2 == big);
  auto s3 = zip->OpenStream(u"a.xml");
  EXPECT_EQ(s3->Read(buf.data(), 10), 10u);
  zip.reset();
  EXPECT_TRUE(buf.substr(0, 10) + ReadAll(*s3) == big);
}

}  // namespace
