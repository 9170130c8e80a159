#include "schema/drawing/dmlcolor.h"

#include <limits>

#include "schema/drawing/dmlvalues.h"

namespace qmtZEQDrawingCommon {

void TCT_ColorTransformItem::AssignAttributes(TQmtXMLAttributeList& AAttributes) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    if (qmtZEQDOCX::LocalName(name) == u"val") {
      FVal = AAttributes.GetValues(i);
      FAssigneds.Include(xaAttributes);
    } else {
      qmtZEQDOCX::ReportUnknownAttribute(FOwner, name);
    }
  }
}

TEG_ColorTransform::TEG_ColorTransform(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 28, 0) {}

TEG_ColorTransform::~TEG_ColorTransform() { FreeChildren(); }

qmtZEQCommon::TQMTBase* TEG_ColorTransform::HandleElement(TQmtReadXML& AReader) {
  if (qmtZEQDOCX::TagNamespace(AReader) != qmtZEQDOCX::TNs::A) return nullptr;
  std::string_view tag = AReader.TagView();
  for (size_t k = 0; k < kColorTransformNames.size(); ++k) {
    std::u16string_view n = kColorTransformNames[k];
    if (n.size() != tag.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) same = n[i] == char16_t(uint8_t(tag[i]));
    if (!same) continue;
    if (!FItems) FItems = std::make_unique<TCT_ColorTransformItemQmtList>(FOwner);
    TCT_ColorTransformItem* item = FItems->Add();
    item->FKind = uint16_t(k);
    item->SetAssigneds({xaRead});
    return item;
  }
  return nullptr;
}

void TEG_ColorTransform::Clear() {
  FAssigneds.Clear();
  if (FItems) FItems->FreeItems();
  FItems.reset();
}

std::optional<int32_t> TEG_ColorTransform::Value(std::u16string_view AName) const {
  for (int i = 0; i < Count(); ++i) {
    const TCT_ColorTransformItem* t = Items(i);
    if (kColorTransformNames[t->FKind] != AName) continue;
    int32_t v = 0;
    if (ReadPercentage(t->FVal, v)) return v;
    return std::nullopt;
  }
  return std::nullopt;
}

double TEG_ColorTransform::GetAsDouble(std::u16string_view AName) const {
  for (int i = 0; i < Count(); ++i)
    if (kColorTransformNames[Items(i)->FKind] == AName) return double(Value(AName).value_or(0));
  return std::numeric_limits<double>::quiet_NaN();
}

int32_t TEG_ColorTransform::GetAsInteger(std::u16string_view AName) const { return Value(AName).value_or(0); }

void TEG_ColorTransform::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FItems) FItems->ReleaseItems(AOut);
}

int TCT_ColorTransformItem::CheckAssigned() { return qmtZEQCommon::SetMarks(*this, FVal.empty() ? 0 : 1, 0); }

void TCT_ColorTransformItem::WriteAttributes(TQmtWriteXML& AWriter) {
  if (!FVal.empty()) AWriter.AddAttribute(u"val", FVal);
}

int TEG_ColorTransform::CheckAssigned() { return qmtZEQCommon::SetMarks(*this, 0, qmtZEQCommon::CheckList(FItems.get())); }

void TEG_ColorTransform::Write(TQmtWriteXML& AWriter) {
  std::u16string name;
  for (int i = 0; i < Count(); ++i) {
    TCT_ColorTransformItem* t = FItems->GetItems(i);
    name.assign(u"a:");
    name += kColorTransformNames[t->FKind];
    qmtZEQCommon::WriteElement(AWriter, name, t);
  }
}

}  // namespace qmtZEQDrawingCommon
