/*
 * Checks the index list, integer and parameter lists, string, number, colour and picture helpers,
 * memory stream, Unicode tables and hashed list against expected values. Most tests walk a local
 * table of cases and name the failing one through a trace or the streamed input. The index list is
 * watched through a subclass that logs renumbered spans and notifications, and through items that
 * log their own destruction, so order and ownership show up as plain vectors to compare. The
 * hashed list is also run through a long fixed pseudo-random sequence beside a simple vector
 * model, and the two must agree after each step.
 */
#include "base/zequtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "base/zeqcore.h"
#include "base/zeqhashedlist.h"
#include "base/zeqstream.h"
#include "base/zequnicode.gen.h"

namespace {

// ---- index list ------------------------------------------------------------

struct Item : TZEQIndexObject {
  // AFreed may be null, and then the item's destruction goes unrecorded. A vector that is given
  // must outlive the item, since the destructor writes to it.
  explicit Item(int AId, std::vector<int>* AFreed = nullptr) : Id(AId), Freed(AFreed) {}
  ~Item() override {
    if (Freed) Freed->push_back(Id);
  }
  int Id;
  std::vector<int>* Freed;
};

// Records the renumbered spans and the notifications.
class RecordingList : public TZEQIndexObjectList {
 public:
  // Spans are half open: {2, 7} means that indexes 2 to 6 were rewritten.
  std::vector<std::pair<int32_t, int32_t>> Spans;
  std::vector<std::pair<int, TZEQListNotification>> Notes;
  std::vector<int32_t> CountsTold;  // Count at each notification

 protected:
  // The base call does the actual renumbering; without it the items would keep old indexes and
  // ExpectIndexesCurrent would fail.
  void Renumber(int32_t AFrom, int32_t ATo) override {
    Spans.emplace_back(AFrom, ATo);
    TZEQIndexObjectList::Renumber(AFrom, ATo);
  }
  // Reads the item's Id, so the item must still be alive when the list notifies, and each item in
  // the list must be an Item for the cast to hold.
  void Notify(TZEQIndexObject* AItem, TZEQListNotification AAction) override {
    Notes.emplace_back(static_cast<Item*>(AItem)->Id, AAction);
    CountsTold.push_back(Count());
  }
};

std::vector<int> Ids(const TZEQIndexObjectList& AList) {
  std::vector<int> ids;
  for (int32_t i = 0; i < AList.Count(); ++i) ids.push_back(static_cast<Item*>(AList.GetItems(i))->Id);
  return ids;
}

// Checks both directions, the index stored in the item and the list's own lookup, because either
// could be wrong alone.
void ExpectIndexesCurrent(const TZEQIndexObjectList& AList) {
  for (int32_t i = 0; i < AList.Count(); ++i) {
    EXPECT_EQ(AList.GetItems(i)->Index(), i);
    EXPECT_EQ(AList.IndexOf(AList.GetItems(i)), i);
  }
}

// Adds ids 0 to ACount - 1, so at first an id equals its position. The logs are cleared
// afterwards, so that a test sees just the spans and notes of its own change.
RecordingList* Filled(RecordingList& AList, int ACount) {
  for (int i = 0; i < ACount; ++i) AList.Add(std::make_unique<Item>(i));
  AList.Spans.clear();
  AList.Notes.clear();
  return &AList;
}

// Takes ids rather than items because an initializer list gives const elements, and a unique_ptr
// cannot be moved out of one.
std::vector<std::unique_ptr<TZEQIndexObject>> Items(std::initializer_list<int> AIds) {
  std::vector<std::unique_ptr<TZEQIndexObject>> items;
  for (int id : AIds) items.push_back(std::make_unique<Item>(id));
  return items;
}

bool Odd(const TZEQIndexObject& AItem) { return static_cast<const Item&>(AItem).Id % 2 == 1; }
// Matches none of the ids 0 to 5 that the table below starts from, which gives the case of a
// DeleteIf that removes nothing.
bool Above9(const TZEQIndexObject& AItem) { return static_cast<const Item&>(AItem).Id > 9; }

TEST(IndexObjectList, AppendSetsTheIndexWithoutRenumbering) {
  RecordingList list;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Add(std::make_unique<Item>(i)), i);
  EXPECT_TRUE(list.Spans.empty());
  ExpectIndexesCurrent(list);
  EXPECT_EQ(list.Notes.size(), 5u);
}

