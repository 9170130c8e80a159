// A stream that gives at most Step bytes a call and claims Claim bytes;
// Asked records the largest count a Read asked for: for readers that must
// read until the stream ends, never sized from its claim.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "base/zeqstream.h"

class TTrickle : public TZEQStream {
 public:
  TTrickle(std::string ABytes, size_t AStep, uint64_t AClaim) : FBytes(std::move(ABytes)), FStep(AStep), FClaim(AClaim) {}
  size_t Read(void* ABuffer, size_t ACount) override {
    Asked = std::max(Asked, ACount);
    const size_t n = std::min({ACount, FStep, FBytes.size() - std::min<size_t>(FPos, FBytes.size())});
    std::memcpy(ABuffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  uint64_t Size() const override { return FClaim; }
  uint64_t Position() const override { return FPos; }
  void Seek(uint64_t APosition) override { FPos = size_t(std::min<uint64_t>(APosition, FBytes.size())); }
  size_t Asked = 0;

 private:
  std::string FBytes;
  size_t FStep;
  uint64_t FClaim;
  size_t FPos = 0;
};

// The ways a stream of ASize bytes may trickle and what it may claim.
struct TTrickleCase {
  const char* Name;
  size_t Step;
  uint64_t Claim;
};
inline std::array<TTrickleCase, 5> TrickleCases(uint64_t ASize) {
  return {{{"7 bytes a call", 7, ASize},
           {"1 byte a call", 1, ASize},
           {"claims 200 MiB", 1 << 20, 200ull << 20},
           {"claims nothing", 1 << 20, 0},
           {"claims too little", 5, ASize / 2}}};
}
