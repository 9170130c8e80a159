// The start-up configuration: DES hex decryption and the strict JSON reader.
// Input: the key text up to the first LF, then the body (the whole input is the body
// when there is no LF). The body is decrypted as hex, sent through an encrypt/decrypt
// round trip, and read as the configuration both as ANSI text (the program's path)
// and as UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/ansicodec.h"
#include "text/des.h"
#include "text/txtencoding.h"
#include "text/updateconfig.h"

namespace {

bool IsHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Every string escaped as \uXXXX, so reading the output back tests the escapes too.
void WriteJson(const txt::TJsonValue& v, std::u16string& out) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  auto writeString = [&](const std::u16string& s) {
    out += u'"';
    for (char16_t c : s) {
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
    }
    out += u'"';
  };
  switch (v.Kind) {
    case txt::TJsonValue::jkString: writeString(v.Text); break;
    case txt::TJsonValue::jkArray:
      out += u'[';
      for (size_t i = 0; i < v.Items.size(); ++i) {
        if (i) out += u',';
        WriteJson(v.Items[i], out);
      }
      out += u']';
      break;
    case txt::TJsonValue::jkObject:
      out += u'{';
      for (size_t i = 0; i < v.Members.size(); ++i) {
        if (i) out += u',';
        writeString(v.Members[i].Name);
        out += u':';
        WriteJson(v.Members[i].Value, out);
      }
      out += u'}';
      break;
    default: out += v.Text; break;
  }
}

bool SameJson(const txt::TJsonValue& a, const txt::TJsonValue& b) {
  if (a.Kind != b.Kind || a.Text != b.Text || a.Items.size() != b.Items.size() ||
      a.Members.size() != b.Members.size())
    return false;
  for (size_t i = 0; i < a.Items.size(); ++i)
    if (!SameJson(a.Items[i], b.Items[i])) return false;
  for (size_t i = 0; i < a.Members.size(); ++i)
    if (a.Members[i].Name != b.Members[i].Name || !SameJson(a.Members[i].Value, b.Members[i].Value))
      return false;
  return true;
}

void CheckConfig(std::u16string_view text) {
  txt::TJsonValue root;
  try {
    root = txt::ParseJson(text);
  } catch (const txt::TxtError&) {
    return;
  }
  std::u16string written;
  WriteJson(root, written);
  if (!SameJson(txt::ParseJson(written), root)) std::abort();
  try {
    (void)txt::ReadUpdateConfig(text);
  } catch (const txt::TxtError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lf = input.find('\n');
  const std::string_view key = lf == std::string_view::npos ? std::string_view() : input.substr(0, lf);
  const std::string_view body = lf == std::string_view::npos ? input : input.substr(lf + 1);

  // Decryption of the body as hex text: empty unless all hex; never a zero byte; at
  // most the padded byte count.
  const std::string plain = txt::DesDecryptHex(body, key);
  if ((body.empty() || !IsHex(body)) && !plain.empty()) std::abort();
  if (plain.find('\0') != std::string::npos) std::abort();
  if (plain.size() > ((body.size() + 1) / 2 + 7) / 8 * 8) std::abort();

  // Round trip: upper-case hex of the padded size, decrypting to the body cut before its
  // first zero byte.
  const std::string hex = txt::DesEncryptHex(body, key);
  if (hex.size() != (body.size() + 7) / 8 * 16) std::abort();
  if (!IsHex(hex) || std::any_of(hex.begin(), hex.end(), [](char c) { return c >= 'a'; }))
    std::abort();
  const std::string_view cut = body.substr(0, body.find('\0'));
  if (txt::DesDecryptHex(hex, key) != cut) std::abort();

  CheckConfig(txt::AnsiToUtf16(cut));
  std::u16string utf16;
  if (txt::DecodeUtf8Strict(body, utf16)) CheckConfig(utf16);
  return 0;
}