TEST(IndexObjectList, ChangesInTheMiddleRenumberOnlyWhatMoved) {
  using Span = std::pair<int32_t, int32_t>;
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*change)(TZEQIndexObjectList&);
    std::vector<int> ids;
    std::vector<Span> spans;
  };
  // Each case starts from ids 0 to 5. Delete if: 0 stays, 2 moves from position 2 to 1 and 4 from
  // 4 to 2, so the span is {1, 3}. A move touches just the stretch between its two ends, while an
  // exchange gives two spans of one item each. Inserting at the end through InsertAll does report
  // a span for the new items, unlike Add.
  const Case cases[] = {
      {"insert", [](TZEQIndexObjectList& l) { l.Insert(2, std::make_unique<Item>(9)); }, {0, 1, 9, 2, 3, 4, 5}, {{2, 7}}},
      {"delete", [](TZEQIndexObjectList& l) { l.Delete(1); }, {0, 2, 3, 4, 5}, {{1, 5}}},
      {"delete last", [](TZEQIndexObjectList& l) { l.Delete(5); }, {0, 1, 2, 3, 4}, {}},
      {"extract", [](TZEQIndexObjectList& l) { EXPECT_EQ(l.ExtractAt(3)->Index(), -1); }, {0, 1, 2, 4, 5}, {{3, 5}}},
      {"move down", [](TZEQIndexObjectList& l) { l.Move(1, 4); }, {0, 2, 3, 4, 1, 5}, {{1, 5}}},
      {"move up", [](TZEQIndexObjectList& l) { l.Move(4, 2); }, {0, 1, 4, 2, 3, 5}, {{2, 5}}},
      {"exchange", [](TZEQIndexObjectList& l) { l.Exchange(0, 5); }, {5, 1, 2, 3, 4, 0}, {{0, 1}, {5, 6}}},
      {"delete if", [](TZEQIndexObjectList& l) { EXPECT_EQ(l.DeleteIf(Odd), 3); }, {0, 2, 4}, {{1, 3}}},
      {"delete if none", [](TZEQIndexObjectList& l) { EXPECT_EQ(l.DeleteIf(Above9), 0); }, {0, 1, 2, 3, 4, 5}, {}},
      {"insert all", [](TZEQIndexObjectList& l) { l.InsertAll(2, Items({7, 8, 9})); }, {0, 1, 7, 8, 9, 2, 3, 4, 5}, {{2, 9}}},
      {"insert all at the end", [](TZEQIndexObjectList& l) { l.InsertAll(6, Items({7, 8})); }, {0, 1, 2, 3, 4, 5, 7, 8}, {{6, 8}}},
      {"insert none", [](TZEQIndexObjectList& l) { l.InsertAll(3, {}); }, {0, 1, 2, 3, 4, 5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingList list;
    Filled(list, 6);
    c.change(list);
    EXPECT_EQ(Ids(list), c.ids);
    EXPECT_EQ(list.Spans, c.spans);
    ExpectIndexesCurrent(list);
  }
}

// While updating, changes reorder the list at once but leave the renumbering to
// SetUpdating(false). From ids 0 to 7, the insert gives 0 1 2 3 4 20 5 6 7, the delete drops 2,
// the add appends 21 and the move swaps the first two.
TEST(IndexObjectList, UpdatingDefersRenumberingToOneSpan) {
  RecordingList list;
  Filled(list, 8);
  list.SetUpdating(true);
  list.Insert(5, std::make_unique<Item>(20));
  list.Delete(2);
  list.Add(std::make_unique<Item>(21));
  list.Move(0, 1);
  EXPECT_TRUE(list.Spans.empty());
  // Stale indexes still find their item.
  TZEQIndexObject* moved = list.GetItems(6);
  EXPECT_EQ(list.IndexOf(moved), 6);
  list.SetUpdating(false);
  // Must be an ASSERT, since the next check reads Spans[0]. The span has to start at 0 because the
  // move changed the first position.
  ASSERT_EQ(list.Spans.size(), 1u);
  EXPECT_EQ(list.Spans[0].first, 0);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 0, 3, 4, 20, 5, 6, 7, 21}));
  ExpectIndexesCurrent(list);
}

TEST(IndexObjectList, OwnershipRemovalAndErrors) {
  // Declared outside the block so that it outlives both the list and the extracted item, whose
  // destructors write to it.
  std::vector<int> freed;
  {
    RecordingList list;
    for (int i = 0; i < 4; ++i) list.Add(std::make_unique<Item>(i, &freed));
    // Extract hands ownership to the caller: nothing is freed, and the list no longer knows the
    // item. Extracting it again gives null and removing it gives -1.
    std::unique_ptr<TZEQIndexObject> taken = list.Extract(list.GetItems(1));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(list.IndexOf(taken.get()), -1);
    EXPECT_EQ(list.Extract(taken.get()), nullptr);
    EXPECT_EQ(list.Remove(taken.get()), -1);
    EXPECT_EQ(list.Remove(list.GetItems(0)), 0);
    EXPECT_EQ(freed, std::vector<int>{0});
    EXPECT_EQ(list.Notes.back(), std::make_pair(0, lnDeleted));
    ExpectIndexesCurrent(list);
    // Ids 2 and 3 are left, so the valid positions are 0 and 1. The rejected items of id 9 below
    // carry no log pointer and therefore do not add to the final count of four.
    EXPECT_THROW(list.GetItems(2), zeq::Exception);
    EXPECT_THROW(list.GetItems(-1), zeq::Exception);
    EXPECT_THROW(list.Insert(4, std::make_unique<Item>(9)), zeq::Exception);
    EXPECT_THROW(list.Move(0, 2), zeq::Exception);
    EXPECT_THROW(list.Add(nullptr), zeq::Exception);
    EXPECT_THROW(list.InsertAll(4, Items({9})), zeq::Exception);
    list.Notes.clear();
  }
  EXPECT_EQ(freed.size(), 4u);  // the extracted item too, freed by its holder
}

