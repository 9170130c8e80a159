/*
 * Checks the splitting of a text into numbered piece files by characters, chapters or lines. The
 * first tests run the string functions alone; the cutters and the blank-line collapse also meet
 * random texts, with fixed seeds so that a failing round comes back, and two of them are compared
 * with slow, plain references. The later tests use the SplitDir fixture, which makes a temporary
 * folder, points the desktop trash into it, writes a source file, calls SplitTextFile and compares
 * the bytes of the pieces left on disk. Several of these tests split the same source again and
 * again, so each step depends on the pieces, the record file and the user files that the steps
 * before it left.
 */
#include "text/txtsplit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "fsizelimit.h"
#include "text/ansicodec.h"
#include "testfiles.h"
#include "text/txtencoding.h"

namespace fs = std::filesystem;
using namespace txt;
using testfiles::Slurp;
using testfiles::Spit;

namespace {

// A literal that is not valid UTF-8 marks the test as failed but does not stop it, because EXPECT
// is not fatal and the function must still return a value.
std::u16string U(std::string_view utf8) {
  std::u16string out;
  EXPECT_TRUE(DecodeUtf8Strict(utf8, out));
  return out;
}

// The length is below maxLen, so 40 gives 0 to 39 units, and maxLen must not be 0. Units are drawn
// one by one, so an alphabet for this function should hold no surrogate pairs: they would be torn
// apart.
std::u16string RandomText(std::mt19937& rng, std::u16string_view alphabet, unsigned maxLen) {
  std::u16string s;
  for (int i = int(rng() % maxLen); i > 0; --i) s.push_back(alphabet[rng() % alphabet.size()]);
  return s;
}

// Leaves out every unit up to U+0020, so spaces, CR and LF. The cutter drops blank windows, so its
// pieces can be compared with the source only after the whitespace is gone from both.
std::u16string Printable(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s)
    if (c > 0x20) out.push_back(c);
  return out;
}

std::vector<std::u16string> Pieces(std::u16string_view s, int64_t n, int mode) {
  std::vector<std::u16string> list;
  SplitByChars(s, n, list, mode);
  return list;
}

class SplitDir : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the X's, so the template must be a writable array and not a
  // literal. FDir then keeps a trailing slash, and the tests append names to it directly.
  void SetUp() override {
    char tmpl[] = "/tmp/split_test_XXXXXX";
    FDir = ::mkdtemp(tmpl);
    FDir += "/";
    // The desktop trash of these tests.
    fs::create_directory(FDir + ".data");
    // Copied into a string before setenv, since the pointer from getenv may not outlive a change
    // of the variable. If the variable was unset, FSavedData stays empty and TearDown sets it to
    // the empty string.
    if (const char* data = std::getenv("XDG_DATA_HOME")) FSavedData = data;
    ::setenv("XDG_DATA_HOME", (FDir + ".data").c_str(), 1);
  }
  // With the error_code overload a missing trash folder gives an empty list instead of an
  // exception, so "nothing was trashed" needs no special case. Sorting is needed because directory
  // order is unspecified.
  std::vector<std::string> Trashed() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(FDir + ".data/Trash/files", ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void TearDown() override {
    ::chmod(FDir.c_str(), 0755);
    // Needs write permission on FDir, which is why the mode is set back first.
    fs::remove_all(FDir);
    ::setenv("XDG_DATA_HOME", FSavedData.c_str(), 1);
  }
  std::string FSavedData;

  // Writes the source file and splits it with the code its bytes give.
  TSplitOutcome Split(const std::string& name, std::string_view bytes, TSplitSettings s, int code = -1) {
    const std::string path = FDir + name;
    Spit(path, bytes);
    // A negative code asks for detection from the file's bytes, so the file must already be
    // written. Tests pass a code where the bytes alone should not decide, as with the code page
    // ones.
    if (code < 0) code = GetTxtEncoding(path);
    const int64_t count = CountTextChars(ReadTextByCode(path, code));
    // s is a copy, so these pointers into the fixture do not reach the caller's settings. They are
    // set whether or not delRep is on. Tests that call SplitTextFile directly pass settings
    // without them.
    s.reps = &FReps;
    s.patterns = &FPatterns;
    return SplitTextFile(path, code, count, "", s);
  }
  // name_i.txt of the folder D of the source, by number; "" for a missing piece.
  std::vector<std::string> Output(const std::string& base, int first, int last) const {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
      const fs::path p = FDir + base + "/" + base + "_" + std::to_string(i) + ".txt";
      out.push_back(fs::exists(p) ? Slurp(p) : "<none>");
    }
    return out;
  }
  static TSplitSettings Mode(int mode, int64_t n) {
    TSplitSettings s;
    s.mode = mode;
    s.n = n;
    // One to twelve numerals, Chinese, ASCII or full-width, between 第 and a chapter word: 第1章 and
    // 第三回 both match. It is filled in for every mode, so a test can also borrow the pattern alone.
    s.pattern = u"第[一二两三四五六七八九十○零百千0-9１２３４５６７８９０]{1,12}(章|节|節|集|回)";
    return s;
  }

  std::string FDir;
  TRepList FReps;
  TPatternList FPatterns;
};

// ---- the cutter

