// Encoding detection, strict UTF-8, counting, the whole-text read and the ANSI codec.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "text/ansicodec.h"
#include "text/txtencoding.h"

namespace fs = std::filesystem;
using namespace txt;

namespace {

// A fresh folder for one test, removed with all its files when the object goes. Write replaces a
// file of the same name, so a loop over cases can reuse one path.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/txtenc_XXXXXX";
    FPath = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(FPath); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = FPath + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Takes numbers so that zero bytes can be given: a string built from a plain literal stops at the
// first 00.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

const std::string kGbkChinese = Bytes({0xD6, 0xD0, 0xCE, 0xC4});  // 中文 in GBK
const std::string kBom = Bytes({0xEF, 0xBB, 0xBF});

// count is text so that nullptr can mean "no count". For codes above kEncAnsi it is not compared.
struct TFileCase {
  const char* name;
  std::string bytes;
  int code;
  const char* count;  // nullptr: the whole-text read fails, no count
};

// Reference: what the three separate routines give for a file.
TTextFileInfo Separately(const std::string& path) {
  TTextFileInfo info;
  info.code = GetTxtEncoding(path);
  if (info.code > kEncAnsi) return info;
  try {
    // A read that throws skips the line that sets counted, and InspectTextFile must report the
    // same for a marked file with invalid UTF-8.
    info.count = CountTextChars(ReadTextByCode(path, info.code));
    info.counted = true;
  } catch (const TxtError&) {
  }
  return info;
}

}  // namespace

TEST(Encoding, CodesAndCountsOfFiles) {
  // A UTF-8 mark settles the code, so a mark with invalid bytes after it is still 1. FF FE 00 00
  // gives 3, as it begins with the UTF-16 LE mark. Without a mark, invalid UTF-8 falls to ANSI: in
  // "truncated at end" E4 B8 is one GBK character, so the count is 3 and a half, rounded down to
  // 3. The two-byte and the empty file get 9.
  const std::vector<TFileCase> cases = {
      {"ascii", "hello world\r\n", 0, "10"},
      {"three ascii bytes", "abc", 0, "3"},
      {"utf8 chinese", "ab \xE4\xB8\xAD\xE6\x96\x87", 0, "3"},
      {"utf8 four-byte", "x\xF0\x9F\x98\x80", 0, "2"},
      {"bom then text", kBom + "ab", 1, "2"},  // U+FEFF counts as half
      {"bom then invalid", kBom + Bytes({0xFF, 0xFE, 0x41}), 1, nullptr},
      {"bom only", kBom, 1, "0"},
      {"gbk chinese", "ab" + kGbkChinese, 2, "3"},
      {"overlong", Bytes({0x41, 0xC0, 0x80, 0x41}), 2, "2"},
      {"surrogate", Bytes({0x41, 0xED, 0xA0, 0x80}), 2, "2"},
      {"above U+10FFFF", Bytes({0x41, 0xF4, 0x90, 0x80, 0x80}), 2, "2"},
      {"truncated at end", "abc" + Bytes({0xE4, 0xB8}), 2, "3"},
      {"utf16 le", Bytes({0xFF, 0xFE, 0x41, 0x00}), 3, "0"},
      {"utf32 le mark", Bytes({0xFF, 0xFE, 0x00, 0x00}), 3, "0"},
      {"utf16 be", Bytes({0xFE, 0xFF, 0x00, 0x41}), 4, "0"},
      {"utf32 be", Bytes({0x00, 0x00, 0x00, 0x41}), 5, "0"},
      {"00 20 00", Bytes({0x00, 0x20, 0x00}), 5, "0"},
      {"utf32 le", Bytes({0x00, 0x00, 0xFE, 0xFF}), 6, "0"},
      {"00 00 ff", Bytes({0x00, 0x00, 0xFF}), 6, "0"},
      {"two bytes", "ab", 9, "0"},
      {"empty", "", 9, "0"},
  };
  TempDir dir;
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("f.txt", c.bytes);
    const TTextFileInfo info = InspectTextFile(path);
    EXPECT_EQ(GetTxtEncoding(path), c.code);
    EXPECT_EQ(info.code, c.code);
    const TTextFileInfo ref = Separately(path);
    EXPECT_EQ(info.counted, ref.counted);
    if (c.code <= kEncAnsi) {
      ASSERT_EQ(info.counted, c.count != nullptr);
      if (c.count) EXPECT_EQ(std::to_string(info.count), c.count);
      if (ref.counted) EXPECT_EQ(info.count, ref.count);
    } else {
      EXPECT_FALSE(info.counted);
    }
  }
}

