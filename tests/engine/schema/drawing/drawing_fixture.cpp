#include "drawing_fixture.h"

#include "base/zeqcore.h"
#include "base/zeqstream.h"

namespace drawingtest {

namespace {

const char* const kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:x99=\"urn:example:unknown\"";

}  // namespace

qmtZEQCommon::TQMTBase* TRoot::HandleElement(TQmtReadXML& AReader) {
  if (AReader.TagView() == "drawing") return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FDrawing, FOwner), this);
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

TDrawingPart::TDrawingPart() {
  SetRoot(std::make_unique<TRoot>(this));
  Errors()->SetOnError([this](TQmtPErrors& AErrors) {
    std::string text = zeq::ToUtf8(AErrors.ErrorText());
    size_t a = text.find('"'), b = text.rfind('"');
    Messages.push_back(a != std::string::npos && b > a ? text.substr(a + 1, b - a - 1) : text);
  });
}

TCT_WordDrawing* TDrawingPart::Load(const std::string& AContent) {
  TZEQMemoryStream stream(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:drawing") + kDeclarations + ">" +
                          AContent + "</w:drawing>");
  LoadFromStream(stream);
  return Drawing();
}

void TDrawingPart::LoadXml(const std::string& AXml) {
  TZEQMemoryStream stream(AXml);
  LoadFromStream(stream);
}

TCT_WordDrawing* TDrawingPart::Drawing() const { return static_cast<TRoot*>(RootObject())->FDrawing.get(); }

const qmtZEQDrawing::TCT_DrwPicture* FirstPicture(const TCT_WordDrawing* ADrawing) {
  if (!ADrawing || ADrawing->FOrder.empty()) return nullptr;
  const qmtZEQDrawing::TCT_GraphicalObject* g = nullptr;
  if (auto* a = dynamic_cast<const qmtZEQWordDrawing::TCT_Anchor*>(ADrawing->FOrder[0])) g = a->FGraphic.get();
  if (auto* i = dynamic_cast<const qmtZEQWordDrawing::TCT_Inline*>(ADrawing->FOrder[0])) g = i->FGraphic.get();
  if (!g || !g->FGraphicData || !g->FGraphicData->FPics || g->FGraphicData->FPics->Count() == 0) return nullptr;
  return g->FGraphicData->FPics->GetItems(0);
}

std::string InlinePicture(const std::string& ASpPr, const std::string& ANvPicPr, const std::string& ABlip) {
  return "<wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p.png\">" + ANvPicPr + "</pic:cNvPr><pic:cNvPicPr/>"
         "</pic:nvPicPr><pic:blipFill>" + ABlip + "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr>" + ASpPr + "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>";
}

}  // namespace drawingtest