TEST(IndexObjectList, DeleteIfTellsWhileAllAreInAndFreesInOrderAfter) {
  std::vector<int> freed;
  RecordingList list;
  for (int i = 0; i < 6; ++i) list.Add(std::make_unique<Item>(i, &freed));
  // Drops the entries left by the six adds, so that both logs hold just what DeleteIf reports.
  list.Notes.clear();
  list.CountsTold.clear();
  EXPECT_EQ(list.DeleteIf(Odd), 3);
  using Note = std::pair<int, TZEQListNotification>;
  EXPECT_EQ(list.Notes, (std::vector<Note>{{1, lnDeleted}, {3, lnDeleted}, {5, lnDeleted}}));
  // A count of six at each call shows that no item left the list before the last one was told. Had
  // they gone one by one, it would read 6, 5, 4.
  EXPECT_EQ(list.CountsTold, (std::vector<int32_t>{6, 6, 6}));
  EXPECT_EQ(freed, (std::vector<int>{1, 3, 5}));
  ExpectIndexesCurrent(list);
}

// ---- integer and parameter lists -------------------------------------------------

TEST(IntegerList, CommaTextBothWays) {
  struct Case {
    std::u16string_view text;
    std::vector<int32_t> items;
  };
  // An empty place between commas becomes the missing value, but a trailing comma opens no further
  // place, so "," is one item and not two. Text that is no number and a number too large for 32
  // bits both give 0. A space before a number is allowed.
  const Case cases[] = {
      {u"1,,3,", {1, ZEQMissingInteger, 3}},
      {u"", {}},
      {u",", {ZEQMissingInteger}},
      {u"x,7, -2", {0, 7, -2}},
      {u"99999999999", {0}},
  };
  for (const Case& c : cases) {
    TZEQIntegerList list;
    // An earlier item that must be gone afterwards, which shows that SetAsString replaces the
    // content instead of appending.
    list.Add(42);
    list.SetAsString(c.text);
    EXPECT_EQ(list.Items(), c.items) << zeq::ToUtf8(c.text);
  }
  TZEQIntegerList list;
  list.Add(5);
  list.Add(-2);
  EXPECT_EQ(list.AsString(), u"5,-2");
  // Pads with the given value up to the size. The second call asks for less than the list holds,
  // so it neither shrinks the list nor writes a 9.
  list.SetMinSize(4, 0);
  list.SetMinSize(1, 9);
  EXPECT_EQ(list.AsString(), u"5,-2,0,0");
  list.SetItems(3, 8);
  EXPECT_EQ(list.GetItems(3), 8);
  EXPECT_THROW(list.GetItems(4), zeq::Exception);
  TZEQIntegerList copy;
  copy.Add(1);
  copy.Assign(list);
  EXPECT_EQ(copy.AsString(), u"5,-2,0,8");
  EXPECT_EQ(TZEQIntegerList().AsString(), u"");
}

// The defaulted comparison is what lets whole vectors of pairs be compared in one check.
struct Param {
  std::u16string param, value;
  bool operator==(const Param&) const = default;
};

std::vector<Param> Params(const TZEQParameterList& AList) {
  std::vector<Param> out;
  for (int32_t i = 0; i < AList.Count(); ++i) out.push_back({AList.GetItems(i)->Param(), AList.GetItems(i)->Value()});
  return out;
}

