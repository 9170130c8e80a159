/*
 * Converts text between UTF-8 and UTF-16, parses and prints numbers, rounds doubles and turns
 * dates into day counts and back. The UTF conversions size their output first, then write through
 * raw pointers: fast loops take runs of one kind of character, and whatever they leave falls to
 * slower code behind them. The number parsers accept a text whole or return nothing, while the
 * formatters share one layout routine over std::to_chars. No state is kept between calls except
 * the cached processor check, and rounding saturates where a plain cast would be undefined.
 */
#include "base/zeqcore.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__linux__)
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set only for GCC and Clang on x86-64, whose target attribute and processor builtins the kernels
// use. Elsewhere the name is undefined, #if reads it as 0, and the plain loops do all the work.
#define ZEQ_SHUFFLE_KERNELS 1
#endif

namespace zeq {

// ---- UTF-8 <-> UTF-16 ------------------------------------------------------

namespace {

// The top bit of each of eight bytes: a word that has none of them set is eight ASCII characters.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The copy makes an unaligned address legal; the caller must have checked that eight bytes are
// there.
uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The general decoder from AIndex on, appending: every maximal ill-formed
// subsequence gives one U+FFFD.
void DecodeUtf8Slow(const unsigned char* p, size_t n, size_t i, std::u16string& out) {
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(char16_t(b));
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (which rules out
    // overlong forms, surrogates and values over U+10FFFF).
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      // After E0, a second byte below A0 would encode a value under U+0800 (overlong). After ED,
      // one above 9F would give U+D800 or more, a surrogate.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(ReplacementChar);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len; ++k) {
      // Text that ends inside a sequence takes the same way out as a wrong byte: k stays below len
      // and the prefix gives one replacement character.
      if (i + k >= n) break;
      const unsigned char c = p[i + k];
      const unsigned char l = (k == 1) ? lo : 0x80;
      const unsigned char h = (k == 1) ? hi : 0xBF;
      if (c < l || c > h) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (k < len) {
      // The maximal valid prefix counts as one ill-formed subsequence.
      out.push_back(ReplacementChar);
      // k is at least 1, so the loop moves on, and the byte that broke the sequence is decoded
      // afresh: E2 82 41 gives U+FFFD and then "A".
      i += k;
      continue;
    }
    AppendCodePoint(out, cp);
    i += len;
  }
}

bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many bytes of AMask (bit 7 of each byte only) have it set.
size_t HighBitCount(uint64_t AMask) { return size_t(((AMask >> 7) * 0x0101010101010101ull) >> 56); }


#if ZEQ_SHUFFLE_KERNELS
// Runs of three-byte sequences (CJK text) convert through byte shuffles
// (SSSE3, which x86-64 processors made since about 2008 have); the plain
// loops serve the others and every other kind of character.
bool HasShuffles() {
  // Asked once and kept. The explicit init is needed when the first call comes before the runtime
  // has run its own, as from a static constructor.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

// From p[i] on, four sequences at a time while all four are three-byte
// ones that are neither overlong nor a surrogate; i and d move past them.
__attribute__((target("ssse3"))) void DecodeThreeByteRuns(const unsigned char* p, size_t n, size_t& i,
                                                          char16_t*& d) {
  // Each lead byte is tested on its high four bits and each continuation on its top two. The last
  // four bytes are masked to 0 and compared with 0, so they match whatever they hold: a load is 16
  // bytes but only 12 are used.
  const __m128i formMask = _mm_setr_epi8(char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0),
                                         char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0),
                                         0, 0, 0, 0);
  const __m128i formWant = _mm_setr_epi8(char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                         char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                         0, 0, 0, 0);
  // 16-bit lanes of the lead over the last continuation, and of the middle one.
  const __m128i outer = _mm_setr_epi8(2, 0, 5, 3, 8, 6, 11, 9, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i middle = _mm_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i low6 = _mm_set1_epi16(0x3F), lead4 = _mm_set1_epi16(0x0F00);
  const __m128i top5 = _mm_set1_epi16(short(0xF800)), surrogate = _mm_set1_epi16(short(0xD800));
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, formMask), formWant)) != 0xFFFF) break;
    const __m128i a = _mm_shuffle_epi8(v, outer), b = _mm_shuffle_epi8(v, middle);
    // With E4 B8 AD the lanes are a = E4AD and b = 00B8. The lead's low bits give 4000, the middle
    // byte's six bits 0E00 and the last byte's 002D: together U+4E2D.
    const __m128i u = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(a, lead4), 4),
                                                _mm_slli_epi16(_mm_and_si128(b, low6), 6)),
                                   _mm_and_si128(a, low6));
    const __m128i top = _mm_and_si128(u, top5);
    // Top five bits of zero mean a value under U+0800, which three bytes may not encode. Only the
    // low four lanes hold characters; without the 0xFF the empty upper lanes, which are zero,
    // would stop the loop at once.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(top, zero), _mm_cmpeq_epi16(top, surrogate))) & 0xFF)
      break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), u);
    d += 4;
    i += 12;
  }
}

