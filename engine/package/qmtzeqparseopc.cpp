#include "package/qmtzeqparseopc.h"

#include <array>


using zeq::packagebinding::Is;

int FindOPCEnum(std::u16string_view AName) {
  static constexpr std::array<std::u16string_view, 2> kNames{u"sttmExternal", u"sttmInternal"};
  for (size_t i = 0; i < kNames.size(); ++i)
    if (zeq::SameTextAscii(AName, kNames[i])) return int(i);
  return 0;
}

void TCT_Relationship::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    uint32_t h = AAttributes.GetHashA(i);
    if (Is(h, name, u"Id"))
      FId = AAttributes.GetValues(i);
    else if (Is(h, name, u"Type"))
      FType = AAttributes.GetValues(i);
    else if (Is(h, name, u"Target"))
      FTarget = AAttributes.GetValues(i);
    else if (Is(h, name, u"TargetMode"))
      FTargetMode = uint8_t(FindOPCEnum(u"sttm" + AAttributes.GetValues(i)));
    else
      ReportAttribute(name);
  }
}

void TCT_Relationship::Clear() {
  FTarget.clear();
  FType.clear();
  FId.clear();
  FContent.clear();
  FAssigneds = {};
  FTargetMode = sttmNotGiven;
}

TCT_Relationships::TQMTBase* TCT_Relationships::HandleElement(TQmtReadXML& AReader) {
  if (AReader.QNameView() != "Relationship") {
    ReportElement(AReader);
    return this;
  }
  TCT_Relationship* r = FRelationshipQmtList.Add();
  if (AReader.HasText()) r->FContent = AReader.Text();
  return Entered(r);
}

void TCT_Relationships::Clear() {
  FRelationshipQmtList.Clear();
  FAssigneds = {};
}

qmtZEQParseOPC::TQMTBase* qmtZEQParseOPC::T__ROOT__::HandleElement(TQmtReadXML& AReader) {
  CollectRootAttributes(AReader, FRootAttributes);
  uint32_t h = AReader.QNameHashA();
  std::u16string name = AReader.QName();
  if (Is(h, name, u"Relationships")) return Entered(&FRelationships);
  if (Is(h, name, u"Relationship")) {
    if (AReader.HasText()) FRelationship.FContent = AReader.Text();
    return Entered(&FRelationship);
  }
  ReportElement(AReader);
  return this;
}

void qmtZEQParseOPC::T__ROOT__::Clear() {
  FRootAttributes.Clear();
  FRelationships.Clear();
  FRelationship.Clear();
  FAssigneds = {};
}

TQMTDocOPC::TQMTDocOPC() : FRoot(this) {}

TQMTDocOPC::~TQMTDocOPC() = default;

void TQMTDocOPC::LoadFromStream(TZEQStream& AStream) { Load(AStream, FRoot); }

void TQMTDocOPC::LoadFromFile(const std::filesystem::path& AFilename) { LoadFile(AFilename, FRoot); }
