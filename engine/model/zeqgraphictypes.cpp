#include "model/zeqgraphictypes.h"

#include <cmath>
#include <limits>

#include "base/zeqcore.h"

namespace {

[[noreturn]] void RaiseIndex() { throw zeq::Exception("Index out of range"); }

// 32-bit wrap-around of a wider result.
constexpr int32_t Wrap(int64_t AValue) { return int32_t(uint32_t(uint64_t(AValue))); }

int32_t IntOr(std::u16string_view AText, int32_t ADefault) { return zeq::ParseInt32(AText).value_or(ADefault); }

struct TNamed {
  std::u16string_view Name;
  int Value;
};

// VML path commands of two letters.
constexpr TNamed kTwoLetterCommands[] = {
    {u"ae", agspcAngleEllipseTo}, {u"al", agspcAngleEllipse},     {u"ar", agspcArc},
    {u"at", agspcArcTo},          {u"wa", agspcClockWiseArcTo},  {u"wr", agspcClockWiseArc},
    {u"qx", agspcEllipticalQudrantX}, {u"qy", agspcEllipticalQudrantY}, {u"qb", agspcQuadraticBezier},
    {u"nf", agspcNoFill},         {u"ns", agspcNoStroke}};

constexpr TNamed kFormulaOps[] = {
    {u"val", asfoVal},     {u"sum", asfoSum},           {u"prod", asfoProd},         {u"mid", asfoMid},
    {u"abs", asfoAbs},     {u"min", asfoMin},           {u"max", asfoMax},           {u"if", asfoIf},
    {u"mod", asfoMod},     {u"atan2", asfoAtan2},       {u"sin", asfoSin},           {u"cos", asfoCos},
    {u"cosatan2", asfoCosAtan2}, {u"sinatan2", asfoSinAtan2}, {u"sqrt", asfoSqrt}, {u"sumangle", asfoSumAngle},
    {u"ellipse", asfoEllipse}, {u"tan", asfoTan}};

constexpr TNamed kFormulaNames[] = {
    {u"width", asfvWidth},         {u"height", asfvHeight},           {u"xcenter", asfvXCenter},
    {u"ycenter", asfvYCenter},     {u"xlimo", asfvXLimo},             {u"ylimo", asfvYLimo},
    {u"hasstroke", asfvHasStroke}, {u"hasfill", asfvHasFill},         {u"pixellinewidth", asfvPixelLineWidth},
    {u"pixelwidth", asfvPixelWidth}, {u"pixelheight", asfvPixelHeight}, {u"emuwidth", asfvEmuWidth},
    {u"emuheight", asfvEmuHeight}, {u"emuwidth2", asfvEmuWidth2},     {u"emuheight2", asfvEmuHeight2}};

template <size_t N>
int Lookup(const TNamed (&ATable)[N], std::u16string_view AName, int ADefault) {
  for (const TNamed& e : ATable)
    if (e.Name == AName) return e.Value;
  return ADefault;
}

inline bool IsLower(char16_t C) { return C >= u'a' && C <= u'z'; }
inline bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

double Degrees(int32_t AFd) { return double(AFd) / 65536.0 * M_PI / 180.0; }

}  // namespace

// ---- formulas and values -------------------------------------------------------

TZEQShapeTypeVal ZEQParseFormulaArg(std::u16string_view AText) {
  if (AText.empty()) return {};
  if (std::optional<int32_t> n = zeq::ParseInt32(AText)) return {asfvConstant, *n};
  if (AText[0] == u'@') return {asfvFormula, IntOr(AText.substr(1), 0)};
  if (AText[0] == u'#') return {asfvAdjustment, IntOr(AText.substr(1), 0)};
  return {TZEQShapeFmlaVal(Lookup(kFormulaNames, AText, asfvUnknown)), 0};
}

TZEQShapeTypeFormula ZEQParseShapeFormula(std::u16string_view ALine) {
  TZEQShapeTypeFormula f;
  TZEQShapeTypeVal* args[] = {&f.v, &f.P1, &f.P2};
  size_t start = 0;
  for (int part = 0; part < 4 && start <= ALine.size(); ++part) {
    size_t end = ALine.find(u' ', start);
    if (end == std::u16string_view::npos) end = ALine.size();
    std::u16string_view piece = ALine.substr(start, end - start);
    if (part == 0)
      f.Op = TZEQShapeFmlaOp(Lookup(kFormulaOps, piece, asfoUnknown));
    else
      *args[part - 1] = ZEQParseFormulaArg(piece);
    start = end + 1;
  }
  return f;
}

