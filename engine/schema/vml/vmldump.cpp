// The canonical dump (xml/qmtzeqdump.h) of what the hand-written VML reading
// keeps: the VML reader of a picture, text boxes, and the fields the shape
// classes own beside their generated ones.
#include "schema/vml/vmlreader.h"
#include "schema/vml/vmlshapes.h"
#include "schema/wml/wmlblock.gen.h"

void TVMLReader::Dump(TQmtDump& ADump) const {
  ADump.Class("TVMLReader");
  ADump.Child("elements", FElements.get());
  for (const auto& t : FShapetypes) ADump.Child("v:shapetype", t.get());
  // FOrder alone covers both shapes and groups in their mixed order. Walking FShapes or FGroups as
  // well would print each of them twice.
  for (const qmtZEQVML::TCT_ShapeCommon* s : FOrder) ADump.Child("shape", s);
  ADump.Child("o:OLEObject", FOLEObject.get());
}

void TCT_TextBox::Dump(TQmtDump& ADump) const {
  ADump.Class("TCT_TextBox");
  // Empty texts are left out, so an attribute read as "" dumps the same as an absent one.
  if (!FId.empty()) ADump.Attr("id", FId);
  if (!FStyle.empty()) ADump.Attr("style", FStyle);
  if (!Finset.empty()) ADump.Attr("inset", Finset);
  if (!FO_Singleclick.empty()) ADump.Attr("o:singleclick", FO_Singleclick);
  if (!FO_Insetmode.empty()) ADump.Attr("o:insetmode", FO_Insetmode);
  if (!FNextTextBox.empty()) ADump.Attr("nextTextBox", FNextTextBox);
  // Only the flag is shown. The kept choice in FLinkedChoice and the FInShape mark do not appear
  // in the dump.
  if (FLinkedFallback) ADump.Attr("linkedFallback", int64_t(1));
  if (FBlockContents)
    for (int i = 0; i < FBlockContents->Count(); ++i) ADump.Group(FBlockContents->GetItems(i));
}

namespace qmtZEQVML {

void TEG_ShapeElements::DumpExtra(TQmtDump& ADump) const {
  // The flag decides, not the list size, so an empty v:formulas still shows as an element and
  // differs from none at all.
  if (FHasFormulas) {
    ADump.Open("v:formulas");
    for (const std::u16string& f : FFormulas) {
      ADump.Open("v:f");
      // Dumped even when empty, so each formula keeps its place in the list.
      ADump.Attr("eqn", f);
      ADump.Close();
    }
    ADump.Close();
  }
  ADump.List("v:h", FV_Handles.get());
}

void TCT_ShapeStd::DumpExtra(TQmtDump& ADump) const {
  ADump.Child("elements", FV_EG_ShapeElements.get());
  // A wrap read with a type other than none appears here as the parsed value and again below as
  // the kept element. A shape built with just the kind has this entry alone.
  if (Fw10Wrap != stw10wNone) {
    ADump.Open("w10:wrap");
    ADump.AttrEnum("type", EnumValue(Fw10Wrap), int64_t(Fw10Wrap));
    ADump.Close();
  }
  ADump.Child("w10:wrap", FW10_Wrap.get());
  ADump.Child("w10:anchorlock", FW10_Anchorlock.get());
  // A borrowed pointer: the box came from FTextBoxReader, and the shape's ReleaseExtra does not
  // hand it over.
  ADump.Child("v:textbox", FTextBox);
}

void TCT_Shape::DumpExtra(TQmtDump& ADump) const { ADump.Child("o:ink", FO_Ink.get()); }

void TCT_PolyLine::DumpExtra(TQmtDump& ADump) const { ADump.Child("o:ink", FO_Ink.get()); }

void TCT_Shapetype::DumpExtra(TQmtDump& ADump) const { ADump.Child("elements", FV_EG_ShapeElements.get()); }

void TVmlTextElement::Dump(TQmtDump& ADump) const {
  ADump.Class("TVmlTextElement");
  if (!FText.empty()) ADump.Attr("text", FText);
}

void TCT_OLEObject::DumpExtra(TQmtDump& ADump) const {
  ADump.Child("o:LinkType", FO_LinkType.get());
  ADump.Child("o:LockedField", FO_LockedField.get());
  ADump.Child("o:FieldCodes", FO_FieldCodes.get());
}

void TCT_Group::DumpExtra(TQmtDump& ADump) const {
  ADump.Child("elements", FV_EG_ShapeElements.get());
  for (const auto& t : FShapetypes) ADump.Child("v:shapetype", t.get());
  // Nested groups stand in FOrder beside the shapes, so they keep their place among them.
  for (const TCT_ShapeCommon* s : FOrder) ADump.Child("shape", s);
}

}  // namespace qmtZEQVML
