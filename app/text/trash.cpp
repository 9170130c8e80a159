#include "text/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "text/fileio.h"

namespace txt {

namespace {

constexpr mode_t kTrashMode = 0700;
constexpr size_t kMaxTrashName = 200;  // room for ".NNNN" and ".trashinfo" within NAME_MAX

// Makes the folder and its missing parents, 0700 each: 0, or the errno of the failure.
int MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), kTrashMode) == 0) continue;
    const int err = errno;
    struct stat st {};
    if (err != EEXIST || ::stat(part.c_str(), &st) != 0) return err;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

// The trash's files/ and info/ made where missing: 0 or an errno.
int MakeTrash(const std::string& trash) {
  // The usual case, a trash already there, costs two stat calls.
  struct stat files {}, info {};
  if (::stat((trash + "/files").c_str(), &files) == 0 && S_ISDIR(files.st_mode) &&
      ::stat((trash + "/info").c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return 0;
  if (const int err = MakeFolders(trash)) return err;
  for (const char* sub : {"/files", "/info"})
    if (const int err = MakeFolders(trash + sub)) return err;
  return 0;
}

std::string PercentEncoded(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return path;
  return WithTrailingSeparator(buf) + path;
}

// The folder above; "/" stays.
std::string Parent(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

// The top folder of the file system that holds folder (device dev).
std::string TopFolder(std::string folder, dev_t dev) {
  while (folder != "/") {
    struct stat st {};
    const std::string up = Parent(folder);
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    folder = up;
  }
  return folder;
}

struct TTrashPlace {
  std::string folder;  // the trash, with files/ and info/
  std::string topdir;  // for a file system's own trash: paths in info are relative to it
};

// The trash for a file of device dev in folder: the home trash on its file system,
// else the file system's own. False with the reason in why.
bool FindTrash(const std::string& folder, dev_t dev, TTrashPlace& place, std::string& why) {
  const std::string home = HomeTrashFolder();
  if (home.empty()) {
    why = MsgText(TMsg::kTrashNoHome);
    return false;
  }
  struct stat st {};
  if (const int err = MakeTrash(home)) {
    why = MsgText(TMsg::kTrashCannotMake, {home, ErrnoText(err)});
    // On the home file system the home trash is the only one.
    std::string known = Parent(home);
    while (::stat(known.c_str(), &st) != 0 && known != "/") known = Parent(known);
    if (st.st_dev == dev) return false;
  } else if (::stat(home.c_str(), &st) == 0 && st.st_dev == dev) {
    place = {home, std::string()};
    return true;
  }
  const std::string top = TopFolder(folder, dev);
  const std::string uid = std::to_string(::getuid());
  const std::string shared = (top == "/" ? std::string() : top) + "/.Trash";
  std::vector<std::string> candidates;
  // A shared .Trash counts only as a folder of its own with the sticky bit.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
    candidates.push_back(shared + "/" + uid);
  candidates.push_back(shared + "-" + uid);
  for (const std::string& trash : candidates) {
    const int err = MakeTrash(trash);
    if (!err && ::stat(trash.c_str(), &st) == 0 && st.st_dev == dev) {
      place = {trash, top};
      return true;
    }
    if (why.empty())
      why = err ? MsgText(TMsg::kTrashNoneOnFileSystemWhy, {trash, ErrnoText(err)})
                : MsgText(TMsg::kTrashNoneOnFileSystem, {trash});
  }
  return false;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  char buf[32] = "";
  if (::localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

// The name in the trash: the file's own, numbered before its extension when taken.
std::string TrashName(std::string name, int attempt) {
  if (name.size() > kMaxTrashName) name.resize(kMaxTrashName);
  if (attempt == 0) return name;
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(attempt + 1);
  return dot == std::string::npos || dot == 0 ? name + number : name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace

std::string HomeTrashFolder() {
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    data = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return std::string();
    data = WithoutTrailingSeparator(home) + "/.local/share";
  }
  data = WithoutTrailingSeparator(data);
  return (data == "/" ? std::string() : data) + "/Trash";
}

bool MoveToTrash(const std::string& path, std::string& why) {
  const std::string abs = WithoutTrailingSeparator(Absolute(path));
  struct stat st {};
  if (::lstat(abs.c_str(), &st) != 0) {
    why = ErrnoText(errno);
    return false;
  }
  TTrashPlace place;
  if (!FindTrash(Parent(abs), st.st_dev, place, why)) return false;
  const std::string recorded =
      place.topdir.empty() ? abs : abs.substr(place.topdir == "/" ? 1 : place.topdir.size() + 1);
  const std::string info = "[Trash Info]\nPath=" + PercentEncoded(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";
  const std::string name = FileNameOfPath(abs);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string candidate = TrashName(name, attempt);
    const std::string infoPath = place.folder + "/info/" + candidate + ".trashinfo";
    const std::string target = place.folder + "/files/" + candidate;
    TFd fd(::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.IsOpen()) {
      if (errno == EEXIST) continue;
      why = MsgText(TMsg::kTrashEntryUnwritable, {ErrnoText(errno)});
      return false;
    }
    struct stat taken {};
    int err = ::lstat(target.c_str(), &taken) == 0 ? EEXIST : 0;
    if (!err) err = WriteFull(fd.Get(), info);
    if (!err) err = fd.Close();
    if (!err && ::rename(abs.c_str(), target.c_str()) != 0) err = errno;
    if (!err) return true;
    fd.Close();
    ::unlink(infoPath.c_str());
    if (err == EEXIST) continue;
    why = ErrnoText(err);
    return false;
  }
  why = MsgText(TMsg::kTrashNameTaken);
  return false;
}

}  // namespace txt
