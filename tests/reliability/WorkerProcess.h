#pragma once
// A reliability worker started as its own program, its standard output read line by line
// through a pipe.

#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability {

class WorkerProcess {
public:
  explicit WorkerProcess(const std::vector<std::string>& arguments);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Reads what the worker wrote within timeoutMs into Lines(); false once its output has ended.
  bool Pump(int timeoutMs);
  const std::vector<std::string>& Lines() const { return lines_; }
  bool OutputEnded() const { return ended_; }

  void Kill();
  // Reaps the worker (once its output has ended it cannot take long) and returns its wait status.
  int Wait();

private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ended_ = false;
  bool reaped_ = false;
  int status_ = 0;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace reliability
