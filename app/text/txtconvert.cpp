#include "text/txtconvert.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "text/ansicodec.h"
#include "text/fileio.h"
#include "text/txtencoding.h"

namespace txt {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t kReadBlock = size_t(1) << 22;
// A line longer than this is cut at a byte that cannot lie inside a character.
constexpr size_t kLongLine = size_t(1) << 22;

// Bytes read and not yet converted; grows without clearing the new space.
class TByteBuffer {
 public:
  std::string_view View() const { return {FData.data(), FSize}; }
  bool Empty() const { return FSize == 0; }
  char* Reserve(size_t n) {
    if (FData.size() - FSize < n) FData.resize(std::max(FData.size() * 2, FSize + n));
    return FData.data() + FSize;
  }
  void Grow(size_t n) { FSize += n; }
  void Consume(size_t n) {
    std::memmove(FData.data(), FData.data() + n, FSize - n);
    FSize -= n;
  }

 private:
  std::vector<char> FData;
  size_t FSize = 0;
};

class TInputFile {
 public:
  explicit TInputFile(const std::string& path) : FPath(path), FFd(OpenForReading(path)) {
    // Small files get a small buffer; the size is only a hint.
    struct stat st {};
    if (::fstat(FFd.Get(), &st) == 0 && st.st_size > 0)
      FBlock = std::clamp<size_t>(size_t(st.st_size) + 1, 4096, kReadBlock);
  }

  // Appends up to one block; false at the end of the file.
  bool ReadBlock(TByteBuffer& buf) {
    const size_t got = ReadSome(FFd, buf.Reserve(FBlock), FBlock, FPath);
    buf.Grow(got);
    return got > 0;
  }

 private:
  std::string FPath;
  TFd FFd;
  size_t FBlock = kReadBlock;
};

// Where the text read so far may be cut so that no line end and no character is
// split: after the last LF, or after the last CR whose next byte is known; 0 when
// the buffer must grow first. from is where the search starts (bytes before it hold
// no line end).
size_t CutPoint(std::string_view buf, size_t from, TTextEncoding enc) {
  for (size_t i = buf.size(); i > from; --i) {
    const char c = buf[i - 1];
    if (c == '\n' || (c == '\r' && i < buf.size())) return i;
  }
  if (buf.size() < kLongLine) return 0;
  // UTF-8: before a byte that starts a character. ANSI code pages: after a byte below
  // 0x30, which never lies inside a double-byte (or GB18030 four-byte) character.
  for (size_t i = buf.size() - 1; i > 0 && buf.size() - i < 64; --i) {
    const auto b = static_cast<unsigned char>(buf[i]);
    if (enc == TTextEncoding::Utf8 && (b & 0xC0) != 0x80) return i;
    const auto prev = static_cast<unsigned char>(buf[i - 1]);
    if (enc == TTextEncoding::Ansi && prev < 0x30 && prev != '\r') return i;
  }
  return 0;
}

// Appends bytes with every CR, LF and CR LF written as CR LF. A CR at the end stands
// alone (the cut points never split CR LF).
void AppendCrLf(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 16 + 2);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    out.append(bytes.substr(start, i - start));
    out += "\r\n";
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  out.append(bytes.substr(start));
}

// The ANSI code page as lookup tables read off the codec: for writing, the bytes of
// each character of the basic plane (learnt in batches, in one codec call each); for
// reading, the UTF-8 of each byte and of each lead byte with its next byte. A table
// is used only when it gives what the codec gives on a probe (ASCII kept, no shift
// states; every byte pair and random bytes); otherwise the codec is called.
class TAnsiTables {
 public:
  static TAnsiTables& ForCodePage() {
    static std::unique_ptr<TAnsiTables> cached;
    if (!cached || cached->FCodePage != AnsiCodePage()) cached = std::make_unique<TAnsiTables>();
    return *cached;
  }

  TAnsiTables() : FCodePage(AnsiCodePage()) {
    BuildEncoder();
    BuildDecoder();
  }

