#pragma once

namespace zedatool::exitcode {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;       // the engine or a converter refused: message on stderr
inline constexpr int kUsage = 2;         // bad command line: the usage on stderr
inline constexpr int kInterrupted = 130; // Ctrl-C: output flushed, database closed
inline constexpr int kOutputClosed = 141; // the reader of our output went away (as SIGPIPE would end us)

}  // namespace zedatool::exitcode
