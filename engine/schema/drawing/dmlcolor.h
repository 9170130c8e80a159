// The transforms of a DrawingML colour (group EG_ColorTransform, unit
// qmtZEQDrawingCommon): each a:lumMod, a:alpha ... child in document order,
// with its value kept as written and converted when asked for. The RGB and
// HSL accessors of the scRGB and HSL colours are defined beside them
// (dmlcolor.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schema/drawing/dmlenums.gen.h"
#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQDrawingCommon {

// One transform: its index in kColorTransformNames and its "val".
class TCT_ColorTransformItem : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_ColorTransformItem(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 1) {}
  // A transform has no children: whatever it holds is skipped.
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& /*AReader*/) override { return nullptr; }
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  // Write side: "val" when there is one.
  int CheckAssigned() override;
  void WriteAttributes(TQmtWriteXML& AWriter) override;
  void Dump(TQmtDump& ADump) const override;  // dmldump.cpp

  uint16_t FKind = 0;
  std::u16string FVal;  // empty: the transform has no value (a:inv, a:gray ...)
};

class TCT_ColorTransformItemQmtList : public qmtZEQDOCX::TQmtList<TCT_ColorTransformItem> {
 public:
  using TQmtList::TQmtList;
};

class TEG_ColorTransform : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TEG_ColorTransform(qmtZEQDOCX::TQMTDocBase* AOwner);
  ~TEG_ColorTransform() override;
  // A group: takes the transforms of the DrawingML namespace, null for any
  // other tag (the colour reports it).
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  void Clear();
  // Write side: each transform in document order, as a:<name>.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Dump(TQmtDump& ADump) const override;  // dmldump.cpp

  int Count() const { return FItems ? FItems->Count() : 0; }
  const TCT_ColorTransformItem* Items(int AIndex) const { return FItems->GetItems(AIndex); }
  // The value of the first transform of that name (exact case), as an integer
  // (thousandths of a percent, or 60000ths of a degree for hue): "50000" and
  // "50%" both give 50000. nullopt when there is none or its value does not
  // convert.
  std::optional<int32_t> Value(std::u16string_view AName) const;
  // NaN when there is no such transform; 0 when its value does not convert.
  double GetAsDouble(std::u16string_view AName) const;
  int32_t GetAsInteger(std::u16string_view AName) const;
  // The first transform of that name gets AValue as its value, else one is
  // appended; false (nothing changed) for a name that is no transform.
  // SetAsDouble rounds half to even (clamped into the integers).
  bool SetAsInteger(std::u16string_view AName, int32_t AValue);
  bool SetAsDouble(std::u16string_view AName, double AValue);

  std::unique_ptr<TCT_ColorTransformItemQmtList> FItems;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;
};

}  // namespace qmtZEQDrawingCommon
