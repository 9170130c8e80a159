// Hand-written behaviour of the VML classes: the children of shapes, shape
// types and groups, formulas and handles, the from and to of lines, the
// OLE object of a w:object and the text elements it holds.
#include "schema/vml/vmlshapes.h"

#include <cmath>

#include "base/zeqcore.h"
#include "base/zequtils.h"
#include "schema/drawing/dmlvalues.h"
#include "schema/vml/vmlreader.h"

namespace qmtZEQVML {

using TObj = qmtZEQCommon::TQMTBase;
using qmtZEQDOCX::TNs;

namespace {

bool Is(const TQmtReadXML& AReader, TNs ANs, std::string_view AName) {
  return AReader.TagView() == AName && qmtZEQDOCX::TagNamespace(AReader) == ANs;
}

template <class T>
std::unique_ptr<TCT_ShapeStd> Make(qmtZEQDOCX::TQMTDocBase* AOwner) {
  return std::make_unique<T>(AOwner);
}

}  // namespace

std::unique_ptr<TCT_ShapeStd> CreateShape(std::string_view ALocalName, qmtZEQDOCX::TQMTDocBase* AOwner) {
  struct TKind {
    std::string_view Name;
    std::unique_ptr<TCT_ShapeStd> (*Make)(qmtZEQDOCX::TQMTDocBase*);
  };
  static constexpr TKind kKinds[] = {
      {"shape", Make<TCT_Shape>},   {"rect", Make<TCT_Rect>},       {"oval", Make<TCT_Oval>},
      {"line", Make<TCT_Line>},     {"image", Make<TCT_Image>},     {"roundrect", Make<TCT_RoundRect>},
      {"arc", Make<TCT_Arc>},       {"curve", Make<TCT_Curve>},     {"polyline", Make<TCT_PolyLine>},
  };
  for (const TKind& k : kKinds)
    if (k.Name == ALocalName) return k.Make(AOwner);
  return nullptr;
}

// ---- shape elements ----------------------------------------------------------------

// One more formula or handle of a list of ASize: at most
// zeq::Limits::MaxPathCommands of one list, counted with the geometry items
// of the part; false past either.
bool TEG_ShapeElements::TakeListItem(size_t ASize) {
  return ASize < zeq::Limits::MaxPathCommands && qmtZEQDrawingCommon::TakeGeometryItem(FOwner, 0);
}

// v:formulas and v:handles add no level: their v:f and v:h come back here;
// one past the caps is reported and skipped.
TObj* TEG_ShapeElements::HandleElement(TQmtReadXML& AReader) {
  if (TObj* r = HandleGenerated(AReader)) return qmtZEQDOCX::MarkRead(r, this);
  if (qmtZEQDOCX::TagNamespace(AReader) != TNs::V) return nullptr;
  std::string_view tag = AReader.TagView();
  if (tag == "formulas") {
    FHasFormulas = true;
    return this;
  }
  if (tag == "f") {
    // A v:f outside v:formulas belongs to no list.
    if (!FHasFormulas) return this;
    if (!TakeListItem(FFormulas.size())) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
    std::u16string eqn;
    AReader.Attributes().Find(u"eqn", eqn);
    // The list's room and the text count against the load's budget until
    // the object is freed.
    if (FFormulas.size() == FFormulas.capacity()) {
      const size_t was = FFormulas.capacity(), room = was ? was * 2 : 4;
      CountKept(zeq::HeapCost(room * sizeof(std::u16string)) - (was ? zeq::HeapCost(was * sizeof(std::u16string)) : 0));
      FFormulas.reserve(room);
    }
    CountKept(TextHeapBytes(eqn.size()));
    FFormulas.push_back(std::move(eqn));
    return this;
  }
  if (tag == "handles") return this;
  if (tag == "h") {
    if (!TakeListItem(FV_Handles ? size_t(FV_Handles->Count()) : 0))
      return qmtZEQDOCX::UnknownElement(FOwner, AReader);
    return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeItem(FV_Handles, FOwner), this);
  }
  return nullptr;
}

