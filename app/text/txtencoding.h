#pragma once
// Encoding detection, strict UTF-8 and the whole-text read by encoding code.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace txt {

// Encoding codes of the file list.
enum : int {
  kEncUtf8 = 0, kEncUtf8Bom = 1, kEncAnsi = 2, kEncUtf16Le = 3, kEncUtf16Be = 4,
  kEncUtf32Be = 5, kEncUtf32Le = 6, kEncUnreadable = 9,
};

// Raised by the text library; what() is the message shown to the user.
class TxtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "UTF8", "UTF8-BOM", "ANSI", ... ; any other code gives "Other".
std::u16string EncodingLabel(int code);

// Code from the first three bytes, then the UTF-8 test; 9 when unreadable or short.
int GetTxtEncoding(const std::string& path);
// True if the whole file decodes as strict UTF-8.
bool IsUtf8File(const std::string& path);
// Units 0x21..0x7E count 1, units >= 0x7F count half (rounded down overall).
int64_t CountTextChars(std::u16string_view text);

// Strict UTF-8: false on any malformed, overlong, surrogate or out-of-range sequence.
bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out);
std::string EncodeUtf8(std::u16string_view text);

// All bytes of a file; throws TxtError naming the file and the reason.
std::string ReadFileBytes(const std::string& path);
// Whole-text read by code: 0/1 strict UTF-8 (a BOM stays as U+FEFF), 2 ANSI.
// Throws TxtError on a read or decoding error.
std::u16string ReadTextByCode(const std::string& path, int code);

// Strict UTF-8 test with the counts of the decoded text, in one pass over the bytes.
struct TUtf8Scan {
  bool ok = false;
  uint64_t units = 0;        // UTF-16 units of the decoded text (when ok)
  int64_t count = 0;         // CountTextChars of the decoded text (when ok)
  uint64_t errorOffset = 0;  // offset of the first bad sequence (when not ok)
};
TUtf8Scan ScanUtf8(std::string_view bytes);
// The error for a file that is not valid UTF-8; errorOffset is the 0-based offset of the
// first bad sequence (as TUtf8Scan gives it), the message counts bytes from 1.
TxtError NotUtf8Error(const std::string& path, uint64_t errorOffset);

// Code from the byte-order mark of the first three bytes: 1, 3..6; 9 for fewer than
// three bytes; -1 when no mark matches (the UTF-8 test decides between 0 and 2).
int EncodingFromMark(std::string_view head);

// What the import shows of a file: its code and, for codes 0 to 2, the character
// count of its whole-text read (counted false when that read fails). One read of the
// file gives what GetTxtEncoding, ReadTextByCode and CountTextChars give together.
struct TTextFileInfo {
  int code = kEncUnreadable;
  bool counted = false;
  int64_t count = 0;
};
TTextFileInfo InspectTextFile(const std::string& path);

}  // namespace txt
