/*
 * Starts the worker program with its standard output on a pipe and gathers what it writes as whole
 * lines. The owner calls Pump until it returns false, then Wait for the exit status, with Kill
 * before that if the worker must stop early. The end of output and the reaping are tracked apart,
 * because a closed pipe does not mean the process was waited for.
 */
#include "WorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace reliability {

WorkerProcess::WorkerProcess(const std::vector<std::string>& arguments) {
  // Made before the fork: the child only calls what is safe between fork and exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ZEDA_RELIABILITY_WORKER));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  // Both ends close on exec; dup2 clears that flag on its copy, so the worker keeps the pipe only
  // as standard output.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::execv(ZEDA_RELIABILITY_WORKER, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

WorkerProcess::~WorkerProcess() {
  if (!reaped_) {
    Kill();
    Wait();
  }
  ::close(output_);
}

bool WorkerProcess::Pump(int timeoutMs) {
  if (ended_) return false;
  pollfd request{output_, POLLIN, 0};
  if (::poll(&request, 1, timeoutMs) <= 0) return true;
  char chunk[4096];
  const ssize_t size = ::read(output_, chunk, sizeof chunk);
  if (size <= 0) {
    ended_ = true;
    return false;
  }
  partial_.append(chunk, static_cast<size_t>(size));
  // A chunk may stop inside a line: "edited 3\nedi" yields "edited 3" and keeps "edi" for the next
  // read.
  for (size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return true;
}

void WorkerProcess::Kill() {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (!reaped_) ::kill(pid_, SIGKILL);
}

int WorkerProcess::Wait() {
  if (!reaped_) {
    ::waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
  return status_;
}

}  // namespace reliability
