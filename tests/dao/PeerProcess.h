#pragma once
// Another process that a test drives step by step: a forked child that answers each command line
// with one line, running as this user or, when the test runs as root, as another. The answers are
// the synchronisation: a test waits for a step to be done, never for a time.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

struct PeerUser {
  uid_t uid;
  gid_t gid;
};

// The account "nobody" and its group; empty when this system has none or this process may not
// become another user (it is not root).
std::optional<PeerUser> NobodyUser();

class PeerProcess {
public:
  // `serve` runs in the child for each command and returns its answer (one line); an exception
  // it raises is answered as "error " and its text, or its DAO number for an engine error.
  using Serve = std::function<std::string(const std::string& command)>;
  explicit PeerProcess(Serve serve, std::optional<PeerUser> user = std::nullopt);
  ~PeerProcess();  // ends the child (its stdin closes) and waits for it
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Sends `command` and returns the answer; "no answer" when the child ended or gave none within
  // a bound far beyond what a step takes.
  std::string Ask(const std::string& command);

private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};
