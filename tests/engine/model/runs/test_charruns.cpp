// Run list: builders, lookups, walks, split and combine.
#include <gtest/gtest.h>

#include "rundoc.h"

using runtest::Doc;
using runtest::RawTexts;

namespace {

using Texts = std::vector<std::u16string>;

TEST(CharRuns, FieldAndTableOfContentsBuilders) {
  Doc doc;
  TZEQCharRuns::ResetTOCCounter();
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* begin = runs.AddComplexField(u"1", u"PAGE");
  EXPECT_EQ(begin->Type_(), acrtFldChar);
  ASSERT_EQ(runs.Count(), 5);
  EXPECT_EQ(static_cast<TZEQCharRunInstrText*>(runs.GetItems(1))->InstrText, u" PAGE ");
  EXPECT_EQ(static_cast<TZEQCharRunFldChar*>(runs.GetItems(2))->FldCharType(), acrfctSeparate);
  EXPECT_EQ(static_cast<TZEQCharRunFldChar*>(runs.GetItems(4))->FldCharType(), acrfctEnd);

  TZEQCharRuns toc(&doc.Root);
  toc.BeginTOC(u"unused", u"\\o \"1-3\"");
  toc.AddTOCItem(u"One");
  toc.AddTOCItem(u"Two");
  toc.EndTOC();
  EXPECT_EQ(static_cast<TZEQCharRunInstrText*>(toc.GetItems(1))->InstrText, u" TOC \\o \"1-3\" ");
  TZEQCharRunInstrText* first = toc.FindInstrText(u" PAGEREF");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->InstrText, u" PAGEREF _Toc00000001 \\h ");
  EXPECT_EQ(first->InstrId(), u"_Toc00000001");
  EXPECT_EQ(static_cast<TZEQCharRunInstrText*>(toc.GetItems(13))->InstrText, u" PAGEREF _Toc00000002 \\h ");
  EXPECT_EQ(runtest::PlainText(toc), u"One\t0Two\t0");
  TZEQCharRuns::ResetTOCCounter();
  EXPECT_EQ(TZEQCharRuns::NextTOCName(), u"_Toc00000001");
  EXPECT_TRUE(runtest::PositionsConsistent(toc));
}

TEST(CharRuns, InsertBuildersKeepIndexesAndPositions) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"ab");
  runs.Add(u"cd");
  runs.InsertTab(1);
  runs.InsertMarker(3, 0);
  runs.InsertFootnoteRef(2);
  runs.InsertLinked(nullptr, 1);
  EXPECT_EQ(runs.FindMarker(3), runs.GetItems(0));
  EXPECT_EQ(runs.FindMarker(4), nullptr);
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
  TZEQCharRuns rest(&doc.Root);
  runs.Move(3, rest);
  EXPECT_EQ(runs.Count(), 3);
  EXPECT_EQ(rest.Count(), 3);
  EXPECT_THROW(runs.InsertTab(9), zeq::Exception);
}

TEST(CharRuns, MoveAndDetachHandOwnershipOver) {
  Doc doc;
  TZEQCharRuns src(&doc.Root), dst(&doc.Root);
  for (auto t : {u"a", u"bb", u"ccc", u"dddd"}) src.Add(t);
  dst.Add(u"x");
  src.Move(2, dst);
  EXPECT_EQ(RawTexts(src), (Texts{u"a", u"bb"}));
  EXPECT_EQ(RawTexts(dst), (Texts{u"x", u"ccc", u"dddd"}));
  EXPECT_EQ(dst.GetItems(2)->Parent(), &dst);
  EXPECT_TRUE(runtest::PositionsConsistent(dst));
  std::unique_ptr<TZEQCharRun> run = src.Detach(0);
  EXPECT_EQ(run->Index(), -1);
  EXPECT_EQ(src.GetItems(0)->StartPos(), 1);
  dst.Add(std::move(run));
  dst.Add(src);
  EXPECT_EQ(src.Count(), 0);
  EXPECT_EQ(RawTexts(dst), (Texts{u"x", u"ccc", u"dddd", u"a", u"bb"}));
  EXPECT_TRUE(runtest::PositionsConsistent(dst));
}

