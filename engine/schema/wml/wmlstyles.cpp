#include "schema/wml/wmlstyles.h"

#include <string>

const std::array<std::u16string_view, 3> kLevelSuffixValues = {u"tab", u"space", u"nothing"};

// ---- TCT_LevelSuffix ----------------------------------------------------------------

TCT_LevelSuffix::TCT_LevelSuffix(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 1) {}

qmtZEQCommon::TQMTBase* TCT_LevelSuffix::HandleElement(TQmtReadXML& AReader) {
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TCT_LevelSuffix::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    if (qmtZEQDOCX::LocalName(name) != u"val") {
      qmtZEQDOCX::ReportUnknownAttribute(FOwner, name);
      continue;
    }
    uint32_t ordinal = 0;
    if (qmtZEQDOCX::ReadEnumIndex(AAttributes.GetValues(i), kLevelSuffixValues, ordinal))
      FVal = TST_LevelSuffix(ordinal);
    else
      qmtZEQDOCX::ReportBadValue(FOwner, name, AAttributes.GetValues(i));
  }
}

void TCT_LevelSuffix::Clear() {
  FAssigneds.Clear();
  FVal = TST_LevelSuffix(qmtZEQDOCX::kUnsetEnum);
}

// ---- roots ----------------------------------------------------------------------------

T__ROOT_Styles_::T__ROOT_Styles_(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

T__ROOT_Styles_::~T__ROOT_Styles_() { FreeChildren(); }

qmtZEQCommon::TQMTBase* T__ROOT_Styles_::HandleElement(TQmtReadXML& AReader) {
  qmtZEQDOCX::KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  if (AReader.TagView() != "styles") {
    qmtZEQDOCX::UnknownElement(FOwner, AReader);
    return this;
  }
  return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FStyles, FOwner), this);
}

void T__ROOT_Styles_::Clear() {
  FRootAttributes.Clear();
  FAssigneds.Clear();
  FreeChildren();
}

void T__ROOT_Styles_::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FStyles) AOut.push_back(std::move(FStyles));
}

T__ROOT_Numbering_::T__ROOT_Numbering_(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

T__ROOT_Numbering_::~T__ROOT_Numbering_() { FreeChildren(); }

qmtZEQCommon::TQMTBase* T__ROOT_Numbering_::HandleElement(TQmtReadXML& AReader) {
  qmtZEQDOCX::KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  if (AReader.TagView() != "numbering") {
    qmtZEQDOCX::UnknownElement(FOwner, AReader);
    return this;
  }
  return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FNumbering, FOwner), this);
}

void T__ROOT_Numbering_::Clear() {
  FRootAttributes.Clear();
  FAssigneds.Clear();
  FreeChildren();
}

void T__ROOT_Numbering_::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FNumbering) AOut.push_back(std::move(FNumbering));
}

// ---- part documents -------------------------------------------------------------------

TDocxStyles::TDocxStyles() { SetRoot(std::make_unique<T__ROOT_Styles_>(this)); }

TDocxNumbering::TDocxNumbering() { SetRoot(std::make_unique<T__ROOT_Numbering_>(this)); }