TEST(ParameterList, FieldInstructions) {
  struct Case {
    std::u16string_view text;
    std::vector<Param> params;
  };
  // The leading field word is dropped. A \* or \@ switch takes the next word or quoted text as its
  // value under its own name, whereas text after \l, or after no switch, is listed with an empty
  // name, and a closing \h leaves nothing. A switch with text stuck to it keeps all of it as the
  // name, and a lone backslash counts as a value.
  const Case cases[] = {
      {u"PAGE \\* MERGEFORMAT", {{u"*", u"MERGEFORMAT"}}},
      {u"DATE \\@ \"d MMMM yyyy\"", {{u"@", u"d MMMM yyyy"}}},
      {u"REF bm \\h", {{u"", u"bm"}}},
      {u"REF  bm   \\h", {{u"", u"bm"}}},
      {u"PAGE   \\*   Arabic  \\* MERGEFORMAT", {{u"*", u"Arabic"}, {u"*", u"MERGEFORMAT"}}},
      {u"HYPERLINK \"http://x y\" \\l 'a b'", {{u"", u"http://x y"}, {u"", u"a b"}}},
      {u"X \\*Upper", {{u"*Upper", u""}}},
      {u"X \\ a", {{u"", u"\\"}, {u"", u"a"}}},
      {u"PAGE", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    TZEQParameterList list;
    list.AssignField(c.text);
    EXPECT_EQ(Params(list), c.params) << zeq::ToUtf8(c.text);
  }
}

TEST(ParameterList, FindAndMarkedPairs) {
  TZEQParameterList list;
  list.AssignField(u"PAGE \\* MERGEFORMAT");
  std::u16string v = u"old";
  EXPECT_TRUE(list.Find(u"*", v));
  // A hit returns the value in lower case, though it was entered in capitals. A miss empties the
  // variable rather than leaving the last value in it.
  EXPECT_EQ(v, u"mergeformat");
  EXPECT_FALSE(list.Find(u"@", v));
  EXPECT_EQ(v, u"");
  EXPECT_TRUE(list.FindAsteriks(u"MergeFormat"));
  EXPECT_FALSE(list.FindAsteriks(u"Upper"));

  struct Case {
    std::u16string_view text;
    std::vector<Param> params;
  };
  // A pair runs from a marker to the next marker of the same kind, split at the colon, with spaces
  // and quotes around the value removed. In the second case the text starts with two backslashes,
  // so the single-backslash \* further on is part of the value. An empty name or a missing colon
  // gives no pair.
  const Case cases[] = {
      {u"\"\\*a: 1 \\*b:2\"", {{u"a", u"1"}, {u"b", u"2"}}},
      {u"\\\\*a:1\\*x:2", {{u"a", u"1\\*x:2"}}},
      {u"\\*:1\\*b:'q'", {{u"b", u"q"}}},
      {u"no markers", {}},
      {u"\\*nosep", {}},
  };
  for (const Case& c : cases) {
    TZEQParameterList pairs;
    pairs.Assign(c.text);
    EXPECT_EQ(Params(pairs), c.params) << zeq::ToUtf8(c.text);
  }
  TZEQParameterList empty;
  empty.FParamStart1.clear();
  empty.FParamStart2.clear();
  empty.Assign(u"a:b");  // no marker can occur: ends at once
  EXPECT_EQ(empty.Count(), 0);
}

// ---- free functions ------------------------------------------------------------------

TEST(StringFunctions, PositionsAndQuoteAwareSearch) {
  // A value to recognise: a search without a match must leave it untouched. Positions count from
  // 1, and -1 means not found.
  char16_t found = u'?';
  EXPECT_EQ(PosOfChar(u'a', u""), -1);
  EXPECT_EQ(LastPosOfChar(u'a', u""), -1);
  EXPECT_EQ(PosOfAnyChar(u"ab", u"", found), -1);
  EXPECT_EQ(found, u'?');
  EXPECT_EQ(PosOfCharOutsideQuotes(u' ', u""), -1);
  EXPECT_EQ(PosOfChar(u'b', u"abcb"), 2);
  EXPECT_EQ(LastPosOfChar(u'b', u"abcb"), 4);
  // The earliest match in the text wins, not the first character of the set: c stands at 3, before
  // d at 4.
  EXPECT_EQ(PosOfAnyChar(u"dc", u"abcd", found), 3);
  EXPECT_EQ(found, u'c');

  struct Case {
    char16_t c;
    std::u16string_view s;
    int32_t pos;
  };
  // Searching for a quote finds the closing one, because the opening one already starts the quoted
  // stretch: in x'y' that is position 4, not 2. A quote left open hides the rest of the text, so
  // 'abc gives -1.
  const Case cases[] = {
      {u' ', u"a 'b c' d", 2}, {u' ', u"'b c' d", 6}, {u'\'', u"x'y'", 4},
      {u' ', u"'abc", -1},
      // A quote of the other kind inside a quoted stretch is a plain character.
      {u' ', u"\"it's x\" y", 9}, {u'\'', u"\"a'b\"x'y'", 9}, {u' ', u"'say \"hi' x", 10},
  };
  for (const Case& c : cases) EXPECT_EQ(PosOfCharOutsideQuotes(c.c, c.s), c.pos) << zeq::ToUtf8(c.s);
}

TEST(StringFunctions, SplitStripAndPrefixes) {
  std::u16string s = u"a,b,c", head;
  SplitAtChar(u',', s, head);
  EXPECT_EQ(head, u"a");
  EXPECT_EQ(s, u"b,c");
  // Without the separator the whole text moves to the head and the rest becomes empty, so a loop
  // that splits until nothing is left comes to an end.
  s = u"abc";
  SplitAtChar(u',', s, head);
  EXPECT_EQ(head, u"abc");
  EXPECT_EQ(s, u"");
  s = u"k=v;w";
  char16_t found = 0;
  SplitAtAnyChar(u";=", s, found, head);
  EXPECT_EQ(head, u"k");
  EXPECT_EQ(found, u'=');
  s = u"'a b' c";
  SplitAtCharOutsideQuotes(u' ', s, head);
  EXPECT_EQ(head, u"'a b'");
  EXPECT_EQ(s, u"c");

  struct Case {
    std::u16string_view in, out;
  };
  // Quotes go only as a matching pair around the text. A single quote character is not a pair with
  // itself and stays.
  const Case quotes[] = {{u"\"a\"", u"a"}, {u"'a'", u"a"}, {u"\"a'", u"\"a'"}, {u"\"", u"\""}, {u"''", u""}, {u"a", u"a"}};
  for (const Case& c : quotes) {
    std::u16string t(c.in);
    StripQuotes(t);
    EXPECT_EQ(t, c.out) << zeq::ToUtf8(c.in);
  }
  EXPECT_TRUE(StartsWithStr(u"", u"x"));
  EXPECT_TRUE(StartsWithStr(u"ab", u"abc"));
  EXPECT_FALSE(StartsWithStr(u"AB", u"abc"));
  EXPECT_FALSE(StartsWithStr(u"abcd", u"abc"));
  EXPECT_TRUE(StartsWithText(u"AB\u00C9", u"ab\u00E9c"));
  EXPECT_FALSE(StartsWithText(u"abcd", u"abc"));
  // The tab is the one control character kept here. The literals are broken up because a hex
  // escape takes in every hex digit that follows: \x07b would be one character, 0x7B.
  EXPECT_EQ(RemoveControlChars(u"a\x07" u"b\x0C\x0D\x0E\x13\x14\x15\x09" u"c"), u"ab\x09" u"c");
}

TEST(NumberFunctions, BitsSumsAndArithmetic) {
  struct Case {
    std::u16string_view s;
    int32_t value;
  };
  // A character other than 1 counts as a zero digit, so 1x1 reads as 101, which is 5. With 32
  // digits the first one lands in the sign bit; longer input gives 0.
  const Case bins[] = {{u"000000000100", 4},
                       {u"1x1", 5},
                       {u"", 0},
                       {u"111111111111111111111111111111111", 0},  // 33 characters
                       {u"10000000000000000000000000000000", INT32_MIN}};
  for (const Case& c : bins) EXPECT_EQ(BinStrToInt(c.s), c.value) << zeq::ToUtf8(c.s);

  EXPECT_EQ(StrArrayIndex(u"b", {u"a", u"b"}), 1);
  EXPECT_EQ(StrArrayIndex(u"a", {u"a", u"b"}), 0);
  EXPECT_EQ(StrArrayIndex(u"B", {u"a", u"b"}), 0);  // no match gives 0 too
  EXPECT_EQ(CharCodeSum(u"AB"), 0x41 + 0x42);
  // Only the low byte of each argument counts: 0x1FF becomes 0xFF and 0x102 becomes 2, so the
  // results are 255 and 2, not 0x1FF and 3.
  EXPECT_EQ(MaxOfThreeBytes(0x1FF, 3, 0x102), 0xFF);
  EXPECT_EQ(MinOfThreeBytes(0x1FF, 3, 0x102), 2);
  int32_t a = 5, b = 2;
  OrderIntPair(a, b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 5));
  double x = 1, y = 2;
  ExchangeDoubles(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2.0, 1.0));

  // The product wraps to 32 bits before the division: 65536 * 65536 is 2^32, which leaves 0. The
  // quotient is cut towards zero, so -7 / 2 gives -3, and it is wider than 32 bits, since
  // INT32_MIN / -1 gives 2147483648.
  EXPECT_EQ(MulDivTrunc(65536, 65536, 1), 0);
  EXPECT_EQ(MulDivTrunc(-7, 1, 2), -3);
  EXPECT_EQ(MulDivTrunc(7, 3, -2), -10);
  EXPECT_EQ(MulDivTrunc(INT32_MIN, 1, -1), 2147483648LL);
  EXPECT_THROW(MulDivTrunc(1, 1, 0), zeq::Exception);
  EXPECT_EQ(EmuToPoints(12700), 1.0);
  EXPECT_EQ(EmuToPoints(914400), 72.0);
  EXPECT_EQ(EmuToPoints(-12700), -1.0);
}

