// w:drawing: its anchors and inlines in document order, and the attributes
// of every child tag as the document writes them.
#include "schema/drawing/dmlworddrawing.gen.h"

#include "schema/drawing/dmlword.gen.h"

// The attributes still carry their prefixes here: the dispatcher drops them
// only after the child has been handled.
qmtZEQCommon::TQMTBase* TCT_WordDrawing::HandleElement(TQmtReadXML& AReader) {
  qmtZEQDOCX::KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  qmtZEQCommon::TQMTBase* r = HandleGenerated(AReader);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  FOrder.push_back(r);
  return qmtZEQDOCX::MarkRead(r, this);
}
