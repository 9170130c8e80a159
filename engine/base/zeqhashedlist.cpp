/*
 * Folds names into keys that ignore case. FoldCaseTo does the work into a caller's buffer;
 * FoldCase supplies the room and returns a string, and SameTextFolded compares two such strings.
 */
#include "base/zeqhashedlist.h"

#include "base/zeqcore.h"
#include "base/zequnicode.gen.h"

#include <iterator>

namespace zeq {

size_t FoldCaseTo(std::u16string_view AText, char16_t* AOut) {
  size_t n = 0;
  for (size_t i = 0; i < AText.size();) {
    const char16_t u = AText[i];
    if (u < 0x80) {
      AOut[n++] = AsciiLower(u);
      ++i;
      continue;
    }
    const char32_t c = CodePointAt(AText, i);
    if (c <= 0xFFFF && IsSurrogate(u)) {
      AOut[n++] = u;  // an unpaired surrogate stays as it is
      ++i;
      continue;
    }
    i += (c > 0xFFFF) ? 2 : 1;
    // Upper case first: lowering alone would keep a final sigma apart from the ordinary one,
    // though both share one capital.
    const char32_t f = SimpleLower(SimpleUpper(c));
    if (f > 0xFFFF) {
      // U+10428 leaves 0x428 after the subtraction, giving the pair D801 DC28.
      AOut[n++] = static_cast<char16_t>(0xD800 + ((f - 0x10000) >> 10));
      AOut[n++] = static_cast<char16_t>(0xDC00 + ((f - 0x10000) & 0x3FF));
    } else {
      AOut[n++] = static_cast<char16_t>(f);
    }
  }
  return n;
}

std::u16string FoldCase(std::u16string_view AText) {
  // Folding never lengthens a text by more than twice; short ones fold on the stack.
  char16_t local[128];
  std::u16string big;
  char16_t* out = local;
  // Two units are allowed for each one read, so 64 units still fit the stack.
  if (AText.size() * 2 > std::size(local)) {
    big.resize(AText.size() * 2);
    out = big.data();
  }
  return std::u16string(out, FoldCaseTo(AText, out));
}

bool SameTextFolded(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && FoldCase(A) == FoldCase(B);
}

}  // namespace zeq
