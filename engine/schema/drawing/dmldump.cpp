// The canonical dump (xml/qmtzeqdump.h) of what the hand-written DrawingML
// reading keeps: elements kept whole (an extension's any-elements in their
// flat form, a kept child as its XML text), colour transforms, the
// attributes of a drawing's child tags.
#include "schema/drawing/dmlany.h"
#include "schema/drawing/dmlcolor.h"
#include "schema/drawing/dmlcommon.gen.h"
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

void TCT_WordDrawing::DumpExtra(TQmtDump& ADump) const {
  for (int i = 0; i < FRootAttributes.Count(); ++i) ADump.Attr("attr", FRootAttributes.GetItems(i));
}
