/*
 * Turns XML attribute and element texts into values and values back into texts, and adds a
 * whitespace folder and a byte-sum hash. The parsers trim blanks first and store a result only
 * after the whole conversion has succeeded, so the forms that raise, take a default or give 0 are
 * thin wrappers over the ones that return bool. Integers share one hexadecimal routine, and
 * date-times are cut at "T" and read field by field at fixed positions. The functions keep no
 * state between calls.
 */
#include "xml/qmtzeqputils.h"

#include <array>

namespace {

// Hexadecimal magnitude up to 32 bits, taken as its bit pattern.
bool ParseHexPattern(std::u16string_view AText, bool ANegative, int32_t& AValue) {
  const auto v = zeq::ParseHex32(AText);
  if (!v) return false;
  // Unsigned subtraction wraps instead of overflowing, so a sign works on the bit pattern:
  // "$FFFFFFFF" and "-$1" both give -1.
  const uint32_t bits = ANegative ? 0u - *v : *v;
  AValue = int32_t(bits);
  return true;
}

// Integer of characters [AFrom, AFrom + ALength) (0-based), 0 when absent or
// not a number.
int32_t FieldAt(std::u16string_view AText, size_t AFrom, size_t ALength) {
  // substr throws when its start lies beyond the end, so a short text has to be caught here; a
  // length running past the end is merely clipped.
  if (AFrom >= AText.size()) return 0;
  return zeq::ParseInt32(AText.substr(AFrom, ALength)).value_or(0);
}

// Reads by position alone: "2024-03-05" gives 2024 from 0, 3 from 5 and 5 from 8. The separators
// are not looked at, and a missing field arrives as 0.
bool DatePart(std::u16string_view AText, zeq::TDateTime& AValue) {
  return zeq::TryEncodeDate(FieldAt(AText, 0, 4), FieldAt(AText, 5, 2), FieldAt(AText, 8, 2), AValue);
}

// An empty text reads as 0, 0, 0, which is midnight; this is what makes the time optional.
// Characters from index 8 on, such as "Z" or a fraction, are not read.
bool TimePart(std::u16string_view AText, zeq::TDateTime& AValue) {
  return zeq::TryEncodeTime(FieldAt(AText, 0, 2), FieldAt(AText, 3, 2), FieldAt(AText, 6, 2), 0, AValue);
}

}  // namespace

bool TryXmlStrToBool(std::u16string_view AText, bool& AValue) {
  struct Entry {
    std::u16string_view Text;
    bool Value;
  };
  static constexpr Entry kBools[] = {{u"true", true},  {u"1", true},  {u"t", true},  {u"on", true},
                                     {u"false", false}, {u"0", false}, {u"f", false}, {u"off", false}};
  const std::u16string_view t = zeq::TrimBlanks(AText);
  for (const Entry& e : kBools) {
    if (zeq::SameTextAscii(t, e.Text)) {
      AValue = e.Value;
      return true;
    }
  }
  return false;
}

bool XmlStrToBool(std::u16string_view AText) {
  bool v = false;
  if (!TryXmlStrToBool(AText, v)) throw zeq::Exception("Invalid boolean value \"" + zeq::ToUtf8(AText) + "\"");
  return v;
}

bool TryXmlStrToInt(std::u16string_view AText, int32_t& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  bool neg = false;
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) {
    neg = t[0] == u'-';
    t.remove_prefix(1);
  }
  if (!t.empty() && t[0] == u'$') return ParseHexPattern(t.substr(1), neg, AValue);
  if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) return ParseHexPattern(t.substr(2), neg, AValue);
  // One sign has been taken above, so a second one, as in "--5", is refused here and not left to
  // the number parser.
  if (t.empty() || t[0] == u'+' || t[0] == u'-') return false;
  const auto v = zeq::ParseInt64(t);
  if (!v) return false;
  // The sign is applied in 64 bits before the range check, because the magnitude of -2147483648
  // does not fit in 32 bits.
  const int64_t s = neg ? -*v : *v;
  if (s < INT32_MIN || s > INT32_MAX) return false;
  AValue = int32_t(s);
  return true;
}

int32_t XmlStrToIntDef(std::u16string_view AText, int32_t ADefault) {
  const std::u16string_view t = zeq::TrimBlanks(AText);
  int32_t v = 0;
  if (!t.empty() && t[0] == u'#') return ParseHexPattern(t.substr(1), false, v) ? v : ADefault;
  return TryXmlStrToInt(t, v) ? v : ADefault;
}

bool TryXmlStrToFloat(std::u16string_view AText, double& AValue) {
  const auto v = zeq::ParseFloat(zeq::TrimBlanks(AText));
  if (!v) return false;
  AValue = *v;
  return true;
}

