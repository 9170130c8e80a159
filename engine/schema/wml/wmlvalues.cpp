// Hand-written behaviour of the value classes.
#include "schema/wml/wmlvalues.gen.h"

bool TCT_OnOff::IsOn() const { return FVal == stooTrue || FVal == stooOn || FVal == stoo1; }

void TCT_OnOff::SetIsOn(bool AValue) { FVal = AValue ? stooOn : stooOff; }

void TCT_OnOff::WriteOnOffElement(TQmtWriteXML& AWriter, const TCT_OnOff* AOnOff, std::u16string_view AName) {
  if (!AOnOff) return;
  // On is written as the bare tag, which WordprocessingML reads as on; otherwise w:val carries the
  // name of the stored value.
  if (!AOnOff->IsOn()) AWriter.AddAttribute(u"w:val", qmtZEQDOCX::EnumValue(AOnOff->FVal));
  AWriter.SimpleTag(AName);
}
