/*
 * Writes an XML document piece by piece through one fixed buffer into a memory stream or a
 * replacing file. Attributes gather, already escaped, in a pending string until the next tag
 * writes and clears it, so they must be added before their tag. Begun elements push their
 * qualified names on a string used as a stack, from which the end tags are produced. Each write
 * either fits in the buffer or flushes it first. A document starts with SaveToStream or
 * SaveToFile, and for a file only Finish commits the result.
 */
#include "xml/qmtzeqpwritexml.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "base/zeqcore.h"

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// The most bytes one code unit escapes to ("&quot;").
constexpr size_t kMaxBytesPerUnit = 6;

// The ASCII characters written as they are: in text / in attribute values.
constexpr auto PlainTable(bool AAttribute) {
  struct {
    bool Plain[128];
  } t{};
  for (int c = 0x20; c < 0x80; ++c) t.Plain[c] = true;
  t.Plain[int('&')] = t.Plain[int('<')] = t.Plain[int('>')] = false;
  // Quotes are plain only in text, tab and LF only there too. CR is plain in neither table,
  // because an XML parser would turn a raw one into LF.
  if (AAttribute) t.Plain[int('"')] = false;
  else t.Plain[int('\t')] = t.Plain[int('\n')] = true;
  return t;
}
constexpr auto kPlainText = PlainTable(false);
constexpr auto kPlainAttribute = PlainTable(true);

char* Copy(char* AOut, std::string_view AText) {
  std::memcpy(AOut, AText.data(), AText.size());
  return AOut + AText.size();
}

char* PutReplacement(char* AOut) {
  AOut[0] = char(0xEF), AOut[1] = char(0xBF), AOut[2] = char(0xBD);
  return AOut + 3;
}

// Escapes the units [AFrom, ATo) into AOut, which has room for
// kMaxBytesPerUnit bytes per unit; gives the end of what was written. A high
// surrogate at ATo - 1 is taken as unpaired: callers cut texts before one.
template <bool AAttribute>
char* EscapeUnits(char* AOut, const char16_t* AFrom, const char16_t* ATo) {
  const auto& plain = AAttribute ? kPlainAttribute.Plain : kPlainText.Plain;
  char* o = AOut;
  const char16_t* p = AFrom;
  while (p < ATo) {
    // Stretches of one kind go through loops of their own: plain ASCII, and
    // the BMP from U+0800 below the surrogates (CJK text), three bytes each,
    // stored as one 32-bit word (the room per unit leaves the spare byte).
    while (p < ATo && *p < 0x80 && plain[*p]) *o++ = char(*p++);
    // One unsigned comparison tests both bounds: units below 0x800 wrap to a huge number and fail,
    // as do those from 0xD800 up.
    while (p < ATo && uint32_t(*p) - 0x800u < 0xD800u - 0x800u) {
      const uint32_t u = *p++;
      if constexpr (std::endian::native == std::endian::little) {
        // U+4E2D becomes E4 B8 AD, with E4 in the lowest byte so that it lands first in memory.
        // The fourth byte stored is zero and lies past the new end, where the next output
        // overwrites it.
        const uint32_t bytes = (0xE0u | (u >> 12)) | ((0x80u | ((u >> 6) & 0x3Fu)) << 8) | ((0x80u | (u & 0x3Fu)) << 16);
        std::memcpy(o, &bytes, 4);
      } else {
        o[0] = char(0xE0 | (u >> 12)), o[1] = char(0x80 | ((u >> 6) & 0x3F)), o[2] = char(0x80 | (u & 0x3F));
      }
      o += 3;
    }
    if (p == ATo) break;
    const char16_t c = *p++;
    if (c < 0x80) {
      // A plain character gets here when it is the one that stopped the three-byte loop.
      if (plain[c]) {
        *o++ = char(c);
        continue;
      }
      switch (c) {
        case '&': o = Copy(o, "&amp;"); break;
        case '<': o = Copy(o, "&lt;"); break;
        case '>': o = Copy(o, "&gt;"); break;
        case '"': o = Copy(o, "&quot;"); break;
        case '\r': o = Copy(o, "&#13;"); break;
        case '\t': o = Copy(o, "&#9;"); break;
        case '\n': o = Copy(o, "&#10;"); break;
        default: o = PutReplacement(o); break;  // other controls
      }
    } else if (c < 0x800) {
      o[0] = char(0xC0 | (c >> 6));
      o[1] = char(0x80 | (c & 0x3F));
      o += 2;
    } else if (c < 0xD800 || (c >= 0xE000 && c < 0xFFFE)) {
      o[0] = char(0xE0 | (c >> 12));
      o[1] = char(0x80 | ((c >> 6) & 0x3F));
      o[2] = char(0x80 | (c & 0x3F));
      o += 3;
    } else if (zeq::IsHighSurrogate(c) && p < ATo && zeq::IsLowSurrogate(*p)) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The low surrogate is consumed here, so
      // the loop does not meet it again as an unpaired one.
      const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
      o[0] = char(0xF0 | (cp >> 18));
      o[1] = char(0x80 | ((cp >> 12) & 0x3F));
      o[2] = char(0x80 | ((cp >> 6) & 0x3F));
      o[3] = char(0x80 | (cp & 0x3F));
      o += 4;
    } else {
      o = PutReplacement(o);  // unpaired surrogate, U+FFFE, U+FFFF
    }
  }
  return o;
}

