#include "xml/zeqprefixbindings.h"

#include <gtest/gtest.h>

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

}  // namespace
