#include "xml/zeqprefixbindings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrefixBindings, InnermostBindingWinsAndOuterOnesComeBack) {
  zeq::TPrefixBindings<int> b;
  EXPECT_EQ(b.Find("w"), nullptr);
  b.Push("w", 1);
  b.Push("", 2);
  const size_t outer = b.Size();
  b.Push("w", 3);
  b.Push("x", 4);
  b.Push("w", 5);
  EXPECT_EQ(*b.Find("w"), 5);
  EXPECT_EQ(*b.Find(""), 2);
  b.PopTo(outer + 2);
  EXPECT_EQ(*b.Find("w"), 3);
  EXPECT_EQ(*b.Find("x"), 4);
  b.PopTo(outer);
  EXPECT_EQ(*b.Find("w"), 1);
  EXPECT_EQ(b.Find("x"), nullptr);
  EXPECT_EQ(b.Size(), outer);
  b.Clear();
  EXPECT_EQ(b.Find("w"), nullptr);
  EXPECT_EQ(b.Size(), 0u);
}

// Each binding counts against the load's budget while it is in scope; what
// is dropped is given back, and Clear gives back the rest.
TEST(PrefixBindings, BindingsCountWhileInScope) {
  zeq::TLoadBudget budget(1 << 20);
  zeq::TLoadBudgetScope scope(budget);
  zeq::TPrefixBindings<std::u16string> b;
  b.Push("w", u"short");
  const uint64_t one = budget.Used();
  EXPECT_GT(one, 0u);
  const std::u16string uri(100, u'u');
  for (int i = 0; i < 1000; ++i) b.Push("a-rather-long-prefix" + std::to_string(i), uri, zeq::TextHeapCost(uri.size()));
  const uint64_t many = budget.Used();
  // Each takes at least its slot, its prefix twice, a lookup node and its URI.
  EXPECT_GT(many - one, 1000 * (sizeof(std::string) + sizeof(std::u16string) + 2 * 32 + 200));
  b.PopTo(1);
  EXPECT_LT(budget.Used(), many / 2);
  EXPECT_EQ(*b.Find("w"), u"short");
  b.Clear();
  EXPECT_EQ(budget.Used(), 0u);
  // Past the budget a push is refused and leaves the bindings as they were.
  zeq::TLoadBudget tight(4096);
  zeq::TLoadBudgetScope inner(tight);
  size_t pushed = 0;
  EXPECT_THROW(
      for (;; ++pushed) b.Push("p" + std::to_string(pushed), uri, zeq::TextHeapCost(uri.size())), zeq::ELoadBudget);
  EXPECT_EQ(b.Size(), pushed);
  EXPECT_EQ(b.Find("p" + std::to_string(pushed)), nullptr);
  b.Clear();
  EXPECT_EQ(tight.Used(), 0u);
}

}  // namespace