// Turns the run-time flag into a template argument, so the loops work with one fixed table.
char* Escape(char* AOut, const char16_t* AFrom, const char16_t* ATo, bool AAttribute) {
  return AAttribute ? EscapeUnits<true>(AOut, AFrom, ATo) : EscapeUnits<false>(AOut, AFrom, ATo);
}

// The length of the next piece of AText of at most AUnits units (AUnits >= 2)
// that does not end between the units of a pair.
size_t PieceLength(std::u16string_view AText, size_t AUnits) {
  // A text that fits is taken whole, even if it ends in a high surrogate, since nothing follows to
  // pair with it. Otherwise a high surrogate in the last place moves to the next piece; with
  // AUnits at least 2 the piece still holds one unit, so callers' loops advance.
  if (AText.size() <= AUnits) return AText.size();
  return zeq::IsHighSurrogate(AText[AUnits - 1]) ? AUnits - 1 : AUnits;
}

}  // namespace

void AppendXmlEscaped(std::string& AOut, std::u16string_view AText, bool AAttribute) {
  // In pieces, so a long text never asks for its worst case at once.
  constexpr size_t kPiece = 16 * 1024;
  AOut.reserve(AOut.size() + AText.size());
  while (!AText.empty()) {
    const size_t n = PieceLength(AText, kPiece), at = AOut.size();
    // Grows to the worst case, at most 16384 * 6 = 98304 bytes more, and is cut back to the real
    // end below. The data pointer is taken only after this, as resizing may move the string.
    AOut.resize(at + n * kMaxBytesPerUnit);
    char* end = Escape(AOut.data() + at, AText.data(), AText.data() + n, AAttribute);
    AOut.resize(size_t(end - AOut.data()));
    AText.remove_prefix(n);
  }
}

TQmtWriteXML::TQmtWriteXML() : FBuffer(new char[kBufferSize]) {}

TQmtWriteXML::~TQmtWriteXML() = default;

void TQmtWriteXML::SetNamespace(std::u16string_view APrefix) {
  FNamespace = APrefix;
  FNamespace8 = zeq::ToUtf8(APrefix);
}

void TQmtWriteXML::SetAttributes(std::u16string_view AText) { FRootAttributes = zeq::ToUtf8(AText); }

// The prefix, the root attributes and the buffer survive, so they can be set before a document
// starts and serve the following ones too. An uncommitted file is discarded with its object.
void TQmtWriteXML::Reset() {
  FFile.reset();
  FStream = nullptr;
  FLength = 0;
  FAttributes.clear();
  FOpenNames.clear();
  FOpenEnds.clear();
  FRootWritten = false;
  FFlushed = 0;
}

void TQmtWriteXML::Start() { Put(kDeclaration); }

void TQmtWriteXML::SaveToStream(TZEQMemoryStream& AStream) {
  Reset();
  FStream = &AStream;
  Start();
}

void TQmtWriteXML::SaveToFile(const std::filesystem::path& AFilename) {
  // Drops a document still open before the new file is created, so two unfinished files do not
  // exist at once, even for the same target.
  Reset();
  FFileName = AFilename;
  try {
    FFile = std::make_unique<TZEQReplacingFile>(AFilename);
  } catch (const zeq::EStorageError&) {
    FileFailed();
  }
  Start();
}

