// Saves made to fail as a full disk or a file size limit fails them: each
// runs in a child process, so the limit and the mount end with it.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace faildisk {

// What RunOnFullDisk answers when the process may not mount a file system.
inline constexpr int kNotPermitted = 77;

inline std::string Slurp(const std::filesystem::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::filesystem::path& APath, const std::string& ABytes) {
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << ABytes;
}

// The names in AFolder, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& AFolder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(AFolder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// AChild's answer, run in a child process; -1 when the child did not exit.
inline int InChild(const std::function<int()>& AChild) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 99;
    try {
      code = AChild();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// AChild under a file size limit of ALimit bytes, SIGXFSZ ignored so that a
// write past the limit fails with EFBIG.
inline int UnderFileSizeLimit(rlim_t ALimit, const std::function<int()>& AChild) {
  return InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{ALimit, ALimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 98;
    return AChild();
  });
}

// AChild with a small tmpfs mounted on AFolder (in a mount namespace of the
// child's own), AOld written as AFolder / ATarget, the rest of the file system
// filled by AFolder / "filler". kNotPermitted when no file system may be
// mounted.
inline int OnFullDisk(const std::filesystem::path& AFolder, const std::string& ATarget, const std::string& AOld,
                      const std::function<int()>& AChild) {
  if (::geteuid() != 0) return kNotPermitted;
  return InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", AFolder.c_str(), "tmpfs", 0, "size=256k") != 0)
      return kNotPermitted;
    Put(AFolder / ATarget, AOld);
    if (Slurp(AFolder / ATarget) != AOld) return 97;
    std::FILE* filler = std::fopen((AFolder / "filler").c_str(), "wb");
    if (!filler) return 96;
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(filler);
    if (!full) return 95;
    return AChild();
  });
}

}  // namespace faildisk
