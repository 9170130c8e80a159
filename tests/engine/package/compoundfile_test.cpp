#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/zeqstream.h"
#include "cfb_fixture.h"
#include "package/zeqcompoundfile.h"

namespace {

using cfbtest::Pattern;

// What is broken, read from the bytes; read through a stream it is the same.
std::string DetailOf(const std::string& bytes) {
  auto detail = [](auto&& AOpen) -> std::string {
    try {
      TZEQCompoundFile cf = AOpen();
      cf.ReadStream(u"Big");
      cf.ReadStream(u"Small");
      if (cf.HasStream(u"Big")) {
        const TZEQCompoundFile::TReader r = cf.Open(u"Big");
        std::string all(size_t(r.Size()), '\0');
        r.ReadAt(0, all.data(), all.size());
      }
    } catch (const zeq::EBrokenCompoundFile& e) {
      EXPECT_STREQ(e.what(), "Broken compound file");
      return e.Detail();
    }
    return "";
  };
  const std::string fromBytes = detail([&] { return TZEQCompoundFile(bytes); });
  TZEQMemoryStream stream(bytes);
  EXPECT_EQ(detail([&] { return TZEQCompoundFile(stream); }), fromBytes);
  return fromBytes;
}

struct TShape {
  const char* name;
  int version;
  bool interleave;
};

class CompoundFileShape : public ::testing::TestWithParam<TShape> {};

// Mini and regular streams come back byte for byte, in a row or not.
TEST_P(CompoundFileShape, StreamsReadByteExact) {
  const TShape& p = GetParam();
  const std::vector<cfbtest::Stream> streams = {{u"Small", Pattern(700, 1)},
                                                {u"Big", Pattern(70000, 2)},
                                                {u"Tiny", "x"},
                                                {u"Edge", Pattern(4096, 3)},
                                                {u"Other", Pattern(9000, 4)},
                                                {u"Empty", ""}};
  const cfbtest::Layout L = cfbtest::Build(streams, p.version, p.interleave);
  TZEQCompoundFile cf(L.bytes);
  EXPECT_EQ(cf.MajorVersion(), p.version);
  for (const cfbtest::Stream& s : streams) {
    EXPECT_TRUE(cf.HasStream(s.name));
    EXPECT_EQ(cf.ReadStream(s.name), s.data) << zeq::ToUtf8(s.name);
  }
  // Names compare without ASCII case.
  EXPECT_EQ(cf.ReadStream(u"small"), streams[0].data);
  EXPECT_FALSE(cf.HasStream(u"Missing"));
  EXPECT_EQ(cf.StreamNames().size(), streams.size());
  std::string scratch;
  // A stream in a row is a view into the file itself.
  if (!p.interleave) {
    std::string_view v = cf.Stream(u"Big", scratch);
    EXPECT_GE(v.data(), L.bytes.data());
    EXPECT_LT(v.data(), L.bytes.data() + L.bytes.size());
  }
  // Segments: views into the file, one per run of sectors, that give the
  // stream's bytes in order; a small stream is one segment of the scratch.
  for (const cfbtest::Stream& s : streams) {
    const zeq::TZEQSegmentedBytes seg = cf.Segments(s.name, scratch);
    ASSERT_EQ(seg.Size(), s.data.size());
    std::string joined, spanScratch;
    for (uint64_t at = 0; at < seg.Size();) {
      const std::string_view v = seg.ViewAt(at, seg.Size() - at);
      ASSERT_FALSE(v.empty());
      if (s.data.size() >= 4096) {
        EXPECT_GE(v.data(), L.bytes.data());
        EXPECT_LE(v.data() + v.size(), L.bytes.data() + L.bytes.size());
      }
      joined.append(v);
      at += v.size();
    }
    EXPECT_EQ(joined, s.data) << zeq::ToUtf8(s.name);
    if (s.data.size() < 4096) EXPECT_LE(seg.SegmentCount(), 1u);
  }
  const zeq::TZEQSegmentedBytes big = cf.Segments(u"Big", scratch);
  EXPECT_EQ(big.SegmentCount() > 1, p.interleave);
  // Spans across a segment end are put together; spans past the end are empty.
  std::string spanScratch;
  const uint64_t edge = p.version == 4 ? 4096 : 512;
  EXPECT_EQ(big.ViewAt(edge - 3, 10).size(), p.interleave ? 3u : 10u);
  EXPECT_EQ(big.Span(edge - 3, 10, spanScratch), std::string_view(streams[1].data).substr(edge - 3, 10));
  EXPECT_EQ(big.Span(70000 - 4, 4, spanScratch), std::string_view(streams[1].data).substr(70000 - 4));
  EXPECT_TRUE(big.Span(70000 - 4, 5, spanScratch).empty());
  EXPECT_TRUE(big.ViewAt(70000, 1).empty());

  // Through a stream that starts after other bytes: the same streams, and
  // spans of them read piece by piece, across sector runs and at the ends.
  TZEQMemoryStream source(std::string(100, '#') + L.bytes);
  source.Seek(100);
  TZEQCompoundFile fromStream(source);
  for (const cfbtest::Stream& s : streams) {
    EXPECT_EQ(fromStream.ReadStream(s.name), s.data) << zeq::ToUtf8(s.name);
    for (const TZEQCompoundFile* file : {&cf, &fromStream}) {
      const TZEQCompoundFile::TReader r = file->Open(s.name);
      ASSERT_EQ(r.Size(), s.data.size());
      std::string all(s.data.size(), '\0'), part(10, '\0');
      EXPECT_TRUE(r.ReadAt(0, all.data(), all.size()));
      EXPECT_EQ(all, s.data) << zeq::ToUtf8(s.name);
      if (s.data.size() >= 10) {
        const size_t at = std::min<size_t>(edge - 3, s.data.size() - 10);
        EXPECT_TRUE(r.ReadAt(at, part.data(), 10));
        EXPECT_EQ(part, s.data.substr(at, 10));
      }
      EXPECT_FALSE(r.ReadAt(s.data.size() - std::min<size_t>(s.data.size(), 3), part.data(), 4));
      EXPECT_TRUE(r.ReadAt(s.data.size(), part.data(), 0));
    }
  }
  EXPECT_THROW(fromStream.Open(u"Missing"), zeq::EBrokenCompoundFile);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CompoundFileShape,
                         ::testing::Values(TShape{"v3", 3, false}, TShape{"v3Interleaved", 3, true},
                                           TShape{"v4", 4, false}, TShape{"v4Interleaved", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// More than 109 FAT sectors need DIFAT sectors chained after the header.
TEST(CompoundFile, ChainedDifatSectors) {
  const std::string big = Pattern(8u << 20, 5);
  const cfbtest::Layout L = cfbtest::Build({{u"Big", big}, {u"Small", "abc"}}, 3, false);
  ASSERT_GT(L.fatSectors.size(), 109u);
  TZEQCompoundFile cf(L.bytes);
  EXPECT_EQ(cf.ReadStream(u"Big"), big);
  EXPECT_EQ(cf.ReadStream(u"Small"), "abc");
}

TEST(CompoundFile, BrokenChainsAreRefused) {
  const std::vector<cfbtest::Stream> streams = {{u"Big", Pattern(20000, 7)}, {u"Small", Pattern(300, 8)}};
  {
    // A chain that points back at its own start loops.
    cfbtest::Layout L = cfbtest::Build(streams);
    L.SetFat(L.chains[0][3], L.chains[0][0]);
    EXPECT_NE(DetailOf(L.bytes).find("loops"), std::string::npos) << DetailOf(L.bytes);
  }
  {
    cfbtest::Layout L = cfbtest::Build(streams);
    L.SetFat(L.chains[0][2], 0x00FFFFF0u);
    EXPECT_NE(DetailOf(L.bytes).find("outside the file"), std::string::npos) << DetailOf(L.bytes);
  }
  {
    // The chain ends before the size the directory gives is read.
    cfbtest::Layout L = cfbtest::Build(streams);
    L.SetFat(L.chains[0][5], cfbtest::kEnd);
    EXPECT_NE(DetailOf(L.bytes).find("longer than its sector chain"), std::string::npos) << DetailOf(L.bytes);
  }
  {
    // The directory chain loops onto itself.
    cfbtest::Layout L = cfbtest::Build(streams);
    L.SetFat(L.dirStart, L.dirStart);
    EXPECT_NE(DetailOf(L.bytes).find("directory loops"), std::string::npos) << DetailOf(L.bytes);
  }
  {
    // A file cut short in the middle of a stream.
    cfbtest::Layout L = cfbtest::Build(streams);
    L.bytes.resize(L.bytes.size() - 3000);
    EXPECT_FALSE(DetailOf(L.bytes).empty());
  }
}

// A stream that stops giving bytes before the size it claims.
TEST(CompoundFile, StreamCutShortIsRefused) {
  class TShort : public TZEQMemoryStream {
   public:
    using TZEQMemoryStream::TZEQMemoryStream;
    size_t Read(void* ABuffer, size_t ACount) override {
      if (Position() >= 4096) return 0;
      return TZEQMemoryStream::Read(ABuffer, std::min<size_t>(ACount, 4096 - Position()));
    }
  };
  const cfbtest::Layout L = cfbtest::Build({{u"Big", Pattern(20000, 9)}});
  TShort stream(L.bytes);
  try {
    TZEQCompoundFile cf(stream);
    cf.ReadStream(u"Big");
    ADD_FAILURE();
  } catch (const zeq::EBrokenCompoundFile& e) {
    EXPECT_NE(e.Detail().find("cut short"), std::string::npos) << e.Detail();
  }
}

TEST(CompoundFile, BadHeadersAreRefused) {
  const cfbtest::Layout good = cfbtest::Build({{u"Small", "abc"}});
  struct TCase {
    size_t at;
    uint16_t value;
    const char* detail;
  } cases[] = {{0, 0x0000, "signature"},
               {26, 5, "version"},
               {28, 0xFEFF, "byte order"},
               {30, 12, "version or sector size"},
               {32, 7, "mini sector"}};
  for (const TCase& c : cases) {
    std::string b = good.bytes;
    cfbtest::Put16(b, c.at, c.value);
    EXPECT_NE(DetailOf(b).find(c.detail), std::string::npos) << c.detail << ": " << DetailOf(b);
  }
  EXPECT_NE(DetailOf("short").find("signature"), std::string::npos);
  EXPECT_TRUE(TZEQCompoundFile::IsCompoundFile(good.bytes));
  EXPECT_FALSE(TZEQCompoundFile::IsCompoundFile("PK\3\4"));
  // A directory tree whose sibling points back at an entry already seen.
  std::string b = good.bytes;
  const size_t dir = size_t(good.dirStart + 1) * good.sectorSize;
  cfbtest::Put32(b, dir + 128 + 72, 1);
  EXPECT_NE(DetailOf(b).find("tree loops"), std::string::npos) << DetailOf(b);
}

// Runs of numbers in a row, as (first index, count); a false from the visit stops the walk.
TEST(CompoundFile, RunsOfNumbersInARow) {
  using TRuns = std::vector<std::pair<size_t, size_t>>;
  const struct {
    const char* name;
    std::vector<uint32_t> numbers;
    TRuns runs;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {7}, {{0, 1}}},
      {"all in a row", {3, 4, 5, 6}, {{0, 4}}},
      {"none in a row", {9, 2, 2, 5}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"mixed", {1, 2, 4, 5, 6, 0}, {{0, 2}, {2, 3}, {5, 1}}},
      {"no wrap past the largest", {UINT32_MAX - 1, UINT32_MAX, 0, 1}, {{0, 2}, {2, 2}}},
  };
  for (const auto& c : cases) {
    TRuns runs;
    EXPECT_TRUE(zeq::ForEachRun(c.numbers, [&](size_t AFirst, size_t ACount) { runs.emplace_back(AFirst, ACount); }));
    EXPECT_EQ(runs, c.runs) << c.name;
  }
  TRuns runs;
  const std::vector<uint32_t> numbers = {1, 2, 8, 9, 20};
  EXPECT_FALSE(zeq::ForEachRun(numbers, [&](size_t AFirst, size_t ACount) {
    runs.emplace_back(AFirst, ACount);
    return runs.size() < 2;
  }));
  EXPECT_EQ(runs, (TRuns{{0, 2}, {2, 2}}));
}

}  // namespace
