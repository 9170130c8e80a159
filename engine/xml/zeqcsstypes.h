// Name tables of the inline CSS reader: properties with the kind and the
// accepted values of each, the keyword names of values, the colour keywords.
// Built once on first use and kept until the program ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/zeqktstringhash.h"

// One per row of the property table (zeqcsstypes.cpp), in its order.
enum TZqCSSProp : uint8_t {
  zqcpUNDEFINED,  // 0 "Undefined"
  zqcpBACKGROUND,
  zqcpBACKGROUND_ATTACHMENT,
  zqcpBACKGROUND_COLOR,
  zqcpBACKGROUND_IMAGE,
  zqcpBACKGROUND_POSITION,
  zqcpBACKGROUND_REPEAT,
  zqcpBORDER,
  zqcpBORDER_ALL_COLOR_1,
  zqcpBORDER_ALL_COLOR_2,
  zqcpBORDER_ALL_COLOR_3,  // 10 "[border-ALL-color_3]"
  zqcpBORDER_ALL_COLOR_4,
  zqcpBORDER_ALL_STYLE_1,
  zqcpBORDER_ALL_STYLE_2,
  zqcpBORDER_ALL_STYLE_3,
  zqcpBORDER_ALL_STYLE_4,
  zqcpBORDER_ALL_WIDTH_1,
  zqcpBORDER_ALL_WIDTH_2,
  zqcpBORDER_ALL_WIDTH_3,
  zqcpBORDER_ALL_WIDTH_4,
  zqcpBORDER_BOTTOM,  // 20 "border-bottom"
  zqcpBORDER_BOTTOM_COLOR,
  zqcpBORDER_BOTTOM_STYLE,
  zqcpBORDER_BOTTOM_WIDTH,
  zqcpBORDER_COLOR,
  zqcpBORDER_COLLAPSE,
  zqcpBORDER_LEFT,
  zqcpBORDER_LEFT_COLOR,
  zqcpBORDER_LEFT_STYLE,
  zqcpBORDER_LEFT_WIDTH,
  zqcpBORDER_RIGHT,  // 30 "border-right"
  zqcpBORDER_RIGHT_COLOR,
  zqcpBORDER_RIGHT_STYLE,
  zqcpBORDER_RIGHT_WIDTH,
  zqcpBORDER_SPACING,
  zqcpBORDER_STYLE,
  zqcpBORDER_TOP,
  zqcpBORDER_TOP_COLOR,
  zqcpBORDER_TOP_STYLE,
  zqcpBORDER_TOP_WIDTH,
  zqcpBORDER_WIDTH,  // 40 "border-width"
  zqcpBOTTOM,
  zqcpCAPTION_SIDE,
  zqcpCLEAR,
  zqcpCLIP,
  zqcpCOLOR,
  zqcpCOLUMN_COUNT,
  zqcpCOLUMN_GAP,
  zqcpCONTENT,
  zqcpCOUNTER_INCREMENT,
  zqcpCOUNTER_RESET,  // 50 "counter-reset"
  zqcpCURSOR,
  zqcpDIRECTION,
  zqcpDISPLAY,
  zqcpEMPTY_CELLS,
  zqcpFLOAT,
  zqcpFONT,
  zqcpFONT_FAMILY,
  zqcpFONT_SIZE,
  zqcpFONT_STYLE,
  zqcpFONT_VARIANT,  // 60 "font-variant"
  zqcpFONT_WEIGHT,
  zqcpHEIGHT,
  zqcpLEFT,
  zqcpLETTER_SPACING,
  zqcpLINE_HEIGHT,
  zqcpLIST_STYLE,
  zqcpLIST_STYLE_IMAGE,
  zqcpLIST_STYLE_POSITION,
  zqcpLIST_STYLE_TYPE,
  zqcpMARGIN,  // 70 "margin"
  zqcpMARGIN_BOTTOM,
  zqcpMARGIN_LEFT,
  zqcpMARGIN_RIGHT,
  zqcpMARGIN_TOP,
  zqcpMAX_HEIGHT,
  zqcpMAX_WIDTH,
  zqcpMIN_HEIGHT,
  zqcpMIN_WIDTH,
  zqcpORPHANS,
  zqcpOUTLINE,  // 80 "outline"
  zqcpOUTLINE_COLOR,
  zqcpOUTLINE_STYLE,
  zqcpOUTLINE_WIDTH,
  zqcpOVERFLOW,
  zqcpPADDING,
  zqcpPADDING_BOTTOM,
  zqcpPADDING_LEFT,
  zqcpPADDING_RIGHT,
  zqcpPADDING_TOP,
  zqcpPAGE_BREAK_AFTER,  // 90 "page-break-after"
  zqcpPAGE_BREAK_BEFORE,
  zqcpPAGE_BREAK_INSIDE,
  zqcpPOSITION,
  zqcpQUOTES,
  zqcpRIGHT,
  zqcpTABLE_LAYOUT,
  zqcpTEXT_ALIGN,
  zqcpTEXT_DECORATION,
  zqcpTEXT_INDENT,
  zqcpTEXT_SHADOW,  // 100 "text-shadow"
  zqcpTEXT_TRANSFORM,
  zqcpTOP,
  zqcpUNICODE_BIDI,
  zqcpVERTICAL_ALIGN,
  zqcpVISIBILITY,
  zqcpWHITE_SPACE,
  zqcpWIDOWS,
  zqcpWIDTH,
  zqcpWORD_SPACING,
  zqcpZ_INDEX,  // 110 "z-index"
  zqcpROTATION,
  zqcp_XDATA_FONT,
  zqcp_XDATA_BKGPOS_A,
  zqcp_XDATA_BKGPOS_B,
  zqcpMSO_POSITION_HORIZONTAL,
  zqcpMSO_POSITION_HORIZONTAL_RELATIVE,
  zqcpMSO_POSITION_VERTICAL,
  zqcpMSO_POSITION_VERTICAL_RELATIVE,
  zqcpMSO_LEFT_PERCENT,
  zqcpMSO_TOP_PERCENT,  // 120 "mso-top-percent"
  zqcpMSO_WIDTH_PERCENT,
  zqcpMSO_HEIGHT_PERCENT,
  zqcpMSO_WIDTH_RELATIVE,
  zqcpMSO_HEIGHT_RELATIVE,
  zqcpMSO_WRAP_STYLE,
  zqcpV_TEXT_ANCHOR,
  zqcpWEBKIT_COLUMN_COUNT,  // the -moz- rows carry the WEBKIT names and the other way round
  zqcpWEBKIT_COLUMN_GAP,
  zqcpMOZ_COLUMN_COUNT,
  zqcpMOZ_COLUMN_GAP,  // 130 "-webkit-column-gap"
  zqcpNONE,
};

