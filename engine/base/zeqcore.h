// Core of the engine: its exception type, UTF-8 <-> UTF-16, small text
// helpers, locale-free number parsing and formatting, rounding, and the caps
// applied to hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeq {

// The one exception type the engine raises. The message is the fixed English
// text of the error; details go to the error reporter, not into the message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& AMessage) : std::runtime_error(AMessage) {}
  explicit Exception(const char* AMessage) : std::runtime_error(AMessage) {}
};

// ---- UTF-8 <-> UTF-16 ------------------------------------------------------

inline constexpr char16_t ReplacementChar = u'\uFFFD';

// Decodes UTF-8. Every maximal ill-formed subsequence (bad lead byte, cut
// sequence, overlong form, surrogate code point, value over U+10FFFF) gives
// one U+FFFD; decoding resumes at the next byte that can start a sequence.
std::u16string FromUtf8(std::string_view ABytes);
// Same as FromUtf8: names and values read from XML are UTF-8 bytes.
inline std::u16string Widen(std::string_view ABytes) { return FromUtf8(ABytes); }
// Encodes UTF-16 as UTF-8; an unpaired surrogate gives U+FFFD.
std::string ToUtf8(std::u16string_view AText);
// FromUtf8 and ToUtf8 appending to AOut, which grows once by the exact size
// (for FromUtf8: of well-formed input).
void AppendUtf16(std::u16string& AOut, std::string_view ABytes);
void AppendUtf8(std::string& AOut, std::u16string_view AText);
// ToUtf8 into ADst, which has room for three bytes a unit; gives the bytes
// written. A buffer reused from text to text is not cleared for each.
size_t EncodeUtf8Into(std::u16string_view AText, char* ADst);
// ASCII only (literals in code): each byte becomes one code unit.
std::u16string Ascii(std::string_view AText);

inline constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// Code point at AIndex (a whole pair when one starts there; an unpaired
// surrogate is returned as is). AIndex must be < AText.size().
char32_t CodePointAt(std::u16string_view AText, size_t AIndex);
// Appends a code point (U+FFFD for values that are not scalar values).
void AppendCodePoint(std::u16string& AText, char32_t ACodePoint);

// ---- small u16string helpers ----------------------------------------------

inline constexpr char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline constexpr char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
std::u16string LowerAscii(std::u16string_view AText);
std::u16string UpperAscii(std::u16string_view AText);
// Equal ignoring the case of ASCII letters only.
bool SameTextAscii(std::u16string_view A, std::u16string_view B);
bool SameTextAscii(std::string_view A, std::string_view B);
// XML blanks: space, tab, CR, LF.
inline constexpr bool IsXmlBlank(char32_t c) { return c == 0x20 || c == 0x09 || c == 0x0D || c == 0x0A; }
// Removes leading and trailing XML blanks.
std::u16string_view TrimBlanks(std::u16string_view AText);
std::string_view TrimBlanks(std::string_view AText);
bool StartsWith(std::u16string_view AText, std::u16string_view APrefix);
bool EndsWith(std::u16string_view AText, std::u16string_view ASuffix);
// Replaces every occurrence of AFrom (not empty) by ATo.
std::u16string ReplaceAll(std::u16string_view AText, std::u16string_view AFrom, std::u16string_view ATo);

// ---- numbers, without the locale -------------------------------------------

// Decimal integers: optional '+' or '-', then at least one ASCII digit,
// nothing else (no blanks, no grouping). Out of range gives nullopt.
std::optional<int64_t> ParseInt64(std::u16string_view AText);
std::optional<int64_t> ParseInt64(std::string_view AText);
std::optional<int32_t> ParseInt32(std::u16string_view AText);
std::optional<int32_t> ParseInt32(std::string_view AText);
// Unsigned: optional '+', digits.
std::optional<uint64_t> ParseUInt64(std::u16string_view AText);
std::optional<uint32_t> ParseUInt32(std::u16string_view AText);
// Hexadecimal digits only (no prefix, no sign), either case.
std::optional<uint64_t> ParseHex64(std::u16string_view AText);
std::optional<uint32_t> ParseHex32(std::u16string_view AText);
// Decimal floating point with '.' as the separator: optional sign, digits with
// an optional fraction (".5" and "5." are accepted), optional exponent.
// No blanks, no grouping, no "inf"/"nan"; a value out of range gives nullopt.
std::optional<double> ParseFloat(std::u16string_view AText);
std::optional<double> ParseFloat(std::string_view AText);

