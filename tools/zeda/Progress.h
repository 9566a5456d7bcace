#pragma once
// A progress bar on stderr for long streams, drawn only when stderr is a terminal (never into a
// file or a pipe). Redrawn at most ten times a second; the line is cleared at the end.

#include <chrono>
#include <cstdint>

namespace zedatool {

class Progress {
public:
  explicit Progress(int64_t total);
  ~Progress();

  void Step(int64_t done) {
    if (active_ && (done & 0x3FF) == 0) draw(done);
  }

private:
  void draw(int64_t done);
  void clear();

  int64_t total_;
  bool active_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace zedatool
