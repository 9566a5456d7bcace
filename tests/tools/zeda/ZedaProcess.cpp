/*
 * Runs a program as a child process and collects its stdout and stderr separately, along with its
 * exit code. RunProgram spawns the child with its outputs redirected into two channels, then polls
 * both until each has ended, and only then waits for the exit status. Reading both together keeps
 * the child from blocking on a full channel while the other is being read.
 */
#include "ZedaProcess.h"

#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  // Leaves both ends at -1 for openpty to fill in; the default constructor would open a pipe.
  explicit Pipe(std::nullptr_t) {}
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    read = fds[0];
    write = fds[1];
  }
};

// The stderr end: a pipe, or a pseudo-terminal whose child side the program gets.
Pipe errorChannel(bool terminal) {
  if (!terminal) return Pipe();
  Pipe channel(nullptr);
  if (::openpty(&channel.read, &channel.write, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  return channel;
}

// False once the descriptor reached its end (a terminal whose other side closed reads EIO).
bool drain(int fd, std::string& into) {
  char buffer[65536];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  return n > 0;
}

}  // namespace

ZedaRun RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  Pipe out;
  Pipe err = errorChannel(options.stderrOnTerminal);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out.read);
  posix_spawn_file_actions_addclose(&actions, err.read);
  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Takes pointers into argvText, which must therefore be complete and stay unchanged until the
  // spawn.
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out.write);
  ::close(err.write);
  // posix_spawn returns its error number directly. The parent's write ends are closed by now; held
  // open, they would keep the reads below from reaching the end.
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  if (options.onStart) options.onStart(pid);

  ZedaRun run;
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    ::poll(fds, 2, -1);
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      std::string& into = fd.fd == out.read ? run.out : run.err;
      const bool isOut = fd.fd == out.read;
      if (!drain(fd.fd, into)) {
        ::close(fd.fd);
        // poll skips negative descriptors, so the finished channel stays in the array unused.
        fd.fd = -1;
        --open;
      } else if (isOut && options.onOutput) {
        // Passes all of stdout so far, not just the new piece.
        options.onOutput(pid, run.out);
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gets the shell's form of exit code: SIGINT is 2, so 130.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ZedaRun RunZeda(const std::vector<std::string>& args, const RunOptions& options) {
  return RunProgram(ZEDA_TOOL_PATH, args, options);
}
