#include "text/mpclass.h"

namespace txt {

std::u16string FourPartVersion(std::string_view version) {
  std::u16string out;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) out += u'.';
    const size_t dot = at <= version.size() ? version.find('.', at) : std::string_view::npos;
    const std::string_view number =
        at <= version.size() ? version.substr(at, dot == std::string_view::npos ? dot : dot - at)
                             : std::string_view{};
    if (number.empty()) out += u'0';
    for (char c : number) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    at = dot == std::string_view::npos ? version.size() + 1 : dot + 1;
  }
  return out;
}

std::u16string GetFileVersionStr() {
#ifdef TXT_FILE_VERSION
  return FourPartVersion(TXT_FILE_VERSION);
#else
  return FourPartVersion("");
#endif
}

}  // namespace txt
