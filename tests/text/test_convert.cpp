/*
 * Checks file conversion between UTF-8 and the ANSI code page by writing bytes to a file,
 * converting it and comparing the bytes that come out. Small inputs have their output spelled out;
 * large and random ones are compared with a reference that CrLfLines and the codec make from the
 * whole text in memory. The code page is shared state, so the fixture sets CP936 before each of
 * its tests. The failure test checks that an existing destination survives, and the last test
 * covers the naming of output files.
 */
#include "text/txtconvert.h"

#include <gtest/gtest.h>

#include <random>

#include "text/ansicodec.h"
#include "testfiles.h"
#include "text/txtencoding.h"

using namespace txt;
using testfiles::Slurp;
using testfiles::Spit;

namespace {

constexpr auto kUtf8 = TTextEncoding::Utf8;
constexpr auto kAnsi = TTextEncoding::Ansi;
const std::string kBom = "\xEF\xBB\xBF";

class Convert : public testfiles::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    SetAnsiCodePage("CP936");
  }
  // Each call reuses in.txt and out.txt, so a test may call this in a loop. A conversion that
  // throws ends the call before out.txt is read.
  std::string Run(std::string_view input, TTextEncoding from, TTextEncoding to) {
    Spit(Path("in.txt"), input);
    ConvertTxtEncoding(Path("in.txt"), Path("out.txt"), from, to);
    return Slurp(Path("out.txt"));
  }
};

// Whole-text reference: every line end to CR LF, a last line end added.
std::string CrLfLines(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out += "\r\n";
      // CR LF is one line end, so its LF is skipped; LF CR stays two.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  if (!s.empty() && s.back() != '\r' && s.back() != '\n') out += "\r\n";
  return out;
}

}  // namespace

TEST_F(Convert, BothDirections) {
  struct Case {
    const char* name;
    std::string input;
    TTextEncoding from, to;
    std::string output;
  };
  // 中 is D6 D0 in GBK and E4 B8 AD in UTF-8.
  const Case cases[] = {
      {"utf8 bom to ansi drops the mark", kBom + "\xE4\xB8\xAD" "a\r\n", kUtf8, kAnsi, "\xD6\xD0" "a\r\n"},
      {"utf8 to ansi, LF and no last line end", "a\nb", kUtf8, kAnsi, "a\r\nb\r\n"},
      {"ansi to utf8 adds the mark", "\xD6\xD0\rb", kAnsi, kUtf8, kBom + "\xE4\xB8\xAD\r\nb\r\n"},
      {"mixed line ends and empty lines", "a\r\nb\rc\n\n\r", kAnsi, kUtf8, kBom + "a\r\nb\r\nc\r\n\r\n\r\n"},
      {"unrepresentable characters", "a\xF0\x9F\x98\x80\xED\x95\x9C" "b\xE2\x82\xAC", kUtf8, kAnsi, "a??b\x80\r\n"},
      {"a mark inside the text stays", "a" + kBom, kUtf8, kAnsi, "a?\r\n"},
      {"empty utf8 to ansi", "", kUtf8, kAnsi, ""},
      {"empty ansi to utf8", "", kAnsi, kUtf8, kBom},
      {"only a mark", kBom, kUtf8, kAnsi, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.input, c.from, c.to), c.output) << c.name;
}

TEST_F(Convert, FailureLeavesDestinationAsItWas) {
  Spit(Path("out.txt"), "previous");
  // C3 opens a two-byte sequence but 28 cannot continue it. The valid line in front means the
  // fault is met after some good text.
  Spit(Path("bad.txt"), "ok line\n\xC3\x28\n");
  EXPECT_THROW(ConvertTxtEncoding(Path("bad.txt"), Path("out.txt"), kUtf8, kAnsi), TxtError);
  EXPECT_THROW(ConvertTxtEncoding(Path("gone.txt"), Path("out.txt"), kAnsi, kUtf8), TxtError);
  EXPECT_EQ(Slurp(Path("out.txt")), "previous");
  // Just out.txt and bad.txt: the failed runs leave no partial file behind.
  EXPECT_EQ(FileCount(), 2);
  Spit(Path("good.txt"), "x");
  EXPECT_THROW(ConvertTxtEncoding(Path("good.txt"), Path("none/out.txt"), kAnsi, kUtf8), TxtError);
}