TEST(CharRuns, FindAbsoluteEdgeCases) {
  Doc doc;
  TZEQCharRuns empty(&doc.Root);
  EXPECT_EQ(empty.FindAbsolute(1, false), nullptr);

  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* lead = runs.Add();
  TZEQCharRun* abc = runs.Add(u"abc");
  TZEQCharRun* mark = runs.InsertLinked(nullptr, 2);  // zero length between
  TZEQCharRun* de = runs.Add(u"de");
  struct Case {
    int32_t CP;
    bool Exact;
    TZEQCharRun* Want;
  };
  for (const Case& c : {Case{1, false, lead}, Case{1, true, abc}, Case{3, false, abc}, Case{4, false, de},
                        Case{5, true, de}, Case{0, false, nullptr}, Case{-7, true, nullptr}, Case{6, false, de},
                        Case{1000, true, de}}) {
    EXPECT_EQ(runs.FindAbsolute(c.CP, c.Exact), c.Want) << c.CP << " " << c.Exact;
  }
  EXPECT_NE(mark, nullptr);

  // Past the end with a chain at the end: its last mark, when it is here.
  TZEQCharRunLinked* start = runs.AddLinked(nullptr, doc.Bookmarks.Add(u"b"), acrltBookmark);
  TZEQCharRunLinked* end = start->AddNext(nullptr, runs);
  EXPECT_EQ(runs.FindAbsolute(6, false), end);
  TZEQCharRuns next(&doc.Root);
  TZEQCharRunLinked* open = runs.AddLinked(nullptr, doc.Bookmarks.Add(u"c"), acrltBookmark);
  open->AddNext(nullptr, next);
  EXPECT_EQ(runs.FindAbsolute(6, false), open);  // never another paragraph's run
}

TEST(CharRuns, SplitCases) {
  Doc doc;
  struct Case {
    int32_t CP;
    const char* Error;
    std::u16string Head, Tail;
  };
  for (const Case& c : {Case{4, nullptr, u"abc", u"def"}, Case{1, nullptr, u"", u"abcdef"},
                        Case{6, nullptr, u"abcde", u"f"}, Case{7, "Invalid pos in Split", u"", u""},
                        Case{0, "Invalid pos in Split", u"", u""}}) {
    TZEQCharRuns runs(&doc.Root);
    TZEQCHPX caps(doc.Styles.MasterCHP());
    caps.SetAllCaps(true);
    TZEQCharRun* run = runs.Add(u"abcdef", &caps);
    if (c.Error) {
      try {
        runs.Split(run, c.CP);
        ADD_FAILURE() << c.CP;
      } catch (const zeq::Exception& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
      continue;
    }
    std::unique_ptr<TZEQCharRun> tail = runs.Split(run, c.CP);
    EXPECT_EQ(run->RawText(), c.Head);  // stored case kept
    EXPECT_EQ(tail->RawText(), c.Tail);
    EXPECT_EQ(tail->Index(), -1);
    ASSERT_NE(tail->CHPX(), nullptr);
    EXPECT_TRUE(tail->CHPX()->AllCaps());
  }
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* tab = runs.AddTab();
  EXPECT_THROW(
      {
        try {
          runs.Split(tab, 1);
        } catch (const zeq::Exception& e) {
          EXPECT_STREQ(e.what(), "Char run is atom");
          throw;
        }
      },
      zeq::Exception);
  TZEQCharRun* text = runs.Add(u"xy");
  TZEQCharRun* inserted = runs.SplitAndInsert(text, 4);  // at the end: an empty copy
  EXPECT_EQ(RawTexts(runs), (Texts{u"\t", u"xy", u""}));
  EXPECT_EQ(inserted->Index(), 2);
  runs.SplitAndInsert(text, 3);
  EXPECT_EQ(RawTexts(runs), (Texts{u"\t", u"x", u"y", u""}));
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
}

TEST(CharRuns, SplitAllAtCharCutsAfterEachOccurrence) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"a\rb\rc");
  runs.AddTab();
  runs.Add(u"d\r");
  runs.SplitAllAtChar(u'\r');
  EXPECT_EQ(RawTexts(runs), (Texts{u"a\r", u"b\r", u"c", u"\t", u"d\r"}));
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
}

