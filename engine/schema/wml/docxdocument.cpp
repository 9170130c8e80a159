#include "schema/wml/docxdocument.h"

#include <string>

#include "base/zeqcore.h"
#include "base/zeqstream.h"

// ---- TCT_Document -------------------------------------------------------------------

TCT_Document::TCT_Document(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

TCT_Document::~TCT_Document() { FreeChildren(); }

qmtZEQCommon::TQMTBase* TCT_Document::HandleElement(TQmtReadXML& AReader) {
  const bool fresh = !FBody;
  qmtZEQCommon::TQMTBase* body = qmtZEQDOCX::TakeOnce(FBody, FOwner);
  if (fresh) {
    FBody->FOnBlock = FOnBlock;
    FBody->FOnRow = FOnRow;
    FBody->FOnContent = FOnContent;
  }
  qmtZEQCommon::TQMTBase* r = AReader.TagView() == "body" ? body : FBody->HandleElement(AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

// Block items taken here (outside w:body) are streamed as the body's are.
void TCT_Document::AfterTag() {
  if (FBody) FBody->AfterTag();
}

void TCT_Document::SetOnBlock(std::function<void(const TCT_BlockContent&)> AOnBlock,
                              std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow,
                              std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent) {
  FOnBlock = std::move(AOnBlock);
  FOnRow = std::move(AOnRow);
  FOnContent = std::move(AOnContent);
  if (FBody) {
    FBody->FOnBlock = FOnBlock;
    FBody->FOnRow = FOnRow;
    FBody->FOnContent = FOnContent;
  }
}

void TCT_Document::Clear() {
  FAssigneds.Clear();
  qmtZEQDOCX::FreeObject(FBody);
}

void TCT_Document::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FBody) AOut.push_back(std::move(FBody));
}

namespace qmtZEQDOCX {

// ---- T__ROOT__ ----------------------------------------------------------------------

T__ROOT__::T__ROOT__(TQMTDocBase* AOwner)
    : TQMTBase(AOwner, 4, 0), FDocument(std::make_unique<TCT_Document>(AOwner)) {}

T__ROOT__::~T__ROOT__() { FreeChildren(); }

qmtZEQCommon::TQMTBase* T__ROOT__::HandleElement(TQmtReadXML& AReader) {
  ++FHandled;
  KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  std::string_view tag = AReader.TagView();
  qmtZEQCommon::TQMTBase* r;
  if (tag == "footnote")
    r = TakeItem(FFootnotes, FOwner);
  else if (tag == "comment")
    r = TakeItem(FComments, FOwner);
  else if (tag == "endnote")
    r = TakeItem(FEndnotes, FOwner);
  else if (tag == "document" || tag == "hdr" || tag == "ftr")
    r = TakeOnce(FDocument, FOwner);
  else {
    UnknownElement(FOwner, AReader);
    return this;
  }
  return MarkRead(r, this);
}

void T__ROOT__::Clear() {
  FRootAttributes.Clear();
  FAssigneds.Clear();
  FreeObject(FDocument);
  FDocument = std::make_unique<TCT_Document>(FOwner);
}

void T__ROOT__::ReleaseChildren(TOwnedObjects& AOut) {
  if (FDocument) AOut.push_back(std::move(FDocument));
  if (FFootnotes) FFootnotes->ReleaseItems(AOut);
  if (FEndnotes) FEndnotes->ReleaseItems(AOut);
  if (FComments) FComments->ReleaseItems(AOut);
}

}  // namespace qmtZEQDOCX

// ---- TDocxDocument ----------------------------------------------------------------

TDocxDocument::TDocxDocument() { SetRoot(std::make_unique<qmtZEQDOCX::T__ROOT__>(this)); }

void TDocxDocument::LoadFromStream(TZEQStream& AStream) {
  // The XML reader reads nothing of a stream this short; a part that short
  // is broken, not an empty document.
  uint64_t size = AStream.Size(), at = AStream.Position();
  if (at > size || size - at < 3) throw zeq::Exception("WordprocessingML part is empty or truncated");
  uint64_t handled = Root()->FHandled;
  TDocxPart::LoadFromStream(AStream);
  if (Root()->FHandled == handled) throw zeq::Exception("WordprocessingML part without a root element");
}

void TDocxDocument::LoadFromFile(const std::filesystem::path& AFileName) {
  TZEQFileStream stream(AFileName);
  LoadFromStream(stream);
}

void TDocxDocument::LoadFromStream(TZEQStream& AStream, std::function<void(const TCT_BlockContent&)> AOnBlock,
                                   std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow,
                                   std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent) {
  TCT_Document* doc = Document();
  // The handler is dropped however the load ends; it may refer to the caller's state.
  struct TUnset {
    TCT_Document* Doc;
    ~TUnset() { Doc->SetOnBlock({}); }
  } unset{doc};
  doc->SetOnBlock(std::move(AOnBlock), std::move(AOnRow), std::move(AOnContent));
  LoadFromStream(AStream);
  if (doc->FBody) doc->FBody->DeliverBlocks();
}
