/*
 * Checks how the memory and file streams treat their ends: reads are cut to what is left, and
 * seeking beyond the end is allowed but then yields nothing.
 */
#include "base/zeqstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "base/zeqcore.h"
#include "xmlrecorder.h"

namespace {

TEST(ZEQStream, MemoryStream) {
  TZEQMemoryStream s(std::string("abcdef"));
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(s.Read(buf, 8), 2u);
  EXPECT_EQ(s.Read(buf, 8), 0u);
  s.Seek(100);
  EXPECT_EQ(s.Read(buf, 8), 0u);
  s.Write("xy");  // writing past the end fills the gap
  EXPECT_EQ(s.Size(), 102u);
  EXPECT_EQ(s.Bytes().substr(100), "xy");
  // Replacing the bytes also rewinds the position, which stood at 102.
  s.SetBytes("q");
  EXPECT_EQ(s.Position(), 0u);
  EXPECT_EQ(s.TakeBytes(), "q");
  EXPECT_EQ(s.Size(), 0u);
}

TEST(ZEQStream, FileStream) {
  std::filesystem::path path = xmltest::WriteTempFile("zeqstream_test.bin", "0123456789");
  {
    // The inner block closes the file before it is removed, so the later open fails for a missing
    // file.
    TZEQFileStream s(path);
    EXPECT_EQ(s.Size(), 10u);
    char buf[16];
    s.Seek(7);
    EXPECT_EQ(s.Read(buf, 16), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    s.Seek(20);
    EXPECT_EQ(s.Read(buf, 16), 0u);
    s.Seek(0);
    EXPECT_EQ(s.Read(buf, 16), 10u);
  }
  std::filesystem::remove(path);
  EXPECT_THROW(TZEQFileStream s(path), zeq::Exception);
  EXPECT_THROW(TZEQFileStream s(std::filesystem::temp_directory_path()), zeq::Exception);  // a folder
}

}  // namespace
