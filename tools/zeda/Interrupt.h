#pragma once
// Ctrl-C while a long command runs: the handler only sets a flag; the loops that stream rows look
// at it, stop, flush what they wrote and let the database close as usual (exit code 130).

namespace zedatool {

void InstallInterruptHandler();
bool Interrupted();

}  // namespace zedatool
