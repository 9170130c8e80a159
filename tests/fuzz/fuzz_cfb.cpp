// Bytes in: open them as a compound file and read every stream of its root.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/zeqstream.h"
#include "package/zeqcompoundfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string_view bytes(reinterpret_cast<const char*>(AData), ASize);
  try {
    TZEQCompoundFile cf(bytes);
    std::string scratch;
    for (const std::u16string& name : cf.StreamNames()) {
      try {
        const std::string_view s = cf.Stream(name, scratch);
        // Every byte handed out must lie in the buffer or the scratch copy.
        volatile char sum = 0;
        for (char c : s) sum = char(sum + c);
        // The same bytes segment by segment, and a span across the middle.
        const zeq::TZEQSegmentedBytes seg = cf.Segments(name, scratch);
        for (uint64_t at = 0; at < seg.Size();) {
          const std::string_view v = seg.ViewAt(at, seg.Size() - at);
          if (v.empty()) __builtin_trap();
          for (char c : v) sum = char(sum + c);
          at += v.size();
        }
        std::string spanScratch;
        const std::string_view mid = seg.Span(seg.Size() / 3, seg.Size() / 2, spanScratch);
        if (mid.size() != seg.Size() / 2) __builtin_trap();
      } catch (const zeq::EBrokenCompoundFile&) {
      }
    }
  } catch (const zeq::EBrokenCompoundFile&) {
  }
  // Through a stream: the same bytes as from the buffer, whole and in spans,
  // and refused exactly where the buffer is.
  auto opened = [](auto AMake) -> std::unique_ptr<TZEQCompoundFile> {
    try {
      return AMake();
    } catch (const zeq::EBrokenCompoundFile&) {
      return nullptr;
    }
  };
  TZEQMemoryStream source{std::string(bytes)};
  const auto cf = opened([&] { return std::make_unique<TZEQCompoundFile>(source); });
  const auto direct = opened([&] { return std::make_unique<TZEQCompoundFile>(bytes); });
  if (!cf != !direct) __builtin_trap();
  if (!cf) return 0;
  for (const std::u16string& name : cf->StreamNames()) {
    std::string whole, other;
    bool streamed = true, buffered = true;
    try {
      whole = cf->ReadStream(name);
    } catch (const zeq::EBrokenCompoundFile&) {
      streamed = false;
    }
    try {
      other = direct->ReadStream(name);
    } catch (const zeq::EBrokenCompoundFile&) {
      buffered = false;
    }
    if (streamed != buffered || whole != other) __builtin_trap();
    if (!streamed) continue;
    const TZEQCompoundFile::TReader r = cf->Open(name);
    if (r.Size() != whole.size()) __builtin_trap();
    std::string part(whole.size() / 2, '\0');
    if (!r.ReadAt(whole.size() / 3, part.data(), part.size())) __builtin_trap();
    if (part != whole.substr(whole.size() / 3, part.size())) __builtin_trap();
    if (r.ReadAt(whole.size(), part.data(), 1)) __builtin_trap();
  }
  return 0;
}
