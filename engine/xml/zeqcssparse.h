// Inline CSS: the declaration list of a VML style attribute parsed into typed
// property items, and the getters the Word import reads them back with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/zeqcsstypes.h"

namespace zeq {
struct TCssClassified;
}

enum TZqCSSValType : uint8_t { acvtInteger, acvtFloat, acvtBoolean, acvtString, acvtStrings };

enum TZqCSSUnit : uint8_t {
  zqcuNone, zqcuPercent, zqcuIN, zqcuCM, zqcuMM, zqcuEM, zqcuEX,
  zqcuPT, zqcuPica, zqcuPX, zqcuColorName, zqcuRGB, zqcuRGBPercent, zqcuHex,
};

// One stored value. Numbers keep double precision so that integers above
// 2^24 (z-index) come back unchanged.
struct TZqCSSPropValue {
  TZqCSSProp MultiId = zqcpNONE;  // shorthand the value came from, zqcpNONE for a plain declaration
  TZqCSSProp PropId = zqcpNONE;
  TZqCSSValType ValType = acvtInteger;
  // The keyword, or the class: zqcvCOLOR, zqcvLENGTH, zqcvPERCENT,
  // zqcvDEFAULTVAL (plain number or text), zqcvINTEGER, zqcvFLOAT; a colour
  // of "transparent" is stored as zqcvNONE (no fill).
  TZqCSSValue ValUnit = zqcvDEFAULTVAL;
  TZqCSSUnit SubUnit = zqcuNone;
  int32_t ValInt = 0;
  double ValFloat = 0;
  bool ValBool = false;
  std::u16string ValStr;

  // The number whatever kind holds it (0 for texts).
  double Number() const;
};

struct TZqCSSPropSize {
  TZqCSSUnit Unit_ = zqcuNone;
  double Value = 0;
};

class TZqCSSProperties {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  const TZqCSSPropValue& Items(int32_t AIndex) const { return FItems.at(size_t(AIndex)); }
  void Clear() { FItems.clear(); }
  // First item of the property; nullptr when there is none.
  const TZqCSSPropValue* Find(TZqCSSProp AProp) const;

  void AddInteger(TZqCSSProp AMulti, TZqCSSProp AProp, int32_t AValue, TZqCSSValue AValUnit);
  void AddColor(TZqCSSProp AMulti, TZqCSSProp AProp, uint32_t AColor);
  void AddBoolean(TZqCSSProp AMulti, TZqCSSProp AProp, bool AValue, TZqCSSValue AValUnit);
  void AddFloat(TZqCSSProp AMulti, TZqCSSProp AProp, double AValue, TZqCSSValue AValUnit, TZqCSSUnit ASubUnit);
  void AddString(TZqCSSProp AMulti, TZqCSSProp AProp, std::u16string_view AText);
  void AddStrings(TZqCSSProp AMulti, TZqCSSProp AProp, std::u16string_view AText);
  void UpdateFloat(TZqCSSProp AProp, double AValue);
  void UpdateInt(TZqCSSProp AProp, int32_t AValue);

  TZqCSSPropSize Width() const { return Size(zqcpWIDTH); }
  TZqCSSPropSize Height() const { return Size(zqcpHEIGHT); }
  TZqCSSPropSize MarginLeft() const { return Size(zqcpMARGIN_LEFT); }
  TZqCSSPropSize MarginTop() const { return Size(zqcpMARGIN_TOP); }
  TZqCSSPropSize MarginRight() const { return Size(zqcpMARGIN_RIGHT); }
  TZqCSSPropSize MarginBottom() const { return Size(zqcpMARGIN_BOTTOM); }

  // Keyword of the property's item, zqcvNONE when there is none.
  TZqCSSValue Keyword(TZqCSSProp AProp) const;
  TZqCSSValue Position() const { return Keyword(zqcpPOSITION); }
  TZqCSSValue MsoPositionHorizontal() const { return Keyword(zqcpMSO_POSITION_HORIZONTAL); }
  TZqCSSValue MsoPositionHorizontalRelative() const { return Keyword(zqcpMSO_POSITION_HORIZONTAL_RELATIVE); }
  TZqCSSValue MsoPositionVertical() const { return Keyword(zqcpMSO_POSITION_VERTICAL); }
  TZqCSSValue MsoPositionVerticalRelative() const { return Keyword(zqcpMSO_POSITION_VERTICAL_RELATIVE); }
  TZqCSSValue MsoWidthRelative() const { return Keyword(zqcpMSO_WIDTH_RELATIVE); }
  TZqCSSValue MsoHeightRelative() const { return Keyword(zqcpMSO_HEIGHT_RELATIVE); }
  TZqCSSValue MsoWrapStyle() const { return Keyword(zqcpMSO_WRAP_STYLE); }
  TZqCSSValue VTextAnchor() const { return Keyword(zqcpV_TEXT_ANCHOR); }

