/*
 * Reads, builds and writes the VML content of a picture or object, together with the text box
 * whose content is block items. On reading, HandleElement creates the child, stores it in the list
 * that owns it and returns it to receive its own content. FOrder borrows the shapes and groups
 * from their lists to remember how they were mixed. On writing, CheckAssigned counts what is
 * present and sets the marks, and Write emits the children in the same sequence.
 * WriteLinkedFallback wraps a whole picture or object when one of its boxes continues a DrawingML
 * chain.
 */
#include "schema/vml/vmlreader.h"

#include <algorithm>

#include "base/zeqcore.h"
#include "schema/wml/wmlblock.gen.h"

using TObj = qmtZEQCommon::TQMTBase;
using qmtZEQDOCX::TNs;

// ---- VML reader -----------------------------------------------------------------------

TVMLReader::TVMLReader(qmtZEQDOCX::TQMTDocBase* AOwner, TObj* ATextBoxReader)
    : qmtZEQDOCX::TQMTBase(AOwner, 0, 0), FTextBoxReader(ATextBoxReader) {}

// Called here because a virtual call made from the base destructor would no longer reach this
// class's ReleaseChildren.
TVMLReader::~TVMLReader() { FreeChildren(); }

TObj* TVMLReader::HandleElement(TQmtReadXML& AReader) {
  if (qmtZEQDOCX::TagNamespace(AReader) == TNs::V) {
    std::string_view tag = AReader.TagView();
    // CreateShape returns null for a name outside its table, so "group" and "shapetype" fall
    // through to the tests below.
    if (std::unique_ptr<qmtZEQVML::TCT_ShapeStd> shape = qmtZEQVML::CreateShape(tag, FOwner)) {
      // Must be set before the shape reads its children: without it the shape does not take a
      // v:textbox and reports it as unknown.
      shape->FTextBoxReader = FTextBoxReader;
      FShapes.push_back(std::move(shape));
      // The unique_ptr was moved from above, so the pointer is taken from the list. It points at
      // the object itself and stays valid when FShapes grows.
      FOrder.push_back(FShapes.back().get());
      return qmtZEQDOCX::MarkRead(FShapes.back().get(), this);
    }
    if (tag == "group") {
      FGroups.push_back(std::make_unique<qmtZEQVML::TCT_Group>(FOwner));
      // The group passes it on to its own shapes and nested groups.
      FGroups.back()->FTextBoxReader = FTextBoxReader;
      FOrder.push_back(FGroups.back().get());
      return qmtZEQDOCX::MarkRead(FGroups.back().get(), this);
    }
    if (tag == "shapetype") {
      // Not entered in FOrder, so a shape type that stood after a shape is written before it.
      FShapetypes.push_back(std::make_unique<qmtZEQVML::TCT_Shapetype>(FOwner));
      return qmtZEQDOCX::MarkRead(FShapetypes.back().get(), this);
    }
  }
  if (qmtZEQDOCX::TagNamespace(AReader) == TNs::O && AReader.TagView() == "OLEObject")
    return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FOLEObject, FOwner), this);
  // Created before it is known whether the element belongs here, so Elements() can be non-null and
  // hold nothing after an unknown child.
  if (!FElements) FElements = std::make_unique<qmtZEQVML::TEG_ShapeElements>(FOwner);
  if (TObj* r = FElements->HandleElement(AReader)) return r;
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TVMLReader::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  for (auto& s : FShapes) AOut.push_back(std::move(s));
  for (auto& t : FShapetypes) AOut.push_back(std::move(t));
  for (auto& g : FGroups) AOut.push_back(std::move(g));
  // The pointers left after the moves are null, so clearing frees nothing. FOrder has to go too,
  // since its items now belong to AOut.
  FShapes.clear();
  FShapetypes.clear();
  FGroups.clear();
  FOrder.clear();
  if (FElements) AOut.push_back(std::move(FElements));
  if (FOLEObject) AOut.push_back(std::move(FOLEObject));
}

// ---- text box -------------------------------------------------------------------------

TCT_TextBox::TCT_TextBox(qmtZEQDOCX::TQMTDocBase* AOwner)
    : qmtZEQDOCX::TQMTBase(AOwner, 1, 1), FBlockContents(std::make_unique<TCT_BlockContentQmtList>(AOwner)) {}

TCT_TextBox::~TCT_TextBox() { FreeChildren(); }

