// Character runs: kinds, texts, case display, positions, protection, linked
// chains, copies.
#include <gtest/gtest.h>

#include <functional>

#include "rundoc.h"

using runtest::Doc;

namespace {

// One row of the kind table. Build appends a single run to the list it is given and returns it.
// Text is what the run shows, placeholders included, and Plain is what it gives as plain text, so
// a graphic has "\b" in the first and nothing in the second.
struct KindCase {
  const char* Name;
  std::function<TZEQCharRun*(TZEQCharRuns&)> Build;
  TZEQCharRunType Type;
  std::u16string Text;
  std::u16string Plain;
  int32_t Len;
};

TEST(CharRun, EachKindGivesItsTextPlainTextAndLength) {
  // The document is declared before the run lists in these tests, so it is destroyed after them.
  // Runs reach its registries through Root, even while they are being destroyed.
  Doc doc;
  auto field = std::shared_ptr<TZEQSimpleField>(CreateFieldFromInstr(u"REF x"));
  TZEQHyperlink* link = doc.Links.Add(u"http://a.b", ahtURL);
  const std::vector<KindCase> cases = {
      {"text", [](TZEQCharRuns& r) { return r.Add(u"abc"); }, acrtText, u"abc", u"abc", 3},
      {"tab", [](TZEQCharRuns& r) { return r.AddTab(); }, acrtTab, u"\t", u"\t", 1},
      {"line break", [](TZEQCharRuns& r) { return r.AddBreak(acrbtLineBreak); }, acrtBreak, std::u16string(1, u'\0'),
       u"\r\n", 1},
      {"page break", [](TZEQCharRuns& r) { return r.AddBreak(acrbtPageBreak); }, acrtBreak, std::u16string(1, u'\0'),
       u"\r\n", 1},
      {"column break", [](TZEQCharRuns& r) { return r.AddBreak(acrbtColumn); }, acrtBreak, std::u16string(1, u'\0'),
       u"\r\n", 1},
      {"marker", [](TZEQCharRuns& r) { return r.AddMarker(7); }, acrtBreak, std::u16string(1, u'\0'), u"", 1},
      {"separator", [](TZEQCharRuns& r) { return r.AddBreak(acrbtSeparator); }, acrtBreak, std::u16string(1, u'\0'),
       u"", 1},
      {"graphic", [](TZEQCharRuns& r) { return r.AddGraphic(std::unique_ptr<TZEQGraphicObj>()); }, acrtGraphic, u"\b",
       u"", 1},
      {"picture", [](TZEQCharRuns& r) { return r.AddPicture(nullptr, aptUnknown); }, acrtPicture, u"\b", u"", 1},
      {"hyperlink",
       [link](TZEQCharRuns& r) {
         // The run is built without a text argument, so its display text is stored in a second
         // step.
         TZEQCharRun* run = r.AddHyperlink(nullptr, link);
         run->SetRawText(u"see");
         return run;
       },
       acrtHyperlink, u"see", u"see", 3},
      {"simple field", [field](TZEQCharRuns& r) { return r.AddSimpleField(nullptr, field, true); }, acrtSimpleField,
       u"<<REF>>", u"<<REF>>", 7},
      {"bookmark mark",
       [&doc](TZEQCharRuns& r) { return r.AddLinked(nullptr, doc.Bookmarks.Add(u"b"), acrltBookmark); }, acrtLinked,
       u"", u"", 0},
      {"footnote", [](TZEQCharRuns& r) { return r.AddFootnote(); }, acrtFootnote, u"?", u"", 1},
      {"footnote ref", [](TZEQCharRuns& r) { return r.AddFootnoteRef(); }, acrtFootnoteRef, u"?", u"", 1},
      {"field char", [](TZEQCharRuns& r) { return r.Add(std::make_unique<TZEQCharRunFldChar>(&r, acrfctBegin)); },
       acrtFldChar, u"", u"", 0},
      {"instruction", [](TZEQCharRuns& r) { return r.Add(std::make_unique<TZEQCharRunInstrText>(&r)); },
       acrtInstrText, u"", u"", 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new list for each case keeps the run at position 1, which the end position check below
    // relies on.
    TZEQCharRuns runs(&doc.Root);
    TZEQCharRun* run = c.Build(runs);
    EXPECT_EQ(run->Type_(), c.Type);
    EXPECT_EQ(run->Text(), c.Text);
    EXPECT_EQ(run->PlainText(), c.Plain);
    EXPECT_EQ(run->Len(), c.Len);
    EXPECT_EQ(run->IsAtom(), IsAtomType(c.Type));
    // Positions count from 1, so the paragraph end lies one past the last run: "abc" gives 1 + 3 =
    // 4, and a bookmark mark with length 0 gives 1.
    EXPECT_EQ(runs.EndOfParaPos(), 1 + c.Len);
  }
}

TEST(CharRun, ParagraphPlainTextHasNoPlaceholders) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"A");
  runs.AddTab();
  runs.Add(u"B");
  runs.AddBreak(acrbtLineBreak);
  runs.AddGraphic(std::unique_ptr<TZEQGraphicObj>());
  runs.AddFootnoteRef();
  runs.AddComplexField(u"res", u"PAGE");
  runs.Add(u"C");
  // The graphic and the note reference add nothing, the line break becomes "\r\n", and the complex
  // field adds its result "res" but not its instruction "PAGE".
  EXPECT_EQ(runtest::PlainText(runs), u"A\tB\r\nresC");
}

