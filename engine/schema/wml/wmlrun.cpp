// Hand-written behaviour of the run-level classes: run splitting, the order
// lists of tracked changes, the namespace switch of pictures and objects.
#include "schema/wml/wmlrun.gen.h"

#include "schema/vml/vmlreader.h"
#include "schema/drawing/dmlworddrawing.gen.h"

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
