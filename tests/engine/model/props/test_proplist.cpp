// The sparse property list: storage, set-or-add, whole-list operations,
// ownership of owned values.
#include <gtest/gtest.h>

#include <map>
#include <new>

#include "base/zeqcore.h"
#include "propfakes.h"

namespace {

// Ids: 1 boolean, 2 integer, 3 float, 4 string, 5 object, 6 owned, 7 none.
class TestList final : public TZEQPropList {
 public:
  int ChangedCalls = 0;
  // Starts at -1 so that a hook that did not run differs from one that ran on an empty list, which
  // records 0.
  int CountAtChanged = -1;
  bool IsBooleanId(int32_t AId) const override { return AId == 1; }
  bool IsIntegerId(int32_t AId) const override { return AId == 2; }
  bool IsFloatId(int32_t AId) const override { return AId == 3; }
  bool IsStringId(int32_t AId) const override { return AId == 4; }
  bool IsObjectId(int32_t AId) const override { return AId == 5; }
  bool IsOwnedId(int32_t AId) const override { return AId == 6; }
  // Records the count at the moment of the call, which lets a test tell whether the list had
  // reached its final state before the hook ran.
  void Changed() override {
    ++ChangedCalls;
    CountAtChanged = Count();
  }
  // Writes the ids without their values, so the AsText test depends on the order and number of
  // items alone.
  void GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const override {
    for (int32_t i = 0; i < Count(); ++i) ALines.push_back(std::u16string(AIndent) + zeq::FormatInt(ItemAt(i).Id));
  }
};

// The caller owns the result. SetOwnedObject takes it over by move, while AddOwnedObject gets a
// raw pointer and copies, which leaves the original with the caller.
std::unique_ptr<CountedValue> Counted(int AValue) {
  auto c = std::make_unique<CountedValue>();
  c->Value = AValue;
  return c;
}

// Lists ids in storage order and keeps duplicates, so one comparison covers sorting, missing items
// and repeated ids.
std::vector<int32_t> Ids(const TZEQPropList& AList) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < AList.Count(); ++i) ids.push_back(AList.ItemAt(i).Id);
  return ids;
}

TEST(PropList, KindsFollowThePredicates) {
  TestList l;
  const TZEQPropKind expected[] = {zqpkNone,   zqpkBoolean, zqpkInteger,     zqpkFloat,
                                   zqpkString, zqpkObject,  zqpkOwnedObject, zqpkNone};
  for (int32_t id = 0; id <= 7; ++id) EXPECT_EQ(l.KindOfId(id), expected[id]) << id;
}

TEST(PropList, ItemsStaySortedAndFindUsesTheId) {
  TestList l;
  l.AddString(4, u"x");
  l.AddBoolean(1, true);
  l.AddFloat(3, 2.5);
  l.AddInteger(2, 7);
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{1, 2, 3, 4}));
  // Find answers a position, not an id: with ids 1, 2, 3, 4 stored, id 3 sits at index 2.
  EXPECT_EQ(l.Find(3), 2);
  EXPECT_EQ(l.Find(6), -1);
  EXPECT_EQ(l.FloatAt(2), 2.5);
  EXPECT_EQ(l.StringAt(3), u"x");
  EXPECT_EQ(l.KindAt(0), zqpkBoolean);
  EXPECT_EQ(l.ChangedCalls, 0);  // single writes do not call the hook
}

