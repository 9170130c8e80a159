#include "schema/drawing/dmlvalues.h"

#include <cmath>
#include <optional>

#include "base/zeqcore.h"
#include "base/zequtils.h"
#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQDrawingCommon {

namespace {

std::optional<int64_t> Int64Of(std::u16string_view AText) { return zeq::ParseInt64(zeq::TrimBlanks(AText)); }

bool InRange(std::optional<int64_t> AValue, int64_t AMin, int64_t AMax) {
  return AValue && *AValue >= AMin && *AValue <= AMax;
}

bool Read32(std::u16string_view AText, int32_t& AValue, int64_t AMin, int64_t AMax) {
  std::optional<int64_t> v = Int64Of(AText);
  if (!InRange(v, AMin, AMax)) return false;
  AValue = int32_t(*v);
  return true;
}

// A decimal number with an optional fraction ("2.5"), for universal measures
// and percentages with a sign; nothing else in the text.
std::optional<double> DecimalOf(std::u16string_view AText) {
  if (AText.empty() || AText.size() > 40) return std::nullopt;
  size_t i = 0;
  if (AText[0] == u'-' || AText[0] == u'+') ++i;
  bool digits = false, dot = false;
  for (size_t k = i; k < AText.size(); ++k) {
    char16_t c = AText[k];
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && !dot)
      dot = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return StrToFloatDot(AText, 0);
}

// EMU of a number with a unit; nullopt without a known unit.
std::optional<double> MeasureOf(std::u16string_view AText) {
  struct TUnit {
    std::u16string_view Name;
    double Emu;
  };
  static constexpr TUnit kUnits[] = {{u"mm", 36000}, {u"cm", 360000}, {u"in", 914400},
                                     {u"pt", 12700}, {u"pc", 152400}, {u"pi", 152400}};
  if (AText.size() < 3) return std::nullopt;
  std::u16string_view unit = AText.substr(AText.size() - 2);
  for (const TUnit& u : kUnits)
    if (unit == u.Name) {
      std::optional<double> n = DecimalOf(AText.substr(0, AText.size() - 2));
      if (!n) return std::nullopt;
      return *n * u.Emu;
    }
  return std::nullopt;
}

std::optional<int64_t> CoordinateOf(std::u16string_view AText) {
  std::u16string_view text = zeq::TrimBlanks(AText);
  if (std::optional<int64_t> v = zeq::ParseInt64(text)) return v;
  std::optional<double> emu = MeasureOf(text);
  if (!emu || !std::isfinite(*emu) || std::fabs(*emu) > 9.0e15) return std::nullopt;
  return int64_t(std::llround(*emu));
}

std::optional<int64_t> PercentageOf(std::u16string_view AText) {
  std::u16string_view text = zeq::TrimBlanks(AText);
  if (!text.empty() && text.back() == u'%') {
    std::optional<double> n = DecimalOf(text.substr(0, text.size() - 1));
    if (!n || std::fabs(*n) > 2.0e6) return std::nullopt;
    return int64_t(std::llround(*n * 1000));
  }
  return zeq::ParseInt64(text);
}

// A guide name is a token (built-in names such as "3cd4" start with a digit);
// a number out of range is no name.
bool IsGuideName(std::u16string_view AText) {
  if (AText.empty() || AText.size() > 256 || zeq::ParseInt64(AText)) return false;
  for (char16_t c : AText)
    if (c <= u' ') return false;
  if (AText[0] == u'-' || AText[0] == u'+') return false;
  return true;
}

bool ReadPercent(std::u16string_view AText, int32_t& AValue, int64_t AMin, int64_t AMax) {
  std::optional<int64_t> v = PercentageOf(AText);
  if (!InRange(v, AMin, AMax)) return false;
  AValue = int32_t(*v);
  return true;
}

}  // namespace

bool ReadInt(std::u16string_view AText, int32_t& AValue) { return Read32(AText, AValue, INT32_MIN, INT32_MAX); }

bool ReadLong(std::u16string_view AText, int64_t& AValue) {
  std::optional<int64_t> v = Int64Of(AText);
  if (!v || *v == kUnsetLong) return false;
  AValue = *v;
  return true;
}

bool ReadBool(std::u16string_view AText, uint8_t& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  if (zeq::SameTextAscii(t, u"true") || t == u"1" || zeq::SameTextAscii(t, u"t")) {
    AValue = 1;
    return true;
  }
  if (zeq::SameTextAscii(t, u"false") || t == u"0" || zeq::SameTextAscii(t, u"f")) {
    AValue = 0;
    return true;
  }
  return false;
}

bool ReadHexRGB(std::u16string_view AText, int32_t& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  if (t.size() != 6) return false;
  std::optional<uint32_t> v = zeq::ParseHex32(t);
  if (!v) return false;
  AValue = int32_t(*v);
  return true;
}

bool ReadCoordinate(std::u16string_view AText, int64_t& AValue) {
  std::optional<int64_t> v = CoordinateOf(AText);
  if (!InRange(v, kMinCoordinate, kMaxCoordinate)) return false;
  AValue = *v;
  return true;
}

