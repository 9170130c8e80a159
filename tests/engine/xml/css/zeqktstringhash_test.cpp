/*
 * Exercises the TKtStringHash string table and the lookups for CSS value, property and colour
 * names. The hash tests fill small tables and check which entry a search finds, what Clear leaves
 * behind, how a full table raises or grows, and that iteration follows insertion order. The name
 * tests only query ready-made tables. Value names match in lower case as stored, while property
 * and colour names are also found in mixed case.
 */
#include "xml/zeqktstringhash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "xml/zeqcsstypes.h"

namespace {

// Keys differ by their number, so the tests can store i under Key(i) and check a lookup without a
// second table.
std::u16string Key(int i) { return u"key" + zeq::FormatInt(i); }

TEST(KtStringHash, AddFindUpdateValueOf) {
  TKtStringHash h(16u, false);
  h.Add(u"a", 1);
  h.Add(u"b", 1ll << 40);
  h.Add(u"a", 3);  // duplicates are not checked: the newest is found first
  int64_t v64 = 0;
  // Starts at -1 so that the 0 expected below can only come from Find: 1 << 40 has no bits set in
  // its low half.
  int32_t v32 = -1;
  ASSERT_TRUE(h.Find(u"a", v64));
  EXPECT_EQ(v64, 3);
  ASSERT_TRUE(h.Find(u"b", v32));
  EXPECT_EQ(v32, 0);  // the low 32 bits
  EXPECT_FALSE(h.Find(u"A", v64));  // case-sensitive
  EXPECT_FALSE(h.HasKey(u""));
  // "b" exists and is overwritten, "c" is absent and gets added. With "a" stored twice, that makes
  // the count of 4 below.
  h.Update(u"b", 5);
  h.Update(u"c", 6);
  EXPECT_EQ(h.ValueOf(u"b"), 5);
  EXPECT_EQ(h.ValueOf(u"c"), 6);
  EXPECT_EQ(h.Count(), 4u);
  EXPECT_THROW(h.ValueOf(u"zz"), zeq::Exception);
  h.Clear();
  EXPECT_EQ(h.Count(), 0u);
  // Clear does not return to the 16 asked for at construction: the capacity is now 256, with the
  // 389 buckets that belong to that size.
  EXPECT_EQ(h.Capacity(), 256u);
  EXPECT_EQ(h.BucketCount(), 389u);
  EXPECT_FALSE(h.HasKey(u"a"));
}

// The second constructor argument decides what a full table does: false raises on the next Add,
// true enlarges it.
TEST(KtStringHash, FullTableRaisesOrGrows) {
  TKtStringHash fixed(231u, false);
  EXPECT_EQ(fixed.BucketCount(), 389u);
  // Fills the table exactly to its capacity, so the 232nd entry is the first one refused.
  for (int i = 0; i < 231; ++i) fixed.Add(Key(i), i);
  try {
    fixed.Add(u"one more", 0);
    FAIL() << "no exception";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "TKtStringHash.Add: Maximum size reached");
  }

  TKtStringHash growing(10u, true);
  EXPECT_EQ(growing.BucketCount(), 53u);
  for (int i = 0; i < 11; ++i) growing.Add(Key(i), i);
  // The eleventh entry exceeds the capacity of 10, which becomes 22. That is still within the 32
  // entries served by 53 buckets, so the bucket count stays.
  EXPECT_EQ(growing.Capacity(), 22u);
  EXPECT_EQ(growing.BucketCount(), 53u);
  for (int i = 11; i < 1000; ++i) growing.Add(Key(i), i);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(growing.ValueOf(Key(i)), i);
  // Each value equals its insertion index, so a list of values in visiting order shows any entry
  // that moved during growth.
  std::vector<int64_t> order;
  growing.ForEach([&](const TKtStringHashKV& kv) { order.push_back(kv.Value); });
  ASSERT_EQ(order.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[size_t(i)], i);  // insertion order survives growing
}

TEST(KtStringHash, Enumerator) {
  TKtStringHash h(8u, false);
  // An empty table ends at the first MoveNext, so callers must check its result before reading
  // Current.
  EXPECT_FALSE(h.GetEnumerator()->MoveNext());
  h.Add(u"x", 1);
  h.Add(u"y", 2);
  h.Add(u"z", 3);
  auto e = h.GetEnumerator();
  std::u16string keys;
  while (e->MoveNext()) keys += e->Current().Key;
  EXPECT_EQ(keys, u"xyz");
  // Asking again after the end must keep returning false, not start over.
  EXPECT_FALSE(e->MoveNext());
}

TEST(KtStringHash, GoodHashSizeAndHash) {
  struct {
    uint32_t Size, Buckets;
  } cases[] = {{0, 53}, {32, 53}, {33, 97}, {256, 389}, {1u << 20, 1572869}, {1u << 30, 1610612741}};
  // The sizes sit on the steps: 32 entries still get 53 buckets, 33 already get 97.
  for (const auto& c : cases) EXPECT_EQ(GetGoodHashSize(c.Size), c.Buckets) << c.Size;
  // 1 << 30 is the largest size accepted; one more raises instead of returning a table that is too
  // small.
  EXPECT_THROW(GetGoodHashSize((1u << 30) + 1), zeq::Exception);
  EXPECT_EQ(KtStringHashOf(u""), 0u);
  // Blocks of two code units and a tail of one give different hashes.
  EXPECT_NE(KtStringHashOf(u"ab"), KtStringHashOf(u"ba"));
  EXPECT_NE(KtStringHashOf(u"abc"), KtStringHashOf(u"abd"));
}

