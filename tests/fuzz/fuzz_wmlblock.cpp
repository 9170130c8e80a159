// Fuzz target: a block-level part (document, header, notes, comments) read
// through TDocxDocument. A part the reader rejects raises the engine's
// exception; nothing else may escape, crash or leak, and the dispatcher ends
// at the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TDocxDocument doc;
  doc.Reader()->SetMaxElementDepth(96);
  TZEQMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
  try {
    doc.LoadFromStream(stream);
  } catch (const zeq::Exception&) {
  }
  if (doc.Reader()->StackDepth() != 0) __builtin_trap();
  return 0;
}
