#pragma once
// Encoding conversion of text files (UTF-8 <-> ANSI) and the file writer it shares
// with dict.txt: written beside the target, moved over it only when complete.
#include <string>
#include <string_view>

namespace txt {

enum class TTextEncoding { Utf8, Ansi };

// A file written under a temporary name in the target's folder; Commit moves it over
// the target. Without Commit the temporary file is removed and the target untouched.
// Every failure throws TxtError naming the target and the reason.
class TFileReplacer {
 public:
  explicit TFileReplacer(std::string target);
  ~TFileReplacer();
  TFileReplacer(const TFileReplacer&) = delete;
  TFileReplacer& operator=(const TFileReplacer&) = delete;

  void Write(std::string_view bytes);
  // syncData: flush the data to the disk before the move.
  void Commit(bool syncData = false);

 private:
  [[noreturn]] void Fail(const char* what, int err);
  void Discard();

  std::string FTarget;
  std::string FTempPath;
  int FFd = -1;
};

// Copies source to dest in the destination encoding: lines decoded with the source
// encoding (a leading UTF-8 byte-order mark is skipped; lines end at CR, LF or CR LF),
// each written followed by CR LF; UTF-8 output begins with the byte-order mark and
// characters the ANSI code page cannot hold become "?". Works in blocks cut at line
// ends. Throws TxtError when the source cannot be read or decoded or dest cannot be
// written; dest is then left as it was.
void ConvertTxtEncoding(const std::string& source, const std::string& dest,
                        TTextEncoding from, TTextEncoding to);

// The folder of a path with a trailing separator ("" for a bare name).
std::string FolderOfPath(const std::string& path);
// The file name of a path without its folder and its last extension.
std::string BaseNameOfPath(const std::string& path);
// folder + base name of source + "_ansi.txt" or "_utf8.txt" (folder used as given).
std::string ConvertedFileName(const std::string& folder, const std::string& source,
                              TTextEncoding to);

}  // namespace txt