// A run description for the combine table: text, kind and formatting.
struct R {
  std::u16string Text;
  enum { Text_, Link, Link2, Mark, RevEdit, RevFile } Kind = Text_;
  int Fmt = 0;  // 0 none, 1 bold, 2 italic, 3 all caps
  bool Open = false;  // read-only flag cleared
};

struct CombineCase {
  const char* Name;
  std::vector<R> In;
  Texts Whole;   // Combine / Combine2 over the paragraph
  Texts AtEdit;  // Combine (0, count - 1)
};

void Build(Doc& ADoc, TZEQCharRuns& ARuns, const std::vector<R>& AIn, TZEQHyperlink* ALink, TZEQHyperlink* ALink2) {
  for (const R& r : AIn) {
    TZEQCHPX props(ADoc.Styles.MasterCHP());
    if (r.Fmt == 1) props.SetBold(true);
    if (r.Fmt == 2) props.SetItalic(true);
    if (r.Fmt == 3) props.SetAllCaps(true);
    TZEQCharRun* run = nullptr;
    switch (r.Kind) {
      case R::Link:
      case R::Link2:
        run = ARuns.AddHyperlink(&props, r.Kind == R::Link2 ? ALink2 : ALink);
        run->SetRawText(r.Text);
        break;
      case R::Mark:
        run = ARuns.AddLinked(&props, ADoc.Bookmarks.Add(u"m"), acrltBookmark);
        break;
      default:
        run = ARuns.Add(r.Text, &props);
        if (r.Kind != R::Text_) {
          auto rev = std::make_unique<TZEQRevisionData>();
          rev->Id = r.Kind == R::RevEdit ? -1 : 5;
          rev->RevType = artInsert;
          run->AddRevision(std::move(rev));
        }
    }
    if (r.Open) run->SetReadOnly(false);
  }
}

TEST(CharRuns, CombineCases) {
  const std::vector<CombineCase> cases = {
      {"bold, bold, empty, italic",
       {{u"ab", R::Text_, 1}, {u"cd", R::Text_, 1}, {u""}, {u"ef", R::Text_, 2}},
       {u"abcd", u"ef"},
       {u"abcd", u"ef"}},
      {"all caps keeps stored case", {{u"ab", R::Text_, 3}, {u"cd", R::Text_, 3}}, {u"abcd"}, {u"abcd"}},
      {"text and hyperlink stay apart", {{u"a"}, {u"b", R::Link}}, {u"a", u"b"}, {u"a", u"b"}},
      {"runs of two different hyperlinks stay apart", {{u"a", R::Link}, {u"b", R::Link2}}, {u"a", u"b"}, {u"a", u"b"}},
      {"runs of one hyperlink merge", {{u"a", R::Link}, {u"b", R::Link}, {u"c", R::Link2}}, {u"ab", u"c"},
       {u"ab", u"c"}},
      {"bookmark mark between", {{u"a"}, {u"", R::Mark}, {u"b"}}, {u"a", u"", u"b"}, {u"a", u"", u"b"}},
      {"edit revisions merge only over the paragraph",
       {{u"a", R::RevEdit}, {u"b", R::RevEdit}},
       {u"ab"},
       {u"a", u"b"}},
      {"file revisions never merge", {{u"a", R::RevFile}, {u"b", R::RevFile}}, {u"a", u"b"}, {u"a", u"b"}},
      {"different flags stay apart", {{u"a"}, {u"b", R::Text_, 0, true}}, {u"a", u"b"}, {u"a", u"b"}},
      {"trailing empty run", {{u"a", R::Text_, 1}, {u""}}, {u"a"}, {u"a", u""}},
      {"only empty runs leave one", {{u""}, {u""}, {u""}}, {u""}, {u""}},
      {"many pieces", {{u"a"}, {u"b"}, {u"c"}, {u"d"}, {u"e"}}, {u"abcde"}, {u"abcde"}},
  };
  for (bool protect : {false, true}) {
    for (const CombineCase& c : cases) {
      for (bool whole : {true, false}) {
        SCOPED_TRACE(std::string(c.Name) + (whole ? " whole" : " at edit") + (protect ? " protected" : ""));
        Doc doc;
        doc.Protect(protect);
        TZEQHyperlink* l1 = doc.Links.Add(u"http://1", ahtURL);
        TZEQHyperlink* l2 = doc.Links.Add(u"http://2", ahtURL);
        TZEQCharRuns runs(&doc.Root);
        Build(doc, runs, c.In, l1, l2);
        const std::u16string before = runtest::PlainText(runs);
        if (whole) runs.Combine();
        else runs.Combine(0, runs.Count() - 1);
        EXPECT_EQ(RawTexts(runs), whole ? c.Whole : c.AtEdit);
        EXPECT_EQ(runtest::PlainText(runs), before);
        EXPECT_TRUE(runtest::PositionsConsistent(runs));
      }
    }
  }
}

