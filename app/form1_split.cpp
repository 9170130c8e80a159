#include "form1.h"

void TForm1::btn1Click() {}
void TForm1::btn2Click() {}
