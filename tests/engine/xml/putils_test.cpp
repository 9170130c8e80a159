/*
 * Pins down how XML value texts turn into booleans, integers, floats, dates and bytes, and how
 * those values are written back. Rows of a table pair a text with an optional result, where
 * nullopt means the text must be refused. The value tests run under the fixture from
 * comma_locale.h, and they expect a point as the decimal separator throughout. Conversions that
 * report success are checked beside those that throw or fall back to a default, so the variants
 * must agree on what they accept.
 */
#include "xml/qmtzeqputils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../base/comma_locale.h"

namespace {

using XmlValues = CommaLocaleTest;

TEST_F(XmlValues, Booleans) {
  struct Case {
    std::u16string_view text;
    std::optional<bool> value;
  };
  // Case and surrounding blanks are ignored, but the whole word must match: " On " passes, while
  // "truex" and "yes" do not.
  const Case cases[] = {
      {u"true", true},  {u"TRUE", true},   {u"1", true},    {u"t", true},    {u"T", true},
      {u"on", true},    {u" On ", true},   {u"false", false}, {u"0", false}, {u"f", false},
      {u"Off", false},  {u"yes", std::nullopt}, {u"", std::nullopt}, {u"2", std::nullopt}, {u"truex", std::nullopt},
  };
  for (const Case& c : cases) {
    bool v = false;
    const bool ok = TryXmlStrToBool(c.text, v);
    EXPECT_EQ(ok ? std::optional<bool>(v) : std::nullopt, c.value) << zeq::ToUtf8(c.text);
    if (c.value) {
      EXPECT_EQ(XmlStrToBool(c.text), *c.value);
    } else {
      EXPECT_THROW(XmlStrToBool(c.text), zeq::Exception);
    }
  }
  try {
    XmlStrToBool(u"yes");
    ADD_FAILURE();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid boolean value \"yes\"");
  }
  // Starts as true, so a refusal that still wrote false into the output would be noticed.
  bool untouched = true;
  EXPECT_FALSE(TryXmlStrToBool(u"nope", untouched));
  EXPECT_TRUE(untouched);
  EXPECT_EQ(BoolToXmlStr(true), u"1");
  EXPECT_EQ(BoolToXmlStr(false), u"0");
}

TEST_F(XmlValues, Integers) {
  struct Case {
    std::u16string_view text;
    std::optional<int32_t> value;
  };
  // Hex digits fill the 32 bits as a pattern, so $FFFFFFFF is -1 and a ninth digit is refused.
  // Decimals must fit the signed range: 2147483648 is one too many.
  const Case cases[] = {
      {u"42", 42},           {u"-42", -42},          {u"+7", 7},
      {u" 12 ", 12},         {u"$FF", 255},          {u"-$10", -16},
      {u"0x1f", 31},         {u"$FFFFFFFF", -1},     {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN}, {u"2147483648", std::nullopt}, {u"$100000000", std::nullopt},
      {u"1.5", std::nullopt}, {u"1,000", std::nullopt}, {u"", std::nullopt},
      {u"$", std::nullopt},  {u"--1", std::nullopt},  {u"12px", std::nullopt},
  };
  for (const Case& c : cases) {
    // No row holds -99, so getting it back from XmlStrToIntDef shows that the default was used.
    int32_t v = -99;
    const bool ok = TryXmlStrToInt(c.text, v);
    EXPECT_EQ(ok ? std::optional<int32_t>(v) : std::nullopt, c.value) << zeq::ToUtf8(c.text);
    EXPECT_EQ(XmlStrToIntDef(c.text, -99), c.value.value_or(-99)) << zeq::ToUtf8(c.text);
  }
  // A leading # also marks hex here: FF0000 is 255 * 65536 = 16711680. With no digits or wrong
  // ones the default comes back.
  EXPECT_EQ(XmlStrToIntDef(u"#FF0000", 0), 16711680);
  EXPECT_EQ(XmlStrToIntDef(u"#", 3), 3);
  EXPECT_EQ(XmlStrToIntDef(u"#GG", 3), 3);
  EXPECT_EQ(XmlStrToIntDef(u"", 5), 5);
}

