#include "base/zeqreplacingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

void zeq::RaiseStorageError(const std::string& ADetail) { throw zeq::EStorageError(ADetail); }

namespace {

constexpr size_t kBuffer = size_t(1) << 20;

std::string Reason(int AErrno) { return std::strerror(AErrno); }

}  // namespace

TZEQReplacingFile::TZEQReplacingFile(const std::filesystem::path& ATarget) : FTarget(ATarget) {
  std::error_code ec;
  if (std::filesystem::is_symlink(FTarget, ec)) {
    std::filesystem::path real = std::filesystem::canonical(FTarget, ec);
    if (ec) zeq::RaiseStorageError("file " + ATarget.native() + ": " + ec.message());
    FTarget = std::move(real);
  }
  struct stat st {};
  const bool exists = ::stat(FTarget.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) zeq::RaiseStorageError("file " + FTarget.native() + ": " + Reason(errno));
  if (exists && !S_ISREG(st.st_mode))
    zeq::RaiseStorageError("file " + FTarget.native() + ": " +
                           (S_ISDIR(st.st_mode) ? Reason(EISDIR) : std::string("not a regular file")));
  // A target the process may not write is refused, as a plain write would
  // refuse it (with the effective ids: root may write any file).
  if (exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
    zeq::RaiseStorageError("file " + FTarget.native() + ": " + Reason(errno));
  // A name of its own in the target's folder, so the rename never crosses a
  // file system; the target's name cut so the new one stays within a file
  // name's 255 bytes. Over an existing target only the owner may read it
  // until it has the target's owner and mode.
  static std::atomic<unsigned> counter{0};
  // The name is made from the target's bytes, not by path::replace_filename,
  // which frees what it did not own when an allocation in it fails; it is
  // whole before the file is made, so nothing after the open can fail.
  const std::string& whole = FTarget.native();
  const size_t slash = whole.rfind('/');
  const size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = whole.substr(0, from), base = whole.substr(from, 200);
  for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
    std::filesystem::path temp(folder + "." + base + "." + std::to_string(::getpid()) + "." +
                               std::to_string(++counter) + ".tmp");
    FFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (FFd >= 0) FTemp = std::move(temp);
    else if (errno != EEXIST) zeq::RaiseStorageError("file " + FTarget.native() + ": " + Reason(errno));
  }
  if (FFd < 0) zeq::RaiseStorageError("file " + FTarget.native() + ": no free name beside it");
  if (!exists) return;
  // The owner where the process may change it, else the group alone where
  // the process is in it; then the mode, which a change of owner may clear
  // the set-user and set-group bits of.
  if (::fchown(FFd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM && errno != EINVAL) Fail("file", errno);
    if (::fchown(FFd, uid_t(-1), st.st_gid) != 0 && errno != EPERM && errno != EINVAL) Fail("file", errno);
  }
  if (::fchmod(FFd, st.st_mode & 07777) != 0) Fail("file", errno);
}

TZEQReplacingFile::~TZEQReplacingFile() { Discard(); }

void TZEQReplacingFile::Discard() noexcept {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FTemp.clear();
}

void TZEQReplacingFile::Fail(const std::string& AStep, int AErrno) {
  Discard();
  zeq::RaiseStorageError(AStep + " " + FTarget.native() + ": " + Reason(AErrno));
}

void TZEQReplacingFile::WriteOut(const char* AData, size_t ACount) {
  while (ACount > 0) {
    const ssize_t n = ::write(FFd, AData, ACount);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write of", n < 0 ? errno : EIO);
    AData += n;
    ACount -= size_t(n);
    FOut += uint64_t(n);
  }
}

bool TZEQReplacingFile::Unwrite(uint64_t ACount) {
  if (FFd < 0 || ACount > FOut + FBuffer.size()) return false;
  if (ACount <= FBuffer.size()) {
    FBuffer.resize(FBuffer.size() - size_t(ACount));
    return true;
  }
  FOut -= ACount - FBuffer.size();
  FBuffer.clear();
  // Called where an entry is abandoned, on an error path: a file that cannot
  // be cut back is given up, not raised over the error in hand.
  if (::ftruncate(FFd, off_t(FOut)) != 0 || ::lseek(FFd, off_t(FOut), SEEK_SET) < 0) {
    Discard();
    return false;
  }
  return true;
}

void TZEQReplacingFile::Write(const char* AData, size_t ACount) {
  if (FFd < 0) zeq::RaiseStorageError("write of " + FTarget.native() + ": file is closed");
  if (FBuffer.size() + ACount <= kBuffer) {
    FBuffer.append(AData, ACount);
    return;
  }
  WriteOut(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
  if (ACount >= kBuffer) WriteOut(AData, ACount);
  else FBuffer.append(AData, ACount);
}

void TZEQReplacingFile::Commit() {
  if (FFd < 0) zeq::RaiseStorageError("write of " + FTarget.native() + ": file is closed");
  WriteOut(FBuffer.data(), FBuffer.size());
  FBuffer = std::string();
  if (::fsync(FFd) != 0) Fail("sync of", errno);
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) Fail("write of", errno);
  // The folder is opened first: once the rename is done nothing may fail,
  // or a save that replaced its target would say it did not.
  const std::filesystem::path folder = FTarget.has_parent_path() ? FTarget.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
    const int reason = errno;
    if (dir >= 0) ::close(dir);
    Fail("rename of", reason);
  }
  FTemp.clear();
  // Syncing the folder keeps the rename through a crash.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void zeq::ReplaceFile(const std::filesystem::path& ATarget, std::string_view ABytes) {
  TZEQReplacingFile file(ATarget);
  file.Write(ABytes);
  file.Commit();
}