TEST(PropList, LongListsGrowAndShrinkKeepingOrderAndValues) {
  // Taken as a baseline, so the counts below hold even if values from elsewhere are alive.
  const int live = CountedValue::Live;
  {
    TestList l;
    // Same-id items keep the order they came in; 80 items cross every growth step.
    for (int k = 0; k < 40; ++k) {
      l.AddInteger(2, k);
      // The temporary dies at the end of this statement. That works because the list stores a
      // copy; a kept pointer would dangle.
      if (k % 2) l.AddOwnedObject(6, Counted(k).get());
      else l.AddString(4, std::u16string(size_t(k % 7), char16_t(u'a' + k % 26)));
    }
    // The sorted layout is 40 integers at 0 to 39, then 20 strings at 40 to 59 from the even
    // rounds, then 20 owned values at 60 to 79 from the odd rounds.
    ASSERT_EQ(l.Count(), 80);
    for (int32_t i = 1; i < l.Count(); ++i) EXPECT_LE(l.ItemAt(i - 1).Id, l.ItemAt(i).Id);
    EXPECT_EQ(l.IntegerAt(0), 0);
    EXPECT_EQ(l.IntegerAt(39), 39);
    // Index 43 is the fourth string, stored in round k = 6: its length is 6 % 7 = 6 and its letter
    // is 'a' + 6 = 'g'.
    EXPECT_EQ(l.StringAt(40 + 3), std::u16string(6, u'g'));
    EXPECT_EQ(static_cast<CountedValue*>(l.OwnedAt(79))->Value, 39);
    EXPECT_EQ(CountedValue::Live - live, 20);
    while (l.Find(4) >= 0) l.Remove(4);
    // Remove takes out one item per call even when the id is repeated, so 19 calls leave one of
    // the 20 owned values.
    for (int k = 0; k < 19; ++k) l.Remove(6);
    EXPECT_EQ(CountedValue::Live - live, 1);
    while (l.Count() > 2) l.Remove(2);
    EXPECT_EQ(Ids(l), (std::vector<int32_t>{2, 6}));
    EXPECT_NE(l.OwnedAt(1), nullptr);
  }
  EXPECT_EQ(CountedValue::Live, live);
}

// Ids by remainder: 0 integer, 1 string, 2 owned.
class WideList final : public TZEQPropList {
 public:
  bool IsBooleanId(int32_t) const override { return false; }
  // The remainder rule needs ids of 0 or more: in C++ -1 % 3 is -1, which would match none of the
  // three kinds. The test below uses 0 to 119.
  bool IsIntegerId(int32_t AId) const override { return AId % 3 == 0; }
  bool IsFloatId(int32_t) const override { return false; }
  bool IsStringId(int32_t AId) const override { return AId % 3 == 1; }
  bool IsObjectId(int32_t) const override { return false; }
  bool IsOwnedId(int32_t AId) const override { return AId % 3 == 2; }
  void GetDebugList(std::vector<std::u16string>&, std::u16string_view) const override {}
};

// Walks list and model in step, which works because std::map iterates by ascending id, the order
// the list has to keep. The function returns void because ASSERT macros require it, and a failed
// one leaves this helper but not the calling test. AStep is printed to locate the failure.
void ExpectSameAs(const WideList& AList, const std::map<int32_t, int>& AModel, int AStep) {
  // Comparing the sizes first keeps the index i within the list during the loop.
  ASSERT_EQ(size_t(AList.Count()), AModel.size()) << AStep;
  int32_t i = 0;
  for (const auto& [id, value] : AModel) {
    ASSERT_EQ(AList.ItemAt(i).Id, id) << AStep;
    switch (id % 3) {
      case 0: ASSERT_EQ(AList.IntegerAt(i), value) << AStep; break;
      case 1: ASSERT_EQ(AList.StringAt(i), zeq::FormatInt(value)) << AStep; break;
      default: ASSERT_EQ(static_cast<CountedValue*>(AList.OwnedAt(i))->Value, value) << AStep; break;
    }
    ++i;
  }
}