void TEG_ShapeElements::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FV_Handles) FV_Handles->ReleaseItems(AOut);
}

// ---- shapes ---------------------------------------------------------------------------

// The shape elements first, then the text box, the wrap and the kind's own
// child. Anything else is reported and skipped with its subtree, so its
// attributes never land on the shape.
TObj* TCT_ShapeStd::HandleElement(TQmtReadXML& AReader) {
  if (!FV_EG_ShapeElements) FV_EG_ShapeElements = std::make_unique<TEG_ShapeElements>(FOwner);
  if (TObj* r = FV_EG_ShapeElements->HandleElement(AReader)) return r;
  if (Is(AReader, TNs::V, "textbox") && FTextBoxReader) {
    TObj* r = FTextBoxReader->HandleElement(AReader);
    if (auto* box = dynamic_cast<TCT_TextBox*>(r)) {
      FTextBox = box;
      box->FInShape = true;
      auto* reader = dynamic_cast<qmtZEQDOCX::TQMTReader*>(&AReader);
      box->FLinkedFallback = reader && reader->InLinkedBoxFallback();
      if (box->FLinkedFallback) box->FLinkedChoice = reader->TakeLinkedChoice();
    }
    return r;
  }
  if (Is(AReader, TNs::W10, "wrap")) {
    std::u16string type;
    if (AReader.Attributes().Find(u"type", type) && !ReadEnum(type, Fw10Wrap))
      qmtZEQDOCX::ReportBadValue(FOwner, u"type", type);
    // the element keeps its attributes as read; a second one reads into it
    return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FW10_Wrap, FOwner), this);
  }
  if (Is(AReader, TNs::W10, "anchorlock"))
    return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FW10_Anchorlock, FOwner), this);
  if (TObj* r = HandleOwnChild(AReader)) return qmtZEQDOCX::MarkRead(r, this);
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TCT_ShapeStd::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FV_EG_ShapeElements) AOut.push_back(std::move(FV_EG_ShapeElements));
  if (FW10_Wrap) AOut.push_back(std::move(FW10_Wrap));
  if (FW10_Anchorlock) AOut.push_back(std::move(FW10_Anchorlock));
}

TObj* TCT_Shape::HandleOwnChild(TQmtReadXML& AReader) {
  return Is(AReader, TNs::O, "ink") ? qmtZEQDOCX::TakeOnce(FO_Ink, FOwner) : nullptr;
}

void TCT_Shape::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FO_Ink) AOut.push_back(std::move(FO_Ink));
}

TObj* TCT_PolyLine::HandleOwnChild(TQmtReadXML& AReader) {
  return Is(AReader, TNs::O, "ink") ? qmtZEQDOCX::TakeOnce(FO_Ink, FOwner) : nullptr;
}

void TCT_PolyLine::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FO_Ink) AOut.push_back(std::move(FO_Ink));
}

namespace {

void ParsePoint(std::u16string_view AValue, double& AX, double& AY) {
  size_t comma = AValue.find(u',');
  AX = VmlLengthToPoints(AValue.substr(0, comma), 0);
  AY = comma == std::u16string_view::npos ? 0 : VmlLengthToPoints(AValue.substr(comma + 1), 0);
}

bool SameNumber(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

// The text read while it still gives the point; the point in points otherwise.
std::u16string FormatPoint(const std::u16string& AText, double AX, double AY) {
  if (!AText.empty()) {
    double x = 0, y = 0;
    ParsePoint(AText, x, y);
    if (SameNumber(x, AX) && SameNumber(y, AY)) return AText;
  }
  return zeq::FormatFloat(AX) + u"pt," + zeq::FormatFloat(AY) + u"pt";
}

}  // namespace

void TCT_Line::SetStrFrom(std::u16string_view AValue) {
  KeepText(FFromText, AValue);
  ParsePoint(AValue, FX1, FY1);
}
void TCT_Line::SetStrTo(std::u16string_view AValue) {
  KeepText(FToText, AValue);
  ParsePoint(AValue, FX2, FY2);
}
std::u16string TCT_Line::StrFrom() const { return FormatPoint(FFromText, FX1, FY1); }
std::u16string TCT_Line::StrTo() const { return FormatPoint(FToText, FX2, FY2); }

// ---- shape types and groups --------------------------------------------------------------

bool TCT_Shapetype::Filled() const {
  bool filled = false;
  ReadLenientBool(FFilled, filled);
  return filled;
}

TObj* TCT_Shapetype::HandleElement(TQmtReadXML& AReader) {
  if (!FV_EG_ShapeElements) FV_EG_ShapeElements = std::make_unique<TEG_ShapeElements>(FOwner);
  if (TObj* r = FV_EG_ShapeElements->HandleElement(AReader)) return r;
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TCT_Shapetype::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FV_EG_ShapeElements) AOut.push_back(std::move(FV_EG_ShapeElements));
}

