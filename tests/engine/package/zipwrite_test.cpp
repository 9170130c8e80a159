#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../base/failing_disk.h"
#include "base/zeqreplacingfile.h"
#include "package/zeqcompoundfile.h"
#include "package/zeqreadwritezip5.h"
#include "package_checks.h"
#include "package_fixture.h"
#include "second_reader.h"

using pkgtest::Message;
using pkgtest::Noise;

namespace {

// An archive written through every write call: both CreateStream forms and
// both Write forms (from a memory stream and from an entry stream of another
// archive), an empty entry and a name that is not ASCII.
std::string WriteSample() {
  TZRBZipArchiveIntfRtl source;
  source.LoadFromBytes(pkgtest::MakeZip({{"media/image1.png", Noise(70000, 7)}}));
  TZEQMemoryStream out;
  TZRBZipArchiveIntfRtl zip;
  zip.SaveToStream(out);
  auto s = zip.CreateStream(u"[Content_Types].xml");
  s->Write("<Types/>");
  zip.CloseStream(std::move(s));
  s = zip.CreateStream(u"word", u"document.xml");
  s->Write(Noise(300000));
  zip.CloseStream(std::move(s));
  s = zip.CreateStream(u"", u"empty.xml");
  zip.CloseStream(std::move(s));
  TZEQMemoryStream styles("<w:styles/>");
  styles.Seek(5);  // written from its start whatever its position
  zip.Write(u"word/styles.xml", styles);
  auto image = source.OpenStream(u"media/image1.png");
  zip.Write(u"word/media", u"\u56FE1.png", *image);
  zip.Close();
  return out.TakeBytes();
}

struct Expected {
  std::u16string name;
  std::string bytes;
};

std::vector<Expected> SampleEntries() {
  return {{u"[Content_Types].xml", "<Types/>"},
          {u"word/document.xml", Noise(300000)},
          {u"empty.xml", ""},
          {u"word/styles.xml", "<w:styles/>"},
          {u"word/media/\u56FE1.png", Noise(70000, 7)}};
}

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (unsigned char c : s) r += {d[c >> 4], d[c & 15]};
  return r;
}

