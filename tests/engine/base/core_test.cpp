/*
 * Pins down the conversions between UTF-8 and UTF-16, the text helpers, number parsing and
 * formatting, rounding, and dates held as day numbers. Most tests walk a table of inputs and exact
 * results in one loop and stream the input or its place into the failure message. The UTF-8 tests
 * put the same broken sequences alone, inside long text and at shifting positions, so that the
 * bulk and the single-step paths must agree. The number tests run in the comma-locale fixture
 * under the alias Numbers, where a result that followed the global locale would show a wrong
 * separator.
 */
#include "base/zeqcore.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "comma_locale.h"

using namespace zeq;

namespace {

// The number of U+FFFD shows where decoding resumes. E4 B8 is a valid start that was cut, so both
// bytes become one replacement. In E0 80 AF the 80 may not follow E0, so E0 is replaced alone, and
// then 80 and AF are each replaced as stray bytes, which makes three.
TEST(Utf8, DecodesWellFormedAndReplacesEachIllFormedSubsequence) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9\xE4\xB8\xAD", u"\u00E9\u4E2D"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBF", u"\u0800\uD7FF\uFFFF"},  // three-byte bounds
      {"\x80", u"\uFFFD"},                         // lone continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong lead byte
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},     // overlong 3-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // over U+10FFFF
      {"\xE4\xB8", u"\uFFFD"},                     // cut at the end
      {"\xE4\xB8x", u"\uFFFDx"},                   // cut before ASCII
      {"a\xF0\x9F\x98", u"a\uFFFD"},
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.text) << ToUtf8(c.text);
  // The same inside long ASCII and CJK text (the bulk paths), and appended.
  const std::string before = "0123456789abcdef\xE4\xB8\xAD\xE6\x96\x87", after = "\xE4\xB8\xADxyz0123456789";
  // The text after each case starts with a lead byte, so a cut sequence such as E4 B8 is followed
  // here by E4 instead of the end of the input. It must still give one U+FFFD and leave the next
  // character whole.
  for (const Case& c : cases) {
    const std::u16string expected = u"0123456789abcdef\u4E2D\u6587" + c.text + u"\u4E2Dxyz0123456789";
    EXPECT_EQ(FromUtf8(before + c.bytes + after), expected) << ToUtf8(c.text);
    // The text already in the target must survive, whether the append has to grow the buffer, as
    // it may here, or finds the room reserved, as below.
    std::u16string appended = u"\u00E9";
    AppendUtf16(appended, before + c.bytes + after);
    EXPECT_EQ(appended, u"\u00E9" + expected);
    std::u16string roomy = u"x";  // a buffer with room already
    roomy.reserve(400);
    AppendUtf16(roomy, before + c.bytes + after);
    EXPECT_EQ(roomy, u"x" + expected);
    // At each alignment after CJK text, where sequences are decoded in pairs.
    for (size_t pad = 0; pad < 8; ++pad)
      EXPECT_EQ(FromUtf8(std::string(pad, 'a') + "\xE4\xB8\xAD" + c.bytes + after),
                std::u16string(pad, u'a') + u"\u4E2D" + c.text + u"\u4E2Dxyz0123456789")
          << pad;
  }
}

