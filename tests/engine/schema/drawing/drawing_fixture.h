// A part document whose root takes one w:drawing: parses DrawingML as Word
// writes it inside a run and keeps every reported message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlpicture.gen.h"
#include "schema/drawing/dmlword.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"
#include "schema/wml/qmtzeqdocx.h"

namespace drawingtest {

class TRoot : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TRoot(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}
  ~TRoot() override { FreeChildren(); }
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  std::unique_ptr<TCT_WordDrawing> FDrawing;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override {
    if (FDrawing) AOut.push_back(std::move(FDrawing));
  }
};

class TDrawingPart : public qmtZEQDOCX::TDocxPart {
 public:
  TDrawingPart();
  // Parses AContent inside w:drawing (with the usual declarations) and gives
  // the drawing.
  TCT_WordDrawing* Load(const std::string& AContent);
  // Parses AXml as written.
  void LoadXml(const std::string& AXml);
  TCT_WordDrawing* Drawing() const;
  std::vector<std::string> Messages;  // the quoted names of the reports
};

// The first picture of the first inline or anchor; nil when none.
const qmtZEQDrawing::TCT_DrwPicture* FirstPicture(const TCT_WordDrawing* ADrawing);

// Wraps spPr content as the one picture of an inline drawing.
std::string InlinePicture(const std::string& ASpPr, const std::string& ANvPicPr = "",
                          const std::string& ABlip = "<a:blip r:embed=\"rId5\"/>");

}  // namespace drawingtest
