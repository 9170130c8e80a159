#include "txtencoding.h"

#include <sys/stat.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "ansicodec.h"
#include "fileio.h"

namespace txt {

namespace {

// Largest file the whole-text read takes into memory.
constexpr uint64_t kMaxTextFileBytes = uint64_t{1} << 30;

// Lead-byte classes of strict UTF-8: sequence length and the range of the second byte.
struct TLead {
  uint8_t len;  // 0 invalid, 1..4
  uint8_t lo, hi;
};
constexpr std::array<TLead, 256> MakeLeadTable() {
  std::array<TLead, 256> t{};
  for (int b = 0; b < 0x80; ++b) t[b] = {1, 0, 0};
  for (int b = 0xC2; b <= 0xDF; ++b) t[b] = {2, 0x80, 0xBF};
  for (int b = 0xE0; b <= 0xEF; ++b) t[b] = {3, 0x80, 0xBF};
  t[0xE0] = {3, 0xA0, 0xBF};  // no overlong forms
  t[0xED] = {3, 0x80, 0x9F};  // no surrogates
  for (int b = 0xF0; b <= 0xF4; ++b) t[b] = {4, 0x80, 0xBF};
  t[0xF0] = {4, 0x90, 0xBF};  // no overlong forms
  t[0xF4] = {4, 0x80, 0x8F};  // nothing above U+10FFFF
  return t;
}
constexpr std::array<TLead, 256> kLead = MakeLeadTable();

constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t Bytes(uint8_t b) { return 0x0101010101010101ull * b; }

inline uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Number of bytes at the end of a chunk that start a sequence the chunk does not finish.
size_t IncompleteTail(std::string_view s) {
  const size_t n = s.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(s[n - back]);
    if (IsCont(b)) continue;
    const uint8_t len = kLead[b].len;
    return len > back ? back : 0;
  }
  return 0;
}

}  // namespace

TUtf8Scan ScanUtf8(std::string_view bytes) {
  TUtf8Scan r;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  uint64_t units = 0, n = 0, m = 0;
  while (p < end) {
    // Runs of ASCII eight bytes at a time: n counts 0x21..0x7E, m counts 0x7F.
    while (end - p >= 8) {
      const uint64_t w = Load8(p);
      if (w & kHigh) break;
      const uint64_t visible = (w + Bytes(0x5F)) & kHigh;  // byte >= 0x21
      const uint64_t del = ~((w ^ Bytes(0x7F)) + Bytes(0x7F)) & kHigh;  // byte == 0x7F
      const int d = std::popcount(del);
      n += static_cast<uint64_t>(std::popcount(visible) - d);
      m += static_cast<uint64_t>(d);
      units += 8;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      n += (b >= 0x21 && b != 0x7F);
      m += (b == 0x7F);
      ++units;
      ++p;
      continue;
    }
    const TLead lead = kLead[b];
    const size_t left = static_cast<size_t>(end - p);
    if (lead.len == 0 || left < lead.len || p[1] < lead.lo || p[1] > lead.hi) {
      r.ok = false;
      r.errorOffset = static_cast<uint64_t>(p - reinterpret_cast<const unsigned char*>(bytes.data()));
      return r;
    }
    bool ok = true;
    for (unsigned i = 2; i < lead.len; ++i) ok &= IsCont(p[i]);
    if (!ok) {
      r.ok = false;
      r.errorOffset = static_cast<uint64_t>(p - reinterpret_cast<const unsigned char*>(bytes.data()));
      return r;
    }
    const unsigned w = lead.len == 4 ? 2 : 1;  // UTF-16 units of the character
    units += w;
    m += w;
    p += lead.len;
  }
  r.ok = true;
  r.units = units;
  r.count = static_cast<int64_t>(n + m / 2);
  return r;
}

std::u16string EncodingLabel(int code) {
  switch (code) {
    case kEncUtf8: return u"UTF8";
    case kEncUtf8Bom: return u"UTF8-BOM";
    case kEncAnsi: return u"ANSI";
    case kEncUtf16Le: return u"UTF16-LE";
    case kEncUtf16Be: return u"UTF16-BE";
    case kEncUtf32Be: return u"UTF32-BE";
    case kEncUtf32Le: return u"UTF32-LE";
    default: return u"Other";
  }
}

int EncodingFromMark(std::string_view head) {
  if (head.size() < 3) return kEncUnreadable;
  const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]),
             b2 = static_cast<unsigned char>(head[2]);
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return kEncUtf8Bom;
  if (b0 == 0xFF && b1 == 0xFE) return kEncUtf16Le;
  if (b0 == 0xFE && b1 == 0xFF) return kEncUtf16Be;
  if (b0 == 0x00 && (b1 == 0x00 || b1 == 0x20) && b2 == 0x00) return kEncUtf32Be;
  if (b0 == 0x00 && b1 == 0x00 && (b2 == 0xFE || b2 == 0xFF)) return kEncUtf32Le;
  return -1;
}

int GetTxtEncoding(const std::string& path) {
  const TFd f = OpenRegular(path);
  if (!f.IsOpen()) return kEncUnreadable;
  char head[3];
  if (ReadFull(f.Get(), head, 3) != 3) return kEncUnreadable;
  const int mark = EncodingFromMark(std::string_view(head, 3));
  if (mark >= 0) return mark;
  return IsUtf8File(path) ? kEncUtf8 : kEncAnsi;
}

