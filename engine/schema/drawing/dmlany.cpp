#include "schema/drawing/dmlany.h"

#include "base/zeqcore.h"
#include "schema/drawing/dmlcommon.gen.h"

namespace qmtZEQDrawingCommon {

void TQMTAnyElement::BeforeTag(TQmtReadXML& /*AReader*/) { FInChild = true; }

// The kept texts count against the load's budget, as the part roots' do.
void TQMTAnyElement::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i)
    CountKept(2 * sizeof(std::u16string) +
              TextHeapBytes(AAttributes.GetAttributes(i).size() + AAttributes.GetValues(i).size()));
  FAttributes.Assign(AAttributes, AAttributes.Count());
}

void TQMTAnyElement::AssignContent(std::u16string_view AText) {
  if (!FInChild) KeepText(FContent, AText);
}

TQMTAnyElement* TQMTAnyElements::Add(std::u16string_view AElementName, std::u16string_view AContent) {
  TQMTAnyElement* item = TQmtList::Add();
  item->SetElementName(AElementName);
  item->SetContent(AContent);
  return item;
}

// Every child of an extension, whatever its name, is kept as it stands.
qmtZEQCommon::TQMTBase* TCT_OfficeArtExtension::HandleElement(TQmtReadXML& AReader) {
  TQMTAnyElement* item = FAnyElements->Add(zeq::Widen(AReader.TagView()), u"");
  return qmtZEQDOCX::MarkRead(item, this);
}

}  // namespace qmtZEQDrawingCommon
