// Package loader of the Word reader: opens the package and parses its parts
// through the element classes (document, styles, numbering, notes, comments,
// headers, footers) or into simple DOM trees (settings, theme, document
// properties). Only parts inside the package are read; external
// relationship targets are never opened. Image parts become store pictures
// that read their bytes from the package only when asked for (PictureOfPart).
//
// The loader's own state ends with the package: the part being mapped, whose
// relationships resolve the ids found in it (FCurrOPCItem with
// SaveCurrOPCItem / ClearCurrOPCItem), is the reader's: TZEQReadDOCX holds
// it as FCurrPart, set for a part's mapping and restored after it by
// TPartScope, and resolves ids through it.
//
// The writing side is CommitSaveToStream, which closes (and so writes) the
// package, and CreateComments; XmlTextToStream serves them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "base/zeqstream.h"
#include "import/zeqreadlimits.h"
#include "package/zeqreadwriteopc5.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"
#include "xml/qmtzeqpsimpledom.h"

class TZEQByteSink;
class TZEQPicture;
class TZEQPictures;
namespace zeq {
class ZipOrigin;
}

class TDocxManager {
 public:
  TDocxManager();
  ~TDocxManager();
  TDocxManager(const TDocxManager&) = delete;
  TDocxManager& operator=(const TDocxManager&) = delete;

  // Opens the package and parses every part but the main document, the
  // notes, comments, headers and footers, read on demand. Raises the
  // engine's exception for a stream that is not a Word package or a missing
  // main document. A damaged part other than the main document (a broken
  // entry, XML that does not parse) is left out and reported through
  // OnSkipped; the rest is read.
  void LoadFromStream(TZEQStream& AStream);
  // The same from a file; a file that cannot be opened raises "Cannot open
  // file ..." naming it.
  void LoadFromFile(const std::filesystem::path& AFileName);
  // Runs AParse, which reads the part named by AWhat; when it raises the
  // engine's exception the part is reported as left out and false returned.
  template <class F>
  bool Optional(std::string_view AWhat, F AParse);
  // Called for each part left out, with what failed.
  std::function<void(const std::string&)> OnSkipped;
  // Parses the main document part, handing each block item of its body to
  // AOnBlock as soon as it has closed (see TDocxDocument::LoadFromStream);
  // the result holds the rest (the final w:sectPr).
  // With AOnRow and AOnContent, the body's tables and paragraphs stream their
  // rows and content the same way.
  std::unique_ptr<TDocxDocument> ReadDocument(std::function<void(const TCT_BlockContent&)> AOnBlock,
                                              std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow = {},
                                              std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent = {});
  // Frees the parsed parts and closes the package.
  void Clear();

  // Writing. Closes the package: one opened for writing (Package().OpenWrite)
  // gets its content types, relationship parts and directory.
  void CommitSaveToStream();
  // A new comments part: its root of the comments type with an empty
  // comments element (the caller owns it).
  std::unique_ptr<TDocxDocument> CreateComments();
  // The XML text read by a simple DOM and written back: a new memory stream
  // at position 0. Raises the reader's exception for text that does not parse.
  static std::unique_ptr<TZEQMemoryStream> XmlTextToStream(std::u16string_view AText);

  // Where the element parsers' reports of unknown elements and attributes
  // go (DoDocxError); nil, as the reader leaves it, drops them. Not owned;
  // it outlives the loads it is set for.
  std::vector<std::u16string>* ErrorList() const { return FErrorList; }
  void SetErrorList(std::vector<std::u16string>* AList) { FErrorList = AList; }

  // Parts parsed on demand; nil when the package has no such part or it is
  // damaged (left out, see Optional).
  std::unique_ptr<TDocxDocument> ReadFootnotes();
  std::unique_ptr<TDocxDocument> ReadEndnotes();
  std::unique_ptr<TDocxDocument> ReadComments();
  // The header or footer part of that relationship id of the main document;
  // nil as well when the header and footer parts of this load would pass
  // zeq::Limits::MaxPartSize uncompressed bytes together (reported once).
  std::unique_ptr<TDocxDocument> ReadHeader(std::u16string_view ARId);
  std::unique_ptr<TDocxDocument> ReadFooter(std::u16string_view ARId);
  // The header and footer budget is not spent yet.
  bool HdrFtrBudgetLeft() const { return FHdrFtrBytes < zeq::Limits::MaxPartSize; }

