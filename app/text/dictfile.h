#pragma once
// The replacement list file dict.txt: one "find,repl" pair a line, UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace txt {

struct TRepPair {
  std::u16string find;
  std::u16string repl;
};
using TRepList = std::vector<TRepPair>;
using TLineList = std::vector<std::u16string>;

// Lines of a text: a line ends at CR, LF or CR LF; a final line end adds no empty line.
TLineList SplitLines(std::u16string_view text);
// The lines before the first empty one.
TLineList LinesBeforeEmpty(const TLineList& lines);
// One row per line, each two empty texts; the lines with exactly one comma fill the
// rows from the first on, in order, with [before the comma, after it].
TRepList RepListFromLines(const TLineList& lines);

// Reads dict.txt at path into list; false (list unchanged) when the file does not exist.
// Throws TxtError on invalid content or a read error.
bool LoadRepList(const std::string& path, TRepList& list);
// Writes the lines as dict.txt (UTF-8 with BOM, each line followed by CR LF); the old
// file is replaced only when the new one was written completely. Throws TxtError.
void SaveRepLines(const std::string& path, const TLineList& lines);
// Writes the rows of list as "find,repl" lines through SaveRepLines.
void SaveRepList(const std::string& path, const TRepList& list);

}  // namespace txt
