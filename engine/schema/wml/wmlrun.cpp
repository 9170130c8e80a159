// Hand-written behaviour of the run-level classes: run splitting, the order
// lists of tracked changes, the namespace switch of pictures and objects.
#include "schema/wml/wmlrun.gen.h"

#include "schema/vml/vmlreader.h"
#include "schema/drawing/dmlworddrawing.gen.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using TObj = qmtZEQCommon::TQMTBase;

// ---- runs ---------------------------------------------------------------------------

TCT_R* TCT_RQmtList::Add() {
  TCT_R* run = TQmtList::Add();
  run->FRunsList = this;
  return run;
}

// A run keeps at most one text: every tag after its first non-empty w:t goes
// to a new run appended to the same list, which takes the tag as its own first
// child and takes its formatting from the runs before it.
TObj* TCT_R::HandleElement(TQmtReadXML& AReader) {
  if (FRunsList && FEG_RPr && !FEG_RPr->FT.empty()) {
    TCT_R* next = FRunsList->Add();
    next->FAssignCHPX = true;
    if (FRunsList->FOrder) FRunsList->FOrder->push_back(next);
    return next->HandleElement(AReader);
  }
  TObj* r = HandleGenerated(AReader);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

// w:t gives its text to the group itself (AssignContent); xml:space is taken
// without a field.
TObj* TEG_RPr::HandleElement(TQmtReadXML& AReader) {
  if (AReader.TagView() == "t" && qmtZEQDOCX::TagNamespace(AReader) == qmtZEQDOCX::TNs::W) return this;
  return qmtZEQDOCX::MarkRead(HandleGenerated(AReader), this);
}

// ---- order lists -------------------------------------------------------------------

void TEG_ContentRunContent::SetOrder(qmtZEQCommon::TKeptVector<TObj*>* AOrder) {
  FOrder = AOrder;
  if (FEG_RunLevelElts) FEG_RunLevelElts->FOrder = AOrder;
  if (FRuns) FRuns->FOrder = AOrder;
}

void TEG_ContentRunContent::LevelMade(TEG_RunLevelElts& ALevel) { ALevel.FOrder = FOrder; }

TObj* TEG_ContentRunContent::Record(TObj* AObject) {
  if (FOrder) FOrder->push_back(AObject);
  return AObject;
}

TObj* TEG_ContentRunContent::RunTaken(TObj* ARun) {
  FRuns->FOrder = FOrder;
  return Record(ARun);
}

TObj* TEG_RunLevelElts::Record(TObj* AObject) {
  if (FOrder) FOrder->push_back(AObject);
  return AObject;
}

namespace {

TObj* SetKind(TObj* AChange, TCT_RunTrackChangeType AType) {
  static_cast<TCT_RunTrackChange*>(AChange)->FType = AType;
  return AChange;
}

}  // namespace

TObj* TEG_RunLevelElts::TakenIns(TObj* AChange) { return Record(SetKind(AChange, ctrtctIns)); }
TObj* TEG_RunLevelElts::TakenDel(TObj* AChange) { return Record(SetKind(AChange, ctrtctDel)); }
TObj* TEG_RunLevelElts::TakenMoveFrom(TObj* AChange) { return Record(SetKind(AChange, ctrtctMoveFrom)); }
TObj* TEG_RunLevelElts::TakenMoveTo(TObj* AChange) { return Record(SetKind(AChange, ctrtctMoveTo)); }

bool TEG_RangeMarkupElements::IsBegin() const {
  return (FBookmarkStartQmtList && FBookmarkStartQmtList->Count() > 0) ||
         (FCommentRangeStartQmtList && FCommentRangeStartQmtList->Count() > 0);
}

// ---- pictures and objects ---------------------------------------------------------
// Their children are VML, matched with prefixes: the switch is on while a child
// (and its subtree) is dispatched and off again after it.

void TCT_Picture::BeforeTag(TQmtReadXML& AReader) {
  FXMLReader = &AReader;
  AReader.SetIncludeNamespace(true);
}

void TCT_Picture::AfterTag() {
  if (FXMLReader) FXMLReader->SetIncludeNamespace(false);
}

// A text box is read as WordprocessingML again: its attributes and content
// lose their prefixes (the dispatcher restores the mode at its end tag).
// Every text box is kept until the tree is freed.
TObj* TCT_Picture::TextBoxTaken(TObj* ATextBox) {
  if (FXMLReader) FXMLReader->SetIncludeNamespace(false);
  return ATextBox;
}

TObj* TCT_Object::TextBoxTaken(TObj* ATextBox) {
  if (FXMLReader) FXMLReader->SetIncludeNamespace(false);
  return ATextBox;
}

TObj* TCT_Picture::HandleElement(TQmtReadXML& AReader) {
  FXMLReader = &AReader;
  if (TObj* r = HandleGenerated(AReader)) return qmtZEQDOCX::MarkRead(r, this);
  if (!FVMLReader) FVMLReader = std::make_unique<TVMLReader>(FOwner, this);
  return FVMLReader->HandleElement(AReader);
}

void TCT_Object::BeforeTag(TQmtReadXML& AReader) {
  FXMLReader = &AReader;
  AReader.SetIncludeNamespace(true);
}

void TCT_Object::AfterTag() {
  if (FXMLReader) FXMLReader->SetIncludeNamespace(false);
}

// An object reads the text boxes of its shapes like a picture does.
TObj* TCT_Object::HandleElement(TQmtReadXML& AReader) {
  FXMLReader = &AReader;
  if (TObj* r = HandleGenerated(AReader)) return qmtZEQDOCX::MarkRead(r, this);
  if (!FVMLReader) FVMLReader = std::make_unique<TVMLReader>(FOwner, this);
  return FVMLReader->HandleElement(AReader);
}

// ---- write side --------------------------------------------------------------------

// A run object is its properties, its inner content (the data's children,
// WriteGenerated) and, last, its text: the w:t that ended it (a run split off
// the one before it continues that w:r).
void TCT_R::Write(TQmtWriteXML& AWriter) {
  WriteGenerated(AWriter);
  if (!FEG_RPr) return;
  for (auto [name, text] : {std::pair<std::string_view, const std::u16string*>{"t", &FEG_RPr->FT},
                            {"delText", &FEG_RPr->FdelText}}) {
    if (text->empty()) continue;
    if (qmtZEQDOCX::NeedsPreserve(*text)) AWriter.AddAttribute("xml:space", u"preserve");
    AWriter.BeginTag(name);
    AWriter.AddText(*text);
    AWriter.EndTag();
  }
}

// The properties' children; the run writes the text after its inner content.
void TEG_RPr::Write(TQmtWriteXML& AWriter) { WriteGenerated(AWriter); }

void TCT_RQmtList::Write(TQmtWriteXML& AWriter, std::string_view AName) {
  for (int i = 0; i < Count(); ++i) i = std::max(i, WriteRunAt(AWriter, AName, i));
}

int TCT_RQmtList::WriteRunAt(TQmtWriteXML& AWriter, std::string_view AName, int AIndex) {
  TCT_R* run = GetItems(AIndex);
  if (!run->Assigned()) return AIndex - 1;
  if (run->Assigneds().Contains(xaAttributes)) run->WriteAttributes(AWriter);
  AWriter.BeginTag(AName);
  run->Write(AWriter);
  int i = AIndex;
  while (i + 1 < Count() && GetItems(i + 1)->FAssignCHPX) GetItems(++i)->Write(AWriter);
  AWriter.EndTag();
  return i;
}

// A change's content in document order (FOrder), each object under the name
// of the child that holds it (the children and their names are the data's,
// TEG_ContentRunContent::EachChild); the lists are walked alongside (the items
// of one list stand in FOrder in their list's order), so the cost is the
// items times the children. A run and the runs split off it are one w:r.
// Items that FOrder does not name (added by a caller) follow, child by child.
void TCT_RunTrackChange::Write(TQmtWriteXML& AWriter) {
  TEG_ContentRunContent* g = FEG_ContentRunContent.get();
  if (!g) return;
  std::vector<qmtZEQDOCX::TNamedChild> children;
  g->EachChild(children);
  std::vector<int> at(children.size(), 0);  // items of each child written so far
  TCT_RQmtList* runs = g->FRuns.get();
  // Writes the item i of child c (and, of the runs, those split off it); the next item's index.
  auto write = [&](const qmtZEQDOCX::TNamedChild& c, int i) {
    if (c.List && c.List == runs) return std::max(i, runs->WriteRunAt(AWriter, c.Name, i)) + 1;
    qmtZEQCommon::WriteElement(AWriter, c.Name, c.List ? c.List->GetItems(i) : c.Object);
    return i + 1;
  };
  auto count = [](const qmtZEQDOCX::TNamedChild& c) { return c.List ? c.List->Count() : c.Object ? 1 : 0; };
  for (TObj* o : FOrder)
    for (size_t k = 0; k < children.size(); ++k) {
      const qmtZEQDOCX::TNamedChild& c = children[k];
      if (at[k] < count(c) && o == (c.List ? c.List->GetItems(at[k]) : c.Object)) {
        at[k] = write(c, at[k]);
        break;
      }
    }
  for (size_t k = 0; k < children.size(); ++k)
    while (at[k] < count(children[k])) at[k] = write(children[k], at[k]);
}

TCT_R* TEG_ContentRunContent::AddRun() {
  auto* run = static_cast<TCT_R*>(qmtZEQDOCX::TakeItem(FRuns, FOwner));
  RunTaken(run);
  return qmtZEQCommon::MarkBuilt(run);
}

// A picture writes its VML (the shapes hold their text boxes), then its movie
// and control, then the text boxes no shape took.
namespace {

template <class T>
int CheckVml(T& AObject) {
  int e = AObject.CheckGenerated();
  if (AObject.FVMLReader) e += AObject.FVMLReader->CheckAssigned();
  return qmtZEQCommon::SetMarks(AObject, AObject.Assigneds().Contains(xaAttributes) ? 1 : 0, e);
}

void WriteLooseTextBoxes(TQmtWriteXML& AWriter, TCT_TextBoxQmtList* ABoxes) {
  if (!ABoxes) return;
  for (int i = 0; i < ABoxes->Count(); ++i)
    if (!ABoxes->GetItems(i)->FInShape) qmtZEQCommon::WriteElement(AWriter, u"v:textbox", ABoxes->GetItems(i));
}

}  // namespace

// ---- the picture's write side ----------------------------------------------------------
// What a picture writes, first that applies: its DOM tree, replayed unchanged
// (each node under its own qualified name, the writer's prefix off meanwhile);
// the VML it read; for a picture a caller built, VML made from the write-only
// fields by graphic type: 6 (a rectangle) a v:shape holding the picture's text
// box in a v:textbox, or a v:rect when it has none, with a v:shapetype first
// when FShapeWriteType is set; 7 (a horizontal line) a v:rect with the o:hr
// attributes. Then its movie and control, and the text boxes no shape took.
// Left open by the description and decided here: colours are 0xRRGGBB (a set
// high byte means none), lengths are points written with "pt", the shape type
// is the rectangle's (o:spt 202), ids are "_x0000_s<FSpId>" and
// "_x0000_i<FRectId>", and the w10:wrap ordinal 3 is "through" (the schema's
// value).

namespace {

std::u16string Pt(double AValue) { return FloatToXmlStr(AValue) + u"pt"; }

std::u16string Rgb(uint32_t AColor) { return u"#" + IntToXmlHexDigits(int32_t(AColor & 0xFFFFFF), 6); }

// The DOM's nodes below ARoot, with no namespace prefix added.
void ReplayDom(TQmtWriteXML& AWriter, const TQmtDOMNode* ARoot) {
  const std::u16string prefix = AWriter.Namespace();
  AWriter.SetNamespace(u"");
  for (int i = 0; i < ARoot->Count(); ++i) WriteDOMNode(AWriter, *ARoot->GetItems(i));
  AWriter.SetNamespace(prefix);
}

}  // namespace

TCT_TextBox* TCT_Picture::Create_TextBox() {
  if (!FTextBoxes) FTextBoxes = std::make_unique<TCT_TextBoxQmtList>(FOwner);
  return FTextBoxes->Count() ? FTextBoxes->GetItems(FTextBoxes->Count() - 1) : FTextBoxes->Add();
}

TVMLReader* TCT_Picture::Create_VML() {
  if (!FVMLReader) FVMLReader = std::make_unique<TVMLReader>(FOwner, this);
  return FVMLReader.get();
}

TQmtSimpleDOM* TCT_Picture::CreateDOM() {
  if (!FDOM) FDOM = std::make_unique<TQmtSimpleDOM>();
  return FDOM.get();
}

int TCT_Picture::CheckAssigned() {
  CheckVml(*this);
  const bool made = FDOM || FGrType == kGrRectangle || FGrType == kGrHorizLine;
  if (!made) return qmtZEQCommon::SetMarks(*this, 0, Assigneds().Contains(xaElements) ? 1 : 0);
  if (FTextBoxes) FTextBoxes->CheckAssigned();
  return qmtZEQCommon::SetMarks(*this, 0, 1);
}

void TCT_Picture::Write(TQmtWriteXML& AWriter) {
  bool boxesWritten = false;
  if (FDOM) {
    ReplayDom(AWriter, FDOM->Root());
  } else if (FVMLReader) {
    FVMLReader->Write(AWriter);
  } else if (FGrType == kGrRectangle) {
    if (FShapeWriteType) {
      AWriter.AddAttribute(u"id", FShapeTypeId);
      AWriter.AddAttribute(u"coordsize", u"21600,21600");
      AWriter.AddAttribute(u"o:spt", u"202");
      AWriter.AddAttribute(u"path", FPath.empty() ? u"m,l,21600r21600,l21600,xe" : FPath);
      AWriter.BeginTag(u"v:shapetype");
      AWriter.AddAttribute(u"joinstyle", u"miter");
      AWriter.SimpleTag(u"v:stroke");
      AWriter.AddAttribute(u"gradientshapeok", u"t");
      AWriter.AddAttribute(u"o:connecttype", u"rect");
      AWriter.SimpleTag(u"v:path");
      AWriter.EndTag();
    }
    TCT_TextBox* box = FTextBoxes && FTextBoxes->Count() ? FTextBoxes->GetItems(FTextBoxes->Count() - 1) : nullptr;
    std::u16string style = u"position:absolute;margin-left:" + Pt(FShapeLeft) + u";margin-top:" + Pt(FShapeTop) +
                           u";width:" + Pt(FShapeWidth) + u";height:" + Pt(FShapeHeight) + u";z-index:" +
                           IntToXmlStr(FShapeZIndex);
    if (!FShapeMsoPositionHorizontalRelative.empty())
      style += u";mso-position-horizontal-relative:" + FShapeMsoPositionHorizontalRelative;
    if (!FShapeMsoPositionVerticalRelative.empty())
      style += u";mso-position-vertical-relative:" + FShapeMsoPositionVerticalRelative;
    AWriter.AddAttribute(u"id", u"_x0000_s" + IntToXmlStr(FSpId));
    if (box && FShapeWriteType) AWriter.AddAttribute(u"type", u"#" + FShapeTypeId);
    AWriter.AddAttribute(u"style", style);
    if (!(FShapeFillColor & 0xFF000000u)) AWriter.AddAttribute(u"fillcolor", Rgb(FShapeFillColor));
    if (!FShapeStroked) AWriter.AddAttribute(u"stroked", u"f");
    AWriter.AddAttribute(u"strokecolor", Rgb(FShapeStrokeColor));
    AWriter.AddAttribute(u"strokeweight", Pt(FShapeStrokeWeight));
    AWriter.BeginTag(box ? u"v:shape" : u"v:rect");
    if (box) {
      qmtZEQCommon::WriteElement(AWriter, u"v:textbox", box);
      boxesWritten = true;
    }
    static constexpr std::u16string_view kWraps[] = {u"none", u"square", u"tight", u"through", u"topAndBottom"};
    if (FShapew10Wrap >= 0 && size_t(FShapew10Wrap) < std::size(kWraps)) {
      AWriter.AddAttribute(u"type", kWraps[FShapew10Wrap]);
      AWriter.SimpleTag(u"w10:wrap");
    }
    AWriter.EndTag();
  } else if (FGrType == kGrHorizLine) {
    AWriter.AddAttribute(u"id", u"_x0000_i" + IntToXmlStr(FRectId));
    AWriter.AddAttribute(u"style", u"width:0;height:1.5pt");
    AWriter.AddAttribute(u"o:hralign", u"center");
    AWriter.AddAttribute(u"o:hrstd", u"t");
    AWriter.AddAttribute(u"o:hr", u"t");
    AWriter.AddAttribute(u"fillcolor", u"#a0a0a0");
    AWriter.AddAttribute(u"stroked", u"f");
    AWriter.SimpleTag(u"v:rect");
  }
  qmtZEQCommon::WriteElement(AWriter, u"movie", FMovie.get());
  qmtZEQCommon::WriteElement(AWriter, u"control", FControl.get());
  if (!boxesWritten) WriteLooseTextBoxes(AWriter, FTextBoxes.get());
}

int TCT_Object::CheckAssigned() { return CheckVml(*this); }

void TCT_Object::Write(TQmtWriteXML& AWriter) {
  if (FVMLReader) FVMLReader->Write(AWriter);
  qmtZEQCommon::WriteElement(AWriter, u"control", FControl.get());
  WriteLooseTextBoxes(AWriter, FTextBoxes.get());
}

void TEG_RunInnerContent::WritePict(TQmtWriteXML& AWriter) {
  WriteLinkedFallback(AWriter, u"pict", FPict.get(), FPict ? FPict->FTextBoxes.get() : nullptr);
}

void TEG_RunInnerContent::WriteObject(TQmtWriteXML& AWriter) {
  WriteLinkedFallback(AWriter, u"object", FObject.get(), FObject ? FObject->FTextBoxes.get() : nullptr);
}
