#pragma once
// Splitting a text file into numbered pieces: by characters, by chapters, by lines.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/replist.h"
#include "text/splitoutput.h"
#include "text/textclean.h"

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
// never separates the two units of a surrogate pair (n >= 2); it may end between CR
// and LF, so the next piece begins with the LF and keeps its line end.
void SplitByChars(std::u16string_view s, int64_t n, std::vector<std::u16string>& list, int mode);
void ForEachCharPiece(std::u16string_view s, int64_t n, int mode, const TPieceSink& sink);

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
  TAskReplaceFile askReplace;              // a piece's name is taken; none: the file is kept
};

enum class TSplitOutcome { kDone, kJump };

// The output folder D of a source: the trimmed output field when it is not empty (used
// as a prefix, unchanged otherwise), else the source's folder; then the source name
// without its last extension and a separator.
std::string SplitOutputFolder(const std::string& saveField, const std::string& sourcePath);

// Splits one file of the list (code 0 to 2, count c from the list) into D: the pieces
// an earlier split wrote there go first (TSplitOutput), then the new ones are written.
// Throws TxtError for a read, decoding, pattern or write error; pieces written before
// the error stay, on the record. kept (when given) gets the pieces of a done split that
// were not written because a file in their place was kept.
TSplitOutcome SplitTextFile(const std::string& path, int code, int64_t count,
                            const std::string& saveField, const TSplitSettings& settings,
                            TKeptFiles* kept = nullptr);

// Number of non-empty matches of the pattern in the whole-text read of the file.
int64_t CountPatternMatches(const std::string& path, int code, std::u16string_view pattern);

}  // namespace txt