// Stretches of one kind and the units where they end: the two- and
// three-byte bounds, the surrogate range's edges, pairs and unpaired halves
// beside CJK text, at the start, inside and at the end.
TEST(Utf8, EncodesAcrossStretchBounds) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\u4E2D\u6587ab\u4E2D", "\xE4\xB8\xAD\xE6\x96\x87" "ab\xE4\xB8\xAD"},
      {u"a\u07FF\u0800a", "a\xDF\xBF\xE0\xA0\x80" "a"},
      {u"\uD7FF\uE000\uFFFF", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
      {u"\u4E2D\U0001F600\u4E2D", "\xE4\xB8\xAD\xF0\x9F\x98\x80\xE4\xB8\xAD"},
      {u"\u4E2D\xD800\u4E2D", "\xE4\xB8\xAD\xEF\xBF\xBD\xE4\xB8\xAD"},
      {u"\u4E2D\xDC00", "\xE4\xB8\xAD\xEF\xBF\xBD"},
      {u"\u4E2D\xD800", "\xE4\xB8\xAD\xEF\xBF\xBD"},
      {u"\xDC00\u4E2Da", "\xEF\xBF\xBD\xE4\xB8\xAD" "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.text), c.bytes);
    std::string appended = "x";
    AppendUtf8(appended, c.text);
    EXPECT_EQ(appended, "x" + c.bytes);
    // Three bytes per UTF-16 unit is enough for any text: a single unit needs at most three, and a
    // surrogate pair needs four for its two units. The encoding runs as an argument of substr, so
    // the buffer is filled before the copy is taken, and the returned length keeps leftover #
    // characters out.
    std::string reused(3 * c.text.size(), '#');  // what a text before left there
    EXPECT_EQ(reused.substr(0, EncodeUtf8Into(c.text, reused.data())), c.bytes);
  }
}

// Long CJK stretches go through the bulk paths several characters at a
// time: a character of another kind, an ill-formed sequence or the end at
// every place of such a stretch ends the bulk step exactly there.
TEST(Utf8, ConvertsLongThreeByteStretchesWithAnyBreakAnywhere) {
  // These units all take three bytes, including the lowest and highest such values and both
  // neighbours of the surrogate range, so none of them may end a bulk step by itself.
  const char16_t kinds[] = {u'\u4E2D', u'\u0800', u'\uD7FF', u'\uE000', u'\uFFFF', u'\u9FA5', u'\u6587'};
  std::u16string cjk;
  for (size_t k = 0; cjk.size() < 27; ++k) cjk += kinds[k % std::size(kinds)];
  // Works only for units from U+0800 up that are not surrogates. U+4E2D gives E4 from its top four
  // bits, B8 from the middle six and AD from the low six. It keeps the expected bytes independent
  // of the encoder being tested.
  auto bytesOf = [](std::u16string_view AText) {  // three bytes each, by hand
    std::string out;
    for (char16_t c : AText) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
    return out;
  };
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // The last two breaks rely on what follows them: every unit of the stretch encodes to a lead
  // byte first, so the tail can never complete the cut sequence.
  const Case breaks[] = {
      {"", u""},
      {"a", u"a"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xE4\xB8", u"\uFFFD"},                  // cut
      {"\xE4\xB8\xE4", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : breaks) {
    // The bound is inclusive, so the break stands before the first character, between each two,
    // and after the last one, where the tail is empty.
    for (size_t at = 0; at <= cjk.size(); ++at) {
      const std::u16string_view head = std::u16string_view(cjk).substr(0, at), tail = std::u16string_view(cjk).substr(at);
      const std::u16string text = std::u16string(head) + c.text + std::u16string(tail);
      EXPECT_EQ(FromUtf8(bytesOf(head) + c.bytes + bytesOf(tail)), text) << at;
      std::u16string roomy;
      roomy.reserve(200);
      // The tail is left out here, so the break is also the end of the input, at each distance
      // from the start.
      AppendUtf16(roomy, bytesOf(head) + c.bytes);
      EXPECT_EQ(roomy, std::u16string(head) + c.text) << at;
      // Encoding: the well-formed breaks come back as their bytes, ill-formed
      // ones as U+FFFD (EF BF BD) each.
      std::string encoded = bytesOf(head);
      // U+1F600 arrives as the two units D83D and DE00. The first one adds all four bytes and the
      // second adds none, so the pair is not counted twice.
      for (char16_t u : c.text)
        encoded += u == 0xD83D ? "\xF0\x9F\x98\x80" : u == 0xDE00 ? "" : u == u'a' ? "a"
                   : u == 0xE9 ? "\xC3\xA9" : "\xEF\xBF\xBD";
      encoded += bytesOf(tail);
      EXPECT_EQ(ToUtf8(text), encoded) << at;
      std::string appended = "x";
      AppendUtf8(appended, text);
      EXPECT_EQ(appended, "x" + encoded) << at;
    }
  }
  // Lone surrogates and the units just below U+0800 stop the bulk encoding.
  for (char16_t odd : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF), char16_t(0x07FF)}) {
    for (size_t at = 0; at <= cjk.size(); ++at) {
      const std::u16string_view head = std::u16string_view(cjk).substr(0, at), tail = std::u16string_view(cjk).substr(at);
      // U+07FF is the last value that fits two bytes, DF BF. The surrogates stay unpaired at every
      // place, as the stretch holds none to pair with, and so each becomes EF BF BD.
      const std::string mid = odd == 0x07FF ? "\xDF\xBF" : "\xEF\xBF\xBD";
      EXPECT_EQ(ToUtf8(std::u16string(head) + odd + std::u16string(tail)), bytesOf(head) + mid + bytesOf(tail))
          << int(odd) << " at " << at;
    }
  }
}

