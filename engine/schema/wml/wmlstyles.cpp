/*
 * Turns the styles part and the numbering part into object trees and back. Each part document
 * installs a pseudo-root; on reading, the root keeps the attributes of the tags it handles, takes
 * its one element and leaves the content to that element's class. On writing, the element's own
 * attributes go back onto its tag before its tree follows. A class filter, set through the part
 * document, can suppress the element, so checking and writing test it alike. The value of a level
 * suffix is converted here too, through a table of names.
 */
#include "schema/wml/wmlstyles.h"

#include <string>

#include "schema/vml/vmlreader.h"
#include "schema/wml/wmlblock.h"
#include "schema/wml/wmlrun.gen.h"

// Must keep the order of TST_LevelSuffix: reading casts an index in this table to the enum, and
// writing indexes the table by the enum, so "space" is 1, stlsSpace.
const std::array<std::u16string_view, 3> kLevelSuffixValues = {u"tab", u"space", u"nothing"};

// A level's justification of later editions ("start", "end") as the
// paragraph's is read.
void TCT_Lvl::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }

// ---- TCT_LevelSuffix ----------------------------------------------------------------

TCT_LevelSuffix::TCT_LevelSuffix(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 1) {}

qmtZEQCommon::TQMTBase* TCT_LevelSuffix::HandleElement(TQmtReadXML& AReader) {
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

void TCT_LevelSuffix::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    // Compared without the prefix, so both "w:val" and "val" match.
    if (qmtZEQDOCX::LocalName(name) != u"val") {
      qmtZEQDOCX::ReportUnknownAttribute(FOwner, name);
      continue;
    }
    uint32_t ordinal = 0;
    // A name outside the table is reported and leaves FVal as it was.
    if (qmtZEQDOCX::ReadEnumIndex(AAttributes.GetValues(i), kLevelSuffixValues, ordinal))
      FVal = TST_LevelSuffix(ordinal);
    else
      qmtZEQDOCX::ReportBadValue(FOwner, name, AAttributes.GetValues(i));
  }
}

void TCT_LevelSuffix::Clear() {
  FAssigneds.Clear();
  // Not 0, which is stlsTab and would be written out as a real value.
  FVal = TST_LevelSuffix(qmtZEQDOCX::kUnsetEnum);
}

// ---- roots ----------------------------------------------------------------------------

T__ROOT_Styles_::T__ROOT_Styles_(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

// Freed here because in the base destructor FStyles is already gone and a virtual call no longer
// reaches this class's ReleaseChildren.
T__ROOT_Styles_::~T__ROOT_Styles_() { FreeChildren(); }

namespace {

// Keeps the tag's attributes; for the part's element records where they stand.
bool KeepRootAttributes(TQmtReadXML& AReader, TStringQmtList& AList, qmtZEQDOCX::TQMTBase& ARoot,
                        std::string_view AName, int& AFirst, int& ACount) {
  // Taken before the append: if an unknown tag left 2 attributes and w:styles brings 3, the range
  // becomes first 2, count 3.
  const int first = AList.Count();
  qmtZEQDOCX::KeepAttributes(AReader.Attributes(), AList, ARoot);
  if (AReader.TagView() != AName) return false;
  // A second matching tag moves the range to its own attributes.
  AFirst = first;
  ACount = AList.Count() - first;
  return true;
}

// Whether a root whose element is of class T writes it: AClass is null or T.
template <class T>
bool Writes(const std::type_info* AClass) {
  // Compares the type_info objects, not their addresses, which need not be unique for a type.
  return !AClass || *AClass == typeid(T);
}

// The root element, its attributes as read, and the tree below it; nothing
// when AClass names another class.
template <class T>
void WriteRoot(TQmtWriteXML& AWriter, const std::type_info* AClass, const TStringQmtList& AList, int AFirst,
               int ACount, std::u16string_view AName, T* AElement) {
  if (!Writes<T>(AClass)) return;
  AWriter.SetAttributes(qmtZEQDOCX::RootAttributesText(AList, AFirst, ACount));
  AWriter.BeginTag(AName);
  // With no element the tag and its attributes are still written, just empty.
  if (AElement) AElement->Write(AWriter);
  AWriter.EndTag();
}

}  // namespace

int TCT_LevelSuffix::CheckAssigned() { return qmtZEQCommon::SetMarks(*this, FVal != qmtZEQDOCX::kUnsetEnum ? 1 : 0, 0); }

void TCT_LevelSuffix::WriteAttributes(TQmtWriteXML& AWriter) {
  // The bound keeps a value of 3 or more from indexing past the table; it adds no attribute.
  if (size_t(FVal) < kLevelSuffixValues.size()) AWriter.AddAttribute(u"w:val", kLevelSuffixValues[FVal]);
}

qmtZEQCommon::TQMTBase* T__ROOT_Styles_::HandleElement(TQmtReadXML& AReader) {
  if (!KeepRootAttributes(AReader, FRootAttributes, *this, "styles", FRootAttributeFirst, FRootAttributeCount)) {
    qmtZEQDOCX::UnknownElement(FOwner, AReader);
    return this;
  }
  return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FStyles, FOwner), this);
}

