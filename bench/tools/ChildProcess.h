#pragma once
// A whole program run as a child of a benchmark, with its output on /dev/null: its wall-clock time
// from start to exit, its CPU time, and its peak resident memory.
//
// The peak is the child's own: the kernel's ru_maxrss of a child counts the memory of the process
// that started it as well (the high-water mark of the address space it replaced at exec, here the
// benchmark with its engine loaded), which would lift a small program's figure by several MiB. So
// the child is traced, stopped as it exits, and its VmHWM read from /proc while its memory is still
// there; ru_maxrss is the fallback where tracing is refused.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

struct ChildUsage {
  bool ok = false;  // exited with 0
  long peakKiB = 0;
  double cpuSeconds = 0;  // user + system
  double wallSeconds = 0;
};

namespace childprocess {

// The "VmHWM:" line of /proc/PID/status, in KiB; 0 when it cannot be read.
inline long ReadPeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace childprocess

inline ChildUsage RunToDevNull(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  long peakFromProc = 0;
  bool traced = false;
  int status = 0;
  rusage usage{};
  // The first stop is at exec; after it the child is stopped once more as it exits. Other
  // signals it receives are passed on.
  while (::wait4(pid, &status, 0, &usage) == pid && WIFSTOPPED(status)) {
    int pass = 0;
    if (!traced && WSTOPSIG(status) == SIGTRAP) {
      traced = ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) == 0;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peakFromProc = childprocess::ReadPeakKiB(pid);
    } else {
      pass = WSTOPSIG(status);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, peakFromProc > 0 ? peakFromProc : usage.ru_maxrss,
          seconds(usage.ru_utime) + seconds(usage.ru_stime), wall.count()};
}