TEST(ZipWrite, EntriesReadBackThroughOurReader) {
  const std::string bytes = WriteSample();
  ASSERT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(bytes);
  const std::vector<Expected> want = SampleEntries();
  ASSERT_EQ(zip.Count(), int(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(zip.Name(int(i)), want[i].name);
    EXPECT_EQ(zip.ReadBytes(want[i].name), want[i].bytes) << zeq::ToUtf8(want[i].name);
  }
  // Deflated: the noise of 26 letters takes well under a byte each.
  EXPECT_LT(bytes.size(), 300000u);
  // The same entries give the same bytes.
  EXPECT_EQ(WriteSample(), bytes);
}

TEST(ZipWrite, SecondReadersAcceptTheArchive) {
  if (!pkgtest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  pkgtest::ArchiveFile file(WriteSample());
  const pkgtest::ToolRun py = pkgtest::PythonZipListing(file);
  ASSERT_EQ(py.Status, 0) << py.Output;
  std::string want;
  for (const Expected& e : SampleEntries())
    want += zeq::ToUtf8(e.name) + " " + std::to_string(e.bytes.size()) + " " + Hex(e.bytes) + "\n";
  EXPECT_EQ(py.Output, want);
  if (!pkgtest::HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  const pkgtest::ToolRun unzip = pkgtest::RunTool("unzip -t " + file.Path().string());
  EXPECT_EQ(unzip.Status, 0) << unzip.Output;
  EXPECT_NE(unzip.Output.find("No errors detected"), std::string::npos) << unzip.Output;
}

// An archive written after other bytes of the stream leaves them alone and
// reads from where it began; an archive without entries is its directory.
TEST(ZipWrite, ArchiveAtTheStreamPositionAndEmptyArchive) {
  TZEQMemoryStream out("prefix");
  out.Seek(6);
  TZRBZipArchiveIntfRtl zip;
  zip.SaveToStream(out);
  TZEQMemoryStream part("data");
  zip.Write(u"a.txt", part);
  zip.Close();
  EXPECT_EQ(out.Bytes().substr(0, 10), "prefixPK\x03\x04");
  EXPECT_EQ(out.Position(), out.Size());
  out.Seek(6);
  TZRBZipArchiveIntfRtl back;
  back.LoadFromStream(out);
  EXPECT_EQ(back.ReadBytes(u"a.txt"), "data");

  TZEQMemoryStream none;
  zip.SaveToStream(none);
  zip.Close();
  EXPECT_EQ(none.Bytes(), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  back.LoadFromBytes(none.Bytes());
  EXPECT_EQ(back.Count(), 0);
}

TEST(ZipWrite, CloseStreamWithoutANameAddsNothing) {
  TZEQMemoryStream out;
  TZRBZipArchiveIntfRtl zip;
  zip.SaveToStream(out);
  auto s = zip.CreateStream(u"a.xml");
  zip.CloseStream(std::move(s));
  zip.CloseStream(std::make_unique<TZEQMemoryStream>("lost"));  // no name remembered: freed only
  zip.Close();
  TZRBZipArchiveIntfRtl back;
  back.LoadFromBytes(out.Bytes());
  EXPECT_EQ(back.Count(), 1);
}

// Text, then bytes that do not deflate (stored blocks), then text again:
// several chunks of the deflater, none of them alike.
std::string MixedEntry() {
  std::string bytes = Noise(700000, 3);
  uint32_t x = 12345;
  for (int i = 0; i < 400000; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += char(x >> 24);
  }
  return bytes + Noise(500001, 5);
}

// An entry given in pieces of any sizes gives the bytes of the same entry
// given whole; an abandoned entry leaves nothing behind, not even its name.
TEST(ZipWrite, EntryInPiecesEqualsWholeAndAbandonLeavesNoTrace) {
  const std::string mixed = MixedEntry();
  TZEQMemoryStream whole;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToStream(whole);
    TZEQMemoryStream s(mixed);
    zip.Write(u"word/document.xml", s);
    zip.Close();
  }
  TZEQMemoryStream pieces;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToStream(pieces);
    zip.BeginEntry(u"word", u"document.xml");
    zip.WriteEntry(mixed.substr(0, 600000));
    zip.AbandonEntry();
    zip.AbandonEntry();  // none open: nothing
    zip.BeginEntry(u"word", u"document.xml");
    size_t at = 0;
    for (size_t n : {size_t(1), size_t(7), size_t(65537), size_t(262144), size_t(3)}) {
      zip.WriteEntry(std::string_view(mixed).substr(at, n));
      at += n;
    }
    zip.WriteEntry(std::string_view(mixed).substr(at));
    EXPECT_EQ(Message([&] { zip.BeginEntry(u"", u"other.xml"); }), "ZIP entry word/document.xml: not ended");
    zip.EndEntry();
    EXPECT_EQ(Message([&] { zip.WriteEntry("x"); }), "ZIP entry is not open for writing");
    zip.Close();
  }
  EXPECT_EQ(pieces.Bytes(), whole.Bytes());
  TZRBZipArchiveIntfRtl back;
  back.LoadFromBytes(pieces.Bytes());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_TRUE(back.ReadBytes(u"word/document.xml") == mixed);
  EXPECT_LT(pieces.Size(), mixed.size());
  if (!pkgtest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  pkgtest::ArchiveFile file(pieces.Bytes());
  const pkgtest::ToolRun py = pkgtest::RunTool(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.testzip(), len(z.read('word/document.xml')))\" " +
      file.Path().string());
  EXPECT_EQ(py.Output, "None " + std::to_string(mixed.size()) + "\n");
  if (!pkgtest::HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  EXPECT_EQ(pkgtest::RunTool("unzip -tq " + file.Path().string()).Status, 0);
}

// A sink that cannot take bytes back.
class TKeepingSink final : public TZEQByteSink {
 public:
  void Write(const char* AData, size_t ACount) override { FBytes.append(AData, ACount); }
  std::string FBytes;
};

// An entry abandoned after its bytes began to stream into the target (more
// than the writer holds back) is taken back from each kind of target: the
// archive is the one written without it, byte for byte, and a streaming
// reader (Java's ZipInputStream, which walks the local headers) finds
// exactly its entries. A target that cannot take bytes back ends the archive
// with an error, not with a stray entry.
TEST(ZipWrite, AbandonedStreamingEntryIsTakenBackFromTheTarget) {
  std::string random(3 << 20, '\0');
  uint32_t x = 7;
  for (char& c : random) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  auto write = [&](TZRBZipArchiveIntfRtl& zip, bool AAttempt) {
    TZEQMemoryStream a("<a/>");
    zip.Write(u"a.xml", a);
    if (AAttempt) {
      zip.BeginEntry(u"word", u"document.xml");
      zip.WriteEntry(random);
      zip.AbandonEntry();
    }
    zip.BeginEntry(u"word", u"document.xml");
    zip.WriteEntry("<w:document/>");
    zip.EndEntry();
    TZEQMemoryStream c("<c/>");
    zip.Write(u"c.xml", c);
    zip.Close();
  };
  TZEQMemoryStream expected;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToStream(expected);
    write(zip, false);
  }
  TZEQMemoryStream memory("prefix");
  memory.Seek(6);
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToStream(memory);
    write(zip, true);
  }
  EXPECT_TRUE(memory.Bytes() == "prefix" + expected.Bytes()) << "memory stream";
  TZEQStringSink text;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToSink(text);
    write(zip, true);
  }
  EXPECT_TRUE(text.Bytes() == expected.Bytes()) << "string sink";
  pkgtest::ArchiveFile file("", "replaced.zip");
  {
    TZEQReplacingFile target(file.Path());
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToSink(target);
    write(zip, true);
    target.Commit();
  }
  EXPECT_TRUE(faildisk::Slurp(file.Path()) == expected.Bytes()) << "replacing file";
  TKeepingSink keeping;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToSink(keeping);
    // Whether the entry began to stream before it was abandoned depends on
    // the deflating threads: if it did not, nothing is there to take back.
    const std::string message = Message([&] { write(zip, true); });
    if (message == "(no exception)")
      EXPECT_TRUE(keeping.FBytes == expected.Bytes()) << "keeping sink";
    else
      EXPECT_EQ(message, "ZIP archive: an abandoned entry's bytes could not be taken back");
  }
  if (!pkgtest::HaveTool("java")) GTEST_SKIP() << "java is not installed";
  const pkgtest::ToolRun run =
      pkgtest::RunTool("java " ZEQ_TEST_DATA "/../tools/ZipStreamList.java " + file.Path().string());
  EXPECT_EQ(run.Output, "a.xml\nword/document.xml\nc.xml\n");
  EXPECT_EQ(run.Status, 0);
}

