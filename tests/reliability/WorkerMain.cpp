// The reliability tests' worker process, started by the tests with fork and exec:
//   reliability_worker post DATABASE FIRST LAST
//   reliability_worker edit DATABASE SECONDS SEED WORKER
//   reliability_worker read DATABASE SECONDS
// A fresh program rather than a forked copy of the test: the engine and Qt start threads, and a
// child forked from a threaded process may inherit a lock some other thread held.

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Workers.h"

int main(int argc, char** argv) {
  using namespace reliability;
  const auto number = [&](int index) { return static_cast<int32_t>(std::strtol(argv[index], nullptr, 10)); };
  if (argc == 5 && std::strcmp(argv[1], "post") == 0) return RunPostingWorker(argv[2], number(3), number(4));
  if (argc == 6 && std::strcmp(argv[1], "edit") == 0)
    return RunEditingWorker(argv[2], number(3), static_cast<uint32_t>(number(4)), number(5));
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) return RunGridReader(argv[2], number(3));
  std::cerr << "usage: reliability_worker post DATABASE FIRST LAST | edit DATABASE SECONDS SEED WORKER | read DATABASE SECONDS\n";
  return 2;
}
