/*
 * Covers the lookup of shared enum names, the text forms of the string list, and the defaults and
 * ownership rules of the element base classes. The enum test adds its own names to the shared
 * list, so its counts are relative to what was there before.
 */
#include "xml/qmtzeqcommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/zeqcore.h"

namespace {

// Case is ignored but a trailing blank is not. An unknown name gives 0, which is also the ordinal
// of stlstab, so only IndexOf with its -1 can tell the two apart.
TEST(SharedEnumNames, FindSharedEnum) {
  struct {
    std::u16string_view Name;
    int32_t Ordinal;
  } cases[] = {
      {u"STLSSPACE", 1}, {u"stlsnothing", 2}, {u"stlstab", 0},   {u"steaBullseye", 6}, {u"SttfFalse", 3},
      {u"stftFrame", 5}, {u"stctCustom", 3},  {u"nothere", 0},   {u"", 0},             {u"stlsspace ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindSharedEnum(c.Name), c.Ordinal) << zeq::ToUtf8(c.Name);
  // The two parts are matched as one joined name, wherever the split falls.
  EXPECT_EQ(FindSharedEnum(u"stls", u"Nothing"), 2);
  EXPECT_EQ(FindSharedEnum(u"stl", u"sspace"), 1);
  EXPECT_EQ(zeq::SharedEnumNames().IndexOf(u"nothere"), -1);

  // Other units add theirs; of equal names the first counts, and the list grows.
  auto& names = zeq::SharedEnumNames();
  int before = names.Count();
  for (int i = 0; i < 500; ++i) names.Add(u"sttestValue" + zeq::FormatInt(i), i);
  // Differs from an earlier name only in case, so the count grows by 500 and not 501.
  names.Add(u"STTESTVALUE7", 99);
  EXPECT_EQ(names.Count(), before + 500);
  EXPECT_EQ(FindSharedEnum(u"sttestvalue7"), 7);
  EXPECT_EQ(FindSharedEnum(u"sttestValue499"), 499);
  EXPECT_EQ(FindSharedEnum(u"stlsspace"), 1);
}

TEST(StringQmtList, ItemsAndTexts) {
  TStringQmtList l;
  // The pair is stored as finished attribute text, with the quotes and a closing blank.
  l.AddNameValue(u"xmlns:w", u"http://w");
  EXPECT_EQ(l.GetItems(0), u"xmlns:w=\"http://w\" ");
  l.Add(u"Two");
  EXPECT_EQ(l.Text(), u"xmlns:w=\"http://w\" \r\nTwo\r\n");
  EXPECT_EQ(l.IndexOf(u"two"), 1);
  EXPECT_EQ(l.IndexOf(u"three"), -1);

  // The delimiter is a blank at first. Two in a row enclose an empty item, and an item holding a
  // blank or a quote is quoted with inner quotes doubled, so "q""" reads as q".
  struct {
    std::u16string_view Text;
    std::vector<std::u16string> Items;
  } cases[] = {
      {u"a b", {u"a", u"b"}},
      {u"", {}},
      {u"a  b", {u"a", u"", u"b"}},
      {u"\"x y\" \"q\"\"\"", {u"x y", u"q\""}},
  };
  for (const auto& c : cases) {
    l.SetDelimitedText(c.Text);
    ASSERT_EQ(l.Count(), int(c.Items.size())) << zeq::ToUtf8(c.Text);
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(l.GetAsString(i), c.Items[size_t(i)]);
    EXPECT_EQ(l.DelimitedText(), c.Text);
  }
  // Once the comma delimits, a blank no longer splits an item.
  l.SetDelimiter(u',');
  l.SetDelimitedText(u"a b,c");
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetItems(0), u"a b");
}

TEST(QMTBase, DefaultsAndOwningList) {
  struct TElement : qmtZEQCommon::TQMTBase {
    TElement(qmtZEQCommon::TQMTDocBase* AOwner, int AElements, int AAttributes)
        : TQMTBase(AOwner, AElements, AAttributes) {}
    // Counts destructions through a pointer that stays null for the element on the stack.
    int* Freed = nullptr;
    ~TElement() override {
      if (Freed) ++*Freed;
    }
  };
  qmtZEQCommon::TQMTDocBase doc;
  EXPECT_EQ(doc.GetRId(&doc), u"");
  doc.SetOnRId([](const void*) { return std::u16string(u"rId7"); });
  EXPECT_EQ(doc.GetRId(nullptr), u"rId7");

  TElement e(&doc, 3, 2);
  TQmtReadXML reader;
  EXPECT_EQ(e.HandleElement(reader), &e);
  EXPECT_EQ(e.CheckAssigned(), 1);
  EXPECT_EQ(e.Owner(), &doc);
  EXPECT_EQ(e.ElementCount(), 3);
  EXPECT_FALSE(e.Assigned());
  e.SetAssigneds({xaAttributes});
  EXPECT_TRUE(e.Assigned());
  EXPECT_FALSE(e.Available());
  // Attributes alone make the element assigned; it becomes available once xaRead is set too.
  e.SetAssigneds({xaAttributes, xaRead});
  EXPECT_TRUE(e.Available());

  int freed = 0;
  {
    // The list owns its items: Delete frees one at once, and leaving the block frees the other
    // two, which makes three.
    qmtZEQCommon::TQMTBaseObjectList list(&doc);
    for (int i = 0; i < 3; ++i) {
      auto item = std::make_unique<TElement>(&doc, 0, 0);
      item->Freed = &freed;
      list.Add(std::move(item));
    }
    EXPECT_THROW(list.GetItems(3), zeq::Exception);
    EXPECT_THROW(list.GetItems(-1), zeq::Exception);
    list.Delete(1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.Count(), 2);
  }
  EXPECT_EQ(freed, 3);
}

}  // namespace