// A revision that takes text away from its place empties the plain text. Insertions, the target of
// a move and format changes leave it as it is.
TEST(CharRun, TrackedDeletionAndMoveAwayGiveNothing) {
  Doc doc;
  const std::vector<std::pair<TZEQRevisionType, std::u16string>> cases = {
      {artInsert, u"x"}, {artDelete, u""}, {artMoveFrom, u""}, {artMoveTo, u"x"}, {artFormatCHPX, u"x"}};
  for (const auto& [type, plain] : cases) {
    TZEQCharRuns runs(&doc.Root);
    TZEQCharRun* run = runs.Add(u"x");
    auto rev = std::make_unique<TZEQRevisionData>();
    rev->RevType = type;
    run->AddRevision(std::move(rev));
    EXPECT_EQ(run->PlainText(), plain) << int(type);
    // The stored text survives every revision type, so nothing is lost if the revision is dropped
    // later.
    EXPECT_EQ(run->RawText(), u"x");
  }
}

TEST(CharRun, CaseFormattingIsDisplayOnly) {
  Doc doc;
  struct Case {
    bool AllCaps, SmallCaps;
    std::u16string Shown;
  };
  // Small caps show as lower-case letters in Text, and all caps wins when both are set.
  for (const Case& c : {Case{true, false, u"ÄBC ΣX"}, Case{false, true, u"äbc σx"}, Case{true, true, u"ÄBC ΣX"}}) {
    TZEQCharRuns runs(&doc.Root);
    TZEQCHPX props(doc.Styles.MasterCHP());
    if (c.AllCaps) props.SetAllCaps(true);
    if (c.SmallCaps) props.SetSmallCaps(true);
    TZEQCharRun* run = runs.Add(u"äBc Σx", &props);
    EXPECT_EQ(run->Text(), c.Shown);
    EXPECT_EQ(run->RawText(), u"äBc Σx");
    EXPECT_EQ(run->PlainText(), u"äBc Σx");
    char16_t ch = 0;
    TZEQCharRun* cr = run;
    // With the offset at 0 the first call delivers the run's first character.
    int32_t p = 0;
    ASSERT_TRUE(runs.NextChar(cr, p, ch));
    // NextChar hands out the displayed character and not the stored one: with all caps the stored
    // "ä" arrives as "Ä".
    EXPECT_EQ(ch, c.Shown[0]);
  }
}

TEST(CharRun, NoteMarkNumbersAndPositionsFollowTheStoredLength) {
  Doc doc;
  // The base class leaves the plain text to its subclasses, so this stub supplies just enough to
  // create an item with an index.
  struct Note final : TZEQFootnoteBaseItem {
    std::u16string PlainText() const override { return u""; }
    void SetPlainText(std::u16string_view) override {}
  };
  Note note;
  note.SetIndex(11);
  TZEQCharRuns runs(&doc.Root);
  runs.Add(u"ab");
  TZEQCharRunFootnote* mark = runs.AddFootnote(&note);
  TZEQCharRun* after = runs.Add(u"c");
  // The mark shows its note's index plus one, so index 11 reads "12". Its length stays 1, because
  // positions must not shift when the number grows from one digit to two.
  EXPECT_EQ(mark->Text(), u"12");
  EXPECT_EQ(mark->Len(), 1);
  EXPECT_EQ(note.CharRun(), mark);
  // Every position belongs to exactly one run.
  EXPECT_EQ(after->StartPos(), mark->EndPos());
  // "ab" takes positions 1 and 2, the mark takes 3 and "c" takes 4. Counting the two shown digits
  // would put "c" at 5.
  EXPECT_EQ(runs.FindAbsolute(3, true), mark);
  EXPECT_EQ(runs.FindAbsolute(4, true), after);
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
  // The note outlives its mark here, so the deletion has to clear the pointer from the note back
  // to the run.
  runs.ForceDelete(mark->Index());
  EXPECT_EQ(note.CharRun(), nullptr);  // the entry forgets its dead run
}

