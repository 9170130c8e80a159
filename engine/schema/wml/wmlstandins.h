// Stand-in for the class the run-level content hands tags to before its own
// reader exists: the drawing of w:drawing. It takes its whole subtree
// without a report per child and keeps nothing of it.
#pragma once

#include "schema/wml/qmtzeqdocx.h"

// w:drawing: its DrawingML content is read past.
class TCT_WordDrawing : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_WordDrawing(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& /*AReader*/) override { return this; }
};
