// Part documents of block-level WordprocessingML (unit qmtZEQDOCX): the main
// document, headers, footers, footnotes, endnotes and comments. The root
// T__ROOT__ takes the root element of any of these parts; TCT_Document holds
// the body of w:document and the content of w:hdr and w:ftr.
//
// Saving a part (TDocxPart::SaveToStream, SaveToFile): load it with
// LoadFromStream(AStream) or LoadFromFile, without the streaming handlers
// (they free the block items as they are read), then save (or have
// ResaveWordPartStreamed write each block item as it is read); the root writes
// the kind of part it read (FType, set by the root element met; the package
// loader may set it before a save). What is written is the tree: one branch
// of an mc:AlternateContent, no unknown element, the values as the classes
// keep them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Write side: w:body.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  // Builder: a new body in place of the one there is (marked built: written
  // also while it holds nothing).
  TCT_Body* Create_Body();
  // The canonical dump (wmldump.cpp).
  void Dump(TQmtDump& ADump) const override;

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
  // Write side: the root element of the part's kind (FType) with the root
  // element's attributes as read (and the declarations of the prefixes the
  // classes write): w:document with its body when FCurrWriteClass is null or
  // TCT_Document; w:hdr, w:ftr with the body's block items; w:footnotes,
  // w:endnotes, w:comments with one w:footnote, w:endnote, w:comment per item.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  // Builders, each a new object in place of the one there is: the document
  // element (marked built), the notes' and comments' lists.
  TCT_Document* Create_Document();
  TCT_Footnotes* Create_Footnotes();
  TCT_Footnotes* Create_Endnotes();
  TCT_Comments* Create_Comments();
  // The canonical dump (wmldump.cpp): the part's kind, the root element's
  // attributes but its namespace declarations, then what it holds.
  void Dump(TQmtDump& ADump) const override;

  // Every attribute of every tag the root handled, as name="value" with its
  // prefix (the root element's namespace declarations, the notes' attributes).
  TStringQmtList FRootAttributes;
  std::unique_ptr<TCT_Document> FDocument;   // created with the root
  std::unique_ptr<TCT_Footnotes> FFootnotes;  // null until the first w:footnote
  std::unique_ptr<TCT_Footnotes> FEndnotes;   // null until the first w:endnote
  std::unique_ptr<TCT_Comments> FComments;    // null until the first w:comment
  // Set by the root element read (w:hdr, w:ftr, the notes' and comments'
  // wrappers and items); the package loader may set it before a save.
  TST_RootDocType FType = strdtMain;
  // Write side: the one document class to write; null for any.
  const std::type_info* FCurrWriteClass = nullptr;
  // Tags the root handled; a part that gives none has no root element.
  uint64_t FHandled = 0;
  // The leading items of FRootAttributes that are the root element's own.
  int FRootAttributeCount = 0;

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

 protected:
  void SetWriteClass(const std::type_info* AClassToWrite) override { Root()->FCurrWriteClass = AClassToWrite; }
};

// The parts with element classes, by content type: the main document (of a
// document, template or macro-enabled file), headers, footers, footnotes,
// endnotes and comments (TDocxDocument), styles (TDocxStyles), numbering
// (TDocxNumbering).
enum class TWordPartKind : uint8_t { None, Document, Styles, Numbering };
TWordPartKind WordPartKindOf(std::u16string_view AContentType);
// The parts with element classes that a package's [Content_Types].xml names
// by its overrides: entry name (without the leading "/") and kind.
std::vector<std::pair<std::string, TWordPartKind>> WordPartsOf(const std::string& AContentTypesXml);
// The part read whole as a tree of its kind and saved again; the engine's
// exception when it does not read or AKind is None.
std::string ResaveWordPart(TWordPartKind AKind, std::string AXml);
// The canonical dump of the part read whole as a tree of its kind
// (xml/qmtzeqdump.h; wmldump.cpp), for comparing the trees of a part and
// its saved form; the engine's exception as for ResaveWordPart.
std::string DumpWordPart(TWordPartKind AKind, std::string AXml);
// A block-level part (TDocxDocument) saved as it is read, handed to AOut in
// pieces, with the bytes ResaveWordPart gives: the root's and the body's
// start tags written when the first block item has closed, each block item
// written and freed as it closes (LoadFromStream with AOnBlock), the rest of
// the tree (the body's w:sectPr) and the end tags after the part's end; a
// part whose body gives no block item is saved whole. False, after some
// pieces may have gone to AOut, when the root took another element after the
// first block item (a part of several root elements): those pieces are to be
// dropped and the part saved whole. The engine's exception when it does not
// read.
bool ResaveWordPartStreamed(TZEQStream& AIn, const std::function<void(std::string_view)>& AOut);
