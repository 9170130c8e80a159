#pragma once
// Failure injection for file writes: while it lives, writing a file past the given
// size fails with EFBIG (also for root, unlike a read-only folder).
#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    FOk = getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
    rlimit small = FSaved;
    small.rlim_cur = bytes;
    FOk = FOk && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FSaved); }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Ok() const { return FOk; }

 private:
  rlimit FSaved{};
  bool FOk = false;
};