TEST(Utf8, EncodesAndRoundTripsAndReplacesUnpairedSurrogates) {
  const std::u16string text = u"a\u00E9\u4E2D\U0001F600z";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
  std::string appended = "\xC3\xA9";
  // The first DC00 has no high half before it and is replaced. The D800 DC00 after it is a proper
  // pair, U+10000, and becomes F0 90 80 80, so a stray low half must not disturb the pair behind
  // it.
  AppendUtf8(appended, u"\xDC00\xD800\xDC00\u07FF\u0800");
  EXPECT_EQ(appended, "\xC3\xA9\xEF\xBF\xBD\xF0\x90\x80\x80\xDF\xBF\xE0\xA0\x80");
  std::u16string s;
  AppendCodePoint(s, 0x110000);
  AppendCodePoint(s, 0xD800);
  AppendCodePoint(s, 0x1F600);
  EXPECT_EQ(s, u"\uFFFD\uFFFD\U0001F600");
  // The index counts UTF-16 units. The string holds FFFD, FFFD, D83D, DE00, so index 2 reads the
  // whole pair, while index 3 lands inside it and returns the low half as it is.
  EXPECT_EQ(CodePointAt(s, 2), char32_t(0x1F600));
  EXPECT_EQ(CodePointAt(s, 3), char32_t(0xDE00));
}

TEST(TextHelpers, TrimCaseAndReplace) {
  EXPECT_EQ(TrimBlanks(std::u16string_view(u" \t\r\nab c\n ")), u"ab c");
  EXPECT_EQ(TrimBlanks(std::string_view("  ")), "");
  EXPECT_TRUE(SameTextAscii(std::u16string_view(u"TrUe"), std::u16string_view(u"true")));
  // Only A to Z are folded, so an accented capital differs from its small letter, and the case
  // changes below leave it alone too.
  EXPECT_FALSE(SameTextAscii(std::u16string_view(u"\u00C9"), std::u16string_view(u"\u00E9")));
  EXPECT_EQ(LowerAscii(u"AbC\u00C9"), u"abc\u00C9");
  EXPECT_EQ(UpperAscii(u"aBc"), u"ABC");
  EXPECT_EQ(ReplaceAll(u"a--b--", u"--", u"+"), u"a+b+");
  // An empty search text matches nothing and returns the input unchanged.
  EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
  EXPECT_TRUE(StartsWith(u"abc", u"ab"));
  EXPECT_TRUE(EndsWith(u"abc", u"bc"));
  EXPECT_FALSE(EndsWith(u"c", u"bc"));
}

using Numbers = CommaLocaleTest;

