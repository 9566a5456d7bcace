#pragma once
// Ctrl-C or SIGTERM while a long command runs: the handler only sets a flag; the loops that stream
// rows look at it, stop, flush what they wrote and let the database close as usual (exit code 130).

#include <string>
#include <vector>

namespace zedatool {

void InstallInterruptHandler();
bool Interrupted();

// For work that cannot look at the flag (one long call into the engine that writes a new file):
// while a RemovedOnInterrupt lives, an interrupt removes its paths in the order given (files with
// unlink, empty folders with rmdir) and ends the process at once with exit code 130. One at a time.
class RemovedOnInterrupt {
public:
  explicit RemovedOnInterrupt(std::vector<std::string> paths);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;
};

}  // namespace zedatool