TEST(CharRun, ProtectionGuardsOnlyUserEditsOfReadOnlyRuns) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* locked = runs.Add(u"abc");
  TZEQCharRun* open = runs.Add(u"xyz");
  // A new run is read-only from the start, as the other run shows, so an editable one has to be
  // opened explicitly.
  open->SetReadOnly(false);
  doc.Protect(true);
  EXPECT_TRUE(locked->ReadOnly());
  // ReadOnly reports the run's flag, while ReadOnlyActive also needs the document's protection to
  // be enforced. That is why it turns false further down when protection is switched off.
  EXPECT_TRUE(locked->ReadOnlyActive());
  locked->SetText(u"changed");
  EXPECT_EQ(locked->RawText(), u"abc");
  // A refused deletion returns 0 and leaves the text alone, and the list's Delete below is refused
  // just as quietly, without an error.
  EXPECT_EQ(locked->DeleteChars(1, 2), 0);
  runs.Delete(0);
  EXPECT_EQ(runs.Count(), 2);
  open->SetText(u"new");
  EXPECT_EQ(open->RawText(), u"new");
  // Builders and stored-text writes go through.
  locked->SetRawText(u"abcd");
  // The stored text grew from three to four characters, so the next run moves from 4 to 5 even
  // though protection is on.
  EXPECT_EQ(open->StartPos(), 5);
  runs.Add(u"built");
  runs.AddComplexField(u"result", u"PAGE");
  EXPECT_EQ(runtest::PlainText(runs), u"abcdnewbuiltresult");
  doc.Protect(false);
  EXPECT_FALSE(locked->ReadOnlyActive());
  locked->SetText(u"free");
  EXPECT_EQ(locked->RawText(), u"free");
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
}

TEST(CharRun, FlagsAndParentStayApartThroughMovesAndWrites) {
  Doc doc;
  TZEQCharRuns from(&doc.Root);
  TZEQCharRuns to(&doc.Root);
  from.Add(u"a");
  TZEQCharRun* run = from.Add(u"b");
  run->SetReadOnly(false);
  run->SetDoNotCopy(true);
  from.Move(1, to);
  // Move hands over the same run object and not a copy, so the old pointer stays valid and its
  // parent is now the target list.
  EXPECT_EQ(run->Parent(), &to);
  EXPECT_EQ(run->Flags(), acrfDoNotCopy);
  // SetFlags replaces the whole set: read-only comes on and do-not-copy goes off. The parent must
  // not be disturbed by it.
  run->SetFlags(acrfReadOnly);
  EXPECT_EQ(run->Parent(), &to);
  EXPECT_TRUE(run->ReadOnly());
  EXPECT_FALSE(run->DoNotCopy());
  EXPECT_EQ(run->Clone()->Flags(), acrfReadOnly);
}

TEST(CharRun, OwnCHPXAndRevisionComeAndGoApart) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* run = runs.Add(u"a");
  // A null argument asks for a new default revision. It does not count as formatting, so CHPX
  // still answers null.
  run->AddRevision(nullptr);
  EXPECT_NE(run->Revision(), nullptr);
  EXPECT_EQ(run->CHPX(), nullptr);
  run->AddCHPX()->SetBold(true);
  // Removing the revision must leave the formatting in place, and DeleteCHPX further down must
  // leave the revision, since either can exist without the other.
  run->RemoveRevision();
  EXPECT_EQ(run->Revision(), nullptr);
  ASSERT_NE(run->CHPX(), nullptr);
  EXPECT_TRUE(run->CHPX()->Bold());
  run->AddRevision(nullptr);
  run->Revision()->RevType = artDelete;
  EXPECT_TRUE(run->CHPX()->Bold());
  EXPECT_TRUE(run->IsRemovedByRevision());
  run->DeleteCHPX();
  EXPECT_EQ(run->CHPX(), nullptr);
  EXPECT_TRUE(run->IsRemovedByRevision());
  run->AddCHPX()->SetItalic(true);
  run->SetCHPX(run->CHPX());  // its own list: copied before the old one goes
  ASSERT_NE(run->CHPX(), nullptr);
  EXPECT_TRUE(run->CHPX()->Italic());
  EXPECT_NE(run->Revision(), nullptr);
}