bool ReadCoordinate32(std::u16string_view AText, int32_t& AValue) {
  std::optional<int64_t> v = CoordinateOf(AText);
  if (!InRange(v, INT32_MIN, INT32_MAX)) return false;
  AValue = int32_t(*v);
  return true;
}

bool ReadPositiveCoordinate(std::u16string_view AText, int64_t& AValue) {
  std::optional<int64_t> v = CoordinateOf(AText);
  if (!InRange(v, 0, kMaxCoordinate)) return false;
  AValue = *v;
  return true;
}

bool ReadPositiveCoordinate32(std::u16string_view AText, int32_t& AValue) {
  std::optional<int64_t> v = CoordinateOf(AText);
  if (!InRange(v, 0, INT32_MAX)) return false;
  AValue = int32_t(*v);
  return true;
}

bool ReadAngle(std::u16string_view AText, int32_t& AValue) { return Read32(AText, AValue, INT32_MIN, INT32_MAX); }
bool ReadFixedAngle(std::u16string_view AText, int32_t& AValue) { return Read32(AText, AValue, -5400000, 5400000); }
bool ReadPositiveFixedAngle(std::u16string_view AText, int32_t& AValue) {
  return Read32(AText, AValue, 0, 21600000 - 1);
}

bool ReadPercentage(std::u16string_view AText, int32_t& AValue) {
  return ReadPercent(AText, AValue, INT32_MIN, INT32_MAX);
}
bool ReadPositivePercentage(std::u16string_view AText, int32_t& AValue) {
  return ReadPercent(AText, AValue, 0, INT32_MAX);
}
bool ReadFixedPercentage(std::u16string_view AText, int32_t& AValue) {
  return ReadPercent(AText, AValue, -100000, 100000);
}
bool ReadPositiveFixedPercentage(std::u16string_view AText, int32_t& AValue) {
  return ReadPercent(AText, AValue, 0, 100000);
}

bool ParseAdjCoordinate(std::u16string_view AText, TST_AdjCoordinate& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  if (t.empty()) return false;
  if (std::optional<int64_t> v = CoordinateOf(t)) {
    if (!InRange(v, kMinCoordinate, kMaxCoordinate)) return false;
    AValue.nVal = 0;
    AValue.Val1 = *v;
    AValue.Val2.clear();
    return true;
  }
  if (!IsGuideName(t)) return false;
  AValue.nVal = 1;
  AValue.Val2.assign(t);
  return true;
}

bool ParseAdjAngle(std::u16string_view AText, TST_AdjAngle& AValue) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  if (t.empty()) return false;
  if (std::optional<int64_t> v = zeq::ParseInt64(t)) {
    if (!InRange(v, INT32_MIN, INT32_MAX)) return false;
    AValue.nVal = 0;
    AValue.Val1 = int32_t(*v);
    AValue.Val2.clear();
    return true;
  }
  if (!IsGuideName(t)) return false;
  AValue.nVal = 1;
  AValue.Val2.assign(t);
  return true;
}

std::u16string FormatAdjCoordinate(const TST_AdjCoordinate& AValue) {
  if (AValue.nVal == 0) return zeq::Widen(std::to_string(AValue.Val1));
  if (AValue.nVal == 1) return AValue.Val2;
  return {};
}

std::u16string FormatAdjAngle(const TST_AdjAngle& AValue) {
  if (AValue.nVal == 0) return zeq::Widen(std::to_string(AValue.Val1));
  if (AValue.nVal == 1) return AValue.Val2;
  return {};
}

int32_t FindDrawingMLEnum(TEnumKind AKind, std::u16string_view AValue) {
  size_t k = size_t(AKind);
  if (k >= kEnumInfos.size()) return -1;
  uint32_t ordinal = 0;
  if (!qmtZEQDOCX::ReadEnumIndex(AValue, kEnumInfos[k].Values, ordinal)) return -1;
  return int32_t(ordinal);
}

std::u16string DrawingMLEnumName(TEnumKind AKind, int32_t AOrdinal) {
  size_t k = size_t(AKind);
  if (k >= kEnumInfos.size() || AOrdinal < 0 || size_t(AOrdinal) >= kEnumInfos[k].Values.size()) return {};
  std::u16string name(kEnumInfos[k].Prefix);
  std::u16string_view v = kEnumInfos[k].Values[size_t(AOrdinal)];
  name += v;
  name[kEnumInfos[k].Prefix.size()] = zeq::AsciiUpper(name[kEnumInfos[k].Prefix.size()]);
  return name;
}

void BeginGeometry(qmtZEQCommon::TQMTDocBase* AOwner) {
  if (AOwner) AOwner->GeometryItems().Object = 0;
}

bool TakeGeometryItem(qmtZEQCommon::TQMTDocBase* AOwner, uint32_t AGeometryCap) {
  if (!AOwner) return true;
  qmtZEQCommon::TQMTDocBase::TItemCount& n = AOwner->GeometryItems();
  if (n.Part >= zeq::Limits::MaxGeometryItems || (AGeometryCap && n.Object >= AGeometryCap)) return false;
  ++n.Part;
  if (AGeometryCap) ++n.Object;
  return true;
}

}  // namespace qmtZEQDrawingCommon
