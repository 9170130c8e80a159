#include "text/wordtext.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QChar>

#include "text/fileio.h"
#include "text/textclean.h"
#include "text/txtencoding.h"

namespace txt {

namespace fs = std::filesystem;

bool ListFolderFiles(const std::string& folder, std::vector<std::string>& list) {
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(fs::path(folder), ec), end;
  if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
  for (; it != end; it.increment(ec)) {
    if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
    std::error_code typeEc;
    const fs::file_type type = it->status(typeEc).type();
    if (type == fs::file_type::directory) continue;  // a folder is never a document
    // A pipe, socket or device would block or never end a read.
    if (type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none) continue;
    names.push_back(it->path().filename().string());
  }
  if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) list.push_back(folder + name);
  return true;
}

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