  int32_t ZIndex() const;
  double MsoRotation() const;
  double MsoLeftPercent() const { return Percent(zqcpMSO_LEFT_PERCENT); }
  double MsoTopPercent() const { return Percent(zqcpMSO_TOP_PERCENT); }
  double MsoWidthPercent() const { return Percent(zqcpMSO_WIDTH_PERCENT); }
  double MsoHeightPercent() const { return Percent(zqcpMSO_HEIGHT_PERCENT); }

  // One line per item, two blanks per indent level.
  void DEBUG_Dump(int32_t AIndent, std::vector<std::u16string>& ALines) const;

 private:
  TZqCSSPropValue& Append(TZqCSSProp AMulti, TZqCSSProp AProp, TZqCSSValType AType, TZqCSSValue AUnit);
  TZqCSSPropSize Size(TZqCSSProp AProp) const;
  int64_t WholeNumber(TZqCSSProp AProp) const;
  double Percent(TZqCSSProp AProp) const;

  std::vector<TZqCSSPropValue> FItems;
};

class TZqCSSSelector {
 public:
  // With a property list of its own.
  explicit TZqCSSSelector(std::u16string_view AName);
  // Sharing AProps, which must outlive the selector.
  TZqCSSSelector(std::u16string_view AName, TZqCSSProperties* AProps);

  TZqCSSProperties& Props() { return *FProps; }
  const TZqCSSProperties& Props() const { return *FProps; }
  const std::u16string& Name() const { return FName; }
  TZqCSSPropType PropType() const { return FPropType; }
  void SetPropType(TZqCSSPropType AType) { FPropType = AType; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t ATag) { FTag = ATag; }

 private:
  std::unique_ptr<TZqCSSProperties> FOwnedProps;
  TZqCSSProperties* FProps;  // FOwnedProps, or a list shared with another selector
  TZqCSSPropType FPropType = zqcptUNKNOWN;
  std::u16string FName;
  int32_t FTag = 0;
};

class TZqCSSParser {
 public:
  TZqCSSParser() = default;

  void Clear() { FCurrSel.reset(); }
  void ClearError() { FError = false; }
  bool Error() const { return FError; }
  // Not owned; receives the text of each reported error when set.
  void SetErrorList(std::vector<std::u16string>* AList) { FErrorList = AList; }

  // Parses a declaration list into a new selector "inline".
  void ParseInline(std::u16string_view AText);
  // The selector filled last; the caller takes it over.
  std::unique_ptr<TZqCSSSelector> TakeSelector() { return std::move(FCurrSel); }
  TZqCSSSelector* CurrentSelector() const { return FCurrSel.get(); }

 private:
  void ParseDeclarations(std::u16string_view AText);
  void ParseValue(TZqCSSProp AProp, std::u16string_view AValue);
  void ParseMulti(TZqCSSProp AProp, std::u16string_view AValue);
  void ParseBackground(std::u16string_view AValue);
  void ParseFont(std::u16string_view AValue);
  void Store(TZqCSSProp AMulti, TZqCSSProp AProp, const zeq::TCssClassified& AValue);
  void ReportError(std::u16string AText);

  std::unique_ptr<TZqCSSSelector> FCurrSel;
  bool FError = false;
  std::vector<std::u16string>* FErrorList = nullptr;
};

// The declarations of a style attribute; never nil. Parse errors are dropped.
std::unique_ptr<TZqCSSSelector> ParseInlineStyle(std::u16string_view AText);

// Points of a size: in x 72, cm / 2.54 x 72, mm / 25.4 x 72, ex x 2, pc x 12;
// any other unit gives the number unchanged.
double CssValueToPoints(const TZqCSSPropSize& ASize);
// As CssValueToPoints; em and px use the given reference sizes.
double CssLengthToPoints(TZqCSSUnit AUnit, double APixelsPerInch, double AEmSize, double AValue);
