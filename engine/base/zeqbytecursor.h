// A bounded little-endian reader over bytes, and the one overflow-checked
// size helper binary readers use. A read past the end gives 0 and clears
// ok() for good: a run of reads, then one check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zeq {

// True when [AOffset, AOffset + ALength) lies within ATotal bytes; never
// overflows.
inline constexpr bool SpanFits(uint64_t AOffset, uint64_t ALength, uint64_t ATotal) {
  return AOffset <= ATotal && ALength <= ATotal - AOffset;
}

// AA * AB into AOut; false (AOut untouched) when the product does not fit 64 bits.
inline constexpr bool MulSize(uint64_t AA, uint64_t AB, uint64_t& AOut) {
  if (AA != 0 && AB > UINT64_MAX / AA) return false;
  AOut = AA * AB;
  return true;
}

class TZEQByteCursor {
 public:
  TZEQByteCursor() = default;
  explicit TZEQByteCursor(std::string_view ABytes) : FBytes(ABytes) {}

  bool ok() const { return FOk; }
  size_t Pos() const { return FPos; }
  size_t Size() const { return FBytes.size(); }
  size_t Remaining() const { return FPos <= FBytes.size() ? FBytes.size() - FPos : 0; }
  std::string_view Bytes() const { return FBytes; }

  // A position beyond the end fails.
  void Seek(uint64_t APos) {
    if (APos > FBytes.size()) {
      FOk = false;
      FPos = FBytes.size();
    } else {
      FPos = size_t(APos);
    }
  }
  void Skip(uint64_t ACount) {
    if (ACount > Remaining()) {
      FOk = false;
      FPos = FBytes.size();
    } else {
      FPos += size_t(ACount);
    }
  }

  uint8_t U8() { return uint8_t(Read(1)); }
  uint16_t U16() { return uint16_t(Read(2)); }
  uint32_t U32() { return uint32_t(Read(4)); }
  uint64_t U64() { return Read(8); }
  int16_t I16() { return int16_t(U16()); }
  int32_t I32() { return int32_t(U32()); }
  // ACount bytes as a view of the underlying bytes; empty when they are not all there.
  std::string_view Take(uint64_t ACount) {
    if (ACount > Remaining()) {
      FOk = false;
      FPos = FBytes.size();
      return {};
    }
    std::string_view v = FBytes.substr(FPos, size_t(ACount));
    FPos += size_t(ACount);
    return v;
  }

 private:
  uint64_t Read(size_t AWidth) {
    if (AWidth > Remaining()) {
      FOk = false;
      FPos = FBytes.size();
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < AWidth; ++i) v |= uint64_t(uint8_t(FBytes[FPos + i])) << (8 * i);
    FPos += AWidth;
    return v;
  }

  std::string_view FBytes;
  size_t FPos = 0;
  bool FOk = true;
};

}  // namespace zeq
