#include "base/zeqhashedlist.h"

#include "base/zeqcore.h"
#include "base/zequnicode.gen.h"

namespace zeq {

std::u16string FoldCase(std::u16string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size();) {
    const char32_t c = CodePointAt(AText, i);
    const size_t width = (c > 0xFFFF) ? 2 : 1;
    if (c < 0x80) {
      out.push_back(AsciiLower(static_cast<char16_t>(c)));
    } else if (IsSurrogate(AText[i]) && width == 1) {
      out.push_back(AText[i]);  // an unpaired surrogate stays as it is
    } else {
      AppendCodePoint(out, SimpleLower(SimpleUpper(c)));
    }
    i += width;
  }
  return out;
}

bool SameTextFolded(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && FoldCase(A) == FoldCase(B);
}

}  // namespace zeq
