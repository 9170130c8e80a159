/*
 * Checks how text is cleaned and written, and which files count as documents. CleanWordText is
 * held against hand-written results and a slow reference; its output, written whole, is then the
 * measure for TWordTextWriter, which gets the same text in pieces. The remaining tests cover the
 * name rules and the folder listing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "testfiles.h"
#include "text/mpclass.h"
#include "text/wordtext.h"

namespace {

// The batch's blank-line rule as written: replace until none is left.
std::u16string CollapseByRepeat(std::u16string s) {
  // Each search starts again from the beginning, so a pair formed by the last replacement is found
  // too: three CR LF become two, then one. Each pass drops two characters, so the loop ends.
  for (size_t at; (at = s.find(u"\r\n\r\n")) != std::u16string::npos;) s.replace(at, 4, u"\r\n");
  return s;
}

TEST(WordText, CleaningStepsInOrder) {
  struct Case {
    std::u16string in;
    bool rn, null;
    std::u16string out;
  };
  const Case cases[] = {
      {u"\r\n\r\nab", false, false, u"\r\nab"},  // only one leading CR LF goes
      {u"a\r\n\r\n\r\nb\r\n", false, true, u"a\r\nb\r\n"},
      {u"a\r\n\r\nb", true, true, u"ab"},
      {u"a\rb\nc", true, false, u"abc"},
      {u"", true, true, u""},
  };
  for (const Case& c : cases) {
    txt::TWordTextOptions o;
    o.removeLineEnds = c.rn;
    o.collapseBlankLines = c.null;
    EXPECT_EQ(txt::CleanWordText(c.in, o), c.out);
  }
}

TEST(WordText, BlankLinesCollapseAsRepeatedReplacement) {
  // Lone CRs and LFs break a run: the second text shrinks only to CR, CR LF, LF, CR LF, where no
  // two CR LF are adjacent.
  const std::u16string texts[] = {u"x\r\n\r\n\r\n\r\n\r\ny", u"\r\r\n\n\r\n\r\n", u"\r\n\r\r\n\r\n\n\r\n",
                                  u"\n\r\n\r\n\r", u"a\r\n\r\nb\r\n\r\n"};
  txt::TWordTextOptions o;
  o.collapseBlankLines = true;
  for (const auto& t : texts) {
    // The leading CR LF step runs first in both.
    std::u16string lead = t.compare(0, 2, u"\r\n") == 0 ? t.substr(2) : t;
    EXPECT_EQ(txt::CleanWordText(t, o), CollapseByRepeat(lead));
  }
}

class WordTextWriter : public testfiles::TTempDirTest {};

// Pieces cut anywhere (in a CR LF, before the leading one) give the bytes the
// whole text gives.
TEST_F(WordTextWriter, PiecesWriteTheWholeTextsBytes) {
  // The last text has characters of two UTF-16 units each, so some cuts split a surrogate pair,
  // and the bytes must still match.
  const std::u16string texts[] = {u"\r\n\r\na\r\n\r\n\r\nb\u4E2D\r\n", u"\r\r\n\n\r\n\r\n", u"\r", u"", u"x\r\n",
                                  u"\r\n\r\n\r\n\r\n", u"a\U0001F600\r\n\r\n\U00020000"};
  for (int mode = 0; mode < 4; ++mode) {
    txt::TWordTextOptions o;
    o.removeLineEnds = mode & 1;
    o.collapseBlankLines = mode & 2;
    for (const std::u16string& t : texts) {
      txt::WriteUtf8TextFile(Path("whole.txt"), txt::CleanWordText(t, o));
      const std::string whole = testfiles::Slurp(Path("whole.txt"));
      for (size_t cut1 = 0; cut1 <= t.size(); ++cut1) {
        // The middle piece is empty, one unit long or the whole rest. With one unit, a CR can
        // arrive cut off from both neighbours, so what the writer holds back must survive more
        // than one Add.
        for (size_t cut2 : {cut1, std::min(cut1 + 1, t.size()), t.size()}) {
          txt::TWordTextWriter w(Path("pieces.txt"), o);
          w.Add(std::u16string_view(t).substr(0, cut1));
          w.Add(std::u16string_view(t).substr(cut1, cut2 - cut1));
          w.Add(std::u16string_view(t).substr(cut2));
          w.Commit();
          EXPECT_EQ(testfiles::Slurp(Path("pieces.txt")), whole) << mode << " " << cut1 << " " << cut2;
        }
      }
    }
  }
}

TEST(WordText, DocumentNames) {
  // The ending counts in either case and even without a dot (mydocx), but a bare doc is no
  // document. The ~$ prefix excludes a file only at the start of its name, not further in.
  const std::pair<const char*, bool> cases[] = {{"a.doc", true},   {"B.DOCX", true},         {"mydocx", true},
                                                {"a.dot", false},  {"notes.docx.bak", false}, {"doc", false},
                                                {"x.Doc", true},
                                                {"/in/~$port.docx", false}, {"~$old.doc", false},
                                                {"/in/a~$b.docx", true}};
  for (const auto& [name, taken] : cases) EXPECT_EQ(txt::IsWordDocumentName(name), taken) << name;
  // The old extension stays in the name, so report.doc and report.docx get different outputs.
  EXPECT_EQ(txt::WordTextFileName("/o/", "/in/report.docx"), "/o/report.docx.txt");
  EXPECT_EQ(txt::WithTrailingSeparator("/in"), "/in/");
  EXPECT_EQ(txt::WithTrailingSeparator("/in/"), "/in/");
}

class WordFolder : public testfiles::TTempDirTest {};

// Only files and what links resolve to are taken: a pipe named like a document would
// block its read forever. A dangling link stays, for its load to name it.
TEST_F(WordFolder, ListsFilesNotDirectoriesOrPipes) {
  testfiles::Spit(Path("a.docx"), "x");
  std::filesystem::create_directory(Path("dir.doc"));
  ASSERT_EQ(::mkfifo(Path("pipe.docx").c_str(), 0600), 0);
  std::filesystem::create_symlink(Path("a.docx"), Path("link.docx"));
  std::filesystem::create_symlink(Path("gone.docx"), Path("dangling.docx"));
  std::vector<std::string> list;
  EXPECT_TRUE(txt::ListFolderFiles(FDir.string() + "/", list));
  // The order matters here and differs from the order of creation: the listing must be sorted by
  // name. A link is listed under its own path, not its target's.
  const std::vector<std::string> want = {Path("a.docx"), Path("dangling.docx"), Path("link.docx")};
  EXPECT_EQ(list, want);
}

}  // namespace
