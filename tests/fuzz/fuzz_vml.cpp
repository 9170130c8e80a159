// Fuzz target: a main document part whose runs hold VML (pictures, objects,
// shapes, shape types, groups, text boxes, alternate content), and the VML
// length conversion over the same bytes. XML the reader rejects raises the
// engine's exception; nothing else may escape, crash or leak, and the
// dispatcher ends at the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/vml/vmlbase.h"
#include "schema/wml/docxdocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  {
    TDocxDocument docx;
    docx.Reader()->SetMaxElementDepth(64);
    TZEQMemoryStream stream(bytes);
    try {
      docx.LoadFromStream(stream);
    } catch (const zeq::Exception&) {
    }
    if (docx.Reader()->StackDepth() != 0) __builtin_trap();
  }
  if (ASize < 64) (void)qmtZEQVML::VmlLengthToPoints(zeq::FromUtf8(bytes), 0);
  return 0;
}
