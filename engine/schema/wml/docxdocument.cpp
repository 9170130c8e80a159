/*
 * Reads a block-level WordprocessingML part into a tree, writes the tree back, and can do both at
 * once by writing block items as they close. Tags reach T__ROOT__ first, which sets FType from
 * them and passes document content on to TCT_Document and its body, while notes and comments
 * become list items. CheckAssigned goes before Write, and in the root both pick their branch by
 * FType. Streaming handlers are kept in TCT_Document, copied to the body and dropped after one
 * load. TStreamedSave repeats the steps of the root's Write piece by piece, so the two must change
 * together.
 */
#include "schema/wml/docxdocument.h"

#include <string>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/wml/wmlstyles.h"
#include "xml/qmtzeqpsimpledom.h"

// ---- TCT_Document -------------------------------------------------------------------

TCT_Document::TCT_Document(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}

// Children are freed here because virtual calls from this destructor still reach this class's
// ReleaseChildren; from the base destructor they would not.
TCT_Document::~TCT_Document() { FreeChildren(); }

qmtZEQCommon::TQMTBase* TCT_Document::HandleElement(TQmtReadXML& AReader) {
  // Noted before TakeOnce fills FBody: only a body made by this call needs the handlers, since
  // SetOnBlock updates one that is already there.
  const bool fresh = !FBody;
  qmtZEQCommon::TQMTBase* body = qmtZEQDOCX::TakeOnce(FBody, FOwner);
  if (fresh) {
    FBody->FOnBlock = FOnBlock;
    FBody->FOnRow = FOnRow;
    FBody->FOnContent = FOnContent;
  }
  // A child other than w:body is handled by the body as if it had been met inside it, so even a
  // header without w:body gets an FBody.
  qmtZEQCommon::TQMTBase* r = AReader.TagView() == "body" ? body : FBody->HandleElement(AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

// Block items taken here (outside w:body) are streamed as the body's are.
void TCT_Document::AfterTag() {
  if (FBody) FBody->AfterTag();
}

// The three handlers are replaced together: an argument left out clears its handler, so
// SetOnBlock({}) ends all streaming.
void TCT_Document::SetOnBlock(std::function<void(const TCT_BlockContent&)> AOnBlock,
                              std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow,
                              std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent) {
  FOnBlock = std::move(AOnBlock);
  FOnRow = std::move(AOnRow);
  FOnContent = std::move(AOnContent);
  // The body works from its own copies, which HandleElement fills in only for a new body.
  if (FBody) {
    FBody->FOnBlock = FOnBlock;
    FBody->FOnRow = FOnRow;
    FBody->FOnContent = FOnContent;
  }
}

// The handlers stay, and the next body that HandleElement creates receives them.
void TCT_Document::Clear() {
  FAssigneds.Clear();
  qmtZEQDOCX::FreeObject(FBody);
}

int TCT_Document::CheckAssigned() { return qmtZEQCommon::SetMarks(*this, 0, qmtZEQCommon::CheckObject(FBody.get())); }

void TCT_Document::Write(TQmtWriteXML& AWriter) { qmtZEQCommon::WriteElement(AWriter, u"body", FBody.get()); }

// Unlike a body created by HandleElement, this one carries no handlers until SetOnBlock is called.
TCT_Body* TCT_Document::Create_Body() {
  qmtZEQDOCX::FreeObject(FBody);
  FBody = std::make_unique<TCT_Body>(FOwner);
  return qmtZEQCommon::MarkBuilt(FBody.get());
}

// Ownership moves to AOut, which leaves FBody null.
void TCT_Document::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {
  if (FBody) AOut.push_back(std::move(FBody));
}

namespace qmtZEQDOCX {

// ---- T__ROOT__ ----------------------------------------------------------------------

T__ROOT__::T__ROOT__(TQMTDocBase* AOwner)
    : TQMTBase(AOwner, 4, 0), FDocument(std::make_unique<TCT_Document>(AOwner)) {}

T__ROOT__::~T__ROOT__() { FreeChildren(); }

qmtZEQCommon::TQMTBase* T__ROOT__::HandleElement(TQmtReadXML& AReader) {
  // Counts unknown tags too. LoadFromStream and TStreamedSave compare this counter with an earlier
  // value to see whether the root took anything since.
  ++FHandled;
  KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  // Fixed at the first tag, because later tags append to the same list: a root element with 3
  // attributes followed by a note with 1 gives 4 items, and the count stays 3.
  if (FHandled == 1) FRootAttributeCount = FRootAttributes.Count();
  std::string_view tag = AReader.TagView();
  qmtZEQCommon::TQMTBase* r;
  // The kind of part is the one its root element (or a note in it) names.
  if (tag == "footnote" || tag == "footnotes") FType = strdtFootnotes;
  else if (tag == "endnote" || tag == "endnotes") FType = strdtEndnotes;
  else if (tag == "comment" || tag == "comments") FType = strdtComments;
  else if (tag == "hdr") FType = strdtHeader;
  else if (tag == "ftr") FType = strdtFooter;
  else if (tag == "document") FType = strdtMain;
  // Wrappers have set FType above but match no branch here. For w:footnotes holding a w:footnote,
  // the first call returns the root itself and the second call adds the list item.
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

// FType and FHandled keep their values. The document element is recreated at once because the
// streaming load uses Document() without a null test.
void T__ROOT__::Clear() {
  FRootAttributes.Clear();
  FRootAttributeCount = 0;
  FAssigneds.Clear();
  FreeObject(FDocument);
  FDocument = std::make_unique<TCT_Document>(FOwner);
}

// Checks just the branch that Write will take for this FType; content of another kind held in the
// tree is not counted.
int T__ROOT__::CheckAssigned() {
  int e = 0;
  switch (FType) {
    case strdtMain:
    case strdtHeader:
    case strdtFooter:
      // The type_info objects are compared by value, not by address, as one type may have several
      // of them.
      if (!FCurrWriteClass || *FCurrWriteClass == typeid(TCT_Document)) e = qmtZEQCommon::CheckObject(FDocument.get());
      break;
    case strdtFootnotes: e = qmtZEQCommon::CheckList(FFootnotes.get()); break;
    case strdtEndnotes: e = qmtZEQCommon::CheckList(FEndnotes.get()); break;
    case strdtComments: e = qmtZEQCommon::CheckList(FComments.get()); break;
  }
  return qmtZEQCommon::SetMarks(*this, 0, e);
}

void T__ROOT__::Write(TQmtWriteXML& AWriter) {
  // Passing the count keeps the attributes of later tags, such as those of single notes, off the
  // root element.
  AWriter.SetAttributes(RootAttributesText(FRootAttributes, 0, FRootAttributeCount));
  auto notes = [&](std::u16string_view AWrapper, std::u16string_view AItem, TQMTBaseObjectList* AList) {
    // The wrapper is written even without a list, which gives an empty root element.
    AWriter.BeginTag(AWrapper);
    if (AList) AList->Write(AWriter, AItem);
    AWriter.EndTag();
  };
  const bool document = !FCurrWriteClass || *FCurrWriteClass == typeid(TCT_Document);
  switch (FType) {
    case strdtMain:
      if (!document) break;
      AWriter.BeginTag(u"document");
      if (FDocument) FDocument->Write(AWriter);
      AWriter.EndTag();
      break;
    case strdtHeader:
    case strdtFooter:
      if (!document) break;
      AWriter.BeginTag(FType == strdtHeader ? u"hdr" : u"ftr");
      // The body's content goes straight under w:hdr or w:ftr; going through TCT_Document::Write
      // would wrap it in w:body.
      if (FDocument && FDocument->FBody) FDocument->FBody->Write(AWriter);
      AWriter.EndTag();
      break;
    case strdtFootnotes: notes(u"footnotes", u"footnote", FFootnotes.get()); break;
    case strdtEndnotes: notes(u"endnotes", u"endnote", FEndnotes.get()); break;
    case strdtComments: notes(u"comments", u"comment", FComments.get()); break;
  }
}

TCT_Document* T__ROOT__::Create_Document() {
  FreeObject(FDocument);
  FDocument = std::make_unique<TCT_Document>(FOwner);
  return qmtZEQCommon::MarkBuilt(FDocument.get());
}

namespace {

// A new list in AList, in place of the one there is (its items freed).
template <class L>
L* NewList(std::unique_ptr<L>& AList, TQMTDocBase* AOwner) {
  if (AList) AList->FreeItems();
  AList = std::make_unique<L>(AOwner);
  return AList.get();
}

}  // namespace

// These builders leave FType alone, so a new list is written only when FType names its kind.
TCT_Footnotes* T__ROOT__::Create_Footnotes() { return NewList(FFootnotes, FOwner); }
TCT_Footnotes* T__ROOT__::Create_Endnotes() { return NewList(FEndnotes, FOwner); }
TCT_Comments* T__ROOT__::Create_Comments() { return NewList(FComments, FOwner); }

void T__ROOT__::ReleaseChildren(TOwnedObjects& AOut) {
  if (FDocument) AOut.push_back(std::move(FDocument));
  // The items go to AOut, while the list object itself stays with the root.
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
  // The position is tested first because the subtraction is unsigned: at 12 of 10 bytes it would
  // wrap to a huge value and pass. At 8 of 10 bytes, 2 remain and the load is refused.
  if (at > size || size - at < 3) throw zeq::Exception("WordprocessingML part is empty or truncated");
  // Compared with a snapshot rather than zero, since a second load adds to the same tree and the
  // counter keeps running.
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
    // Runs on a normal return and on an exception alike, and clears all three handlers through the
    // default arguments.
    ~TUnset() { Doc->SetOnBlock({}); }
  } unset{doc};
  doc->SetOnBlock(std::move(AOnBlock), std::move(AOnRow), std::move(AOnContent));
  LoadFromStream(AStream);
  // Hands over the items still open at the end of the part. It must come before the handlers are
  // unset, and an exception from the load skips it.
  if (doc->FBody) doc->FBody->DeliverBlocks();
}

// ---- resaving a part ----------------------------------------------------------------

TWordPartKind WordPartKindOf(std::u16string_view AContentType) {
  std::u16string_view t = zeq::TrimBlanks(AContentType);
  // The length test comes first because the start offset would wrap for a tail longer than the
  // text.
  auto ends = [t](std::u16string_view ATail) { return t.size() >= ATail.size() && t.substr(t.size() - ATail.size()) == ATail; };
  const bool wml = t.find(u"wordprocessingml") != std::u16string_view::npos;
  // Main parts come under two families: "...wordprocessingml.document.main+xml" and, for
  // macro-enabled files, "application/vnd.ms-word.document.macroEnabled.main+xml".
  if (ends(u".main+xml") && (wml || t.find(u"ms-word") != std::u16string_view::npos)) return TWordPartKind::Document;
  if (!wml) return TWordPartKind::None;
  for (std::u16string_view kind : {u".header+xml", u".footer+xml", u".footnotes+xml", u".endnotes+xml", u".comments+xml"})
    if (ends(kind)) return TWordPartKind::Document;
  if (ends(u".styles+xml")) return TWordPartKind::Styles;
  if (ends(u".numbering+xml")) return TWordPartKind::Numbering;
  return TWordPartKind::None;
}

std::vector<std::pair<std::string, TWordPartKind>> WordPartsOf(const std::string& AContentTypesXml) {
  std::vector<std::pair<std::string, TWordPartKind>> parts;
  TQmtSimpleDOM dom;
  TZEQMemoryStream in(AContentTypesXml);
  dom.LoadFromStream(in);
  TQmtDOMNode* types = dom.Root()->Find(u"Types");
  // A missing Types element leaves the pointer null, and the result is then empty.
  for (int i = 0; types && i < types->Count(); ++i) {
    TQmtDOMNode* n = types->GetItems(i);
    if (n->QName() != u"Override") continue;
    std::string name = zeq::ToUtf8(n->Attributes().FindValue(u"PartName"));
    // Part names are absolute while package entries are not: "/word/document.xml" becomes
    // "word/document.xml".
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    const TWordPartKind kind = WordPartKindOf(n->Attributes().FindValue(u"ContentType"));
    if (kind != TWordPartKind::None && !name.empty()) parts.emplace_back(std::move(name), kind);
  }
  return parts;
}

namespace {

template <class T>
std::string Resave(std::string AXml) {
  T part;
  TZEQMemoryStream in(std::move(AXml));
  part.LoadFromStream(in);
  TZEQMemoryStream out;
  part.SaveToStream(out);
  return out.TakeBytes();
}

}  // namespace

std::string ResaveWordPart(TWordPartKind AKind, std::string AXml) {
  switch (AKind) {
    case TWordPartKind::Document: return Resave<TDocxDocument>(std::move(AXml));
    case TWordPartKind::Styles: return Resave<TDocxStyles>(std::move(AXml));
    case TWordPartKind::Numbering: return Resave<TDocxNumbering>(std::move(AXml));
    case TWordPartKind::None: break;
  }
  throw zeq::Exception("Not a part with element classes");
}

namespace {

// Bytes of the saved part gathered before they go to the sink.
constexpr size_t kResavePiece = 256 * 1024;

// The save of TDocxPart::SaveToStream, taken apart: the root element's start
// tag and (of a w:document) w:body's are written before the first block item
// that writes anything, as T__ROOT__::Write and WriteElement would write
// them, each block item after its own CheckAssigned, the rest at the end.
class TStreamedSave {
 public:
  TStreamedSave(TDocxDocument& ADocument, const std::function<void(std::string_view)>& AOut)
      : FDocument(ADocument), FWriter(ADocument.Writer()), FOut(AOut) {}

  void Block(TCT_BlockContent& AItem) {
    // Once the root has turned out to be of another kind, further items are ignored and Finish
    // returns false.
    if (FDiverged) return;
    if (!FStarted && !Start()) return;
    // Must precede Write, which relies on the marks set here; the count also tells whether the
    // item writes anything.
    const int elements = qmtZEQCommon::CheckObject(&AItem);
    if (FType == qmtZEQDOCX::strdtMain && !FBodyOpen) {
      // An item that writes nothing leaves w:body as the whole save finds it.
      if (elements == 0) return;
      FWriter.BeginTag(u"body");
      FBodyOpen = true;
    }
    AItem.Write(FWriter);
    if (FBytes.Size() >= kResavePiece) Pass();
  }

  bool Finish() {
    qmtZEQDOCX::T__ROOT__* root = FDocument.Root();
    // No block item arrived, so nothing has been written yet and the ordinary save can do it all.
    if (!FStarted) {
      FDocument.SaveToStream(FBytes);
      Pass();
      return true;
    }
    // A changed count means the root took another element after the first block item: 1 at the
    // start and 2 now gives false.
    if (FDiverged || root->FType != FType || root->FHandled != FHandled) return false;
    TCT_Document* document = FDocument.Document();
    TCT_Body* body = document ? document->FBody.get() : nullptr;
    if (FType == qmtZEQDOCX::strdtMain) {
      if (FBodyOpen) {
        // Block items are already written and freed, so this adds what remains in the body, such
        // as its w:sectPr, before w:body is closed.
        body->CheckAssigned();
        body->Write(FWriter);
        FWriter.EndTag();
      } else if (document) {
        // With w:body still unopened, TCT_Document decides whether to write it, just as in a whole
        // save.
        document->CheckAssigned();
        document->Write(FWriter);
      }
    } else if (body) {
      body->CheckAssigned();
      body->Write(FWriter);
    }
    FWriter.EndTag();
    FWriter.Finish();
    Pass();
    return true;
  }

 private:
  bool Start() {
    // Set before the kind is tested, so a refused start is not tried again and Finish does not
    // take the part for one without block items.
    FStarted = true;
    qmtZEQDOCX::T__ROOT__* root = FDocument.Root();
    FType = root->FType;
    FHandled = root->FHandled;
    if (FType != qmtZEQDOCX::strdtMain && FType != qmtZEQDOCX::strdtHeader && FType != qmtZEQDOCX::strdtFooter) {
      FDiverged = true;
      return false;
    }
    // Null selects any document class, the condition under which T__ROOT__::Write writes these
    // kinds.
    root->FCurrWriteClass = nullptr;
    FWriter.SaveToStream(FBytes);
    FWriter.SetAttributes(qmtZEQDOCX::RootAttributesText(root->FRootAttributes, 0, root->FRootAttributeCount));
    FWriter.BeginTag(FType == qmtZEQDOCX::strdtMain ? u"document" : FType == qmtZEQDOCX::strdtHeader ? u"hdr" : u"ftr");
    return true;
  }

  // Hands the bytes written so far over, keeping the buffer.
  void Pass() {
    std::string bytes = FBytes.TakeBytes();
    // The view is valid only during the call, because the string is cleared and reused afterwards;
    // a sink must copy what it keeps.
    if (!bytes.empty()) FOut(bytes);
    bytes.clear();
    FBytes.SetBytes(std::move(bytes));
  }

  TDocxDocument& FDocument;
  TQmtWriteXML& FWriter;
  // Held by reference, like the document and its writer, so the caller's function must outlive
  // this object.
  const std::function<void(std::string_view)>& FOut;
  TZEQMemoryStream FBytes;
  bool FStarted = false;
  bool FDiverged = false;
  bool FBodyOpen = false;
  qmtZEQDOCX::TST_RootDocType FType = qmtZEQDOCX::strdtMain;
  uint64_t FHandled = 0;
};

}  // namespace

bool ResaveWordPartStreamed(TZEQStream& AIn, const std::function<void(std::string_view)>& AOut) {
  TDocxDocument part;
  TStreamedSave save(part, AOut);
  // The items are the tree's own, handed over just before they are freed.
  part.LoadFromStream(AIn, [&save](const TCT_BlockContent& AItem) { save.Block(const_cast<TCT_BlockContent&>(AItem)); });
  // Reached only when the load succeeded; on an exception, pieces already passed to AOut stay
  // there without their end tags.
  return save.Finish();
}
