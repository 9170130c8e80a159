// Values of a shape geometry's guides (unit qmtZEQDrawingCommon): the
// built-in guides of the shape's size, then the adjust values and the
// guides of a:avLst and a:gdLst in document order, each formula over the
// values before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "schema/drawing/dmlvalues.h"
#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQDrawingCommon {

class TCT_GeomGuideList;

class TGeomGuideValues {
 public:
  // AWidth and AHeight: the shape's size in EMU. Bad formulas are reported
  // to AOwner's error reporter (nil: not reported).
  TGeomGuideValues(int64_t AWidth, int64_t AHeight, qmtZEQDOCX::TQMTDocBase* AOwner);

  // Evaluates the guides of the list in order. A formula that names itself,
  // a later or unknown guide, divides by zero, takes the root of a negative
  // number or overflows gives 0 and one report; the guide keeps that 0.
  void Evaluate(const TCT_GeomGuideList* AList);
  // The value of a built-in or evaluated guide; nullopt when there is none.
  std::optional<double> Value(std::u16string_view AName) const;
  // A coordinate or angle of the geometry: its number, or the value of the
  // guide it names (0 and a report when there is none).
  double Resolve(const TST_AdjCoordinate& AValue) const;
  double Resolve(const TST_AdjAngle& AValue) const;

  // The formula's value over the guides known so far; nullopt when it does
  // not evaluate (reported by Evaluate, not here).
  std::optional<double> Formula(std::u16string_view AFormula) const;

 private:
  std::optional<double> Operand(std::u16string_view AToken) const;
  void Report(std::u16string_view AName, std::u16string_view AValue) const;

  std::unordered_map<std::u16string, double> FValues;
  qmtZEQDOCX::TQMTDocBase* FOwner;  // not owned; outlives the values
};

}  // namespace qmtZEQDrawingCommon