bool IsUtf8File(const std::string& path) {
  const TFd f = OpenRegular(path);
  if (!f.IsOpen()) return false;
  constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  size_t carry = 0;  // bytes of an unfinished sequence moved to the chunk's start
  for (;;) {
    const ssize_t r = ReadFull(f.Get(), buf.get() + carry, kChunk - carry);
    if (r < 0) return false;
    const size_t have = carry + static_cast<size_t>(r);
    if (r == 0) return carry == 0;
    std::string_view chunk(buf.get(), have);
    const size_t tail = static_cast<size_t>(r) < kChunk - carry ? 0 : IncompleteTail(chunk);
    if (!ScanUtf8(chunk.substr(0, have - tail)).ok) return false;
    std::memmove(buf.get(), buf.get() + have - tail, tail);
    carry = tail;
  }
}

namespace {
// CountTextChars in parts: n printable ASCII units, m units from U+007F on.
void CountCharParts(std::u16string_view text, uint64_t& n, uint64_t& m) {
  for (char16_t c : text) {
    n += static_cast<uint16_t>(c - 0x21) < 0x5E;
    m += c >= 0x7F;
  }
}
}  // namespace

int64_t CountTextChars(std::u16string_view text) {
  uint64_t n = 0, m = 0;
  CountCharParts(text, n, m);
  return static_cast<int64_t>(n + m / 2);
}

bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out) {
  const TUtf8Scan scan = ScanUtf8(bytes);
  if (!scan.ok) return false;
  out.resize(scan.units);
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  // The scan has validated every sequence.
  while (p < end) {
    while (end - p >= 8 && !(Load8(p) & kHigh)) {
      for (int i = 0; i < 8; ++i) o[i] = p[i];
      o += 8;
      p += 8;
    }
    if (p >= end) break;
    const unsigned b = *p;
    if (b < 0x80) {
      *o++ = static_cast<char16_t>(b);
      ++p;
    } else if (b < 0xE0) {
      *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (b < 0xF0) {
      *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      const uint32_t cp = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                          (p[3] & 0x3Fu);
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      p += 4;
    }
  }
  return true;
}

std::string EncodeUtf8(std::u16string_view text) {
  // Lone surrogates become U+FFFD.
  size_t len = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) len += 1;
    else if (c < 0x800) len += 2;
    else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      len += 4;
      ++i;
    } else len += 3;
  }
  std::string out(len, '\0');
  char* o = out.data();
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ReadFileBytes(const std::string& path) {
  std::string why;
  const TFd f = OpenRegular(path, &why);
  if (!f.IsOpen()) throw TxtError(MsgText(TMsg::kOpenFile, {path, why}));
  struct stat st {};
  if (::fstat(f.Get(), &st) != 0) throw TxtError(FileErrorText(TMsg::kReadFile, path, errno));
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size > kMaxTextFileBytes)
    throw TxtError(MsgText(TMsg::kFileTooLarge, {path}));
  std::string out;
  out.resize(static_cast<size_t>(size));
  const ssize_t r = ReadFull(f.Get(), out.data(), out.size());
  if (r < 0) throw TxtError(FileErrorText(TMsg::kReadFile, path, errno));
  if (static_cast<size_t>(r) < out.size()) {
    out.resize(static_cast<size_t>(r));
    return out;
  }
  // Files may grow or report no size (/proc): read on to the end, within the limit.
  char more[65536];
  for (;;) {
    const ssize_t m = ReadFull(f.Get(), more, sizeof more);
    if (m < 0) throw TxtError(FileErrorText(TMsg::kReadFile, path, errno));
    if (m == 0) return out;
    if (out.size() + static_cast<size_t>(m) > kMaxTextFileBytes)
      throw TxtError(MsgText(TMsg::kFileTooLarge, {path}));
    out.append(more, static_cast<size_t>(m));
  }
}

std::u16string ReadTextByCode(const std::string& path, int code) {
  if (code == kEncAnsi) return AnsiToUtf16(ReadFileBytes(path));
  if (code != kEncUtf8 && code != kEncUtf8Bom)
    throw TxtError(MsgText(TMsg::kEncodingNotProcessed, {path, EncodeUtf8(EncodingLabel(code))}));
  const std::string bytes = ReadFileBytes(path);
  std::u16string text;
  if (!DecodeUtf8Strict(bytes, text)) {
    throw NotUtf8Error(path, ScanUtf8(bytes).errorOffset);
  }
  return text;
}

TxtError NotUtf8Error(const std::string& path, uint64_t errorOffset) {
  return TxtError(MsgText(TMsg::kNotUtf8AtByte, {path, std::to_string(errorOffset + 1)}));
}

TTextFileInfo InspectTextFile(const std::string& path) {
  TTextFileInfo info;
  std::string bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const TxtError&) {
    // Unreadable as a whole: the code as the first bytes and the UTF-8 test give it, no count.
    info.code = GetTxtEncoding(path);
    return info;
  }
  info.code = EncodingFromMark(bytes);
  if (info.code == kEncUnreadable || info.code > kEncAnsi) return info;
  const TUtf8Scan scan = ScanUtf8(bytes);
  if (info.code < 0) info.code = scan.ok ? kEncUtf8 : kEncAnsi;
  try {
    if (info.code == kEncAnsi) {
      // Counted piece by piece: the decoded text is never held whole.
      uint64_t n = 0, m = 0;
      AnsiToUtf16Pieces(bytes, [&](std::u16string_view piece) { CountCharParts(piece, n, m); });
      info.count = static_cast<int64_t>(n + m / 2);
      info.counted = true;
    } else if (scan.ok) {
      info.count = scan.count;
      info.counted = true;
    }
  } catch (const TxtError&) {
  }
  return info;
}

}  // namespace txt
