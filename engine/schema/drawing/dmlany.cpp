/*
 * Carries unparsed elements through a load and a save. HandleElement or KeepElement makes an item
 * and starts its kept copy at the item's own tag; tags below it then come in through BeforeTag. An
 * any-element also gathers a flat name, text and attributes, which Write falls back on when
 * nothing was kept.
 */
#include "schema/drawing/dmlany.h"

#include <algorithm>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "schema/drawing/dmlcommon.gen.h"

namespace qmtZEQDrawingCommon {

void TQMTAnyElement::BeforeTag(TQmtReadXML& AReader) {
  FInChild = true;
  FKept.Start(AReader);
}

void TQMTAnyElement::Write(TQmtWriteXML& AWriter) {
  if (!FKept.Empty()) {
    FKept.Write(AWriter);
    return;
  }
  // The writer takes attributes ahead of the tag that carries them, so they go first.
  for (int i = 0; i < FAttributes.Count(); ++i) AWriter.AddAttribute(FAttributes.GetAttributes(i), FAttributes.GetValues(i));
  if (FContent.empty()) {
    AWriter.SimpleTag(FElementName);
    return;
  }
  AWriter.BeginTag(FElementName);
  AWriter.AddText(FContent);
  AWriter.EndTag();
}

// What is kept counts against the load's budget as it takes: the records'
// room (made just large enough, not doubled) and each name's and value's heap.
void TQMTAnyElement::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  const size_t count = size_t(AAttributes.Count());
  if (!count) return;
  TQmtXmlAttributeArray& records = FAttributes.FAttributes;
  const size_t need = size_t(FAttributes.Count()) + count;
  size_t bytes = 0;
  if (need > records.capacity()) {
    // Grows to the need or by half, whichever is more: with 4 records in a full room of 4, one
    // more needs 5 and gets 6. The difference to the old block is charged before the memory is
    // taken.
    const size_t room = std::max(need, records.capacity() + records.capacity() / 2);
    bytes += zeq::HeapCost(room * sizeof(TQmtXmlAttribute)) -
             (records.capacity() ? zeq::HeapCost(records.capacity() * sizeof(TQmtXmlAttribute)) : 0);
    CountKept(bytes);
    records.reserve(room);
    // The records are charged already; the second count is for the texts alone.
    bytes = 0;
  }
  for (size_t i = 0; i < count; ++i)
    bytes += TextHeapBytes(AAttributes.GetAttributes(int(i)).size()) + TextHeapBytes(AAttributes.GetValues(int(i)).size());
  CountKept(bytes);
  FAttributes.Assign(AAttributes, int(count));
}

void TQMTAnyElement::AssignContent(std::u16string_view AText) {
  if (!FInChild) KeepText(FContent, AText);
}

void TQMTAnyElements::Write(TQmtWriteXML& AWriter) {
  for (int i = 0; i < Count(); ++i) GetItems(i)->Write(AWriter);
}

TKeptElement* KeepElement(std::unique_ptr<TKeptElementQmtList>& AList, qmtZEQDOCX::TQMTDocBase* AOwner,
                          TQmtReadXML& AReader) {
  TKeptElement* item = static_cast<TKeptElement*>(qmtZEQDOCX::TakeItem(AList, AOwner));
  item->FKept.Start(AReader);
  return item;
}

TQMTAnyElement* TQMTAnyElements::Add(std::u16string_view AElementName, std::u16string_view AContent) {
  TQMTAnyElement* item = TQmtList::Add();
  item->KeepText(item->FElementName, AElementName);
  item->KeepText(item->FContent, AContent);
  return item;
}

// Every child of an extension, whatever its name, is kept as it stands.
qmtZEQCommon::TQMTBase* TCT_OfficeArtExtension::HandleElement(TQmtReadXML& AReader) {
  TQMTAnyElement* item = FAnyElements->Add(zeq::Widen(AReader.TagView()), u"");
  // Started directly, not through BeforeTag, so FInChild stays false and the element's own text is
  // still accepted.
  item->FKept.Start(AReader);
  return qmtZEQDOCX::MarkRead(item, this);
}

}  // namespace qmtZEQDrawingCommon
