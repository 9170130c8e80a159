// The main document parsed on a thread of its own (TParseAhead) reads as
// the parse on the caller's thread does: the same text, reports and errors,
// whatever the batches' bounds fall on; an error on either side ends the load
// without a hang, and the load's budget is shared between the two.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "base/zeqerrors.h"
#include "model/zeqlogparas.h"

namespace {

// Every main document parsed ahead (or never) while it lives.
class TAhead {
 public:
  explicit TAhead(bool AOn) : FWas(TDocxManager::ParseAheadFrom) { TDocxManager::ParseAheadFrom = AOn ? 0 : UINT64_MAX; }
  ~TAhead() { TDocxManager::ParseAheadFrom = FWas; }

 private:
  uint64_t FWas;
};

// What a load gives: the error, or the text, the paragraph count and the reports.
std::string Outcome(const std::string& ABytes, bool AAhead, const TReadLimits& ALimits = TReadLimits()) {
  const TAhead ahead(AAhead);
  TWordmill mill;
  mill.SetLimits(ALimits);
  TZEQMemoryStream s(ABytes);
  try {
    mill.LoadFromStream(s, aftDOCX);
  } catch (const zeq::Exception& e) {
    return std::string("error: ") + e.what() + "; paragraphs left " + std::to_string(mill.Editor().Paras()->Count());
  }
  std::string out = zeq::ToUtf8(mill.Editor().PlainText());
  out += "\n-- paragraphs " + std::to_string(mill.Editor().Paras()->Count());
  for (const TZEQErrorEntry& e : mill.Errors().Text()) out += "\nreport: " + zeq::ToUtf8(e.FText);
  return out;
}

// A body of AParas paragraphs that crosses many batches with what joins
// across items: deleted paragraph marks, fields and bookmarks spanning
// paragraphs, content controls, hyperlinks, section breaks and tables (one
// nested, one with its properties after its first row).
std::string LongBody(int AParas) {
  std::string b;
  for (int i = 0; i < AParas; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 11) {
      case 0:
        b += "<w:p><w:pPr><w:rPr><w:del w:id=\"" + n + "\" w:author=\"a\"/></w:rPr></w:pPr><w:r><w:t>joined " + n +
             "</w:t></w:r></w:p>";
        break;
      case 1:
        b += "<w:p><w:bookmarkStart w:id=\"" + n + "\" w:name=\"b" + n + "\"/><w:r><w:fldChar w:fldCharType=\"begin\"/>"
             "</w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
             "<w:r><w:t>field " + n + "</w:t></w:r></w:p>";
        break;
      case 2:
        b += "<w:p><w:r><w:t>after</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"" +
             std::to_string(i - 1) + "\"/></w:p>";
        break;
      case 3:
        b += "<w:sdt><w:sdtContent><w:p><w:r><w:t>control " + n + "</w:t></w:r></w:p></w:sdtContent></w:sdt>";
        break;
      case 4:
        b += "<w:p><w:hyperlink w:anchor=\"b1\"><w:r><w:t>link " + n + "</w:t></w:r></w:hyperlink></w:p>";
        break;
      case 5:
        b += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tr><w:tc><w:p><w:r><w:t>cell " + n +
             "</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
             "<w:p/></w:tc><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>row 2</w:t></w:r></w:p></w:tc></w:tr>"
             "</w:tbl>";
        break;
      case 6:
        b += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>late " + n + "</w:t></w:r></w:p></w:tc></w:tr>"
             "<w:tblPr><w:bidiVisual/></w:tblPr><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
             "<w:tr><w:tc><w:p><w:r><w:t>late row</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
        break;
      case 7:
        b += "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr><w:r><w:t>section " + n +
             "</w:t></w:r></w:p>";
        break;
      default:
        b += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>paragraph " + n +
             "</w:t></w:r><w:r><w:t xml:space=\"preserve\"> 中文 " + n + "</w:t></w:r><w:unknownThing/></w:p>";
    }
  }
  return b + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
}

