// VML element family (unit qmtZEQVML): the kind of a shape, unset values,
// the attribute dispatch by qualified name ("o:spid", "r:id", "style") and
// the value conversions of the generated classes.
//
// VML is matched by local name and namespace for elements (the dispatcher
// keeps prefixes inside w:pict and w:object) and by the qualified name as
// written for attributes. A value that does not convert, a boolean that is
// none and an enumeration value outside its list are reported and leave the
// field as it was.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "schema/vml/vmlenums.gen.h"
#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQVML {

// The kind of a shape.
enum TQmtStdShapeType : uint8_t {
  xsstArc, xsstCurve, xsstImage, xsstLine, xsstOval, xsstPolyline, xsstRect, xsstRoundRect, xsstShape,
};

inline constexpr int32_t kUnsetInt = 0x7FFFFFF0;
inline constexpr uint16_t kUnsetEnum = 0xFFFF;
inline constexpr double kUnsetNumber = std::numeric_limits<double>::quiet_NaN();

// sttfT and sttfTrue.
inline bool IsTrue(TST_TrueFalse AValue) { return AValue == sttfT || AValue == sttfTrue; }

// v:formulas: the "eqn" of each v:f, in order (an f without one gives the
// empty text).
class TCT_VmlFormulas : public std::vector<std::u16string> {
 public:
  const std::vector<std::u16string>& Formulas() const { return *this; }
};

// An element that holds text only (o:LinkType, o:LockedField, o:FieldCodes
// of an o:OLEObject): its text as read, written back as its content; an
// element read empty is written empty.
class TVmlTextElement : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TVmlTextElement(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  // A child element or an attribute is reported and skipped.
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  void AssignContent(std::u16string_view AText) override;
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Dump(TQmtDump& ADump) const override;

  std::u16string FText;
};

// One attribute of a class: qualified name, its hash A, and the reader that
// converts the value into the field (false: the value does not convert).
template <class C>
struct TVmlAttr {
  std::string_view Name;
  uint32_t Hash;
  bool (*Read)(C&, std::u16string_view);
};

enum class TAttrResult : uint8_t { Unknown, Taken, Bad };

template <class C, size_t N>
TAttrResult FindAttribute(C& AObject, std::u16string_view AName, std::u16string_view AValue,
                          const std::array<TVmlAttr<C>, N>& ATable) {
  const uint32_t hash = zeq::HashA(AName);
  for (const TVmlAttr<C>& e : ATable) {
    if (e.Hash != hash || e.Name.size() != AName.size()) continue;
    bool same = true;
    for (size_t k = 0; k < AName.size() && same; ++k) same = char16_t(uint8_t(e.Name[k])) == AName[k];
    if (same) return e.Read(AObject, AValue) ? TAttrResult::Taken : TAttrResult::Bad;
  }
  return TAttrResult::Unknown;
}

// Reports an unknown attribute or a value that does not convert, and keeps
// either on the object as read (qmtZEQDOCX::KeepAsRead):
// an attribute no class models (o:gfxdata of a v:rect, w14:anchorId) is
// written back as it stands. AQuiet: an unknown attribute is neither
// reported nor kept.
void KeepUntaken(qmtZEQDOCX::TQMTBase& AObject, std::u16string_view AName, std::u16string_view AValue,
                 TAttrResult AResult, bool AQuiet);

// Value readers of the generated tables.
bool ReadText(std::u16string_view AText, std::u16string& AValue);
// "true", "1", "t", "false", "0", "f" in any case; anything else does not convert.
bool ReadBool(std::u16string_view AText, bool& AValue);
// "true", "1", "t" in any case give true, anything else false.
bool ReadLenientBool(std::u16string_view AText, bool& AValue);
// Decimal, 32-bit.
bool ReadInt(std::u16string_view AText, int32_t& AValue);
// A number with "." as decimal separator, whatever the locale.
bool ReadNumber(std::u16string_view AText, double& AValue);
template <class E>
bool ReadEnumValue(std::u16string_view AText, E& AValue) {
  return ReadEnum(AText, AValue);
}

// A VML length in points: a number (sign, fraction and exponent allowed,
// blanks around it) and a unit: pt, px (0.75 pt), in, cm, mm, pc; any other
// unit, none and emu included, takes the number as English Metric Units.
// ADefault when the number is missing or does not convert.
double VmlLengthToPoints(std::u16string_view AText, double ADefault);

}  // namespace qmtZEQVML