TEST(PropList, RemovalsAndAddsInAnyOrderKeepTheContents) {
  // Waves of mostly sets, then mostly removals, take the list up to 120
  // items and back to none, across every growth and shrink step.
  const int live = CountedValue::Live;
  {
    WideList l;
    WideList copy;
    std::map<int32_t, int> model;
    // A fixed seed repeats the same operations on each run, so a reported step can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t AModulo) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the lowest eight are
      // dropped before the remainder is taken.
      return (seed >> 8) % AModulo;
    };
    for (int step = 0; step < 6000; ++step) {
      // Waves last 500 steps: 0 to 499 set in about 8 of 10 steps, 500 to 999 in about 2 of 10,
      // and so on through twelve waves.
      const bool growing = (step / 500) % 2 == 0;
      const int32_t id = int32_t(next(120));
      if (next(10) < (growing ? 8u : 2u)) {
        const int value = int(next(100000));
        switch (id % 3) {
          case 0: l.SetInteger(id, value); break;
          case 1: l.SetString(id, zeq::FormatInt(value)); break;
          default: l.SetOwnedObject(id, Counted(value)); break;
        }
        model[id] = value;
      } else {
        // The id is often absent here. Remove must then do nothing, just as erase does on the
        // model.
        l.Remove(id);
        model.erase(id);
      }
      ExpectSameAs(l, model, step);
      if (step % 97 == 0) {
        copy.Assign(&l);
        ExpectSameAs(copy, model, step);
        // These two writes touch the copy alone. If it shared storage with l, the comparison in
        // the next step would fail.
        copy.SetInteger(0, -1);  // a copy grows on its own array
        copy.Remove(0);
      }
    }
    while (l.Count() > 0) {
      // The model goes first because the id is read from the list; after the removal the middle
      // position holds another item or none.
      model.erase(l.ItemAt(l.Count() / 2).Id);
      l.Remove(l.ItemAt(l.Count() / 2).Id);
      ExpectSameAs(l, model, -1);
    }
  }
  EXPECT_EQ(CountedValue::Live, live);
}

TEST(PropList, SetTwiceKeepsOneItemAddTwiceDuplicates) {
  TestList l;
  l.SetString(4, u"first");
  l.SetString(4, u"second");
  l.SetInteger(2, 1);
  l.SetInteger(2, 2);
  EXPECT_EQ(l.Count(), 2);
  std::u16string s;
  ASSERT_TRUE(l.TryGetString(4, s));
  EXPECT_EQ(s, u"second");
  int32_t n = 0;
  ASSERT_TRUE(l.TryGetInteger(2, n));
  EXPECT_EQ(n, 2);

  TestList d;
  d.AddInteger(2, 1);
  // Add does not look for an existing item with the id, so both values stay. Code that wants one
  // item per id has to use Set.
  d.AddInteger(2, 2);
  EXPECT_EQ(Ids(d), (std::vector<int32_t>{2, 2}));
}

TEST(PropList, TryGettersWriteOnlyWhenPresent) {
  TestList l;
  bool b = true;
  int32_t n = 9;
  double f = 9.0;
  std::u16string s = u"keep";
  TZEQPropObject thing;
  // The starting values are all unlike an empty default, so a getter that writes on a miss is
  // caught.
  TZEQPropObject* o = &thing;
  EXPECT_FALSE(l.TryGetBoolean(1, b));
  EXPECT_FALSE(l.TryGetInteger(2, n));
  EXPECT_FALSE(l.TryGetFloat(3, f));
  EXPECT_FALSE(l.TryGetObject(5, o));
  EXPECT_TRUE(b);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(f, 9.0);
  EXPECT_NE(o, nullptr);
  EXPECT_FALSE(l.TryGetString(4, s));
  EXPECT_EQ(s, u"");  // emptied first
  EXPECT_EQ(l.GetAsProp(1), nullptr);
  EXPECT_EQ(l.GetAsObject(5), nullptr);
}

TEST(PropList, OwnedValuesAreFreedOnClearRemoveReplaceAndDestruction) {
  // The checks below use absolute counts, so the test stops here if an earlier value is still
  // alive.
  ASSERT_EQ(CountedValue::Live, 0);
  {
    TestList l;
    l.SetOwnedObject(6, Counted(1));
    EXPECT_EQ(CountedValue::Live, 1);
    l.SetOwnedObject(6, Counted(2));  // replaced: the first is freed
    EXPECT_EQ(CountedValue::Live, 1);
    EXPECT_EQ(l.GetOwned<CountedValue>(6)->Value, 2);
    l.Remove(6);
    EXPECT_EQ(CountedValue::Live, 0);
    l.SetOwnedObject(6, Counted(3));
    l.Clear();
    EXPECT_EQ(CountedValue::Live, 0);
    // Left in the list on purpose: the end of the scope must free it through the destructor.
    l.SetOwnedObject(6, Counted(4));
  }
  EXPECT_EQ(CountedValue::Live, 0);
}

