// Fuzz target: one WordprocessingML part through the dispatcher and the
// element classes (the fixture vocabulary of the unit tests around the value
// classes). XML the reader rejects raises the engine's exception; nothing
// else may escape, crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../engine/schema/wml/wml_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  wmltest::TFixturePart part;
  part.Reader()->SetMaxElementDepth(64);
  try {
    part.LoadXml(std::string(reinterpret_cast<const char*>(AData), ASize));
  } catch (const zeq::Exception&) {
  }
  if (part.Reader()->StackDepth() != 0) __builtin_trap();
  return 0;
}
