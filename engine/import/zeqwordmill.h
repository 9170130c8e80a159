// The engine's front component: loads a Word file into its document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/zeqerrors.h"
#include "import/zeqreadlimits.h"
#include "model/zeqlogeditor.h"
#include "base/zeqstream.h"

// The reader a file is read with; aftUnknown only from a direct caller.
enum TZEQFileType : uint8_t { aftUnknown, aftDOCX, aftDOC, aftRTF, aftHTML, aftPDF, aftODT, aftTXT };

class TWordmill {
 public:
  TWordmill();
  ~TWordmill();
  TWordmill(const TWordmill&) = delete;
  TWordmill& operator=(const TWordmill&) = delete;

  // Raises "Filename is missing" for an empty name. The reader follows the
  // lower-cased extension; a file of an unlisted extension is read as a Word
  // package when it is a ZIP archive and as a .doc otherwise. Reader errors
  // reach the caller.
  void LoadFromFile(const std::filesystem::path& AFileName);
  // Clears, then reads the stream with the reader of the type: a Word
  // package, a Word 97-2003 binary file, or text in the ANSI code page split
  // into paragraphs (the stream from its position until it ends; past
  // zeq::Limits::MaxPartSize bytes "File is too large"). Types without a
  // reader here (.rtf, .html, .pdf, .odt) raise "Do not know how to read
  // this file.". A compound file given as a Word package raises "File is an
  // encrypted Office document, not a Word package" when it holds an
  // EncryptedPackage stream, "File is a Word 97-2003 document, not a Word
  // package" when it holds WordDocument.
  // A load that raises leaves the document cleared, as Clear does, its
  // reports kept.
  void LoadFromStream(TZEQStream& AStream, TZEQFileType AType);
  // Clears the messages and the document (the body is left without items).
  void Clear();

  // The main document editor the loads fill.
  TZEQLogDocEditor& Editor() { return *FEditor; }
  const TZEQLogDocEditor& Editor() const { return *FEditor; }
  TZEQErrorManager& Errors() { return *FErrors; }
  // The last file loaded; bytes of its name that are not UTF-8 are U+FFFD.
  const std::u16string& FileName() const { return FFileName; }

  static const std::u16string& ComponentVersion();
  // Writing the version changes nothing.
  static void SetComponentVersion(const std::u16string&) {}

  // The reader for a file name by its lower-cased extension; an unlisted
  // extension gives aftDOC.
  static TZEQFileType FiletypeFromExt(const std::filesystem::path& AFileName);

  // The caps and budget of the loads (tests and benchmarks lower them).
  void SetLimits(const TReadLimits& ALimits) { FLimits = ALimits; }

 private:
  TReadLimits FLimits;
  // The document alone, as Clear leaves it.
  void ClearDocument();
  // The editor refers to the error manager: declared after it, freed first.
  std::unique_ptr<TZEQErrorManager> FErrors;
  std::unique_ptr<TZEQLogDocEditor> FEditor;
  std::u16string FFileName;

  void ReadAnsiText(TZEQStream& AStream);
};