void TCT_TextBox::BeforeTag(TQmtReadXML& AReader) { AReader.SetIncludeNamespace(false); }

TObj* TCT_TextBox::HandleElement(TQmtReadXML& AReader) {
  // Returning this brings the children of w:txbxContent back to this method, where they become
  // block items.
  if (AReader.TagView() == "txbxContent" && qmtZEQDOCX::TagNamespace(AReader) == TNs::W) return this;
  // The item is added before it is known whether it accepts the element. On null it is removed
  // again as the last one, so no empty item stays in the list.
  TCT_BlockContent* item = FBlockContents->Add();
  TObj* r = item->HandleElement(AReader);
  if (!r) FBlockContents->Delete(FBlockContents->Count() - 1);
  return r;
}

namespace {

// The value of mso-next-textbox in a style ("a:b;mso-next-textbox:#id"),
// trimmed and without its "#"; empty when absent.
std::u16string NextTextBoxOf(std::u16string_view AStyle) {
  static constexpr std::u16string_view kName = u"mso-next-textbox";
  while (!AStyle.empty()) {
    // Without a ";" find gives npos, which min cuts down to the rest of the text.
    const size_t end = std::min(AStyle.find(u';'), AStyle.size());
    std::u16string_view item = AStyle.substr(0, end);
    // Drops the item and its ";". For "a:b;mso-next-textbox:#s1" the first pass removes 4
    // characters and the second finds "s1". The min keeps the last item, which has no ";", within
    // the view.
    AStyle.remove_prefix(std::min(end + 1, AStyle.size()));
    const size_t colon = item.find(u':');
    if (colon == std::u16string_view::npos || !zeq::SameTextAscii(zeq::TrimBlanks(item.substr(0, colon)), kName))
      continue;
    std::u16string_view value = zeq::TrimBlanks(item.substr(colon + 1));
    if (!value.empty() && value[0] == u'#') value.remove_prefix(1);
    // The first match ends the search, even when its value is empty.
    return std::u16string(value);
  }
  return {};
}

}  // namespace

void TCT_TextBox::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string_view name = qmtZEQDOCX::LocalName(AAttributes.GetAttributes(i));
    const std::u16string_view value = AAttributes.GetValues(i);
    if (name == u"inset") {
      KeepText(Finset, value);
    } else if (name == u"style") {
      KeepText(FStyle, value);
      KeepText(FNextTextBox, NextTextBoxOf(value));
    } else if (name == u"id") {
      KeepText(FId, value);
    } else if (name == u"singleclick") {
      KeepText(FO_Singleclick, value);
    } else if (name == u"insetmode") {
      KeepText(FO_Insetmode, value);
    }
  }
  // Set even when none of the five names was found.
  FAssigneds.Include(xaAttributes);
}

void TCT_TextBox::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FBlockContents) FBlockContents->ReleaseItems(AOut);
}

// ---- write side -----------------------------------------------------------------------

int TVMLReader::CheckAssigned() {
  int e = qmtZEQCommon::CheckObject(FElements.get());
  for (auto& t : FShapetypes) e += qmtZEQCommon::CheckObject(t.get());
  // FOrder holds const pointers, but the objects behind them are the non-const ones owned by
  // FShapes and FGroups, so the cast is valid.
  for (const qmtZEQVML::TCT_ShapeCommon* s : FOrder) e += qmtZEQCommon::CheckObject(const_cast<qmtZEQVML::TCT_ShapeCommon*>(s));
  e += qmtZEQCommon::CheckObject(FOLEObject.get());
  // No attributes are counted because the reader has no tag of its own; Write emits just the
  // children.
  return qmtZEQCommon::SetMarks(*this, 0, e);
}

void TVMLReader::Write(TQmtWriteXML& AWriter) {
  if (FElements) FElements->Write(AWriter);
  for (auto& t : FShapetypes) qmtZEQCommon::WriteElement(AWriter, u"v:shapetype", t.get());
  for (const qmtZEQVML::TCT_ShapeCommon* s : FOrder) {
    auto* shape = const_cast<qmtZEQVML::TCT_ShapeCommon*>(s);
    qmtZEQCommon::WriteElement(AWriter, shape->ElementName(), shape);
  }
  qmtZEQCommon::WriteElement(AWriter, u"o:OLEObject", FOLEObject.get());
}