TEST(CharRun, TextChangesMovePositionsOfLaterRuns) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* a = runs.Add(u"abcdef");
  runs.Add(u"gh");
  a->SetReadOnly(false);
  // The result fits the run's old end minus the given position: "abcdef" ends at 7, and 7 - 2 = 5.
  // The call below gives 4 - 9 = -5 in the same way, so a negative result means the position lies
  // past the run.
  EXPECT_EQ(a->DeleteChars(2, 3), 5);
  EXPECT_EQ(a->RawText(), u"aef");
  EXPECT_EQ(a->DeleteChars(9, 1), -5);  // outside: nothing deleted
  EXPECT_EQ(a->RawText(), u"aef");
  // The second run started at 7 and follows the three deleted characters back to 4.
  EXPECT_EQ(runs.GetItems(1)->StartPos(), 4);
  EXPECT_EQ(a->CopyText(2, 4), u"ef");
  // Bounds outside the run are cut to it, so an oversized range gives the whole text and not an
  // error.
  EXPECT_EQ(a->CopyText(-5, 100), u"aef");
  EXPECT_EQ(a->CPGetChar(3), u'f');
  // The text ends at position 3. One past it gives a null character, which callers can test for.
  EXPECT_EQ(a->CPGetChar(4), u'\0');
  EXPECT_TRUE(runtest::PositionsConsistent(runs));
}

TEST(CharRun, DeleteCHPXIfEmptyDropsOnlyEmptyOrRevisionOnlyLists) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  TZEQCharRun* rev = runs.Add();
  // This revision sits inside the formatting list itself. A list holding nothing else counts as
  // empty and is dropped with it.
  rev->AddCHPX()->AddRevision(std::make_unique<TZEQRevisionData>());
  TZEQCharRun* bold = runs.Add();
  bold->AddCHPX()->SetBold(true);
  TZEQCharRun* empty = runs.Add();
  empty->AddCHPX();
  for (TZEQCharRun* r : {rev, bold, empty}) r->DeleteCHPXIfEmpty();
  EXPECT_EQ(rev->CHPX(), nullptr);
  EXPECT_NE(bold->CHPX(), nullptr);
  EXPECT_EQ(empty->CHPX(), nullptr);
  // The run before this one is the bold one, and its formatting is taken because this run has none
  // left. A later change to either run must not reach the other, so the lists are separate.
  empty->InheritPrevCHPXIfNil();
  ASSERT_NE(empty->CHPX(), nullptr);
  EXPECT_TRUE(empty->CHPX()->Bold());
  EXPECT_NE(empty->CHPX(), bold->CHPX());  // a copy
}

// ---- linked chains -------------------------------------------------------------------

struct Chain {
  // Member order matters: the list needs the document's root when it is built, and its runs still
  // take their bookmark out of the registry when they are destroyed.
  Doc D;
  TZEQCharRuns Runs{&D.Root};
  TZEQCharRunLinked* R[3];
  Chain() {
    R[0] = Runs.AddLinked(nullptr, D.Bookmarks.Add(u"mark"), acrltBookmark);
    Runs.Add(u"a");
    R[1] = R[0]->AddNext(nullptr, Runs);
    Runs.Add(u"b");
    // Calling AddNext on the first run still appends at the end of the chain, so R[1] becomes the
    // middle and R[2] the last. The text runs between them are not part of the chain.
    R[2] = R[0]->AddNext(nullptr, Runs);
  }
};

