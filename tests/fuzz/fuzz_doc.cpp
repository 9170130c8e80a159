// Bytes in: read them as a .doc file, then take the plain text; read through
// a stream, they give the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zeqstream.h"
#include "import/zeqreaddoc.h"
#include "model/zeqlogeditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string_view bytes(reinterpret_cast<const char*>(AData), ASize);
  TZEQErrorManager errors;
  TZEQLogDocEditor doc(aldtMain, nullptr, &errors);
  TZEQReadDOC reader(doc);
  try {
    reader.LoadFromBytes(bytes);
  } catch (const zeq::Exception&) {
    // What was read until the error stays and is read below.
  }
  TZEQLogDocEditor streamed(aldtMain, nullptr, &errors);
  TZEQReadDOC streamReader(streamed);
  TZEQMemoryStream source{std::string(bytes)};
  try {
    streamReader.LoadFromStream(source);
  } catch (const zeq::Exception&) {
  }
  if (doc.PlainText() != streamed.PlainText()) __builtin_trap();
  return 0;
}
