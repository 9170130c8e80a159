#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "text/des.h"
#include "text/mpclass.h"

namespace {

using txt::TDesBytes;

TDesBytes Bytes(const char* hex16) {
  TDesBytes b{};
  for (size_t i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(std::stoul(std::string(hex16 + 2 * i, 2), nullptr, 16));
  return b;
}

TDesBytes Encrypt(const TDesBytes& key, const TDesBytes& block) {
  txt::DesSetKey(key, true);
  return txt::DesBlock(block);
}

TDesBytes Decrypt(const TDesBytes& key, const TDesBytes& block) {
  txt::DesSetKey(key, false);
  return txt::DesBlock(block);
}

struct TVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published known-answer vectors (FIPS 46 worked example, NBS validation tables,
// FIPS 81 ECB example blocks).
constexpr TVector kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FEFEFEFEFEFEFEFE", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"0123456789ABCDEF", "666F7220616C6C20", "893D51EC4B563B53"},
};

TEST(DesBlock, KnownAnswersBothOrders) {
  for (const TVector& v : kVectors) {
    SCOPED_TRACE(std::string(v.key) + " " + v.plain);
    EXPECT_EQ(Encrypt(Bytes(v.key), Bytes(v.plain)), Bytes(v.cipher));
    EXPECT_EQ(Decrypt(Bytes(v.key), Bytes(v.cipher)), Bytes(v.plain));
  }
}

// Rivest's iterated test: X(i+1) is the encryption (i even) or decryption (i odd) of
// X(i) under key X(i); it touches every S-box entry path many times.
TEST(DesBlock, IteratedSixteenRounds) {
  TDesBytes x = Bytes("9474B8E8C73BCA7D");
  for (int i = 0; i < 16; ++i) x = (i % 2 == 0) ? Encrypt(x, x) : Decrypt(x, x);
  EXPECT_EQ(x, Bytes("1B1A2DDB4C642438"));
}

TEST(DesFoldKey, FoldsBytesOntoPositionModEight) {
  EXPECT_EQ(txt::DesFoldKey(""), TDesBytes{});
  // Bytes 1..7 land in K[1..7], byte 8 in K[0].
  EXPECT_EQ(txt::DesFoldKey("\x01\x02\x03\x04\x05\x06\x07\x08"),
            (TDesBytes{8, 1, 2, 3, 4, 5, 6, 7}));
  // Bytes 9 and 10 add to K[1] and K[2], wrapping at 256.
  EXPECT_EQ(txt::DesFoldKey(std::string("\xF0\x10\x00\x00\x00\x00\x00\x00\x20\xF5", 10)),
            (TDesBytes{0, 0x10, 0x05, 0, 0, 0, 0, 0}));
  // Bytes 1 and 9 exchanged fold to the same key.
  EXPECT_EQ(txt::DesFoldKey("Ab3dE6g8Zx"), txt::DesFoldKey("Zb3dE6g8Ax"));
}

TEST(DesDecryptHex, MalformedHexGivesEmpty) {
  const char* cases[] = {"", "0G", "85E813540F0AB40 ", "0x85E8", "85E8-1354", "\xC3\xA9"};
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(txt::DesDecryptHex(hex, "0123456789"), "");
  }
}

TEST(DesDecryptHex, RoundTripPaddingAndCut) {
  const std::string key = "K3y!secret";
  struct TCase {
    std::string plain;
    std::string expected;
  } cases[] = {
      {"a", "a"},
      {"exactly8", "exactly8"},
      {"nine char", "nine char"},
      {R"({"Ferrow":{"ver":"1.0.0.0","msg":"a||b","downurl":"http://x/"}})",
       R"({"Ferrow":{"ver":"1.0.0.0","msg":"a||b","downurl":"http://x/"}})"},
      {std::string("head\0tail", 9), "head"},
      {std::string("\0tail", 5), ""},
      {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},  // ANSI bytes pass through untouched
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string hex = txt::DesEncryptHex(c.plain, key);
    EXPECT_EQ(hex.size() % 16, 0u);
    EXPECT_EQ(txt::DesDecryptHex(hex, key), c.expected);
    EXPECT_NE(txt::DesDecryptHex(hex, "K3y!secreT"), c.expected);
  }
  EXPECT_EQ(txt::DesEncryptHex("", key), "");
}

TEST(DesDecryptHex, CaseOddLengthAndShortBlocks) {
  // FIPS 81 ECB example; the key text folds onto key 0123456789ABCDEF.
  const std::string key("\x23\x45\x67\x89\xAB\xCD\xEF\x01", 8);
  ASSERT_EQ(txt::DesFoldKey(key), Bytes("0123456789ABCDEF"));
  const std::string upper = "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
  std::string lower = upper;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(txt::DesDecryptHex(upper, key), "Now is the time for all ");
  EXPECT_EQ(txt::DesDecryptHex(lower, key), "Now is the time for all ");

  // 10 digits are one block completed with three zero bytes; an odd last digit is a
  // byte of its own ("C" reads as 0C).
  struct {
    const char* hex;
    const char* block;
  } shortCases[] = {{"3FA40E8A98", "3FA40E8A98000000"}, {"3FA40E8A98C", "3FA40E8A980C0000"}};
  for (const auto& c : shortCases) {
    const TDesBytes plain = Decrypt(Bytes("0123456789ABCDEF"), Bytes(c.block));
    std::string expected;
    for (uint8_t b : plain) {
      if (b == 0) break;
      expected.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(txt::DesDecryptHex(c.hex, key), expected) << c.hex;
  }
}

TEST(DesDecryptsToText, OnlyUnderTheKeyItWasMadeWith) {
  const std::string key = "Tk3y-0x9Zq";
  const std::string config = "{\"Ferrow\":{\"ver\":\"1.3.0.0\",\n\t\"msg\":\"\xC7\xEB\",\"downurl\":\"\"}}";
  for (const std::string& plain : {std::string("{}"), config.substr(0, 16), config})
    EXPECT_TRUE(txt::DesDecryptsToText(txt::DesEncryptHex(plain, key), key)) << plain;
  // A key that differs in one character (not in a parity bit, which DES ignores) gives
  // random bytes: control characters, or no zero padding after the first zero byte.
  const std::string hex = txt::DesEncryptHex(config, key);
  for (size_t i = 0; i < key.size(); ++i) {
    std::string wrong = key;
    wrong[i] = static_cast<char>(wrong[i] ^ 0x02);
    EXPECT_FALSE(txt::DesDecryptsToText(hex, wrong)) << wrong;
  }
  EXPECT_FALSE(txt::DesDecryptsToText("zz", key));
  EXPECT_FALSE(txt::DesDecryptsToText(txt::DesEncryptHex(std::string("a\x01b", 3), key), key));
}

TEST(FileVersion, FourNumbers) {
  struct {
    const char* in;
    const char16_t* out;
  } cases[] = {
      {"1.3.0.0", u"1.3.0.0"}, {"", u"0.0.0.0"}, {"1.3..", u"1.3.0.0"},
      {"2.1", u"2.1.0.0"},     {"1.2.3.4.5", u"1.2.3.4"},
  };
  for (const auto& c : cases) EXPECT_EQ(txt::FourPartVersion(c.in), c.out) << c.in;
  EXPECT_EQ(txt::GetFileVersionStr(), txt::FourPartVersion(TXT_FILE_VERSION));
}

}  // namespace
