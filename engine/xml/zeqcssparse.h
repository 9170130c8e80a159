// Inline CSS: the declaration list of a VML style attribute parsed into typed
// property items, and the getters the Word import reads them back with.
// Style sheets (Parse, LoadFromFile, LoadFromStream) fill a TZqCSS
// container (xml/zeqcsssheet.h) with selectors sharing each rule's items.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/zeqcsstypes.h"

class TZEQStream;
class TZqCSS;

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

// Kinds of a compound selector: "p", "#id", ".class", "p.class", "p#id".
enum TZqCSSSelectorType : uint8_t { acstElement, acstId, acstClass, acstElementClass, acstElementId };
// " ", ">", "+", "~".
enum TZqCSSCombinatorType : uint8_t { acctDescendant, acctChild, acctAdjSibling, acctSibling };
// In the order of the names the sheet parser looks them up by (CssPseudoName).
enum TZqCSSPseudoType : uint8_t {
  acptNone, acptActive, acptChecked, acptDisabled, acptEmpty, acptEnabled, acptFirstChild,
  acptFirstOfType, acptFocus, acptHover, acptInRange, acptInvalid, acptLang, acptLastChild,
  acptLastOfType, acptLink, acptNthChild, acptNthLastChild, acptNthLastOfType, acptNthOfType,
  acptOnlyOfType, acptOnlyChild, acptOptional, acptOutOfRange, acptReadOnly, acptRequired,
  acptRoot, acptTarget, acptValid, acptVisited, acptFirstLetter, acptFirstLine, acptBefore, acptAfter,
};
inline constexpr int kCssPseudoCount = acptAfter + 1;
// "none", "active", ... "after"; the lower-cased name's type, or -1.
std::u16string_view CssPseudoName(TZqCSSPseudoType AType);
int32_t FindCssPseudo(std::u16string_view AName);

// One compound part left of a selector's subject, with the combinator that
// joins it to what follows; Parent is the next part up (to the left).
class TZqCSSCombinator {
 public:
  // ' ', '>', '+' or '~'; any other character is a descendant.
  explicit TZqCSSCombinator(char16_t AChar);
  ~TZqCSSCombinator();
  TZqCSSCombinator(const TZqCSSCombinator&) = delete;
  TZqCSSCombinator& operator=(const TZqCSSCombinator&) = delete;

  TZqCSSCombinator* Parent() const { return FParent.get(); }
  TZqCSSCombinatorType Type_() const { return FType; }
  TZqCSSSelectorType SelType() const { return FSelType; }
  // The id or class without "#"/"." or the element name.
  const std::u16string& Name() const { return FName; }
  // Index of the element in the HTML element names, -1 for none.
  int32_t Tag() const { return FTag; }
  void SetPart(TZqCSSSelectorType ASelType, std::u16string_view AName, int32_t ATag);
  // Adds the next combinator up the chain (above the topmost one) and returns it.
  TZqCSSCombinator* AddParent(char16_t AChar);

 private:
  std::unique_ptr<TZqCSSCombinator> FParent;
  TZqCSSCombinatorType FType;
  TZqCSSSelectorType FSelType = acstElement;
  std::u16string FName;
  int32_t FTag = -1;
};

class TZqCSSSelector {
 public:
  // With a property list of its own.
  explicit TZqCSSSelector(std::u16string_view AName);
  // Sharing AProps, which must outlive the selector; a list of its own when nil.
  TZqCSSSelector(std::u16string_view AName, TZqCSSProperties* AProps);
  ~TZqCSSSelector();
  TZqCSSSelector(const TZqCSSSelector&) = delete;
  TZqCSSSelector& operator=(const TZqCSSSelector&) = delete;

