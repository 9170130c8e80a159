// Fuzz target: one input read both as a styles part and as a numbering part.
// XML the reader rejects raises the engine's exception; nothing else may
// escape, crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/wml/wmlstyles.h"

namespace {

template <class TPart>
void Load(const std::string& AXml) {
  TPart part;
  part.Reader()->SetMaxElementDepth(64);
  TZEQMemoryStream stream(AXml);
  try {
    part.LoadFromStream(stream);
  } catch (const zeq::Exception&) {
  }
  if (part.Reader()->StackDepth() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::string xml(reinterpret_cast<const char*>(AData), ASize);
  Load<TDocxStyles>(xml);
  Load<TDocxNumbering>(xml);
  return 0;
}