// From s[i] on, eight units at a time while all are at or above U+0800 and
// none is a surrogate; i and d move past them.
__attribute__((target("ssse3"))) void EncodeThreeByteRuns(const char16_t* s, size_t n, size_t& i,
                                                          unsigned char*& d) {
  // Output bytes from the lead and middle bytes (packed as 0..7, 8..15) and
  // from the last bytes (0..7) of the eight units.
  const __m128i head01 = _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
  // Each table puts -1 where the other has a byte, and -1 shuffles in a zero, so OR merges the
  // two. The first 16 output bytes end with the lead of the sixth unit; the tail tables go on with
  // its middle byte.
  const __m128i head2 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i tail01 = _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i tail2 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i top5 = _mm_set1_epi16(short(0xF800)), surrogate = _mm_set1_epi16(short(0xD800));
  const __m128i low6 = _mm_set1_epi16(0x3F), cont = _mm_set1_epi16(0x80), lead = _mm_set1_epi16(0xE0);
  const __m128i zero = _mm_setzero_si128();
  while (i + 8 <= n) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i top = _mm_and_si128(c, top5);
    // All eight lanes hold units here, so one unit of another kind ends the run and leaves the
    // whole group to the caller.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(top, zero), _mm_cmpeq_epi16(top, surrogate)))) break;
    const __m128i b0 = _mm_or_si128(_mm_srli_epi16(c, 12), lead);
    const __m128i b1 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(c, 6), low6), cont);
    const __m128i b2 = _mm_or_si128(_mm_and_si128(c, low6), cont);
    const __m128i p01 = _mm_packus_epi16(b0, b1), p2 = _mm_packus_epi16(b2, b2);
    const __m128i head = _mm_or_si128(_mm_shuffle_epi8(p01, head01), _mm_shuffle_epi8(p2, head2));
    const __m128i tail = _mm_or_si128(_mm_shuffle_epi8(p01, tail01), _mm_shuffle_epi8(p2, tail2));
    // The two stores write 16 and 8 bytes, exactly the 24 these units take. A second full store
    // would run past a buffer that was sized exactly.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), tail);
    d += 24;
    i += 8;
  }
}
#endif
}  // namespace

