#pragma once
// uMPClass: the program file's own version and the folder listing of the Word batch.
#include <string>
#include <string_view>
#include <vector>

namespace txt {

// The file version as four decimal numbers joined by "." (compiled in from the project
// version); "0.0.0.0" for a build without one.
std::u16string GetFileVersionStr();

// A compiled-in version text in the four-number form: an empty or missing number is 0
// (a project version of "1.3" with empty patch and tweak gives "1.3.0.0"); numbers past
// the fourth are dropped.
std::u16string FourPartVersion(std::string_view version);

// Adds folder + name for each entry of the folder that is not a directory, pipe,
// socket or device (links followed), sorted by name (bytes); not recursive. Always
// true. Throws TxtError when the folder cannot be read.
bool ListFolderFiles(const std::string& folder, std::vector<std::string>& list);

}  // namespace txt