using FloatDot = CommaLocaleTest;

// The last argument is the default. Spaces around the number and an exponent are accepted, but a
// decimal comma or trailing text rejects the whole input: "12pt" gives 7, not 12.
TEST_F(FloatDot, ReadsThePointAndGivesTheDefaultOtherwise) {
  EXPECT_EQ(StrToFloatDot(u"1.5", 7), 1.5);
  EXPECT_EQ(StrToFloatDot(u" -2.25e1 ", 7), -22.5);
  EXPECT_EQ(StrToFloatDot(u"1,5", 7), 7);
  EXPECT_EQ(StrToFloatDot(u"", 7), 7);
  EXPECT_EQ(StrToFloatDot(u"12pt", 7), 7);
}

TEST(Colours, HslBothWays) {
  struct Case {
    uint32_t rgb;
    TZEQHSL hsl;
  };
  // Colours hold red in the low byte and blue in the third. Hue, lightness and saturation each run
  // on a byte scale, so blue, two thirds round the circle, has hue 170.
  const Case cases[] = {
      {0x0000FF, {0, 127, 255}},    // red
      {0xFF0000, {170, 127, 255}},  // blue
      {0x00FF00, {85, 127, 255}},   // green
      {0x808080, {0, 128, 0}},      // mid grey
      {0xFF00FF, {214, 127, 255}},  // magenta: negative hue wraps
  };
  for (const Case& c : cases) {
    TZEQHSL hsl;
    RGBToHSL(c.rgb, hsl);
    EXPECT_EQ((std::array<int, 3>{hsl.H, hsl.L, hsl.S}), (std::array<int, 3>{c.hsl.H, c.hsl.L, c.hsl.S})) << c.rgb;
  }
  EXPECT_EQ(HSLToRGB({0, 128, 0}), 0x808080u);
  // The way back is not exact: pure red has the values 0, 127, 255 but returns as 0x0101FD. That
  // is why the round trips below allow each channel a difference of 8.
  EXPECT_EQ(HSLToRGB({0, 127, 255}), 0x0101FDu);
  // H 171: red is taken at hue 256, which gives m1.
  const uint32_t c171 = HSLToRGB({171, 100, 200});
  // With these numbers m2 is 45600 >> 8 = 178 and m1 is 200 - 178 = 22, the red expected.
  const int32_t m2 = (100 * (200 + 256)) >> 8, m1 = 200 - m2;
  EXPECT_EQ(int32_t(c171 & 0xFF), m1);
  for (uint32_t rgb : {0x123456u, 0xFFFFFFu, 0x000000u, 0x10E0A0u}) {
    TZEQHSL hsl;
    RGBToHSL(rgb, hsl);
    const uint32_t back = HSLToRGB(hsl);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((back >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 8) << std::hex << rgb;
  }
}

TEST(Pictures, TypeFromExtensionAndStreamPrefix) {
  struct Case {
    std::u16string_view ext;
    TZEQPictureType type;
  };
  // The lookup ignores case and accepts the extension with or without its dot. A dot alone is as
  // unknown as an empty text.
  const Case cases[] = {{u"JPEG", aptJPG}, {u".Jpg", aptJPG}, {u"tif", aptTIF}, {u".TIFF", aptTIF}, {u"png", aptPNG},
                        {u"bmp", aptBMP},  {u"gif", aptGIF},  {u"emf", aptEMF}, {u"wmf", aptWMF}, {u"svg", aptUnknown},
                        {u"", aptUnknown}, {u".", aptUnknown}};
  for (const Case& c : cases) EXPECT_EQ(PictureTypeFromExt(c.ext), c.type) << zeq::ToUtf8(c.ext);

  TZEQMemoryStream png(std::string("\x89PNG\r\n", 6));
  // Moves off the start to show that the check compares from the beginning wherever the stream
  // stands, and leaves it at 0 whether or not the prefix matches.
  png.Seek(3);
  EXPECT_TRUE(StreamStartsWith(png, "\x89PNG"));
  EXPECT_EQ(png.Position(), 0u);
  png.Seek(5);
  EXPECT_FALSE(StreamStartsWith(png, "\x89PNG\r\n\x1A"));  // longer than the stream
  EXPECT_EQ(png.Position(), 0u);
  EXPECT_FALSE(StreamStartsWith(png, "GIF"));
  // An empty prefix does not match here, unlike in StartsWithStr, where it does.
  EXPECT_FALSE(StreamStartsWith(png, ""));
}

TEST(MemoryStream, NewContentFreesTheOld) {
  TZEQMemoryStream s(std::string(1 << 20, 'x'));
  s.Seek(5);
  s.SetBytes({});
  EXPECT_EQ(s.Position(), 0u);
  // Reusing the old string's buffer would keep its capacity and fail here, even though the content
  // would be right.
  EXPECT_LT(s.Bytes().capacity(), size_t(1 << 10));  // not the megabyte before
  s.SetBytes("abc");
  EXPECT_EQ(s.Bytes(), "abc");
}

TEST(CharTypes, WhitespacePunctuationAndOthers) {
  struct Case {
    char16_t c;
    TZEQCharType type;
  };
  // Carriage return counts as punctuation while line feed is whitespace, and the no-break and
  // ideographic spaces are punctuation too. A plus sign, digits and half of a surrogate pair fall
  // under neither.
  const Case cases[] = {
      {0x09, actWhitespace},  {0x20, actWhitespace},  {0x08, actWhitespace},   {0x0A, actWhitespace},
      {0x0D, actPunctuation}, {0x2D, actPunctuation}, {0x3000, actPunctuation}, {0xA0, actPunctuation},
      {0xAD, actPunctuation}, {0x85, actPunctuation}, {0x2028, actPunctuation}, {0x3002, actPunctuation},
      {0x201C, actPunctuation}, {0x5F, actPunctuation}, {0x61, actAny},       {0x4E2D, actAny},
      {0x30, actAny},         {0x2B, actAny},         {0xD800, actAny},
  };
  for (const Case& c : cases) EXPECT_EQ(CharTypeOf(c.c), c.type) << std::hex << int(c.c);
}

TEST(UnicodeTables, CategoriesAndLengthKeepingCaseMapping) {
  using zeq::TUnicodeCategory;
  EXPECT_EQ(zeq::GeneralCategory(U'A'), TUnicodeCategory::Lu);
  EXPECT_EQ(zeq::GeneralCategory(U'\u01C5'), TUnicodeCategory::Lt);
  EXPECT_EQ(zeq::GeneralCategory(U'\u4E2D'), TUnicodeCategory::Lo);
  EXPECT_EQ(zeq::GeneralCategory(U'\U0001F600'), TUnicodeCategory::So);
  EXPECT_EQ(zeq::GeneralCategory(0x0378), TUnicodeCategory::Cn);
  // One past the last code point: out of range answers like an unassigned character.
  EXPECT_EQ(zeq::GeneralCategory(0x110000), TUnicodeCategory::Cn);
  EXPECT_EQ(zeq::GeneralCategory(0xE000), TUnicodeCategory::Co);

  struct Case {
    std::u16string_view in, upper, lower;
  };
  const Case cases[] = {
      {u"abc\u00E9\u00DF", u"ABC\u00C9\u00DF", u"abc\u00E9\u00DF"},  // sharp s has no 1:1 upper
      {u"\u0130I", u"\u0130I", u"ii"},
      {u"\u1F80\u01C5", u"\u1F88\u01C4", u"\u1F80\u01C6"},
      {u"\u0131\u017F", u"IS", u"\u0131\u017F"},
      {u"\U00010428\xD801", u"\U00010400\xD801", u"\U00010428\xD801"},
  };
  for (const Case& c : cases) {
    const std::u16string up = zeq::SimpleUpperText(c.in), low = zeq::SimpleLowerText(c.in);
    // Equal lengths mean that a position in the mapped text is the same position in the original.
    EXPECT_EQ(up.size(), c.in.size());
    EXPECT_EQ(low.size(), c.in.size());
    EXPECT_EQ(up, c.upper) << zeq::ToUtf8(c.in);
    EXPECT_EQ(low, c.lower) << zeq::ToUtf8(c.in);
  }
  EXPECT_EQ(zeq::SimpleUpper(U'\u2C65'), U'\u023A');  // another UTF-8 length, same UTF-16 length
  EXPECT_EQ(zeq::SimpleLower(U'\U00010400'), U'\U00010428');
}

}  // namespace