TEST(SplitByChars, CutsAtTheLastBreakOfEachWindow) {
  struct Case {
    const char* name;
    std::string text;
    // The window size in UTF-16 units, not characters: an emoji takes two.
    int64_t n;
    int mode;
    std::vector<std::string> pieces;
  };
  // With n = 5, "abcd。efghijk" is cut after 。, then "efghi" has no break and is cut at full
  // length, and "jk" is the rest. A window that would end inside a surrogate pair gives up the
  // first half: n = 3 on "ab😀cd" yields "ab", then the pair with "c". The modes differ in what
  // counts as a break: in mode 2 the bar does and 。 does not, hence "cd。e". The literal before
  // "cd" is closed early because a hex escape would take in the c and d.
  const Case cases[] = {
      {"break as 5th unit of 12", "abcd。efghijk", 5, 0, {"abcd。", "efghi", "jk"}},
      {"break inside the second window", "abcd。ef，ghijk", 5, 0, {"abcd。", "ef，", "ghijk"}},
      {"only break is the first unit", "ab。cdef", 2, 0, {"ab", "。", "cd", "ef"}},
      {"exactly n units", "abcde", 5, 0, {"abcde"}},
      {"n larger than the text", "ab,c", 100, 0, {"ab,c"}},
      {"blank window dropped", "abc\r\n \r\ndef", 3, 0, {"abc", "\r\nd", "ef"}},
      {"blank tail dropped", "abc。  ", 4, 0, {"abc。"}},
      {"every break of mode 0", "a?b;c:d!e…f", 2, 0, {"a?", "b;", "c:", "d!", "e…", "f"}},
      {"space breaks in mode 1", "ab cd ef", 4, 1, {"ab ", "cd ", "ef"}},
      {"space is no break in mode 0", "ab cd ef", 4, 0, {"ab c", "d ef"}},
      {"bar only in mode 2", "ab|cd。ef", 4, 2, {"ab|", "cd。e", "f"}},
      {"surrogate pair kept whole", "ab\xF0\x9F\x98\x80" "cd", 3, 0, {"ab", "\xF0\x9F\x98\x80" "c", "d"}},
      {"window ends between CR and LF", "abc\r\ndef", 4, 0, {"abc\r", "\ndef"}},
      {"CR LF across the window edge", "abcd\r\nefgh", 5, 0, {"abcd\r", "\nefgh"}},
      {"empty text", "", 3, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> want;
    for (const auto& p : c.pieces) want.push_back(U(p));
    EXPECT_EQ(Pieces(U(c.text), c.n, c.mode), want) << c.name;
  }
}

TEST(SplitByChars, PiecesTileTheTextAndKeepTheLastUnit) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    const std::u16string s = RandomText(rng, u"ab。，, \r\n", 40);
    // n runs from 1 to 8. The alphabet has only single units, so the length limit can be asserted
    // even for n = 1, where a surrogate pair kept whole would not fit.
    const int64_t n = 1 + rng() % 8;
    std::u16string joined;
    for (const auto& p : Pieces(s, n, 0)) {
      ASSERT_LE(int64_t(p.size()), n);
      ASSERT_FALSE(IsBlankText(p));
      joined += p;
    }
    // Together with the checks in the loop this says that no visible unit is lost, doubled or
    // moved.
    ASSERT_EQ(Printable(joined), Printable(s)) << "round " << round;
  }
}

TEST(CollapseBlankLines, OnePassEqualsReplacingUntilNoneIsLeft) {
  std::mt19937 rng(11);
  for (int round = 0; round < 5000; ++round) {
    const std::u16string s = RandomText(rng, u"\r\na", 16);
    std::u16string naive = s;
    // One pass is not enough: three line ends in a row become two after the first replacement and
    // one after the second. p serves only the loop condition.
    for (size_t p; (p = naive.find(u"\r\n\r\n")) != std::u16string::npos;) ReplaceAllText(naive, u"\r\n\r\n", u"\r\n");
    std::u16string fast = s;
    CollapseBlankLines(fast);
    ASSERT_EQ(fast, naive) << "round " << round;
    // From any point of an already collapsed prefix.
    const size_t cut = rng() % (s.size() + 1);
    std::u16string head = s.substr(0, cut);
    CollapseBlankLines(head);
    std::u16string joined = head + s.substr(cut);
    // The second argument says how much of the front is already collapsed. A blank line may still
    // straddle that point: with "\r\n\r" as head and "\n" as the rest, the pair is complete only
    // after joining, so the function has to look back before the start it is given.
    CollapseBlankLines(joined, head.size());
    ASSERT_EQ(joined, naive) << "round " << round << " cut " << cut;
  }
}

