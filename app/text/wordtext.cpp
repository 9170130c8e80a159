#include "text/wordtext.h"

#include <QChar>

#include "text/fileio.h"
#include "text/textclean.h"
#include "text/txtencoding.h"

namespace txt {

bool IsWordDocumentName(const std::string& name) {
  if (name.size() < 4 || FileNameOfPath(name).starts_with("~$")) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return tail == ".doc" || tail == "docx";
}

std::u16string CleanWordText(std::u16string text, const TWordTextOptions& options) {
  if (options.replace) text = options.replace->Apply(text);
  DropLeadingCrLf(text);
  if (options.removeLineEnds) RemoveLineEndUnits(text);
  if (options.collapseBlankLines) CollapseBlankLines(text);
  return text;
}

std::string WordTextFileName(const std::string& outputFolder, const std::string& document) {
  return outputFolder + FileNameOfPath(document) + ".txt";
}

void WriteUtf8TextFile(const std::string& path, const std::u16string& text) {
  TFileReplacer file(path, TOldTarget::kTrash);
  file.Write(EncodeUtf8(text));
  file.Commit();
}

TWordTextWriter::TWordTextWriter(const std::string& path, const TWordTextOptions& options)
    : FFile(path, TOldTarget::kTrash), FOptions(options) {}

void TWordTextWriter::Add(std::u16string_view piece) {
  FPending.append(piece);
  // A pattern may span pieces: with a replacement list the text is cleaned whole.
  if (FOptions.replace) return;
  // A CR at the end may start a CR LF that the next piece completes, and a high
  // surrogate at the end a pair; either is held for the next piece.
  const char16_t last = FPending.empty() ? u'\0' : FPending.back();
  const bool held = last == u'\r' || QChar::isHighSurrogate(last);
  if (held) FPending.pop_back();
  Flush();
  if (held) FPending += last;
}

void TWordTextWriter::Flush() {
  if (FAtStart) {
    if (FPending.size() < 2) return;  // too short yet to tell a leading CR LF
    DropLeadingCrLf(FPending);
    FAtStart = false;
  }
  if (FOptions.removeLineEnds) RemoveLineEndUnits(FPending);
  if (FOptions.collapseBlankLines) CollapseBlankLinesAfter(FPending, FTail);
  FFile.Write(EncodeUtf8(FPending));
  FPending.clear();
}

void TWordTextWriter::Commit() {
  if (FOptions.replace) {
    FPending = CleanWordText(std::move(FPending), FOptions);
    FFile.Write(EncodeUtf8(FPending));
    FPending.clear();
  } else {
    if (FAtStart && FPending.size() < 2) FAtStart = false;  // the whole text is shorter than CR LF
    Flush();
  }
  FFile.Commit();
}

}  // namespace txt
