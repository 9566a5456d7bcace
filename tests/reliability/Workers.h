#pragma once
// The worker processes' jobs; each returns the process's exit code.

#include <cstdint>
#include <string>

namespace reliability {

int RunPostingWorker(const std::string& databasePath, int32_t first, int32_t last);
int RunEditingWorker(const std::string& databasePath, int seconds, uint32_t seed, int32_t workerNumber);
int RunGridReader(const std::string& databasePath, int seconds);

}  // namespace reliability