TEST_F(Numbers, IntegersAcceptOnlyPlainDecimalsInRange) {
  struct Case {
    std::u16string_view text;
    std::optional<int64_t> value;
  };
  // 9223372036854775808 is one more than INT64_MAX, so it fits only with the minus sign. Values
  // out of range are refused, not clamped.
  const Case cases[] = {
      {u"0", 0},
      {u"+17", 17},
      {u"-17", -17},
      {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"9223372036854775808", std::nullopt},
      {u"", std::nullopt},
      {u"-", std::nullopt},
      {u" 1", std::nullopt},
      {u"1.000", std::nullopt},
      {u"1,000", std::nullopt},
      {u"0x10", std::nullopt},
      {u"\uFF11", std::nullopt},  // fullwidth digit
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt64(c.text), c.value) << ToUtf8(c.text);
  EXPECT_EQ(ParseInt32(u"2147483647"), INT32_MAX);
  EXPECT_EQ(ParseInt32(u"2147483648"), std::nullopt);
  EXPECT_EQ(ParseInt32(std::string_view("-2147483648")), INT32_MIN);
  EXPECT_EQ(ParseUInt32(u"4294967295"), UINT32_MAX);
  EXPECT_EQ(ParseUInt32(u"-1"), std::nullopt);
  EXPECT_EQ(ParseHex32(u"fFfFfFfF"), UINT32_MAX);
  EXPECT_EQ(ParseHex32(u"100000000"), std::nullopt);
  EXPECT_EQ(ParseHex64(u""), std::nullopt);
  // Range is judged by value and not by the count of digits: forty leading zeros change nothing,
  // although the text is longer than any 64-bit number.
  EXPECT_EQ(ParseHex64(std::u16string(40, u'0') + u"Ff"), 255u);
  EXPECT_EQ(ParseUInt64(u"+" + std::u16string(40, u'0') + u"7"), 7u);
  EXPECT_EQ(ParseUInt64(u"18446744073709551616"), std::nullopt);
}