TZEQShapeTypeVal ZEQParseShapeVal(std::u16string_view AText, int32_t ADefault) {
  if (AText.empty()) return {};
  if (AText[0] == u'#') return {asfvAdjustment, IntOr(AText.substr(1), 0)};
  if (AText[0] == u'@') return {asfvFormula, IntOr(AText.substr(1), 0)};
  if (AText == u"center") return {asfvCenter, 0};
  if (AText == u"topLeft") return {asfvTopLeft, 0};
  if (AText == u"bottomRight") return {asfvBottomRight, 0};
  return {asfvConstant, IntOr(AText, ADefault)};
}

std::u16string ZEQShapeValToStr(const TZEQShapeTypeVal& AValue) {
  switch (AValue.Type_) {
    case asfvSeparator: return u";";
    case asfvConstant: return zeq::FormatInt(AValue.Val);
    case asfvFormula: return u"@" + zeq::FormatInt(AValue.Val);
    case asfvAdjustment: return u"#" + zeq::FormatInt(AValue.Val);
    case asfvCenter: return u"center";
    case asfvTopLeft: return u"topleft";
    case asfvBottomRight: return u"bottomright";
    default: return {};
  }
}

// ---- paths ---------------------------------------------------------------------

const TZEQGrShapePathCoord& TZEQGrShapePathCoords::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)];
}

const TZEQGrShapePathItem& TZEQGrShapePath::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)];
}

namespace {

TZEQGrShapePathCommand OneLetterCommand(char16_t C) {
  switch (C) {
    case u'm': return agspcMoveTo;
    case u'l': return agspcLineTo;
    case u'c': return agspcCurveTo;
    case u'x': return agspcClose;
    case u'e': return agspcEnd;
    case u'r': return agspcRelMoveTo;
    case u't': return agspcRelLineTo;
    case u'v': return agspcRelCurveTo;
    default: return agspUnknown;
  }
}

bool TakesCoords(TZEQGrShapePathCommand C) {
  return C != agspcClose && C != agspcEnd && C != agspcNoFill && C != agspcNoStroke;
}

// Reads coordinates from APos up to the next command letter or the end.
// Values are separated by "," or blanks; blanks around a "," do not count,
// and an empty value stands only beside a "," (",," or ",l" give 0). "@"
// marks the next value as a formula number.
void ReadCoords(std::u16string_view S, size_t& APos, TZEQGrShapePathCoords& ACoords) {
  const size_t n = S.size();
  size_t i = APos;
  bool fmla = false, afterComma = false, haveX = false;
  TZEQGrShapePathCoordItem x;
  auto emit = [&](std::u16string_view AToken) {
    TZEQGrShapePathCoordItem item{IntOr(AToken, 0), fmla};
    fmla = false;
    if (!haveX) {
      x = item;
      haveX = true;
    } else {
      ACoords.Add(x, item);
      haveX = false;
    }
  };
  for (;;) {
    while (i < n && IsBlank(S[i])) ++i;
    if (i >= n || IsLower(S[i])) {
      if (afterComma) emit({});
      break;
    }
    if (S[i] == u'@') {
      fmla = true;
      afterComma = false;
      ++i;
      continue;
    }
    size_t start = i;
    while (i < n && S[i] != u',' && S[i] != u'@' && !IsBlank(S[i]) && !IsLower(S[i])) ++i;
    std::u16string_view token = S.substr(start, i - start);
    while (i < n && IsBlank(S[i])) ++i;
    bool comma = i < n && S[i] == u',';
    if (comma) ++i;
    if (!token.empty() || comma) emit(token);
    afterComma = comma;
  }
  APos = i;
}

}  // namespace

bool TZEQGrShapePath::SetAsString(std::u16string_view S, size_t AMaxItems) {
  FItems.clear();
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    // Blanks and commas between commands separate nothing.
    if (IsBlank(S[i]) || S[i] == u',') {
      ++i;
      continue;
    }
    TZEQGrShapePathItem dropped;
    // Coordinates without a command, and those of an unknown command, are
    // skipped up to the next command.
    if (!IsLower(S[i])) {
      ReadCoords(S, i, dropped.Coords());
      continue;
    }
    TZEQGrShapePathCommand cmd = OneLetterCommand(S[i]);
    if (cmd != agspUnknown) {
      ++i;
    } else if (i + 1 < n) {
      cmd = TZEQGrShapePathCommand(Lookup(kTwoLetterCommands, S.substr(i, 2), agspUnknown));
      i += 2;
      if (cmd == agspUnknown) {
        ReadCoords(S, i, dropped.Coords());
        continue;
      }
    } else {
      ++i;
      continue;
    }
    if (FItems.size() >= AMaxItems) return false;
    TZEQGrShapePathItem item(cmd);
    if (TakesCoords(cmd)) ReadCoords(S, i, item.Coords());
    FItems.push_back(std::move(item));
  }
  return true;
}

