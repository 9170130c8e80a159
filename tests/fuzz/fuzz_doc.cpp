// Bytes in: read them as a .doc file, then take the plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "import/zeqreaddoc.h"
#include "model/zeqlogeditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TZEQErrorManager errors;
  TZEQLogDocEditor doc(aldtMain, nullptr, &errors);
  TZEQReadDOC reader(doc);
  try {
    reader.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  } catch (const zeq::Exception&) {
    // What was read until the error stays and is read below.
  }
  (void)doc.PlainText();
  return 0;
}