// Each case kills one of the three marks in a new chain. With the first one dead, R[1] moves up to
// first, R[2] stays last, and the span drops from 3 to 2.
TEST(LinkedRun, DestroyingAnyRunOfAChainKeepsTheRestLinked) {
  struct Case {
    int Dead;
    int First, Last;  // survivors' chain ends
  };
  for (const Case& c : {Case{0, 1, 2}, Case{1, 0, 2}, Case{2, 0, 1}}) {
    SCOPED_TRACE(c.Dead);
    Chain ch;
    EXPECT_EQ(ch.R[0]->Position(), acrlpFirst);
    EXPECT_EQ(ch.R[1]->Position(), acrlpMiddle);
    EXPECT_EQ(ch.R[2]->Position(), acrlpLast);
    // The span covers the whole chain, whichever run is asked.
    EXPECT_EQ(ch.R[1]->LinkSpan(), 3);
    // The bookmark pointer is taken before the deletion, so the surviving chain can be checked for
    // the same object and not an equal one.
    TZEQBookmark* mark = ch.R[0]->AsBookmark();
    ch.Runs.ForceDelete(ch.R[c.Dead]->Index());
    TZEQCharRunLinked* first = ch.R[c.First];
    TZEQCharRunLinked* last = ch.R[c.Last];
    EXPECT_EQ(first->Position(), acrlpFirst);
    EXPECT_EQ(last->Position(), acrlpLast);
    EXPECT_EQ(first->LinkedNext(), last);
    EXPECT_EQ(first->LinkSpan(), 2);
    EXPECT_EQ(last->GetFirst(), first);
    // The chain's first run holds (and owns) the bookmark; it is still registered.
    EXPECT_EQ(first->AsBookmark(), mark);
    // Ownership has to pass on when the first run dies. Otherwise the bookmark would go with it
    // and the survivors would point at freed memory.
    EXPECT_TRUE(first->OwnsField());
    EXPECT_EQ(ch.D.Bookmarks.Find(u"mark"), mark);
  }
}

TEST(LinkedRun, TheBookmarkDiesWithItsLastMarkAndLeavesTheRegistry) {
  Chain ch;
  ch.Runs.ForceDelete(ch.R[0]->Index());
  ch.Runs.ForceDelete(ch.R[1]->Index());
  // Two of the three marks are gone, and the remaining one still keeps the bookmark registered.
  EXPECT_EQ(ch.D.Bookmarks.Count(), 1);
  ch.Runs.ForceDelete(ch.R[2]->Index());
  EXPECT_EQ(ch.D.Bookmarks.Count(), 0);
  EXPECT_EQ(ch.D.Bookmarks.Find(u"mark"), nullptr);
}

TEST(LinkedRun, AChainAcrossParagraphsSurvivesEitherParagraph) {
  for (bool firstDiesFirst : {true, false}) {
    Doc doc;
    // Separate heap objects let the test destroy the two paragraphs in either order while the
    // document is still alive.
    auto p1 = std::make_unique<TZEQCharRuns>(&doc.Root);
    auto p2 = std::make_unique<TZEQCharRuns>(&doc.Root);
    TZEQCharRunLinked* start = p1->AddLinked(nullptr, doc.Bookmarks.Add(u"span"), acrltBookmark);
    // The next run is placed in the other paragraph's list, so a chain is not bound to a single
    // list and its links must be undone from either side.
    TZEQCharRunLinked* end = start->AddNext(nullptr, *p2);
    EXPECT_EQ(start->LinkedNext(), end);
    if (firstDiesFirst) {
      p1.reset();
      EXPECT_EQ(end->Position(), acrlpSingle);
      EXPECT_NE(end->AsBookmark(), nullptr);
      p2.reset();
    } else {
      p2.reset();
      EXPECT_EQ(start->Position(), acrlpSingle);
      p1.reset();
    }
    // The bookmark leaves the registry with the second paragraph, whichever of them that is.
    EXPECT_EQ(doc.Bookmarks.Count(), 0);
  }
}

TEST(LinkedRun, TextCHPXAndComplexFieldTests) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  // This form passes a field instead of a bookmark, and the chain takes it over through the unique
  // pointer.
  TZEQCharRunLinked* start = runs.AddLinked(nullptr, std::make_unique<TZEQComplexField>());
  runs.AddTab();
  TZEQCHPX bold(doc.Styles.MasterCHP());
  bold.SetBold(true);
  runs.Add(u"x", &bold);
  TZEQCharRunLinked* end = start->AddNext(nullptr, runs);
  EXPECT_TRUE(start->IsComplexField());
  // The start mark alone answers as a complex field. Code that holds the end mark has to go back
  // to the first run.
  EXPECT_FALSE(end->IsComplexField());
  EXPECT_NE(start->AsComplex(), nullptr);
  // The formatting comes from the bold text inside the field, since the marks themselves show no
  // text.
  ASSERT_NE(end->TextCHPX(), nullptr);
  EXPECT_TRUE(end->TextCHPX()->Bold());
  // The end mark took over the previous run's formatting.
  ASSERT_NE(end->CHPX(), nullptr);
  EXPECT_TRUE(end->CHPX()->Bold());
}

// ---- copies ---------------------------------------------------------------------------

