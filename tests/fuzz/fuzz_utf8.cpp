// Strict UTF-8 scan, decode and encode, and the ANSI decoder, on arbitrary bytes.
// The text library needs Qt for the rest of it; these two units are plain C++.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/ansicodec.h"
#include "text/txtencoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const txt::TUtf8Scan scan = txt::ScanUtf8(bytes);
  std::u16string text;
  const bool ok = txt::DecodeUtf8Strict(bytes, text);
  if (ok != scan.ok) std::abort();
  if (ok) {
    if (text.size() != scan.units || txt::CountTextChars(text) != scan.count) std::abort();
    if (txt::EncodeUtf8(text) != bytes) std::abort();
  } else if (scan.errorOffset >= size) {
    std::abort();
  }
  const std::u16string ansi = txt::AnsiToUtf16(bytes);
  (void)txt::Utf16ToAnsi(ansi);
  (void)txt::EncodeUtf8(ansi);
  return 0;
}