TEST(ZipWrite, RefusesWhatItsReaderWouldRefuse) {
  zeq::ZipLimits small = zeq::ZipLimits::Defaults();
  small.FMaxEntrySize = 100;
  small.FMaxTotalSize = 150;
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, std::string>> entries;
    std::string message;
  } cases[] = {
      {"same name twice", {{u"word/a.xml", "1"}, {u"WORD/A.xml", "2"}}, "ZIP entry WORD/A.xml: written twice"},
      {"escaped name", {{u"a b.xml", "1"}, {u"a%20b.xml", "2"}}, "ZIP entry a%20b.xml: written twice"},
      {"empty name", {{u"", "1"}}, "ZIP entry without a name"},
      {"entry over the cap", {{u"big", std::string(101, 'x')}}, "ZIP entry big: uncompressed size over limit"},
      {"total over the cap",
       {{u"a", std::string(100, 'x')}, {u"b", std::string(51, 'x')}},
       "ZIP entry b: package uncompressed total over limit"},
  };
  for (const Case& c : cases) {
    TZEQMemoryStream out;
    TZRBZipArchiveIntfRtl zip(small);
    zip.SaveToStream(out);
    std::string message = "(no exception)";
    for (const auto& entry : c.entries) {
      TZEQMemoryStream s(entry.second);
      std::string m = Message([&] { zip.Write(entry.first, s); });
      if (m != "(no exception)") message = m;
    }
    EXPECT_EQ(message, c.message) << c.what;
    // What was written before the refusal is a readable archive.
    zip.Close();
    TZRBZipArchiveIntfRtl back;
    back.LoadFromBytes(out.Bytes());
    EXPECT_LE(back.Count(), 1) << c.what;
  }
  TZRBZipArchiveIntfRtl closed;
  TZEQMemoryStream s("x");
  EXPECT_EQ(Message([&] { closed.Write(u"a", s); }), "ZIP archive is not open for writing");
  EXPECT_EQ(Message([&] { closed.CloseStream(closed.CreateStream(u"a")); }), "ZIP archive is not open for writing");
}