TEST(CharRunCopy, CopiesKeepTheirData) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  // The bytes are no readable image. Copying must carry the original data and its type without
  // decoding them.
  TZEQMemoryStream stream(std::string("\x89PNG not really", 15));
  TZEQCharRunPicture* pict = runs.AddPicture(&stream, aptPNG);
  TZEQCharRunFootnote* endRef = runs.AddEndnoteRef();
  TZEQCharRunBreak* marker = runs.AddMarker(42);
  TZEQCharRun* text = runs.Add(u"abcdef");
  text->AddRevision(std::make_unique<TZEQRevisionData>());
  text->Revision()->RevType = artInsert;

  auto pc = pict->Clone();
  auto* pcopy = static_cast<TZEQCharRunPicture*>(pc.get());
  EXPECT_EQ(pcopy->Origdata(), pict->Origdata());
  EXPECT_EQ(pcopy->OrigType(), aptPNG);
  // A clone belongs to no list yet, so its index is -1 until it is added to one.
  EXPECT_EQ(pcopy->Index(), -1);

  TZEQCharRuns other(&doc.Root);
  other.Append(runs);
  ASSERT_EQ(other.Count(), 4);
  auto* p2 = static_cast<TZEQCharRunPicture*>(other.GetItems(0));
  EXPECT_EQ(p2->Origdata(), pict->Origdata());
  EXPECT_EQ(p2->OrigType(), aptPNG);
  EXPECT_TRUE(other.GetItems(1)->IsEndnoteRef());
  EXPECT_TRUE(endRef->IsEndnoteRef());
  // The marker's number has to be copied along with the run, or the copy could not be told from
  // another marker.
  EXPECT_EQ(static_cast<TZEQCharRunBreak*>(other.GetItems(2))->Id, marker->Id);
  EXPECT_EQ(other.GetItems(3)->RawText(), u"abcdef");
  ASSERT_NE(other.GetItems(3)->Revision(), nullptr);
  EXPECT_EQ(other.GetItems(3)->Revision()->RevType, artInsert);
  EXPECT_TRUE(runtest::PositionsConsistent(other));

  // A range clone cuts text kinds only.
  text->SetStartPos(10);
  // The run now covers positions 10 to 15. The range takes 12, 13 and 14, since the end position
  // is not included, which gives "cde".
  EXPECT_EQ(text->Clone(12, 15)->RawText(), u"cde");
  TZEQCharRun* tab = runs.AddTab();
  // A tab cannot be cut, so the range is ignored even though it lies far outside the run.
  EXPECT_EQ(tab->Clone(100, 200)->RawText(), u"\t");
}

TEST(CharRunCopy, HyperlinkUsesStayBalanced) {
  Doc doc;
  TZEQHyperlink* link = doc.Links.Add(u"http://x.y", ahtURL);
  {
    TZEQCharRuns runs(&doc.Root);
    runs.AddHyperlink(nullptr, link)->SetRawText(u"a");
    runs.Add(u"b");
    // The plain run at index 1 becomes a hyperlink run with its text kept, and counts as a second
    // use of the link.
    runs.MakeHyperlink(link, 1);
    EXPECT_EQ(link->RefCount(), 2);
    EXPECT_EQ(runs.GetItems(1)->RawText(), u"b");
    auto clone = runs.GetItems(0)->Clone();
    // Each hyperlink run holds one use. The clone makes three, its end brings the count back to
    // two, and appending both runs to another list makes four.
    EXPECT_EQ(link->RefCount(), 3);
    clone.reset();
    TZEQCharRuns copy(&doc.Root);
    copy.Append(runs);
    EXPECT_EQ(link->RefCount(), 4);
  }
  // Both lists are gone, so every use has been given back. A leftover count would mean that some
  // copy or conversion took a use without releasing it.
  EXPECT_EQ(link->RefCount(), 0);
}

