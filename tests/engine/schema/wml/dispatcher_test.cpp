// The dispatcher and the family rules, through a part document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wml_fixture.h"

namespace wmltest {
namespace {

using ::testing::ElementsAre;

std::vector<uint32_t> ParagraphIds(const TFx_Body* ABody) {
  std::vector<uint32_t> ids;
  if (ABody && ABody->FPQmtList)
    for (int i = 0; i < ABody->FPQmtList->Count(); ++i) ids.push_back(uint32_t(ABody->FPQmtList->GetItems(i)->FRsidR));
  return ids;
}

TEST(WmlDispatcher, WellFormedPartEndsAtTheRootWithAnEmptyStack) {
  TFixturePart part;
  part.LoadBody("<w:p w:rsidR=\"1\"><w:r><w:b/></w:r></w:p><w:p w:rsidR=\"2\"/><w:tbl><w:p/></w:tbl>");
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
  EXPECT_EQ(part.Reader()->Current(), part.Root());
  EXPECT_TRUE(part.Messages.empty());
  ASSERT_NE(part.Body(), nullptr);
  EXPECT_EQ(ParagraphIds(part.Body()), (std::vector<uint32_t>{1, 2}));
  TFx_P* p = part.Body()->FPQmtList->GetItems(0);
  EXPECT_EQ(p->Assigneds(), (TQmtAssigneds{xaRead}));
  ASSERT_EQ(CountOf(p->FRQmtList), 1);
  EXPECT_TRUE(p->FRQmtList->GetItems(0)->FEG_RPr->FB->IsOn());
  EXPECT_EQ(CountOf(part.Body()->FTblQmtList), 1);
}

TEST(WmlDispatcher, TextContentReachesTheElementAtItsStartTag) {
  TFixturePart part;
  part.LoadBody("<w:p><w:r><w:t xml:space=\"preserve\"> a&amp;b \xE4\xB8\xAD</w:t><w:t/><w:t>x<!-- c -->y</w:t></w:r></w:p>");
  TFx_R* r = part.Body()->FPQmtList->GetItems(0)->FRQmtList->GetItems(0);
  ASSERT_EQ(CountOf(r->FTQmtList), 3);
  EXPECT_EQ(r->FTQmtList->GetItems(0)->FText, u" a&b \u4E2D");
  EXPECT_EQ(r->FTQmtList->GetItems(0)->FSpace, u"preserve");
  EXPECT_TRUE(r->FTQmtList->GetItems(0)->Assigneds().Contains(xaContent));
  EXPECT_EQ(r->FTQmtList->GetItems(1)->FText, u"");
  EXPECT_EQ(r->FTQmtList->GetItems(2)->FText, u"xy");
}

TEST(WmlDispatcher, UnknownElementIsReportedOnceAndItsSubtreeSkipped) {
  TFixturePart part;
  part.LoadBody("<w:foo w:rsidR=\"7\"><w:p w:rsidR=\"8\"/><w:bar/></w:foo><w:p w:rsidR=\"9\"/>");
  EXPECT_THAT(part.Messages, ElementsAre("Row 0: Unknown Element \"foo\""));
  EXPECT_EQ(ParagraphIds(part.Body()), (std::vector<uint32_t>{9}));
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
}

TEST(WmlDispatcher, NamesAreConfirmedAfterTheHashAndNamespacesKeptApart) {
  struct TCase {
    const char* Xml;
    int Del, Ins, Tbl;
    const char* Report;
  } cases[] = {
      {"<w:bdo/>", 0, 0, 0, "Row 0: Unknown Element \"bdo\""},   // hash of "del"
      {"<m:sub/>", 0, 0, 0, "Row 0: Unknown Element \"sub\""},   // hash of "ins"
      {"<w:ink/>", 0, 0, 0, "Row 0: Unknown Element \"ink\""},   // hash of "tbl"
      {"<m:ins/>", 0, 0, 0, "Row 0: Unknown Element \"ins\""},   // other namespace
      {"<w:del/><w:ins/><w:tbl/>", 1, 1, 1, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TFixturePart part;
    part.LoadBody(c.Xml);
    EXPECT_EQ(CountOf(part.Body()->FDelQmtList), c.Del);
    EXPECT_EQ(CountOf(part.Body()->FInsQmtList), c.Ins);
    EXPECT_EQ(CountOf(part.Body()->FTblQmtList), c.Tbl);
    if (c.Report)
      EXPECT_THAT(part.Messages, ElementsAre(c.Report));
    else
      EXPECT_TRUE(part.Messages.empty());
  }
}

TEST(WmlDispatcher, ChildOfAnotherNamespaceIsTakenInItsOwn) {
  TFixturePart part;
  part.LoadBody("<m:oMath><w:p w:rsidR=\"5\"/></m:oMath><w:oMath/>");
  ASSERT_NE(part.Body()->FOMath, nullptr);
  EXPECT_EQ(ParagraphIds(part.Body()->FOMath.get()), (std::vector<uint32_t>{5}));
  EXPECT_THAT(part.Messages, ElementsAre("Row 0: Unknown Element \"oMath\""));
}

TEST(WmlDispatcher, AttributesAreFoundByLocalNameAndDeclarationsIgnored) {
  TFixturePart part;
  part.LoadBody(
      "<w:p xmlns:x=\"urn:x\" mc:Ignorable=\"w14\" w:rsidR=\"zz\" w14:paraId=\"1\" w:rsidRDefault=\"00AB12CD\" foo=\"x\">"
      "<w:r><w:sz w:foo=\"1\" w:val=\"24\"/></w:r></w:p>");
  TFx_P* p = part.Body()->FPQmtList->GetItems(0);
  EXPECT_EQ(p->FRsidRDefault, 0x00AB12CD);
  EXPECT_EQ(p->FRsidR, qmtZEQDOCX::kUnsetHex);
  EXPECT_EQ(p->FRQmtList->GetItems(0)->FEG_RPr->FSz->FVal, 24);
  EXPECT_THAT(part.Messages, ElementsAre("Row 0: Unknown Attribute \"rsidR=\"zz\"\"",
                                         "Row 0: Unknown Attribute \"paraId\"",
                                         "Row 0: Unknown Attribute \"foo\"",
                                         "Row 0: Unknown Attribute \"foo\""));
}

TEST(WmlDispatcher, NamespacesFollowTheDeclarationsInScope) {
  struct TCase {
    const char* Xml;
    std::vector<uint32_t> Paragraphs;
    size_t Reports;
  } cases[] = {
      // default namespace
      {"<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<body><p rsidR=\"4\"/></body></document>", {4}, 0},
      // strict namespace under another prefix
      {"<x:document xmlns:x=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><x:body><x:p x:rsidR=\"5\"/>"
       "</x:body></x:document>", {5}, 0},
      // w rebound to another namespace inside the body only
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
       "<w:p w:rsidR=\"1\"/><w:p xmlns:w=\"urn:other\" w:rsidR=\"2\"/><w:p w:rsidR=\"3\"/></w:body></w:document>",
       {1, 3}, 1},
      // an undeclared prefix without a convention
      {"<w:document><w:body><q:p/><w:p w:rsidR=\"6\"/></w:body></w:document>", {6}, 1},
      // an element without attributes reports the ones it is given
      {"<w:document><w:body w:foo=\"1\"/></w:document>", {}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TFixturePart part;
    part.LoadXml(c.Xml);
    EXPECT_EQ(ParagraphIds(part.Body()), c.Paragraphs);
    EXPECT_EQ(part.Messages.size(), c.Reports);
  }
}

TEST(WmlDispatcher, GroupListTakesOneNewGroupPerTag) {
  TFixturePart part;
  part.LoadBody(
      "<w:hyperlink r:id=\"rId5\" w:anchor=\"top\"><w:r/><w:zz><w:r/></w:zz><w:r><w:b/></w:r><w:p/></w:hyperlink>");
  TFx_Link* link = part.Body()->FHyperlinkQmtList->GetItems(0);
  EXPECT_EQ(link->FId, u"rId5");
  EXPECT_EQ(link->FAnchor, u"top");
  ASSERT_EQ(CountOf(link->FEG_Contents), 3);
  EXPECT_EQ(CountOf(link->FEG_Contents->GetItems(0)->FRQmtList), 1);
  EXPECT_NE(link->FEG_Contents->GetItems(1)->FRQmtList->GetItems(0)->FEG_RPr->FB, nullptr);
  EXPECT_EQ(CountOf(link->FEG_Contents->GetItems(2)->FPQmtList), 1);
  EXPECT_THAT(part.Messages, ElementsAre("Row 0: Unknown Element \"zz\""));
}

TEST(WmlDispatcher, RepeatedSingleChildReusesItsObject) {
  TFixturePart part;
  part.LoadBody("<w:p><w:r><w:b w:val=\"0\"/><w:color w:val=\"FF0000\"/><w:b/><w:color w:themeColor=\"text1\"/></w:r></w:p>");
  TFx_RPr* rpr = part.Body()->FPQmtList->GetItems(0)->FRQmtList->GetItems(0)->FEG_RPr.get();
  EXPECT_EQ(rpr->FB->FVal, stoo0);
  EXPECT_EQ(rpr->FColor->FVal.nVal, 1);
  EXPECT_EQ(rpr->FColor->FThemeColor, sttcText1);
}

TEST(WmlDispatcher, EnumerationsAreLookedUpPerTypeAndBadValuesReported) {
  struct TCase {
    const char* Xml;
    uint16_t Style;
    bool Reported;
  } cases[] = {
      {"<w:tbl w:style=\"CENTER\"/>", stjCenter, false},
      {"<w:tbl w:style=\"thaiDistribute\"/>", stjThaiDistribute, false},
      {"<w:tbl w:style=\"middle\"/>", qmtZEQDOCX::kUnsetEnum, true},
      {"<w:tbl w:style=\"pct5\"/>", qmtZEQDOCX::kUnsetEnum, true},  // a value of another type
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TFixturePart part;
    part.LoadBody(c.Xml);
    EXPECT_EQ(uint16_t(part.Body()->FTblQmtList->GetItems(0)->FStyle), c.Style);
    EXPECT_EQ(part.Messages.size(), c.Reported ? 1u : 0u);
  }
}

TEST(WmlDispatcher, DatesAreReadAsIso8601) {
  TFixturePart part;
  part.LoadBody(
      "<w:del w:id=\"3\" w:author=\"Ann\" w:date=\"2024-03-01T10:20:30Z\"/>"
      "<w:del w:id=\"x\" w:date=\"03/01/2024\"/>");
  zeq::TDateTime date = 0, time = 0;
  ASSERT_TRUE(zeq::TryEncodeDate(2024, 3, 1, date));
  ASSERT_TRUE(zeq::TryEncodeTime(10, 20, 30, 0, time));
  TFx_Change* first = part.Body()->FDelQmtList->GetItems(0);
  EXPECT_EQ(first->FId, 3);
  EXPECT_EQ(first->FAuthor, u"Ann");
  EXPECT_DOUBLE_EQ(first->FDate, zeq::CombineDateTime(date, time));
  TFx_Change* second = part.Body()->FDelQmtList->GetItems(1);
  EXPECT_EQ(second->FId, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(second->FDate, 0);
  EXPECT_EQ(part.Messages.size(), 2u);
}

TEST(WmlDispatcher, AlternateContentYieldsExactlyOneBranch) {
  struct TCase {
    const char* Name;
    const char* Xml;
    std::vector<uint32_t> Paragraphs;
  } cases[] = {
      {"unsupported choice",
       "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:p w:rsidR=\"1\"/></mc:Choice>"
       "<mc:Fallback><w:p w:rsidR=\"2\"/></mc:Fallback></mc:AlternateContent>",
       {2}},
      {"supported choice",
       "<mc:AlternateContent><mc:Choice Requires=\"m\"><w:p w:rsidR=\"1\"/></mc:Choice>"
       "<mc:Fallback><w:p w:rsidR=\"2\"/></mc:Fallback></mc:AlternateContent>",
       {1}},
      {"first supported of several",
       "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p w:rsidR=\"1\"/></mc:Choice>"
       "<mc:Choice Requires=\"w m\"><w:p w:rsidR=\"2\"/></mc:Choice><mc:Choice Requires=\"w\"><w:p w:rsidR=\"3\"/>"
       "</mc:Choice><mc:Fallback><w:p w:rsidR=\"4\"/></mc:Fallback></mc:AlternateContent>",
       {2}},
      {"choice without requirements",
       "<mc:AlternateContent><mc:Choice><w:p w:rsidR=\"1\"/></mc:Choice>"
       "<mc:Fallback><w:p w:rsidR=\"2\"/></mc:Fallback></mc:AlternateContent>",
       {2}},
      {"undeclared requirement",
       "<mc:AlternateContent><mc:Choice Requires=\"zz\"><w:p w:rsidR=\"1\"/></mc:Choice></mc:AlternateContent>"
       "<w:p w:rsidR=\"3\"/>",
       {3}},
      {"nested, then the parent's state again",
       "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:p w:rsidR=\"1\"/></mc:Choice><mc:Fallback>"
       "<w:p w:rsidR=\"2\"/><mc:AlternateContent><mc:Choice Requires=\"w\"><w:p w:rsidR=\"3\"/></mc:Choice>"
       "<mc:Fallback><w:p w:rsidR=\"4\"/></mc:Fallback></mc:AlternateContent><w:p w:rsidR=\"5\"/>"
       "</mc:Fallback></mc:AlternateContent><w:p w:rsidR=\"6\"/>",
       {2, 3, 5, 6}},
      {"other prefix",
       "<x:AlternateContent xmlns:x=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
       "<x:Choice Requires=\"wps\"><w:p w:rsidR=\"1\"/></x:Choice><x:Fallback><w:p w:rsidR=\"2\"/></x:Fallback>"
       "</x:AlternateContent>",
       {2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFixturePart part;
    part.LoadBody(c.Xml);
    EXPECT_EQ(ParagraphIds(part.Body()), c.Paragraphs);
    EXPECT_TRUE(part.Messages.empty());
    EXPECT_EQ(part.Reader()->StackDepth(), 0u);
  }
}

TEST(WmlDispatcher, AlternateContentInsideARunGoesToTheRun) {
  TFixturePart part;
  part.LoadBody(
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:b/></mc:Choice>"
      "<mc:Fallback><w:i/></mc:Fallback></mc:AlternateContent></w:r></w:p>");
  TFx_RPr* rpr = part.Body()->FPQmtList->GetItems(0)->FRQmtList->GetItems(0)->FEG_RPr.get();
  EXPECT_EQ(rpr->FB, nullptr);
  EXPECT_NE(rpr->FI, nullptr);
}

TEST(WmlDispatcher, PrefixModeIsRestoredAtEachEndTag) {
  TFixturePart part;
  part.LoadXml(
      "<w:probe xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape><v:textbox/></v:shape></w:probe><w:probe/>");
  ASSERT_NE(part.Root()->FProbe, nullptr);
  EXPECT_THAT(part.Root()->FProbe->Seen, ElementsAre("v:shape", "v:textbox"));
  EXPECT_THAT(part.Root()->Seen, ElementsAre("probe", "probe"));
  EXPECT_FALSE(part.Reader()->IncludeNamespace());
}

TEST(WmlDispatcher, NestingOverTheCapEndsTheLoadWithTheNestingError) {
  // Never dropped silently: the dispatcher's cap is the XML reader's, with its message.
  EXPECT_EQ(qmtZEQDOCX::TQMTReader::DefaultMaxElementDepth, zeq::Limits::MaxElementDepth);
  TFixturePart part;
  part.Reader()->SetMaxElementDepth(8);
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += "<w:tbl>";
  for (int i = 0; i < 20; ++i) deep += "</w:tbl>";
  try {
    part.LoadBody(deep + "<w:p w:rsidR=\"1\"/>");
    FAIL() << "no error";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "XML nesting over the depth limit");
  }
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
}

TEST(WmlDispatcher, DeepTreeIsClearedAndDestroyedWithoutRecursion) {
  // Far deeper than any stack could follow recursively.
  auto part = std::make_unique<TFixturePart>();
  part->LoadBody("<w:tbl/>");
  TFx_Tbl* t = part->Body()->FTblQmtList->GetItems(0);
  for (int i = 0; i < 1000000; ++i) t = static_cast<TFx_Tbl*>(qmtZEQDOCX::TakeItem(t->FTblQmtList, part.get()));
  TFx_Tbl* second = static_cast<TFx_Tbl*>(qmtZEQDOCX::TakeItem(part->Body()->FTblQmtList, part.get()));
  for (int i = 0; i < 1000000; ++i) second = static_cast<TFx_Tbl*>(qmtZEQDOCX::TakeItem(second->FTblQmtList, part.get()));
  part->Body()->FTblQmtList->GetItems(1)->Clear();
  EXPECT_EQ(part->Body()->FTblQmtList->GetItems(1)->FTblQmtList, nullptr);
  part.reset();
}

TEST(WmlDispatcher, TruncatedPartKeepsWhatWasReadAndTheNextLoadStartsAtTheRoot) {
  TFixturePart part;
  part.LoadXml("<w:document><w:body><w:p w:rsidR=\"1\"/><w:p w:rsidR=\"2\"><w:r>");
  EXPECT_EQ(ParagraphIds(part.Body()), (std::vector<uint32_t>{1, 2}));
  part.LoadBody("<w:p w:rsidR=\"3\"/>");
  EXPECT_EQ(ParagraphIds(part.Body()), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
}

}  // namespace
}  // namespace wmltest
