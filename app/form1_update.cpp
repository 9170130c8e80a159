#include "form1.h"

bool TForm1::RunUpdateCheck() { return true; }