void TQmtWriteXML::FileFailed() {
  const std::filesystem::path name = FFileName;
  // Resetting before the throw removes the partial file and leaves the writer ready for another
  // document.
  Reset();
  throw zeq::Exception("Can not write file " + name.string());
}

void TQmtWriteXML::Flush() {
  if (FLength == 0) return;
  if (FStream) {
    FStream->Write(FBuffer.get(), FLength);
  } else if (FFile) {
    try {
      FFile->Write(FBuffer.get(), FLength);
    } catch (const zeq::EStorageError&) {
      FileFailed();
    }
  }
  // Moving the count from FLength to FFlushed leaves BytesWritten unchanged by a flush.
  FFlushed += FLength;
  FLength = 0;
}

void TQmtWriteXML::Finish() {
  // Checked before anything is committed, so an unbalanced document does not replace the target
  // file. The count is taken first because Reset empties the stack.
  if (!FOpenEnds.empty()) {
    const size_t open = FOpenEnds.size();
    Reset();
    throw zeq::Exception("XML writer: " + std::to_string(open) + " elements not ended");
  }
  // The remaining bytes must reach the file before Commit, or the committed document would lack
  // its end.
  Flush();
  if (FFile) {
    try {
      FFile->Commit();
    } catch (const zeq::EStorageError&) {
      FileFailed();
    }
    FFile.reset();
  }
  FStream = nullptr;
}

void TQmtWriteXML::PutPieces(std::string_view ABytes) {
  while (!ABytes.empty()) {
    // Flushing a full buffer first guarantees room for at least one byte, so each pass advances.
    // With 10 bytes free, 25 bytes go in as 10, a flush, then 15.
    if (FLength == kBufferSize) Flush();
    const size_t n = std::min(ABytes.size(), kBufferSize - FLength);
    std::memcpy(FBuffer.get() + FLength, ABytes.data(), n);
    FLength += n;
    ABytes.remove_prefix(n);
  }
}

void TQmtWriteXML::PutEscaped(std::u16string_view AText, bool AAttribute) {
  constexpr size_t kMinUnits = 256;
  while (!AText.empty()) {
    size_t units = (kBufferSize - FLength) / kMaxBytesPerUnit;
    // Flushes when the worst case leaves room for fewer than 256 units and the text needs more,
    // which avoids tiny pieces. It also keeps PieceLength's precondition: units is either enough
    // for the whole text or at least 256.
    if (units < kMinUnits && units < AText.size()) {
      Flush();
      units = kBufferSize / kMaxBytesPerUnit;
    }
    const size_t n = PieceLength(AText, units);
    char* at = FBuffer.get() + FLength;
    FLength += size_t(Escape(at, AText.data(), AText.data() + n, AAttribute) - at);
    AText.remove_prefix(n);
  }
}

// The view points into FScratch and holds only until the next call, so two narrowed names cannot
// be used side by side.
std::string_view TQmtWriteXML::Narrow(std::u16string_view AName) {
  FScratch.clear();
  zeq::AppendUtf8(FScratch, AName);
  return FScratch;
}

void TQmtWriteXML::PutAttributeName(std::string_view AName) {
  FAttributes += ' ';
  FAttributes += AName;
  FAttributes += "=\"";
}

void TQmtWriteXML::AddAttribute(std::u16string_view AName, std::u16string_view AValue) {
  if (!AName.empty()) AddAttribute(Narrow(AName), AValue);
}

void TQmtWriteXML::AddAttribute(std::string_view AName, std::u16string_view AValue) {
  if (AName.empty()) return;
  PutAttributeName(AName);
  AppendXmlEscaped(FAttributes, AValue, true);
  FAttributes += '"';
}

// Values are escaped, so ' name="' stands in the pending text only where
// an attribute of that name begins.
// The pending text is a run of ` name="value"`; values are escaped, so a
// quote only ends one.
void TQmtWriteXML::PendingAttributeNames(std::unordered_set<std::string>& ANames) const {
  size_t i = 0;
  while (i < FAttributes.size()) {
    const size_t eq = FAttributes.find("=\"", i);
    if (eq == std::string::npos) break;
    // In ` a="1" w:b="2"` the first "=" is at 2, so the name is the one character from 1; the
    // closing quote at 5 sets i to 6, the blank before the next name.
    ANames.emplace(FAttributes, i + 1, eq - i - 1);
    const size_t close = FAttributes.find('"', eq + 2);
    if (close == std::string::npos) break;
    i = close + 1;
  }
}