// Works in three steps: grow AOut to an upper bound, decode straight into it, then cut it to what
// was written. What AOut already held stays in front.
void AppendUtf16(std::u16string& AOut, std::string_view ABytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(ABytes.data());
  const size_t n = ABytes.size();
  const size_t base = AOut.size();
  // Room for one unit a byte bounds every well-formed input; a buffer that
  // has it already (one reused from text to text) skips the counting.
  size_t units = n, i = 0;
  if (AOut.capacity() - base < n) {
    // Units of well-formed input: one per byte that starts a sequence, two for
    // a four-byte one. Ill-formed input may need more; the slow path appends.
    units = 0;
    for (; i + 8 <= n; i += 8) {
      const uint64_t v = Load8(p + i);
      // Bit 7 of each byte: set for a continuation byte (10xxxxxx), and for a
      // four-byte lead (11110xxx or above).
      const uint64_t cont = v & ~(v << 1) & kHighBits;
      const uint64_t four = v & (v << 1) & (v << 2) & (v << 3) & kHighBits;
      // Each byte counts as one unit, less the continuations, plus one more for a four-byte lead.
      // E4 B8 AD followed by five ASCII letters gives 8 - 2 + 0 = 6 units.
      units += 8 - HighBitCount(cont) + HighBitCount(four);
    }
    for (; i < n; ++i) units += size_t(!IsCont(p[i])) + size_t(p[i] >= 0xF0);
  }
  AOut.resize(base + units);
  // Taken after the resize, which may have moved the buffer.
  char16_t* const start = AOut.data() + base;
  char16_t* d = start;
  i = 0;
#if ZEQ_SHUFFLE_KERNELS
  const bool shuffles = HasShuffles();
#endif
  while (i < n) {
#if ZEQ_SHUFFLE_KERNELS
    if (shuffles && i + 16 <= n && (p[i] & 0xF0) == 0xE0) {
      const size_t from = i;
      DecodeThreeByteRuns(p, n, i, d);
      // If the kernel took nothing, control must fall through to the slower branches: trying again
      // at the same position would never end.
      if (i != from) continue;
    }
#endif
    if (i + 8 <= n) {
      const uint64_t v = Load8(p + i);
      if ((v & kHighBits) == 0) {
        for (int k = 0; k < 8; ++k) d[k] = char16_t(p[i + size_t(k)]);
        d += 8;
        i += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        // Runs of three-byte sequences (CJK text), two at a time: lead
        // 1110xxxx and two continuations each; kept when neither is overlong
        // nor a surrogate.
        const size_t from = i;
        for (uint64_t w = v;;) {
          if ((w & 0xC0C0F0C0C0F0ull) != 0x8080E08080E0ull) break;
          // The first byte is the lowest of the word. E4 B8 AD loads as ADB8E4 in the low 24 bits:
          // the lead gives 4000, the shift by 2 brings the second byte's bits to 0E00 and the
          // shift by 16 gives 002D, so U+4E2D. The second sequence sits 24 bits higher.
          const auto a = char16_t(((w & 0x0F) << 12) | ((w >> 2) & 0x0FC0) | ((w >> 16) & 0x3F));
          const auto b = char16_t(((w >> 12) & 0xF000) | ((w >> 26) & 0x0FC0) | ((w >> 40) & 0x3F));
          if (a < 0x800 || b < 0x800 || (a & 0xF800) == 0xD800 || (b & 0xF800) == 0xD800) break;
          d[0] = a;
          d[1] = b;
          d += 2;
          i += 6;
          // A load needs eight bytes although a step uses six; the last few characters are left to
          // the code below.
          if (i + 8 > n) break;
          w = Load8(p + i);
        }
        if (i != from) continue;
      }
    }
    const unsigned char b = p[i];
    if (b < 0x80) {
      *d++ = char16_t(b);
      ++i;
    } else if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < n && IsCont(p[i + 1]) && IsCont(p[i + 2])) {
      // Three bytes (CJK): no overlong form or surrogate below these leads.
      *d++ = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && IsCont(p[i + 1])) {
      *d++ = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else {
      // Rarer forms and ill-formed bytes: the general decoder from here on.
      AOut.resize(base + size_t(d - start));
      // AOut has just been cut to the units written so far, because the decoder appends. It
      // handles the rest of the text, even where plain runs follow.
      DecodeUtf8Slow(p, n, i, AOut);
      return;
    }
  }
  AOut.resize(base + size_t(d - start));
}

std::u16string FromUtf8(std::string_view ABytes) {
  std::u16string out;
  // An empty string has little or no spare capacity, so longer text goes through the counting pass
  // and well-formed input is allocated at its true length.
  AppendUtf16(out, ABytes);
  return out;
}

