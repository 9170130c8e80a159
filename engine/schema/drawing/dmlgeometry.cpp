/*
 * Works out the guide formulas of a shape of a given size. The constructor fills FValues with the
 * built-in names, Evaluate stores a value for each named guide in list order, and Resolve turns a
 * coordinate or an angle, given as a number or a guide name, into a double. These calls share
 * FValues, so a list must be evaluated before values that name its guides are resolved.
 */
#include "schema/drawing/dmlgeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/zeqcore.h"
#include "schema/drawing/dmlcommon.gen.h"

namespace qmtZEQDrawingCommon {

namespace {

// Guide values stay well inside the 64-bit coordinates of a shape.
constexpr double kMaxValue = 1e18;
// Angles of formulas are 60000ths of a degree.
constexpr double kRadPerUnit = std::numbers::pi / 180.0 / 60000.0;

// Splits at spaces and tabs into views of AText. The longest formula has four tokens, so stopping
// at five is enough for Formula to see that there are too many.
std::vector<std::u16string_view> Tokens(std::u16string_view AText) {
  std::vector<std::u16string_view> out;
  size_t i = 0;
  while (i < AText.size() && out.size() < 5) {
    while (i < AText.size() && (AText[i] == u' ' || AText[i] == u'\t')) ++i;
    size_t j = i;
    while (j < AText.size() && AText[j] != u' ' && AText[j] != u'\t') ++j;
    if (j > i) out.push_back(AText.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

TGeomGuideValues::TGeomGuideValues(int64_t AWidth, int64_t AHeight, qmtZEQDOCX::TQMTDocBase* AOwner)
    : FOwner(AOwner) {
  const double w = double(std::clamp<int64_t>(AWidth, 0, kMaxCoordinate));
  const double h = double(std::clamp<int64_t>(AHeight, 0, kMaxCoordinate));
  const double ss = std::min(w, h), ls = std::max(w, h);
  // The angles are in 60000ths of a degree: cd4 is 90 * 60000 = 5400000.
  const std::pair<std::u16string_view, double> builtIns[] = {
      {u"w", w},           {u"h", h},           {u"l", 0},           {u"t", 0},           {u"r", w},
      {u"b", h},           {u"hc", w / 2},      {u"vc", h / 2},      {u"ss", ss},         {u"ls", ls},
      {u"wd2", w / 2},     {u"wd3", w / 3},     {u"wd4", w / 4},     {u"wd5", w / 5},     {u"wd6", w / 6},
      {u"wd8", w / 8},     {u"wd10", w / 10},   {u"wd12", w / 12},   {u"wd32", w / 32},   {u"hd2", h / 2},
      {u"hd3", h / 3},     {u"hd4", h / 4},     {u"hd5", h / 5},     {u"hd6", h / 6},     {u"hd8", h / 8},
      {u"hd10", h / 10},   {u"ssd2", ss / 2},   {u"ssd4", ss / 4},   {u"ssd6", ss / 6},   {u"ssd8", ss / 8},
      {u"ssd16", ss / 16}, {u"ssd32", ss / 32}, {u"cd2", 10800000},  {u"cd4", 5400000},   {u"cd8", 2700000},
      {u"3cd4", 16200000}, {u"3cd8", 8100000},  {u"5cd8", 13500000}, {u"7cd8", 18900000},
  };
  for (const auto& [name, value] : builtIns) FValues.emplace(std::u16string(name), value);
}

std::optional<double> TGeomGuideValues::Operand(std::u16string_view AToken) const {
  // Numbers are tried first, so a guide whose name reads as an integer cannot serve as an operand.
  if (std::optional<int64_t> n = zeq::ParseInt64(AToken)) return double(*n);
  auto it = FValues.find(std::u16string(AToken));
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

std::optional<double> TGeomGuideValues::Formula(std::u16string_view AFormula) const {
  std::vector<std::u16string_view> t = Tokens(AFormula);
  if (t.empty()) return std::nullopt;
  struct TOp {
    std::u16string_view Name;
    size_t Args;
  };
  static constexpr std::array<TOp, 17> kOps = {{{u"*/", 3},  {u"+-", 3},   {u"+/", 3},  {u"?:", 3},  {u"abs", 1},
                                                {u"at2", 2}, {u"cat2", 3}, {u"cos", 2}, {u"max", 2}, {u"min", 2},
                                                {u"mod", 3}, {u"pin", 3},  {u"sat2", 3}, {u"sin", 2}, {u"sqrt", 1},
                                                {u"tan", 2}, {u"val", 1}}};
  const TOp* op = nullptr;
  for (const TOp& o : kOps)
    if (o.Name == t[0]) op = &o;
  if (!op || t.size() != op->Args + 1) return std::nullopt;
  double a[3] = {0, 0, 0};
  // The operands are looked up before the operation runs, so ?: fails on an unknown name even in
  // the branch it would not pick.
  for (size_t i = 0; i < op->Args; ++i) {
    std::optional<double> v = Operand(t[i + 1]);
    if (!v) return std::nullopt;
    a[i] = *v;
  }
  double r = 0;
  const std::u16string_view n = op->Name;
  if (n == u"*/") {
    if (a[2] == 0) return std::nullopt;
    r = a[0] * a[1] / a[2];
  } else if (n == u"+-") {
    r = a[0] + a[1] - a[2];
  } else if (n == u"+/") {
    if (a[2] == 0) return std::nullopt;
    r = (a[0] + a[1]) / a[2];
  } else if (n == u"?:") {
    r = a[0] > 0 ? a[1] : a[2];
  } else if (n == u"abs") {
    r = std::fabs(a[0]);
  } else if (n == u"at2") {
    // The operands are x then y, the reverse of atan2: at2 1 1 is 45 degrees, about 2700000.
    r = std::atan2(a[1], a[0]) / kRadPerUnit;
  } else if (n == u"cat2") {
    // Scales by the cosine of the angle of the point (a[1], a[2]): cat2 10 3 4 gives 10 * 3/5 = 6,
    // and sat2 with the same operands gives 8.
    r = a[0] * std::cos(std::atan2(a[2], a[1]));
  } else if (n == u"cos") {
    r = a[0] * std::cos(a[1] * kRadPerUnit);
  } else if (n == u"max") {
    r = std::max(a[0], a[1]);
  } else if (n == u"min") {
    r = std::min(a[0], a[1]);
  } else if (n == u"mod") {
    // A vector's length, not a remainder: mod 3 4 0 gives 5.
    r = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  } else if (n == u"pin") {
    // The lower bound is tested first and wins when the bounds cross: pin 10 5 3 gives 10.
    r = a[1] < a[0] ? a[0] : (a[1] > a[2] ? a[2] : a[1]);
  } else if (n == u"sat2") {
    r = a[0] * std::sin(std::atan2(a[2], a[1]));
  } else if (n == u"sin") {
    r = a[0] * std::sin(a[1] * kRadPerUnit);
  } else if (n == u"sqrt") {
    if (a[0] < 0) return std::nullopt;
    r = std::sqrt(a[0]);
  } else if (n == u"tan") {
    r = a[0] * std::tan(a[1] * kRadPerUnit);
  } else {
    r = a[0];
  }
  // NaN and infinity are refused too, so a stored result can go into the next formula.
  if (!std::isfinite(r) || std::fabs(r) > kMaxValue) return std::nullopt;
  return r;
}

// Order matters: a formula sees the built-in names and the guides stored so far, those of earlier
// calls included; a name not yet stored makes it fail.
void TGeomGuideValues::Evaluate(const TCT_GeomGuideList* AList) {
  if (!AList || !AList->FGd) return;
  const TCT_GeomGuideQmtList& list = *AList->FGd;
  for (int i = 0; i < list.Count(); ++i) {
    const TCT_GeomGuide* g = list.GetItems(i);
    if (g->FName.empty()) {
      Report(u"gd", g->FFmla);
      continue;
    }
    std::optional<double> v = Formula(g->FFmla);
    // A failed formula is reported here and stored as 0, so guides that use it still find a value.
    if (!v) Report(g->FName, g->FFmla);
    // A later guide of the same name replaces the earlier one from here on.
    FValues[g->FName] = v.value_or(0);
  }
}

std::optional<double> TGeomGuideValues::Value(std::u16string_view AName) const {
  auto it = FValues.find(std::u16string(AName));
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

double TGeomGuideValues::Resolve(const TST_AdjCoordinate& AValue) const {
  if (AValue.nVal == 0) return double(AValue.Val1);
  // nVal 0 means a number in Val1 and 1 a guide name in Val2; any other gives 0 without a report.
  if (AValue.nVal != 1) return 0;
  if (std::optional<double> v = Value(AValue.Val2)) return *v;
  Report(AValue.Val2, u"");
  return 0;
}

double TGeomGuideValues::Resolve(const TST_AdjAngle& AValue) const {
  if (AValue.nVal == 0) return double(AValue.Val1);
  if (AValue.nVal != 1) return 0;
  // A named angle comes back in the guides' own units: cd4 gives 5400000.
  if (std::optional<double> v = Value(AValue.Val2)) return *v;
  Report(AValue.Val2, u"");
  return 0;
}

void TGeomGuideValues::Report(std::u16string_view AName, std::u16string_view AValue) const {
  qmtZEQDOCX::ReportBadValue(FOwner, AName, AValue);
}

}  // namespace qmtZEQDrawingCommon