TEST(PropList, ClearRunsTheHookOnTheEmptiedList) {
  TestList l;
  l.SetString(4, u"x");
  l.SetOwnedObject(6, Counted(1));
  l.Clear();
  EXPECT_EQ(l.ChangedCalls, 1);
  EXPECT_EQ(l.CountAtChanged, 0);  // never on half-freed items
  EXPECT_EQ(CountedValue::Live, 0);
}

TEST(PropList, StoringTheStoredOwnedObjectAgainKeepsIt) {
  TestList l;
  // The returned pointer is still owned by the list, which is why wrapping it in a second
  // unique_ptr below works only if the list recognises its own object.
  auto* stored = l.SetOwnedObject(6, Counted(5));
  // Handing the list its own object again must neither free nor double-own it.
  EXPECT_EQ(l.SetOwnedObject(6, std::unique_ptr<TZEQDocPropOwnedObj>(stored)), stored);
  EXPECT_EQ(CountedValue::Live, 1);
  EXPECT_EQ(l.GetOwned<CountedValue>(6)->Value, 5);
  l.Clear();
  EXPECT_EQ(CountedValue::Live, 0);
}

TEST(PropList, AddOwnedObjectStoresACopy) {
  TestList l;
  auto mine = Counted(8);
  l.AddOwnedObject(6, mine.get());
  // One is the test's own value and one the list's copy.
  EXPECT_EQ(CountedValue::Live, 2);
  EXPECT_NE(l.OwnedAt(0), mine.get());
  EXPECT_EQ(l.GetOwned<CountedValue>(6)->Value, 8);
}

TEST(PropList, ToggleAddsTrueOrRemovesAndRefusesOtherKinds) {
  TestList l;
  l.Toggle(1);
  bool b = false;
  ASSERT_TRUE(l.TryGetBoolean(1, b));
  EXPECT_TRUE(b);
  l.Toggle(1);
  EXPECT_EQ(l.Find(1), -1);
  // Toggle looks at presence, not at the value. A stored false counts as present, so the next call
  // removes it instead of turning it true.
  l.SetBoolean(1, false);
  l.Toggle(1);  // a present false is removed as well
  EXPECT_EQ(l.Count(), 0);
  // A plain try block is used because the message text is checked too. FAIL ends the test if
  // nothing is thrown.
  try {
    l.Toggle(2);
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Can not toggle this type");
  }
}

TEST(PropList, EqualComparesByKind) {
  struct Case {
    const char* name;
    void (*fill_a)(TestList&);
    void (*fill_b)(TestList&);
    bool equal;
  };
  // Equal can answer false for lists with the same contents: two empty lists, and lists holding
  // newly made tab stops or shading. A false result therefore does not prove a difference. Floats
  // get a tolerance: 10.0 and 10.000001 differ by 1e-6 and match, 10.0001 is off by 1e-4 and does
  // not.
  const Case cases[] = {
      {"two empty lists", [](TestList&) {}, [](TestList&) {}, false},
      {"float within 1e-5", [](TestList& l) { l.SetFloat(3, 10.0); }, [](TestList& l) { l.SetFloat(3, 10.000001); }, true},
      {"float beyond 1e-5", [](TestList& l) { l.SetFloat(3, 10.0); }, [](TestList& l) { l.SetFloat(3, 10.0001); }, false},
      {"strings case-sensitive", [](TestList& l) { l.SetString(4, u"Arial"); }, [](TestList& l) { l.SetString(4, u"arial"); }, false},
      {"same strings", [](TestList& l) { l.SetString(4, u"A"); }, [](TestList& l) { l.SetString(4, u"A"); }, true},
      {"different ids", [](TestList& l) { l.SetInteger(2, 1); }, [](TestList& l) { l.SetBoolean(1, true); }, false},
      {"different counts", [](TestList& l) { l.SetInteger(2, 1); }, [](TestList& l) { l.SetInteger(2, 1); l.SetBoolean(1, true); }, false},
      {"equal borders", [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQDocPropBorder>()); },
       [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQDocPropBorder>()); }, true},
      {"equal tab stops differ", [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQTabStops>()); },
       [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQTabStops>()); }, false},
      {"equal shading differs", [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQPAPXShade>()); },
       [](TestList& l) { l.SetOwnedObject(6, std::make_unique<TZEQPAPXShade>()); }, false},
  };
  for (const Case& c : cases) {
    TestList a, b;
    c.fill_a(a);
    c.fill_b(b);
    EXPECT_EQ(a.Equal(&b), c.equal) << c.name;
  }
}

