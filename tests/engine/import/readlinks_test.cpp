// Hyperlink and simple-field runs as the .docx reader gives them to the
// model: targets, field objects and their ownership, run kinds inside them,
// run joining and the plain text.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqfields.h"

namespace {

std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }
std::string Bold(const std::string& content) { return R("<w:rPr><w:b/></w:rPr>" + content); }
std::string Link(const std::string& attrs, const std::string& content) {
  return "<w:hyperlink " + attrs + ">" + content + "</w:hyperlink>";
}
std::string Field(const std::string& attrs, const std::string& content) {
  return "<w:fldSimple " + attrs + ">" + content + "</w:fldSimple>";
}

const std::vector<pkgtest::Rel> kLinkRels = {{"rId5", "hyperlink", "https://example.com/a", true},
                                             {"rId6", "hyperlink", "https://example.com/b", true}};

std::unique_ptr<TWordmill> Load(const std::string& body, const std::vector<pkgtest::Rel>& rels = kLinkRels) {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(docxtest::MakeDocx(body, rels));
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

const TZEQLogPara& Para(const TWordmill& AMill, int32_t AIndex = 0) {
  return *AMill.Editor().Paras()->GetParas(AIndex);
}

std::vector<TZEQCharRunType> Kinds(const TZEQLogPara& APara) {
  std::vector<TZEQCharRunType> kinds;
  for (int32_t i = 0; i < APara.Count(); ++i) kinds.push_back(APara.GetItems(i)->Type_());
  return kinds;
}

const TZEQCharRunHyperlink& LinkRun(const TZEQLogPara& APara, int32_t AIndex) {
  EXPECT_EQ(APara.GetItems(AIndex)->Type_(), acrtHyperlink) << AIndex;
  return *static_cast<const TZEQCharRunHyperlink*>(APara.GetItems(AIndex));
}

const TZEQCharRunSimpleField& FieldRun(const TZEQLogPara& APara, int32_t AIndex) {
  EXPECT_EQ(APara.GetItems(AIndex)->Type_(), acrtSimpleField) << AIndex;
  return *static_cast<const TZEQCharRunSimpleField*>(APara.GetItems(AIndex));
}

// ---- hyperlinks ----------------------------------------------------------------------

TEST(ReadLinks, RelationshipIdGivesHyperlinkRunsOfThatTarget) {
  auto mill = Load(P(R(T("see ")) + Link("r:id=\"rId6\"", Bold(T("here")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtText, acrtHyperlink}));
  const TZEQCharRunHyperlink& run = LinkRun(p, 1);
  ASSERT_NE(run.Hyperlink(), nullptr);
  EXPECT_EQ(run.Hyperlink(), mill->Editor().Hyperlinks()->FindById(u"rId6"));
  EXPECT_EQ(run.Hyperlink()->Address(), u"https://example.com/b");
  EXPECT_EQ(run.Hyperlink()->Type_(), ahtURL);
  EXPECT_EQ(run.Hyperlink()->RefCount(), 1);
  EXPECT_EQ(run.RawText(), u"here");
  // The w:r's properties stay with its text.
  ASSERT_NE(run.CHPX(), nullptr);
  EXPECT_TRUE(run.CHPX()->Bold());
  EXPECT_EQ(mill->Editor().PlainText(), u"see here");
}

TEST(ReadLinks, NeighbouringLinksToDifferentTargetsStayApart) {
  auto mill = Load(P(Link("r:id=\"rId5\"", R(T("a"))) + Link("r:id=\"rId6\"", R(T("b")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtHyperlink, acrtHyperlink}));
  EXPECT_EQ(LinkRun(p, 0).Hyperlink()->Address(), u"https://example.com/a");
  EXPECT_EQ(LinkRun(p, 1).Hyperlink()->Address(), u"https://example.com/b");
  EXPECT_EQ(mill->Editor().PlainText(), u"ab");
}

struct TTargetCase {
  const char* name;
  std::string attrs;
  bool linked;
  std::u16string address;
  TZEQHyperlinkType type;
};

class LinkTargets : public ::testing::TestWithParam<TTargetCase> {};

TEST_P(LinkTargets, ResolveByIdThenAnchor) {
  const TTargetCase& c = GetParam();
  auto mill = Load(P(Link(c.attrs, R(T("x")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(p.GetItems(0)->RawText(), u"x");
  EXPECT_EQ(mill->Editor().PlainText(), u"x");
  if (!c.linked) {
    EXPECT_EQ(p.GetItems(0)->Type_(), acrtText);
    return;
  }
  const TZEQHyperlink* target = LinkRun(p, 0).Hyperlink();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Address(), c.address);
  EXPECT_EQ(target->Type_(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Docx, LinkTargets,
    ::testing::Values(TTargetCase{"Id", "r:id=\"rId5\"", true, u"https://example.com/a", ahtURL},
                      TTargetCase{"IdOverAnchor", "r:id=\"rId5\" w:anchor=\"sec\"", true, u"https://example.com/a",
                                  ahtURL},
                      TTargetCase{"Anchor", "w:anchor=\"sec\"", true, u"sec", ahtBookmark},
                      TTargetCase{"UnknownIdFallsBackToAnchor", "r:id=\"rId99\" w:anchor=\"sec\"", true, u"sec",
                                  ahtBookmark},
                      TTargetCase{"UnknownIdNoAnchor", "r:id=\"rId99\"", false, u"", ahtURL},
                      TTargetCase{"EmptyIdNoAnchor", "r:id=\"\"", false, u"", ahtURL},
                      TTargetCase{"Neither", "w:tooltip=\"t\"", false, u"", ahtURL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLinks, OneBookmarkTargetPerAnchor) {
  auto mill = Load(P(Link("w:anchor=\"sec\"", R(T("a"))) + R(T(" ")) + Link("w:anchor=\"sec\"", R(T("b")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(LinkRun(p, 0).Hyperlink(), LinkRun(p, 2).Hyperlink());
  EXPECT_EQ(LinkRun(p, 0).Hyperlink()->RefCount(), 2);
  // The two relationship targets and the one bookmark.
  EXPECT_EQ(mill->Editor().Hyperlinks()->Count(), 3);
}

// Tabs, breaks and note marks keep their kinds; the text around them
// becomes hyperlink runs.
TEST(ReadLinks, TabsAndBreaksInsideStayTabsAndBreaks) {
  auto mill = Load(P(Link("r:id=\"rId5\"", R(T("a") + "<w:tab/>" + T("b") + "<w:br/>") + R("<w:tab/>"))));
  const TZEQLogPara& p = Para(*mill);
  EXPECT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtHyperlink, acrtTab, acrtHyperlink, acrtBreak, acrtTab}));
  EXPECT_EQ(mill->Editor().PlainText(), u"a\tb\r\n\t");
}

TEST(ReadLinks, LinkWithoutRunsGivesOneEmptyHyperlinkRun) {
  for (const std::string& inner : {std::string(), R("<w:rPr><w:b/></w:rPr>"), std::string("<w:proofErr/>")}) {
    auto mill = Load(P(R(T("x")) + Link("r:id=\"rId5\"", inner)));
    const TZEQLogPara& p = Para(*mill);
    ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtText, acrtHyperlink})) << inner;
    EXPECT_EQ(LinkRun(p, 1).RawText(), u"");
    EXPECT_EQ(LinkRun(p, 1).Hyperlink()->Address(), u"https://example.com/a");
    EXPECT_EQ(mill->Editor().PlainText(), u"x");
  }
}

TEST(ReadLinks, JoiningKeepsLinksApartFromTextAndFormatting) {
  auto mill = Load(P(Link("r:id=\"rId5\"", Bold(T("on")) + Bold(T("e")) + R(T("two"))) + R(T("tail"))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtHyperlink, acrtHyperlink, acrtText}));
  EXPECT_EQ(LinkRun(p, 0).RawText(), u"one");
  EXPECT_TRUE(LinkRun(p, 0).CHPX()->Bold());
  EXPECT_EQ(LinkRun(p, 1).RawText(), u"two");
  EXPECT_EQ(p.GetItems(2)->RawText(), u"tail");
  // One use per run left after the join.
  EXPECT_EQ(LinkRun(p, 0).Hyperlink()->RefCount(), 2);
}

// Content controls, smart tags, custom XML and insertions inside a link
// are read as runs of the link.
TEST(ReadLinks, NestedContentBecomesHyperlinkRuns) {
  auto mill = Load(P(Link("r:id=\"rId5\"", "<w:sdt><w:sdtContent>" + R(T("a")) + "</w:sdtContent></w:sdt>" +
                                               "<w:smartTag w:element=\"x\">" + Bold(T("b")) + "</w:smartTag>" +
                                               "<w:customXml w:element=\"y\">" + R(T("c")) + "</w:customXml>" +
                                               "<w:ins w:id=\"1\" w:author=\"me\">" + Bold(T("d")) + "</w:ins>")));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtHyperlink, acrtHyperlink, acrtHyperlink, acrtHyperlink}));
  const TZEQCharRunHyperlink& inserted = LinkRun(p, 3);
  ASSERT_NE(inserted.Revision(), nullptr);
  EXPECT_EQ(inserted.Revision()->RevType, artInsert);
  EXPECT_EQ(mill->Editor().PlainText(), u"abcd");
}

// A header's or note's relationship ids are its own: the main part's
// entries of the same id are other targets.
TEST(ReadLinks, NoteLinksDoNotTakeTheMainPartsTargets) {
  const std::string notes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" +
                            Link("r:id=\"rId5\"", R(T("n"))) + Link("w:anchor=\"sec\"", R(T("m"))) +
                            "</w:p></w:footnote>";
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocxWith(P(R("<w:footnoteReference w:id=\"1\"/>") + R(T("body"))),
                                            {{"rId7", "footnotes", "footnotes.xml",
                                              docxtest::PartXml("footnotes", notes)}},
                                            kLinkRels));
  mill.LoadFromStream(s, aftDOCX);
  const TZEQLogPara& note = *mill.Editor().Footnotes()->Paras()->GetParas(0);
  ASSERT_EQ(Kinds(note), (std::vector<TZEQCharRunType>{acrtFootnote, acrtText, acrtHyperlink}));
  EXPECT_EQ(note.GetItems(1)->RawText(), u"n");
  EXPECT_EQ(LinkRun(note, 2).Hyperlink()->Address(), u"sec");
  EXPECT_EQ(mill.Editor().Hyperlinks()->FindById(u"rId5")->RefCount(), 0);
}

// ---- simple fields -------------------------------------------------------------------

TEST(ReadFields, ResultRunOwnsItsField) {
  auto mill = Load(P(Field("w:instr=\" PAGE \"", Bold(T("7")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(p.Count(), 1);
  const TZEQCharRunSimpleField& run = FieldRun(p, 0);
  EXPECT_TRUE(run.OwnsField());
  ASSERT_NE(run.SimpField(), nullptr);
  EXPECT_EQ(run.SimpField()->Type_(), asftPage);
  EXPECT_EQ(run.SimpField()->InstrText(), u"PAGE");
  EXPECT_FALSE(run.SimpField()->Locked);
  EXPECT_EQ(run.RawText(), u"7");
  EXPECT_TRUE(run.CHPX()->Bold());
  EXPECT_EQ(mill->Editor().PlainText(), u"7");
}

// Field runs are never joined: the first owns the field, the others share it.
TEST(ReadFields, SeveralResultRunsShareOneOwner) {
  for (const std::string& second : {R(T("2")), Bold(T("2"))}) {
    auto mill = Load(P(R(T("p. ")) + Field("w:instr=\"NUMPAGES\"", R(T("1")) + second) + R(T("."))));
    const TZEQLogPara& p = Para(*mill);
    ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtText, acrtSimpleField, acrtSimpleField, acrtText}));
    const TZEQCharRunSimpleField& first = FieldRun(p, 1);
    const TZEQCharRunSimpleField& next = FieldRun(p, 2);
    EXPECT_TRUE(first.OwnsField());
    EXPECT_FALSE(next.OwnsField());
    EXPECT_EQ(first.SimpField(), next.SimpField());
    EXPECT_EQ(first.SimpField()->Type_(), asftNumpages);
    EXPECT_EQ(first.NextNotField(), p.GetItems(3));
    EXPECT_EQ(mill->Editor().PlainText(), u"p. 12.");
  }
}

TEST(ReadFields, TwoFieldsTwoOwners) {
  auto mill = Load(P(Field("w:instr=\"PAGE\"", R(T("1"))) + Field("w:instr=\"PAGE\"", R(T("2")))));
  const TZEQLogPara& p = Para(*mill);
  ASSERT_EQ(p.Count(), 2);
  EXPECT_TRUE(FieldRun(p, 0).OwnsField());
  EXPECT_TRUE(FieldRun(p, 1).OwnsField());
  EXPECT_NE(FieldRun(p, 0).SimpField(), FieldRun(p, 1).SimpField());
}

TEST(ReadFields, OnlyTrueLocks) {
  const std::pair<std::string, bool> cases[] = {{"w:fldLock=\"true\"", true},
                                                {"w:fldLock=\"1\"", false},
                                                {"w:fldLock=\"on\"", false},
                                                {"w:fldLock=\"false\"", false},
                                                {"", false}};
  for (const auto& [lock, locked] : cases) {
    auto mill = Load(P(Field("w:instr=\"PAGE\" " + lock, R(T("3")))));
    EXPECT_EQ(FieldRun(Para(*mill), 0).SimpField()->Locked, locked) << lock;
  }
}

// A field without a result keeps its field in one empty run: neither its
// instruction nor a placeholder reaches the text.
TEST(ReadFields, FieldWithoutRunsGivesOneEmptyOwnerRun) {
  const std::pair<std::string, TZEQSimpleFieldType> cases[] = {
      {" PAGE ", asftPage}, {"REF bm \\h", asftRef}, {"DATE", asftDate}, {"MYFIELD x", asftUnknown},
      {"= 2 + 3", asftFormula}};
  for (const auto& [instr, type] : cases) {
    auto mill = Load(P(R(T("a")) + Field("w:instr=\"" + instr + "\"", "") + R(T("b"))));
    const TZEQLogPara& p = Para(*mill);
    ASSERT_EQ(Kinds(p), (std::vector<TZEQCharRunType>{acrtText, acrtSimpleField, acrtText})) << instr;
    const TZEQCharRunSimpleField& run = FieldRun(p, 1);
    EXPECT_TRUE(run.OwnsField());
    EXPECT_EQ(run.RawText(), u"");
    EXPECT_EQ(run.SimpField()->Type_(), type) << instr;
    EXPECT_EQ(type == asftFormula, dynamic_cast<const TZEQFormulaField*>(run.SimpField()) != nullptr);
    EXPECT_EQ(mill->Editor().PlainText(), u"ab");
  }
}

// ---- plain text ------------------------------------------------------------------------

struct TTextCase {
  const char* name;
  std::string body;
  std::u16string text;
};

class LinkFieldText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(LinkFieldText, IsWhatAReaderSees) {
  auto mill = Load(GetParam().body);
  EXPECT_EQ(mill->Editor().PlainText(), GetParam().text);
  // The document frees its runs and fields once.
  mill->Clear();
  EXPECT_EQ(mill->Editor().PlainText(), u"");
}

INSTANTIATE_TEST_SUITE_P(
    Docx, LinkFieldText,
    ::testing::Values(
        TTextCase{"FieldInsideLink", P(Link("r:id=\"rId5\"", R(T("a")) + Field("w:instr=\"PAGE\"", R(T("4"))))),
                  u"a4"},
        TTextCase{"LinkInsideField", P(Field("w:instr=\"PAGE\"", R(T("a")) + Link("r:id=\"rId5\"", R(T("b"))))),
                  u"ab"},
        TTextCase{"TabOnlyField", P(Field("w:instr=\"PAGE\"", R("<w:tab/>"))), u"\t"},
        TTextCase{"ControlCharactersDropped", P(Link("r:id=\"rId5\"", R(T("a&#x1;b")))), u"ab"},
        TTextCase{"DeletedTextInsideLink",
                  P(Link("r:id=\"rId5\"", R(T("kept")) + "<w:del w:id=\"1\" w:author=\"x\"><w:r><w:delText>gone"
                                                         "</w:delText></w:r></w:del>")),
                  u"kept"},
        TTextCase{"ComplexFieldResultInsideLink",
                  P(Link("r:id=\"rId5\"", R("<w:fldChar w:fldCharType=\"begin\"/>") +
                                              R("<w:instrText> PAGE </w:instrText>") +
                                              R("<w:fldChar w:fldCharType=\"separate\"/>") + R(T("9")) +
                                              R("<w:fldChar w:fldCharType=\"end\"/>"))),
                  u"9"},
        TTextCase{"LinkAndFieldInsideFieldCode",
                  P(R("<w:fldChar w:fldCharType=\"begin\"/>") + Link("r:id=\"rId5\"", R(T("code"))) +
                    Field("w:instr=\"PAGE\"", "") + R("<w:fldChar w:fldCharType=\"separate\"/>") + R(T("res")) +
                    R("<w:fldChar w:fldCharType=\"end\"/>")),
                  u"res"},
        TTextCase{"SymInsideField", P(Field("w:instr=\"PAGE\"", R("<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/>"))),
                  u"\uF0B7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