TEST(CharRunCopy, SimpleFieldContinuationRunsShareTheField) {
  Doc doc;
  std::shared_ptr<TZEQSimpleField> field = CreateFieldFromInstr(u"AUTHOR");
  TZEQSimpleField* raw = field.get();
  // The weak pointer does not keep the field alive, so it can show at the end whether the runs
  // released it.
  std::weak_ptr<TZEQSimpleField> watch = field;
  TZEQCharRuns runs(&doc.Root);
  // The last argument marks the owner of the field. The two runs added after it with false
  // continue the same field.
  TZEQCharRunSimpleField* owner = runs.AddSimpleField(nullptr, field, true);
  runs.AddSimpleField(nullptr, field, false);
  runs.AddSimpleField(nullptr, field, false);
  TZEQCharRun* after = runs.Add(u"z");
  // The test gives up its own share, so from here on the field lives through the runs alone.
  field.reset();
  // The search skips both continuation runs and stops at the first run of another kind.
  EXPECT_EQ(owner->NextNotField(), after);
  // A copy of a continuation shares the field of the run before it.
  auto copy = runs.GetItems(2)->Clone();
  EXPECT_EQ(static_cast<TZEQCharRunSimpleField*>(copy.get())->SimpField(), raw);
  EXPECT_FALSE(static_cast<TZEQCharRunSimpleField*>(copy.get())->OwnsField());
  copy.reset();
  // The owner dies first: the continuation runs keep a live field.
  runs.ForceDelete(0);
  // With the owner deleted, the first continuation has moved to index 0.
  auto* cont = static_cast<TZEQCharRunSimpleField*>(runs.GetItems(0));
  EXPECT_EQ(cont->SimpField(), raw);
  EXPECT_EQ(cont->SimpField()->Type_(), asftAuthor);
  // With no field run before it, it continues nothing and is not copied.
  try {
    // A continuation finds its field for the copy through the run before it. At index 0 there is
    // none, so cloning throws; the run at index 1 still has a field run in front and can be
    // copied.
    cont->Clone();
    ADD_FAILURE() << "no error";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Unhandled char run");
  }
  EXPECT_EQ(runs.GetItems(1)->Clone()->Type_(), acrtSimpleField);  // after a continuation: copied
  runs.Clear();
  // The clones are gone as well by now, so an expired pointer proves that no run left a share
  // behind.
  EXPECT_TRUE(watch.expired());
}

TEST(CharRunCopy, GraphicCopiesRegisterTheirPictureInTheTargetDocument) {
  Doc a, b;
  TZEQMemoryStream data(std::string("\x89PNG\r\n\x1a\n....", 12));
  TZEQPicture* pic = a.Pictures.AddPicture(data, u".png");
  ASSERT_NE(pic, nullptr);
  TZEQCharRuns src(&a.Root);
  TZEQCharRunGraphic* g = src.AddGraphic(pic);
  // Values that differ from the defaults show whether the copies take over the graphic's position
  // and the run's own width flag.
  g->Graphic()->FPosLeft = 5;
  g->FullWidth = true;
  TZEQCharRuns dst(&b.Root);
  dst.Append(src);
  auto* copy = static_cast<TZEQCharRunGraphic*>(dst.GetItems(0));
  ASSERT_NE(copy->Graphic(), nullptr);
  EXPECT_NE(copy->Graphic(), g->Graphic());
  ASSERT_EQ(copy->Graphic()->Type_(), agtPicture);
  // A picture belongs to the registry of one document. The copy must refer to one in the target's
  // registry, or it would point into a document that may be destroyed first.
  EXPECT_EQ(static_cast<TZEQGraphicPicture*>(copy->Graphic())->Picture()->Owner(), &b.Pictures);
  EXPECT_EQ(b.Pictures.Count(), 1);
  EXPECT_TRUE(copy->FullWidth);
  EXPECT_EQ(copy->Graphic()->FPosLeft, 5);
  auto clone = g->Clone();
  auto* gc = static_cast<TZEQCharRunGraphic*>(clone.get());
  ASSERT_NE(gc->Graphic(), nullptr);
  // Cloning copies the graphic as well. If both runs held the same object, each would free it.
  EXPECT_NE(gc->Graphic(), g->Graphic());
  EXPECT_EQ(gc->Graphic()->FPosLeft, 5);
  // Snatching hands the object to the caller and deletes the run.
  TZEQGraphicObj* raw = g->Graphic();
  // The run is deleted by this call, so g must not be used afterwards. The graphic was read from
  // it beforehand and lives on in the returned pointer.
  std::unique_ptr<TZEQGraphicObj> taken = src.SnatchGraphic(raw);
  EXPECT_EQ(taken.get(), raw);
  EXPECT_EQ(src.Count(), 0);
}

