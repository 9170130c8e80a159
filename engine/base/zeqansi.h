// The system's ANSI code page as the engine sees it: a codec the
// application installs (ISO 8859-1 until it does).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zeq {
// The system's ANSI code page: UTF-16 to bytes and back. The default is
// ISO 8859-1 (characters it cannot hold become "?"); the application
// installs the configured code page.
struct TAnsiCodec {
  std::function<std::string(std::u16string_view)> Encode;
  std::function<std::u16string(std::string_view)> Decode;
};
// An empty codec (either function unset) restores the default.
void SetAnsiCodec(TAnsiCodec ACodec);
std::string ToAnsi(std::u16string_view AText);
std::u16string FromAnsi(std::string_view AText);
}  // namespace zeq