// Written as Unix archivers write ("version made by" host 3, a plain file's
// mode): Info-ZIP lists and extracts a Chinese name as it is.
TEST(ZipWrite, UnzipShowsUtf8NamesAsTheyAre) {
  TZEQMemoryStream out;
  TZRBZipArchiveIntfRtl zip;
  zip.SaveToStream(out);
  TZEQMemoryStream s(std::string("data"));
  zip.Write(u"word/media/\u56fe\u7247.png", s);
  zip.Close();
  if (!pkgtest::HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  pkgtest::ArchiveFile file(out.Bytes());
  const pkgtest::ToolRun list = pkgtest::RunTool("LC_ALL=C.UTF-8 unzip -l " + file.Path().string());
  EXPECT_NE(list.Output.find("word/media/\xE5\x9B\xBE\xE7\x89\x87.png"), std::string::npos) << list.Output;
  const pkgtest::ToolRun run = pkgtest::RunTool("cd " + file.Dir().string() + " && LC_ALL=C.UTF-8 unzip -q " +
                                                file.Path().string() + " && cat 'word/media/\xE5\x9B\xBE\xE7\x89\x87.png'");
  EXPECT_EQ(run.Output, "data");
}

// Into a sink: an entry whose deflated bytes pass what is held streams, with
// a data descriptor; the archive reads back here and in other readers, also
// after an abandoned streamed entry left its bytes in the sink.
TEST(ZipWrite, LargeEntryStreamsIntoASink) {
  std::string noise;
  uint32_t x = 7;
  for (int i = 0; i < 3000000; ++i) {
    x = x * 1103515245u + 12345u;
    noise += char(x >> 24);
  }
  TZEQStringSink sink;
  {
    TZRBZipArchiveIntfRtl zip;
    zip.SaveToSink(sink);
    zip.BeginEntry(u"", u"dropped.bin");
    zip.WriteEntry(noise);
    zip.WriteEntry(noise);  // past the chunks in flight
    const size_t before = sink.Bytes().size();
    EXPECT_GT(before, 1u << 20);  // gone out already
    zip.AbandonEntry();
    TZEQMemoryStream s(noise);
    zip.Write(u"word/media/big.bin", s);
    TZEQMemoryStream small(std::string("<a/>"));
    zip.Write(u"small.xml", small);
    zip.Close();
  }
  TZRBZipArchiveIntfRtl back;
  back.LoadFromBytes(sink.Bytes());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.ReadBytes(u"word/media/big.bin") == noise);
  EXPECT_EQ(back.ReadBytes(u"small.xml"), "<a/>");
  if (!pkgtest::HaveTool("unzip") || !pkgtest::HaveTool("python3")) GTEST_SKIP() << "unzip or python3 missing";
  pkgtest::ArchiveFile file(sink.Bytes());
  const pkgtest::ToolRun py = pkgtest::RunTool(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.testzip(), len(z.read('word/media/big.bin')))\" " +
      file.Path().string());
  EXPECT_EQ(py.Output, "None " + std::to_string(noise.size()) + "\n");
  const pkgtest::ToolRun t = pkgtest::RunTool("unzip -tq " + file.Path().string());
  EXPECT_EQ(t.Status, 0) << t.Output;
}

}  // namespace
