#pragma once
// WordmillVcl: the main window's document component, which the Word-to-text batch loads
// into. It is the engine's front component and adds nothing to it.
#include "import/zeqwordmill.h"

class TWordmillVcl : public TWordmill {};