void TQmtWriteXML::AddIntAttribute(std::string_view AName, int64_t AValue) {
  if (AName.empty()) return;
  PutAttributeName(AName);
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char digits[24];
  FAttributes.append(digits, std::to_chars(digits, digits + sizeof digits, AValue).ptr);
  FAttributes += '"';
}

void TQmtWriteXML::AddHexAttribute(std::string_view AName, int32_t AValue, int ADigits) {
  if (AName.empty()) return;
  PutAttributeName(AName);
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, uint32_t(AValue), 16).ptr;
  // The zeros go in before the digits: 255 with six digits gives 0000FF. A longer number is not
  // cut, so -1 gives FFFFFFFF.
  for (int pad = ADigits - int(end - digits); pad > 0; --pad) FAttributes += '0';
  for (const char* p = digits; p < end; ++p) FAttributes += char(*p >= 'a' ? *p - 'a' + 'A' : *p);
  FAttributes += '"';
}

void TQmtWriteXML::OpenTag(std::string_view AName, bool AKeep) {
  bool prefixed = !FNamespace8.empty();
  // A single ":" anywhere in the name switches the prefix off.
  for (size_t i = 0; prefixed && i < AName.size(); ++i) prefixed = AName[i] != ':';
  const std::string_view prefix = prefixed ? std::string_view(FNamespace8) : std::string_view();
  if (AKeep) {
    FOpenNames += prefix;
    if (prefixed) FOpenNames += ':';
    FOpenNames += AName;
  }
  // The 2 stands for "<" and ":"; without a prefix the sum is one too high, which is harmless for
  // a room check.
  const size_t bytes = 2 + prefix.size() + AName.size() + FAttributes.size();
  // The first tag takes the other branch whatever its size, because only there are the root
  // attributes written.
  if (FRootWritten && FLength + bytes <= kBufferSize) {
    // The usual tag, written in one go.
    char* o = FBuffer.get() + FLength;
    *o++ = '<';
    if (prefixed) o = Copy(o, prefix), *o++ = ':';
    o = Copy(Copy(o, AName), FAttributes);
    FLength = size_t(o - FBuffer.get());
  } else {
    Put('<');
    if (prefixed) Put(prefix), Put(':');
    Put(AName);
    if (!FRootWritten && !FRootAttributes.empty()) Put(' '), Put(FRootAttributes);
    FRootWritten = true;
    Put(FAttributes);
  }
  // The tag is left unclosed: BeginTag adds ">" and SimpleTag "/>".
  FAttributes.clear();
}

void TQmtWriteXML::BeginTag(std::u16string_view AName) { BeginTag(Narrow(AName)); }

void TQmtWriteXML::BeginTag(std::string_view AName) {
  OpenTag(AName, true);
  if (FOpenEnds.capacity() == 0) FOpenEnds.reserve(64);
  // Recorded after OpenTag has appended the name, so it marks that name's end and the start of the
  // next one.
  FOpenEnds.push_back(uint32_t(FOpenNames.size()));
  Put('>');
  FlushIfFull();
}

void TQmtWriteXML::SimpleTag(std::u16string_view AName) { SimpleTag(Narrow(AName)); }

void TQmtWriteXML::SimpleTag(std::string_view AName) {
  OpenTag(AName, false);
  Put("/>");
  FlushIfFull();
}

void TQmtWriteXML::EndTag() {
  if (FOpenEnds.empty()) throw zeq::Exception("XML writer: end tag without start tag");
  FOpenEnds.pop_back();
  // With "w:p" open inside "w:body" the store is "w:bodyw:p" with ends 6 and 9; popping 9 leaves 6
  // as the start of "w:p".
  const size_t start = FOpenEnds.empty() ? 0 : FOpenEnds.back();
  const std::string_view name = std::string_view(FOpenNames).substr(start);
  if (FLength + name.size() + 3 <= kBufferSize) {
    char* o = FBuffer.get() + FLength;
    o[0] = '<', o[1] = '/';
    o = Copy(o + 2, name);
    *o++ = '>';
    FLength = size_t(o - FBuffer.get());
  } else {
    Put("</"), Put(name), Put('>');
  }
  // Must follow the writing, since name is a view into this string.
  FOpenNames.resize(start);
  FlushIfFull();
}

// Leaves pending attributes alone; they stay for the next tag.
void TQmtWriteXML::AddText(std::u16string_view AText) {
  PutEscaped(AText, false);
  FlushIfFull();
}
