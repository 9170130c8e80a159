// Enumerations of graphic objects; VML shape types: paths, formulas, value
// lists, handles, their parsers and the formula evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zequtils.h"

// ---- graphic object enumerations ---------------------------------------------------

enum TZEQGraphicType {
  agtUnknown, agtLine, agtRotate, agtShape, agtPicture, agtBarcode, agtRectangle, agtHorizLine, agtRoundRect,
  agtEllipse
};
enum TZEQGrObjState { agosNormal, agosSelected, agosGripHit, agosDrag };
enum TZEQGrObjWrap { agowInLine, agow_ParaLeft, agow_ParaRight, agowBehind, agowInFront };
enum TZEQGrObjPositionType { agoptAlignment, agoptAbsolute, agoptPercent };
enum TZEQGrObjHorizPos { agohpAbsolute, agohpLeft, agohpCenter, agohpRight, agohpInside, agohpOutside };
enum TZEQGrObjHorizPosRelative {
  agohprMargin, agohprPage, agohprColumn, agohprCharacter, agohprLeftMargin, agohprRightMargin, agohprInsideMargin,
  agohprOutsideMargin
};
enum TZEQGrObjVertPos { agovpAbsolute, agovpTop, agovpCenter, agovpBottom, agovpInside, agovpOutside };
enum TZEQGrObjVertPosRelative {
  agovprMargin, agovprPage, agovprParagraph, agovprLine, agovprTopMargin, agovprBottomMargin, agovprInsideMargin,
  agovprOutsideMargin
};
enum TZEQGrObjWidthRelative {
  agowrMargin, agowrPage, agowrLeftMargin, agowrRightMargin, agowrInsideMargin, agowrOutsideMargin
};
enum TZEQGrObjHeightRelative {
  agohrMargin, agohrPage, agohrTopMargin, agohrBottomMargin, agohrInsideMargin, agohrOutsideMargin
};
enum TZEQGrObjectAlign { agoaLeft, agoaRight };
enum TZEQGrObjHorizAlignmentType { agohatLeft, agohatCentered, agohatRight };
enum TZEQGrEditPoint {
  agepN, agepS, agepE, agepW, agepNW, agepSW, agepNE, agepSE, agepCropN, agepCropS, agepCropW, agepCropE, agepRotate
};
enum TZEQGrEdityStyle { agesNormal, agesSmallGrips };
enum TZEQGrCompoundLineStyle { agclsSingle, agclsDouble, agclsThickThin, agclsThinThick, agclsTri };
enum TZEQGrLineDashStyle {
  agldsSolid, agldsRoundDot, agldsSquareDot, agldsDash, agldsDashDot, agldsLongDash, agldsLongDashDot,
  agldsLongDashDotDot
};
enum TZEQGraphicArrowHead { agahNone, agahBlock, agahClassic, agahDiamond, agahOval, agahOpen };
enum TZEQGraphicArrowLength { agalShort, agalMedium, agalLong };
enum TZEQGraphicArrowWidth { agawNarrow, agawMedium, agawWide };
enum TZEQTextBoxVertAlign { atbvaTop, atbvaCenter, atbvaBottom };
enum TZEQGrTextBoxType { atbtNormal, atbtFrame, atbtTable };

using TZEQGrEditPointArray = std::vector<TZEQGrEditPoint>;

// ---- shape formulas ----------------------------------------------------------------

enum TZEQShapeFmlaOp {
  asfoUnknown, asfoVal, asfoSum, asfoProd, asfoMid, asfoAbs, asfoMin, asfoMax, asfoIf, asfoMod, asfoAtan2, asfoSin,
  asfoCos, asfoCosAtan2, asfoSinAtan2, asfoSqrt, asfoSumAngle, asfoEllipse, asfoTan
};
enum TZEQShapeFmlaVal {
  asfvUnknown, asfvSeparator, asfvConstant, asfvFormula, asfvAdjustment, asfvWidth, asfvHeight, asfvXCenter,
  asfvYCenter, asfvXLimo, asfvYLimo, asfvHasStroke, asfvHasFill, asfvPixelLineWidth, asfvPixelWidth,
  asfvPixelHeight, asfvEmuWidth, asfvEmuHeight, asfvEmuWidth2, asfvEmuHeight2, asfvCenter, asfvTopLeft,
  asfvBottomRight
};
enum TZEQGrShapePathCommand {
  agspUnknown, agspcMoveTo, agspcLineTo, agspcCurveTo, agspcClose, agspcEnd, agspcRelMoveTo, agspcRelLineTo,
  agspcRelCurveTo, agspcNoFill, agspcNoStroke, agspcAngleEllipseTo, agspcAngleEllipse, agspcArcTo, agspcArc,
  agspcClockWiseArcTo, agspcClockWiseArc, agspcEllipticalQudrantX, agspcEllipticalQudrantY, agspcQuadraticBezier
};

