// The item caps of a load, checked alike for both readers: with one cap
// lowered, a document just at it loads and one item more gives the error.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "../package/package_checks.h"
#include "import/zeqreadlimits.h"

namespace capcheck {

template <class TDocument>
struct TCase {
  const char* Name;
  uint32_t TReadLimits::*Cap;
  uint32_t Value;
  TDocument AtCap, OverCap;
  const char* Message;
};

// ALoad(limits, document) reads the document under the limits.
template <class TDocument, size_t N, class TLoad>
void Check(const TCase<TDocument> (&ACases)[N], TLoad&& ALoad) {
  for (const TCase<TDocument>& c : ACases) {
    SCOPED_TRACE(c.Name);
    TReadLimits limits;
    limits.*c.Cap = c.Value;
    EXPECT_EQ(pkgtest::Message([&] { ALoad(limits, c.AtCap); }), "(no exception)");
    EXPECT_EQ(pkgtest::Message([&] { ALoad(limits, c.OverCap); }), c.Message);
  }
}

}  // namespace capcheck