// The chapter split exactly as described: copies and searches over the whole text.
std::vector<std::u16string> NaiveChapters(std::u16string t, const std::vector<TTextSpan>& spans, int64_t n,
                                          bool delNull) {
  // The titles are copied out first, because the spans are positions in the untouched text and t
  // shrinks below with every finished group.
  std::vector<std::u16string> m;
  for (const auto& sp : spans) m.push_back(t.substr(sp.start, sp.length));
  auto upper = [](std::u16string s) {
    for (auto& c : s) c = UpperUnit(c);
    return s;
  };
  std::vector<std::u16string> out;
  std::u16string acc;
  int64_t j = 0;
  for (size_t k = 0; k < m.size(); ++k) {
    // Titles are looked up by their text from the start of t, so a repeated title means its first
    // copy still there. In "目录第1章第2章\r\n第1章a第2章b" with n = 1, the first 第1章 runs from 2 to 5 and
    // is erased; 第2章 then runs from 2 to 7 and is erased too, and the third title finds the copy
    // followed by "a".
    const size_t s = t.find(m[k]);
    const size_t e = k + 1 < m.size() ? t.find(m[k + 1]) : t.size();
    const std::u16string chunk =
        s != std::u16string::npos && e != std::u16string::npos && e > s ? t.substr(s, e - s) : u"";
    // A chunk may be empty, when the next title is missing or does not lie behind this one. It
    // still counts as a chapter towards n.
    if (j < n) {
      acc += chunk;
      ++j;
    }
    // Runs once per chapter, not once per group: with n = 2, a group that begins with two line
    // ends loses one after its first chapter and the other after its second.
    if (acc.rfind(u"\r\n", 0) == 0) acc.erase(0, 2);
    if (delNull)
      while (acc.find(u"\r\n\r\n") != std::u16string::npos) ReplaceAllText(acc, u"\r\n\r\n", u"\r\n");
    // The last title closes its group even when fewer than n chapters are in it, and an empty
    // group is handed out as well. So any non-empty list of titles gives at least one piece.
    if (j == n || k + 1 == m.size()) {
      out.push_back(acc);
      if (!acc.empty()) {
        // The piece is cut from t at its first occurrence regardless of case, which need not be
        // where it was read: for the title "C1" in "c1 C1" the piece is "C1", but "c1" at position
        // 0 is erased. UpperUnit maps unit to unit, so a position in the upper-case copy is valid
        // in t. A piece changed by the cleaning above may not be found, and then nothing is
        // erased.
        const size_t p = upper(t).find(upper(acc));
        if (p != std::u16string::npos) t.erase(p, acc.size());
      }
      acc.clear();
      j = 0;
    }
  }
  return out;
}

std::vector<std::u16string> FastChapters(const std::u16string& t, const std::vector<TTextSpan>& spans,
                                         int64_t n, bool delNull) {
  std::vector<std::u16string> out;
  // The callback receives a view; emplace_back makes a string of its own from it, so the result
  // does not depend on how long the viewed text lives.
  SplitByChapters(t, spans, n, delNull, [&out](std::u16string_view p) { out.emplace_back(p); });
  return out;
}

TEST(SplitByChapters, EqualsTheNaiveCutOnRandomTexts) {
  // Titles that repeat, differ only in case, overlap, begin with line ends or hold them.
  const std::u16string patterns[] = {u"C[12]", u"[Cc][12]x?", u"(\r\n)+C\\d", u"x+", u"C1|1C",
                                     u"C\r\n\r\n1", u"C\\d\\s+", u"\n\\s*c", u"\n[Cc]\\d", u"\r[Cc]\\d"};
  // Half the texts from three letters: cut seams then make new titles often.
  const std::u16string alphabets[] = {u"Cc12xX \r\n", u"C1c"};
  std::mt19937 rng(2024);
  int withPieces = 0;
  for (int round = 0; round < 40000; ++round) {
    const std::u16string t = RandomText(rng, alphabets[round % 2], 48);
    const std::u16string& pattern = patterns[rng() % std::size(patterns)];
    const auto spans = FindPatternMatches(t, pattern);
    // Without a title there is nothing to cut, so the round is skipped and not counted.
    if (spans.empty()) continue;
    const int64_t n = 1 + rng() % 3;
    const bool delNull = rng() % 2;
    const auto want = NaiveChapters(t, spans, n, delNull);
    withPieces += !want.empty();
    ASSERT_EQ(FastChapters(t, spans, n, delNull), want)
        << "round " << round << " n " << n << " delNull " << delNull << " text " << EncodeUtf8(t);
  }
  // Guards against a test that passes by skipping. The reference returns a piece whenever there is
  // a title, so withPieces counts the rounds really compared, and more than a quarter of the 40000
  // must be.
  EXPECT_GT(withPieces, 10000);
}

TEST(SplitByChapters, TableOfContentsAndRepeatedTitles) {
  struct Case {
    const char* name;
    std::string text;
    std::u16string pattern;
    int64_t n;
    std::vector<std::string> pieces;
  };
  // Text before the first title, such as 序 or 目录, goes into no piece. In the last case the pattern
  // takes one line end into the match, and the group then loses it, leaving "第1章a".
  const Case cases[] = {
      {"five chapters by two", "序第1章a第2章b第3章c第4章d第5章e", u"第\\d章", 2,
       {"第1章a第2章b", "第3章c第4章d", "第5章e"}},
      {"table of contents", "目录第1章第2章\r\n第1章a第2章b", u"第\\d章", 1, {"第1章", "第2章\r\n", "第1章a", "第2章b"}},
      {"case-blind cut finds the earlier copy", "CH1 x ch1 x", u"CH\\d", 1, {"CH1 x ch1 x"}},
      {"leading CR LF of a group dropped", "x\r\n\r\n第1章a", u"\\r?\\n?第\\d章", 1, {"第1章a"}},
  };
  for (const Case& c : cases) {
    const std::u16string t = U(c.text);
    std::vector<std::u16string> want;
    for (const auto& p : c.pieces) want.push_back(U(p));
    const auto spans = FindPatternMatches(t, c.pattern);
    EXPECT_EQ(FastChapters(t, spans, c.n, false), want) << c.name;
    // The reference is held to the same handwritten pieces, so the random comparison above does
    // not rest on an unchecked model.
    EXPECT_EQ(NaiveChapters(t, spans, c.n, false), want) << c.name;
  }
}

