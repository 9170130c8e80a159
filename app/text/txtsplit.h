#pragma once
// Splitting a text file into numbered pieces: by characters, by chapters, by lines.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "replist.h"

namespace txt {

enum : int { kSplitChars = 0, kSplitChapters = 1, kSplitLines = 2 };

// Break-character sets of SplitByChars.
enum : int { kBreakSentence = 0, kBreakSentenceSpace = 1, kBreakBar = 2 };

using TPieceSink = std::function<void(std::u16string_view piece)>;

// A piece size typed by the user: a whole number (optional sign, leading blanks)
// that fits 32 bits. False when it is not one; the caller also refuses n <= 0.
bool ParsePieceSize(std::u16string_view text, int64_t& n);

// True when every unit is at or below U+0020.
bool IsBlankText(std::u16string_view text);

// Pieces of at most n units that end, where the window allows, at a break character.
// Blank pieces are dropped; the others tile the text. A window cut without a break
// never separates the two units of a surrogate pair (n >= 2).
void SplitByChars(std::u16string_view s, int64_t n, std::vector<std::u16string>& list, int mode);
void ForEachCharPiece(std::u16string_view s, int64_t n, int mode, const TPieceSink& sink);

// Replaces every CR LF CR LF by CR LF until none is left, in one pass from `from`
// (the text before `from` must hold none).
void CollapseBlankLines(std::u16string& text, size_t from = 0);
// Removes one leading CR LF.
void DropLeadingCrLf(std::u16string& text);

// The simple upper case of one UTF-16 unit; the unit itself when it has none in the
// basic plane. Case-blind comparison of the chapter split compares these.
char16_t UpperUnit(char16_t c);

// Start and length of one match in the text.
struct TTextSpan {
  size_t start = 0;
  size_t length = 0;
};
// All non-empty matches of a pattern (case-sensitive) in order. Throws TxtError for
// an invalid pattern.
std::vector<TTextSpan> FindPatternMatches(std::u16string_view text, std::u16string_view pattern);

// The chapter split over matches (texts of t at the spans): group k of n chapters runs
// from the first occurrence of its first title in what is left of t to the first
// occurrence of the next group's title; every written group is cut out of t (its first
// occurrence, compared without regard to case). sink gets pieces 1, 2, ... in order.
// The caller has checked that there are at least n matches.
void SplitByChapters(const std::u16string& t, const std::vector<TTextSpan>& matches, int64_t n,
                     bool delNull, const TPieceSink& sink);

// What the split batch does with one file.
struct TSplitSettings {
  int mode = kSplitChars;
  int64_t n = 0;
  bool delRep = false;   // apply the replacement list and the deletion patterns
  bool delRN = false;    // remove every CR and LF
  bool delNull = false;  // drop blank lines
  std::u16string pattern;                  // chapter pattern (mode 1)
  const TRepList* reps = nullptr;          // when delRep
  const TPatternList* patterns = nullptr;  // when delRep
};

enum class TSplitOutcome { kDone, kJump };

// The output folder D of a source: the trimmed output field when it is not empty (used
// as a prefix, unchanged otherwise), else the source's folder; then the source name
// without its last extension and a separator.
std::string SplitOutputFolder(const std::string& saveField, const std::string& sourcePath);
// D + name without extension + "_" + number + ".txt".
std::string PieceFilePath(const std::string& folder, const std::string& sourcePath, int64_t number);
// Removes from folder the piece files a split of sourcePath writes (name_<number>.txt,
// files and links only), then the folder itself when it is left empty. Nothing else
// is ever deleted. Throws TxtError when a piece file cannot be removed.
void RemoveSplitOutput(const std::string& folder, const std::string& sourcePath);

// Splits one file of the list (code 0 to 2, count c from the list) into D.
// Throws TxtError for a read, decoding, pattern or write error; pieces written
// before the error stay.
TSplitOutcome SplitTextFile(const std::string& path, int code, int64_t count,
                            const std::string& saveField, const TSplitSettings& settings);

// Number of non-empty matches of the pattern in the whole-text read of the file.
int64_t CountPatternMatches(const std::string& path, int code, std::u16string_view pattern);

}  // namespace txt
