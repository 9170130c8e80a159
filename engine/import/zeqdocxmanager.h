// Package loader of the Word reader: opens the package and parses its parts
// through the element classes (document, styles, numbering, notes, comments,
// headers, footers) or into simple DOM trees (settings, theme, document
// properties). Only parts inside the package are read; external
// relationship targets are never opened. Image parts become store pictures
// that read their bytes from the package only when asked for (PictureOfPart).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "base/zeqstream.h"
#include "package/zeqreadwriteopc5.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"
#include "xml/qmtzeqpsimpledom.h"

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
  void Open(TZEQStream& AStream);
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
  void Close();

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
};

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