namespace {

// Encodes AText at ADst, which has room for it; returns the end.
unsigned char* EncodeUtf8(std::u16string_view AText, unsigned char* d) {
  // Nothing here checks the room at ADst. Callers provide three bytes per unit or the exact count,
  // and no step writes beyond the bytes it yields.
  const char16_t* s = AText.data();
  const size_t n = AText.size();
#if ZEQ_SHUFFLE_KERNELS
  const bool shuffles = HasShuffles();
#endif
  for (size_t i = 0; i < n; ++i) {
    // Stretches of one kind (Latin, or the BMP beyond U+07FF, CJK text) go
    // through a loop of their own, without the other kinds' tests.
    while (i < n && s[i] < 0x80) *d++ = static_cast<unsigned char>(s[i++]);
#if ZEQ_SHUFFLE_KERNELS
    if (shuffles) EncodeThreeByteRuns(s, n, i, d);
#endif
    // Takes what the kernel left: fewer than eight units, or a group with another kind of
    // character in it.
    while (i < n && s[i] >= 0x800 && !IsSurrogate(s[i])) {
      const char16_t c = s[i++];
      d[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      d[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      d[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      d += 3;
    }
    // The stretches above may have used up the text, and s[i] would then lie past its end.
    if (i == n) break;
    char32_t cp = s[i];
    if (cp < 0x80) {
      *d++ = static_cast<unsigned char>(cp);
      continue;
    }
    if (cp < 0x800) {
      d[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      d[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      d += 2;
      continue;
    }
    if (IsSurrogate(char16_t(cp))) {
      if (IsHighSurrogate(char16_t(cp)) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, written as F0 9F 98 80. The
        // extra step of i passes the low half; the loop's own step passes the other.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
        d[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        d[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        d[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        d[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        d += 4;
        continue;
      }
      cp = ReplacementChar;
    }
    // Only an unpaired surrogate gets here, already replaced; every other unit from U+0800 on went
    // through the stretch loop above.
    d[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    d[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    d[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    d += 3;
  }
  return d;
}

}  // namespace

void AppendUtf8(std::string& AOut, std::u16string_view AText) {
  // At most three bytes per unit (a pair takes four for two).
  const size_t base = AOut.size();
  // The string is grown to the worst case and cut back afterwards. The capacity stays, so a string
  // reused from call to call soon stops reallocating.
  AOut.resize(base + 3 * AText.size());
  auto* d = reinterpret_cast<unsigned char*>(AOut.data() + base);
  AOut.resize(size_t(EncodeUtf8(AText, d) - reinterpret_cast<unsigned char*>(AOut.data())));
}

// ADst needs room for three bytes per unit of AText. The result is the number of bytes written; no
// terminating zero is added.
size_t EncodeUtf8Into(std::u16string_view AText, char* ADst) {
  auto* d = reinterpret_cast<unsigned char*>(ADst);
  return size_t(EncodeUtf8(AText, d) - d);
}

std::string ToUtf8(std::u16string_view AText) {
  const char16_t* s = AText.data();
  const size_t n = AText.size();
  // Exact size: an unpaired surrogate becomes U+FFFD (three bytes), a pair four.
  size_t bytes = 0;
  // These cases must agree with EncodeUtf8 byte for byte: it writes into the string without a
  // bound, so a count too low would overrun it and one too high would leave zeros at the end.
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  std::string out(bytes, '\0');
  EncodeUtf8(AText, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::u16string Ascii(std::string_view AText) {
  std::u16string out(AText.size(), u'\0');
  // Bytes of 0x80 and above are not refused; they widen to U+0080 to U+00FF.
  for (size_t i = 0; i < AText.size(); ++i) out[i] = char16_t(static_cast<unsigned char>(AText[i]));
  return out;
}

// AIndex must be below the size. An unpaired surrogate comes back as it is, and so does the low
// half of a pair when AIndex points at it. A result of 0x10000 or more tells the caller that two
// units were used.
char32_t CodePointAt(std::u16string_view AText, size_t AIndex) {
  const char16_t c = AText[AIndex];
  if (IsHighSurrogate(c) && AIndex + 1 < AText.size() && IsLowSurrogate(AText[AIndex + 1]))
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(AText[AIndex + 1]) - 0xDC00);
  return c;
}

void AppendCodePoint(std::u16string& AText, char32_t ACodePoint) {
  if (ACodePoint < 0x10000) {
    AText.push_back(IsSurrogate(char16_t(ACodePoint)) ? ReplacementChar : char16_t(ACodePoint));
  } else if (ACodePoint <= 0x10FFFF) {
    // U+1F600 leaves v = 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
    // give DE00.
    const char32_t v = ACodePoint - 0x10000;
    AText.push_back(char16_t(0xD800 + (v >> 10)));
    AText.push_back(char16_t(0xDC00 + (v & 0x3FF)));
  } else {
    AText.push_back(ReplacementChar);
  }
}

// ---- small u16string helpers ----------------------------------------------

std::u16string LowerAscii(std::u16string_view AText) {
  std::u16string out(AText);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

std::u16string UpperAscii(std::u16string_view AText) {
  std::u16string out(AText);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  return true;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(static_cast<unsigned char>(A[i])) != AsciiLower(static_cast<unsigned char>(B[i]))) return false;
  return true;
}

namespace {
// Serves both character widths. The unsigned cast keeps a negative char from widening into a huge
// code point. The result is a view into the caller's text, empty when all of it is blank.
template <typename View>
View TrimBlanksOf(View AText) {
  size_t b = 0, e = AText.size();
  while (b < e && IsXmlBlank(static_cast<char32_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(AText[b])))) ++b;
  while (e > b && IsXmlBlank(static_cast<char32_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(AText[e - 1])))) --e;
  return AText.substr(b, e - b);
}
}  // namespace

std::u16string_view TrimBlanks(std::u16string_view AText) { return TrimBlanksOf(AText); }
std::string_view TrimBlanks(std::string_view AText) { return TrimBlanksOf(AText); }

bool StartsWith(std::u16string_view AText, std::u16string_view APrefix) {
  // substr clamps the length, so a text shorter than the prefix simply compares unequal.
  return AText.substr(0, APrefix.size()) == APrefix;
}

bool EndsWith(std::u16string_view AText, std::u16string_view ASuffix) {
  // The size test must come first: without it the subtraction would wrap and substr would throw.
  return AText.size() >= ASuffix.size() && AText.substr(AText.size() - ASuffix.size()) == ASuffix;
}

std::u16string ReplaceAll(std::u16string_view AText, std::u16string_view AFrom, std::u16string_view ATo) {
  // An empty search text is found at each position without moving on, so the loop would never end.
  if (AFrom.empty()) return std::u16string(AText);
  std::u16string out;
  size_t at = 0;
  for (;;) {
    const size_t hit = AText.find(AFrom, at);
    if (hit == std::u16string_view::npos) break;
    out.append(AText.substr(at, hit - at));
    out.append(ATo);
    // The search goes on behind the match, in the source text, so inserted text is never searched
    // again: "aaa" with "aa" replaced by "b" gives "ba".
    at = hit + AFrom.size();
  }
  out.append(AText.substr(at));
  return out;
}

// ---- numbers -------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every character must be a digit of the base; a sign, a blank or a "0x" prefix gives nothing, as
// does an empty text.
template <typename View>
std::optional<uint64_t> ParseMagnitude(View AText, int ABase) {
  if (AText.empty()) return std::nullopt;
  uint64_t v = 0;
  for (const auto c : AText) {
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (ABase == 16 && c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (ABase == 16 && c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else return std::nullopt;
    // Tested before multiplying, as the product could wrap unseen. At 1844674407370955161 in base
    // 10 a further digit 5 still fits, the greatest 64-bit value, and 6 is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / unsigned(ABase)) return std::nullopt;
    v = v * unsigned(ABase) + d;
  }
  return v;
}

template <typename View>
std::optional<int64_t> ParseSigned(View AText) {
  if (AText.empty()) return std::nullopt;
  bool neg = false;
  size_t i = 0;
  if (AText[0] == '+' || AText[0] == '-') {
    neg = AText[0] == '-';
    i = 1;
  }
  uint64_t v = 0;
  if (i >= AText.size()) return std::nullopt;
  for (; i < AText.size(); ++i) {
    const auto c = AText[i];
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned d = unsigned(c - '0');
    // Digits may add up to 2^63, one more than the greatest positive value, so that the smallest
    // negative number can be read. The first test keeps v * 10 in the second from wrapping.
    if (v > (uint64_t(1) << 63) / 10 || v * 10 > (uint64_t(1) << 63) - d) return std::nullopt;
    v = v * 10 + d;
  }
  // 9223372036854775808 is valid only with a minus sign.
  if (!neg && v > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
  // The negation is done unsigned, since 2^63 has no positive int64_t to negate.
  return neg ? int64_t(0 - v) : int64_t(v);
}

template <typename View>
std::optional<int32_t> ToInt32(View AText) {
  const auto v = ParseSigned(AText);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(*v);
}

// Checks the float grammar and gives the decimal exponent of the first
// significant digit (used to tell underflow from overflow).
bool ScanFloat(std::string_view s, long& AMagnitude, bool& AZero) {
  // Leaves AMagnitude = m so that 10^(m-1) <= |value| < 10^m: "123" gives 3, "0.5" gives 0,
  // "0.001" gives -2 and "1e-400" gives -399. It means nothing when AZero is set.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  long firstSig = 0;
  bool seenSig = false;
  while (i < s.size() && IsDigit(s[i])) {
    if (s[i] != '0' && !seenSig) {
      seenSig = true;
      firstSig = 0;
    }
    if (seenSig) ++firstSig;
    ++intDigits;
    ++i;
  }
  long fracLead = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      if (!seenSig) {
        if (s[i] != '0') {
          seenSig = true;
          firstSig = -fracLead;
        } else {
          ++fracLead;
        }
      }
      ++fracDigits;
      ++i;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and a lone sign do
  // not.
  if (intDigits + fracDigits == 0) return false;
  long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i >= s.size()) return false;
    while (i < s.size() && IsDigit(s[i])) {
      // Further exponent digits are read but no longer added once exp reaches 100000, far beyond
      // the range of a double, so a long exponent cannot overflow.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    if (eneg) exp = -exp;
  }
  if (i != s.size()) return false;
  AZero = !seenSig;
  AMagnitude = firstSig + exp;
  return true;
}

std::optional<double> ParseFloatAscii(std::string_view s) {
  long magnitude = 0;
  bool zero = false;
  // The scan comes first because from_chars would also accept "inf" and "nan", which are refused
  // here.
  if (!ScanFloat(s, magnitude, zero)) return std::nullopt;
  const bool neg = !s.empty() && s[0] == '-';
  // from_chars takes a leading minus but no plus.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports too small and too large alike; the magnitude tells them apart. "-1e-400"
    // becomes -0.0, while "1e400" gives nothing.
    if (zero || magnitude < 0) return neg ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::u16string FromAscii(const char* ABegin, const char* AEnd) {
  return std::u16string(ABegin, AEnd);
}

}  // namespace

std::optional<int64_t> ParseInt64(std::u16string_view AText) { return ParseSigned(AText); }
std::optional<int64_t> ParseInt64(std::string_view AText) { return ParseSigned(AText); }
std::optional<int32_t> ParseInt32(std::u16string_view AText) { return ToInt32(AText); }
std::optional<int32_t> ParseInt32(std::string_view AText) { return ToInt32(AText); }

std::optional<uint64_t> ParseUInt64(std::u16string_view AText) {
  // One plus is allowed and no minus, not even "-0"; "++5" fails because the digits that follow
  // may not start with a sign.
  if (!AText.empty() && AText[0] == u'+') AText.remove_prefix(1);
  return ParseMagnitude(AText, 10);
}

std::optional<uint32_t> ParseUInt32(std::u16string_view AText) {
  const auto v = ParseUInt64(AText);
  if (!v || *v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return uint32_t(*v);
}

std::optional<uint64_t> ParseHex64(std::u16string_view AText) { return ParseMagnitude(AText, 16); }

std::optional<uint32_t> ParseHex32(std::u16string_view AText) {
  const auto v = ParseHex64(AText);
  // The value is limited, not the number of digits, so leading zeros beyond eight digits are
  // accepted.
  if (!v || *v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return uint32_t(*v);
}

std::optional<double> ParseFloat(std::string_view AText) { return ParseFloatAscii(AText); }

std::optional<double> ParseFloat(std::u16string_view AText) {
  std::string s;
  s.reserve(AText.size());
  for (char16_t c : AText) {
    // Narrowing would turn other characters into digits: U+0131 cut to eight bits is 0x31, the
    // digit "1".
    if (c >= 0x80) return std::nullopt;
    s.push_back(char(c));
  }
  return ParseFloatAscii(s);
}

std::u16string FormatInt(int64_t AValue) {
  // The longest 64-bit decimal has 20 characters, a minus sign included, so to_chars cannot run
  // out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
  return FromAscii(buf, r.ptr);
}

std::u16string FormatUInt(uint64_t AValue) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
  return FromAscii(buf, r.ptr);
}

std::u16string FormatHex(uint64_t AValue, int AMinDigits) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue, 16);
  std::u16string out;
  // Pads on the left and never shortens: 0xAB with four digits gives "00AB", and with one digit
  // "AB".
  for (int pad = AMinDigits - int(r.ptr - buf); pad > 0; --pad) out.push_back(u'0');
  for (const char* p = buf; p < r.ptr; ++p) out.push_back(AsciiUpper(char16_t(*p)));
  return out;
}

namespace {
// Lays out the digits of a scientific form "d.ddde+XX" (trailing zeros of the
// fraction already removed by the caller's choice of precision).
std::u16string LayoutGeneral(std::string_view ASci, int AMaxFixedExp) {
  const bool neg = ASci[0] == '-';
  if (neg) ASci.remove_prefix(1);
  const size_t e = ASci.find('e');
  std::string digits;
  for (char c : ASci.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The exponent is written with a sign and leading zeros ("+02"), which ParseInt64 accepts.
  // to_chars always writes one in this form, so the result can be dereferenced.
  const int exp = int(*ParseInt64(ASci.substr(e + 1)));
  std::string out = neg ? "-" : "";
  // Fixed notation, by example: 0.0012 has digits "12" and exponent -3, giving "0." + "00" + "12";
  // 1200 has the same digits and exponent 3, so two zeros follow; 12.5 is split after exponent + 1
  // = 2 digits. 0.000001 is below the range and becomes "1E-6".
  if (exp >= -5 && exp < AMaxFixedExp) {
    if (exp < 0) {
      out += "0.";
      out.append(size_t(-exp - 1), '0');
      out += digits;
    } else if (size_t(exp) + 1 >= digits.size()) {
      out += digits;
      out.append(size_t(exp) + 1 - digits.size(), '0');
    } else {
      out += digits.substr(0, size_t(exp) + 1);
      out += '.';
      out += digits.substr(size_t(exp) + 1);
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exp);
  }
  return Ascii(out);
}

std::u16string NonFinite(double AValue) {
  if (std::isnan(AValue)) return u"NaN";
  return AValue < 0 ? u"-INF" : u"INF";
}
}  // namespace

std::u16string FormatFloat(double AValue) {
  if (!std::isfinite(AValue)) return NonFinite(AValue);
  // Catches negative zero too, which would otherwise print a sign.
  if (AValue == 0) return u"0";
  char buf[40];
  // Without a precision to_chars writes the shortest digits that read back as the same double.
  // With the limit of 15, 1e14 is written out in full and 1e15 becomes "1E15".
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
  return LayoutGeneral(std::string_view(buf, size_t(r.ptr - buf)), 15);
}

std::u16string FormatGeneral(double AValue, int APrecision) {
  if (!std::isfinite(AValue)) return NonFinite(AValue);
  if (AValue == 0) return u"0";
  if (APrecision < 1) APrecision = 1;
  if (APrecision > 17) APrecision = 17;
  char buf[40];
  // The precision of the scientific form counts digits after the point, hence one less. 1234.5 at
  // precision 3 gives "1.23e+03"; its exponent is not below 3, so the result is "1.23E3".
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific, APrecision - 1);
  return LayoutGeneral(std::string_view(buf, size_t(r.ptr - buf)), APrecision);
}

std::u16string FormatFixed(double AValue, int ADecimals) {
  if (std::isnan(AValue) || std::isinf(AValue)) return FormatFloat(AValue);
  if (ADecimals < 0) ADecimals = 0;
  if (ADecimals > 30) ADecimals = 30;
  // Room for 309 integer digits, sign, point and decimals.
  char buf[360];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, ADecimals);
  std::string_view s(buf, size_t(r.ptr - buf));
  // "-0.00" reads as zero: drop the sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
  return Ascii(s);
}

// ---- rounding ----------------------------------------------------------------

namespace {
// 2^63 exactly. The greatest int64_t is one less and no double can hold it, so the upper test is
// >= against this; -2^63 itself fits, so the lower one is a strict <.
constexpr double kTwo63 = 9223372036854775808.0;

int64_t Saturate(double AIntegral) {
  if (std::isnan(AIntegral)) return 0;
  if (AIntegral >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (AIntegral < -kTwo63) return std::numeric_limits<int64_t>::min();
  return int64_t(AIntegral);
}

int32_t Clamp32(int64_t AValue) {
  if (AValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (AValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(AValue);
}
}  // namespace

int64_t Round(double AValue) {
  if (std::isnan(AValue)) return 0;
  double f = std::floor(AValue);
  const double diff = AValue - f;  // exact for finite doubles
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 (floor -3, odd) gives -2.
  // Comparing the difference avoids adding 0.5, which would lift the double just below 0.5 to 1.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1.0;
  return Saturate(f);
}

int64_t Trunc(double AValue) { return Saturate(std::trunc(AValue)); }
// Clamped twice, to 64 bits and then to 32, so a huge value ends at the 32-bit limit instead of
// wrapping.
int32_t Round32(double AValue) { return Clamp32(Round(AValue)); }
int32_t Trunc32(double AValue) { return Clamp32(Trunc(AValue)); }

// ---- date-time ---------------------------------------------------------------

namespace {
constexpr int64_t kEpochShift = 693593;  // day number of 1899-12-30 counted from 0001-01-01 as 0

bool IsLeap(int32_t AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

int32_t DaysInMonth(int32_t AYear, int32_t AMonth) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // AMonth must be 1 to 12, as it indexes the table unchecked.
  return AMonth == 2 && IsLeap(AYear) ? 29 : kDays[AMonth - 1];
}

// Days since 0001-01-01 (proleptic Gregorian).
int64_t DayNumber(int32_t AYear, int32_t AMonth, int32_t ADay) {
  const int64_t y = AYear - 1;
  // Whole years before AYear, with a day for each leap year among them. For 1900-01-01, y = 1899
  // gives 693135 + 474 - 18 + 4 = 693595, which is day 2 once kEpochShift is taken off.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int32_t m = 1; m < AMonth; ++m) days += DaysInMonth(AYear, m);
  return days + ADay - 1;
}
}  // namespace

bool TryEncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AValue) {
  // The month is tested before DaysInMonth uses it as an index. AValue is left alone when the date
  // is refused.
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > DaysInMonth(AYear, AMonth))
    return false;
  AValue = double(DayNumber(AYear, AMonth, ADay) - kEpochShift);
  return true;
}

bool TryEncodeTime(int32_t AHour, int32_t AMinute, int32_t ASecond, int32_t AMillisecond, TDateTime& AValue) {
  if (AHour < 0 || AHour > 23 || AMinute < 0 || AMinute > 59 || ASecond < 0 || ASecond > 59 || AMillisecond < 0 ||
      AMillisecond > 999)
    return false;
  // A fraction of a day: 06:00 is 21600000 / 86400000 = 0.25. Second 60 is refused.
  AValue = double(((int64_t(AHour) * 60 + AMinute) * 60 + ASecond) * 1000 + AMillisecond) / 86400000.0;
  return true;
}

// Before day 0 the fraction counts away from zero: day -1 at 06:00 is -1.25, since -0.75 would
// truncate to day 0. DecodeDateTime undoes this by taking the fraction's absolute value.
TDateTime CombineDateTime(TDateTime ADate, TDateTime ATime) { return ADate < 0 ? ADate - ATime : ADate + ATime; }

TDateTimeParts DecodeDateTime(TDateTime AValue) {
  TDateTimeParts p;
  constexpr double kMin = -693593.0, kMax = 2958466.0;  // 0001-01-01 .. 10000-01-01
  // Written as a negated range so that NaN fails it as well; such values give default parts.
  if (!(AValue >= kMin && AValue < kMax)) return p;
  double days = std::trunc(AValue);
  int64_t ms = Round(std::fabs(AValue - days) * 86400000.0);
  if (ms >= 86400000) {  // rounding reached the next day
    ms -= 86400000;
    days += AValue < 0 ? -1 : 1;
  }
  int64_t n = int64_t(days) + kEpochShift;
  if (n < 0) return TDateTimeParts{};
  // Year from the 400/100/4/1-year cycles.
  int32_t year = 1;
  year += int32_t(n / 146097) * 400;
  n %= 146097;
  // A 400-year cycle has one day more than four times 36524, so its last day would count as a
  // fifth century without the limit of 3.
  int64_t c = std::min<int64_t>(n / 36524, 3);
  year += int32_t(c) * 100;
  n -= c * 36524;
  year += int32_t(n / 1461) * 4;
  n %= 1461;
  // The same for the last day of a leap year: for 0004-12-31, n = 1460 and 1460 / 365 = 4, held at
  // 3. That leaves year 4 and n = 365, the 366th day counted from 0.
  int64_t y = std::min<int64_t>(n / 365, 3);
  year += int32_t(y);
  n -= y * 365;
  int32_t month = 1;
  while (n >= DaysInMonth(year, month)) n -= DaysInMonth(year, month++);
  p.Year = year;
  p.Month = month;
  p.Day = int32_t(n) + 1;
  p.Hour = int32_t(ms / 3600000);
  p.Minute = int32_t(ms / 60000 % 60);
  p.Second = int32_t(ms / 1000 % 60);
  p.Millisecond = int32_t(ms % 1000);
  return p;
}

}  // namespace zeq
