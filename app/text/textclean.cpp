#include "text/textclean.h"

#include <algorithm>

namespace txt {

bool StartsWithCrLf(std::u16string_view text) { return text.size() >= 2 && text[0] == u'\r' && text[1] == u'\n'; }

void DropLeadingCrLf(std::u16string& text) {
  if (StartsWithCrLf(text)) text.erase(0, 2);
}

void RemoveLineEndUnits(std::u16string& text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }),
             text.end());
}

void CollapseBlankLines(std::u16string& text, size_t from) {
  const size_t size = text.size();
  if (from > size) return;
  // A CR LF pair that straddles `from` is read as a pair.
  if (from > 0 && from < size && text[from - 1] == u'\r' && text[from] == u'\n') --from;
  size_t out = from;
  for (size_t i = from; i < size;) {
    if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
      // A pair right after an emitted pair is dropped: runs of CR LF become one.
      if (!(out >= 2 && text[out - 2] == u'\r' && text[out - 1] == u'\n')) {
        text[out++] = u'\r';
        text[out++] = u'\n';
      }
      i += 2;
    } else {
      text[out++] = text[i++];
    }
  }
  text.resize(out);
}

void CollapseBlankLinesAfter(std::u16string& text, std::u16string& tail) {
  const size_t n = tail.size();
  text.insert(0, tail);
  CollapseBlankLines(text, n);
  const size_t keep = std::min<size_t>(2, text.size());
  std::u16string last = text.substr(text.size() - keep);
  text.erase(0, std::min(n, text.size()));
  tail.swap(last);
}

}  // namespace txt