TEST(FindPatternMatches, NonEmptyMatchesAndInvalidPattern) {
  // \d* also matches the empty string between letters. Those matches are left out, and what
  // remains is "1" at 1 and "22" at 4.
  const auto spans = FindPatternMatches(u"a1bb22", u"\\d*");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start, 1u);
  EXPECT_EQ(spans[1].length, 2u);
  EXPECT_THROW(FindPatternMatches(u"abc", u"第("), TxtError);
}

TEST(ParsePieceSize, WholeNumbersOnly) {
  struct Case {
    std::u16string text;
    bool ok;
    int64_t n;
  };
  // Leading spaces and a sign are accepted, a trailing space is not. The upper limit is that of a
  // signed 32-bit number although the result has 64 bits. Zero and negative numbers parse, so a
  // caller that needs a positive size must check for it.
  const Case cases[] = {{u"5000", true, 5000}, {u"0", true, 0},        {u"-5", true, -5},
                        {u" 7", true, 7},      {u"+3", true, 3},       {u"abc", false, 0},
                        {u"", false, 0},       {u"7 ", false, 0},      {u"1.5", false, 0},
                        {u"2147483647", true, 2147483647}, {u"2147483648", false, 0}, {u"-", false, 0}};
  for (const Case& c : cases) {
    // A value no case expects, so a success that forgot to store its result would show.
    int64_t n = -99;
    EXPECT_EQ(ParsePieceSize(c.text, n), c.ok) << EncodeUtf8(c.text);
    if (c.ok) {
      EXPECT_EQ(n, c.n) << EncodeUtf8(c.text);
    }
  }
}

TEST(SplitOutputFolder, FieldOrSourceFolderThenName) {
  EXPECT_EQ(SplitOutputFolder("", "/home/u/Documents.txt"), "/home/u/Documents/");
  // Spaces around the field are ignored, and the name loses its last extension only: a.b.txt gives
  // the folder a.b.
  EXPECT_EQ(SplitOutputFolder("  /out/ ", "/home/u/a.b.txt"), "/out/a.b/");
  EXPECT_EQ(SplitOutputFolder("/out", "/home/u/a.txt"), "/outa/");  // the field is a prefix
  EXPECT_EQ(PieceFilePath("/out/a/", "/home/u/a.txt", 12), "/out/a/a_12.txt");
}

// ---- whole files

TEST_F(SplitDir, CharactersNumberPiecesWithoutGapsAndCleanEachPiece) {
  TSplitSettings s = Mode(kSplitChars, 3);
  EXPECT_EQ(Split("a.txt", "abc\r\n \r\ndef", s), TSplitOutcome::kDone);
  // The cutter's windows are "abc", a blank one, "\r\nd" and "ef". The blank one takes no number,
  // and the piece "\r\nd" loses its leading line end before it is written.
  EXPECT_EQ(Output("a", 0, 3), (std::vector<std::string>{"abc", "d", "ef", "<none>"}));

  s.delNull = true;
  s.n = 12;
  Split("b.txt", "abcdef\r\n\r\n\r\nghijkl", s);
  EXPECT_EQ(Output("b", 0, 1), (std::vector<std::string>{"abcdef\r\n", "ghijkl"}));

  s.delRN = true;
  s.n = 3;
  // The text has six units but fits one piece of three, so the line ends must be removed before
  // the cut. Cut first, piece 0 would hold just "x".
  Split("c.txt", "x\r\ny\nz", s);
  EXPECT_EQ(Output("c", 0, 0), (std::vector<std::string>{"xyz"}));

  // A window without a break may end between CR and LF: the line end is kept, split.
  Split("d.txt", "abcd\r\nefgh", Mode(kSplitChars, 5));
  // Only a whole CR LF is dropped from the front of a piece; the lone LF that begins piece 1
  // stays.
  EXPECT_EQ(Output("d", 0, 2), (std::vector<std::string>{"abcd\r", "\nefgh", "<none>"}));
}

TEST_F(SplitDir, ReplacementListRunsBeforeTheCleaning) {
  FReps = {{u"y", u"\r\n"}};  // the replacement makes the line end that delRN then removes
  FPatterns = {u"\\d+"};
  TSplitSettings s = Mode(kSplitChars, 8);
  s.delRep = true;
  s.delRN = true;
  // The pair turns the text into "x\r\n1z22w1", the pattern then removes 1, 22 and 1, and delRN
  // takes out the line end: "xzw". In another order the new line end would survive.
  Split("a.txt", "xy1z22w1", s);
  EXPECT_EQ(Output("a", 0, 0), (std::vector<std::string>{"xzw"}));
}

TEST_F(SplitDir, ByteOrderMarkStaysInTheFirstCharacterPieceOnly) {
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(Split("a.txt", bom + "abcdefgh", Mode(kSplitChars, 4)), TSplitOutcome::kDone);
  // The mark counts as one unit of the window, so with n = 4 the first piece has room for three
  // letters.
  EXPECT_EQ(Output("a", 0, 2), (std::vector<std::string>{bom + "abc", "defg", "h"}));
  // In chapters it lies before the first match.
  Split("b.txt", bom + "第1章x第2章y", Mode(kSplitChapters, 1));
  // Chapter pieces are numbered from 1, those of the other two modes from 0.
  EXPECT_EQ(Output("b", 1, 2), (std::vector<std::string>{"第1章x", "第2章y"}));
}

