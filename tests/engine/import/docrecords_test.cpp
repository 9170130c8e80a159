// The .doc reader's records: the pieces as stored, the diagnostic
// paragraphs' run lists and what the diagnostic list costs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "doc_fixture.h"
#include "import/zeqdocrecords.h"
#include "import/zeqreaddoc.h"
#include "testfolder.h"

namespace {

namespace fs = std::filesystem;

// Each piece's descriptor keeps its flags and file position word; its
// text's place and width are what the word gives.
TEST(DocPieces, DescriptorsAsStored) {
  doctest::Doc d;
  d.pieces = {{u"ab\r", true, 0, 0x0001}, {u"\u4E2D\r", false, 0, 0x0000}};
  TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader(doc);
  reader.LoadFromBytes(doctest::Build(d));
  const auto& chunks = reader.TextChunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].Flags, 0x0001);
  EXPECT_EQ(chunks[1].Flags, 0x0000);
  EXPECT_TRUE(chunks[0].fc & 0x40000000u);
  EXPECT_TRUE(chunks[0].Compressed);
  EXPECT_EQ(chunks[0].Offs, (chunks[0].fc & 0x3FFFFFFFu) / 2);
  EXPECT_FALSE(chunks[1].fc & 0x40000000u);
  EXPECT_FALSE(chunks[1].Compressed);
  EXPECT_EQ(chunks[1].fc, chunks[1].Offs);
  EXPECT_EQ(chunks[1].CP, 3u);
  EXPECT_EQ(chunks[1].CpEnd, 5u);
}

// A piece table refused part way leaves no pieces behind.
TEST(DocPieces, RefusedTableKeepsNone) {
  doctest::Doc d;
  d.pieces = {{u"ab\r", true}, {u"cd\r", true}};
  std::string bytes = doctest::Build(d);
  // The positions 0, 3, 6 become 0, 7, 6: the second piece would end before it starts.
  const std::string plc = doctest::B(2) + doctest::L(28) + doctest::L(0) + doctest::L(3) + doctest::L(6);
  const size_t at = bytes.find(plc);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 9] = 7;
  TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader(doc);
  try {
    reader.LoadFromBytes(bytes);
    FAIL() << "loaded";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid Pcdt");
  }
  EXPECT_TRUE(reader.TextChunks().empty());
}

TEST(DocCharRuns, FoundByHalvesOnEitherEnd) {
  TZEQDocCharRuns runs;
  runs.Add(10, 13, true, u"abc");
  runs.Add(13, 19, false, u"def");
  runs.Add(20, 22, true, u"g");
  ASSERT_EQ(runs.Count(), 3u);
  EXPECT_EQ(runs.Find1(13), &runs[1]);
  EXPECT_EQ(runs.Find1(10), &runs[0]);
  EXPECT_EQ(runs.Find1(14), nullptr);
  EXPECT_EQ(runs.Find1(22), nullptr);
  EXPECT_EQ(runs.Find2(19), &runs[1]);
  EXPECT_EQ(runs.Find2(22), &runs[2]);
  EXPECT_EQ(runs.Find2(20), nullptr);
  EXPECT_EQ(runs.Find2(10), nullptr);
  EXPECT_EQ(runs.Text(), u"abcdefg");
  EXPECT_EQ(runs[0].ChpxOffs, 0u);
  runs.Check();
  std::vector<std::string> lines{"first"};
  runs.Dump(lines);
  const std::vector<std::string> want = {"first", "  00000010 - 00000013 [C]", "  00000013 - 00000019",
                                         "  00000020 - 00000022 [C]"};
  EXPECT_EQ(lines, want);
  // Out of stream order, or ending before it starts, a run is refused and the list stays as it was.
  EXPECT_THROW(runs.Add(21, 30, true, u"x"), zeq::Exception);
  EXPECT_THROW(runs.Add(30, 29, true, u"x"), zeq::Exception);
  EXPECT_EQ(runs.Count(), 3u);
  EXPECT_EQ(TZEQDocCharRuns().Find1(0), nullptr);
}

// Each run and its characters count against the budget in use.
TEST(DocCharRuns, KeptRunsCountAgainstTheBudget) {
  zeq::TLoadBudget budget(1u << 20);
  {
    zeq::TLoadBudgetScope scope(budget);
    TZEQDocCharRuns runs;
    runs.Add(0, 2000, true, std::u16string(2000, u'x'));
    EXPECT_GE(budget.Used(), zeq::Limits::RunBytes + 4000u);
    EXPECT_THROW(runs.Add(2000, 2000 + 1000000, true, std::u16string(1000000, u'x')), std::bad_alloc);
    EXPECT_EQ(runs.Count(), 1u);
  }
}

class DocDiagnostics : public TTestFolder {
 protected:
  DocDiagnostics() : TTestFolder("zeq_docrecords_" + std::to_string(::getpid()) + "_") {}
  fs::path Write(const doctest::Doc& ADoc) {
    const fs::path file = dir / "d.doc";
    const std::string bytes = doctest::Build(ADoc);
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
  }
};

// The diagnostic paragraphs have a run each and no model paragraph.
TEST_F(DocDiagnostics, ParagraphsHaveNoModelParagraph) {
  TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader(doc);
  reader.LoadFromFile(Write(doctest::Simple(u"ab\rcd\r", true)));
  TZEQDocParas paras;
  reader.DEBUG_DocParas(paras);
  ASSERT_EQ(paras.Count(), 2u);
  for (size_t i = 0; i < paras.Count(); ++i) {
    EXPECT_EQ(paras[i].Para(), nullptr);
    ASSERT_EQ(paras[i].CharRuns().Count(), 1u);
    EXPECT_EQ(paras[i].CharRuns()[0].ChpxOffs, 0u);
  }
  EXPECT_EQ(paras.FindCharRun(paras[1].Offs(), 0), &paras[1].CharRuns()[0]);
  EXPECT_EQ(paras.FindCharRun(paras[1].Offs() + 1, 0), nullptr);
  EXPECT_EQ(paras.Text(), u"ab\rcd\r");
}

// What the list keeps counts as a load's would: a text the load keeps
// nothing of (a field's code) is refused as too large.
TEST_F(DocDiagnostics, ListCountsAgainstALoadsBudget) {
  const std::u16string code(200000, u'c');
  TReadLimits limits;
  limits.MaxLoadBytes = 400000;
  TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader(doc, limits);
  reader.LoadFromFile(Write(doctest::Simple(u"\x13" + code + u"\x15\r", true)));
  TZEQDocParas paras;
  try {
    reader.DEBUG_DocParas(paras);
    FAIL() << "listed";
  } catch (const zeq::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Document is too large", 0), 0u) << e.what();
  }
  // Within the budget the same text is listed.
  TZEQLogDocEditor doc2(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader2(doc2);
  reader2.LoadFromFile(Write(doctest::Simple(u"\x13" + code + u"\x15\r", true)));
  TZEQDocParas all;
  reader2.DEBUG_DocParas(all);
  ASSERT_EQ(all.Count(), 1u);
  EXPECT_EQ(all[0].CRText().size(), code.size() + 3);
}

}  // namespace
