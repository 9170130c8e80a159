// Peak resident size of work run in a forked child of its own, so one
// measure never counts another's heap.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace benchpeak {

// What a child reports of its work: the heap still in use at its end (the
// loaded model), the work's time and whether it raised; then the
// processor time the child used (its own measure, not the machine's load).
struct TChildReport {
  double HeldMb = -1, Ms = 0, Refused = 0, CpuMs = 0;
};

// Peak resident size in MB of a child that runs AWork (which gives the heap
// in use at its end); the child's report comes over a pipe.
inline double ChildPeakMb(const std::function<double()>& AWork, TChildReport* AReport = nullptr) {
  using Clock = std::chrono::steady_clock;
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    TChildReport report;
    const auto t0 = Clock::now();
    try {
      report.HeldMb = AWork();
    } catch (...) {
      report.Refused = 1;
    }
    report.Ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    (void)!write(fds[1], &report, sizeof report);
    _exit(0);
  }
  close(fds[1]);
  TChildReport report;
  if (read(fds[0], &report, sizeof report) != sizeof report) report = TChildReport();
  close(fds[0]);
  if (AReport) *AReport = report;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto ms = [](const timeval& ATime) { return double(ATime.tv_sec) * 1000.0 + double(ATime.tv_usec) / 1000.0; };
  if (AReport) AReport->CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace benchpeak
