// Paragraph content: the group chain, tracked changes with their order lists,
// hyperlinks, smart tags, custom XML, direction containers, markers, ruby.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace wmlruntest {
namespace {

// AIndex counts the paragraph's content children, not its runs: w:pPr is kept apart in FPPr and
// takes no index, while a hyperlink with several runs takes one.
const TEG_PContent* Item(const TRx_P* AP, int AIndex) { return AP->FEG_PContents->GetItems(AIndex); }
// Both group pointers are dereferenced unchecked, so this suits only items made for a run-level
// element such as a tracked change, a marker or a permission start. For an item holding a w:bdo
// the inner group is null.
const TEG_RunLevelElts& LevelOf(const TEG_PContent* AItem) {
  return *AItem->FEG_ContentRunContent->FEG_RunLevelElts;
}
// The paragraph-content items of a container, one word each: its runs, or
// "link(...)" for a hyperlink, "?" for anything else.
template <class L>
std::string DescribeContents(const std::unique_ptr<L>& AList) {
  // The separator tells items from runs: " | " stands between two items, while runs sharing one
  // item's list are joined by DescribeRuns with a blank. So "a | b" is two items and "a b" is one
  // item with two runs.
  std::string s;
  for (int i = 0; i < CountOf(AList); ++i) {
    const TEG_PContent* item = AList->GetItems(i);
    if (i) s += " | ";
    // A hyperlink is described by recursion into its own content list, so its two runs show as
    // "link(b | c)" and nested links would nest in the word.
    if (item->FHyperlink)
      s += "link(" + DescribeContents(item->FHyperlink->FEG_PContents) + ")";
    else if (RunsOf(item))
      s += DescribeRuns(RunsOf(item));
    else
      s += "?";
  }
  return s;
}

TEST(WmlContent, ParagraphGivesEachChildItsOwnItemInOrder) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>a</w:t></w:r>"
      "<w:hyperlink r:id=\"rId5\" w:history=\"1\"><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:hyperlink>"
      "<w:r><w:t>d</w:t></w:r>");
  ASSERT_NE(p->FPPr, nullptr);
  EXPECT_EQ(DescribeContents(p->FEG_PContents), "a | link(b | c) | d");
  // Index 1 is the hyperlink: the run "a" is item 0 and the paragraph properties are not counted.
  const TCT_Hyperlink* link = Item(p, 1)->FHyperlink.get();
  EXPECT_EQ(link->FR_Id, u"rId5");
  EXPECT_EQ(link->FHistory, stoo1);
  EXPECT_TRUE(part.Messages.empty());
}