  // Parsed at Open; nil when the package has no such part.
  TDocxStyles* DocxStyles() const { return FStyles.get(); }
  TDocxNumbering* DocxNumbering() const { return FNumbering.get(); }
  TQmtSimpleDOM* Settings() const { return FSettings.get(); }
  TQmtSimpleDOM* DocxTheme() const { return FTheme.get(); }
  TQmtSimpleDOM* DocPropsCore() const { return FDocPropsCore.get(); }
  TQmtSimpleDOM* DocPropsApp() const { return FDocPropsApp.get(); }
  // The main document's hyperlink relationships, each "id;target".
  const std::vector<std::u16string>& Hyperlinks() const { return FHyperlinks; }
  // The settings part has w:trackRevisions (on).
  bool TrackRevisions() const;

  TOPC_DOCX& Package() { return FPackage; }

  // A new entry of AStore (not yet in it) for the image part ARel names, its
  // bytes left in the package until they are asked for: typed by the part's
  // extension, else by its first bytes (the only bytes read here); nil when
  // the package does not hold the part or it is of no picture type. Raises
  // the engine's exception when those first bytes cannot be read.
  std::unique_ptr<TZEQPicture> PictureOfPart(const TOPCItem& ARel, TZEQPictures& AStore);

 private:
  // A new part document whose reporter calls DoDocxError and whose root
  // attributes are the nine namespace declarations of a Word part.
  std::unique_ptr<TDocxDocument> CreateDocxDocument();
  // The error handler of the main document, styles and numbering: the
  // reporter's text into ErrorList when one is set.
  void DoDocxError(TQmtPErrors& ASender);
  std::unique_ptr<TDocxDocument> ParseDocument(std::unique_ptr<TZEQStream> APart);
  std::unique_ptr<TQmtSimpleDOM> ParseDom(std::unique_ptr<TZEQStream> APart);

  void Skipped(std::string_view AWhat, const std::exception& AError);
  template <class F>
  bool OptionalPart(const char* AWhat, F AParse);
  std::unique_ptr<TDocxDocument> ReadHdrFtr(bool AHeader, std::u16string_view ARId);
  // Tests reach the header and footer budget.
  friend struct ReadSectionsProbe;

  TOPC_DOCX FPackage;
  std::unique_ptr<TDocxStyles> FStyles;
  std::unique_ptr<TDocxNumbering> FNumbering;
  std::unique_ptr<TQmtSimpleDOM> FSettings;
  std::unique_ptr<TQmtSimpleDOM> FTheme;
  std::unique_ptr<TQmtSimpleDOM> FDocPropsCore;
  std::unique_ptr<TQmtSimpleDOM> FDocPropsApp;
  std::vector<std::u16string> FHyperlinks;
  // Uncompressed bytes of the header and footer parts read since Open.
  uint64_t FHdrFtrBytes = 0;
  // Where the pictures of this load read their bytes; shared with them.
  std::shared_ptr<zeq::ZipOrigin> FOrigin;
  std::vector<std::u16string>* FErrorList = nullptr;  // not owned; see ErrorList
};

// A .docx package written again through the OPC writer into AOut, as it is
// made: the whole relationship graph read (TOPCContainer::SetWholeGraph:
// below pictures, custom XML and the glossary too), every part it reaches
// written once, the relationship parts that were read and the content types
// as read. Each part is read again from the archive's origin as it is
// written: those with element classes (by their override's content type)
// saved from their trees, the block-level parts (main document, headers,
// footers, notes, comments) one block item at a time straight into the
// part's ZIP entry (ResaveWordPartStreamed; the whole-tree save where that
// does not give its bytes), styles and numbering read whole; every other
// part copied as it inflates. The reading is one load within ALimits'
// budget: past it "Document is too large: " and the part. A part that does
// not read (its entry fails its CRC or does not inflate, its XML does not
// parse or is not well-formed: TQmtWellFormedScope) ends the save with the
// engine's exception "part ", the part's name and the reason; a failing sink with its own error; AOut then holds part of an archive, for
// the caller to drop (TZEQReplacingFile: not committed). A relationship
// whose part the archive lacks stays as read. AOnSaved sees each part with
// element classes as saved.
using TSavedPartEvent = std::function<void(const TOPCItem& AItem, TWordPartKind AKind, const std::string& ABytes)>;
void WriteDocxAgain(TZEQStream& AIn, TZEQByteSink& AOut, const TSavedPartEvent& AOnSaved = {},
                    const TReadLimits& ALimits = {});
// The same into a string, for tests.
std::string WriteDocxAgain(TZEQStream& AIn, const TSavedPartEvent& AOnSaved = {});

template <class F>
bool TDocxManager::Optional(std::string_view AWhat, F AParse) {
  try {
    AParse();
    return true;
  } catch (const zeq::Exception& e) {
    Skipped(AWhat, e);
    return false;
  }
}