std::u16string TZEQGrShapePath::AsString() const {
  std::u16string out;
  for (const TZEQGrShapePathItem& item : FItems) {
    TZEQGrShapePathCommand c = item.Command();
    const char16_t* name = u"";
    switch (c) {
      case agspcMoveTo: name = u"m"; break;
      case agspcLineTo: name = u"l"; break;
      case agspcCurveTo: name = u"c"; break;
      case agspcClose: name = u"x"; break;
      case agspcEnd: name = u"e"; break;
      case agspcRelMoveTo: name = u"r"; break;
      case agspcRelLineTo: name = u"t"; break;
      case agspcRelCurveTo: name = u"v"; break;
      default:
        for (const TNamed& e : kTwoLetterCommands)
          if (e.Value == c) name = e.Name.data();
    }
    out.append(name, c >= agspcAngleEllipseTo || c == agspcNoFill || c == agspcNoStroke ? 2 : 1);
    const TZEQGrShapePathCoords& coords = item.Coords();
    for (int32_t k = 0; k < coords.Count(); ++k) {
      for (const TZEQGrShapePathCoordItem* v : {&coords.Items(k).X(), &coords.Items(k).Y()}) {
        if (v != &coords.Items(0).X()) out += u',';
        if (v->IsFmla) out += u'@';
        out += zeq::FormatInt(v->Val);
      }
    }
  }
  return out;
}

// ---- value lists ----------------------------------------------------------------

bool TZEQShapeTypeValList::SetAsString(std::u16string_view AValue, size_t AMaxItems) {
  FValues.clear();
  if (AValue.empty()) return true;
  size_t start = 0;
  bool firstGroup = true;
  while (start <= AValue.size()) {
    size_t end = AValue.find(u';', start);
    if (end == std::u16string_view::npos) end = AValue.size();
    std::u16string_view group = AValue.substr(start, end - start);
    if (!firstGroup) {
      if (FValues.size() >= AMaxItems) return false;
      FValues.push_back({asfvSeparator, 0});
    }
    firstGroup = false;
    size_t s = 0;
    while (s <= group.size()) {
      size_t e = group.find(u',', s);
      if (e == std::u16string_view::npos) e = group.size();
      if (FValues.size() >= AMaxItems) return false;
      FValues.push_back(ZEQParseShapeVal(group.substr(s, e - s)));
      s = e + 1;
    }
    start = end + 1;
  }
  return true;
}

std::u16string TZEQShapeTypeValList::AsString() const {
  std::u16string out;
  bool first = true;
  for (const TZEQShapeTypeVal& v : FValues) {
    if (v.Type_ == asfvSeparator) {
      out += u';';
      first = true;
      continue;
    }
    if (!first) out += u',';
    first = false;
    out += ZEQShapeValToStr(v);
  }
  return out;
}

const TZEQShapeTypeVal& TZEQShapeTypeValList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FValues[size_t(AIndex)];
}

// ---- handles ----------------------------------------------------------------------

namespace {
void SplitPair(std::u16string_view AText, std::u16string_view& AFirst, std::u16string_view& ASecond) {
  size_t comma = AText.find(u',');
  AFirst = zeq::TrimBlanks(AText.substr(0, comma));
  ASecond = comma == std::u16string_view::npos ? std::u16string_view() : zeq::TrimBlanks(AText.substr(comma + 1));
}

// Two integers "x,y" (0 where one does not parse).
void SetNumbers(std::u16string_view AText, double& AX, double& AY) {
  std::u16string_view x, y;
  SplitPair(AText, x, y);
  AX = IntOr(x, 0);
  AY = IntOr(y, 0);
}

// Two values "a,b"; an empty or unreadable one is the constant default.
void SetVals(std::u16string_view AText, TZEQShapeTypeVal& AFirst, TZEQShapeTypeVal& ASecond, int32_t ASecondDefault) {
  std::u16string_view x, y;
  SplitPair(AText, x, y);
  auto val = [](std::u16string_view AItem, int32_t ADefault) {
    TZEQShapeTypeVal v = ZEQParseShapeVal(AItem, ADefault);
    return v.Type_ == asfvUnknown ? TZEQShapeTypeVal{asfvConstant, ADefault} : v;
  };
  AFirst = val(x, 0);
  ASecond = val(y, ASecondDefault);
}

std::u16string JoinVals(const TZEQShapeTypeVal& A, const TZEQShapeTypeVal& B) {
  return ZEQShapeValToStr(A) + u"," + ZEQShapeValToStr(B);
}

std::u16string JoinWhole(double A, double B) { return zeq::FormatInt(zeq::Round(A)) + u"," + zeq::FormatInt(zeq::Round(B)); }

constexpr int32_t kNoMax = std::numeric_limits<int32_t>::max();
}  // namespace

