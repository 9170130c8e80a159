/*
 * Maps a border style to its schema value or display name by table index, and back by a linear
 * search; styles outside the tables give an empty view.
 */
#include "base/zeqborderstyle.h"

std::u16string_view TST_BorderValue(TST_Border AValue) {
  return AValue < TST_BorderCount ? kTST_BorderValues[AValue] : std::u16string_view();
}

TST_Border TST_BorderFromValue(std::u16string_view AValue) {
  for (size_t i = 0; i < kTST_BorderValues.size(); ++i)
    if (kTST_BorderValues[i] == AValue) return static_cast<TST_Border>(i);
  return stbNil;
}

std::u16string_view TST_BorderDisplayName(TST_Border AValue) {
  return AValue < TST_BorderCount ? kTST_BorderDisplayNames[AValue] : std::u16string_view();
}