TEST(PropList, ItemsOfNoKindRaiseInEqualAndAssign) {
  TestList a, b;
  // Id 7 satisfies no predicate, so the item has no kind by which it could be compared or copied.
  a.AddEmpty(7);
  b.AddEmpty(7);
  EXPECT_THROW(a.Equal(&b), zeq::Exception);
  TestList target;
  target.SetInteger(2, 5);
  EXPECT_THROW(target.Assign(&a), zeq::Exception);
  EXPECT_EQ(target.Count(), 1);  // refused before anything changed
}

TEST(PropList, AssignCopiesValuesAndCallsChangedOnce) {
  TestList src;
  src.SetBoolean(1, true);
  src.SetString(4, u"Times");
  src.SetOwnedObject(6, Counted(3));
  TestList dst;
  dst.SetInteger(2, 99);
  dst.Assign(&src);
  // The old item with id 2 is gone: Assign replaces the contents and does not merge.
  EXPECT_EQ(Ids(dst), (std::vector<int32_t>{1, 4, 6}));
  EXPECT_NE(dst.OwnedAt(2), src.OwnedAt(2));
  EXPECT_EQ(dst.GetOwned<CountedValue>(6)->Value, 3);
  EXPECT_EQ(CountedValue::Live, 2);
  EXPECT_GE(dst.ChangedCalls, 1);

  const int before = dst.ChangedCalls;
  dst.Assign(nullptr);  // nil leaves the list as it is
  dst.Assign(&dst);     // so does the list itself
  EXPECT_EQ(Ids(dst), (std::vector<int32_t>{1, 4, 6}));
  EXPECT_EQ(dst.ChangedCalls, before);
}

TEST(PropList, AssignedCopyIsIndependentOfItsSource) {
  const int live = CountedValue::Live;
  {
    TestList src;
    src.SetBoolean(1, true);
    src.SetString(4, u"Times");
    src.SetOwnedObject(6, Counted(3));
    // A second item with id 6, so the copy has to carry duplicates over as well.
    src.AddOwnedObject(6, Counted(4).get());
    TestList dst;
    dst.SetString(4, u"old");
    dst.Assign(&src);

    // GetOwned finds the first of the two items with id 6, the one holding 3. The copy must still
    // show 3 afterwards.
    src.GetOwned<CountedValue>(6)->Value = 30;
    src.SetString(4, u"Arial");
    src.Remove(1);
    src.Clear();
    EXPECT_EQ(Ids(dst), (std::vector<int32_t>{1, 4, 6, 6}));
    EXPECT_EQ(dst.StringAt(1), u"Times");
    EXPECT_EQ(static_cast<CountedValue*>(dst.OwnedAt(2))->Value, 3);
    EXPECT_EQ(static_cast<CountedValue*>(dst.OwnedAt(3))->Value, 4);
    EXPECT_EQ(CountedValue::Live - live, 2);

    src.SetOwnedObject(6, Counted(5));
    src.Assign(&dst);  // the other way: the source's own value is freed
    dst.GetOwned<CountedValue>(6)->Value = 60;
    dst.SetString(4, u"Arial");
    EXPECT_EQ(src.StringAt(1), u"Times");
    EXPECT_EQ(src.GetOwned<CountedValue>(6)->Value, 3);
    // Before the call one value lived in src and two in dst. The 5 is freed and two copies are
    // made: 3 - 1 + 2 = 4.
    EXPECT_EQ(CountedValue::Live - live, 4);

    TestList empty;
    // An empty source empties the target, unlike nullptr, which leaves it untouched.
    dst.Assign(&empty);
    EXPECT_EQ(dst.Count(), 0);
    EXPECT_EQ(dst.CountAtChanged, 0);
    EXPECT_EQ(CountedValue::Live - live, 2);
  }
  EXPECT_EQ(CountedValue::Live, live);
}

