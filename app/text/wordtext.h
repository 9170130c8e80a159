#pragma once
// The Word-to-text batch's text side: picking the Word documents of a folder's
// listing (ListFolderFiles, text/mpclass.h), cleaning a document's plain text and
// writing it out.
#include <string>
#include <string_view>
#include <vector>

#include "text/fileio.h"
#include "text/replist.h"
#include "text/txtconvert.h"

namespace txt {

// Whether the last four characters of the name, lower-cased, are ".doc" or "docx",
// and the file name does not start with "~$" (the owner file Word keeps beside an
// open document, never a document itself).
bool IsWordDocumentName(const std::string& name);

struct TWordTextOptions {
  const TRepApplier* replace = nullptr;  // chk_delRep: the replacement list, else null
  bool removeLineEnds = false;           // chk_delRN
  bool collapseBlankLines = false;       // chk_delnull
};

// The batch's cleaning steps in their order: the replacement list, one leading
// CR LF removed, every CR then every LF removed, then CR LF CR LF collapsed to
// CR LF until none is left.
std::u16string CleanWordText(std::u16string text, const TWordTextOptions& options);

// output folder (used as a prefix, unchanged) + the document's file name + ".txt".
std::string WordTextFileName(const std::string& outputFolder, const std::string& document);

// Writes the text as UTF-8 without byte-order mark, replacing an existing file
// only once the new one is complete: one holding the same bytes is left as it is,
// another goes to the trash first. Throws TxtError (also when no trash can take it).
void WriteUtf8TextFile(const std::string& path, const std::u16string& text);

// CleanWordText and WriteUtf8TextFile for a text handed over in pieces: the
// same bytes, without holding the whole text (but with a replacement list,
// which is applied to the whole text). The file is replaced on Commit only.
class TWordTextWriter {
 public:
  TWordTextWriter(const std::string& path, const TWordTextOptions& options);
  void Add(std::u16string_view piece);
  void Commit();

 private:
  void Flush();

  TFileReplacer FFile;
  TWordTextOptions FOptions;
  std::u16string FPending;     // text not yet written
  bool FAtStart = true;        // the leading CR LF is still to be looked for
  std::u16string FTail;        // the last two characters written, for blank lines
};

}  // namespace txt
