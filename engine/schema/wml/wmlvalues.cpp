// Hand-written behaviour of the value classes.
#include "schema/wml/wmlvalues.gen.h"

bool TCT_OnOff::IsOn() const { return FVal == stooTrue || FVal == stooOn || FVal == stoo1; }

void TCT_OnOff::SetIsOn(bool AValue) { FVal = AValue ? stooOn : stooOff; }
