#include "ansicodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileio.h"
#include "txtencoding.h"

namespace txt {

namespace {

std::string gCodePage = kDefaultCodePage;

struct TIconv {
  iconv_t cd;
  TIconv(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str())) {
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw TxtError(MsgText(TMsg::kCodePageUnavailable, {to == "UTF-16LE" ? from : to}));
  }
  ~TIconv() { iconv_close(cd); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
};

// Converts in to out with iconv; on a byte sequence it cannot convert, skip(in) tells
// how many input bytes to drop and subst is written in their place. full(out, used)
// makes room once out is full: by growing it, or by handing its first used bytes on
// and setting used to 0.
template <class Skip, class Full>
void Convert(TIconv& conv, const char* in, size_t inLen, std::string& out, size_t first, std::string_view subst,
             Skip skip, Full full) {
  out.clear();
  out.resize(first);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    const size_t rc = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      full(out, used);
    } else if (errno == EILSEQ || errno == EINVAL) {
      const size_t drop = std::min(srcLeft, skip(src, srcLeft));
      src += drop;
      srcLeft -= drop;
      if (out.size() - used < subst.size()) full(out, used);
      std::memcpy(out.data() + used, subst.data(), subst.size());
      used += subst.size();
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      throw TxtError(MsgText(TMsg::kCodePageConversion, {ErrnoText(errno)}));
    }
  }
  // Flush any shift state.
  for (;;) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    if (iconv(conv.cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1)) {
      used = out.size() - dstLeft;
      break;
    }
    if (errno != E2BIG) break;
    full(out, used);
  }
  out.resize(used);
}

}  // namespace

void SetAnsiCodePage(const std::string& codePage) { gCodePage = codePage; }

const std::string& AnsiCodePage() { return gCodePage; }

void AnsiToUtf16Pieces(std::string_view bytes, const std::function<void(std::u16string_view)>& sink) {
  TIconv conv("UTF-16LE", gCodePage);
  std::string raw;
  std::u16string piece;
  auto hand = [&](std::string& out, size_t& used) {
    piece.resize(used / 2);
    for (size_t i = 0; i < piece.size(); ++i)
      piece[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                       (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    if (!piece.empty()) sink(piece);
    used = 0;
  };
  // A byte the code page does not map becomes "?".
  static constexpr char kQuestion[2] = {'?', 0};
  constexpr size_t kPieceBytes = 1 << 18;
  Convert(conv, bytes.data(), bytes.size(), raw, std::min(bytes.size() * 2 + 16, kPieceBytes),
          std::string_view(kQuestion, 2), [](const char*, size_t) { return size_t{1}; },
          [&](std::string& out, size_t& used) {
            if (used >= out.size() / 2) hand(out, used);
            else out.resize(out.size() * 2);  // the codec needs more room than is left
          });
  size_t used = raw.size();
  hand(raw, used);
}

std::u16string AnsiToUtf16(std::string_view bytes) {
  std::u16string out;
  // A code page byte gives at most one unit; room not written to is never touched.
  out.reserve(bytes.size() + 16);
  AnsiToUtf16Pieces(bytes, [&out](std::u16string_view piece) { out.append(piece); });
  return out;
}

bool IsAnsiText(std::string_view bytes) {
  TIconv conv("UTF-16LE", gCodePage);
  std::string raw;
  bool valid = true;
  // The output is not kept: once the buffer is full it is dropped.
  Convert(conv, bytes.data(), bytes.size(), raw, std::min(bytes.size() * 2 + 16, size_t{1} << 16), "??",
          [&valid](const char*, size_t) {
            valid = false;
            return size_t{1};
          },
          [](std::string&, size_t& used) { used = 0; });
  return valid;
}

bool IsUsableCodePage(const std::string& codePage) {
  iconv_t in = iconv_open("UTF-16LE", codePage.c_str());
  if (in == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(in);
  iconv_t out = iconv_open(codePage.c_str(), "UTF-16LE");
  if (out == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(out);
  // The texts the program reads in the code page (settings, JSON, line ends) are ASCII.
  const std::string saved = gCodePage;
  gCodePage = codePage;
  std::string ascii;
  for (char c = 0x09; c < 0x7F; ++c) ascii += c;
  bool same = false;
  try {
    const std::u16string wide = AnsiToUtf16(ascii);
    same = wide == std::u16string(ascii.begin(), ascii.end()) && Utf16ToAnsi(wide) == ascii;
  } catch (const TxtError&) {
  }
  gCodePage = saved;
  return same;
}

std::string Utf16ToAnsi(std::u16string_view text) {
  TIconv conv(gCodePage, "UTF-16LE");
  std::string raw(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    raw[2 * i] = static_cast<char>(text[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  std::string out;
  // A character the code page cannot hold (a surrogate pair counts as one) becomes "?".
  Convert(conv, raw.data(), raw.size(), out, raw.size() * 2 + 16, "?", [](const char* p, size_t left) {
    const unsigned hi = static_cast<unsigned char>(p[1]);
    if (left >= 4 && hi >= 0xD8 && hi < 0xDC) {
      const unsigned hi2 = static_cast<unsigned char>(p[3]);
      if (hi2 >= 0xDC && hi2 < 0xE0) return size_t{4};
    }
    return size_t{2};
  }, [](std::string& o, size_t&) { o.resize(o.size() * 2); });
  return out;
}

}  // namespace txt