TEST_F(XmlValues, FloatsBothWays) {
  EXPECT_EQ(XmlStrToFloat(u"1.5"), 1.5);
  // A refused text gives 0.0, the same as a real zero; only TryXmlStrToFloat tells them apart, and
  // it leaves its output as it was.
  EXPECT_EQ(XmlStrToFloat(u"1,5"), 0.0);
  EXPECT_EQ(XmlStrToFloat(u"-3.25e2"), -325.0);
  EXPECT_EQ(XmlStrToFloat(u"abc"), 0.0);
  double v = 9;
  EXPECT_FALSE(TryXmlStrToFloat(u"1,5", v));
  EXPECT_EQ(v, 9);
  EXPECT_TRUE(TryXmlStrToFloat(u" .5 ", v));
  EXPECT_EQ(v, 0.5);

  struct Case {
    double value;
    std::u16string_view general;
    int32_t decimals;
    std::u16string_view fixed;
  };
  // The general form keeps 15 significant digits, so 2/3 ends in 7, and writes 1e21 with an
  // exponent. The fixed form spells out every digit and rounds: 2/3 with no decimals is 1.
  const Case cases[] = {
      {1.5, u"1.5", 2, u"1.50"},
      {1234567.891, u"1234567.891", 2, u"1234567.89"},
      {-0.1, u"-0.1", 3, u"-0.100"},
      {1.0 / 3.0, u"0.333333333333333", 4, u"0.3333"},
      {2.0 / 3.0, u"0.666666666666667", 0, u"1"},
      {1e21, u"1E21", 1, u"1000000000000000000000.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToXmlStr(c.value), c.general) << c.value;
    EXPECT_EQ(FloatToXmlStrDigits(c.value, c.decimals), c.fixed) << c.value;
  }
  EXPECT_EQ(IntToXmlStr(-5), u"-5");
  EXPECT_EQ(IntToXmlStr(1234567), u"1234567");
  // Six digits is the minimum width, not a limit, and a negative value shows its 32-bit pattern.
  EXPECT_EQ(IntToXmlHex(0xABC), u"000ABC");
  EXPECT_EQ(IntToXmlHex(0x12345678), u"12345678");
  EXPECT_EQ(IntToXmlHex(-1), u"FFFFFFFF");
  EXPECT_EQ(IntToXmlHexDigits(10, 4), u"000A");
  EXPECT_EQ(IntToXmlHexDigits(0x1234, 2), u"1234");
}

TEST(XmlDateTime, ReadAndWrite) {
  struct Case {
    std::u16string_view text;
    std::optional<std::u16string_view> written;  // nullopt: refused
  };
  // A zone offset is accepted but not applied: 10:30:15.25+02:00 is written as 10:30:15Z. A
  // missing time means midnight, and days are checked against the calendar, so February 29 fails
  // in 2023.
  const Case cases[] = {
      {u"2023-05-01T10:30:00Z", u"2023-05-01T10:30:00Z"},
      {u"2023-05-01T10:30:15.25+02:00", u"2023-05-01T10:30:15Z"},
      {u"2023-05-01", u"2023-05-01T00:00:00Z"},
      {u"2023-05-01T", u"2023-05-01T00:00:00Z"},
      {u"2023-05-01T10:30", u"2023-05-01T10:30:00Z"},
      {u"1899-12-29T06:00:00Z", u"1899-12-29T06:00:00Z"},
      {u"0230-03-01", u"0230-03-01T00:00:00Z"},
      {u"2023-13-01", std::nullopt},
      {u"2023-02-29", std::nullopt},
      {u"2023-05-01T25:00:00", std::nullopt},
      {u"", std::nullopt},
      {u"May 1 2023", std::nullopt},
  };
  for (const Case& c : cases) {
    zeq::TDateTime v = -7;
    const bool ok = XmlStrToDateTime(c.text, v);
    EXPECT_EQ(ok, c.written.has_value()) << zeq::ToUtf8(c.text);
    if (ok) {
      EXPECT_EQ(DateTimeToXmlStr(v), *c.written) << zeq::ToUtf8(c.text);
    }
    const zeq::TDateTime loc = XmlStrToDateTimeLocale(c.text);
    EXPECT_EQ(loc, ok ? v : 0.0) << zeq::ToUtf8(c.text);
  }
  EXPECT_EQ(DateTimeToXmlStr(XmlStrToDateTimeLocale(u"2023-05-01 10:30:00")), u"2023-05-01T10:30:00Z");
  zeq::TDateTime d = 0, t = 0;
  ASSERT_TRUE(zeq::TryEncodeDate(2023, 5, 1, d));
  // 999 milliseconds would round up to 10:30:01, so the expected text proves that they are cut
  // off.
  ASSERT_TRUE(zeq::TryEncodeTime(10, 30, 0, 999, t));
  EXPECT_EQ(DateTimeToXmlStr(d + t), u"2023-05-01T10:30:00Z");  // fractions dropped
}

TEST(XmlStrings, Base64FoldAndHash) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Characters outside the alphabet are skipped, line breaks and '-' included. A lone "T" carries
  // six bits, too few for a byte, and yields nothing.
  const Case cases[] = {
      {"TWFu", "Man"},         {"TWE=", "Ma"},      {"TQ==", "M"},
      {"TW\r\nFu\nTWE=", "ManMa"}, {"T", ""},       {"", ""},
      {"*TW-Fu!", "Man"},      {"/+8=", "\xFF\xEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;

  // Tabs vanish, while a run of line breaks of either kind becomes one blank.
  std::u16string text = u"a\tb\r\nc\n\n\rd\te";
  FoldWhitespace(text);
  EXPECT_EQ(text, u"ab c de");
  std::u16string none = u"plain";
  FoldWhitespace(none);
  EXPECT_EQ(none, u"plain");

  // Both bytes of each UTF-16 unit are added, so U+1234 gives 0x12 + 0x34 = 0x46.
  EXPECT_EQ(ByteSumHash(u"Id"), 0x49u + 0x64u);
  EXPECT_EQ(ByteSumHash(u"\u1234"), 0x12u + 0x34u);
  EXPECT_EQ(ByteSumHash(u""), 0u);
  // Positions count from 1, yet a missing character gives -1 and not 0.
  EXPECT_EQ(CharPosFirst(u'a', u"banana"), 2);
  EXPECT_EQ(CharPosLast(u'a', u"banana"), 6);
  EXPECT_EQ(CharPosFirst(u'x', u"banana"), -1);
}

}  // namespace