// Linux lets a folder be opened for reading and fails only at the read, so a folder is a case
// apart from a missing file.
TEST(Encoding, MissingDirectoryAndUnreadableFilesAreCode9) {
  TempDir dir;
  const std::string missing = dir.Path() + "/gone.txt";
  EXPECT_EQ(GetTxtEncoding(missing), kEncUnreadable);
  EXPECT_EQ(InspectTextFile(missing).code, kEncUnreadable);
  EXPECT_EQ(GetTxtEncoding(dir.Path()), kEncUnreadable);
  EXPECT_EQ(InspectTextFile(dir.Path()).code, kEncUnreadable);
  EXPECT_FALSE(IsUtf8File(missing));
  EXPECT_FALSE(IsUtf8File(dir.Path()));
  // A FIFO would block the open: refused at once.
  const std::string fifo = dir.Path() + "/pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(GetTxtEncoding(fifo), kEncUnreadable);
  EXPECT_EQ(InspectTextFile(fifo).code, kEncUnreadable);
  EXPECT_THROW(ReadFileBytes(fifo), TxtError);
  if (::geteuid() != 0) {  // root reads anything
    const std::string locked = dir.Write("locked.txt", "hello");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(InspectTextFile(locked).code, kEncUnreadable);
  }
}

TEST(Encoding, HugeFileIsRefusedWithoutReadingIt) {
  // A sparse file over the 1 GiB limit of the whole-text read: the code comes from the
  // mark, the count is left out and the read names the reason.
  TempDir dir;
  const std::string path = dir.Write("huge.txt", kBom + "abc");
  // Growing the file with truncate adds a hole instead of written data: the size becomes 2^30 + 1
  // bytes, one past the limit.
  ASSERT_EQ(::truncate(path.c_str(), (off_t{1} << 30) + 1), 0);
  const TTextFileInfo info = InspectTextFile(path);
  EXPECT_EQ(info.code, kEncUtf8Bom);
  EXPECT_FALSE(info.counted);
  try {
    ReadTextByCode(path, kEncUtf8Bom);
    FAIL() << "a huge file was read";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find("太大（超过1 GiB）"), std::string::npos) << e.what();
  }
}

TEST(Encoding, Utf8TestAcrossReadChunks) {
  // The file test reads in 1 MiB chunks: sequences split by a chunk end.
  const size_t chunk = size_t{1} << 20;
  // Three bytes: after chunk - 1 letters E4 ends the first chunk and B8 AD open the second; after
  // chunk - 2 the cut falls behind B8, and after chunk - 3 the character just fits.
  const std::string han = "\xE4\xB8\xAD";
  struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"split after lead", std::string(chunk - 1, 'a') + han, true},
      {"split after second", std::string(chunk - 2, 'a') + han, true},
      {"bad byte after chunk", std::string(chunk - 1, 'a') + "\xE4\xB8" + "a", false},
      {"incomplete at chunk end", std::string(chunk - 2, 'a') + "\xE4\xB8", false},
      {"exact chunk", std::string(chunk - 3, 'a') + han, true},
      {"bad in second chunk", std::string(chunk + 10, 'a') + "\xFF", false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("big.txt", c.bytes);
    EXPECT_EQ(IsUtf8File(path), c.utf8);
    // ScanUtf8 gets the bytes in one piece, so its answer does not depend on chunk ends.
    EXPECT_EQ(ScanUtf8(c.bytes).ok, c.utf8);
  }
}

