// Elements kept as they stand, unparsed.
//
// The content of a DrawingML extension (a:ext), whose children belong to
// vocabularies we do not read: each child becomes one TQMTAnyElement with
// its qualified name as the dispatcher gives it (without a prefix where it
// dropped it), the text after its start tag, and its attributes together
// with those of its whole subtree, which it absorbs without reports. That
// flat form would lose the subtree's shape on a save, so the element also
// keeps itself whole as written (TKeptXml, dmlkept.h: names with their
// prefixes, r:embed of an a14:imgLayer below it included), and the save
// writes that. An element built by Add (nothing read) is written as its
// attributes, its content as text and its name. Name, content, attributes
// and the kept copy count against the load's budget by what they take.
//
// TKeptElement: a child that a class keeps whole in place of a model (the
// "keep" line of tools/gen/dml.tsv: a chart's c:chart in a:graphicData, the
// cNvSpPr, spPr and bodyPr of a wps:wsp), written back in its place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "schema/drawing/dmlkept.h"
#include "schema/wml/qmtzeqdocx.h"

namespace qmtZEQDrawingCommon {

class TQMTAnyElement : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TQMTAnyElement(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  // Absorbs its subtree (the base HandleElement), keeping each tag whole.
  void BeforeTag(TQmtReadXML& AReader) override;
  void AfterTag() override { FKept.End(); }
  // Appends a copy of every attribute, its own and its descendants'.
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  // Keeps the text after its own start tag; its descendants' is dropped.
  void AssignContent(std::u16string_view AText) override;
  // Read and not kept (its name would not read back), it is not written.
  int CheckAssigned() override {
    if (FKept.Empty() && !TKeptXml::NameReadsBack(FElementName)) {
      SetAssigneds({});
      return 0;
    }
    return qmtZEQCommon::SetMarks(*this, 0, 1);
  }
  // The whole element as read; built, its attributes, content and name.
  void Write(TQmtWriteXML& AWriter) override;

  const std::u16string& ElementName() const { return FElementName; }
  void SetElementName(std::u16string_view AValue) { FElementName.assign(AValue); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string_view AValue) { FContent.assign(AValue); }
  const TQmtXMLAttributeList& Attributes() const { return FAttributes; }
  TQmtXMLAttributeList& Attributes() { return FAttributes; }
  const TKeptXml& Kept() const { return FKept; }
  void Dump(TQmtDump& ADump) const override;  // dmldump.cpp

 private:
  friend class TQMTAnyElements;
  friend class TCT_OfficeArtExtension;
  std::u16string FElementName;
  std::u16string FContent;
  TQmtXMLAttributeList FAttributes;
  TKeptXml FKept;
  bool FInChild = false;  // a descendant's tag has been seen
};

class TQMTAnyElements : public qmtZEQDOCX::TQmtList<TQMTAnyElement> {
 public:
  using TQmtList::TQmtList;
  using TQmtList::Write;
  // A new element of that name and content, appended.
  TQMTAnyElement* Add(std::u16string_view AElementName, std::u16string_view AContent);
  // Each item in order (TQMTAnyElement::Write).
  void Write(TQmtWriteXML& AWriter);
};

class TKeptElement : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TKeptElement(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  // Absorbs its subtree, keeping each tag whole.
  void BeforeTag(TQmtReadXML& AReader) override { FKept.Start(AReader); }
  void AfterTag() override { FKept.End(); }
  // An element not kept (its name would not read back) is not written.
  int CheckAssigned() override {
    if (FKept.Empty()) SetAssigneds({});
    return FKept.Empty() ? 0 : qmtZEQCommon::SetMarks(*this, 0, 1);
  }
  // Writes the element itself, its tag included.
  void Write(TQmtWriteXML& AWriter) override { FKept.Write(AWriter); }
  void Dump(TQmtDump& ADump) const override;  // dmldump.cpp
  TKeptXml FKept;
};

class TKeptElementQmtList : public qmtZEQDOCX::TQmtList<TKeptElement> {
 public:
  using TQmtList::TQmtList;
};

// The reader's current tag kept whole as a new item of AList (made when
// missing); the item absorbs the tag's subtree.
TKeptElement* KeepElement(std::unique_ptr<TKeptElementQmtList>& AList, qmtZEQDOCX::TQMTDocBase* AOwner,
                          TQmtReadXML& AReader);

}  // namespace qmtZEQDrawingCommon