TEST(WmlContent, TrackedChangesRecordEveryContentObjectInOrder) {
  struct Case {
    const char* Content;
    const char* Order;
  };
  // In the expected words a star marks a further piece of a run that was split: one w:r with text,
  // tab and text gives "a *tab *b", three objects in the order list. "del:" marks deleted text,
  // and "?" stands for an object with no word of its own, here bookmarks, the sdt and the proofing
  // mark.
  const Case cases[] = {
      {"<w:ins w:id=\"5\" w:author=\"A\" w:date=\"2020-01-02T03:04:05Z\"><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:ins>",
       "ins(a *tab *b)"},
      {"<w:del><w:r><w:delText>x</w:delText></w:r><w:ins><w:r><w:t>y</w:t></w:r></w:ins><w:r><w:t>z</w:t></w:r></w:del>",
       "del(del:x ins(y) z)"},
      {"<w:moveFrom><w:r><w:t>m</w:t></w:r></w:moveFrom><w:moveTo><w:r><w:t>m</w:t></w:r></w:moveTo>",
       "moveFrom(m) moveTo(m)"},
      {"<w:ins><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
       "<w:sdt><w:sdtContent><w:r><w:t>s</w:t></w:r></w:sdtContent></w:sdt><w:proofErr w:type=\"spellStart\"/></w:ins>",
       "ins(? a ? ? ?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    TRunPart part;
    TRx_P* p = part.LoadParagraph(c.Content);
    // Each top-level change sits in its own paragraph item, so the changes are gathered over all
    // items first. With w:moveFrom in item 0 and w:moveTo in item 1, the walk gives them in
    // document order.
    std::vector<qmtZEQCommon::TQMTBase*> top;
    for (int i = 0; i < CountOf(p->FEG_PContents); ++i) {
      const TEG_RunLevelElts& l = LevelOf(Item(p, i));
      // A list exists only for a kind of change that was read, hence the null check in the inner
      // loop. Within one item the kinds are taken in this fixed order, not in document order.
      for (const auto* list : {l.FInsQmtList.get(), l.FDelQmtList.get(), l.FMoveFromQmtList.get(), l.FMoveToQmtList.get()})
        for (int k = 0; list && k < list->Count(); ++k) top.push_back(list->GetItems(k));
    }
    EXPECT_EQ(DescribeOrder(top), c.Order);
    // The streamed front() is evaluated only when the expectation fails, that is when there is a
    // message, so an empty list is never asked for its first element.
    EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  }
}

TEST(WmlContent, ChangeKeepsItsAttributesAndClearEmptiesItsOrderList) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:ins w:id=\"5\" w:author=\"A\" w:date=\"2020-01-02T03:04:05Z\"><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:ins>"
      "<w:ins w:id=\"abc\"/>");
  TCT_RunTrackChange* c = LevelOf(Item(p, 0)).FInsQmtList->GetItems(0);
  EXPECT_EQ(c->FType, ctrtctIns);
  EXPECT_EQ(c->FId, 5);
  EXPECT_EQ(c->FAuthor, u"A");
  EXPECT_NE(c->FDate, 0);
  EXPECT_EQ(DescribeRuns(c->FEG_ContentRunContent->FRuns.get()), "a b");
  EXPECT_EQ(DescribeOrder(c->FOrder), "a b");
  // An id that is no number leaves FId at 0 and is reported as the attribute with its value; the
  // change itself is still kept.
  EXPECT_EQ(LevelOf(Item(p, 1)).FInsQmtList->GetItems(0)->FId, 0);
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"id=\"abc\""}));
  // a run outside a change is in no order list
  EXPECT_EQ(c->FEG_ContentRunContent->FRuns->FOrder, &c->FOrder);
  // Clear must empty the order list together with the runs, or the list would go on naming objects
  // the change no longer holds. The content group stays and still points at the same order list,
  // so content added later is recorded there again.
  c->Clear();
  EXPECT_TRUE(c->FOrder.empty());
  EXPECT_EQ(c->FEG_ContentRunContent->FRuns, nullptr);
  EXPECT_EQ(c->FEG_ContentRunContent->FOrder, &c->FOrder);
}

