// Styles, numbering and theme fonts of the .docx reader.
#include "import/zeqreaddocx.h"

#include "model/zeqnumbering.h"
#include "model/zeqstyles.h"

void TZEQReadDOCX::ReadStyleSheet(TZEQStyles& /*AStyles*/, const TCT_Styles* /*ARoot*/) {}

void TZEQReadDOCX::ReadTblStyleParts(const TCT_TblStylePrQmtList& /*AList*/, TZEQTableStyle& /*AStyle*/) {}

void TZEQReadDOCX::ReadNumberingDefs() {}

TZEQNumbering* TZEQReadDOCX::FindNumbering(int32_t /*ANumId*/, int32_t /*ALevel*/) const { return nullptr; }

void TZEQReadDOCX::ReadThemeFonts() {}

void ReadDefaultStyles(TZEQLogDocEditor& /*AEditor*/, std::string_view /*AStylesXml*/) {}
