#include "text/replist.h"

#include <gtest/gtest.h>

#include <random>

#include <QRegularExpression>
#include <QString>

#include "fsizelimit.h"
#include "testfiles.h"
#include "text/txtencoding.h"

using namespace txt;
using testfiles::Slurp;
using testfiles::Spit;

namespace {

class RepListFile : public testfiles::TTempDirTest {
 protected:
  std::string Dict() const { return Path("dict.txt"); }
};

// The literal reading: one full pass over the text per removed text.
std::u16string NaiveRemove(std::u16string t, const std::vector<std::u16string>& removals) {
  for (const std::u16string& s : removals) {
    if (s.empty()) continue;
    std::u16string out;
    size_t i = 0;
    while (i < t.size()) {
      if (t.compare(i, s.size(), s) == 0) {
        i += s.size();
      } else {
        out += t[i++];
      }
    }
    t = out;
  }
  return t;
}

std::u16string NaiveApply(std::u16string t, const TRepList& reps, const TPatternList& patterns) {
  for (const TRepPair& p : reps) {
    if (p.find.empty()) continue;
    std::u16string out;
    for (size_t i = 0; i < t.size();) {
      if (t.compare(i, p.find.size(), p.find) == 0) {
        out += p.repl;
        i += p.find.size();
      } else {
        out += t[i++];
      }
    }
    t = out;
  }
  for (const std::u16string& pattern : patterns) {
    QRegularExpression re(QString::fromStdU16String(pattern));
    std::vector<std::u16string> found;
    auto it = re.globalMatch(QString::fromStdU16String(t));
    while (it.hasNext()) {
      const QString m = it.next().captured(0);
      if (!m.isEmpty()) found.push_back(m.toStdU16String());
    }
    t = NaiveRemove(t, found);
  }
  return t;
}

std::u16string RandomText(std::mt19937& rng, size_t maxLen, std::u16string_view alphabet) {
  std::u16string s(std::uniform_int_distribution<size_t>(0, maxLen)(rng), u'a');
  for (char16_t& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  return s;
}

}  // namespace

TEST(RepList, SplitLines) {
  struct Case {
    std::u16string text;
    TLineList lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\n\nb\r\r\n", {u"a", u"", u"b", u""}},
      {u"\n", {u""}},
      {u"\r\n\r\n", {u"", u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

TEST(RepList, RowsFromLines) {
  struct Case {
    TLineList memo;
    TRepList rows;
  };
  const Case cases[] = {
      // Reading stops at the first empty line: c,d is lost.
      {{u"a,b", u"", u"c,d"}, {{u"a", u"b"}}},
      // a,b,c keeps its row but gives no pair; pairs fill the rows from the first.
      {{u"a,b,c", u"x,y"}, {{u"x", u"y"}, {u"", u""}}},
      {{u"x,", u",x", u"none", u","}, {{u"x", u""}, {u"", u"x"}, {u"", u""}, {u"", u""}}},
      {{u"", u"a,b"}, {}},
      {{u" a , b "}, {{u" a ", u" b "}}},
  };
  for (const Case& c : cases) {
    const TRepList rows = RepListFromLines(LinesBeforeEmpty(c.memo));
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].find, c.rows[i].find) << i;
      EXPECT_EQ(rows[i].repl, c.rows[i].repl) << i;
    }
  }
}

TEST_F(RepListFile, RoundTripWritesBomAndCrLf) {
  SaveRepLines(Dict(), {u"a,b", u"中,文", u"a,b,c", u"", u"c,d"});
  EXPECT_EQ(Slurp(Dict()), "\xEF\xBB\xBF" "a,b\r\n\xE4\xB8\xAD,\xE6\x96\x87\r\na,b,c\r\n");
  TRepList list;
  ASSERT_TRUE(LoadRepList(Dict(), list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].find, u"a");
  EXPECT_EQ(list[1].repl, u"文");
  EXPECT_EQ(list[2].find, u"");
  EXPECT_EQ(list[2].repl, u"");
  // Shown again and saved, the row without a pair is written as a lone comma.
  SaveRepList(Dict(), list);
  EXPECT_EQ(Slurp(Dict()), "\xEF\xBB\xBF" "a,b\r\n\xE4\xB8\xAD,\xE6\x96\x87\r\n,\r\n");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(RepListFile, LoadReadsEveryLineEndAndStopsAtEmptyLine) {
  struct Case {
    std::string bytes;
    size_t rows;
  };
  const Case cases[] = {
      {"a,b\nc,d", 2},
      {"\xEF\xBB\xBF" "a,b\rc,d\r\n", 2},
      {"a,b\r\n\r\nc,d\r\n", 1},
      {"\r\na,b", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    Spit(Dict(), c.bytes);
    TRepList list{{u"old", u"row"}};
    ASSERT_TRUE(LoadRepList(Dict(), list));
    EXPECT_EQ(list.size(), c.rows) << c.bytes;
    if (c.rows) {
      EXPECT_EQ(list[0].find, u"a");
    }
  }
}

TEST_F(RepListFile, MissingOrBrokenFileLeavesListUnchanged) {
  TRepList list{{u"keep", u"me"}};
  EXPECT_FALSE(LoadRepList(Dict(), list));
  Spit(Dict(), "a,b\r\n\xC3\x28,x\r\n");
  EXPECT_THROW(LoadRepList(Dict(), list), TxtError);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].find, u"keep");
}

TEST_F(RepListFile, FailedWriteKeepsOldFile) {
  SaveRepLines(Dict(), {u"old,list"});
  const std::string old = Slurp(Dict());
  {
    const TFileSizeLimit limit(8);  // the write fails once the new file passes 8 bytes
    ASSERT_TRUE(limit.Ok());
    EXPECT_THROW(SaveRepLines(Dict(), {u"a much longer new list,x"}), TxtError);
  }
  EXPECT_EQ(Slurp(Dict()), old);
  EXPECT_EQ(FileCount(), 1);

  // A folder that does not exist: nothing is created.
  EXPECT_THROW(SaveRepLines((FDir / "no" / "dict.txt").string(), {u"a,b"}), TxtError);
}

TEST(RepList, ApplyCases) {
  struct Case {
    TRepList reps;
    TPatternList patterns;
    std::u16string text;
    std::u16string result;
  };
  const Case cases[] = {
      {{{u"a", u"b"}, {u"b", u"c"}}, {}, u"a", u"c"},  // pairs apply in order
      {{{u"x", u""}}, {}, u"xaxbx", u"ab"},            // x, deletes every x
      {{{u"", u"x"}}, {}, u"abc", u"abc"},             // ,x changes nothing
      {{{u"", u""}, {u"A", u"a"}}, {}, u"Aa", u"aa"},  // empty rows are skipped
      {{{u"aa", u"a"}}, {}, u"aaaa", u"aa"},           // replaced text is not searched again
      {{}, {u"\\d+"}, u"a1b22c1", u"abc"},
      {{}, {u"x*"}, u"axxbx", u"ab"},                  // empty matches are skipped
      {{}, {u"a"}, u"aAa", u"A"},                      // case-sensitive
      // The match's text is removed everywhere, also where the pattern would not match.
      {{}, {u"\\d(?=x)"}, u"1x 1y", u"x y"},
      {{}, {u"http[s]{0,1}://\\w+\\.\\w+\\.\\w+"},
       u"see http://www.a.com/x and https://b.c.org, again http://www.a.com", u"see /x and , again "},
      {{{u"1", u"22"}}, {u"\\d+", u"[ab]"}, u"a1b22c1", u"c"},
      // A lone surrogate (a broken pair in a document) does not stop the patterns
      // matching elsewhere, and stays itself.
      {{}, {u"\\d+"}, u"a1\xD800" u"b2\xDC00\U0001F600 3", u"a\xD800" u"b\xDC00\U0001F600 "},
      {{}, {u"b.c"}, u"ab\xD800" u"cd", u"ad"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyRepList(c.text, c.reps, c.patterns), c.result) << QString::fromStdU16String(c.text).toStdString();
}

TEST(RepList, InvalidPatternThrowsAfterEarlierPatterns) {
  try {
    ApplyRepList(u"abc", {}, {u"a", u"(b"});
    FAIL() << "no error";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find("(b"), std::string::npos);
  }
}

// The fast removal gives exactly the result of one pass per removed text, also where
// removals join text into new occurrences or cut occurrences of later texts.
TEST(RepList, RemovalMatchesNaiveReference) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string text = RandomText(rng, 40, u"aab");
    std::vector<std::u16string> removals;
    const size_t count = std::uniform_int_distribution<size_t>(1, 8)(rng);
    for (size_t i = 0; i < count; ++i) {
      std::u16string s = RandomText(rng, 4, u"ab");
      if (!removals.empty() && rng() % 4 == 0) s = removals[rng() % removals.size()];
      removals.push_back(s);
    }
    std::u16string fast = text;
    RemoveEachInOrder(fast, removals);
    ASSERT_EQ(fast, NaiveRemove(text, removals))
        << "round " << round << " text " << QString::fromStdU16String(text).toStdString();
  }
}

TEST(RepList, ApplyMatchesNaiveReference) {
  const TPatternList pool = {u"a+b", u"[ab]{2}", u"c?a", u"(ab)+c?", u"b*", u"a.b", u"ba|ab|c", u".+", u"[ab]+"};
  std::mt19937 rng(777);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string text = RandomText(rng, 60, u"abc\n");
    TRepList reps;
    for (size_t i = rng() % 3; i > 0; --i) reps.push_back({RandomText(rng, 2, u"abc"), RandomText(rng, 2, u"abc")});
    TPatternList patterns;
    for (size_t i = 1 + rng() % 3; i > 0; --i) patterns.push_back(pool[rng() % pool.size()]);
    ASSERT_EQ(ApplyRepList(text, reps, patterns), NaiveApply(text, reps, patterns)) << "round " << round;
  }
}
