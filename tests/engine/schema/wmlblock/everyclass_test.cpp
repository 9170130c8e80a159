// A document holding one instance of every element class of the data files,
// each attribute set (tests/data/write, made by tools/gen/sample.py in the
// form the write side gives): read as a tree and saved, each part gives its
// own bytes again and reads to the same tree (its canonical dump), so no
// class drops an attribute or a child on the way; the dumps name every class
// the parts hold, so no class is left out of the dump.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "schema/wml/docxdocument.h"

namespace {

std::string Data(const std::string& AName) {
  std::ifstream f(std::string(ZEQ_TEST_DATA) + "/write/everyclass_" + AName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Where two texts first differ, with some text around it.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t at = 0;
  while (at < A.size() && at < B.size() && A[at] == B[at]) ++at;
  const size_t from = at > 200 ? at - 200 : 0;
  return "differs at byte " + std::to_string(at) + "\nfirst:  " + A.substr(from, 400) + "\nsecond: " +
         B.substr(from, 400);
}

const struct {
  const char* Name;
  TWordPartKind Kind;
} kParts[] = {{"document", TWordPartKind::Document}, {"footnotes", TWordPartKind::Document},
              {"comments", TWordPartKind::Document}, {"styles", TWordPartKind::Styles},
              {"numbering", TWordPartKind::Numbering}};

TEST(WriteSide, EveryClassReadsAndSavesToItsOwnBytes) {
  for (const auto& p : kParts) {
    const std::string xml = Data(std::string(p.Name) + ".gen.xml");
    ASSERT_FALSE(xml.empty()) << p.Name;
    const std::string saved = ResaveWordPart(p.Kind, xml);
    if (saved != xml) ADD_FAILURE() << p.Name << ": " << FirstDifference(xml, saved);
  }
}

// Read, dumped; saved, read again, dumped: the same text. Every class the
// sample holds stands in the dumps, and none lacks its own dump.
TEST(WriteSide, EveryClassSavedReadsToTheSameTree) {
  std::string all;
  for (const auto& p : kParts) {
    const std::string xml = Data(std::string(p.Name) + ".gen.xml");
    const std::string dump = DumpWordPart(p.Kind, xml);
    const std::string again = DumpWordPart(p.Kind, ResaveWordPart(p.Kind, xml));
    if (dump != again) ADD_FAILURE() << p.Name << ": " << FirstDifference(dump, again);
    all += dump + "\n";
  }
  EXPECT_EQ(all.find("!nodump"), std::string::npos) << all.substr(all.find("!nodump") - 200, 400);
  std::set<std::string> dumped;
  std::istringstream words(all);
  for (std::string w; words >> w;) dumped.insert(w);
  std::istringstream held(Data("classes.gen.txt"));
  int classes = 0;
  for (std::string name; std::getline(held, name); ++classes)
    EXPECT_TRUE(dumped.count(name)) << name << " is held by the sample but not in its dump";
  EXPECT_GT(classes, 300);
}

}  // namespace
