#pragma once
// File I/O of the text library: the text of an errno value, an owned descriptor, whole
// reads and writes, a file written beside its target and moved over it (the old one to
// the trash unless it holds the same bytes), and the parts
// of a path the batches name their files with ('/' separates folders).
#include <sys/types.h>

#include <string>
#include <string_view>

#include "text/messages.h"

namespace txt {

// The text of a failed file operation: the message (TMsg::kReadFile, kWritePiece...)
// naming path, with the system's reason for err.
std::string FileErrorText(TMsg action, const std::string& path, int err);

// An open file descriptor, closed when it goes.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd();
  TFd(TFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
  TFd& operator=(TFd&& other) noexcept;
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;

  int Get() const { return FFd; }
  bool IsOpen() const { return FFd >= 0; }
  // Closes now: 0, or the errno of a failed close.
  int Close();

 private:
  int FFd = -1;
};

// Opens for reading. Throws TxtError (TMsg::kOpenFile).
TFd OpenForReading(const std::string& path);
// Opens a regular file for reading; not open otherwise, with the reason in why. Pipes
// and devices are refused: a FIFO would block the open, a device may never end.
TFd OpenRegular(const std::string& path, std::string* why = nullptr);

// Reads up to len bytes, fewer only at the end of the file; -1 with errno set.
ssize_t ReadFull(int fd, char* buf, size_t len);
// One read of up to len bytes; 0 at the end. Throws TxtError (TMsg::kReadFile).
size_t ReadSome(const TFd& fd, char* buf, size_t len, const std::string& path);
// Writes all bytes: 0, or the errno of the failure.
int WriteFull(int fd, std::string_view bytes);

// What Commit does with a target that is there: kOverwrite replaces it; kTrash leaves
// it as it is when it holds the same bytes, else moves it to the desktop trash first
// (where no trash can take it, it is kept and Commit throws TxtError naming it).
enum class TOldTarget { kOverwrite, kTrash };

// A file written under a temporary name in the target's folder; Commit moves it over
// the target, whose mode it takes. Without Commit the temporary file is removed and the
// target untouched.
// A target there that the process may not write is refused (TMsg::kWriteFile), as a
// plain write would refuse it. Every failure throws TxtError naming the target and
// the reason.
class TFileReplacer {
 public:
  explicit TFileReplacer(std::string target, TOldTarget old = TOldTarget::kOverwrite);
  ~TFileReplacer();
  TFileReplacer(const TFileReplacer&) = delete;
  TFileReplacer& operator=(const TFileReplacer&) = delete;

  void Write(std::string_view bytes);
  // syncData: flush the data to the disk before the move.
  void Commit(bool syncData = false);

 private:
  [[noreturn]] void Fail(TMsg action, int err);
  void Discard();

  // True when the target is a regular file holding the temporary file's bytes.
  bool TargetHoldsTheSame() const;

  std::string FTarget;
  TOldTarget FOld;
  std::string FTempPath;
  TFd FFd;
};

// The folder of a path with a trailing separator ("" for a bare name).
std::string FolderOfPath(const std::string& path);
// The file name of a path without its folder.
std::string FileNameOfPath(const std::string& path);
// The file name of a path without its folder and its last extension.
std::string BaseNameOfPath(const std::string& path);
// The folder with a trailing separator unless it has one.
std::string WithTrailingSeparator(std::string folder);
// The folder without trailing separators (the root stays "/").
std::string WithoutTrailingSeparator(std::string folder);

}  // namespace txt
