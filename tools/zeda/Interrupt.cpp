#include "tools/zeda/Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "tools/zeda/ExitCodes.h"

namespace zedatool {

namespace {

// The type a signal handler may write portably; volatile makes each poll read it afresh.
volatile sig_atomic_t interrupted = 0;

// The paths a RemovedOnInterrupt names. Written only while `removalArmed` is false, and never
// freed while the process runs, so the handler (which may run on any thread) reads stable text.
std::vector<std::string>& pathsToRemove() {
  static auto* paths = new std::vector<std::string>();
  return *paths;
}
std::atomic<bool> removalArmed{false};

// Only async-signal-safe calls: unlink, rmdir, _exit.
void onInterrupt(int) {
  interrupted = 1;
  if (!removalArmed.load()) return;
  for (const std::string& path : pathsToRemove())
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
  ::_exit(exitcode::kInterrupted);
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted != 0; }

RemovedOnInterrupt::RemovedOnInterrupt(std::vector<std::string> paths) {
  pathsToRemove() = std::move(paths);
  InstallInterruptHandler();
  removalArmed.store(true);
  if (Interrupted()) onInterrupt(SIGINT);
}

RemovedOnInterrupt::~RemovedOnInterrupt() { removalArmed.store(false); }

}  // namespace zedatool
