/*
 * Clears the body's items and joins them with CR LF into one string reserved up front.
 */
#include "import/zeqwordmilldoc.h"

void TWordmillDocument::Clear() { FItems.clear(); }

std::u16string TWordmillDocument::PlainText() const {
  size_t n = 0;
  for (const auto& s : FItems) n += s.size() + 2;
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) out += u"\r\n";
    out += FItems[i];
  }
  return out;
}