void T__ROOT_Styles_::Clear() {
  FRootAttributes.Clear();
  // Reset together with the list, or the range would point at items that are gone.
  FRootAttributeFirst = FRootAttributeCount = 0;
  FAssigneds.Clear();
  FreeChildren();
}

void T__ROOT_Styles_::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  // Ownership passes to AOut and FStyles is left null, so the root can be filled again.
  if (FStyles) AOut.push_back(std::move(FStyles));
}

T__ROOT_Numbering_::T__ROOT_Numbering_(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

T__ROOT_Numbering_::~T__ROOT_Numbering_() { FreeChildren(); }

int T__ROOT_Styles_::CheckAssigned() {
  // Uses the same test as WriteRoot, so a filtered-out element is not counted either.
  const int e = Writes<TCT_Styles>(FCurrWriteClass) ? qmtZEQCommon::CheckObject(FStyles.get()) : 0;
  return qmtZEQCommon::SetMarks(*this, 0, e);
}

void T__ROOT_Styles_::Write(TQmtWriteXML& AWriter) {
  WriteRoot(AWriter, FCurrWriteClass, FRootAttributes, FRootAttributeFirst, FRootAttributeCount, u"styles",
            FStyles.get());
}

TCT_Styles* T__ROOT_Styles_::Create_Styles() {
  // TakeOnce fills FStyles itself; its result serves only to mark the new object, and an element
  // already there keeps its marks.
  if (!FStyles) qmtZEQCommon::MarkBuilt(static_cast<TCT_Styles*>(qmtZEQDOCX::TakeOnce(FStyles, FOwner)));
  return FStyles.get();
}

qmtZEQCommon::TQMTBase* T__ROOT_Numbering_::HandleElement(TQmtReadXML& AReader) {
  if (!KeepRootAttributes(AReader, FRootAttributes, *this, "numbering", FRootAttributeFirst, FRootAttributeCount)) {
    qmtZEQDOCX::UnknownElement(FOwner, AReader);
    return this;
  }
  return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FNumbering, FOwner), this);
}

int T__ROOT_Numbering_::CheckAssigned() {
  const int e = Writes<TCT_Numbering>(FCurrWriteClass) ? qmtZEQCommon::CheckObject(FNumbering.get()) : 0;
  return qmtZEQCommon::SetMarks(*this, 0, e);
}

void T__ROOT_Numbering_::Write(TQmtWriteXML& AWriter) {
  WriteRoot(AWriter, FCurrWriteClass, FRootAttributes, FRootAttributeFirst, FRootAttributeCount, u"numbering",
            FNumbering.get());
}

TCT_Numbering* T__ROOT_Numbering_::Create_Numbering() {
  if (!FNumbering) qmtZEQCommon::MarkBuilt(static_cast<TCT_Numbering*>(qmtZEQDOCX::TakeOnce(FNumbering, FOwner)));
  return FNumbering.get();
}

void T__ROOT_Numbering_::Clear() {
  FRootAttributes.Clear();
  FRootAttributeFirst = FRootAttributeCount = 0;
  FAssigneds.Clear();
  FreeChildren();
}

void T__ROOT_Numbering_::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FNumbering) AOut.push_back(std::move(FNumbering));
}

// ---- part documents -------------------------------------------------------------------

TDocxStyles::TDocxStyles() { SetRoot(std::make_unique<T__ROOT_Styles_>(this)); }

// Root() casts the stored object unchecked, so exactly this root class must be installed.
TDocxNumbering::TDocxNumbering() { SetRoot(std::make_unique<T__ROOT_Numbering_>(this)); }

void TCT_NumPicBullet::WritePict(TQmtWriteXML& AWriter) {
  // Without a picture the text box list is passed as null.
  WriteLinkedFallback(AWriter, u"pict", FPict.get(), FPict ? FPict->FTextBoxes.get() : nullptr);
}
