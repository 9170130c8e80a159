#include "text/wordtext.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/txtconvert.h"
#include "text/txtencoding.h"

namespace txt {

namespace fs = std::filesystem;

bool ListFolderFiles(const std::string& folder, std::vector<std::string>& list) {
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(fs::path(folder), ec), end;
  if (ec) throw TxtError("Cannot read folder " + folder + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) throw TxtError("Cannot read folder " + folder + ": " + ec.message());
    std::error_code dirEc;
    if (it->is_directory(dirEc)) continue;  // a folder is never a document
    names.push_back(it->path().filename().string());
  }
  if (ec) throw TxtError("Cannot read folder " + folder + ": " + ec.message());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) list.push_back(folder + name);
  return true;
}

bool IsWordDocumentName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return tail == ".doc" || tail == "docx";
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

namespace {

void RemoveAll(std::u16string& text, char16_t c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

// CR LF CR LF -> CR LF until none is left, in one pass: a run of k CR LF pairs
// gives one pair. tail: the last two characters written before this text (or
// fewer); updated for the text that follows.
void CollapseBlankLines(std::u16string& text, std::u16string& tail) {
  std::u16string out;
  out.reserve(text.size());
  // The k-th character from the end of what is written so far (1 = last).
  auto last = [&](size_t k) -> char16_t {
    if (out.size() >= k) return out[out.size() - k];
    const size_t back = k - out.size();
    return tail.size() >= back ? tail[tail.size() - back] : u'\0';
  };
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, u"\r\n") == 0 && last(2) == u'\r' && last(1) == u'\n') {
      i += 2;
      continue;
    }
    out += text[i++];
  }
  if (out.size() >= 2) {
    tail.assign(out, out.size() - 2, 2);
  } else {
    tail += out;
    if (tail.size() > 2) tail.erase(0, tail.size() - 2);
  }
  text.swap(out);
}

void CollapseBlankLines(std::u16string& text) {
  std::u16string tail;
  CollapseBlankLines(text, tail);
}

}  // namespace

std::u16string CleanWordText(std::u16string text, const TWordTextOptions& options) {
  if (options.replace) text = options.replace->Apply(text);
  if (text.compare(0, 2, u"\r\n") == 0) text.erase(0, 2);
  if (options.removeLineEnds) {
    RemoveAll(text, u'\r');
    RemoveAll(text, u'\n');
  }
  if (options.collapseBlankLines) CollapseBlankLines(text);
  return text;
}

std::string WordTextFileName(const std::string& outputFolder, const std::string& document) {
  return outputFolder + fs::path(document).filename().string() + ".txt";
}

void WriteUtf8TextFile(const std::string& path, const std::u16string& text) {
  TFileReplacer file(path);
  file.Write(EncodeUtf8(text));
  file.Commit();
}

TWordTextWriter::TWordTextWriter(const std::string& path, const TWordTextOptions& options)
    : FFile(path), FOptions(options) {}

void TWordTextWriter::Add(std::u16string_view piece) {
  FPending.append(piece);
  // A pattern may span pieces: with a replacement list the text is cleaned whole.
  if (FOptions.replace) return;
  // A CR at the end may start a CR LF that the next piece completes.
  const bool heldCr = !FPending.empty() && FPending.back() == u'\r';
  if (heldCr) FPending.pop_back();
  Flush();
  if (heldCr) FPending += u'\r';
}

void TWordTextWriter::Flush() {
  if (FAtStart) {
    if (FPending.size() < 2) return;  // too short yet to tell a leading CR LF
    if (FPending.compare(0, 2, u"\r\n") == 0) FPending.erase(0, 2);
    FAtStart = false;
  }
  if (FOptions.removeLineEnds) {
    RemoveAll(FPending, u'\r');
    RemoveAll(FPending, u'\n');
  }
  if (FOptions.collapseBlankLines) CollapseBlankLines(FPending, FTail);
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