void TVMLReader::WriteShapeAttributes(TQmtWriteXML& AWriter) {
  // This is the last shape read or built. Groups are not considered, so a picture holding only
  // groups writes nothing here.
  if (qmtZEQVML::TCT_ShapeStd* shape = ShapeStd()) shape->WriteAttributes(AWriter);
}

void TVMLReader::AssignShapeAttributes(TQmtXMLAttributeList& AAttributes) {
  if (qmtZEQVML::TCT_ShapeStd* shape = ShapeStd()) shape->AssignAttributes(AAttributes);
}

qmtZEQVML::TCT_ShapeStd* TVMLReader::Create_ShapeStd() {
  if (!FShapes.empty()) return FShapes.back().get();
  // "shape" is in CreateShape's table, so the result is not null and can be used at once.
  FShapes.push_back(qmtZEQVML::CreateShape("shape", FOwner));
  FShapes.back()->FTextBoxReader = FTextBoxReader;
  FOrder.push_back(FShapes.back().get());
  return FShapes.back().get();
}

int TCT_TextBox::CheckAssigned() {
  // The style counts once whether it comes from FStyle or FNextTextBox, matching the either-or in
  // WriteAttributes. A box with a style, a next box and an id counts 2.
  const int a = int(!FId.empty()) + int(!FStyle.empty() || !FNextTextBox.empty()) + int(!Finset.empty()) +
                int(!FO_Singleclick.empty()) + int(!FO_Insetmode.empty());
  FBlockContents->CheckAssigned();
  // The box is written with its content element even when it is empty.
  return qmtZEQCommon::SetMarks(*this, a, 1);
}

void TCT_TextBox::WriteAttributes(TQmtWriteXML& AWriter) {
  if (!Finset.empty()) AWriter.AddAttribute(u"inset", Finset);
  // The style as read wins, so changing FNextTextBox on a box that has one does not alter what is
  // written.
  if (!FStyle.empty()) AWriter.AddAttribute(u"style", FStyle);
  else if (!FNextTextBox.empty()) AWriter.AddAttribute(u"style", u"mso-next-textbox:#" + FNextTextBox);
  if (!FId.empty()) AWriter.AddAttribute(u"id", FId);
  if (!FO_Singleclick.empty()) AWriter.AddAttribute(u"o:singleclick", FO_Singleclick);
  if (!FO_Insetmode.empty()) AWriter.AddAttribute(u"o:insetmode", FO_Insetmode);
}

void TCT_TextBox::Write(TQmtWriteXML& AWriter) {
  AWriter.BeginTag(u"txbxContent");
  for (int i = 0; i < FBlockContents->Count(); ++i) FBlockContents->GetItems(i)->Write(AWriter);
  AWriter.EndTag();
}

void WriteLinkedFallback(TQmtWriteXML& AWriter, std::u16string_view AName, qmtZEQCommon::TQMTBase* AObject,
                         const TCT_TextBoxQmtList* ATextBoxes) {
  bool linked = false;
  const qmtZEQDrawingCommon::TKeptXml* choice = nullptr;
  if (AObject && ATextBoxes)
    for (int i = 0; i < ATextBoxes->Count() && !linked; ++i) {
      // The loop stops at the first linked box, so choice ends up as the one belonging to that
      // box.
      linked = ATextBoxes->GetItems(i)->FLinkedFallback;
      choice = ATextBoxes->GetItems(i)->FLinkedChoice.get();
    }
  if (!linked) {
    qmtZEQCommon::WriteElement(AWriter, AName, AObject);
    return;
  }
  AWriter.BeginTag(u"mc:AlternateContent");
  if (choice && !choice->Empty()) {
    choice->Write(AWriter);  // the choice as read, its shape whole
  } else {
    // Attributes are added before the tag that carries them is begun, so this one lands on
    // mc:Choice.
    AWriter.AddAttribute(u"Requires", u"wps");
    AWriter.BeginTag(u"mc:Choice");
    AWriter.SimpleTag(u"wps:linkedTxbx");
    AWriter.EndTag();
  }
  // The fallback comes after the choice, as markup compatibility requires: a reader that does not
  // understand the choice uses this copy.
  AWriter.BeginTag(u"mc:Fallback");
  qmtZEQCommon::WriteElement(AWriter, AName, AObject);
  AWriter.EndTag();
  AWriter.EndTag();
}
