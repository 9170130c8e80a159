// Package loader of the Word reader: opens the package and parses its main
// document through the element classes. Only parts inside the package are
// read; external relationship targets are never opened.
#pragma once

#include <memory>

#include "model/zeqstream.h"
#include "package/zeqreadwriteopc5.h"
#include "schema/wml/docxdocument.h"

class TDocxManager {
 public:
  TDocxManager();
  ~TDocxManager();
  TDocxManager(const TDocxManager&) = delete;
  TDocxManager& operator=(const TDocxManager&) = delete;

  // Opens the package and parses the main document. Raises the engine's
  // exception for a stream that is not a Word package or a broken part.
  void Open(TZEQStream& AStream);
  void Close();

  // The parsed main document; nil before Open.
  TDocxDocument* Document() const { return FDocument.get(); }
  TOPC_DOCX& Package() { return FPackage; }

 private:
  TOPC_DOCX FPackage;
  std::unique_ptr<TDocxDocument> FDocument;
};