struct TZEQShapeTypeVal {
  TZEQShapeFmlaVal Type_ = asfvUnknown;
  int32_t Val = 0;
  bool operator==(const TZEQShapeTypeVal&) const = default;
};

struct TZEQShapeTypeFormula {
  TZEQShapeFmlaOp Op = asfoUnknown;
  TZEQShapeTypeVal v, P1, P2;
  int32_t Res = 0;
};

// One formula line: "op arg arg arg", cut at single spaces.
TZEQShapeTypeFormula ZEQParseShapeFormula(std::u16string_view ALine);
// A formula argument: integer, "@n", "#n" or one of the named values.
TZEQShapeTypeVal ZEQParseFormulaArg(std::u16string_view AText);
// An item of a value list or handle: "", "#n", "@n", "center", "topLeft",
// "bottomRight", else a constant (ADefault when it is not an integer).
TZEQShapeTypeVal ZEQParseShapeVal(std::u16string_view AText, int32_t ADefault = 0);
std::u16string ZEQShapeValToStr(const TZEQShapeTypeVal& AValue);

// ---- paths ---------------------------------------------------------------------------

struct TZEQGrShapePathCoordItem {
  int32_t Val = 0;
  bool IsFmla = false;
  bool operator==(const TZEQGrShapePathCoordItem&) const = default;
};

class TZEQGrShapePathCoord {
 public:
  TZEQGrShapePathCoord() = default;
  TZEQGrShapePathCoord(TZEQGrShapePathCoordItem AX, TZEQGrShapePathCoordItem AY) : FX(AX), FY(AY) {}
  const TZEQGrShapePathCoordItem& X() const { return FX; }
  const TZEQGrShapePathCoordItem& Y() const { return FY; }
  void Assign(const TZEQGrShapePathCoord& ACoord) { *this = ACoord; }

 private:
  TZEQGrShapePathCoordItem FX, FY;
};

// The coordinate pairs of one command.
class TZEQGrShapePathCoords {
 public:
  void Add(TZEQGrShapePathCoordItem AX, TZEQGrShapePathCoordItem AY) { FItems.emplace_back(AX, AY); }
  void Assign(const TZEQGrShapePathCoords& ACoords) { FItems = ACoords.FItems; }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TZEQGrShapePathCoord& Items(int32_t AIndex) const;

 private:
  std::vector<TZEQGrShapePathCoord> FItems;
};

class TZEQGrShapePathItem {
 public:
  explicit TZEQGrShapePathItem(TZEQGrShapePathCommand ACommand = agspUnknown) : FCommand(ACommand) {}
  TZEQGrShapePathCommand Command() const { return FCommand; }
  TZEQGrShapePathCoords& Coords() { return FCoords; }
  const TZEQGrShapePathCoords& Coords() const { return FCoords; }
  void Assign(const TZEQGrShapePathItem& AItem) { *this = AItem; }

 private:
  TZEQGrShapePathCommand FCommand;
  TZEQGrShapePathCoords FCoords;
};

// "r" is stored as agspcRelMoveTo and "t" as agspcRelLineTo: in VML "r" is
// the relative line and "t" the relative move; consumers read them so.
class TZEQGrShapePath {
 public:
  // Clears the path and parses a VML path text, keeping its first
  // AMaxItems commands; false when more were left out. Never raises;
  // unknown commands are dropped, numbers that do not parse are 0.
  bool SetAsString(std::u16string_view AValue, size_t AMaxItems = SIZE_MAX);
  // The path as VML text (commands, coordinates joined by ",").
  std::u16string AsString() const;
  void Add(TZEQGrShapePathItem AItem) { FItems.push_back(std::move(AItem)); }
  void Assign(const TZEQGrShapePath& APath) { FItems = APath.FItems; }
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TZEQGrShapePathItem& Items(int32_t AIndex) const;

 private:
  std::vector<TZEQGrShapePathItem> FItems;
};

// Groups of values separated by ";" (stored as asfvSeparator), items by ",".
class TZEQShapeTypeValList {
 public:
  // Keeps the first AMaxItems values and separators; false when more were
  // left out.
  bool SetAsString(std::u16string_view AValue, size_t AMaxItems = SIZE_MAX);
  std::u16string AsString() const;
  void Assign(const TZEQShapeTypeValList& AList) { FValues = AList.FValues; }
  int32_t Count() const { return int32_t(FValues.size()); }
  const TZEQShapeTypeVal& Items(int32_t AIndex) const;

