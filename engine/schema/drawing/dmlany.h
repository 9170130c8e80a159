// Elements kept as they stand, unparsed: the content of a DrawingML
// extension (a:ext), whose children belong to vocabularies we do not read.
// Each child becomes one TQMTAnyElement with its qualified name as the
// dispatcher gives it (without a prefix where it dropped it), the text after
// its start tag, and its attributes together with those of its whole
// subtree, which it absorbs without reports. Its name, content and
// attributes count against the load's budget by what they take.
#pragma once

#include <string>
#include <string_view>

#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQDrawingCommon {

class TQMTAnyElement : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TQMTAnyElement(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  // Absorbs its subtree (the base HandleElement).
  void BeforeTag(TQmtReadXML& AReader) override;
  // Appends a copy of every attribute, its own and its descendants'.
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  // Keeps the text after its own start tag; its descendants' is dropped.
  void AssignContent(std::u16string_view AText) override;

  const std::u16string& ElementName() const { return FElementName; }
  void SetElementName(std::u16string_view AValue) { FElementName.assign(AValue); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string_view AValue) { FContent.assign(AValue); }
  const TQmtXMLAttributeList& Attributes() const { return FAttributes; }
  void Dump(TQmtDump& ADump) const override;  // dmldump.cpp

 private:
  friend class TQMTAnyElements;
  std::u16string FElementName;
  std::u16string FContent;
  TQmtXMLAttributeList FAttributes;
  bool FInChild = false;  // a descendant's tag has been seen
};

class TQMTAnyElements : public qmtZEQDOCX::TQmtList<TQMTAnyElement> {
 public:
  using TQmtList::TQmtList;
  // A new element of that name and content, appended.
  TQMTAnyElement* Add(std::u16string_view AElementName, std::u16string_view AContent);
};

}  // namespace qmtZEQDrawingCommon