TEST(CssNameTables, ValueAndPropertyNames) {
  int32_t v = -1;
  ASSERT_TRUE(CssValueNames().Find(u"inherit", v));
  EXPECT_EQ(v, zqcvINHERIT);
  ASSERT_TRUE(CssValueNames().Find(u"defaultva", v));
  EXPECT_EQ(v, 166);
  ASSERT_TRUE(CssValueNames().Find(u"bottom-center-baseline", v));
  EXPECT_EQ(v, zqcvBottomCenterBaseline);
  EXPECT_FALSE(CssValueNames().Find(u"INHERIT", v));
  EXPECT_EQ(CssValueName(zqcvLENGTH), u"length");

  const TZqCSSPropNames& names = CssPropNames();
  EXPECT_EQ(names.Find(u"Z-Index"), zqcpZ_INDEX);
  EXPECT_EQ(names.Find(u"mso-position-vertical-relative"), zqcpMSO_POSITION_VERTICAL_RELATIVE);
  EXPECT_EQ(names.Find(u"no-such-property"), zqcpUNDEFINED);
  EXPECT_EQ(names.Name(zqcpBORDER_ALL_WIDTH_1), u"[border-ALL-width_1]");
  EXPECT_EQ(names.Name(zqcpNONE), u"none");

  // WantThis tells whether a property takes a value: a width may be zero, z-index has no such
  // keyword. An unused property such as orphans refuses even "inherit".
  EXPECT_TRUE(names.WantThis(zqcpWIDTH, zqcvZERO));
  EXPECT_FALSE(names.WantThis(zqcpZ_INDEX, zqcvZERO));
  EXPECT_TRUE(names.WantThis(zqcpV_TEXT_ANCHOR, zqcvMiddleCenter));
  EXPECT_FALSE(names.WantThis(zqcpORPHANS, zqcvINHERIT));
  EXPECT_EQ(names.ValType(zqcpORPHANS), zqcptUNUSED);
  EXPECT_EQ(names.ValType(zqcpUNDEFINED), zqcptUNKNOWN);
  EXPECT_EQ(names.ValType(zqcpFONT), zqcptCOMPLEX);
  EXPECT_EQ(names.ValCount(zqcpMARGIN), 4);
  EXPECT_EQ(names.ValCount(zqcpWIDTH), 1);
  // Parts are counted from 0 in the order top, right, bottom, left. An index past the last part
  // gives zqcpNONE and does not raise.
  EXPECT_EQ(names.MultiValType(zqcpMARGIN, 0), zqcpMARGIN_TOP);
  EXPECT_EQ(names.MultiValType(zqcpMARGIN, 3), zqcpMARGIN_LEFT);
  EXPECT_EQ(names.MultiValType(zqcpBORDER, 1), zqcpBORDER_ALL_COLOR_1);
  EXPECT_EQ(names.MultiValType(zqcpMARGIN, 4), zqcpNONE);
}

TEST(CssNameTables, Colours) {
  struct {
    std::u16string_view Name;
    uint32_t Color;
  } cases[] = {{u"red", 0xFF0000},       {u"GREEN", 0x008000},   {u"DarkSlateGrey", 0x2F4F4F},
               {u"grey", 0x808080},      {u"gray", 0x808080},    {u"graytext", 0xA0A0A0},
               {u"yellowgreen", 0x9ACD32}, {u"aliceblue", 0xF0F8FF}};
  for (const auto& c : cases) {
    uint32_t color = 0;
    ASSERT_TRUE(FindCssColor(c.Name, color)) << zeq::ToUtf8(c.Name);
    EXPECT_EQ(color, c.Color) << zeq::ToUtf8(c.Name);
  }
  uint32_t color = 0;
  // "transparent" is no colour here; the lookup reports it as not found, so a caller has to handle
  // that keyword itself.
  EXPECT_FALSE(FindCssColor(u"transparent", color));
  EXPECT_FALSE(FindCssColor(u"rebeccapurple", color));
}

}  // namespace

namespace {

TEST(KtStringHash, ItemsReadAndWriteByKey) {
  TKtStringHash h(8u, true);
  h.SetItems(u"width", 7);  // a new key is added
  EXPECT_EQ(h.Items(u"width"), 7);
  h.SetItems(u"width", 9);  // a known one updated, not added again
  EXPECT_EQ(h.Items(u"width"), 9);
  EXPECT_EQ(h.Count(), 1u);
  try {
    (void)h.Items(u"height");
    FAIL() << "no error";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "TKtStringHash.ValueOf: Key height does not exist");
  }
}

TEST(KtStringHash, NoSizeNoTable) {
  try {
    // Constructing the object is the whole test: without a size the constructor raises, so FAIL is
    // reached only if it returns.
    TKtStringHash h;
    FAIL() << "made";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Don't use this constructor");
  }
}

}  // namespace