std::u16string TZEQGraphicHandle::StrMap() const { return JoinWhole(FMapX, FMapY); }
void TZEQGraphicHandle::SetStrMap(std::u16string_view A) { SetNumbers(A, FMapX, FMapY); }
std::u16string TZEQGraphicHandle::StrPolar() const { return FPolar ? JoinWhole(FPolarX, FPolarY) : std::u16string(); }
void TZEQGraphicHandle::SetStrPolar(std::u16string_view A) { SetNumbers(A, FPolarX, FPolarY); }
std::u16string TZEQGraphicHandle::StrPosition() const { return JoinVals(FPosX, FPosY); }
void TZEQGraphicHandle::SetStrPosition(std::u16string_view A) { SetVals(A, FPosX, FPosY, 0); }
std::u16string TZEQGraphicHandle::StrRadRange() const { return JoinVals(FRadRangeMin, FRadRangeMax); }
void TZEQGraphicHandle::SetStrRadRange(std::u16string_view A) { SetVals(A, FRadRangeMin, FRadRangeMax, 0); }
std::u16string TZEQGraphicHandle::StrXRange() const { return JoinVals(FXRangeMin, FXRangeMax); }
void TZEQGraphicHandle::SetStrXRange(std::u16string_view A) { SetVals(A, FXRangeMin, FXRangeMax, kNoMax); }
std::u16string TZEQGraphicHandle::StrYRange() const { return JoinVals(FYRangeMin, FYRangeMax); }
void TZEQGraphicHandle::SetStrYRange(std::u16string_view A) { SetVals(A, FYRangeMin, FYRangeMax, kNoMax); }

int32_t TZEQGraphicHandle::Clamp(int32_t AValue, const TZEQShapeTypeVal& AMin, const TZEQShapeTypeVal& AMax) const {
  auto end = [&](const TZEQShapeTypeVal& V, int32_t ANone) {
    return V.Type_ == asfvConstant || V.Type_ == asfvFormula ? FOwner->ValueOf(V) : ANone;
  };
  int32_t lo = end(AMin, -std::numeric_limits<int32_t>::max());
  int32_t hi = end(AMax, std::numeric_limits<int32_t>::max());
  if (AValue > hi) AValue = hi;
  if (AValue < lo) AValue = lo;
  return AValue;
}

int32_t TZEQGraphicHandle::CalcAdjustX(int32_t APixDelta, int32_t APixWidth, int32_t AAdjustWidth) const {
  int32_t v = APixWidth != 0 ? zeq::Round32(double(AAdjustWidth) * (double(APixDelta) / APixWidth)) : 0;
  return Clamp(v, FXRangeMin, FXRangeMax);
}

int32_t TZEQGraphicHandle::CalcAdjustY(int32_t APixDelta, int32_t APixHeight, int32_t AAdjustHeight) const {
  int32_t v = APixHeight != 0 ? zeq::Round32(double(AAdjustHeight) * (double(APixDelta) / APixHeight)) : 0;
  return Clamp(v, FYRangeMin, FYRangeMax);
}

void TZEQGraphicHandle::CalcPixCoords(bool ADragging, int32_t APixWidth, int32_t APixHeight) {
  if (!FPolar) {
    auto coord = [&](const TZEQShapeTypeVal& V, int32_t APix, int32_t ASpace) -> int32_t {
      switch (V.Type_) {
        case asfvCenter: return APix / 2;
        case asfvTopLeft: return -16;
        case asfvBottomRight: return Wrap(int64_t(APix) + 16);
        default: return zeq::Round32(double(FOwner->ValueOf(V)) / ASpace * APix);
      }
    };
    FDragX = coord(FPosX, APixWidth, FOwner->SpaceWidth());
    FDragY = coord(FPosY, APixHeight, FOwner->SpaceHeight());
  }
  if (!ADragging) {
    FOrigX = FDragX;
    FOrigY = FDragY;
  }
}

