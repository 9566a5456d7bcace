/*
 * Draws a text bar on stderr by rewriting one line after a carriage return, and blanks that line
 * when the object is destroyed. The time of the last drawing limits the redraws, and `drawn_`
 * keeps the final blanking from touching a terminal on which no bar was shown.
 */
#include "tools/zeda/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zedatool {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

bool Progress::isTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// The clock starts at construction, so a stream that ends within the first 100 ms never shows a
// bar.
Progress::Progress(bool active) : active_(active), last_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { clear(); }

void Progress::draw(int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedrawInterval) return;
  last_ = now;
  // Capped so that a count past the total cannot make the padding below negative. With a total of
  // 4096, 2048 rows fill 15 of the 30 cells; a total of zero leaves the bar empty.
  const int64_t shown = total_ > 0 ? std::min(done, total_) : 0;
  const int filled = total_ > 0 ? static_cast<int>(shown * kBarWidth / total_) : 0;
  std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] " + std::to_string(done) + " / " +
                     std::to_string(total_) + " rows";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::clear() {
  if (!drawn_) return;
  std::string blank = "\r" + std::string(kBarWidth + 40, ' ') + "\r";
  std::fwrite(blank.data(), 1, blank.size(), stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace zedatool
