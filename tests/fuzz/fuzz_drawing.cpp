// Fuzz target: a w:drawing with its DrawingML (anchors, inline objects,
// pictures, fills, lines, effects, geometry, 3-D). XML the reader rejects
// raises the engine's exception; nothing else may escape, crash or leak, and
// the dispatcher ends at the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../engine/schema/drawing/drawing_fixture.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  drawingtest::TDrawingPart part;
  part.Reader()->SetMaxElementDepth(64);
  try {
    part.LoadXml(std::string(reinterpret_cast<const char*>(AData), ASize));
  } catch (const zeq::Exception&) {
  }
  if (part.Reader()->StackDepth() != 0) __builtin_trap();
  return 0;
}
