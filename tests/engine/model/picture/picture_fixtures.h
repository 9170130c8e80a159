// Small images built in memory for the picture tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/zeqvcl.h"

namespace picture_test {

// 2 x 2, rows top down: red, green / blue, white (opaque).
inline const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
// 2 x 2 grey levels: JPEG keeps luma at full resolution.
inline const std::vector<uint32_t> kGreys = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};

inline void PutLE(std::string& S, uint32_t V, int ABytes) {
  for (int i = 0; i < ABytes; ++i) S.push_back(char((V >> (8 * i)) & 0xFF));
}

// A baseline uncompressed RGB TIFF of 2 x 2 pixels.
inline std::string Tiff2x2(const std::vector<uint32_t>& APixels) {
  std::string s = "II";
  PutLE(s, 42, 2);
  PutLE(s, 8, 4);
  struct Entry {
    uint16_t Tag, Type;
    uint32_t Count, Value;
  };
  const uint32_t bitsAt = 8 + 2 + 10 * 12 + 4, dataAt = bitsAt + 6;
  const Entry entries[] = {{256, 3, 1, 2},      {257, 3, 1, 2}, {258, 3, 3, bitsAt}, {259, 3, 1, 1},
                           {262, 3, 1, 2},      {273, 4, 1, dataAt}, {277, 3, 1, 3}, {278, 3, 1, 2},
                           {279, 4, 1, 12},     {284, 3, 1, 1}};
  PutLE(s, 10, 2);
  for (const Entry& e : entries) {
    PutLE(s, e.Tag, 2);
    PutLE(s, e.Type, 2);
    PutLE(s, e.Count, 4);
    PutLE(s, e.Value, 4);
  }
  PutLE(s, 0, 4);
  for (int i = 0; i < 3; ++i) PutLE(s, 8, 2);
  for (uint32_t p : APixels) {
    s.push_back(char((p >> 16) & 0xFF));
    s.push_back(char((p >> 8) & 0xFF));
    s.push_back(char(p & 0xFF));
  }
  return s;
}

inline std::string Bmp2x2() { return zeq::EncodeBmp(kColours.data(), 2, 2); }
inline std::string Png2x2() { return zeq::EncodePng(kColours.data(), 2, 2); }
inline std::string Jpeg2x2() { return zeq::EncodeJpeg(kGreys.data(), 2, 2); }

}  // namespace picture_test
