/*
 * Builds the version text from a compile-time setting and lists the files of one folder for a
 * batch. The two jobs share no state; the listing reports a failure as a TxtError made by the file
 * I/O helpers.
 */
#include "text/mpclass.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/fileio.h"
#include "text/txtencoding.h"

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
    // One past the end marks the text as used up, which the guards above test because substr
    // throws beyond the size. For "1.3" at goes 0, 2, 4, and the last two parts become 0.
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

bool ListFolderFiles(const std::string& folder, std::vector<std::string>& list) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Names are gathered apart, so a failure while reading leaves list unchanged.
  std::vector<std::string> names;
  fs::directory_iterator it(fs::path(folder), ec), end;
  if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
  for (; it != end; it.increment(ec)) {
    if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
    std::error_code typeEc;
    const fs::file_type type = it->status(typeEc).type();
    if (type == fs::file_type::directory) continue;  // a folder is never a document
    // A pipe, socket or device would block or never end a read.
    if (type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none) continue;
    names.push_back(it->path().filename().string());
  }
  // A failed increment turns the iterator into the end one, so the loop stops without seeing the
  // error.
  if (ec) throw TxtError(FileErrorText(TMsg::kReadFolder, folder, ec.value()));
  std::sort(names.begin(), names.end());
  // The folder must already end in '/', as the name is simply appended; earlier entries of list
  // stay in front.
  for (const std::string& name : names) list.push_back(folder + name);
  return true;
}

}  // namespace txt
