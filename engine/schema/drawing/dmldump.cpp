// The canonical dump (xml/qmtzeqdump.h) of what the hand-written DrawingML
// reading keeps: elements kept whole (an extension's any-elements in their
// flat form, a kept child as its XML text), colour transforms, the
// attributes of a drawing's child tags.
#include <algorithm>
#include <vector>

#include "schema/drawing/dmlany.h"
#include "schema/drawing/dmlcolor.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlword.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"

namespace qmtZEQDrawingCommon {

void TQMTAnyElement::Dump(TQmtDump& ADump) const {
  ADump.Class("TQMTAnyElement");
  ADump.Attr("name", FElementName);
  for (int i = 0; i < FAttributes.Count(); ++i)
    ADump.Attr("@" + zeq::ToUtf8(FAttributes.GetAttributes(i)), FAttributes.GetValues(i));
  if (!FContent.empty()) ADump.Content(FContent);
}

void TKeptElement::Dump(TQmtDump& ADump) const {
  ADump.Class("TKeptElement");
  ADump.Content(FKept.AsText());
}

void TCT_ColorTransformItem::Dump(TQmtDump& ADump) const {
  ADump.Class("TCT_ColorTransformItem");
  ADump.Attr("kind", FKind < kColorTransformNames.size() ? kColorTransformNames[FKind] : u"?");
  if (!FVal.empty()) ADump.Attr("val", FVal);
}

void TEG_ColorTransform::Dump(TQmtDump& ADump) const {
  ADump.Class("TEG_ColorTransform");
  for (int i = 0; i < Count(); ++i) ADump.Child("a:transform", Items(i));
}

void TCT_OfficeArtExtension::DumpExtra(TQmtDump& ADump) const { ADump.List("any", FAnyElements.get()); }

}  // namespace qmtZEQDrawingCommon

// The attributes kept for each child tag, sorted: their order on the tag means nothing, and a save writes the
// ones the class knows in its own order.
void TCT_WordDrawing::DumpExtra(TQmtDump& ADump) const {
  std::vector<std::u16string_view> tag;
  int anchors = 0, inlines = 0;
  for (const qmtZEQCommon::TQMTBase* o : FOrder) {
    uint32_t first = 0, end = 0;
    auto take = [&](const auto& AList, int& AAt) {
      if (!AList || AAt >= AList->Count() || o != AList->GetItems(AAt)) return false;
      first = AList->GetItems(AAt)->FTagFirst;
      end = AList->GetItems(AAt)->FTagEnd;
      ++AAt;
      return true;
    };
    if (!take(FAnchors, anchors)) take(FInlines, inlines);
    tag.clear();
    for (uint32_t k = first; k < end && int(k) < FRootAttributes.Count(); ++k) tag.push_back(FRootAttributes.GetItems(int(k)));
    std::sort(tag.begin(), tag.end());
    for (std::u16string_view a : tag) ADump.Attr("attr", a);
  }
}