TEST_F(SplitDir, ChaptersTwoTwoOne) {
  EXPECT_EQ(Split("a.txt", "前言\r\n第一章\r\n1\r\n第二章\r\n2\r\n第三章\r\n3\r\n第四章\r\n4\r\n第五章\r\n5",
                  Mode(kSplitChapters, 2)),
            TSplitOutcome::kDone);
  // Five chapters by two make groups of two, two and one. The foreword before the first title is
  // not written.
  EXPECT_EQ(Output("a", 0, 4), (std::vector<std::string>{"<none>", "第一章\r\n1\r\n第二章\r\n2\r\n",
                                                         "第三章\r\n3\r\n第四章\r\n4\r\n", "第五章\r\n5", "<none>"}));
}

TEST_F(SplitDir, AnsiPiecesAreWrittenInTheCodePage) {
  SetAnsiCodePage("CP936");
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文
  EXPECT_EQ(Split("a.txt", gbk + "\r\n" + gbk, Mode(kSplitLines, 1), kEncAnsi), TSplitOutcome::kDone);
  // The last line had no line end in the source and gets one. Unlike UTF-8 pieces of a line split,
  // these begin with no mark.
  EXPECT_EQ(Output("a", 0, 1), (std::vector<std::string>{gbk + "\r\n", gbk + "\r\n"}));
  Split("b.txt", gbk + "," + gbk + "abc", Mode(kSplitChars, 3), kEncAnsi);
  // n counts characters, not bytes: 中文 and the comma are three characters in five bytes.
  EXPECT_EQ(Output("b", 0, 2), (std::vector<std::string>{gbk + ",", gbk + "a", "bc"}));
}

TEST_F(SplitDir, LinesGetCrLfAndTheUtf8Mark) {
  struct Case {
    const char* name;
    std::string text;
    int64_t n;
    bool delNull;
    TSplitOutcome outcome;
    std::vector<std::string> pieces;  // 0, 1, 2
  };
  const std::string bom = "\xEF\xBB\xBF";
  // A text must go beyond n lines to be split: two lines with n = 2 give kJump. Lines skipped as
  // blank still tell here, since "a\nb\n\n\n" with n = 2 and delNull gives kDone with a single
  // piece.
  const Case cases[] = {
      {"2n lines", "a\nb\r\nc\rd", 2, false, TSplitOutcome::kDone, {bom + "a\r\nb\r\n", bom + "c\r\nd\r\n", "<none>"}},
      {"source mark skipped", bom + "a\nb\nc", 2, false, TSplitOutcome::kDone, {bom + "a\r\nb\r\n", bom + "c\r\n", "<none>"}},
      {"n lines is jmp", "a\nb\n", 2, false, TSplitOutcome::kJump, {"<none>", "<none>", "<none>"}},
      {"blank lines counted", "a\n\nb", 2, false, TSplitOutcome::kDone, {bom + "a\r\n\r\n", bom + "b\r\n", "<none>"}},
      {"blank lines skipped", "a\n\nb\n\nc", 2, true, TSplitOutcome::kDone, {bom + "a\r\nb\r\n", bom + "c\r\n", "<none>"}},
      {"only blank lines is jmp", "\n\n\r\n", 1, true, TSplitOutcome::kJump, {"<none>", "<none>", "<none>"}},
      {"only skipped lines after the last piece", "a\nb\n\n\n", 2, true, TSplitOutcome::kDone,
       {bom + "a\r\nb\r\n", "<none>", "<none>"}},
  };
  for (const Case& c : cases) {
    TSplitSettings s = Mode(kSplitLines, c.n);
    s.delNull = c.delNull;
    // The cases share a.txt and its folder, so a kJump row also shows that the pieces of the row
    // before it were removed.
    EXPECT_EQ(Split("a.txt", c.text, s), c.outcome) << c.name;
    EXPECT_EQ(Output("a", 0, 2), c.pieces) << c.name;
  }
}

TEST_F(SplitDir, LinesReadInBlocksEqualTheDecodedLines) {
  // Over 1 MiB with every line end, a CR LF and a long line across block edges; the
  // replacement list (here empty) makes the split decode the whole text instead.
  std::mt19937 rng(5);
  const char* const parts[] = {"中文", "ab", "\r\n", "\n", "\r", "\r\n\r\n", "…"};
  std::string text = "\xEF\xBB\xBF";
  while (text.size() < (3u << 20)) text += parts[rng() % std::size(parts)];
  // Put in right behind a line feed, the megabyte of x begins a line and does not tear a CR LF
  // apart.
  text.insert(text.find('\n', text.size() / 2) + 1, std::string(1 << 20, 'x'));
  for (bool delNull : {false, true}) {
    TSplitSettings s = Mode(kSplitLines, 777);
    s.delNull = delNull;
    ASSERT_EQ(Split("a.txt", text, s), TSplitOutcome::kDone);
    const auto bytes = Output("a", 0, 400);
    s.delRep = true;
    ASSERT_EQ(Split("a.txt", text, s), TSplitOutcome::kDone);
    // The first run read the file in blocks, this one decoded it whole, and both must give the
    // same bytes.
    EXPECT_EQ(Output("a", 0, 400), bytes) << delNull;
    // Without this, two runs that wrote nothing would also compare equal.
    EXPECT_NE(bytes[1], "<none>");
  }
  // Bad bytes after the first pieces: the error names the file, written pieces stay.
  text = "a\nb\nc\n\xC0\xAF\n";
  Spit(FDir + "b.txt", text);
  EXPECT_THROW(SplitTextFile(FDir + "b.txt", kEncUtf8, 3, "", Mode(kSplitLines, 1)), TxtError);
}

