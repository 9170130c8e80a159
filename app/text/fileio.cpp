/*
 * Wraps POSIX descriptors so that a failure comes out as an errno value or as a TxtError with a
 * readable reason, and replaces files by a rename. A TFileReplacer creates a temporary file beside
 * the target, takes the Write calls and then one Commit, which moves the file into place. What is
 * left to clean up is held in two members, an open FFd and a non-empty FTempPath; Discard clears
 * both and serves Fail, the destructor and a Commit that finds nothing to replace.
 */
#include "fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "trash.h"
#include "txtencoding.h"

namespace txt {

std::string FileErrorText(TMsg action, const std::string& path, int err) {
  return MsgText(action, {path, ErrnoText(err)});
}

TFd::~TFd() { Close(); }

TFd& TFd::operator=(TFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and leave the object empty.
  if (this != &other) {
    Close();
    FFd = other.FFd;
    other.FFd = -1;
  }
  return *this;
}

int TFd::Close() {
  if (FFd < 0) return 0;
  const int fd = FFd;
  // The number is given up before the close, so a failed close is not repeated: the system may
  // already have handed the same number to another open.
  FFd = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

TFd OpenForReading(const std::string& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) throw TxtError(FileErrorText(TMsg::kOpenFile, path, errno));
  return fd;
}

TFd OpenRegular(const std::string& path, std::string* why) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.IsOpen()) {
    if (why) *why = ErrnoText(errno);
    return fd;
  }
  struct stat st {};
  // The open descriptor is examined, not the path, so the type belongs to the file that will be
  // read even if the name changes hands meanwhile.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = MsgText(S_ISDIR(st.st_mode) ? TMsg::kIsAFolder : TMsg::kNotARegularFile);
    return TFd();
  }
  return fd;
}

ssize_t ReadFull(int fd, char* buf, size_t len) {
  size_t got = 0;
  while (got < len) {
    const ssize_t r = ::read(fd, buf + got, len - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      // An error after some bytes still gives -1; the count read so far is not reported.
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

size_t ReadSome(const TFd& fd, char* buf, size_t len, const std::string& path) {
  for (;;) {
    const ssize_t r = ::read(fd.Get(), buf, len);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) throw TxtError(FileErrorText(TMsg::kReadFile, path, errno));
  }
}

int WriteFull(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing becomes EIO, since repeating it could loop forever.
    if (put <= 0) return put < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

TFileReplacer::TFileReplacer(std::string target, TOldTarget old) : FTarget(std::move(target)), FOld(old) {
  // A target the process may not write is refused, as a plain write would refuse
  // it (with the effective ids: root may write any file).
  if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    throw TxtError(FileErrorText(TMsg::kWriteFile, FTarget, errno));
  // Over an existing file the new one takes its mode; until then only the owner
  // may read it.
  struct stat st {};
  const bool keepMode = ::stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  static std::atomic<unsigned> counter{0};
  // A rename works only within one file system, hence the target's own folder.
  const std::string folder = FolderOfPath(FTarget);
  for (int attempt = 0; !FFd.IsOpen(); ++attempt) {
    FTempPath = folder + ".txttool-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    FFd = TFd(::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : 0666));
    // O_EXCL refuses a name already in use; the next counter value is then tried, for at most 101
    // names.
    if (!FFd.IsOpen() && (errno != EEXIST || attempt == 100)) {
      const int err = errno;
      // The path is forgotten first, or Discard would unlink a file this object did not create.
      FTempPath.clear();
      Fail(TMsg::kCreateFile, err);
    }
  }
  // The umask does not apply to fchmod, so the old mode is carried over unreduced.
  if (keepMode && ::fchmod(FFd.Get(), st.st_mode & 07777) != 0) Fail(TMsg::kCreateFile, errno);
}

TFileReplacer::~TFileReplacer() { Discard(); }

void TFileReplacer::Discard() {
  FFd.Close();
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempPath.clear();
}

// Cleans up before throwing because the destructor does not run when the constructor throws, and
// the temporary file would stay behind.
void TFileReplacer::Fail(TMsg action, int err) {
  Discard();
  throw TxtError(FileErrorText(action, FTarget, err));
}

void TFileReplacer::Write(std::string_view bytes) {
  if (const int err = WriteFull(FFd.Get(), bytes)) Fail(TMsg::kWriteFile, err);
}

void TFileReplacer::Commit(bool syncData) {
  if (syncData && ::fdatasync(FFd.Get()) != 0) Fail(TMsg::kWriteFile, errno);
  // Some file systems report a failed write only at the close, so its result is checked before the
  // target is touched.
  if (const int err = FFd.Close()) Fail(TMsg::kWriteFile, err);
  struct stat st {};
  // lstat looks at a link itself, so even a dangling link counts as an old target.
  if (FOld == TOldTarget::kTrash && ::lstat(FTarget.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail(TMsg::kReplaceFile, EISDIR);  // a folder is never taken for an old output
    if (TargetHoldsTheSame()) return Discard();
    std::string why;
    if (!MoveToTrash(FTarget, why)) {
      Discard();
      throw TxtError(MsgText(TMsg::kOldFileKept, {FTarget, why}));
    }
  }
  if (::rename(FTempPath.c_str(), FTarget.c_str()) != 0) Fail(TMsg::kReplaceFile, errno);
  FTempPath.clear();
}

bool TFileReplacer::TargetHoldsTheSame() const {
  const TFd old = OpenRegular(FTarget);
  const TFd fresh = OpenRegular(FTempPath);
  struct stat a {}, b {};
  if (!old.IsOpen() || !fresh.IsOpen() || ::fstat(old.Get(), &a) != 0 || ::fstat(fresh.Get(), &b) != 0 ||
      a.st_size != b.st_size)
    return false;
  constexpr size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> x(new char[kBlock]), y(new char[kBlock]);
  for (;;) {
    const ssize_t r = ReadFull(old.Get(), x.get(), kBlock);
    if (r < 0 || ReadFull(fresh.Get(), y.get(), kBlock) != r || std::memcmp(x.get(), y.get(), size_t(r)) != 0)
      return false;
    // A short block means the end of both files. Two equal files of 65536 bytes match in the first
    // round, both give 0 bytes in the second, and the result is true.
    if (static_cast<size_t>(r) < kBlock) return true;
  }
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BaseNameOfPath(const std::string& path) {
  // With the folder cut off first, a dot in it is not taken for an extension: "v1.2/notes" gives
  // "notes".
  std::string name = FileNameOfPath(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace txt
