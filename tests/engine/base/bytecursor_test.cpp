#include "base/zeqbytecursor.h"

#include <gtest/gtest.h>

#include <string>

// Each width reads its bytes little-endian at any offset; a read past the
// end gives 0, leaves the cursor at the end and clears ok() for good.
TEST(ByteCursor, ReadsLittleEndianWidthsAndFailsStickily) {
  const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\xFA\xFB\xFC\xFD\xFE\xFF", 15);
  zeq::TZEQByteCursor c(bytes);
  EXPECT_EQ(c.U8(), 0x01u);
  EXPECT_EQ(c.U16(), 0x0302u);
  EXPECT_EQ(c.U32(), 0x07060504u);
  EXPECT_EQ(c.U64(), 0xFFFEFDFCFBFA0908u);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.U8(), 0u);
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.Pos(), bytes.size());

  zeq::TZEQByteCursor s(bytes);
  s.Seek(13);
  EXPECT_EQ(s.I16(), -2);
  s.Seek(11);
  EXPECT_EQ(s.I32(), int32_t(0xFFFEFDFC));
  s.Seek(12);
  EXPECT_EQ(s.U32(), 0u);  // three bytes left
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.Pos(), bytes.size());
  s.Seek(0);
  EXPECT_EQ(s.U8(), 0x01u);
  EXPECT_FALSE(s.ok());
}