// The line split reads in blocks: the bad byte's position counts from 1 in the whole file.
TEST_F(SplitDir, BadByteOfALineSplitIsCountedFromOne) {
  struct Case {
    std::string bytes;
    std::string position;
  };
  std::string lines;  // past the first blocks
  while (lines.size() < (3u << 20)) lines += std::string(999, 'x') + "\n";
  // A mark at the front counts: three bytes for it and three for 中 put the first bad byte at 7.
  // For a sequence cut short, the position is that of its first byte, not of the byte that breaks
  // it, hence size + 3 after "ab". The "c" is a literal of its own so that the hex escape does not
  // swallow it.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xE4\xB8\xAD\xFF\xFE", "第7个"},
      {"\xFF", "第1个"},
      {lines + "ab\xE4\xB8" "c", "第" + std::to_string(lines.size() + 3) + "个"},
  };
  for (const Case& c : cases) {
    Spit(FDir + "b.txt", c.bytes);
    try {
      SplitTextFile(FDir + "b.txt", kEncUtf8, 1, "", Mode(kSplitLines, 1000000));
      // Not FAIL, which would leave the test and skip the remaining cases.
      ADD_FAILURE() << "invalid UTF-8 was split: " << c.position;
    } catch (const TxtError& e) {
      EXPECT_NE(std::string(e.what()).find("（" + c.position + "字节起）"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("b.txt"), std::string::npos) << e.what();
    }
  }
}

