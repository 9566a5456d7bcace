/*
 * Turns SIGINT and SIGTERM into a flag that long loops poll; nothing resets it, so every later
 * check also sees the interrupt.
 */
#include "tools/zeda/Interrupt.h"

#include <signal.h>

namespace zedatool {

namespace {

// The type a signal handler may write portably; volatile makes each poll read it afresh.
volatile sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted != 0; }

}  // namespace zedatool
