// Value conversions of the DrawingML element classes (unit
// qmtZEQDrawingCommon): each gives false, and leaves AValue as it was, when
// the text does not convert or lies outside its type's range, so the
// attribute is reported and stays unset. Numbers are read as 64-bit first,
// so a value past 32 bits is refused, never wrapped.
//
// Adjustable coordinates and angles (ParseAdjCoordinate, ParseAdjAngle) read
// a decimal number as a number and any other token as a guide name: "$1A" is
// the guide named "$1A", not the hexadecimal 26. The schema's type is the
// union of ST_Coordinate (decimal only) and ST_GeomGuideName (any token), so
// reading "$" as hexadecimal would give a guide's name another meaning and
// write it back as another value.
//
// Enumerations: there is no process-wide name registry filled at start-up
// (DrawingMLEnumNames, RegisterDrawingMLEnumNames). The generated kEnumInfos
// (dmlenums.gen.h) hold each enumeration's prefix and schema values, made
// from the schemas; FindDrawingMLEnum looks a value up in its own
// enumeration (so a value of another enumeration with the same prefix never
// matches) and DrawingMLEnumName gives an ordinal's registry name
// ("stscvBg1").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schema/drawing/dmlenums.gen.h"

namespace qmtZEQCommon {
class TQMTDocBase;
}

namespace qmtZEQDrawingCommon {

inline constexpr int64_t kUnsetLong = INT64_MIN;
inline constexpr uint8_t kUnsetBool = 2;
// ST_Coordinate: EMU of a 2-D position.
inline constexpr int64_t kMaxCoordinate = 27273042316900;
inline constexpr int64_t kMinCoordinate = -27273042329600;

bool ReadInt(std::u16string_view AText, int32_t& AValue);
bool ReadLong(std::u16string_view AText, int64_t& AValue);
// xsd:boolean ("true", "false", "1", "0", any ASCII case) and "t", "f": 1 or 0.
bool ReadBool(std::u16string_view AText, uint8_t& AValue);
// Six hexadecimal digits RRGGBB: 0x00RRGGBB.
bool ReadHexRGB(std::u16string_view AText, int32_t& AValue);
// EMU, or a number with a unit (mm, cm, in, pt, pc, pi) turned into EMU.
bool ReadCoordinate(std::u16string_view AText, int64_t& AValue);
bool ReadCoordinate32(std::u16string_view AText, int32_t& AValue);
bool ReadPositiveCoordinate(std::u16string_view AText, int64_t& AValue);
bool ReadPositiveCoordinate32(std::u16string_view AText, int32_t& AValue);
// 60000ths of a degree: any 32-bit angle; -90..90 degrees; 0..360 (exclusive).
bool ReadAngle(std::u16string_view AText, int32_t& AValue);
bool ReadFixedAngle(std::u16string_view AText, int32_t& AValue);
bool ReadPositiveFixedAngle(std::u16string_view AText, int32_t& AValue);
// 1000ths of a percent, written as an integer ("50000") or with a percent
// sign ("50%"); any 32-bit value; >= 0; -100..100 %; 0..100 %.
bool ReadPercentage(std::u16string_view AText, int32_t& AValue);
bool ReadPositivePercentage(std::u16string_view AText, int32_t& AValue);
bool ReadFixedPercentage(std::u16string_view AText, int32_t& AValue);
bool ReadPositiveFixedPercentage(std::u16string_view AText, int32_t& AValue);

// A coordinate or angle of a geometry: a number (nVal 0, Val1) or the name
// of a guide (nVal 1, Val2); nVal -1 while unset.
struct TST_AdjCoordinate {
  std::u16string Val2;
  int32_t nVal = -1;
  int64_t Val1 = 0;
};
struct TST_AdjAngle {
  std::u16string Val2;
  int32_t nVal = -1;
  int32_t Val1 = 0;
};
bool ParseAdjCoordinate(std::u16string_view AText, TST_AdjCoordinate& AValue);
bool ParseAdjAngle(std::u16string_view AText, TST_AdjAngle& AValue);
std::u16string FormatAdjCoordinate(const TST_AdjCoordinate& AValue);
std::u16string FormatAdjAngle(const TST_AdjAngle& AValue);

// The ordinal of AValue in one enumeration (ASCII case ignored); -1 when the
// enumeration has no such value. A value of another enumeration never
// matches, whatever the two prefixes.
int32_t FindDrawingMLEnum(TEnumKind AKind, std::u16string_view AValue);
// The registry name of an ordinal: prefix and value, the value's first letter
// upper-cased ("stscvBg1"); empty outside the enumeration.
std::u16string DrawingMLEnumName(TEnumKind AKind, int32_t AOrdinal);

// A custom geometry of AOwner's part starts: its items count from 0.
void BeginGeometry(qmtZEQCommon::TQMTDocBase* AOwner);
// Counts one item of a geometry against AGeometryCap for the custom geometry
// being read (0: none) and zeq::Limits::MaxGeometryItems for the part; false
// past either, when the item is reported and skipped. Without an owner
// nothing is counted.
bool TakeGeometryItem(qmtZEQCommon::TQMTDocBase* AOwner, uint32_t AGeometryCap);

}  // namespace qmtZEQDrawingCommon