TEST_F(SplitDir, JumpRemovesEarlierPiecesAndNeverAStrayFile) {
  const std::string text = "第1章a第2章b第3章c";
  ASSERT_EQ(Split("a.txt", text, Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  ASSERT_EQ(Output("a", 1, 3), (std::vector<std::string>{"第1章a", "第2章b", "第3章c"}));

  // A rerun that writes fewer pieces replaces the old ones.
  ASSERT_EQ(Split("a.txt", text, Mode(kSplitChapters, 2)), TSplitOutcome::kDone);
  EXPECT_EQ(Output("a", 1, 3), (std::vector<std::string>{"第1章a第2章b", "第3章c", "<none>"}));

  // Too few chapters: the pieces go, and so does the folder, now empty.
  EXPECT_EQ(Split("a.txt", text, Mode(kSplitChapters, 4)), TSplitOutcome::kJump);
  // The jump takes the record file along with the pieces, otherwise the folder would not be empty.
  EXPECT_FALSE(fs::exists(FDir + "a"));

  // Files the split did not write stay, and so does their folder.
  Split("a.txt", text, Mode(kSplitChapters, 1));
  // Near misses of a piece name: a leading zero, no number, another base name, a longer extension.
  // None of them was written by a split.
  const std::vector<std::string> strays = {"notes.doc", "a_01.txt", "a_x.txt", "b_1.txt", "a_1.txt.bak"};
  for (const auto& name : strays) Spit(FDir + "a/" + name, "keep");
  fs::create_directory(FDir + "a/a_9.txt");  // a folder named like a piece
  // The text has 12 units, fewer than 1000. The pieces removed here came from a chapter split, so
  // the clean-up does not depend on the mode that wrote them.
  EXPECT_EQ(Split("a.txt", text, Mode(kSplitChars, 1000)), TSplitOutcome::kJump);  // count below N
  for (const auto& name : strays) EXPECT_EQ(Slurp(FDir + "a/" + name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(FDir + "a/a_9.txt"));
  EXPECT_EQ(Output("a", 1, 3), (std::vector<std::string>{"<none>", "<none>", "<none>"}));
}

TEST_F(SplitDir, OnlyRecordedUnchangedPiecesGoAndAreDeleted) {
  const std::string text = "第1章a第2章b第3章c第4章d";
  ASSERT_EQ(Split("a.txt", text, Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  EXPECT_TRUE(fs::is_regular_file(FDir + "a/" + kPieceRecordName));
  Spit(FDir + "a/a_2.txt", "changed by the user");
  Spit(FDir + "a/a_7.txt", "the user's own");

  // Fewer pieces: the recorded, unchanged ones are deleted, not trashed; the changed one
  // and the user's file stay, and the new piece 2 is not written over the changed file.
  std::vector<std::string> asked;
  std::vector<TReplaceCase> kinds;
  auto answer = [&](bool yes) {
    // asked and kinds live as long as the test and are captured by reference. yes is a parameter
    // that is gone once answer returns, so it must be captured by value.
    return [&asked, &kinds, yes](const std::string& path, TReplaceCase kind) {
      asked.push_back(path);
      kinds.push_back(kind);
      return yes;
    };
  };
  TSplitSettings s = Mode(kSplitChapters, 3);
  s.askReplace = answer(false);
  TKeptFiles kept;
  // Called directly because the helper does not pass kept on. With n = 3 there are two pieces: the
  // first replaces an unchanged old one without a question, the second meets the changed file.
  ASSERT_EQ(SplitTextFile(FDir + "a.txt", kEncUtf8, 8, "", s, &kept), TSplitOutcome::kDone);
  EXPECT_EQ(asked, std::vector<std::string>{FDir + "a/a_2.txt"});
  EXPECT_EQ(kinds, std::vector<TReplaceCase>{TReplaceCase::kChangedPiece});
  EXPECT_EQ(kept.byAnswer, 1);
  EXPECT_EQ(kept.noTrash, 0);
  EXPECT_EQ(Output("a", 1, 4), (std::vector<std::string>{"第1章a第2章b第3章c", "changed by the user", "<none>", "<none>"}));
  EXPECT_EQ(Slurp(FDir + "a/a_7.txt"), "the user's own");
  EXPECT_EQ(Trashed(), std::vector<std::string>{});

  // Piece 2 was not written, so it is not on the record: the next split asks again, and
  // a yes sends the user's file to the trash before the piece is written.
  s = Mode(kSplitChapters, 1);
  // Both callbacks append to the same lists, so the earlier questions have to go first.
  asked.clear();
  kinds.clear();
  s.askReplace = answer(true);
  ASSERT_EQ(Split("a.txt", text, s), TSplitOutcome::kDone);
  EXPECT_EQ(asked, std::vector<std::string>{FDir + "a/a_2.txt"});
  EXPECT_EQ(kinds, std::vector<TReplaceCase>{TReplaceCase::kNotOurs});
  EXPECT_EQ(Output("a", 1, 4), (std::vector<std::string>{"第1章a", "第2章b", "第3章c", "第4章d"}));
  EXPECT_EQ(Slurp(FDir + ".data/Trash/files/a_2.txt"), "changed by the user");
  EXPECT_EQ(Trashed(), std::vector<std::string>{"a_2.txt"});

  // Without anyone to ask, a taken name keeps its file. The record survives the
  // program: a fresh split still knows the pieces above (no question for them).
  Spit(FDir + "a/a_5.txt", "mine");
  ASSERT_EQ(Split("a.txt", text + "第5章e", Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  EXPECT_EQ(Output("a", 1, 5), (std::vector<std::string>{"第1章a", "第2章b", "第3章c", "第4章d", "mine"}));
  EXPECT_EQ(Slurp(FDir + "a/a_7.txt"), "the user's own");

  // A jump removes the recorded pieces and leaves the user's files and their folder.
  EXPECT_EQ(Split("a.txt", text, Mode(kSplitChapters, 9)), TSplitOutcome::kJump);
  EXPECT_EQ(Output("a", 1, 5), (std::vector<std::string>{"<none>", "<none>", "<none>", "<none>", "mine"}));
  // The record goes even though the folder stays for the user's files.
  EXPECT_FALSE(fs::exists(FDir + "a/" + kPieceRecordName));
}

// Names that are not UTF-8 go to the trash under their own bytes, the old path
// percent-encoded in the .trashinfo.
TEST_F(SplitDir, NameThatIsNotUtf8GoesToTheTrashUnderItsBytes) {
  const std::string base = "\xB0\xA1";
  const std::string text = "第1章a第2章b第3章c";
  ASSERT_EQ(Split(base + ".txt", text, Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  const std::string users = FDir + base + "/" + base + "_4.txt";
  Spit(users, "the user's own");
  TSplitSettings s = Mode(kSplitChapters, 1);
  s.askReplace = [](const std::string&, TReplaceCase) { return true; };
  ASSERT_EQ(Split(base + ".txt", text + "第4章d", s), TSplitOutcome::kDone);
  EXPECT_EQ(Output(base, 1, 4), (std::vector<std::string>{"第1章a", "第2章b", "第3章c", "第4章d"}));
  EXPECT_EQ(Slurp(FDir + ".data/Trash/files/" + base + "_4.txt"), "the user's own");
  const std::string info = Slurp(FDir + ".data/Trash/info/" + base + "_4.txt.trashinfo");
  // The slashes and the temporary folder's name stand as they are; only the two bytes outside
  // ASCII are encoded.
  EXPECT_NE(info.find("Path=" + FDir + "%B0%A1/%B0%A1_4.txt\n"), std::string::npos) << info;
}

// Where no trash can be had, a user's file stays and its piece is not written; the
// split goes on and says how many were kept.
TEST_F(SplitDir, NoTrashKeepsTheUsersFile) {
  const std::string text = "第1章a第2章b第3章c";
  ASSERT_EQ(Split("a.txt", text, Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  Spit(FDir + "a/a_2.txt", "the user's own");
  Spit(FDir + "a/a_4.txt", "also the user's");
  // No folder can be made beneath a regular file, whoever runs the test, whereas a permission bit
  // would not stop root.
  Spit(FDir + "blocker", "a file where the data folder would be");
  ::setenv("XDG_DATA_HOME", (FDir + "blocker/data").c_str(), 1);
  TSplitSettings s = Mode(kSplitChapters, 1);
  s.askReplace = [](const std::string&, TReplaceCase) { return true; };
  TKeptFiles kept;
  Spit(FDir + "a.txt", text + "第4章d");
  ASSERT_EQ(SplitTextFile(FDir + "a.txt", kEncUtf8, 9, "", s, &kept), TSplitOutcome::kDone);
  EXPECT_EQ(Output("a", 1, 4), (std::vector<std::string>{"第1章a", "the user's own", "第3章c", "also the user's"}));
  EXPECT_EQ(kept.byAnswer, 0);
  // Both answers were yes, so the two files count under noTrash and not under byAnswer: a_2.txt, a
  // piece since changed, and a_4.txt, which no split wrote.
  EXPECT_EQ(kept.noTrash, 2);
  EXPECT_NE(kept.why.find(FDir + "a/a_2.txt"), std::string::npos) << kept.why;
  EXPECT_NE(kept.why.find("不是目录"), std::string::npos) << kept.why;
}

TEST_F(SplitDir, RecordOfAnotherKindStopsTheSplit) {
  fs::create_directory(FDir + "a");
  Spit(FDir + "a/a_0.txt", "keep");
  Spit(FDir + "a/" + kPieceRecordName, "0 4 0\n");  // no header: not ours
  try {
    Split("a.txt", "abc", Mode(kSplitChars, 1));
    FAIL() << "no error";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find(kPieceRecordName), std::string::npos) << e.what();
  }
  // a_0.txt is the very name piece 0 would take, so its old content shows that the split stopped
  // before writing.
  EXPECT_EQ(Slurp(FDir + "a/a_0.txt"), "keep");
  EXPECT_EQ(Slurp(FDir + "a/" + kPieceRecordName), "0 4 0\n");
}

TEST(PieceHash, SameForAnyCutOfTheBytes) {
  const std::string bytes = "0123456789abcdefghij\xE4\xB8\xAD";
  const uint64_t whole = PieceHash("", bytes);
  // The cuts include both ends and the two points inside the three-byte character: the hash
  // depends on the joined bytes and not on where they are divided.
  for (size_t cut = 0; cut <= bytes.size(); ++cut)
    EXPECT_EQ(PieceHash(bytes.substr(0, cut), bytes.substr(cut)), whole) << cut;
  EXPECT_NE(PieceHash("", bytes.substr(1)), whole);
  // A "\0" literal would make an empty string, so the zero byte is built by count. An appended
  // zero must change the hash.
  EXPECT_NE(PieceHash("", bytes + std::string(1, '\0')), whole);
}

TEST_F(SplitDir, ErrorsLeaveEarlierOutputAlone) {
  const std::string text = "第1章a第2章b";
  ASSERT_EQ(Split("a.txt", text, Mode(kSplitChapters, 1)), TSplitOutcome::kDone);
  TSplitSettings bad = Mode(kSplitChapters, 1);
  bad.pattern = u"第(";
  EXPECT_THROW(Split("a.txt", text, bad), TxtError);
  // The pattern has to be rejected before the old pieces are cleared away, or they would be lost
  // to a typing error.
  EXPECT_EQ(Output("a", 1, 2), (std::vector<std::string>{"第1章a", "第2章b"}));

  // Invalid UTF-8 in a file marked UTF-8.
  Spit(FDir + "b.txt", "\xEF\xBB\xBF\xFF\xFE");
  EXPECT_THROW(SplitTextFile(FDir + "b.txt", kEncUtf8Bom, 1, "", Mode(kSplitChars, 1)), TxtError);
  EXPECT_FALSE(fs::exists(FDir + "b"));

  // A folder that cannot be written.
  if (::geteuid() != 0) {
    fs::create_directory(FDir + "ro");
    ::chmod((FDir + "ro").c_str(), 0555);
    Spit(FDir + "c.txt", "abc");
    EXPECT_THROW(SplitTextFile(FDir + "c.txt", kEncUtf8, 3, FDir + "ro/", Mode(kSplitChars, 1)), TxtError);
    ::chmod((FDir + "ro").c_str(), 0755);
  }

  // Output folder name taken by a file.
  Spit(FDir + "d", "a file");
  Spit(FDir + "d.txt", "abc");
  EXPECT_THROW(SplitTextFile(FDir + "d.txt", kEncUtf8, 3, "", Mode(kSplitChars, 1)), TxtError);
  EXPECT_EQ(Slurp(FDir + "d"), "a file");
}

TEST_F(SplitDir, PieceCutShortByAFailedWriteIsNotLeftBehind) {
  // Written before the limit is set, because its 300 bytes would exceed it. The inner block ends
  // the limit, so the rerun can write.
  Spit(FDir + "a.txt", std::string(300, 'x'));
  {
    const TFileSizeLimit limit(150);  // piece 0 (200 bytes) fails part way
    ASSERT_TRUE(limit.Ok());
    EXPECT_THROW(SplitTextFile(FDir + "a.txt", kEncUtf8, 300, "", Mode(kSplitChars, 200)), TxtError);
  }
  EXPECT_FALSE(fs::exists(FDir + "a/a_0.txt"));
  // The rerun finds no file it would have to ask about and writes every piece.
  TSplitSettings s = Mode(kSplitChars, 200);
  int asked = 0;
  // Counts the question and answers no. A leftover piece would therefore show twice: in the count
  // and in the missing new content.
  s.askReplace = [&asked](const std::string&, TReplaceCase) { return ++asked, false; };
  ASSERT_EQ(SplitTextFile(FDir + "a.txt", kEncUtf8, 300, "", s), TSplitOutcome::kDone);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Output("a", 0, 1), (std::vector<std::string>{std::string(200, 'x'), std::string(100, 'x')}));
}

TEST_F(SplitDir, CountsPatternMatchesOfTheWholeText) {
  Spit(FDir + "a.txt", "\xEF\xBB\xBF第1章x第2章y第三回");
  // The call needs the pattern alone, so the mode and size given to Mode do not matter.
  EXPECT_EQ(CountPatternMatches(FDir + "a.txt", kEncUtf8Bom, Mode(0, 0).pattern), 3);
  EXPECT_EQ(CountPatternMatches(FDir + "a.txt", kEncUtf8Bom, u"zzz"), 0);
  EXPECT_THROW(CountPatternMatches(FDir + "a.txt", kEncUtf8Bom, u"[z"), TxtError);
}

}  // namespace
