// The run's text store against std::u16string: the same edits give the
// same text, also when the argument lies inside the text itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/zeqruntext.h"

namespace {

TEST(RunText, RandomEditsMatchAStandardString) {
  uint32_t seed = 7;
  auto next = [&](uint32_t n) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % n; };
  TZEQRunText text;
  std::u16string want;
  for (int step = 0; step < 4000; ++step) {
    const std::u16string piece(next(9), char16_t(u'a' + next(26)));
    const size_t from = want.empty() ? 0 : next(uint32_t(want.size()));
    const size_t count = next(6);
    switch (next(7)) {
      case 0: text.assign(piece); want.assign(piece); break;
      case 1: text.append(piece); want.append(piece); break;
      case 2: text.erase(from, count); if (from < want.size()) want.erase(from, count); break;
      case 3:  // a tail of itself
        text.assign(text.view().substr(from)); want = want.substr(std::min(from, want.size())); break;
      case 4:  // itself again, growing past the block
        text += text; want += std::u16string(want); break;
      case 5: text.assign(count, u'x'); want.assign(count, u'x'); break;
      default: { TZEQRunText copy(text); text = std::move(copy); } break;
    }
    if (want.size() > 200) { text.clear(); want.clear(); }
    ASSERT_EQ(text.view(), want) << "step " << step;
    ASSERT_EQ(text.size(), want.size());
    ASSERT_EQ(text.empty(), want.empty());
    if (!want.empty()) {
      ASSERT_EQ(text.front(), want.front());
      ASSERT_EQ(text.back(), want.back());
      const size_t at = std::min(from, want.size());
      ASSERT_EQ(text.substr(at, count), want.substr(at, count));
    }
  }
}

}  // namespace