enum TZqCSSValue : uint8_t {
  zqcvINHERIT, zqcv100, zqcv200, zqcv300, zqcv400, zqcv500, zqcv600, zqcv700, zqcv800,
  zqcv900, zqcvABSOLUTE, zqcvALWAYS, zqcvARMENIAN, zqcvAUTO, zqcvAVOID, zqcvBASELINE,
  zqcvBLINK, zqcvBLOCK, zqcvBOLD, zqcvBOLDER, zqcvBOTH, zqcvBOTTOM, zqcvCAPITALIZE,
  zqcvCAPTION, zqcvCENTER, zqcvCIRCLE, zqcvCOLLAPSE, zqcvCROSSHAIR, zqcvDASHED,
  zqcvDECIMAL, zqcvDECIMAL_LEADING_ZERO, zqcvDEFAULT, zqcvDISC, zqcvDOTTED, zqcvDOUBLE,
  zqcvE_RESIZE, zqcvFIXED, zqcvGEORGIAN, zqcvGROOVE, zqcvHELP, zqcvHIDDEN, zqcvHIDE,
  zqcvICON, zqcvINLINE, zqcvINLINE_BLOCK, zqcvINLINE_TABLE, zqcvINSET, zqcvINSIDE,
  zqcvINVERT, zqcvITALIC, zqcvJUSTIFY, zqcvLARGE, zqcvLARGER, zqcvLEFT, zqcvLIGHTER,
  zqcvLINE_THROUGH, zqcvLIST_ITEM, zqcvLOWERCASE, zqcvLOWER_ALPHA, zqcvLOWER_GREEK,
  zqcvLOWER_LATIN, zqcvLOWER_ROMAN, zqcvLTR, zqcvMEDIUM, zqcvMENU, zqcvMESSAGE_BOX,
  zqcvMIDDLE, zqcvMOVE, zqcvNE_RESIZE, zqcvNONE, zqcvNO_REPEAT, zqcvNORMAL, zqcvNOWRAP,
  zqcvN_RESIZE, zqcvNW_RESIZE, zqcvOBLIQUE, zqcvOUTSET, zqcvOUTSIDE, zqcvOVERLINE,
  zqcvPOINTER, zqcvPRE, zqcvPRE_LINE, zqcvPRE_WRAP, zqcvPROGRESS, zqcvRELATIVE,
  zqcvREPEAT, zqcvREPEAT_X, zqcvREPEAT_Y, zqcvRIDGE, zqcvRIGHT, zqcvRTL, zqcvRUN_IN,
  zqcvSCROLL, zqcvSEPARATE, zqcvSE_RESIZE, zqcvSHOW, zqcvSMALL, zqcvSMALL_CAPS,
  zqcvSMALL_CAPTION, zqcvSMALLER, zqcvSOLID, zqcvSQUARE, zqcvS_RESIZE, zqcvSTATIC,
  zqcvSTATUS_BAR, zqcvSUB, zqcvSUPER, zqcvSW_RESIZE, zqcvTABLE, zqcvTABLE_CAPTION,
  zqcvTABLE_CELL, zqcvTABLE_COLUMN, zqcvTABLE_COLUMN_GROUP, zqcvTABLE_FOOTER_GROUP,
  zqcvTABLE_HEADER_GROUP, zqcvTABLE_ROW, zqcvTABLE_ROW_GROUP, zqcvTEXT, zqcvTEXT_BOTTOM,
  zqcvTEXT_TOP, zqcvTHICK, zqcvTHIN, zqcvTOP, zqcvUNDERLINE, zqcvUPPER_ALPHA,
  zqcvUPPERCASE, zqcvUPPER_LATIN, zqcvUPPER_ROMAN, zqcvWAIT, zqcvVISIBLE, zqcvW_RESIZE,
  zqcvX_LARGE, zqcvX_SMALL, zqcvXX_LARGE, zqcvXX_SMALL, zqcvCOLOR, zqcvMargin, zqcvPage,
  zqcvChar, zqcvLine, zqcvLeftMarginArea, zqcvTopMarginArea, zqcvRightMarginArea,
  zqcvBottomMarginArea, zqcvInnerMarginArea, zqcvOuterMarginArea, zqcvTopCenter,
  zqcvMiddleCenter, zqcvBottomCenter, zqcvTopBaseline, zqcvBottomBaseline,
  zqcvTopCenterBaseline, zqcvBottomCenterBaseline, zqcvINITIAL, zqcvVARSTART, zqcvZERO,
  zqcvLENGTH, zqcvPERCENT, zqcvINTEGER, zqcvFLOAT, zqcvSHAPE, zqcvSTRINGLIST, zqcvURL,
  zqcvURLLIST, zqcvSTRING, zqcvBROWSER, zqcvDEFAULTVAL,
};
inline constexpr int kCssPropCount = zqcpNONE + 1;
inline constexpr int kCssValueCount = zqcvDEFAULTVAL + 1;

