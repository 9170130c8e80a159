// Sections, headers, footers and notes of the .docx reader.
#include "import/zeqreaddocx.h"

#include "model/zeqsep.h"

void TZEQReadDOCX::ReadSectPr(const TCT_SectPr& /*ASectPr*/, TZEQSEP& /*ASEP*/) {}

void TZEQReadDOCX::ReadHeaderFooter(bool /*AHeader*/, const TCT_HdrFtrRef& /*ARef*/) {}

bool TZEQReadDOCX::BodyHasContent(const TCT_Body& /*ABody*/) { return false; }

void TZEQReadDOCX::ReadNotesParts() {}

void TZEQReadDOCX::ReadNotes(const TCT_Footnotes& /*ANotes*/, TZEQLogDocEditor& /*ADoc*/, bool /*AEndnotes*/,
                             TZEQFootnotesList& /*AList*/) {}

TZEQCharRun* TZEQReadDOCX::ReadNoteMark(const TEG_RunInnerContent& /*AContent*/, TZEQLogPara& /*APara*/) {
  return nullptr;
}