TEST(CharRunCopy, PicturesDecodeOnDemandAndBadDataStaysEmpty) {
  Doc doc;
  TZEQCharRuns runs(&doc.Root);
  TZEQMemoryStream junk(std::string("not a picture"));
  TZEQCharRunPicture* pict = runs.AddPicture(&junk, aptPNG);
  EXPECT_EQ(pict->Origdata(), "not a picture");
  // The stream is left at its start, so the caller can read the same data again.
  EXPECT_EQ(junk.Position(), 0u);
  ASSERT_NE(pict->Bitmap(), nullptr);
  // Data that cannot be decoded gives an existing bitmap of width 0 and no exception, so callers
  // have to check the size and not the pointer.
  EXPECT_EQ(pict->Bitmap()->PixWidth(), 0);
  // An unknown file extension still adds a run, with no data and no known type.
  TZEQCharRunPicture* none = runs.AddPicture(u"picture.xyz");
  EXPECT_EQ(none->OrigType(), aptUnknown);
  EXPECT_TRUE(none->Origdata().empty());
  EXPECT_THROW(runs.AddPicture(u"/nonexistent/dir/p.png"), zeq::Exception);
  // The call that threw left no half-built run behind. The two runs come from the junk stream and
  // the unknown extension.
  EXPECT_EQ(runs.Count(), 2);
}

}  // namespace

namespace {

// The font data a run is laid out with: master, paragraph style, paragraph
// mark, run, each over the one before.
TEST(CharRun, SetupFontDataAppliesInOrder) {
  Doc d;
  d.Styles.MasterCHP()->Size = 9;
  d.Styles.MasterCHP()->FontName = u"Master";
  TZEQCharRuns runs(&d.Root);
  TZEQCharRun* run = runs.Add(u"x");
  TZEQFontDataDoc data;
  // Without paragraph properties, and with no formatting on the run, the master is the one layer
  // left, so the size is 9.
  run->SetupFontData(data, nullptr);
  EXPECT_EQ(data.CHP.Size, 9);
  EXPECT_EQ(data.CHP.FontName, u"Master");

  TZEQStyle* style = d.Styles.AddPara(u"S", u"S");
  ASSERT_NE(style->StyleCHPX(), nullptr);
  style->StyleCHPX()->SetSize(11);
  style->StyleCHPX()->SetBold(true);
  style->StyleCHPX()->SetColor(0x112233);
  TZEQPAPX papx(d.Styles.MasterPAP());
  papx.SetStyle(style);
  // The same data object is filled again, so each call has to start from the master. Otherwise
  // values from the call before would stay in it.
  run->SetupFontData(data, &papx);
  EXPECT_EQ(data.CHP.Size, 11);
  EXPECT_TRUE(data.CHP.Bold);

  papx.AddCHPX(d.Styles.MasterCHP())->SetSize(12);
  papx.CHPX()->SetItalic(true);
  run->AddCHPX()->SetSize(14);
  run->SetupFontData(data, &papx);
  // The sizes from the bottom up are 9 from the master, 11 from the style, 12 from the mark and 14
  // from the run, and the last one set wins. A property the run leaves open falls to the nearest
  // layer below.
  EXPECT_EQ(data.CHP.Size, 14);          // the run's over the mark's
  EXPECT_TRUE(data.CHP.Italic);          // the mark's over the style's
  EXPECT_TRUE(data.CHP.Bold);            // the style's
  EXPECT_EQ(data.CHP.Color, 0x112233u);  // the style's
  EXPECT_EQ(data.CHP.FontName, u"Master");

  // The paragraph style as its based-on chain resolves it: the base under
  // the style, the style under the mark.
  TZEQStyle* base = d.Styles.AddPara(u"B", u"B");
  base->StyleCHPX()->SetFontName(u"Base");
  base->StyleCHPX()->SetSize(10);
  base->StyleCHPX()->SetUnderline(zqcuSingle);
  ASSERT_TRUE(style->SetBasedOn(base));
  run->SetupFontData(data, &papx);
  // The style sets no font name, so its base is asked before the master and replaces "Master".
  EXPECT_EQ(data.CHP.FontName, u"Base");
  EXPECT_EQ(data.CHP.Underline, zqcuSingle);
  EXPECT_EQ(data.CHP.Size, 14);
  TZEQPAPX plain(d.Styles.MasterPAP());
  plain.SetStyle(style);
  // Dropping the run's own formatting, together with a paragraph whose mark has none, leaves the
  // style as the topmost layer.
  run->DeleteCHPX();
  run->SetupFontData(data, &plain);
  // The layers are now 9, 10 from the base and 11 from the style. The 14 from the earlier call
  // must be gone.
  EXPECT_EQ(data.CHP.Size, 11);  // the style's over its base's
}

}  // namespace
