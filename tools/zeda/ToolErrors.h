#pragma once
// The tool's own failures and the one place that turns any failure into its stderr line.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace zedatool {

// A command line the subcommand cannot run: the message, then its usage; exit code 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failure the tool itself detects (a file it refuses, a table that is missing): exit code 1.
// `subject` is the file or name the message is about.
class ToolError : public std::runtime_error {
public:
  ToolError(std::string subject, const std::string& message) : std::runtime_error(message), subject_(std::move(subject)) {}
  const std::string& Subject() const { return subject_; }

private:
  std::string subject_;
};

// An engine error about `subject` rather than the command's first argument (copy's DEST, the
// database a sample writes): "error NUMBER: DESCRIPTION", then `advice` when one is given.
ToolError EngineErrorAbout(std::string subject, const EOleException& error, const std::string& advice = {});

// The engine's 3204 for a new database at `path`, followed by what stands there and the way out:
// a directory is called one, anything else is left as it is and is to be removed or another name
// given.
ToolError ExistingPathError(const std::string& path, const EOleException& error);

// Writes "zeda: SUBJECT: ..." on stderr for the exception being handled: DAO's errors as
// "error NUMBER: DESCRIPTION", everything else with its message. `subject` names the file the
// subcommand works on; a ToolError names its own.
void ReportFailure(std::string_view subject, const std::exception_ptr& failure);

}  // namespace zedatool
