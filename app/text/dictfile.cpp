/*
 * Turns dict.txt into find and replace pairs and back. Loading passes the bytes through strict
 * UTF-8 decoding, SplitLines, LinesBeforeEmpty and RepListFromLines in that order; saving joins
 * each pair with a comma and writes through TFileReplacer.
 */
#include "text/dictfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "text/fileio.h"
#include "text/txtencoding.h"

namespace txt {

TLineList SplitLines(std::u16string_view text) {
  TLineList lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Without this skip, CR LF would count as two line ends and give an empty line, at which
    // LinesBeforeEmpty would cut the list.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

TLineList LinesBeforeEmpty(const TLineList& lines) {
  auto end = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); });
  return TLineList(lines.begin(), end);
}

TRepList RepListFromLines(const TLineList& lines) {
  TRepList list(lines.size());
  size_t row = 0;
  for (const std::u16string& line : lines) {
    const size_t comma = line.find(u',');
    // The row does not advance for a skipped line: "a,b", "x", "c,d" give the rows a/b, c/d and
    // one blank row.
    if (comma == std::u16string::npos || line.find(u',', comma + 1) != std::u16string::npos)
      continue;
    list[row].find = line.substr(0, comma);
    list[row].repl = line.substr(comma + 1);
    ++row;
  }
  return list;
}

bool LoadRepList(const std::string& path, TRepList& list) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return false;
  const std::string bytes = ReadFileBytes(path);
  std::string_view view(bytes);
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  std::u16string text;
  if (!DecodeUtf8Strict(view, text))
    throw TxtError(MsgText(TMsg::kNotUtf8, {path}));
  // Assigned only after decoding succeeded, so a throw above leaves the caller's list untouched.
  list = RepListFromLines(LinesBeforeEmpty(SplitLines(text)));
  return true;
}

void SaveRepLines(const std::string& path, const TLineList& lines) {
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::u16string& line : lines) {
    // Stops where LoadRepList would stop reading.
    if (line.empty()) break;
    bytes += EncodeUtf8(line);
    bytes += "\r\n";
  }
  TFileReplacer file(path);
  file.Write(bytes);
  file.Commit(true);
}

void SaveRepList(const std::string& path, const TRepList& list) {
  TLineList lines;
  lines.reserve(list.size());
  for (const TRepPair& p : list) lines.push_back(p.find + u',' + p.repl);
  SaveRepLines(path, lines);
}

}  // namespace txt