TEST(CharRuns, CombineAroundRunsTakesTheirNeighbours) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  for (auto t : {u"a", u"b", u"c", u"d", u"e", u"f"}) runs.Add(t);
  runs.Combine(runs.GetItems(2), runs.GetItems(3));
  EXPECT_EQ(RawTexts(runs), (Texts{u"a", u"bcde", u"f"}));
  TZEQCharRun* tab = runs.InsertTab(1);
  runs.Combine(tab, nullptr);  // an atom: nothing
  EXPECT_EQ(runs.Count(), 4);
  runs.Combine(nullptr, nullptr);
  EXPECT_EQ(runs.Count(), 4);
}

TEST(CharRuns, DeleteLinkedAndContent) {
  Doc doc;
  TZEQComments comments;
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"before");
  auto comment = std::make_unique<TZEQComment>();
  comments.Add(comment.get());
  TZEQCharRunLinked* start = runs.AddLinked(nullptr, std::move(comment), acrltComment);
  runs.Add(u"inside");
  start->AddNext(nullptr, runs);
  runs.Add(u"after");
  EXPECT_THROW(runs.DeleteLinkedAndContent(0), zeq::Exception);
  EXPECT_EQ(comments.Count(), 1);
  runs.DeleteLinkedAndContent(3);
  EXPECT_EQ(RawTexts(runs), (Texts{u"before", u"after"}));
  EXPECT_EQ(comments.Count(), 0);  // the comment died with its marks

  int deleteEvents = 0;
  runs.OnDeleteCR = [&](void*) { ++deleteEvents; };
  TZEQCharRunLinked* b = runs.AddLinked(nullptr, doc.Bookmarks.Add(u"x"), acrltBookmark);
  b->AddNext(nullptr, runs);
  runs._DeleteLinked(2);
  EXPECT_EQ(deleteEvents, 2);
  EXPECT_EQ(RawTexts(runs), (Texts{u"before", u"after"}));
  EXPECT_THROW(runs._DeleteLinked(0), zeq::Exception);
}

TEST(CharRuns, EventsFireForChangesAndDeletions) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  int dirty = 0;
  std::vector<TZEQCharRun*> deleted;
  runs.OnDirtyCR = [&](void* s) {
    EXPECT_EQ(s, &runs);
    ++dirty;
  };
  runs.OnChange = [&](TZEQCharRun* r, TZEQCharRunChange c) {
    EXPECT_EQ(c, acrcDeleted);
    deleted.push_back(r);
  };
  TZEQCharRun* a = runs.Add(u"a");
  EXPECT_GT(dirty, 0);
  const int before = dirty;
  a->SetText(u"b");
  EXPECT_GT(dirty, before);
  runs.Delete(0);
  EXPECT_EQ(deleted, std::vector<TZEQCharRun*>{a});
}