TEST_F(Numbers, FloatsUseThePointWhateverTheLocale) {
  struct Case {
    std::u16string_view text;
    std::optional<double> value;
  };
  // Too small and too large differ: 1e-400 reads as zero, but 1e400 is refused instead of becoming
  // infinity. "1,5" is refused although the installed locale has the comma as its decimal point.
  const Case cases[] = {
      {u"1.5", 1.5},
      {u"-0.25", -0.25},
      {u"+.5", 0.5},
      {u"5.", 5.0},
      {u"1e3", 1000.0},
      {u"2.5E-1", 0.25},
      {u"1e-400", 0.0},  // underflow reads as zero
      {u"1,5", std::nullopt},
      {u"1.000,5", std::nullopt},
      {u"1e400", std::nullopt},
      {u"inf", std::nullopt},
      {u"nan", std::nullopt},
      {u"0x1p3", std::nullopt},
      {u".", std::nullopt},
      {u"1e", std::nullopt},
      {u"", std::nullopt},
      {u" 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << ToUtf8(c.text);
}

TEST_F(Numbers, FormattingNeverGroupsAndUsesThePoint) {
  struct Case {
    double value;
    std::u16string_view shortest;
    std::u16string_view general15;
  };
  // The shortest form keeps as many digits as the value needs to read back the same, so 0.1 + 0.2
  // shows its last 4, while fifteen digits round it to 0.3. Fifteen integer digits stay plain and
  // 1E15 switches to an exponent; on the small side 0.00001 is still plain. Negative zero loses
  // its sign.
  const Case cases[] = {
      {0.0, u"0", u"0"},
      {-0.0, u"0", u"0"},
      {1.5, u"1.5", u"1.5"},
      {1234567.25, u"1234567.25", u"1234567.25"},
      {0.1 + 0.2, u"0.30000000000000004", u"0.3"},
      {1.0 / 3.0, u"0.3333333333333333", u"0.333333333333333"},
      {1e20, u"1E20", u"1E20"},
      {1.5e-7, u"1.5E-7", u"1.5E-7"},
      {0.00001, u"0.00001", u"0.00001"},
      {123456789012345.0, u"123456789012345", u"123456789012345"},
      {1e15, u"1E15", u"1E15"},
      {-2.5, u"-2.5", u"-2.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.value), c.shortest) << c.value;
    EXPECT_EQ(FormatGeneral(c.value, 15), c.general15) << c.value;
  }
  EXPECT_EQ(FormatFixed(1234567.891, 2), u"1234567.89");
  EXPECT_EQ(FormatFixed(0.125, 2), u"0.12");  // exact tie: to even
  EXPECT_EQ(FormatFixed(0.375, 2), u"0.38");
  // A value that rounds to zero loses its minus sign as well.
  EXPECT_EQ(FormatFixed(-0.001, 2), u"0.00");
  EXPECT_EQ(FormatFixed(2.5, 0), u"2");
  EXPECT_EQ(FormatInt(-1234567), u"-1234567");
  // INT64_MIN has no positive counterpart in 64 bits, so a formatter that negates first would
  // overflow on it.
  EXPECT_EQ(FormatInt(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(FormatHex(0xABC, 6), u"000ABC");
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::quiet_NaN()), u"NaN");
  EXPECT_EQ(FormatFloat(-std::numeric_limits<double>::infinity()), u"-INF");
}

TEST(Rounding, HalfToEvenTruncTowardZeroAndSaturation) {
  struct Case {
    double value;
    int64_t round;
    int64_t trunc;
  };
  // 4503599627370497 is 2^52 + 1, where doubles are one apart: adding 0.5 and truncating would
  // give the next even number instead. Values beyond the integer range stop at its ends and NaN
  // gives 0, since a plain C++ cast of them is undefined.
  const Case cases[] = {
      {0.5, 0, 0},     {1.5, 2, 1},     {2.5, 2, 2},     {-0.5, 0, 0},   {-1.5, -2, -1},
      {-2.5, -2, -2},  {2.4999, 2, 2},  {2.5001, 3, 2},  {-2.7, -3, -2}, {4503599627370497.0, 4503599627370497, 4503599627370497},
      {1e300, INT64_MAX, INT64_MAX},    {-1e300, INT64_MIN, INT64_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.round) << c.value;
    EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
  }
  EXPECT_EQ(Round32(3e9), INT32_MAX);
  EXPECT_EQ(Trunc32(-3e9), INT32_MIN);
}

TEST(DateTime, EncodesDecodesAndRefusesInvalidDates) {
  // Starts at -1 so that a call that succeeds without storing the day number cannot pass for day
  // zero, 1899-12-30.
  TDateTime d = -1;
  ASSERT_TRUE(TryEncodeDate(1899, 12, 30, d));
  EXPECT_EQ(d, 0.0);
  ASSERT_TRUE(TryEncodeDate(2023, 5, 1, d));
  EXPECT_EQ(d, 45047.0);
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
  // 1900 is divisible by 100 but not by 400 and so has no 29 February, whereas 2000 has one.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, d));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1, d));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, d));

  struct Case {
    int32_t y, mo, da, h, mi, s;
  };
  // 1899-12-29 is day -1, so its six o'clock shows whether combining and decoding agree on how a
  // time joins a negative day. 23:59:59 has no exact binary fraction of a day, yet must come back
  // to the second, even in year 9999.
  const Case cases[] = {{1, 1, 1, 0, 0, 0},       {1899, 12, 29, 6, 0, 0}, {1900, 3, 1, 12, 30, 15},
                        {2023, 5, 1, 10, 30, 0},  {2024, 12, 31, 23, 59, 59}, {9999, 12, 31, 23, 59, 59}};
  for (const Case& c : cases) {
    TDateTime date = 0, time = 0;
    ASSERT_TRUE(TryEncodeDate(c.y, c.mo, c.da, date));
    ASSERT_TRUE(TryEncodeTime(c.h, c.mi, c.s, 0, time));
    const TDateTimeParts p = DecodeDateTime(CombineDateTime(date, time));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::array<int32_t, 6>{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}),
              (std::array<int32_t, 6>{c.y, c.mo, c.da, c.h, c.mi, c.s}));
  }
  // Year 0 marks a value that is no date. It cannot be confused with a real one, because encoding
  // refuses year 0.
  EXPECT_EQ(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()).Year, 0);
  EXPECT_EQ(DecodeDateTime(1e12).Year, 0);
}

}  // namespace