double XmlStrToFloat(std::u16string_view AText) {
  double v = 0;
  return TryXmlStrToFloat(AText, v) ? v : 0.0;
}

bool XmlStrToDateTime(std::u16string_view AText, zeq::TDateTime& AValue) {
  std::u16string rest(zeq::TrimBlanks(AText)), date;
  // The text serves as both source and remainder: date receives what stands before "T", and rest
  // keeps the time.
  SplitAtChar(u'T', rest, date);
  zeq::TDateTime d = 0, t = 0;
  if (!DatePart(date, d) || !TimePart(rest, t)) return false;
  AValue = zeq::CombineDateTime(d, t);
  return true;
}

zeq::TDateTime XmlStrToDateTimeLocale(std::u16string_view AText) {
  std::u16string text(zeq::TrimBlanks(AText));
  const size_t blank = text.find(u' ');
  // Only the first blank is replaced, and only when no "T" is present, so a text already in the
  // XML form passes unchanged.
  if (blank != std::u16string::npos && text.find(u'T') == std::u16string::npos) text[blank] = u'T';
  zeq::TDateTime v = 0;
  return XmlStrToDateTime(text, v) ? v : 0.0;
}

std::string Base64Decode(std::string_view AText) {
  static constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = int8_t(i);
    return t;
  }();
  std::string out;
  // Four characters give three bytes, and an incomplete last group adds at most two.
  out.reserve(AText.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int pending = 0;
  for (char ch : AText) {
    const int8_t v = kValues[static_cast<unsigned char>(ch)];
    if (v < 0) continue;
    acc = (acc << 6) | uint32_t(v);
    if (++pending == 4) {
      out.push_back(char((acc >> 16) & 0xFF));
      out.push_back(char((acc >> 8) & 0xFF));
      out.push_back(char(acc & 0xFF));
      acc = 0;
      pending = 0;
    }
  }
  // Three characters hold 18 bits, of which the low 2 are padding: "TWE=" gives "Ma". Two
  // characters hold 12 bits and give one byte; a single left-over character holds too few bits and
  // gives none.
  if (pending == 3) {
    out.push_back(char((acc >> 10) & 0xFF));
    out.push_back(char((acc >> 2) & 0xFF));
  } else if (pending == 2) {
    out.push_back(char((acc >> 4) & 0xFF));
  }
  return out;
}

std::u16string IntToXmlStr(int64_t AValue) { return zeq::FormatInt(AValue); }

std::u16string IntToXmlHex(int32_t AValue) { return zeq::FormatHex(uint32_t(AValue), 6); }

std::u16string IntToXmlHexDigits(int32_t AValue, int32_t ADigits) {
  // The digit count is held within 1 to 16 before it reaches the formatter.
  return zeq::FormatHex(uint32_t(AValue), ADigits < 1 ? 1 : (ADigits > 16 ? 16 : int(ADigits)));
}

std::u16string FloatToXmlStr(double AValue) { return zeq::FormatGeneral(AValue, 15); }

std::u16string FloatToXmlStrDigits(double AValue, int32_t ADecimals) { return zeq::FormatFixed(AValue, ADecimals); }

std::u16string DateTimeToXmlStr(zeq::TDateTime AValue) {
  // Fractions of a second are dropped, not rounded.
  zeq::TDateTimeParts p = zeq::DecodeDateTime(AValue);
  auto padded = [](int32_t v, size_t width) {
    std::u16string s = zeq::FormatInt(v);
    if (s.size() < width) s.insert(0, width - s.size(), u'0');
    return s;
  };
  auto two = [&](int32_t v) { return padded(v, 2); };
  // Years below 1000 are padded too, so the text reads back.
  return padded(p.Year, 4) + u"-" + two(p.Month) + u"-" + two(p.Day) + u"T" + two(p.Hour) + u":" +
         two(p.Minute) + u":" + two(p.Second) + u"Z";
}

void FoldWhitespace(std::u16string& AText) {
  std::u16string out;
  out.reserve(AText.size());
  bool inBreak = false;
  for (char16_t c : AText) {
    // A tab is dropped without ending the current break, so CR LF, tab, CR LF still folds to one
    // blank.
    if (c == u'\t') continue;
    if (c == u'\r' || c == u'\n') {
      if (!inBreak) out.push_back(u' ');
      inBreak = true;
      continue;
    }
    inBreak = false;
    out.push_back(c);
  }
  AText = std::move(out);
}

// The order of characters does not matter: "ab" and "ba" both give 195. Equal sums therefore do
// not prove equal texts, and a large sum wraps at 32 bits.
uint32_t ByteSumHash(std::u16string_view AText) {
  uint32_t sum = 0;
  for (char16_t c : AText) sum += uint32_t(c & 0xFF) + uint32_t(c >> 8);
  return sum;
}
