// Names of the Word 97 binary format's property modifiers (sprms).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct TZEQSprmName {
  std::u16string_view Name;
  uint16_t Code = 0;
};

// The names of the format's 1997 list with their codes, in the list's
// order, then seven codes Word writes that the list does not name
// (sprmUndoc1 to sprmUndoc7): 237 in all.
std::span<const TZEQSprmName> SprmNames();
// The name of ACode; empty when the table has none.
std::u16string_view SprmName(uint16_t ACode);
