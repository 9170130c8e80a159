#pragma once
// The ANSI code page (a setting, default CP936) through iconv.
#include <functional>
#include <string>
#include <string_view>

namespace txt {

inline constexpr const char* kDefaultCodePage = "CP936";

void SetAnsiCodePage(const std::string& codePage);  // e.g. "CP936"
const std::string& AnsiCodePage();
// True when iconv has the code page both ways and it keeps ASCII as it is.
bool IsUsableCodePage(const std::string& codePage);

// Bytes in the ANSI code page to UTF-16. Throws TxtError if iconv cannot open the code page.
std::u16string AnsiToUtf16(std::string_view bytes);
// True when every byte sequence is a character of the ANSI code page.
bool IsAnsiText(std::string_view bytes);
// The same text handed to sink in pieces, so it is never held whole.
void AnsiToUtf16Pieces(std::string_view bytes, const std::function<void(std::u16string_view)>& sink);
// UTF-16 to the ANSI code page; characters it cannot hold become "?".
std::string Utf16ToAnsi(std::u16string_view text);

}  // namespace txt