TEST(Encoding, CountTextChars) {
  const std::u16string thousand(1000, u'中');
  // Visible ASCII counts one, the blank and the control characters below it nothing, other UTF-16
  // units a half, and the sum is rounded down: u"a中" is 1.5 and gives 1, a surrogate pair is two
  // halves and gives 1, and U+FEFF alone is 0.5 and gives 0.
  struct {
    const char* name;
    std::u16string text;
    int64_t count;
  } cases[] = {
      {"ascii space han", u"ab 中文", 3},
      {"thousand han", thousand, 500},
      {"line ends and controls", u"\r\n\t \x01", 0},
      {"odd half rounds down", u"a中", 1},
      {"surrogate pair", u"\U0001F600", 1},
      {"del counts half", u"\x7F\x7F", 1},
      {"tilde and bang count", u"!~", 2},
      {"bom", u"\uFEFF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountTextChars(c.text), c.count);
    // The same rule applied to the UTF-8 bytes, where a four-byte sequence must count as two
    // units.
    EXPECT_EQ(ScanUtf8(EncodeUtf8(c.text)).count, c.count);
  }
}

// The strict decoder against Qt's on random byte strings built from valid and broken pieces.
TEST(Encoding, StrictDecoderAgreesWithReference) {
  // Characters at the edges of what is valid (ED 9F BF is U+D7FF, F4 8F BF BF is U+10FFFF) beside
  // overlong, surrogate, too large and cut sequences. Joining can mend a cut one: E4 B8 followed
  // by 80 is a valid character, so the reference, not the choice of pieces, tells which strings
  // are valid.
  const std::vector<std::string> pieces = {
      "a", "~", " ", "\x7F", "\r\n", "\xE4\xB8\xAD", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
      "\xED\x9F\xBF", "\xEE\x80\x80", "\xF4\x8F\xBF\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF",
      "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\x80",
      "\xE4\xB8", "\xF0\x9F\x98", "abcdefghijk"};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) bytes += pieces[rng() % pieces.size()];
    // Stateless makes a sequence cut at the end an error instead of waiting for more bytes;
    // ConvertInitialBom keeps a leading U+FEFF, as the strict decoder does. A new decoder each
    // round starts with no error set.
    QStringDecoder ref(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString expected = ref.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    std::u16string got;
    const bool ok = DecodeUtf8Strict(bytes, got);
    ASSERT_EQ(ok, !ref.hasError()) << testing::PrintToString(bytes);
    if (!ok) continue;
    ASSERT_EQ(got, std::u16string(reinterpret_cast<const char16_t*>(expected.utf16()), expected.size()));
    const TUtf8Scan scan = ScanUtf8(bytes);
    EXPECT_EQ(scan.units, got.size());
    EXPECT_EQ(scan.count, CountTextChars(got));
    // Holds because strict decoding admits just one byte form of each character.
    EXPECT_EQ(EncodeUtf8(got), bytes);
  }
}

