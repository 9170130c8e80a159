#pragma once
// The replacement list (dict.txt) and the deletion patterns applied to a text.
#include <string>
#include <vector>

namespace txt {

struct TRepPair {
  std::u16string find;
  std::u16string repl;
};
using TRepList = std::vector<TRepPair>;
using TPatternList = std::vector<std::u16string>;

// Reads dict.txt at path into list; false (list unchanged) when the file does not exist.
// Throws TxtError on invalid content or a read error.
bool LoadRepList(const std::string& path, TRepList& list);
// Writes the list as dict.txt (UTF-8 with BOM, CR LF); the old file is replaced only
// when the new one was written completely. Throws TxtError on failure.
void SaveRepList(const std::string& path, const TRepList& list);
// Applies the pairs in order, then the deletion patterns. Throws TxtError for an
// invalid pattern.
std::u16string ApplyRepList(const std::u16string& text, const TRepList& reps,
                            const TPatternList& patterns);

}  // namespace txt
