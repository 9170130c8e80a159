// Fuzz target: a part whose paragraphs hold the run-level classes (runs,
// paragraph content, tracked changes, fields, content controls, pictures).
// XML the reader rejects raises the engine's exception; nothing else may
// escape, crash or leak, and the dispatcher ends at the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../engine/schema/wmlrun/run_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  wmlruntest::TRunPart part;
  part.Reader()->SetMaxElementDepth(64);
  try {
    part.LoadXml(std::string(reinterpret_cast<const char*>(AData), ASize));
  } catch (const zeq::Exception&) {
  }
  if (part.Reader()->StackDepth() != 0) __builtin_trap();
  return 0;
}
