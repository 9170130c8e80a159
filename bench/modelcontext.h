// Root data of a flow built directly in a benchmark: table, paragraph and
// character defaults, nothing else.
#pragma once

#include "model/zeqchp.h"
#include "model/zeqdocdata.h"
#include "model/zeqpap.h"
#include "model/zeqtap.h"

struct TModelContext {
  TZEQTAP TAP;
  TZEQPAP PAP;
  TZEQCHP CHP;
  TZEQRootData Root{&TAP, &PAP, &CHP, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