// Keys entered more than once: lookup gives the first still entered; taking
// by identity works under the entered key, another key or none.
TEST(HashedList, DuplicateKeysAndTakeByIdentity) {
  int a = 1, b = 2, c = 3;
  zeq::THashedList<int*> list;
  list.Add(u"Name", &a);
  list.Add(u"NAME", &b);
  list.Add(u"other", &c);
  EXPECT_EQ(list.Find(u"name"), &a);
  EXPECT_EQ(list.Take(&a, u"name"), &a);
  EXPECT_EQ(list.Find(u"Name"), &b);
  EXPECT_EQ(list.Take(&c, u"wrong"), &c);  // not under that key: searched
  EXPECT_EQ(list.Find(u"other"), nullptr);
  EXPECT_EQ(list.Take(&c), nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0), &b);  // positions compacted
  // Entered again, the item goes behind b under the same name, so it does not regain its earlier
  // place; it is found once b is taken.
  list.Add(u"name", &a);
  EXPECT_EQ(list.Find(u"name"), &b);
  EXPECT_EQ(list.Take(&b), &b);
  EXPECT_EQ(list.Find(u"name"), &a);
  EXPECT_EQ(list.IndexOf(&a), 0);
}

// A key longer than twice the longest entered finds nothing (and is not
// folded to learn it); taking under it still finds the entry by identity.
TEST(HashedList, KeysLongerThanAnyEnteredFindNothing) {
  int a = 1;
  zeq::THashedList<int*> list;
  EXPECT_EQ(list.Find(u"x"), nullptr);
  list.Add(u"ab", &a);
  EXPECT_EQ(list.Find(u"AB"), &a);
  // Four units are exactly twice the longest key, so this length is still within the limit; the
  // five-unit keys below are the first past it.
  EXPECT_EQ(list.Find(u"abab"), nullptr);
  EXPECT_EQ(list.Find(std::u16string(1 << 20, u'a')), nullptr);
  EXPECT_EQ(list.IndexOfKey(std::u16string(5, u'a')), -1);
  EXPECT_EQ(list.Take(&a, std::u16string(5, u'a')), &a);
  list.Clear();
  list.Add(u"\U00010400", &a);  // two units that fold to two
  EXPECT_EQ(list.Find(u"\U00010428"), &a);
}