TZEQGraphicHandle* TZEQGraphicHandles::Add() {
  FItems.push_back(std::make_unique<TZEQGraphicHandle>(FOwner));
  return FItems.back().get();
}

TZEQGraphicHandle* TZEQGraphicHandles::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)].get();
}

void TZEQGraphicHandles::Calc(bool ADragging, const TZEQIntegerList* AShapeAdjust, int32_t APixWidth,
                              int32_t APixHeight) {
  FOwner->Calc(AShapeAdjust);
  for (auto& h : FItems) h->CalcPixCoords(ADragging, APixWidth, APixHeight);
}

// ---- shape types ----------------------------------------------------------------

TZEQShapeType::TZEQShapeType(TZEQShapeTypes* AOwner) : FOwner(AOwner), FHandles(this) {}

void TZEQShapeType::Assign(const TZEQShapeType& AType) {
  if (&AType == this) return;
  FPath.Assign(AType.FPath);
  FFormulas = AType.FFormulas;
  FCoordsWidth = AType.FCoordsWidth;
  FCoordsHeight = AType.FCoordsHeight;
  FAdjust.Assign(AType.FAdjust);
  FFilled = AType.FFilled;
  FArrowsOk = AType.FArrowsOk;
  FConnectLocs.Assign(AType.FConnectLocs);
  FTextBoxRect.Assign(AType.FTextBoxRect);
}

std::u16string TZEQShapeType::CoordSize() const {
  return zeq::FormatInt(FCoordsWidth) + u"," + zeq::FormatInt(FCoordsHeight);
}

void TZEQShapeType::SetCoordSize(std::u16string_view AValue) {
  FCoordsWidth = FCoordsHeight = 0;
  if (AValue.empty()) return;
  size_t comma = AValue.find(u',');
  FCoordsWidth = IntOr(zeq::TrimBlanks(AValue.substr(0, comma)), 0);
  if (comma != std::u16string_view::npos) FCoordsHeight = IntOr(zeq::TrimBlanks(AValue.substr(comma + 1)), 0);
}

TZEQShapeTypeFormula TZEQShapeType::GetFormula(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= FormulaCount()) RaiseIndex();
  return FFormulas[size_t(AIndex)];
}

// The shape's value, else (missing or the missing marker) the type's own
// default, else half the coordinate width.
int32_t TZEQShapeType::AdjustValue(int32_t AIndex) const {
  if (AIndex >= 0) {
    if (FHasCalcAdjust && size_t(AIndex) < FCalcAdjust.size()) {
      int32_t v = FCalcAdjust[size_t(AIndex)];
      if (v != ZEQMissingInteger) return v;
    }
    if (AIndex < FAdjust.Count() && FAdjust.Items()[size_t(AIndex)] != ZEQMissingInteger)
      return FAdjust.Items()[size_t(AIndex)];
  }
  return SpaceWidth() / 2;
}

int32_t TZEQShapeType::ValueOf(const TZEQShapeTypeVal& AValue) const {
  switch (AValue.Type_) {
    case asfvConstant: return AValue.Val;
    case asfvFormula:
      return AValue.Val >= 0 && AValue.Val < FormulaCount() ? FFormulas[size_t(AValue.Val)].Res : 0;
    case asfvAdjustment: return AdjustValue(AValue.Val);
    case asfvWidth: return SpaceWidth();
    case asfvHeight: return SpaceHeight();
    case asfvXCenter: return SpaceWidth() / 2;
    case asfvYCenter: return SpaceHeight() / 2;
    case asfvHasFill: return FFilled ? 1 : 0;
    case asfvHasStroke: return 1;
    default: return 0;  // limo, pixel and EMU sizes are not known to the model
  }
}