TEST(WmlContent, ContainersHoldOrderedParagraphContent) {
  struct Case {
    const char* Content;
    const char* Inner;
  };
  const Case cases[] = {
      {"<w:smartTag w:uri=\"u\" w:element=\"place\"><w:smartTagPr><w:attr w:name=\"n\" w:val=\"1\"/><w:attr w:name=\"m\"/>"
       "</w:smartTagPr><w:r><w:t>A</w:t></w:r><w:hyperlink w:anchor=\"x\"><w:r><w:t>B</w:t></w:r></w:hyperlink>"
       "<w:r><w:t>C</w:t></w:r></w:smartTag>",
       "A | link(B) | C"},
      {"<w:customXml w:element=\"e\"><w:customXmlPr><w:attr w:name=\"n\"/></w:customXmlPr><w:r><w:t>A</w:t></w:r>"
       "<w:hyperlink><w:r><w:t>B</w:t></w:r></w:hyperlink><w:r><w:t>C</w:t></w:r></w:customXml>",
       "A | link(B) | C"},
      {"<w:dir w:val=\"rtl\"><w:r><w:t>A</w:t></w:r><w:bdo w:val=\"ltr\"><w:r><w:t>B</w:t></w:r></w:bdo></w:dir>", "A | ?"},
      {"<w:bdo w:val=\"rtl\"><w:r><w:t>A</w:t></w:r><w:r><w:t>B</w:t></w:r></w:bdo>", "A | B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    TRunPart part;
    TRx_P* p = part.LoadParagraph(c.Content);
    // Everything below reads item 0 alone, so the container must have become exactly one item,
    // with its content inside it.
    ASSERT_EQ(CountOf(p->FEG_PContents), 1);
    const TEG_ContentRunContent& g = *Item(p, 0)->FEG_ContentRunContent;
    // The group holds a list only for the kind of container read, so the list that is not null
    // tells which case this is.
    if (g.FSmartTagQmtList) {
      const TCT_SmartTagRun* tag = g.FSmartTagQmtList->GetItems(0);
      EXPECT_EQ(tag->FElement, u"place");
      // An attribute without a value counts too: the second w:attr has only a name.
      EXPECT_EQ(CountOf(tag->FSmartTagPr->FAttrQmtList), 2);
      EXPECT_EQ(DescribeContents(tag->FEG_PContents), c.Inner);
    } else if (g.FCustomXmlQmtList) {
      const TCT_CustomXmlRun* x = g.FCustomXmlQmtList->GetItems(0);
      EXPECT_EQ(x->FElement, u"e");
      EXPECT_EQ(CountOf(x->FCustomXmlPr->FAttrQmtList), 1);
      EXPECT_EQ(DescribeContents(x->FEG_PContents), c.Inner);
    } else if (g.FDirQmtList) {
      const TCT_DirContentRun* d = g.FDirQmtList->GetItems(0);
      EXPECT_EQ(d->FVal, stdirRtl);
      EXPECT_EQ(DescribeContents(d->FEG_PContents), c.Inner);
      // DescribeContents shows the nested w:bdo only as "?", so it is reached here by its index,
      // 1, after the run "A".
      const TEG_ContentRunContent& inner = *d->FEG_PContents->GetItems(1)->FEG_ContentRunContent;
      ASSERT_EQ(CountOf(inner.FBdoQmtList), 1);
      EXPECT_EQ(DescribeContents(inner.FBdoQmtList->GetItems(0)->FEG_PContents), "B");
    } else {
      ASSERT_EQ(CountOf(g.FBdoQmtList), 1);
      // w:bdo is no w:del: the run-level group is only made for a tag it takes
      EXPECT_EQ(Item(p, 0)->FEG_ContentRunContent->FEG_RunLevelElts, nullptr);
      EXPECT_EQ(DescribeContents(g.FBdoQmtList->GetItems(0)->FEG_PContents), c.Inner);
    }
    EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  }
}

TEST(WmlContent, MarkersKeepEveryMarkerAndTheirAttributes) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"x\"/>"
      "<w:commentRangeEnd w:id=\"2\"/><w:permStart w:id=\"p1\" w:edGrp=\"everyone\"/>"
      "<w:smartTag><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:bookmarkStart w:id=\"2\" w:name=\"b\"/></w:smartTag>");
  ASSERT_EQ(CountOf(p->FEG_PContents), 5);
  const TEG_RangeMarkupElements& m0 = *LevelOf(Item(p, 0)).FEG_RangeMarkupElements;
  const TCT_Bookmark* b = m0.FBookmarkStartQmtList->GetItems(0);
  EXPECT_EQ(b->FId, 0);
  EXPECT_EQ(b->FName, u"_GoBack");
  // Columns that are not given read as -1, which keeps them apart from a real column 0.
  EXPECT_EQ(b->FColFirst, -1);
  EXPECT_EQ(b->FColLast, -1);
  EXPECT_TRUE(m0.IsBegin());
  // The unreadable id "x" also gives 0, the same value as the real id of the first bookmark; only
  // the message at the end tells the two apart.
  EXPECT_EQ(LevelOf(Item(p, 1)).FEG_RangeMarkupElements->FBookmarkEndQmtList->GetItems(0)->FId, 0);
  EXPECT_FALSE(LevelOf(Item(p, 2)).FEG_RangeMarkupElements->IsBegin());
  const TCT_PermStart* perm = LevelOf(Item(p, 3)).FPermStartQmtList->GetItems(0);
  // A permission's id is kept as text, so "p1" is valid here and causes no message, unlike a
  // bookmark's id.
  EXPECT_EQ(perm->FId, u"p1");
  EXPECT_EQ(perm->FEdGrp, stegEveryone);
  // inside one container both markers of a kind stay
  const TCT_SmartTagRun* tag = Item(p, 4)->FEG_ContentRunContent->FSmartTagQmtList->GetItems(0);
  // Two markers of the same kind side by side become two items; the second neither replaces the
  // first nor joins its list.
  ASSERT_EQ(CountOf(tag->FEG_PContents), 2);
  EXPECT_EQ(LevelOf(tag->FEG_PContents->GetItems(1)).FEG_RangeMarkupElements->FBookmarkStartQmtList->GetItems(0)->FName,
            u"b");
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"id=\"x\""}));
}