  // Strict UTF-8 to the code page, as Utf16ToAnsi of DecodeUtf8Strict; false when the
  // bytes are not strict UTF-8. The result lives until the next call.
  bool EncodeFromUtf8(std::string_view bytes, std::string_view& result) {
    if (FCanEncode && EncodeFast(bytes, result)) return true;
    std::u16string wide;
    if (!DecodeUtf8Strict(bytes, wide)) return false;
    result = FFallback = Utf16ToAnsi(wide);
    return true;
  }

  // The code page to UTF-8, as EncodeUtf8(AnsiToUtf16(bytes)). The result lives until
  // the next call.
  std::string_view DecodeToUtf8(std::string_view bytes) {
    if (!FCanDecode) return FFallback = EncodeUtf8(AnsiToUtf16(bytes));
    char* const start = Room(bytes.size() * 4);
    char* o = start;  // at most 4 bytes an input byte
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      const TSeq* seq = &FSingle[b];
      // A lead byte: the pair, or "?" for the lead alone (also at the end).
      if (!seq->len) seq = &FPair[b << 8 | (i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0)];
      std::memcpy(o, seq->bytes, 4);
      o += seq->len;
      i += seq->used;
    }
    return {start, size_t(o - start)};
  }

  // A place near the end of bytes (which begin at a character) where DecodeToUtf8 may
  // cut them, found by reading the characters from the start: in a line of double-byte
  // characters no single byte tells where one ends. 0 when the tables are not used.
  size_t LastCharStart(std::string_view bytes) const {
    if (!FCanDecode) return 0;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i + 1 < n) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      const TSeq* seq = &FSingle[b];
      if (!seq->len) seq = &FPair[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
      i += seq->used;
    }
    return i;
  }

 private:
  struct TSeq {
    uint8_t len = 0;   // bytes written; 0: no character, or not known yet
    uint8_t used = 1;  // bytes read
    char bytes[4] = {};
  };
  static constexpr uint8_t kPending = 0xFF;

  static bool Fill(TSeq& seq, std::string_view bytes, uint8_t used = 1) {
    if (bytes.empty() || bytes.size() > 4) return false;
    seq.len = uint8_t(bytes.size());
    seq.used = used;
    std::memcpy(seq.bytes, bytes.data(), bytes.size());
    return true;
  }

  // Pieces of a codec output, split at the separator that followed each probe unit.
  template <class Str>
  static std::vector<Str> Groups(const Str& text, typename Str::value_type sep) {
    std::vector<Str> groups;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == sep) {
        groups.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return groups;
  }

  static std::string RandomBytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
      seed = seed * 1664525u + 1013904223u;
      c = char(seed >> 24);
    }
    return s;
  }

  // False when the bytes are not strict UTF-8 or the table cannot take them.
  bool EncodeFast(std::string_view bytes, std::string_view& result) {
    // Output: at most 4 bytes a character, which takes 2 to 4 bytes unless ASCII.
    char* const start = Room(bytes.size() * 2 + 4);
    char* o = start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
      const unsigned lead = *p;
      if (lead < 0x80) {
        *o++ = char(lead);
        ++p;
        continue;
      }
      // Strict forms: no overlong sequence, no surrogate, nothing above U+10FFFF.
      const int len = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
      if (len == 0 || end - p < len) return false;
      const unsigned lo = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      const unsigned hi = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      if (p[1] < lo || p[1] > hi) return false;
      char32_t cp = lead & (0x7F >> len);
      for (int k = 1; k < len; ++k) {
        if (k > 1 && (p[k] & 0xC0) != 0x80) return false;
        cp = cp << 6 | (p[k] & 0x3F);
      }
      p += len;
      if (cp < 0x10000) {
        const TSeq* seq = &FEncode[cp];
        if (!seq->len) {
          const char16_t unit = char16_t(cp);
          Learn(std::u16string_view(&unit, 1));
          if (!FCanEncode) return false;
        }
        std::memcpy(o, seq->bytes, 4);
        o += seq->len;
      } else {
        auto it = FAstral.find(cp);
        if (it == FAstral.end()) {
          const char16_t pair[2] = {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
          it = FAstral.emplace(cp, Utf16ToAnsi(std::u16string_view(pair, 2))).first;
        }
        if (it->second.size() > 4) return false;
        std::memcpy(o, it->second.data(), it->second.size());
        o += it->second.size();
      }
    }
    result = {start, size_t(o - start)};
    return true;
  }

  static bool IsSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

  // Table entries for the units of text not yet known, read off the codec in one call
  // (each unit followed by a line end, which ends its bytes in the output).
  void Learn(std::u16string_view text) {
    std::u16string probe;
    for (char16_t c : text) {
      if (IsSurrogate(c) || FEncode[c].len) continue;
      FEncode[c].len = kPending;
      probe += {c, u'\n'};
    }
    if (probe.empty()) return;
    const std::vector<std::string> groups = Groups(Utf16ToAnsi(probe), '\n');
    bool ok = groups.size() == probe.size() / 2;
    for (size_t g = 0; ok && g < groups.size(); ++g) ok = Fill(FEncode[probe[2 * g]], groups[g]);
    if (!ok) FCanEncode = false;
  }

  void BuildEncoder() {
    FEncode.assign(0x10000, {});
    // The table holds when ASCII maps to itself and a text converts as its characters
    // one by one (no shift states).
    std::u16string sample;
    for (char16_t c = 1; c < 0x80; ++c) sample += c;
    for (char16_t c = 0xA0; c < 0x180; ++c) sample += c;
    for (char16_t c = 0x4E00; c < 0x4F00; ++c) sample += c;
    for (char16_t c = 0xFF01; c < 0xFF5F; ++c) sample += c;
    const std::string ascii = Utf16ToAnsi(sample.substr(0, 0x7F));
    FCanEncode = ascii.size() == 0x7F;
    for (char16_t c = 1; c < 0x80 && FCanEncode; ++c) FCanEncode = ascii[c - 1] == char(c);
    if (!FCanEncode) return;
    for (char16_t c = 0; c < 0x80; ++c) Fill(FEncode[c], std::string(1, char(c)));
    std::string_view fast;
    FCanEncode = EncodeFast(EncodeUtf8(sample), fast) && fast == Utf16ToAnsi(sample) &&
                 fast.find_first_of("\x1B\x0E\x0F", ascii.size()) == std::string::npos;
    // The common blocks in one call; other characters are learnt as they come.
    std::u16string common;
    for (auto [from, to] : {std::pair{0x80, 0x800}, {0x2000, 0x2700}, {0x3000, 0x3400}, {0x4E00, 0xA000},
                            {0xFE30, 0xFE50}, {0xFF00, 0xFFF0}})
      for (int c = from; c < to; ++c) common += char16_t(c);
    if (FCanEncode) Learn(common);
  }

  void BuildDecoder() {
    FPair.assign(0x10000, {1, 1, {'?'}});
    std::string probe;
    for (int b = 0; b < 256; ++b)
      if (b != '\n') probe += {char(b), '\n'};
    std::vector<std::string> groups = Groups(EncodeUtf8(AnsiToUtf16(probe)), '\n');
    if (groups.size() != 255) return;
    std::vector<int> leads;
    for (int b = 0, g = 0; b < 256; ++b) {
      if (b == '\n') {
        FSingle[b] = {1, 1, {'\n'}};
        continue;
      }
      const std::string& got = groups[size_t(g++)];
      if (got != "?" || b == '?') {
        if (!Fill(FSingle[b], got)) return;
      } else {
        leads.push_back(b);
      }
    }
    probe.clear();
    for (int lead : leads)
      for (int b = 0; b < 256; ++b)
        if (b != '\n') probe += {char(lead), char(b), '\n'};
    groups = Groups(EncodeUtf8(AnsiToUtf16(probe)), '\n');
    if (groups.size() != leads.size() * 255) return;
    size_t g = 0;
    for (int lead : leads)
      for (int b = 0; b < 256; ++b) {
        if (b == '\n') continue;
        const std::string& got = groups[g++];
        // One character other than "?": the pair is read as one.
        const auto starts = std::count_if(got.begin(), got.end(), [](char c) { return (c & 0xC0) != 0x80; });
        if (b != 0 && starts == 1 && got != "?") Fill(FPair[lead << 8 | b], got, 2);
      }
    FCanDecode = true;
    std::string sample = RandomBytes(1 << 16, 11) + "\x81\x30\x81\x30" + probe;
    FCanDecode = DecodeToUtf8(sample) == EncodeUtf8(AnsiToUtf16(sample));
  }

  std::string FCodePage;
  bool FCanEncode = false, FCanDecode = false;
  std::vector<TSeq> FEncode;         // by UTF-16 unit outside the surrogates
  std::array<TSeq, 256> FSingle{};   // UTF-8 of a byte read alone
  std::vector<TSeq> FPair;           // UTF-8 of a lead byte and the next (lead << 8 | next)
  std::unordered_map<char32_t, std::string> FAstral;  // code points and lone surrogates
  std::vector<char> FOut;
  std::string FFallback;

  char* Room(size_t n) {
    if (FOut.size() < n) FOut.resize(n);
    return FOut.data();
  }
};

}  // namespace