 private:
  std::vector<TZEQShapeTypeVal> FValues;
};

// ---- shape types -----------------------------------------------------------------

class TZEQShapeType;
class TZEQShapeTypes;

class TZEQGraphicHandle {
 public:
  explicit TZEQGraphicHandle(TZEQShapeType* AOwner) : FOwner(AOwner) {}

  bool InvX() const { return FInvX; }
  void SetInvX(bool A) { FInvX = A; }
  bool InvY() const { return FInvY; }
  void SetInvY(bool A) { FInvY = A; }
  double MapX() const { return FMapX; }
  void SetMapX(double A) { FMapX = A; }
  double MapY() const { return FMapY; }
  void SetMapY(double A) { FMapY = A; }
  bool Polar() const { return FPolar; }
  void SetPolar(bool A) { FPolar = A; }
  double PolarX() const { return FPolarX; }
  void SetPolarX(double A) { FPolarX = A; }
  double PolarY() const { return FPolarY; }
  void SetPolarY(double A) { FPolarY = A; }
  bool SwitchXY() const { return FSwitchXY; }
  void SetSwitchXY(bool A) { FSwitchXY = A; }
  int32_t OrigX() const { return FOrigX; }
  int32_t OrigY() const { return FOrigY; }
  int32_t DragX() const { return FDragX; }
  int32_t DragY() const { return FDragY; }
  const TZEQShapeTypeVal& PosX() const { return FPosX; }
  const TZEQShapeTypeVal& PosY() const { return FPosY; }
  // The adjust number of the position's x (y) when it is "#n", else -1.
  int32_t AdjustX() const { return FPosX.Type_ == asfvAdjustment ? FPosX.Val : -1; }
  int32_t AdjustY() const { return FPosY.Type_ == asfvAdjustment ? FPosY.Val : -1; }

  std::u16string StrMap() const;
  void SetStrMap(std::u16string_view A);
  std::u16string StrPolar() const;
  void SetStrPolar(std::u16string_view A);
  std::u16string StrPosition() const;
  void SetStrPosition(std::u16string_view A);
  std::u16string StrRadRange() const;
  void SetStrRadRange(std::u16string_view A);
  std::u16string StrXRange() const;
  void SetStrXRange(std::u16string_view A);
  std::u16string StrYRange() const;
  void SetStrYRange(std::u16string_view A);

  int32_t CalcAdjustX(int32_t APixDelta, int32_t APixWidth, int32_t AAdjustWidth) const;
  int32_t CalcAdjustY(int32_t APixDelta, int32_t APixHeight, int32_t AAdjustHeight) const;
  void CalcPixCoords(bool ADragging, int32_t APixWidth, int32_t APixHeight);

 private:
  int32_t Clamp(int32_t AValue, const TZEQShapeTypeVal& AMin, const TZEQShapeTypeVal& AMax) const;

  TZEQShapeType* FOwner;  // the type holding this handle; outlives it
  bool FInvX = false, FInvY = false;
  double FMapX = 0, FMapY = 1000;
  bool FPolar = false;
  double FPolarX = 0, FPolarY = 0;
  TZEQShapeTypeVal FPosX, FPosY;
  TZEQShapeTypeVal FRadRangeMin, FRadRangeMax;
  bool FSwitchXY = false;
  TZEQShapeTypeVal FXRangeMin, FXRangeMax, FYRangeMin, FYRangeMax;
  int32_t FOrigX = 0, FOrigY = 0, FDragX = 0, FDragY = 0;
};

class TZEQGraphicHandles {
 public:
  explicit TZEQGraphicHandles(TZEQShapeType* AOwner) : FOwner(AOwner) {}
  TZEQGraphicHandle* Add();
  int32_t Count() const { return int32_t(FItems.size()); }
  TZEQGraphicHandle* Items(int32_t AIndex) const;
  // Evaluates the type's formulas with the shape's adjust values, then every
  // handle's pixel position.
  void Calc(bool ADragging, const TZEQIntegerList* AShapeAdjust, int32_t APixWidth, int32_t APixHeight);

 private:
  TZEQShapeType* FOwner;  // the type holding this list; outlives it
  std::vector<std::unique_ptr<TZEQGraphicHandle>> FItems;
};

class TZEQShapeType {
 public:
  explicit TZEQShapeType(TZEQShapeTypes* AOwner);
  TZEQShapeType(const TZEQShapeType&) = delete;
  TZEQShapeType& operator=(const TZEQShapeType&) = delete;

  // Path, formulas, coordinate size, adjust values, flags, connection sites
  // and text box rectangles; not the id, the handles or the use count.
  void Assign(const TZEQShapeType& AType);

