#pragma once
// Encoding conversion of text files (UTF-8 <-> ANSI).
#include <string>
#include <string_view>

#include "text/fileio.h"

namespace txt {

enum class TTextEncoding { Utf8, Ansi };

// Copies source to dest in the destination encoding: lines decoded with the source
// encoding (a leading UTF-8 byte-order mark is skipped; lines end at CR, LF or CR LF),
// each written followed by CR LF; UTF-8 output begins with the byte-order mark and
// characters the ANSI code page cannot hold become "?". Works in blocks cut at line
// ends. An existing dest is left as it is when it holds the same bytes, else moved to
// the trash before the copy takes its place. Throws TxtError when the source cannot be
// read or decoded, dest cannot be written or no trash can take the old dest; dest is
// then left as it was.
void ConvertTxtEncoding(const std::string& source, const std::string& dest,
                        TTextEncoding from, TTextEncoding to);

// folder + base name of source + "_ansi.txt" or "_utf8.txt" (folder used as given).
std::string ConvertedFileName(const std::string& folder, const std::string& source,
                              TTextEncoding to);

}  // namespace txt