TEST(CharRuns, CharacterWalksAndWordBoundaries) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"one tw");
  runs.Add(u"o, ");
  TZEQCharRun* last = runs.Add(u"  three");
  // "one two,   three": positions 1..16
  int32_t p = 6;
  TZEQCharRun* cr = runs.GetItems(0);
  EXPECT_EQ(runs.FindBeginningOfWord(p, cr), runs.GetItems(0));
  EXPECT_EQ(p, 5);
  p = 5;
  EXPECT_EQ(runs.FindEndOfWord(p, cr), runs.GetItems(1));
  EXPECT_EQ(p, 8);  // on the comma
  p = 4;
  EXPECT_EQ(runs.FindEndOfWord(p, cr), nullptr);  // a separator
  p = 12;
  EXPECT_EQ(runs.FindEndOfWord(p, last), last);
  EXPECT_EQ(p, runs.EndOfParaPos());
  p = 12;
  EXPECT_EQ(runs.FindBeginningOfWord(p, last), last);
  EXPECT_EQ(p, 12);
  p = 8;
  cr = runs.GetItems(1);
  EXPECT_EQ(runs.SkipSpaces(p, cr), last);
  EXPECT_EQ(p, 11);
  EXPECT_TRUE(runs.IsSplitWordNext(runs.GetItems(0)));
  EXPECT_TRUE(runs.IsSplitWordPrev(runs.GetItems(1)));
  EXPECT_FALSE(runs.IsSplitWordPrev(last));
  EXPECT_FALSE(runs.IsSplitWordNext(last));
  char16_t c = 0;
  cr = last;
  p = runs.EndOfParaPos();
  EXPECT_FALSE(runs.NextChar(cr, p, c));
  cr = runs.GetItems(0);
  p = 1;
  EXPECT_FALSE(runs.PrevChar(cr, p, c));
  int32_t q = 1;
  EXPECT_TRUE(runs.GetItems(0)->ScanCharNext(q));
  EXPECT_EQ(q, 5);
}

TEST(CharRuns, HyperlinkTaggingAndLookups) {
  Doc doc;
  TZEQHyperlink* link = doc.Links.Add(u"http://h", ahtURL);
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"t");
  auto* h1 = runs.AddHyperlink(nullptr, link);
  auto* h2 = runs.AddHyperlink(nullptr, link);
  auto* h3 = runs.AddHyperlink(nullptr, link);
  h1->TagFirstLast();
  EXPECT_TRUE(h1->HLinkFirst());
  EXPECT_FALSE(h1->HLinkLast());
  EXPECT_FALSE(h2->HLinkLast());
  EXPECT_TRUE(h3->HLinkLast());
  runs.AddFootnoteRef();
  TZEQCharRunFootnote* end = runs.AddEndnote();
  EXPECT_EQ(runs.FindFootnoteEndnote(true), end);
  EXPECT_EQ(runs.FindFootnoteEndnote(false), nullptr);
  EXPECT_EQ(runs.TextLength(), 1 + 0 + 1 + 1);
}

TEST(CharRuns, PositionsCatchUpWhenUpdatingEnds) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  runs.SetUpdating(true);
  TZEQCharRun* a = runs.Add(u"a");
  runs.Add(u"bb");
  runs.Insert(0, nullptr)->SetRawText(u"xx");
  a->SetRawText(u"aaaa");
  runs.AddTab();
  runs.ForceDelete(2);
  runs.SetUpdating(false);
  EXPECT_EQ(RawTexts(runs), (Texts{u"xx", u"aaaa", u"\t"}));
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
  EXPECT_EQ(runs.EndOfParaPos(), 8);
}

}  // namespace