TEST(ParseAhead, EveryTestDocumentReadsAsOnOneThread) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(ZEQ_TEST_DATA))
    if (e.path().extension() == ".docx") files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string once = Outcome(bytes, false);
    EXPECT_EQ(Outcome(bytes, true), once) << f;
  }
  for (const int paras : {0, 1, 3, 60, 200, 1500}) {
    const std::string bytes = docxtest::MakeDocx(LongBody(paras));
    const std::string once = Outcome(bytes, false);
    EXPECT_EQ(Outcome(bytes, true), once) << paras;
    if (paras == 1500) {
      EXPECT_NE(once.find("paragraph 1495"), std::string::npos);
      EXPECT_NE(once.find("late row"), std::string::npos);
    }
  }
}

TEST(ParseAhead, ErrorsEndTheLoadAsOnOneThread) {
  const std::string body = LongBody(1500);
  std::string deep;  // past the element depth limit
  for (int i = 0; i < 1100; ++i) deep += "<w:p>";
  TReadLimits fewRuns;
  fewRuns.MaxRuns = 2000;  // reached in the middle of the body, with the parse ahead of it
  TReadLimits fewParas;
  fewParas.MaxParagraphs = 3;  // at the very start
  TReadLimits small;
  small.MaxLoadBytes = 256 << 10;  // the model passes it part of the way
  struct TCase {
    const char* Name;
    std::string Bytes;
    TReadLimits Limits;
    const char* Error;
  };
  const TCase cases[] = {
      {"too deep late", docxtest::MakeDocx(body + deep), TReadLimits(), "XML nesting over the depth limit"},
      {"too deep at once", docxtest::MakeDocx(deep + body), TReadLimits(), "XML nesting over the depth limit"},
      // The row is read while the failed parse's tree, which holds its table, still stands.
      {"too deep after a table's first row",
       docxtest::MakeDocx(body + "<w:tbl><w:tblPr><w:bidiVisual/></w:tblPr><w:tr><w:tc><w:p/></w:tc></w:tr>" + deep),
       TReadLimits(), "XML nesting over the depth limit"},
      {"too many runs", docxtest::MakeDocx(body), fewRuns, "Document has too many runs"},
      {"too many paragraphs", docxtest::MakeDocx(body), fewParas, "Document has too many paragraphs"},
      {"over the budget", docxtest::MakeDocx(body), small, "Document is too large: word/document.xml"},
  };
  for (const TCase& c : cases) {
    const std::string once = Outcome(c.Bytes, false, c.Limits);
    EXPECT_EQ(once.rfind("error: ", 0), 0u) << c.Name << ": " << once.substr(0, 200);
    if (c.Error) EXPECT_NE(once.find(c.Error), std::string::npos) << c.Name << ": " << once;
    EXPECT_EQ(Outcome(c.Bytes, true, c.Limits), once) << c.Name;
  }
}

TEST(ParseAhead, BudgetSharesDrawOnTheLoadsBudget) {
  // Two shares of one budget, as the two threads of a load: b makes
  // objects, a frees them.
  constexpr uint64_t M = 1 << 20;
  zeq::TLoadBudget budget(8 * M);
  budget.SetPart("word/document.xml");
  budget.Charge(M);
  {
    zeq::TLoadBudgetShare a(budget), b(budget);
    EXPECT_STREQ(a.Part(), "word/document.xml");
    a.Charge(100);  // a's own; takes one grant
    EXPECT_EQ(budget.Used(), 2 * M);
    b.Charge(3 * M);  // a grant of its size
    EXPECT_EQ(budget.Used(), 5 * M);
    a.Credit(3 * M);  // b's objects, freed by a: room in a
    b.Charge(2 * M);
    EXPECT_EQ(budget.Used(), 7 * M);
    a.Credit(2 * M);  // a's room past four grants goes back, one grant kept
    EXPECT_EQ(budget.Used(), 2 * M + 100);
    // Past the budget: refused with the part's name, nothing counted.
    try {
      b.Charge(16 * M);
      ADD_FAILURE() << "no refusal";
    } catch (const zeq::ELoadBudget& e) {
      EXPECT_STREQ(e.Part(), "word/document.xml");
    }
    EXPECT_EQ(budget.Used(), 2 * M + 100);
  }
  // What the shares did not use went back: what is left is a's object.
  EXPECT_EQ(budget.Used(), M + 100);
}

}  // namespace
