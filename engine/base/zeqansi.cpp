/*
 * Converts between UTF-16 and byte text through one shared codec: ToAnsi and FromAnsi forward to
 * the pair SetAnsiCodec stored last, or to the ISO 8859-1 pair until it is called.
 */
#include "base/zeqansi.h"

#include <utility>

#include "base/zeqcore.h"

namespace zeq {
namespace {
std::string Latin1Encode(std::u16string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char16_t c = AText[i];
    // A surrogate pair is one character: one "?".
    if (IsHighSurrogate(c) && i + 1 < AText.size() && IsLowSurrogate(AText[i + 1])) ++i;
    out.push_back(c <= 0xFF ? char(uint8_t(c)) : '?');
  }
  return out;
}
std::u16string Latin1Decode(std::string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  // Through uint8_t, so that a signed char is not sign-extended: byte 0xE9 gives U+00E9, not
  // U+FFE9.
  for (char c : AText) out.push_back(char16_t(uint8_t(c)));
  return out;
}
TAnsiCodec& Codec() {
  static TAnsiCodec codec{Latin1Encode, Latin1Decode};
  return codec;
}
}  // namespace

void SetAnsiCodec(TAnsiCodec ACodec) {
  // A half-set codec is replaced whole, so neither conversion can call an empty function.
  if (!ACodec.Encode || !ACodec.Decode) ACodec = TAnsiCodec{Latin1Encode, Latin1Decode};
  Codec() = std::move(ACodec);
}
std::string ToAnsi(std::u16string_view AText) { return Codec().Encode(AText); }
std::u16string FromAnsi(std::string_view AText) { return Codec().Decode(AText); }
}  // namespace zeq