TObj* TCT_Group::HandleElement(TQmtReadXML& AReader) {
  if (qmtZEQDOCX::TagNamespace(AReader) == TNs::V) {
    std::string_view tag = AReader.TagView();
    if (std::unique_ptr<TCT_ShapeStd> shape = CreateShape(tag, FOwner)) {
      shape->FTextBoxReader = FTextBoxReader;
      FShapes.push_back(std::move(shape));
      FOrder.push_back(FShapes.back().get());
      return qmtZEQDOCX::MarkRead(FShapes.back().get(), this);
    }
    if (tag == "group") {
      FGroups.push_back(std::make_unique<TCT_Group>(FOwner));
      FGroups.back()->FTextBoxReader = FTextBoxReader;
      FOrder.push_back(FGroups.back().get());
      return qmtZEQDOCX::MarkRead(FGroups.back().get(), this);
    }
    if (tag == "shapetype") {
      FShapetypes.push_back(std::make_unique<TCT_Shapetype>(FOwner));
      return qmtZEQDOCX::MarkRead(FShapetypes.back().get(), this);
    }
  }
  if (!FV_EG_ShapeElements) FV_EG_ShapeElements = std::make_unique<TEG_ShapeElements>(FOwner);
  if (TObj* r = FV_EG_ShapeElements->HandleElement(AReader)) return r;
  // a group's own wrap and anchor lock, kept as read like a shape's
  if (Is(AReader, TNs::W10, "wrap")) return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FW10_Wrap, FOwner), this);
  if (Is(AReader, TNs::W10, "anchorlock"))
    return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FW10_Anchorlock, FOwner), this);
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TCT_Group::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FV_EG_ShapeElements) AOut.push_back(std::move(FV_EG_ShapeElements));
  if (FW10_Wrap) AOut.push_back(std::move(FW10_Wrap));
  if (FW10_Anchorlock) AOut.push_back(std::move(FW10_Anchorlock));
  for (auto& s : FShapes) AOut.push_back(std::move(s));
  for (auto& g : FGroups) AOut.push_back(std::move(g));
  for (auto& t : FShapetypes) AOut.push_back(std::move(t));
  FShapes.clear();
  FGroups.clear();
  FShapetypes.clear();
  FOrder.clear();
}

// ---- OLE objects ----------------------------------------------------------------------

void TVmlTextElement::AssignContent(std::u16string_view AText) { KeepText(FText, AText); }

TObj* TVmlTextElement::HandleElement(TQmtReadXML& AReader) { return qmtZEQDOCX::UnknownElement(FOwner, AReader); }

void TVmlTextElement::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) qmtZEQDOCX::ReportUnknownAttribute(FOwner, AAttributes.GetAttributes(i));
}

