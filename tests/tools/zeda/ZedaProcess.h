#pragma once
// Runs the built zeda program (or another program) as a child process and collects what it wrote
// and its exit code.

#include <functional>
#include <string>
#include <vector>

struct ZedaRun {
  int exitCode = -1;  // 128 + signal number when a signal ended it
  std::string out;
  std::string err;
};

struct RunOptions {
  // Called with the child's id once it started, before any of its output is read (to act on it
  // at a moment the test waits for by other means).
  std::function<void(int pid)> onStart;
  // Called with the child's id each time it wrote more to stdout (to signal it while it runs).
  std::function<void(int pid, const std::string& outSoFar)> onOutput;
  // stderr on a pseudo-terminal instead of a pipe, as when a person runs the program.
  bool stderrOnTerminal = false;
};

ZedaRun RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});
ZedaRun RunZeda(const std::vector<std::string>& args, const RunOptions& options = {});