// Random adds and takes (by ref, by key, by a wrong or no key) against a
// plain model: lookup gives the first live entry of a key, positions skip
// what was taken, and refs made stale by a position query still take the
// right entry.
TEST(HashedList, AgreesWithAPlainModel) {
  struct TModelEntry {
    std::u16string Folded;
    int* Item;
  };
  const std::u16string longName(40, u'x');
  // Several spellings fold to the same key, among them the two Greek ones, where final and
  // ordinary sigma are equal under case folding. Eleven names for 160 items make duplicates
  // frequent. The 40 and 41 character names differ only in length.
  const std::vector<std::u16string> names = {u"_Toc1", u"_TOC1", u"_toc2", u"Heading", u"HEADING", u"\u03C3\u03B1\u03C2",
                                             u"\u03A3\u0391\u03A3", u"", longName, longName + u"X", u"k"};
  // The items are told apart by address, not by value, as all are 0. The vector must not be
  // resized, because the list and the model hold pointers into it.
  std::vector<int> items(160);
  std::vector<zeq::THashedRef> refs(items.size());
  std::vector<std::u16string> keys(items.size());
  std::vector<bool> entered(items.size(), false);
  std::vector<TModelEntry> model;
  zeq::THashedList<int*> list;
  // The fixed seed makes each run take the same steps, so a failing step number can be reproduced.
  uint32_t seed = 7;
  // Unsigned arithmetic wraps as this kind of generator needs. The low 8 bits are dropped because
  // they repeat after short cycles. AMax must not be 0.
  auto rnd = [&](uint32_t AMax) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % AMax;
  };
  // The model stands in order of entry, so the first match is the one the list has to return.
  auto firstLive = [&](const std::u16string& AKey) -> int* {
    const std::u16string f = zeq::FoldCase(AKey);
    for (const TModelEntry& e : model)
      if (e.Folded == f) return e.Item;
    return nullptr;
  };
  for (int step = 0; step < 20000; ++step) {
    const size_t i = rnd(uint32_t(items.size()));
    const uint32_t op = rnd(100);
    // An item is added only while it is out, so it stands in the list at most once and the model
    // can erase it by address.
    if (!entered[i]) {
      keys[i] = names[rnd(uint32_t(names.size()))];
      EXPECT_EQ(list.Add(keys[i], &items[i], op % 2 ? &refs[i] : nullptr), &items[i]);
      if (op % 2 == 0) refs[i] = zeq::THashedRef{};  // a ref that names nothing
      model.push_back({zeq::FoldCase(keys[i]), &items[i]});
      entered[i] = true;
    } else if (op < 70) {
      // Of 100 draws, 0 to 39 take by ref, 40 to 54 by the entered key, 55 to 61 by a wrong key
      // and 62 to 69 without one; from 70 on the item stays in, which lets the list fill up.
      int* taken = op < 40 ? list.Take(&items[i], refs[i])
                   : op < 55 ? list.Take(&items[i], keys[i])
                   : op < 62 ? list.Take(&items[i], u"no such key")
                             : list.Take(&items[i]);
      EXPECT_EQ(taken, &items[i]) << step;
      std::erase_if(model, [&](const TModelEntry& e) { return e.Item == &items[i]; });
      entered[i] = false;
      // The ref still names the place just emptied, and must not yield the item again or another
      // one that shares its key.
      EXPECT_EQ(list.Take(&items[i], refs[i]), nullptr);  // only once
    }
    // Stops at the first difference, since each later step would only report its consequences.
    ASSERT_EQ(list.Count(), int32_t(model.size())) << step;
    const std::u16string& probe = names[rnd(uint32_t(names.size()))];
    ASSERT_EQ(list.Find(probe), firstLive(probe)) << step;
    if (step % 5000 == 4999) {  // everything freed in order, as at a close
      // The pointer difference turns an item back into its index, to reach its ref. That ref may
      // be current, stale or empty, and each kind must work.
      for (const TModelEntry& e : model) EXPECT_EQ(list.Take(e.Item, refs[size_t(e.Item - items.data())]), e.Item);
      model.clear();
      entered.assign(items.size(), false);
      ASSERT_EQ(list.Count(), 0);
    }
    if (rnd(400) == 0) {  // positions: compacts, so refs go stale
      for (size_t p = 0; p < model.size(); ++p) {
        ASSERT_EQ(list.At(int32_t(p)), model[p].Item);
        ASSERT_EQ(list.KeyAt(int32_t(p)), model[p].Folded);
      }
      // A position past the end gives null here, where the index list throws.
      EXPECT_EQ(list.At(int32_t(model.size())), nullptr);
      // Gives -1 for an item that is not in the model, and for the null that firstLive returns for
      // an absent key, which matches what the list answers in both cases.
      auto posOf = [&](const int* AItem) {
        for (size_t p = 0; p < model.size(); ++p)
          if (model[p].Item == AItem) return int32_t(p);
        return -1;
      };
      EXPECT_EQ(list.IndexOfKey(probe), posOf(firstLive(probe)));
      EXPECT_EQ(list.IndexOf(&items[i]), posOf(&items[i]));
    }
  }
}

// An owning list hands a taken object back and frees the rest on Clear.
TEST(HashedList, OwningListTakesAndFrees) {
  zeq::THashedList<std::unique_ptr<std::u16string>> list;
  zeq::THashedRef ref;
  std::u16string* a = list.Add(u"a", std::make_unique<std::u16string>(u"first"), &ref);
  list.Add(u"A", std::make_unique<std::u16string>(u"second"));
  // The raw pointer from Add identifies the entry, and ownership comes back with the result. From
  // here on the object belongs to back, so a stays valid after the Clear below.
  std::unique_ptr<std::u16string> back = list.Take(a, ref);
  ASSERT_EQ(back.get(), a);
  EXPECT_EQ(*list.Find(u"a"), u"second");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Find(u"a"), nullptr);
  // The ref outlived both its entry and the Clear, and has to find nothing.
  EXPECT_EQ(list.Take(a, ref), nullptr);
}
