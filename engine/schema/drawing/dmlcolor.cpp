/*
 * Reads, changes and writes the transforms of a colour, and packs scRGB and HSL colours into one
 * integer. HandleElement turns a tag into an item holding an index into kColorTransformNames, and
 * its value stays text; the getters parse that text on each call and the setters format a number
 * back into it. Write follows list order, so a transform appended by a setter comes out last.
 */
#include "schema/drawing/dmlcolor.h"

#include <limits>

#include "base/zeqcore.h"
#include "schema/drawing/dmlcommon.gen.h"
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
    // Tags are bytes and the names UTF-16, so they are compared unit by unit; going through
    // uint8_t keeps a byte above 0x7F from being sign-extended.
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
    // The first transform of the name decides: if its text does not convert, a later one of the
    // same name is not tried.
    if (ReadPercentage(t->FVal, v)) return v;
    return std::nullopt;
  }
  return std::nullopt;
}

// Value gives nullopt both for a missing transform and for one that does not convert, so the name
// is looked up here first to tell NaN from 0.
double TEG_ColorTransform::GetAsDouble(std::u16string_view AName) const {
  for (int i = 0; i < Count(); ++i)
    if (kColorTransformNames[Items(i)->FKind] == AName) return double(Value(AName).value_or(0));
  return std::numeric_limits<double>::quiet_NaN();
}

int32_t TEG_ColorTransform::GetAsInteger(std::u16string_view AName) const { return Value(AName).value_or(0); }

bool TEG_ColorTransform::SetAsInteger(std::u16string_view AName, int32_t AValue) {
  size_t kind = 0;
  while (kind < kColorTransformNames.size() && kColorTransformNames[kind] != AName) ++kind;
  // Checked before anything is touched, so an unknown name leaves the list as it was.
  if (kind == kColorTransformNames.size()) return false;
  for (int i = 0; i < Count(); ++i)
    if (FItems->GetItems(i)->FKind == kind) {
      // Overwritten in place, which keeps the transform's position among the others.
      FItems->GetItems(i)->FVal = zeq::FormatInt(AValue);
      return true;
    }
  if (!FItems) FItems = std::make_unique<TCT_ColorTransformItemQmtList>(FOwner);
  TCT_ColorTransformItem* item = FItems->Add();
  item->FKind = uint16_t(kind);
  item->FVal = zeq::FormatInt(AValue);
  return true;
}

bool TEG_ColorTransform::SetAsDouble(std::u16string_view AName, double AValue) {
  return SetAsInteger(AName, zeq::Round32(AValue));
}

uint32_t TCT_ScRgbColor::RGB() const {
  // 100000 is the full channel; no clamping, as the percentages stand.
  auto channel = [](int32_t APercent) { return uint32_t(zeq::Round(double(APercent) / 100000 * 255)); };
  // Channels from 0 to 100000 fill one byte each: 50000 gives 127.5, rounded to 128.
  return (channel(FR) << 16) + (channel(FG) << 8) + channel(FB);
}

void TCT_ScRgbColor::SetRGB(uint32_t AValue) {
  // The mask drops the higher channels left by the shift. Byte 128 becomes 50196, which RGB()
  // turns back into 128.
  auto percent = [](uint32_t AByte) { return zeq::Round32(double(AByte & 0xFF) * 100000 / 255); };
  FR = percent(AValue >> 16);
  FG = percent(AValue >> 8);
  FB = percent(AValue);
}

// Packed as they stand, without the scaling RGB() does, so each part must lie in 0 to 255, as
// SetHSL stores them.
uint32_t TCT_HslColor::HSL() const { return (uint32_t(FHue) << 16) + (uint32_t(FSat) << 8) + uint32_t(FLum); }

void TCT_HslColor::SetHSL(uint32_t AValue) {
  FHue = int32_t((AValue >> 16) & 0xFF);
  FSat = int32_t((AValue >> 8) & 0xFF);
  FLum = int32_t(AValue & 0xFF);
}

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
    // The stored index carries no prefix, so a: is put back here.
    name.assign(u"a:");
    name += kColorTransformNames[t->FKind];
    qmtZEQCommon::WriteElement(AWriter, name, t);
  }
}

}  // namespace qmtZEQDrawingCommon