  TZEQShapeTypes* Owner() const { return FOwner; }
  const std::u16string& Id() const { return FId; }
  void SetId(std::u16string AValue) { FId = std::move(AValue); }
  int32_t RefCount() const { return FRefCount; }
  void Use() { ++FRefCount; }
  void Unuse() {
    if (FRefCount > 0) --FRefCount;
  }
  TZEQGrShapePath& Path() { return FPath; }
  const TZEQGrShapePath& Path() const { return FPath; }
  TZEQIntegerList& Adjust() { return FAdjust; }
  const TZEQIntegerList& Adjust() const { return FAdjust; }
  TZEQShapeTypeValList& ConnectLocs() { return FConnectLocs; }
  TZEQShapeTypeValList& TextBoxRect() { return FTextBoxRect; }
  const TZEQShapeTypeValList& TextBoxRect() const { return FTextBoxRect; }
  TZEQGraphicHandles& Handles() { return FHandles; }
  const TZEQGraphicHandles& Handles() const { return FHandles; }
  std::u16string CoordSize() const;
  void SetCoordSize(std::u16string_view AValue);
  int32_t CoordsWidth() const { return FCoordsWidth; }
  void SetCoordsWidth(int32_t A) { FCoordsWidth = A; }
  int32_t CoordsHeight() const { return FCoordsHeight; }
  void SetCoordsHeight(int32_t A) { FCoordsHeight = A; }
  bool Filled() const { return FFilled; }
  void SetFilled(bool A) { FFilled = A; }
  bool ArrowsOk() const { return FArrowsOk; }
  void SetArrowsOk(bool A) { FArrowsOk = A; }

  int32_t FormulaCount() const { return int32_t(FFormulas.size()); }
  // Raises "Index out of range" outside the formulas.
  TZEQShapeTypeFormula GetFormula(int32_t AIndex) const;
  void AddFormula(std::u16string_view ALine) { FFormulas.push_back(ZEQParseShapeFormula(ALine)); }

  // Evaluates every formula in order with the shape's adjust values (nullptr:
  // the type's own). Defined for every input; never raises.
  void Calc(const TZEQIntegerList* AAdjust);
  // The text box rectangle as fractions of the coordinate space; false (all
  // 0) when the type has fewer than four entries.
  bool CalcTextBox(const TZEQIntegerList* AAdjust, double& AX1, double& AY1, double& AX2, double& AY2);
  // Value of an argument under the last Calc.
  int32_t ValueOf(const TZEQShapeTypeVal& AValue) const;
  // Coordinate width and height for divisions: 1000 (VML's default) when 0.
  int32_t SpaceWidth() const { return FCoordsWidth != 0 ? FCoordsWidth : 1000; }
  int32_t SpaceHeight() const { return FCoordsHeight != 0 ? FCoordsHeight : 1000; }

 private:
  int32_t AdjustValue(int32_t AIndex) const;

  int32_t FRefCount = 0;
  TZEQShapeTypes* FOwner;  // the store holding this type; outlives it
  std::u16string FId;
  TZEQGrShapePath FPath;
  std::vector<TZEQShapeTypeFormula> FFormulas;
  int32_t FCoordsWidth = 0;
  int32_t FCoordsHeight = 0;
  TZEQIntegerList FAdjust;
  bool FFilled = true;
  bool FArrowsOk = false;
  TZEQShapeTypeValList FConnectLocs;
  TZEQShapeTypeValList FTextBoxRect;
  TZEQGraphicHandles FHandles;
  std::vector<int32_t> FCalcAdjust;  // the shape's adjust values of the last Calc
  bool FHasCalcAdjust = false;
};

inline constexpr std::u16string_view ZEQTextBoxShapeTypeId = u"ZEQ_TEXTBOX_ID_DCBA";

class TZEQShapeTypes {
 public:
  // A new type with one formula per line, made the current type.
  TZEQShapeType* Add(std::span<const std::u16string> AFormulas = {});
  TZEQShapeType* Find(std::u16string_view AId) const;
  // The type with the same id, else a copy appended. Counts no use: the
  // shape built over the result counts it.
  TZEQShapeType* AddIfNotHas(const TZEQShapeType& AType);
  // The whole-space rectangle used for text boxes. Counts no use.
  TZEQShapeType* AddIfNotHasTextBox();
  int32_t Count() const { return int32_t(FItems.size()); }
  TZEQShapeType* Items(int32_t AIndex) const;
  TZEQShapeType* CurrShape() const { return FCurrShape; }
  void Clear();

 private:
  std::vector<std::unique_ptr<TZEQShapeType>> FItems;
  TZEQShapeType* FCurrShape = nullptr;  // one of FItems or nullptr
};