TEST(Encoding, EncodeUtf8ReplacesLoneSurrogates) {
  // The literal is split because the hex escape would take the b as another digit. EF BF BD is
  // U+FFFD.
  EXPECT_EQ(EncodeUtf8(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(EncodeUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(u"中\U0001F600"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(Encoding, WholeTextReadByCode) {
  TempDir dir;
  const std::string bom = dir.Write("bom.txt", kBom + "a\r\nb");
  EXPECT_EQ(ReadTextByCode(bom, kEncUtf8Bom), u"\uFEFFa\r\nb");  // mark kept, no line-end change
  const std::string gbk = dir.Write("gbk.txt", kGbkChinese + "\n");
  EXPECT_EQ(ReadTextByCode(gbk, kEncAnsi), u"中文\n");
  const std::string bad = dir.Write("bad.txt", kBom + "\xFF");
  try {
    ReadTextByCode(bad, kEncUtf8Bom);
    FAIL() << "invalid UTF-8 was decoded";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.txt"), std::string::npos) << e.what();
  }
  // The position of the first bad byte counts from 1 (mark and 中 are bytes 1 to 6).
  const std::string seventh = dir.Write("seventh.txt", kBom + "\xE4\xB8\xAD\xFF\xFE");
  try {
    ReadTextByCode(seventh, kEncUtf8Bom);
    FAIL() << "invalid UTF-8 was decoded";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find("（第7个字节起）"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ReadTextByCode(bom, kEncUtf16Le), TxtError);
  EXPECT_THROW(ReadTextByCode(dir.Path() + "/gone.txt", kEncUtf8), TxtError);
  EXPECT_THROW(ReadFileBytes(dir.Path()), TxtError);
}

TEST(Encoding, Labels) {
  // Numbers without a label of their own, negative ones included, read as Other.
  const std::pair<int, std::u16string> cases[] = {
      {0, u"UTF8"}, {1, u"UTF8-BOM"}, {2, u"ANSI"}, {3, u"UTF16-LE"}, {4, u"UTF16-BE"},
      {5, u"UTF32-BE"}, {6, u"UTF32-LE"}, {7, u"Other"}, {9, u"Other"}, {-1, u"Other"}};
  for (const auto& [code, label] : cases) EXPECT_EQ(EncodingLabel(code), label) << code;
}

class AnsiCodec : public testing::Test {
 protected:
  // The code page outlasts a test, and TearDown runs even after a failed ASSERT, so a changed page
  // does not reach the next test.
  void TearDown() override { SetAnsiCodePage("CP936"); }
};

TEST_F(AnsiCodec, Gbk) {
  SetAnsiCodePage("CP936");
  EXPECT_EQ(AnsiToUtf16(kGbkChinese + "a"), u"中文a");
  EXPECT_EQ(Utf16ToAnsi(u"中文a"), kGbkChinese + "a");
  // Unrepresentable characters, lone surrogates included, become "?".
  EXPECT_EQ(Utf16ToAnsi(u"a\U0001F600b\xD800" u"c"), "a?b?c");
  // Bytes the code page does not map, and a cut double-byte character.
  EXPECT_EQ(AnsiToUtf16("a\xFF" "b"), u"a?b");
  EXPECT_EQ(AnsiToUtf16("ab\xD6"), u"ab?");
  EXPECT_EQ(AnsiToUtf16(""), u"");
  // Long texts decode in pieces: the same text across piece ends, bad bytes
  // included; a file's count matches the whole text's.
  std::string bytes;
  std::u16string text;
  // Five bytes a round, so two-byte characters start at odd and even offsets alike and a cut at a
  // fixed size can fall inside one. Every seventh round ends in a byte with no mapping.
  for (int i = 0; i < 100000; ++i) {
    bytes += kGbkChinese + (i % 7 == 0 ? "\xFF" : "a");
    text += i % 7 == 0 ? u"中文?" : u"中文a";
  }
  EXPECT_EQ(AnsiToUtf16(bytes), text);
  size_t pieces = 0;
  AnsiToUtf16Pieces(bytes, [&](std::u16string_view) { ++pieces; });
  // Without this check the text could pass as a single piece and the joins would go untested.
  EXPECT_GT(pieces, 1u);
  TempDir dir;
  const TTextFileInfo info = InspectTextFile(dir.Write("gbk.txt", bytes));
  EXPECT_EQ(info.code, kEncAnsi);
  EXPECT_TRUE(info.counted);
  EXPECT_EQ(info.count, CountTextChars(text));
}

TEST_F(AnsiCodec, OtherAndUnknownCodePages) {
  SetAnsiCodePage("CP1252");
  EXPECT_EQ(AnsiToUtf16("caf\xE9"), u"café");
  EXPECT_EQ(Utf16ToAnsi(u"café中"), "caf\xE9?");
  // Setting an unknown name is accepted; the error comes with the conversion.
  SetAnsiCodePage("NO-SUCH-CODEPAGE");
  EXPECT_THROW(AnsiToUtf16("a"), TxtError);
  EXPECT_THROW(Utf16ToAnsi(u"a"), TxtError);
}

TEST_F(AnsiCodec, UsableCodePagesAndValidText) {
  // UTF-16 and UCS-4LE are real encodings, but ASCII takes two or four bytes in them; they are
  // refused, unlike UTF-8, where it stays one byte.
  struct {
    const char* codePage;
    bool usable;
  } cases[] = {{"CP936", true}, {"GB18030", true}, {"CP1252", true}, {"UTF-8", true},
               {"NO-SUCH-CODEPAGE", false}, {"UTF-16", false}, {"UCS-4LE", false}};
  for (const auto& c : cases) EXPECT_EQ(IsUsableCodePage(c.codePage), c.usable) << c.codePage;
  EXPECT_EQ(AnsiCodePage(), "CP936");  // the check leaves the code page in use alone
  // Valid text is text that decodes without a "?" put in for a byte: FF and the cut D6 are the
  // bytes replaced in the Gbk test.
  EXPECT_TRUE(IsAnsiText(kGbkChinese + "a{}\r\n"));
  EXPECT_FALSE(IsAnsiText("a\xFF"));
  EXPECT_FALSE(IsAnsiText("ab\xD6"));
}
