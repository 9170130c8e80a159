// The classes that join WordprocessingML and VML: the reader of the VML
// children of w:pict and w:object, and the text box of a VML shape, whose
// w:txbxContent is block content like a body's. A picture's own formulas
// and handles (the v:formulas and v:handles directly inside w:pict) are its
// reader's Elements(): FFormulas (TCT_VmlFormulas) and FV_Handles
// (TCT_HQmtList), read and written like a shape type's; a wps:txbx of a
// DrawingML shape is read as a v:textbox (TCT_TextBox).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "schema/vml/vmlshapes.h"
#include "schema/wml/qmtzeqdocx.h"

class TCT_BlockContentQmtList;

// Reads the VML children of a w:pict or w:object: shapes, shape types and
// groups, the shape elements that stand directly inside (formulas
// included) and the o:OLEObject of an embedded or linked object (a later
// one is read into the first). Every shape, shape type and group is kept in
// document order until the tree is freed, so none is freed while it may
// still be read; ShapeStd is the last shape. Unknown elements are reported
// and skipped.
class TVMLReader : public qmtZEQDOCX::TQMTBase {
 public:
  // ATextBoxReader: not owned, the picture or object that owns the reader;
  // it reads the v:textbox its shapes hand it.
  TVMLReader(qmtZEQDOCX::TQMTDocBase* AOwner, qmtZEQCommon::TQMTBase* ATextBoxReader);
  ~TVMLReader() override;
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  // Write side: the shape elements directly inside, the shape types, the
  // shapes and groups in document order, then the OLE object.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  // The held shape's attributes written / given; nothing without a shape.
  void WriteShapeAttributes(TQmtWriteXML& AWriter);
  void AssignShapeAttributes(TQmtXMLAttributeList& AAttributes);
  // Builder: the last shape when there is one, else a new v:shape.
  qmtZEQVML::TCT_ShapeStd* Create_ShapeStd();
  // The elements directly inside, the shape types, the shapes and groups in
  // document order, then the OLE object (vmldump.cpp).
  void Dump(TQmtDump& ADump) const override;

  // The last of each; null when there is none.
  qmtZEQVML::TCT_ShapeStd* ShapeStd() const { return FShapes.empty() ? nullptr : FShapes.back().get(); }
  qmtZEQVML::TCT_Shapetype* Shapetype() const { return FShapetypes.empty() ? nullptr : FShapetypes.back().get(); }
  qmtZEQVML::TCT_Group* Group() const { return FGroups.empty() ? nullptr : FGroups.back().get(); }
  const qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_ShapeStd>>& Shapes() const { return FShapes; }
  const qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_Shapetype>>& Shapetypes() const { return FShapetypes; }
  const qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_Group>>& Groups() const { return FGroups; }
  // The shapes and groups in document order.
  const qmtZEQCommon::TKeptVector<const qmtZEQVML::TCT_ShapeCommon*>& Order() const { return FOrder; }
  // The shape elements directly inside the picture; null when none.
  qmtZEQVML::TEG_ShapeElements* Elements() const { return FElements.get(); }
  // The o:OLEObject of an object; null when none.
  qmtZEQVML::TCT_OLEObject* OLEObject() const { return FOLEObject.get(); }

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;

 private:
  qmtZEQCommon::TQMTBase* FTextBoxReader;  // not owned
  qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_ShapeStd>> FShapes;
  qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_Shapetype>> FShapetypes;
  qmtZEQCommon::TKeptVector<std::unique_ptr<qmtZEQVML::TCT_Group>> FGroups;
  qmtZEQCommon::TKeptVector<const qmtZEQVML::TCT_ShapeCommon*> FOrder;  // not owned: FShapes' and FGroups' items
  std::unique_ptr<qmtZEQVML::TEG_ShapeElements> FElements;
  std::unique_ptr<qmtZEQVML::TCT_OLEObject> FOLEObject;
};

// v:textbox: its attributes and content are matched without prefixes; the
// prefix mode of the enclosing shape comes back at its end tag (the
// dispatcher keeps the mode per element), also when the box is empty.
class TCT_TextBox : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_TextBox(qmtZEQDOCX::TQMTDocBase* AOwner);
  ~TCT_TextBox() override;
  void BeforeTag(TQmtReadXML& AReader) override;
  // w:txbxContent adds no level; every other child is a block item.
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  // "id", "style" (its mso-next-textbox also in FNextTextBox), "inset",
  // "o:singleclick" and "o:insetmode" are kept, by local name; other
  // attributes are ignored without a report.
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  // Write side: the attributes kept, the style as read (a box built without
  // one: mso-next-textbox from FNextTextBox), then w:txbxContent holding
  // every block item.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void WriteAttributes(TQmtWriteXML& AWriter) override;
  void Dump(TQmtDump& ADump) const override;

  const TCT_BlockContentQmtList* BlockContents() const { return FBlockContents.get(); }
  TCT_BlockContentQmtList* Create_BlockContents() { return FBlockContents.get(); }
  std::u16string Finset;
  std::u16string FId, FStyle, FO_Singleclick, FO_Insetmode;
  // The id of the shape whose box the text flows on to, without its "#";
  // empty when none is named.
  std::u16string FNextTextBox;
  // The box is the fallback of a DrawingML box that continues a chain.
  bool FLinkedFallback = false;
  // That choice, kept whole (dmlkept.h), written back before the fallback.
  std::unique_ptr<qmtZEQDrawingCommon::TKeptXml> FLinkedChoice;
  // A shape took the box: the shape writes it, the picture does not.
  bool FInShape = false;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;

 private:
  std::unique_ptr<TCT_BlockContentQmtList> FBlockContents;
};

class TCT_TextBoxQmtList : public qmtZEQDOCX::TQmtList<TCT_TextBox> {
 public:
  using TQmtList::TQmtList;
};

// Writes AObject (a w:pict or w:object) as the element AName. When one of
// its text boxes was read as the fallback of a choice that held a
// wps:linkedTxbx (a box continuing a chain of linked DrawingML boxes), it
// is written so again, inside mc:AlternateContent after that choice as it
// was read (FLinkedChoice; a built box without one: the link alone), so it
// reads as it was read.
void WriteLinkedFallback(TQmtWriteXML& AWriter, std::u16string_view AName, qmtZEQCommon::TQMTBase* AObject,
                         const TCT_TextBoxQmtList* ATextBoxes);
