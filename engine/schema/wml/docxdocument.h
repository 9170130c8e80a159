// Part documents of block-level WordprocessingML (unit qmtZEQDOCX): the main
// document, headers, footers, footnotes, endnotes and comments. The root
// T__ROOT__ takes the root element of any of these parts; TCT_Document holds
// the body of w:document and the content of w:hdr and w:ftr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "schema/wml/wmlblock.h"
#include "xml/qmtzeqplists.h"

// w:document, and the content of w:hdr and w:ftr: every child other than
// w:body goes to the body, so a header's paragraphs land in Body's block items.
class TCT_Document : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_Document(qmtZEQDOCX::TQMTDocBase* AOwner);
  ~TCT_Document() override;
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  void AfterTag() override;
  void Clear();
  // Streams the body's block items to AOnBlock, the rows of its tables to
  // AOnRow and the content of its paragraphs to AOnContent (see
  // TCT_Body::FOnBlock, FOnRow, FOnContent); empty functions keep them in the
  // tree again.
  void SetOnBlock(std::function<void(const TCT_BlockContent&)> AOnBlock,
                  std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow = {},
                  std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent = {});

  std::unique_ptr<TCT_Body> FBody;  // null until the first child

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;

 private:
  std::function<void(const TCT_BlockContent&)> FOnBlock;
  std::function<void(const TCT_Tbl&, const TCT_RowContent&)> FOnRow;
  std::function<void(const TCT_P&, const TEG_PContent&)> FOnContent;
};

namespace qmtZEQDOCX {

// Kind of part, for the write side; reading does not look at it.
enum TST_RootDocType : uint8_t { strdtMain, strdtHeader, strdtFooter, strdtFootnotes, strdtEndnotes, strdtComments };

// The pseudo-element above a part's root element.
class T__ROOT__ : public TQMTBase {
 public:
  explicit T__ROOT__(TQMTDocBase* AOwner);
  ~T__ROOT__() override;
  // Takes w:document, w:hdr and w:ftr as the document element, each
  // w:footnote, w:endnote and w:comment as a new list item; anything else
  // (the wrappers w:footnotes, w:endnotes, w:comments among them) is reported
  // and taken by the root itself, so the notes inside reach it again.
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  // A new empty document element; the notes and comments stay.
  void Clear();

  // Every attribute of every tag the root handled, as name="value" with its
  // prefix (the root element's namespace declarations, the notes' attributes).
  TStringQmtList FRootAttributes;
  std::unique_ptr<TCT_Document> FDocument;   // created with the root
  std::unique_ptr<TCT_Footnotes> FFootnotes;  // null until the first w:footnote
  std::unique_ptr<TCT_Footnotes> FEndnotes;   // null until the first w:endnote
  std::unique_ptr<TCT_Comments> FComments;    // null until the first w:comment
  TST_RootDocType FType = strdtMain;
  // Tags the root handled; a part that gives none has no root element.
  uint64_t FHandled = 0;

 protected:
  void ReleaseChildren(TOwnedObjects& AOut) override;
};

}  // namespace qmtZEQDOCX

// One parsed block-level part.
class TDocxDocument : public qmtZEQDOCX::TDocxPart {
 public:
  TDocxDocument();

  // Parses the part into the tree below the root (a second load adds to it).
  // Raises the engine's exception for a part of fewer than 3 bytes or without
  // a root element, and for XML errors (what was read until then stays).
  void LoadFromStream(TZEQStream& AStream);
  void LoadFromFile(const std::filesystem::path& AFileName);
  // The same, but each block item of the document element goes to AOnBlock
  // as soon as its element has closed, and is freed then; items still open
  // when the part ends follow after it. With AOnRow, a table that is a block
  // item of the body hands each row item to AOnRow as soon as it has closed
  // (and frees it) before the table, with the rows not yet handed over,
  // goes to AOnBlock; with AOnContent, a paragraph of the body does the same
  // with its content items. Everything else (the body's final w:sectPr, notes)
  // stays in the tree. Nothing is handed over after an error.
  void LoadFromStream(TZEQStream& AStream, std::function<void(const TCT_BlockContent&)> AOnBlock,
                      std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow = {},
                      std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent = {});

  qmtZEQDOCX::T__ROOT__* Root() const { return static_cast<qmtZEQDOCX::T__ROOT__*>(RootObject()); }
  TCT_Document* Document() const { return Root()->FDocument.get(); }
  TCT_Footnotes* Footnotes() const { return Root()->FFootnotes.get(); }
  TCT_Footnotes* Endnotes() const { return Root()->FEndnotes.get(); }
  TCT_Comments* Comments() const { return Root()->FComments.get(); }
};