// Blocks are cut at line ends, or inside long lines at character boundaries; the
// result equals the whole-text conversion.
TEST_F(Convert, LargeFilesMatchWholeTextConversion) {
  std::mt19937 rng(99);
  const char* pieces[] = {"a", "\xE4\xB8\xAD", "\r", "\n", "\r\n", " ", "7", "\xE6\x96\x87"};
  std::string mixed;
  while (mixed.size() < 9'000'000) mixed += pieces[rng() % 8];
  // No line end at all, but a blank in every eight bytes.
  std::string longLine;
  while (longLine.size() < 9'000'000) longLine += "\xE4\xB8\xAD\xE6\x96\x87 x";
  // No byte below 0x30 in the code page: the line is cut where its characters end.
  const char* cjk[] = {"\xE4\xB8\xAD", "a", "\xE6\x96\x87", "\xE3\x80\x82", "Z", "\xE2\x82\xAC"};
  std::string cjkLine;
  while (cjkLine.size() < 9'000'000) cjkLine += cjk[rng() % std::size(cjk)];
  for (const std::string* text : {&mixed, &longLine, &cjkLine}) {
    const std::string expectedUtf8 = kBom + CrLfLines(*text);
    const std::u16string wide = [&] {
      std::u16string w;
      EXPECT_TRUE(DecodeUtf8Strict(CrLfLines(*text), w));
      return w;
    }();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text. The
    // characters used all exist in CP936, so the way back restores the text, with its line ends
    // made CR LF.
    const std::string ansi = Run(*text, kUtf8, kAnsi);
    EXPECT_TRUE(ansi == Utf16ToAnsi(wide));
    EXPECT_TRUE(Run(ansi, kAnsi, kUtf8) == expectedUtf8);
  }
}

// The conversion gives exactly what the codec gives on the whole text, for several
// code pages, on random text and random bytes (valid or not).
TEST_F(Convert, MatchesCodecOnRandomInput) {
  std::mt19937 rng(5);
  auto randomBytes = [&] {
    std::string bytes;
    // 0 to 47 pieces: on average one in eight is a raw byte, two in eight an ASCII character and
    // the rest a UTF-8 character.
    for (size_t i = rng() % 48; i > 0; --i) {
      const unsigned kind = rng() % 8;
      if (kind == 0) {
        bytes += char(rng() % 256);
      } else if (kind < 3) {
        bytes += "ab 1\r\n\t?"[rng() % 8];
      } else {
        static const char32_t starts[] = {0x80, 0x391, 0x3000, 0x4E00, 0xAC00, 0xE000, 0xFF01, 0x1F600};
        const char32_t cp = starts[kind] + rng() % 200;
        std::u16string w;
        // Above U+FFFF a surrogate pair is needed: 1F600 less 10000 is F600, whose top bits 3D
        // give D83D, and the low ten bits, 200, give DE00.
        if (cp < 0x10000) w += char16_t(cp);
        else w += {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
        bytes += EncodeUtf8(w);
      }
    }
    return bytes;
  };
  for (const char* codePage : {"CP936", "CP1252", "CP932", "BIG5", "GB18030"}) {
    SetAnsiCodePage(codePage);
    for (int round = 0; round < 60; ++round) {
      const std::string input = randomBytes();
      std::u16string wide;
      // Strict decoding decides which result is due: invalid UTF-8 must throw. The ANSI direction
      // below has no such branch, as unmapped bytes turn into "?".
      if (DecodeUtf8Strict(CrLfLines(input), wide)) {
        EXPECT_EQ(Run(input, kUtf8, kAnsi), Utf16ToAnsi(wide)) << codePage << " round " << round;
      } else {
        Spit(Path("in.txt"), input);
        EXPECT_THROW(ConvertTxtEncoding(Path("in.txt"), Path("out.txt"), kUtf8, kAnsi), TxtError) << codePage;
      }
      EXPECT_EQ(Run(input, kAnsi, kUtf8), kBom + EncodeUtf8(AnsiToUtf16(CrLfLines(input))))
          << codePage << " round " << round;
    }
  }
  SetAnsiCodePage("CP936");
}

TEST(ConvertNames, OutputFileName) {
  struct Case {
    std::string folder, source;
    TTextEncoding to;
    std::string result;
  };
  // The name is cut at its last dot, and the folder is joined as it stands, with no slash added.
  const Case cases[] = {
      {"/out/", "/in/a.txt", kAnsi, "/out/a_ansi.txt"},
      {"/out/", "/in/a.b.txt", kUtf8, "/out/a.b_utf8.txt"},
      {"/out/", "/in/noext", kUtf8, "/out/noext_utf8.txt"},
      {"  ", "/in/a.txt", kUtf8, "  a_utf8.txt"},  // the folder text is used as typed
      {FolderOfPath("/in/sub/x.txt"), "/in/sub/x.txt", kUtf8, "/in/sub/x_utf8.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertedFileName(c.folder, c.source, c.to), c.result);
  EXPECT_EQ(FolderOfPath("x.txt"), "");
}
