#pragma once
// The tool's own failures and the one place that turns any failure into its stderr line.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Writes "zeda: SUBJECT: ..." on stderr for the exception being handled: DAO's errors as
// "error NUMBER: DESCRIPTION", everything else with its message. `subject` names the file the
// subcommand works on; a ToolError names its own.
void ReportFailure(std::string_view subject, const std::exception_ptr& failure);

}  // namespace zedatool
