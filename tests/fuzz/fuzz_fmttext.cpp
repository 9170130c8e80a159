// Formatting-code prefix of a character property list on arbitrary text:
// never crashes, returns a suffix of the input, and the list stays readable.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/zeqchp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  TZEQCHP master;
  TZEQCHPX list(&master);
  const std::u16string rest = list.AssignFmtText(text);
  if (rest.size() > text.size() || text.compare(text.size() - rest.size(), rest.size(), rest) != 0) std::abort();
  if (list.Size() < 1 || list.Size() > 99) std::abort();  // sizes are clamped
  (void)list.AsText();
  (void)list.FontName();
  return 0;
}