  TZqCSSProperties& Props() { return *FProps; }
  const TZqCSSProperties& Props() const { return *FProps; }
  const std::u16string& Name() const { return FName; }
  TZqCSSPropType PropType() const { return FPropType; }
  void SetPropType(TZqCSSPropType AType) { FPropType = AType; }
  // Index of the subject's element in the HTML element names, -1 for none.
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t ATag) { FTag = ATag; }
  bool OwnsProps() const { return FOwnedProps != nullptr; }
  TZqCSSCombinator* Combinator() const { return FCombinator.get(); }
  TZqCSSPseudoType Pseudo() const { return FPseudo; }
  void SetPseudo(TZqCSSPseudoType APseudo, std::u16string_view AArgument);
  const std::u16string& Argument() const { return FArgument; }
  TZqCSSSelector* Linked() const { return FLinked.get(); }

  // Replaces the combinator by a new one made from AChar and returns it.
  TZqCSSCombinator* AddCombinator(char16_t AChar);
  // Appends to the end of the Linked chain a selector of this name sharing
  // APropsOf's properties (its own list when nil) and returns it.
  TZqCSSSelector* AddLinked(TZqCSSSelector* APropsOf);
  // How many items from AIndex on came from AMulti and are, in order, the
  // properties of AProps; stops at the first mismatch.
  int32_t NextPropsAre(TZqCSSProp AMulti, int32_t AIndex, std::span<const TZqCSSProp> AProps) const;
  // "Name: " and the selector as written, then its items, for each selector
  // of the Linked chain.
  void DEBUG_Dump(std::vector<std::u16string>& ALines) const;

 private:
  std::unique_ptr<TZqCSSProperties> FOwnedProps;
  TZqCSSProperties* FProps;  // FOwnedProps, or a list shared with another selector
  TZqCSSPropType FPropType = zqcptUNKNOWN;
  std::u16string FName;
  int32_t FTag = -1;
  std::unique_ptr<TZqCSSCombinator> FCombinator;
  TZqCSSPseudoType FPseudo = acptNone;
  std::u16string FArgument;
  std::unique_ptr<TZqCSSSelector> FLinked;
  TZqCSSSelector* FLastLinked = this;  // end of the Linked chain (kept by its head)
};

class TZqCSSParser {
 public:
  // ACSS receives the selectors of style sheets; not owned, may be nil
  // (inline parsing only).
  explicit TZqCSSParser(TZqCSS* ACSS = nullptr) : FCSS(ACSS) {}

  void Clear() {
    FInline.reset();
    FCurrSel = nullptr;
  }
  void ClearError() { FError = false; }
  bool Error() const { return FError; }
  // Not owned; receives the text of each reported error when set.
  std::vector<std::u16string>* ErrorList() const { return FErrorList; }
  void SetErrorList(std::vector<std::u16string>* AList) { FErrorList = AList; }

  // Parses a declaration list into a new selector "inline".
  void ParseInline(std::u16string_view AText);
  // The inline selector filled last; the caller takes it over.
  std::unique_ptr<TZqCSSSelector> TakeSelector() {
    FCurrSel = nullptr;
    return std::move(FInline);
  }
  TZqCSSSelector* CurrentSelector() const { return FCurrSel; }

  // A style sheet into the container (nothing without one). Comments
  // ("/*" to the next "*/") are removed, rules end at "}", selector groups
  // are cut at ","; a selector with an attribute part or an unknown
  // pseudo-class is skipped. Nothing raises.
  void Parse(std::u16string_view AText);
  // The whole stream, from its start whatever its position, read until it
  // ends (whatever each read gives and the stream's Size claims), as 8-bit
  // text in the ANSI code page (zeq::FromAnsi); more than
  // Limits::MaxPartSize bytes raise "CSS style sheet too large".
  void LoadFromStream(TZEQStream& AStream);
  // Raises the file stream's "Cannot open file ..." when it cannot be opened.
  void LoadFromFile(const std::filesystem::path& AFileName);

 private:
  void ParseRule(std::u16string_view ASelectors, std::u16string_view ADeclarations);
  TZqCSSSelector* AddSubject(std::u16string_view ASelector, TZqCSSSelector* APropsOf);

  void ParseDeclarations(std::u16string_view AText);
  void ParseValue(TZqCSSProp AProp, std::u16string_view AValue);
  void ParseMulti(TZqCSSProp AProp, std::u16string_view AValue);
  void ParseBackground(std::u16string_view AValue);
  void ParseFont(std::u16string_view AValue);
  void Store(TZqCSSProp AMulti, TZqCSSProp AProp, const zeq::TCssClassified& AValue);
  void ReportError(std::u16string AText);

  TZqCSS* FCSS = nullptr;
  std::unique_ptr<TZqCSSSelector> FInline;  // the selector of ParseInline until taken
  TZqCSSSelector* FCurrSel = nullptr;       // FInline, or a selector of FCSS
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
