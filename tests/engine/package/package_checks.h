// Helpers the package tests share: stream contents and the errors a call raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/zeqstream.h"
#include "package/zeqreadwritezip5.h"

namespace pkgtest {

inline std::string ReadAll(TZEQStream& s) {
  std::string r;
  char buf[4096];
  for (size_t n; (n = s.Read(buf, sizeof buf)) > 0;) r.append(buf, n);
  return r;
}

// The message of the engine's exception a call raises.
inline std::string Message(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const zeq::Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

// The detail of the broken-package error a call raises.
inline std::string BrokenDetail(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const zeq::EBrokenPackage& e) {
    EXPECT_STREQ(e.what(), zeq::EBrokenPackage::Message);
    return e.Detail();
  }
  return "(not broken)";
}

// Letters that compress poorly, the same for the same seed.
inline std::string Noise(size_t n, uint32_t seed = 12345) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char('a' + (x >> 16) % 26);
  }
  return s;
}

}  // namespace pkgtest