enum TZqCSSPropType : uint8_t {
  zqcptUNKNOWN,
  zqcptSIMPLE,   // one value
  zqcptMULTI,    // shorthand: each part goes to the first sub-property that takes it
  zqcptCOMPLEX,  // shorthand with rules of its own
  zqcptUNUSED,   // recognised and ignored
};

// Property names (case-insensitive) with their value blocks: [count, kind,
// value 1 .. value count]; for a shorthand the values are sub-properties.
class TZqCSSPropNames {
 public:
  // zqcpUNDEFINED when the name is not a property.
  TZqCSSProp Find(std::u16string_view AName) const;
  const std::u16string& Name(TZqCSSProp AProp) const { return FNames[AProp]; }
  TZqCSSPropType ValType(TZqCSSProp AProp) const;
  // Count of a shorthand's block, else 1.
  int32_t ValCount(TZqCSSProp AProp) const;
  // Sub-property at AIndex (from 0) of a shorthand.
  TZqCSSProp MultiValType(TZqCSSProp AProp, int32_t AIndex) const;
  // Whether the property accepts the value class; zqcvZERO is taken by any
  // block holding zqcvLENGTH or zqcvPERCENT.
  bool WantThis(TZqCSSProp AProp, TZqCSSValue AValue) const;
  const std::vector<int32_t>* Block(TZqCSSProp AProp) const;

 private:
  friend void InitCssPropNames(bool AWithWordRows);
  void AttachBlock(TZqCSSProp AProp, std::vector<int32_t> ABlock);

  std::vector<std::u16string> FNames;
  std::unordered_map<std::u16string, uint8_t> FIndex;  // lower-cased name -> property
  std::vector<std::optional<std::vector<int32_t>>> FBlocks;
};

// Builds the tables; does nothing once they exist. The Word-specific rows
// (mso-*, v-text-anchor) get their blocks only with AWithWordRows.
void InitCssPropNames(bool AWithWordRows);
// The tables, built with the Word rows when not built yet.
const TZqCSSPropNames& CssPropNames();
// Value keyword -> TZqCSSValue ordinal (case-sensitive, as written).
const TKtStringHash& CssValueNames();
const std::u16string& CssValueName(TZqCSSValue AValue);
// CSS colour keywords (any letter case) as 0xRRGGBB.
bool FindCssColor(std::u16string_view AName, uint32_t& AColor);
