/*
 * Forks a child joined to its parent by two pipes, one per direction. Ask writes a line to the
 * first and waits on the second, while the child's serveCommands loop reads the line, runs the
 * callback and writes the result back. A newline is the only message boundary, so neither a
 * command nor an answer may contain one.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr int kAnswerBoundMs = 60000;

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One line from `fd` without its line end; nullopt at the end of input or after `boundMs`.
std::optional<std::string> readLine(int fd, int boundMs) {
  std::string line;
  char c = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, boundMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    // One byte at a time: anything read past the newline would be lost, as no buffer outlives the
    // call.
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

[[noreturn]] void serveCommands(int in, int out, const PeerProcess::Serve& serve) {
  while (std::optional<std::string> command = readLine(in, -1)) {
    std::string answer;
    try {
      answer = serve(*command);
    } catch (const EOleException& e) {
      answer = "error " + std::to_string(e.Number());
    } catch (const std::exception& e) {
      answer = std::string("error ") + e.what();
    }
    if (!writeAll(out, answer + "\n")) break;
  }
  ::_exit(0);
}

}  // namespace

std::optional<PeerUser> NobodyUser() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* user = ::getpwnam("nobody");
  if (!user) return std::nullopt;
  const group* nogroup = ::getgrnam("nogroup");
  return PeerUser{user->pw_uid, nogroup ? nogroup->gr_gid : user->pw_gid};
}

PeerProcess::PeerProcess(Serve serve, std::optional<PeerUser> user) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that ended is an answer of its own ("no answer")
  int toChild[2];
  int fromChild[2];
  // On failure pid_ stays -1, so Ask gives "no answer" and the destructor has nothing to wait for.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  pid_ = ::fork();
  // The child must close its copy of the command pipe's write end, or it would never see end of
  // input.
  if (pid_ == 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    // Groups go first, because after the uid changes the process may no longer change them.
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
                 ::setresuid(user->uid, user->uid, user->uid) != 0))
      ::_exit(1);
    // Never returns, so the child does not run on into the parent's code below.
    serveCommands(toChild[0], fromChild[1], serve);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  toChild_ = toChild[1];
  fromChild_ = fromChild[0];
}

PeerProcess::~PeerProcess() {
  // Close before waiting: the child, blocked reading a command, leaves its loop only at end of
  // input, so waitpid first would hang.
  if (toChild_ >= 0) ::close(toChild_);
  if (fromChild_ >= 0) ::close(fromChild_);
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string PeerProcess::Ask(const std::string& command) {
  if (pid_ <= 0 || !writeAll(toChild_, command + "\n")) return "no answer";
  return readLine(fromChild_, kAnswerBoundMs).value_or("no answer");
}