void ConvertTxtEncoding(const std::string& source, const std::string& dest,
                        TTextEncoding from, TTextEncoding to) {
  TInputFile in(source);
  TFileReplacer out(dest, TOldTarget::kTrash);
  if (to == TTextEncoding::Utf8) out.Write(kUtf8Bom);

  TByteBuffer buf;
  std::string lines;
  std::u16string wide;
  bool atStart = true, more = true;
  char lastByte = '\n';  // an empty text gets no line end
  size_t searched = 0;
  while (more || !buf.Empty()) {
    if (more) more = in.ReadBlock(buf);
    if (atStart && (buf.View().size() >= kUtf8Bom.size() || !more)) {
      if (from == TTextEncoding::Utf8 && buf.View().starts_with(kUtf8Bom)) buf.Consume(kUtf8Bom.size());
      atStart = false;
    }
    if (atStart) continue;
    const std::string_view view = buf.View();
    size_t cut = more ? CutPoint(view, searched, from) : view.size();
    if (cut == 0 && from == TTextEncoding::Ansi && view.size() >= kLongLine)
      cut = TAnsiTables::ForCodePage().LastCharStart(view);
    if (cut == 0) {
      searched = view.empty() ? 0 : view.size() - 1;
      continue;
    }
    lines.clear();
    AppendCrLf(view.substr(0, cut), lines);
    lastByte = view[cut - 1];
    buf.Consume(cut);
    searched = 0;

    if (from != to) {
      TAnsiTables& tables = TAnsiTables::ForCodePage();
      std::string_view converted;
      if (from == TTextEncoding::Ansi)
        converted = tables.DecodeToUtf8(lines);
      else if (!tables.EncodeFromUtf8(lines, converted))
        throw TxtError(MsgText(TMsg::kNotUtf8, {source}));
      out.Write(converted);
      continue;
    }
    if (from == TTextEncoding::Utf8) {
      wide.clear();
      if (!DecodeUtf8Strict(lines, wide)) throw TxtError(MsgText(TMsg::kNotUtf8, {source}));
    } else {
      wide = AnsiToUtf16(lines);
    }
    out.Write(to == TTextEncoding::Ansi ? Utf16ToAnsi(wide) : EncodeUtf8(wide));
  }
  // The last line gets its line end (CR LF in every ASCII-based encoding).
  if (lastByte != '\r' && lastByte != '\n') out.Write("\r\n");
  out.Commit();
}

std::string ConvertedFileName(const std::string& folder, const std::string& source,
                              TTextEncoding to) {
  return folder + BaseNameOfPath(source) + (to == TTextEncoding::Ansi ? "_ansi.txt" : "_utf8.txt");
}

}  // namespace txt
