/*
 * Converts the text of VML attributes into field values and decides what happens to attributes
 * that no field took. The readers share one contract: true with the value set, or false with the
 * field untouched. FindAttribute turns that answer into Taken or Bad, and KeepUntaken acts on the
 * result. VmlLengthToPoints stands apart: it reports no failure and falls back to the caller's
 * default.
 */
#include "schema/vml/vmlbase.h"

#include "base/zeqcore.h"

namespace qmtZEQVML {

void KeepUntaken(qmtZEQDOCX::TQMTBase& AObject, std::u16string_view AName, std::u16string_view AValue,
                 TAttrResult AResult, bool AQuiet) {
  if (AResult == TAttrResult::Taken) return;
  // AQuiet silences unknown names only. A Bad value is still reported and kept below.
  if (AResult == TAttrResult::Unknown && AQuiet) return;
  if (AResult == TAttrResult::Bad)
    qmtZEQDOCX::ReportBadValue(AObject.Owner(), AName, AValue);
  else
    qmtZEQDOCX::ReportUnknownAttribute(AObject.Owner(), AName);
  qmtZEQDOCX::KeepAsRead(AObject, AName, AValue);
}

bool ReadText(std::u16string_view AText, std::u16string& AValue) {
  AValue.assign(AText);
  return true;
}

bool ReadBool(std::u16string_view AText, bool& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  if (zeq::SameTextAscii(t, u"true") || t == u"1" || zeq::SameTextAscii(t, u"t")) {
    AValue = true;
    return true;
  }
  if (zeq::SameTextAscii(t, u"false") || t == u"0" || zeq::SameTextAscii(t, u"f")) {
    AValue = false;
    return true;
  }
  return false;
}

bool ReadLenientBool(std::u16string_view AText, bool& AValue) {
  bool v = false;
  // ReadBool leaves v false when the text does not convert, so "maybe" and "f" both store false,
  // and the field is overwritten in either case.
  AValue = ReadBool(AText, v) && v;
  return true;
}

bool ReadInt(std::u16string_view AText, int32_t& AValue) {
  std::optional<int32_t> v = zeq::ParseInt32(zeq::TrimBlanks(AText));
  if (!v) return false;
  AValue = *v;
  return true;
}

bool ReadNumber(std::u16string_view AText, double& AValue) {
  std::optional<double> v = zeq::ParseFloat(zeq::TrimBlanks(AText));
  if (!v) return false;
  AValue = *v;
  return true;
}

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

double VmlLengthToPoints(std::u16string_view AText, double ADefault) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  size_t p = 0;
  if (p < t.size() && (t[p] == u'-' || t[p] == u'+')) ++p;
  // Counts the digits on both sides of the point, so ".5" and "5." pass while "-" or "." alone
  // gives ADefault.
  size_t digits = 0;
  while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  if (p < t.size() && t[p] == u'.') {
    ++p;
    while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  }
  if (digits == 0) return ADefault;
  // An exponent only when digits follow it: "2em" is 2 and the unit em.
  if (p < t.size() && (t[p] == u'e' || t[p] == u'E')) {
    // q looks ahead and p follows only once a digit is found, so "3e+" keeps "e+" as its unit.
    size_t q = p + 1;
    if (q < t.size() && (t[q] == u'-' || t[q] == u'+')) ++q;
    if (q < t.size() && IsDigit(t[q])) {
      while (q < t.size() && IsDigit(t[q])) ++q;
      p = q;
    }
  }
  std::optional<double> number = zeq::ParseFloat(t.substr(0, p));
  if (!number || !std::isfinite(*number)) return ADefault;
  std::u16string_view unit = zeq::TrimBlanks(t.substr(p));
  // An inch is 914400 EMU or 72 points, hence 12700 to the point: "12700" gives 1, "1.5in" gives
  // 108.
  double factor = 1.0 / 12700.0;  // English Metric Units: none, emu and any other unit
  if (zeq::SameTextAscii(unit, u"pt")) factor = 1.0;
  else if (zeq::SameTextAscii(unit, u"px")) factor = 0.75;
  else if (zeq::SameTextAscii(unit, u"in")) factor = 72.0;
  else if (zeq::SameTextAscii(unit, u"cm")) factor = 72.0 / 2.54;
  else if (zeq::SameTextAscii(unit, u"mm")) factor = 72.0 / 25.4;
  else if (zeq::SameTextAscii(unit, u"pc")) factor = 12.0;
  return *number * factor;
}

}  // namespace qmtZEQVML
