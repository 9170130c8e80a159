// A bounded little-endian reader over bytes, and the one overflow-checked
// size helper binary readers use. A read past the end gives 0 and clears
// ok() for good: a run of reads, then one check. Bytes that lie in
// segments apart (a stream whose sectors are not all in a row) are read
// through TZEQSegmentedBytes without copying them together.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    // On a little-endian machine the bytes are the value's low bytes as they stand.
    if constexpr (std::endian::native == std::endian::little)
      std::memcpy(&v, FBytes.data() + FPos, AWidth);
    else
      for (size_t i = 0; i < AWidth; ++i) v |= uint64_t(uint8_t(FBytes[FPos + i])) << (8 * i);
    FPos += AWidth;
    return v;
  }

  std::string_view FBytes;
  size_t FPos = 0;
  bool FOk = true;
};

// Bytes held in segments, in order, addressed by one offset across them.
// The segments are views: their bytes must outlive this object.
class TZEQSegmentedBytes {
 public:
  TZEQSegmentedBytes() = default;
  explicit TZEQSegmentedBytes(std::string_view ABytes) { Append(ABytes); }

  // Adds ABytes at the end; bytes that follow the last segment in memory extend it.
  void Append(std::string_view ABytes) {
    if (ABytes.empty()) return;
    if (!FSegments.empty()) {
      TSegment& last = FSegments.back();
      if (last.Bytes.data() + last.Bytes.size() == ABytes.data()) {
        last.Bytes = std::string_view(last.Bytes.data(), last.Bytes.size() + ABytes.size());
        FSize += ABytes.size();
        return;
      }
    }
    FSegments.push_back({FSize, ABytes});
    FSize += ABytes.size();
  }

  uint64_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  size_t SegmentCount() const { return FSegments.size(); }
  // The bytes from AOffset, at most ALength of them, as far as they lie in
  // one segment; empty at or past the end.
  std::string_view ViewAt(uint64_t AOffset, uint64_t ALength) const {
    if (AOffset >= FSize || ALength == 0) return {};
    const TSegment& seg = FSegments[SegmentOf(AOffset)];
    const uint64_t within = AOffset - seg.Offset;
    return seg.Bytes.substr(size_t(within), size_t(std::min<uint64_t>(ALength, seg.Bytes.size() - within)));
  }
  // [AOffset, AOffset + ALength): a view when it lies in one segment, else
  // copied into AScratch (the view then points there); empty when not all
  // of it is there.
  std::string_view Span(uint64_t AOffset, uint64_t ALength, std::string& AScratch) const {
    if (ALength == 0 || !SpanFits(AOffset, ALength, FSize)) return {};
    std::string_view first = ViewAt(AOffset, ALength);
    if (first.size() == ALength) return first;
    AScratch.clear();
    AScratch.reserve(size_t(ALength));
    while (AScratch.size() < ALength) {
      const std::string_view part = ViewAt(AOffset + AScratch.size(), ALength - AScratch.size());
      AScratch.append(part);
    }
    return AScratch;
  }
  // All bytes in one view: the segment itself when there is one, else a
  // copy into AScratch.
  std::string_view Whole(std::string& AScratch) const {
    return FSegments.size() == 1 ? FSegments[0].Bytes : Span(0, FSize, AScratch);
  }

 private:
  struct TSegment {
    uint64_t Offset;  // of its first byte across the segments
    std::string_view Bytes;
  };
  // The segment holding AOffset, which is below FSize.
  size_t SegmentOf(uint64_t AOffset) const {
    auto it = std::upper_bound(FSegments.begin(), FSegments.end(), AOffset,
                               [](uint64_t AValue, const TSegment& S) { return AValue < S.Offset; });
    return size_t(it - FSegments.begin()) - 1;
  }

  std::vector<TSegment> FSegments;
  uint64_t FSize = 0;
};

}  // namespace zeq
