/*
 * Turns the content types part of a package into a tree of element objects and back. On loading,
 * the root object takes the outer element and passes on to the types object, which adds one list
 * item for each Default or Override it meets; the item then picks up its own attributes. Names
 * that match nothing go to ReportElement or ReportAttribute. CheckAssigned counts filled values
 * from the leaves upwards, and Write walks the same tree downwards. The document class at the end
 * joins this tree to the load and save calls of its base.
 */
#include "package/qmtzeqparsecontenttype.h"


using zeq::packagebinding::Is;

using qmtZEQParseContentType::TQMTBase;

void TCT_Default::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    uint32_t h = AAttributes.GetHashA(i);
    // A repeated name overwrites the earlier value; a name that matches neither test changes no
    // field and is only reported.
    if (Is(h, name, u"Extension"))
      FExtension = AAttributes.GetValues(i);
    else if (Is(h, name, u"ContentType"))
      FContentType = AAttributes.GetValues(i);
    else
      ReportAttribute(name);
  }
}

int TCT_Default::CheckAssigned() {
  const int n = int(!FExtension.empty()) + int(!FContentType.empty());
  // The three flags stand for child elements, attributes and text. This element has attributes
  // only: with just an Extension set, n is 1 and the middle flag alone is true.
  SetWritten(false, n > 0, false);
  return n;
}

void TCT_Default::Write(TQmtWriteXML& AWriter) {
  // Attributes are handed to the writer before the tag call that uses them, so this order must
  // stay.
  if (!FExtension.empty()) AWriter.AddAttribute(u"Extension", FExtension);
  if (!FContentType.empty()) AWriter.AddAttribute(u"ContentType", FContentType);
  AWriter.SimpleTag(u"Default");
}

void TCT_Default::Clear() {
  FExtension.clear();
  FContentType.clear();
  FAssigneds = {};
}

void TCT_Override::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    uint32_t h = AAttributes.GetHashA(i);
    if (Is(h, name, u"ContentType"))
      FContentType = AAttributes.GetValues(i);
    else if (Is(h, name, u"PartName"))
      FPartName = AAttributes.GetValues(i);
    else
      ReportAttribute(name);
  }
}

int TCT_Override::CheckAssigned() {
  const int n = int(!FPartName.empty()) + int(!FContentType.empty());
  SetWritten(false, n > 0, false);
  return n;
}

void TCT_Override::Write(TQmtWriteXML& AWriter) {
  if (!FPartName.empty()) AWriter.AddAttribute(u"PartName", FPartName);
  if (!FContentType.empty()) AWriter.AddAttribute(u"ContentType", FContentType);
  AWriter.SimpleTag(u"Override");
}

void TCT_Override::Clear() {
  FContentType.clear();
  FPartName.clear();
  FAssigneds = {};
}

TQMTBase* TCT_Types::HandleElement(TQmtReadXML& AReader) {
  uint32_t h = AReader.QNameHashA();
  std::u16string name = AReader.QName();
  // A known child gets a new list item, which is returned through Entered; for an unknown name the
  // result is this object itself.
  if (Is(h, name, u"Default")) return Entered(FDefaultQmtList.Add());
  if (Is(h, name, u"Override")) return Entered(FOverrideQmtList.Add());
  ReportElement(AReader);
  return this;
}

int TCT_Types::CheckAssigned() {
  // A plain sum, so both lists run their own CheckAssigned even when the first already found
  // something.
  const int n = FDefaultQmtList.CheckAssigned() + FOverrideQmtList.CheckAssigned();
  SetWritten(n > 0, false, false);
  return n;
}

void TCT_Types::Write(TQmtWriteXML& AWriter) {
  // With both lists empty a single Types tag is still written, so the document keeps its root
  // element.
  if (FDefaultQmtList.Count() == 0 && FOverrideQmtList.Count() == 0) {
    AWriter.SimpleTag(u"Types");
    return;
  }
  AWriter.BeginTag(u"Types");
  FDefaultQmtList.Write(AWriter);
  FOverrideQmtList.Write(AWriter);
  AWriter.EndTag();
}

void TCT_Types::Clear() {
  FDefaultQmtList.Clear();
  FOverrideQmtList.Clear();
  FAssigneds = {};
}

TQMTBase* qmtZEQParseContentType::T__ROOT__::HandleElement(TQmtReadXML& AReader) {
  // Runs before the name tests, so the attributes are gathered even when the element itself is
  // then reported as unknown.
  CollectRootAttributes(AReader, FRootAttributes);
  uint32_t h = AReader.QNameHashA();
  std::u16string name = AReader.QName();
  if (Is(h, name, u"Types")) return Entered(&FTypes);
  if (Is(h, name, u"Default")) return Entered(&FDefault);
  if (Is(h, name, u"Override")) return Entered(&FOverride);
  ReportElement(AReader);
  return this;
}

int qmtZEQParseContentType::T__ROOT__::CheckAssigned() {
  const int n = FTypes.CheckAssigned() + FDefault.CheckAssigned() + FOverride.CheckAssigned();
  SetWritten(n > 0, false, false);
  return n;
}

void qmtZEQParseContentType::T__ROOT__::Write(TQmtWriteXML& AWriter) {
  // Must precede FTypes.Write, since its first tag is the one that carries the root attributes.
  AWriter.SetAttributes(JoinRootAttributes(FRootAttributes));
  FTypes.Write(AWriter);
}

void qmtZEQParseContentType::T__ROOT__::Clear() {
  FRootAttributes.Clear();
  FDefault.Clear();
  FOverride.Clear();
  FTypes.Clear();
  FAssigneds = {};
}

TQMTDocContentType::TQMTDocContentType() : FRoot(this) {}

TQMTDocContentType::~TQMTDocContentType() = default;

void TQMTDocContentType::LoadFromStream(TZEQStream& AStream) { Load(AStream, FRoot); }

void TQMTDocContentType::LoadFromFile(const std::filesystem::path& AFilename) { LoadFile(AFilename, FRoot); }

void TQMTDocContentType::SaveToStream(TZEQMemoryStream& AStream) { Save(AStream, FRoot); }

void TQMTDocContentType::SaveToFile(const std::filesystem::path& AFilename) { SaveFile(AFilename, FRoot); }
