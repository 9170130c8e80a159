/*
 * Reads and writes relationship parts as element objects. The root object accepts the outer
 * element, the relationships object adds one list item per Relationship, and each item stores its
 * attributes by name. Text content is picked up by the parent when it meets the element, not by
 * the item. Saving goes from the root attributes down through the list, and the document class
 * connects the root to the load and save calls of its base.
 */
#include "package/qmtzeqparseopc.h"

#include <array>


using zeq::packagebinding::Is;

// The position in kNames is returned as the enumerator value, so the order must match
// TST_TargetMode: "sttmExternal" gives 0 and "sttmInternal" gives 1.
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
    // The value of TargetMode gets the prefix "sttm" before the lookup, as the names are stored
    // with it: "Internal" becomes "sttmInternal" and is stored as 1.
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

int TCT_Relationship::CheckAssigned() {
  // External has the value 0, so whether a mode was given is tested against sttmNotGiven and not
  // against zero.
  int n = int(!FType.empty()) + int(!FTarget.empty()) + int(!FId.empty()) + int(FTargetMode != sttmNotGiven);
  SetWritten(false, n > 0, !FContent.empty());
  // Content is added only to the result, after n has set the attribute flag: an item with text
  // alone returns 1 but is not marked as having attributes.
  return n + int(!FContent.empty());
}

void TCT_Relationship::Write(TQmtWriteXML& AWriter) {
  if (FTargetMode != sttmNotGiven) AWriter.AddAttribute(u"TargetMode", FTargetMode == sttmExternal ? u"External" : u"Internal");
  if (!FTarget.empty()) AWriter.AddAttribute(u"Target", FTarget);
  if (!FType.empty()) AWriter.AddAttribute(u"Type", FType);
  if (!FId.empty()) AWriter.AddAttribute(u"Id", FId);
  if (FContent.empty()) {
    AWriter.SimpleTag(u"Relationship");
    return;
  }
  AWriter.BeginTag(u"Relationship");
  AWriter.AddText(FContent);
  AWriter.EndTag();
}

void TCT_Relationship::Clear() {
  FTarget.clear();
  FType.clear();
  FId.clear();
  FContent.clear();
  FAssigneds = {};
  // Back to the marker, not to 0, which would make a cleared item write TargetMode as External.
  FTargetMode = sttmNotGiven;
}

TCT_Relationships::TQMTBase* TCT_Relationships::HandleElement(TQmtReadXML& AReader) {
  // The item's own HandleElement does nothing but return itself, so its text has to be taken here,
  // while the reader stands on the element.
  if (AReader.QNameView() != "Relationship") {
    ReportElement(AReader);
    return this;
  }
  TCT_Relationship* r = FRelationshipQmtList.Add();
  if (AReader.HasText()) r->FContent = AReader.Text();
  return Entered(r);
}

int TCT_Relationships::CheckAssigned() {
  const int n = FRelationshipQmtList.CheckAssigned();
  SetWritten(n > 0, false, false);
  return n;
}

void TCT_Relationships::Write(TQmtWriteXML& AWriter) {
  if (FRelationshipQmtList.Count() == 0) {
    AWriter.SimpleTag(u"Relationships");
    return;
  }
  AWriter.BeginTag(u"Relationships");
  FRelationshipQmtList.Write(AWriter);
  AWriter.EndTag();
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
    // Same handling of text as in TCT_Relationships, for a Relationship that is the outermost
    // element.
    if (AReader.HasText()) FRelationship.FContent = AReader.Text();
    return Entered(&FRelationship);
  }
  ReportElement(AReader);
  return this;
}

int qmtZEQParseOPC::T__ROOT__::CheckAssigned() {
  const int n = FRelationships.CheckAssigned() + FRelationship.CheckAssigned();
  SetWritten(n > 0, false, false);
  return n;
}

void qmtZEQParseOPC::T__ROOT__::Write(TQmtWriteXML& AWriter) {
  // Set before the Relationships tag is written, because that tag carries them.
  AWriter.SetAttributes(JoinRootAttributes(FRootAttributes));
  FRelationships.Write(AWriter);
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

void TQMTDocOPC::SaveToStream(TZEQMemoryStream& AStream) { Save(AStream, FRoot); }

void TQMTDocOPC::SaveToFile(const std::filesystem::path& AFilename) { SaveFile(AFilename, FRoot); }
