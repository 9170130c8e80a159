// Conversions between XML attribute/element texts and values, independent of
// the locale, and the string helpers the XML layer shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/zeqcore.h"
#include "base/zequtils.h"

// ---- text to value ---------------------------------------------------------------
// Values are taken with their surrounding XML blanks removed (XML Schema
// collapses them for booleans and numbers).

// "true", "1", "t", "on" give true; "false", "0", "f", "off" give false
// (ignoring case); anything else raises "Invalid boolean value \"<text>\"".
bool XmlStrToBool(std::u16string_view AText);
// The same texts; false and AValue untouched for any other.
bool TryXmlStrToBool(std::u16string_view AText, bool& AValue);
// A signed 32-bit decimal integer, or hexadecimal after "$" (also "0x"); a
// hexadecimal value up to FFFFFFFF is taken as its 32-bit pattern.
bool TryXmlStrToInt(std::u16string_view AText, int32_t& AValue);
// As TryXmlStrToInt; a leading "#" means hexadecimal (colours). ADefault when
// the text does not parse.
int32_t XmlStrToIntDef(std::u16string_view AText, int32_t ADefault);
// "." is the decimal separator; 0 when the text does not parse.
double XmlStrToFloat(std::u16string_view AText);
bool TryXmlStrToFloat(std::u16string_view AText, double& AValue);
// "yyyy-mm-dd" optionally followed by "Thh:mm:ss" (anything after the seconds
// ignored, no time-zone conversion); false unless date and time are valid.
bool XmlStrToDateTime(std::u16string_view AText, zeq::TDateTime& AValue);
// The date-times of tracked changes and comments: the XML form above, or the
// same with a blank in place of "T"; 0 when the text does not convert.
zeq::TDateTime XmlStrToDateTimeLocale(std::u16string_view AText);
// Standard alphabet; bytes outside it (blanks, line breaks, "=") are skipped.
std::string Base64Decode(std::string_view AText);

// ---- value to text ---------------------------------------------------------------

std::u16string IntToXmlStr(int64_t AValue);
// Upper-case hexadecimal of the 32-bit pattern, at least 6 digits / at least
// ADigits. The element classes write a hexadecimal attribute at its schema
// type's length (8 digits for ST_LongHexNumber, 4 for ST_ShortHexNumber, 2 for
// ST_UcharHexNumber), never through the six-digit form, which the schema
// rejects for all three.
std::u16string IntToXmlHex(int32_t AValue);
std::u16string IntToXmlHexDigits(int32_t AValue, int32_t ADigits);
// General form, at most 15 significant digits, "." separator.
std::u16string FloatToXmlStr(double AValue);
// Fixed form with ADecimals decimals, "." separator, never grouped.
std::u16string FloatToXmlStrDigits(double AValue, int32_t ADecimals);
// "yyyy-mm-ddThh:mm:ssZ" of the value as it stands (no time-zone conversion).
std::u16string DateTimeToXmlStr(zeq::TDateTime AValue);
inline std::u16string BoolToXmlStr(bool AValue) { return AValue ? u"1" : u"0"; }

// ---- strings ---------------------------------------------------------------------

inline int32_t CharPosFirst(char16_t C, std::u16string_view AText) { return PosOfChar(C, AText); }
inline int32_t CharPosLast(char16_t C, std::u16string_view AText) { return LastPosOfChar(C, AText); }
// SplitAtChar: declared with the model utilities.
// Removes every tab and turns each run of CR/LF into one blank.
void FoldWhitespace(std::u16string& AText);
// Sum of the bytes of the UTF-16 code units (the character codes below 256).
uint32_t ByteSumHash(std::u16string_view AText);
