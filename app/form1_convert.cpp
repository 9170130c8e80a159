#include "form1.h"

void TForm1::Button1Click() {}
