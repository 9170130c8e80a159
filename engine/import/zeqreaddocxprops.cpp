// Paragraph and character properties of the .docx reader.
#include "import/zeqreaddocx.h"

#include "model/zeqchp.h"
#include "model/zeqpap.h"

void TZEQReadDOCX::ReadPPr(const TCT_PPrBase& /*APPr*/, TZEQPAPX& /*APAPX*/) {}

void TZEQReadDOCX::ReadRPr(const TEG_RPrBase& /*ARPr*/, TZEQCHPX& /*ACHPX*/) {}