// o:LinkType, o:LockedField and o:FieldCodes, each once; a second one is read
// into the first.
TObj* TCT_OLEObject::HandleElement(TQmtReadXML& AReader) {
  TObj* r = nullptr;
  if (Is(AReader, TNs::O, "LinkType")) r = qmtZEQDOCX::TakeOnce(FO_LinkType, FOwner);
  else if (Is(AReader, TNs::O, "LockedField")) r = qmtZEQDOCX::TakeOnce(FO_LockedField, FOwner);
  else if (Is(AReader, TNs::O, "FieldCodes")) r = qmtZEQDOCX::TakeOnce(FO_FieldCodes, FOwner);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

void TCT_OLEObject::ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FO_LinkType) AOut.push_back(std::move(FO_LinkType));
  if (FO_LockedField) AOut.push_back(std::move(FO_LockedField));
  if (FO_FieldCodes) AOut.push_back(std::move(FO_FieldCodes));
}

}  // namespace qmtZEQVML

// ---- write side ------------------------------------------------------------------------

namespace qmtZEQVML {

namespace {

int CheckFormulas(const std::vector<std::u16string>& AFormulas, bool AHas) { return AHas ? 1 + int(AFormulas.size()) : 0; }

}  // namespace

TCT_VmlFormulas* TEG_ShapeElements::CreateFormulas() {
  FFormulas.clear();
  FHasFormulas = true;
  return &FFormulas;
}

TCT_HQmtList* TEG_ShapeElements::Create_V_HandlesQmtList() {
  if (FV_Handles) FV_Handles->FreeItems();
  FV_Handles = std::make_unique<TCT_HQmtList>(FOwner);
  return FV_Handles.get();
}

// v:formulas with one v:f per formula, v:handles with one v:h per handle,
// after the generated children.
int TEG_ShapeElements::CheckAssigned() {
  const int e = CheckGenerated() + CheckFormulas(FFormulas, FHasFormulas) + qmtZEQCommon::CheckList(FV_Handles.get());
  return qmtZEQCommon::SetMarks(*this, CountAttributes(), e);
}

void TEG_ShapeElements::Write(TQmtWriteXML& AWriter) {
  WriteGenerated(AWriter);
  if (FHasFormulas) {
    AWriter.BeginTag(u"v:formulas");
    for (const std::u16string& eqn : FFormulas) {
      AWriter.AddAttribute(u"eqn", eqn);
      AWriter.SimpleTag(u"v:f");
    }
    AWriter.EndTag();
  }
  if (FV_Handles && FV_Handles->Count() > 0) {
    AWriter.BeginTag(u"v:handles");
    FV_Handles->Write(AWriter, u"v:h");
    AWriter.EndTag();
  }
}

std::u16string_view TCT_ShapeStd::ElementName() const {
  static constexpr std::u16string_view kNames[] = {u"v:arc",      u"v:curve", u"v:image",     u"v:line",
                                                   u"v:oval",     u"v:polyline", u"v:rect", u"v:roundrect",
                                                   u"v:shape"};
  const size_t kind = size_t(StdShapeType());
  return kind < std::size(kNames) ? kNames[kind] : u"v:shape";
}

// The shape elements, the text box the shape handed out, the wrap (as read;
// a shape built with a wrap kind and no w10:wrap: its type), the anchor
// lock, the kind's own child.
int TCT_ShapeStd::CheckAssigned() {
  int e = qmtZEQCommon::CheckObject(FV_EG_ShapeElements.get()) + qmtZEQCommon::CheckObject(FTextBox) + CheckOwnChild();
  if (FW10_Wrap) e += qmtZEQCommon::CheckObject(FW10_Wrap.get());
  else if (Fw10Wrap != stw10wNone) ++e;
  e += qmtZEQCommon::CheckObject(FW10_Anchorlock.get());
  return qmtZEQCommon::SetMarks(*this, CountAttributes(), e);
}

void TCT_ShapeStd::Write(TQmtWriteXML& AWriter) {
  if (FV_EG_ShapeElements) FV_EG_ShapeElements->Write(AWriter);
  qmtZEQCommon::WriteElement(AWriter, u"v:textbox", FTextBox);
  if (FW10_Wrap) {
    qmtZEQCommon::WriteElement(AWriter, u"w10:wrap", FW10_Wrap.get());
  } else if (Fw10Wrap != stw10wNone) {
    AWriter.AddAttribute(u"type", EnumValue(Fw10Wrap));
    AWriter.SimpleTag(u"w10:wrap");
  }
  qmtZEQCommon::WriteElement(AWriter, u"w10:anchorlock", FW10_Anchorlock.get());
  WriteOwnChild(AWriter);
}

int TCT_Shape::CheckOwnChild() { return qmtZEQCommon::CheckObject(FO_Ink.get()); }
void TCT_Shape::WriteOwnChild(TQmtWriteXML& AWriter) { qmtZEQCommon::WriteElement(AWriter, u"o:ink", FO_Ink.get()); }
int TCT_PolyLine::CheckOwnChild() { return qmtZEQCommon::CheckObject(FO_Ink.get()); }
void TCT_PolyLine::WriteOwnChild(TQmtWriteXML& AWriter) { qmtZEQCommon::WriteElement(AWriter, u"o:ink", FO_Ink.get()); }

// The text as the element's content; an element read empty stays an element.
int TVmlTextElement::CheckAssigned() { return qmtZEQCommon::SetMarks(*this, 0, 0, !FText.empty()); }

void TVmlTextElement::Write(TQmtWriteXML& AWriter) { AWriter.AddText(FText); }

// The link's type, lock and field codes, in the schema's order.
int TCT_OLEObject::CheckAssigned() {
  const int e = qmtZEQCommon::CheckObject(FO_LinkType.get()) + qmtZEQCommon::CheckObject(FO_LockedField.get()) +
                qmtZEQCommon::CheckObject(FO_FieldCodes.get());
  return qmtZEQCommon::SetMarks(*this, CountAttributes(), e);
}

void TCT_OLEObject::Write(TQmtWriteXML& AWriter) {
  qmtZEQCommon::WriteElement(AWriter, u"o:LinkType", FO_LinkType.get());
  qmtZEQCommon::WriteElement(AWriter, u"o:LockedField", FO_LockedField.get());
  qmtZEQCommon::WriteElement(AWriter, u"o:FieldCodes", FO_FieldCodes.get());
}

int TCT_Shapetype::CheckAssigned() {
  return qmtZEQCommon::SetMarks(*this, CountAttributes(), qmtZEQCommon::CheckObject(FV_EG_ShapeElements.get()));
}

void TCT_Shapetype::Write(TQmtWriteXML& AWriter) {
  if (FV_EG_ShapeElements) FV_EG_ShapeElements->Write(AWriter);
}

// The shape elements, the wrap and anchor lock, the shape types, then the
// shapes and nested groups in document order.
int TCT_Group::CheckAssigned() {
  int e = qmtZEQCommon::CheckObject(FV_EG_ShapeElements.get()) + qmtZEQCommon::CheckObject(FW10_Wrap.get()) +
          qmtZEQCommon::CheckObject(FW10_Anchorlock.get());
  for (auto& t : FShapetypes) e += qmtZEQCommon::CheckObject(t.get());
  for (const TCT_ShapeCommon* s : FOrder) e += qmtZEQCommon::CheckObject(const_cast<TCT_ShapeCommon*>(s));
  return qmtZEQCommon::SetMarks(*this, CountAttributes(), e);
}

void TCT_Group::Write(TQmtWriteXML& AWriter) {
  if (FV_EG_ShapeElements) FV_EG_ShapeElements->Write(AWriter);
  qmtZEQCommon::WriteElement(AWriter, u"w10:wrap", FW10_Wrap.get());
  qmtZEQCommon::WriteElement(AWriter, u"w10:anchorlock", FW10_Anchorlock.get());
  for (auto& t : FShapetypes) qmtZEQCommon::WriteElement(AWriter, u"v:shapetype", t.get());
  for (const TCT_ShapeCommon* s : FOrder) {
    auto* shape = const_cast<TCT_ShapeCommon*>(s);
    qmtZEQCommon::WriteElement(AWriter, shape->ElementName(), shape);
  }
}

}  // namespace qmtZEQVML
