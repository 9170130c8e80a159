// Stand-ins for the classes the run-level content hands tags to before their
// own readers exist: the VML reader of w:pict and w:object and the text box
// of a VML shape. Each takes its whole subtree without a report per child
// and keeps nothing of it.
#pragma once

#include "schema/wml/qmtzeqdocx.h"

class TCT_Picture;

// v:textbox of a picture: the dispatcher's prefixes are off for its content,
// which is read past.
class TCT_TextBox : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_TextBox(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  void BeforeTag(TQmtReadXML& AReader) override { AReader.SetIncludeNamespace(false); }
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& /*AReader*/) override { return this; }
};

class TCT_TextBoxQmtList : public qmtZEQDOCX::TQmtList<TCT_TextBox> {
 public:
  using TQmtList::TQmtList;
};

// Reader of the VML children of w:pict and w:object (qualified names). Every
// tag is read past, except a v:textbox at any depth, which goes back to the
// picture that made the reader; an object gives no picture, so text boxes of
// embedded objects are read past as well.
class TVMLReader : public qmtZEQDOCX::TQMTBase {
 public:
  // ATextBoxReader: not owned, the picture that owns the reader, or null.
  TVMLReader(qmtZEQDOCX::TQMTDocBase* AOwner, TCT_Picture* ATextBoxReader)
      : qmtZEQDOCX::TQMTBase(AOwner, 0, 0), FTextBoxReader(ATextBoxReader) {}
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;

 private:
  TCT_Picture* FTextBoxReader;
};