TEST(WmlContent, UnknownParagraphContentIsReportedOnceAndSkipped) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<m:oMath><m:r><m:t>x</m:t></m:r><w:ins/></m:oMath><w:r><w:t>a</w:t></w:r>"
      "<w:hyperlink><w:foo/><w:r><w:t>b</w:t></w:r></w:hyperlink>");
  // Skipped elements leave no item behind, neither in the paragraph nor in the hyperlink, and
  // reading goes on with the next sibling.
  EXPECT_EQ(DescribeContents(p->FEG_PContents), "a | link(b)");
  // Only the outermost unknown element is named: the m:r, m:t and even the known w:ins inside
  // oMath are passed over with it.
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"oMath", "foo"}));
  // An empty stack shows that the skipped subtrees were left at their matching end tags.
  EXPECT_EQ(part.Reader()->StackDepth(), 0u);
}

TEST(WmlContent, RubyHoldsPropertiesTextAndBase) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"center\"/><w:hps w:val=\"10\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr>"
      "<w:rt><w:r><w:t>\xE3\x81\x8B</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>\xE6\xBC\xA2</w:t></w:r>"
      "<w:bookmarkStart w:id=\"1\"/></w:rubyBase></w:ruby></w:r>");
  // The ruby is inner content of the outer run, so the way to it leads through that run's first
  // content entry, not through a paragraph item of its own.
  const TCT_Ruby* ruby = RunsOf(Item(p, 0))->GetItems(0)->FEG_RunInnerContents->GetItems(0)->FRuby.get();
  ASSERT_NE(ruby, nullptr);
  EXPECT_EQ(ruby->FRubyPr->FRubyAlign->FVal, straCenter);
  EXPECT_EQ(ruby->FRubyPr->FHps->FVal, 10);
  EXPECT_EQ(ruby->FRubyPr->FLid->FVal.Val2, u"ja-JP");
  EXPECT_EQ(DescribeRuns(ruby->FRt->FEG_RubyContent->FRQmtList.get()), "\xE3\x81\x8B");
  EXPECT_EQ(DescribeRuns(ruby->FRubyBase->FEG_RubyContent->FRQmtList.get()), "\xE6\xBC\xA2");
  // A marker beside the run in w:rubyBase goes to the run-level group of the same content, so it
  // does not show among the runs described above.
  EXPECT_EQ(CountOf(ruby->FRubyBase->FEG_RubyContent->FEG_RunLevelElts->FEG_RangeMarkupElements->FBookmarkStartQmtList), 1);
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

TEST(WmlContent, DeepNestingIsReadWholeUpToTheCapAndRefusedBeyond) {
  // changes, hyperlinks and smart tags inside one another: under the cap the
  // whole tree is built (and freed without recursion); over it the load ends
  // with the nesting error
  std::string open, close;
  // Levels 0, 1, 2 open a hyperlink, an ins and a smartTag, then the cycle starts again. End tags
  // are put in front of the earlier ones, so they close in reverse order.
  for (int i = 0; i < 1000; ++i) {
    const char* tag = i % 3 == 0 ? "hyperlink" : i % 3 == 1 ? "ins" : "smartTag";
    open += std::string("<w:") + tag + "><w:r><w:t>x</w:t></w:r>";
    close = std::string("</w:") + tag + ">" + close;
  }
  // A cap of 0 means the reader's own limit is left alone, which has to admit these 1000 levels;
  // 500 is passed halfway down.
  for (uint32_t cap : {0u, 500u}) {
    TRunPart part;
    if (cap) part.Reader()->SetMaxElementDepth(cap);
    if (cap) {
      EXPECT_THROW(part.LoadParagraph(open + close), zeq::Exception);
    } else {
      TRx_P* p = part.LoadParagraph(open + close);
      ASSERT_NE(p, nullptr);
      // All the nesting hangs under the outermost hyperlink, so the paragraph itself has a single
      // item.
      EXPECT_EQ(CountOf(p->FEG_PContents), 1);
      EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
    }
    // This holds for both caps: a load ended by the exception must leave the reader's stack empty
    // as well.
    EXPECT_EQ(part.Reader()->StackDepth(), 0u);
  }
}

}  // namespace
}  // namespace wmlruntest
