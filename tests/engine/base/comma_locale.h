// A global C++ locale with "," as decimal point and "." grouping, installed for
// the lifetime of a test fixture, so conversions that consulted the locale
// would show it.
#pragma once

#include <gtest/gtest.h>

#include <locale>

class CommaNumpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { FOld = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct)); }
  void TearDown() override { std::locale::global(FOld); }

 private:
  std::locale FOld;
};