void TZEQShapeType::Calc(const TZEQIntegerList* AAdjust) {
  FHasCalcAdjust = AAdjust != nullptr;
  if (AAdjust)
    FCalcAdjust = AAdjust->Items();
  else
    FCalcAdjust.clear();
  for (TZEQShapeTypeFormula& f : FFormulas) {
    const int64_t v = ValueOf(f.v), p1 = ValueOf(f.P1), p2 = ValueOf(f.P2);
    const double dv = double(v), d1 = double(p1), d2 = double(p2);
    int32_t r = 0;
    switch (f.Op) {
      case asfoVal: r = int32_t(v); break;
      case asfoSum: r = Wrap(v + p1 - p2); break;
      case asfoProd: r = p2 != 0 ? Wrap(v * p1 / p2) : 0; break;
      case asfoMid: r = int32_t((v + p1) / 2); break;
      case asfoAbs: r = Wrap(v < 0 ? -v : v); break;
      case asfoMin: r = int32_t(std::min(v, p1)); break;
      case asfoMax: r = int32_t(std::max(v, p1)); break;
      case asfoIf: r = int32_t(v > 0 ? p1 : p2); break;
      case asfoMod: r = zeq::Round32(std::sqrt(dv * dv + d1 * d1 + d2 * d2)); break;
      case asfoAtan2: r = zeq::Round32(std::atan2(d1, dv) * 180.0 / M_PI * 65536.0); break;
      case asfoSin: r = zeq::Round32(dv * std::sin(Degrees(int32_t(p1)))); break;
      case asfoCos: r = zeq::Round32(dv * std::cos(Degrees(int32_t(p1)))); break;
      case asfoTan: r = zeq::Round32(dv * std::tan(Degrees(int32_t(p1)))); break;
      case asfoCosAtan2: r = zeq::Round32(dv * std::cos(std::atan2(d2, d1))); break;
      case asfoSinAtan2: r = zeq::Round32(dv * std::sin(std::atan2(d2, d1))); break;
      case asfoSqrt: r = v > 0 ? zeq::Trunc32(std::sqrt(dv)) : 0; break;
      case asfoSumAngle: r = Wrap(v + p1 * 65536 - p2 * 65536); break;
      case asfoEllipse: {
        double q = p1 != 0 ? 1.0 - (dv / d1) * (dv / d1) : -1.0;
        r = q > 0 ? zeq::Round32(d2 * std::sqrt(q)) : 0;
        break;
      }
      default: r = 0;
    }
    f.Res = r;
  }
}

bool TZEQShapeType::CalcTextBox(const TZEQIntegerList* AAdjust, double& AX1, double& AY1, double& AX2, double& AY2) {
  AX1 = AY1 = AX2 = AY2 = 0;
  if (FTextBoxRect.Count() < 4) return false;
  Calc(AAdjust);
  double* out[] = {&AX1, &AY1, &AX2, &AY2};
  for (int i = 0; i < 4; ++i) {
    const TZEQShapeTypeVal& v = FTextBoxRect.Items(i);
    double space = (i % 2 == 0) ? SpaceWidth() : SpaceHeight();
    if (v.Type_ == asfvConstant || v.Type_ == asfvFormula || v.Type_ == asfvAdjustment) *out[i] = ValueOf(v) / space;
  }
  return true;
}

// ---- the store -------------------------------------------------------------------

TZEQShapeType* TZEQShapeTypes::Add(std::span<const std::u16string> AFormulas) {
  auto type = std::make_unique<TZEQShapeType>(this);
  for (const std::u16string& line : AFormulas) type->AddFormula(line);
  FItems.push_back(std::move(type));
  FCurrShape = FItems.back().get();
  return FCurrShape;
}

TZEQShapeType* TZEQShapeTypes::Find(std::u16string_view AId) const {
  for (const auto& t : FItems)
    if (t->Id() == AId) return t.get();
  return nullptr;
}

TZEQShapeType* TZEQShapeTypes::AddIfNotHas(const TZEQShapeType& AType) {
  if (TZEQShapeType* found = Find(AType.Id())) return found;
  TZEQShapeType* copy = Add();
  copy->Assign(AType);
  copy->SetId(AType.Id());
  return copy;
}

TZEQShapeType* TZEQShapeTypes::AddIfNotHasTextBox() {
  if (TZEQShapeType* found = Find(ZEQTextBoxShapeTypeId)) return found;
  TZEQShapeType* type = Add();
  type->SetId(std::u16string(ZEQTextBoxShapeTypeId));
  type->SetCoordSize(u"21600,21600");
  type->Path().SetAsString(u"m,l,21600r21600,l21600,xe");
  return type;
}

TZEQShapeType* TZEQShapeTypes::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)].get();
}

void TZEQShapeTypes::Clear() {
  FCurrShape = nullptr;
  FItems.clear();
}