std::u16string FormatInt(int64_t AValue);
std::u16string FormatUInt(uint64_t AValue);
// Upper-case hex, zero padded to at least AMinDigits.
std::u16string FormatHex(uint64_t AValue, int AMinDigits = 1);
// Shortest text that reads back to the same double; '.' separator, never
// grouped, no exponent for magnitudes in [1e-5, 1e15), "-0" written as "0".
// NaN and infinities give "NaN", "INF", "-INF".
std::u16string FormatFloat(double AValue);
// General form with at most APrecision (1..17) significant digits, rounded;
// exponent form from 10^APrecision on and below 1e-5 ("1.5E-7", "1E20").
std::u16string FormatGeneral(double AValue, int APrecision);
// Fixed notation with exactly ADecimals digits after '.', rounded half to even
// on the exact binary value.
std::u16string FormatFixed(double AValue, int ADecimals);

// ---- rounding ----------------------------------------------------------------

// Nearest integer, ties to even. NaN gives 0; values beyond the range of
// int64_t saturate.
int64_t Round(double AValue);
// Toward zero. NaN gives 0; values beyond the range of int64_t saturate.
int64_t Trunc(double AValue);
// Round/Trunc clamped into int32_t.
int32_t Round32(double AValue);
int32_t Trunc32(double AValue);

// ---- date-time ---------------------------------------------------------------

// Days since 1899-12-30 00:00; the fraction is the time of day. Before the
// epoch the integral part counts the days and the fraction, taken as a
// positive value, still gives the time.
using TDateTime = double;

struct TDateTimeParts {
  int32_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// False for dates outside 0001-01-01..9999-12-31 or not in the calendar.
bool TryEncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AValue);
// False unless 0 <= hour < 24, minute and second < 60, millisecond < 1000.
bool TryEncodeTime(int32_t AHour, int32_t AMinute, int32_t ASecond, int32_t AMillisecond, TDateTime& AValue);
// Date plus time (also before the epoch, where the time still counts forward).
TDateTime CombineDateTime(TDateTime ADate, TDateTime ATime);
// Decodes to the millisecond; values outside the encodable range or NaN give
// all zeros.
TDateTimeParts DecodeDateTime(TDateTime AValue);

// ---- caps for hostile input ---------------------------------------------------

