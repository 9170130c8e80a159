// The write side over arbitrary main-document XML (fuzz_import's seeds): the
// part read whole as a tree and saved, the save read and saved again. Nothing
// may crash, and the second save must give the bytes of the first; the part
// saved as it is read (ResaveWordPartStreamed) gives the first save's bytes
// unless it says it does not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

namespace {

// Read and saved; false when the input does not read.
bool Resave(const std::string& AXml, std::string& ASaved) {
  try {
    TDocxDocument doc;
    TZEQMemoryStream in(AXml);
    doc.LoadFromStream(in);
    TZEQMemoryStream out;
    doc.SaveToStream(out);
    ASaved = out.TakeBytes();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::string first, second;
  const std::string xml(reinterpret_cast<const char*>(AData), ASize);
  if (!Resave(xml, first)) return 0;
  std::string streamed;
  bool alike = false;
  try {
    TZEQMemoryStream in(xml);
    alike = ResaveWordPartStreamed(in, [&streamed](std::string_view ABytes) { streamed += ABytes; });
  } catch (const std::exception&) {
    std::abort();  // it read whole
  }
  if (alike && streamed != first) std::abort();
  // What was saved reads again: a save that does not read is a fault.
  if (!Resave(first, second) || second != first) std::abort();
  return 0;
}
