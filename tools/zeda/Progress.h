#pragma once
// A progress bar on stderr for long streams, drawn only when stderr is a terminal (never into a
// file or a pipe). Redrawn at most ten times a second; the line is cleared at the end.

#include <chrono>
#include <cstdint>

namespace zedatool {

class Progress {
public:
  // `total` is asked only when the bar is drawn at all.
  template <class Total>
  explicit Progress(Total&& total) : Progress(isTerminal()) {
    if (active_) total_ = total();
  }
  ~Progress();

  void Step(int64_t done) {
    if (active_ && (done & 0x3FF) == 0) draw(done);
  }

private:
  explicit Progress(bool active);
  static bool isTerminal();
  void draw(int64_t done);
  void clear();

  int64_t total_ = 0;
  bool active_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace zedatool