struct Limits {
  static constexpr uint64_t MaxPartSize = 256ull << 20;     // uncompressed bytes of one part
  static constexpr uint64_t MaxPackageSize = 1024ull << 20;  // uncompressed bytes of one package
  static constexpr uint32_t MaxElementDepth = 1024;          // nesting of XML elements
  static constexpr uint32_t MaxRelationshipDepth = 16;       // relationship parts followed
  static constexpr uint32_t MaxPackageItems = 100000;        // relationship items of a package
  static constexpr uint32_t MaxTableDepth = 64;              // tables inside table cells
  static constexpr uint32_t MaxTextBoxDepth = 16;            // text boxes inside text boxes
  static constexpr uint32_t MaxListLevels = 9;               // levels of one list (0..8)
  static constexpr int64_t MaxPictureExtent = 1ll << 31;     // EMU of a picture side (about 59 m)
  static constexpr uint32_t MaxPicturePixels = 1u << 28;     // decoded pixels of one picture
  static constexpr uint64_t MaxPictureSize = 128ull << 20;   // bytes of one picture
  static constexpr uint32_t MaxCount = 1u << 24;             // any count taken from a file
  static constexpr uint32_t MaxOpenFields = 1024;            // complex fields open at once
  static constexpr uint32_t MaxUnknownSprms = 1024;          // distinct unknown .doc paragraph modifiers kept
  // Memory of one document load: element objects, their lists and texts,
  // the model's items and texts (import/zeqreadlimits.h).
  static constexpr uint64_t MaxLoadBytes = 160ull << 20;
  // Items of one document load (body, notes, headers and footers together):
  // what each costs a load (the object, its share of its list and of what
  // finds it), and its cap, the budget over that cost. Each cost is within
  // a factor of 2 of what the item takes on a 64-bit glibc heap, measured
  // by the hostile bench's classes.
  static constexpr uint32_t ParagraphBytes = 96;   // without its property list and runs
  static constexpr uint32_t RunBytes = 144;        // text, tab, break or mark, with its share of the run list, without the text
  static constexpr uint32_t RangeBytes = 320;      // a range's markup object and lookups, beyond its two marks
  static constexpr uint32_t RowBytes = 192;        // a table row, without cells
  static constexpr uint32_t CellBytes = 256;       // a table cell with its paragraph list, without paragraphs
  static constexpr uint32_t TableBytes = 384;      // a table with its properties, without rows
  // Package and model objects of a load beside those items, charged the
  // same way (their texts by their heap size besides, zeq::TextHeapCost):
  static constexpr uint32_t ZipEntryBytes = 384;     // an archive entry: libzip's records, its name's slot and index
  static constexpr uint32_t PackageItemBytes = 512;  // a relationship item with its slot and id index in its parent
  static constexpr uint32_t ContentTypeBytes = 192;  // a content type entry with its slot and index entry
  static constexpr uint32_t PictureBytes = 640;      // a picture store entry with its source and name indexes
  static constexpr uint32_t GraphicBytes = 640;      // a graphic object (picture, shape, text box, barcode) of a run
  static constexpr uint32_t TextBoxBytes = 1536;     // a text box's sub-document, without its paragraphs
  static constexpr uint32_t HyperlinkBytes = 320;    // a hyperlink target with its two index entries
  static constexpr uint32_t StyleBytes = 448;        // a style with its property holders and id and name index entries
  static constexpr uint32_t ListLevelBytes = 384;    // a numbering level with its property holders and index entry
  static constexpr uint32_t ListIdBytes = 48;        // a list id's entry (w:num) in the reader's lookup
  static constexpr uint32_t SectionBytes = 512;      // a paragraph's section properties with their columns and page records
  static constexpr uint32_t TabStopBytes = 64;       // a tab stop of a paragraph's or style's properties with its slot
  static constexpr uint32_t RevisionBytes = 640;     // a tracked change of the file: registry entry, revision data, author entry
  static constexpr uint32_t FieldBytes = 64;         // a field of a run, without its marks, code and the parameters parsed from it
  static constexpr uint32_t PropListBytes = 64;      // a run's or paragraph's own property list, without its items
  static constexpr uint32_t PropItemBytes = 48;      // an item of such a list with its value
  static constexpr uint32_t MaxParagraphs = uint32_t(MaxLoadBytes / ParagraphBytes);
  static constexpr uint32_t MaxRuns = uint32_t(MaxLoadBytes / RunBytes);
  static constexpr uint32_t MaxRows = uint32_t(MaxLoadBytes / RowBytes);
  static constexpr uint32_t MaxCells = uint32_t(MaxLoadBytes / CellBytes);
  static constexpr uint32_t MaxTables = uint32_t(MaxLoadBytes / TableBytes);
  static constexpr uint64_t MaxCompoundFileSize = 1024ull << 20;  // bytes of one compound file (.doc)
  static constexpr uint32_t MaxGeometryGuides = 1u << 12;    // guides of one shape geometry list
  static constexpr uint32_t MaxPathCommands = 1u << 16;      // paths, commands, points, handles, sites of one geometry
  static constexpr uint32_t MaxGeometryItems = 1u << 20;     // those and the guides of all geometries of one part
};

}  // namespace zeq