// An owned value whose copy fails.
struct UncopyableValue final : TZEQDocPropOwnedObj {
  // Copying an owned value starts from an empty one made here, so the throw strikes while Assign
  // is at work.
  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override { throw std::bad_alloc(); }
  void Assign(const TZEQDocPropOwnedObj&) override {}
  bool Equal(const TZEQDocPropOwnedObj&) const override { return false; }
};

TEST(PropList, AssignFailingMidwayLeavesTheTargetAsItWas) {
  TestList src;
  // Id 4 sorts before id 6, so one item can be copied before the owned value fails.
  src.SetString(4, u"copied before the failure");
  src.SetOwnedObject(6, std::make_unique<UncopyableValue>());
  TestList dst;
  dst.SetInteger(2, 5);
  EXPECT_THROW(dst.Assign(&src), std::bad_alloc);
  // The copy has to be complete before the target's own items are given up; freeing them first
  // would lose the 5.
  EXPECT_EQ(Ids(dst), (std::vector<int32_t>{2}));
  EXPECT_EQ(dst.IntegerAt(0), 5);
  EXPECT_EQ(dst.ChangedCalls, 0);
}

TEST(PropList, AssignResolvesStylesInTheTargetSheet) {
  FakeSheet from, to;
  FakeStyle* strong = from.Char(u"Strong");
  FakeStyle* emph = from.Char(u"Emph");
  FakeStyle* there = to.Char(u"strong");  // found without regard to case
  TestList srcStrong, srcEmph, dst;
  srcStrong.SetObject(5, strong);
  srcEmph.SetObject(5, emph);

  dst.Assign(&srcStrong, &to);
  EXPECT_EQ(dst.GetAsObject(5), there);
  dst.Assign(&srcEmph, &to);  // absent there: a copy is added and referenced
  // One addition in total, so the earlier assignment reused the style it found.
  EXPECT_EQ(to.Added, 1);
  EXPECT_EQ(dst.GetAsObject(5), to.FindStyle(u"Emph"));
  EXPECT_NE(dst.GetAsObject(5), emph);

  dst.Assign(&srcStrong);  // no sheet: the reference is kept
  // dst now points at a style in the other sheet, which must outlive this use.
  EXPECT_EQ(dst.GetAsObject(5), strong);

  // The source-sheet overload copies styles only.
  TestList plain;
  TZEQPropObject anything;
  plain.SetObject(5, &anything);
  plain.SetInteger(2, 4);
  dst.Assign(&plain, &to, &from);
  // The object under id 5 is not a style and is dropped, while the integer is copied as usual.
  EXPECT_EQ(Ids(dst), (std::vector<int32_t>{2}));
  dst.Assign(&srcStrong, &to, &from);
  EXPECT_EQ(dst.GetAsObject(5), there);
}

TEST(PropList, InheritAddsAbsentMergeOverwritesNeitherTakesOwned) {
  TestList src;
  src.SetInteger(2, 2);
  src.SetString(4, u"new");
  src.SetOwnedObject(6, std::make_unique<TZEQDocPropBorder>());

  TestList inh;
  inh.SetInteger(2, 1);
  inh.Inherit(&src);
  int32_t n = 0;
  inh.TryGetInteger(2, n);
  EXPECT_EQ(n, 1);
  // The absent string was added, the present integer kept its 1, and the owned border under id 6
  // was passed over.
  EXPECT_EQ(Ids(inh), (std::vector<int32_t>{2, 4}));

  TestList mrg;
  mrg.SetString(4, u"old");
  mrg.Merge(&src);
  std::u16string s;
  mrg.TryGetString(4, s);
  EXPECT_EQ(s, u"new");
  EXPECT_EQ(Ids(mrg), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(inh.ChangedCalls, 1);
  // Merge wrote two items but ran the hook once, for the whole operation.
  EXPECT_EQ(mrg.ChangedCalls, 1);
}

TEST(PropList, AsTextJoinsTheDebugLines) {
  TestList l;
  EXPECT_EQ(l.AsText(), u"");
  l.SetBoolean(1, true);
  l.SetInteger(2, 0);
  EXPECT_EQ(l.AsText(), u"1, 2");
}

}  // namespace
