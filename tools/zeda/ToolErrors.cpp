/*
 * Words failures for the user and writes them to stderr as one line each. The two builders turn an
 * engine error into a ToolError carrying its own subject, which ReportFailure later prefers to the
 * one it is given.
 */
#include "tools/zeda/ToolErrors.h"

#include <cstdio>
#include <filesystem>

namespace zedatool {

namespace {

constexpr const char* kIsADirectory = "It is a directory, not a database: give the path of a new file.";
constexpr const char* kLeftAsItIs = "It is left as it is: remove it first, or give another name.";

std::string engineErrorText(const EOleException& error) {
  return "error " + std::to_string(error.Number()) + ": " + error.Description();
}

void printLine(std::string_view subject, const std::string& text) {
  std::string line = "zeda: ";
  if (!subject.empty()) line.append(subject).append(": ");
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

ToolError EngineErrorAbout(std::string subject, const EOleException& error, const std::string& advice) {
  return ToolError(std::move(subject), engineErrorText(error) + (advice.empty() ? "" : " " + advice));
}

ToolError ExistingPathError(const std::string& path, const EOleException& error) {
  std::error_code ignored;
  // With the error_code overload a failed lookup counts as "not a directory" instead of throwing.
  // Links are followed, so a link to a directory gets the directory advice.
  return EngineErrorAbout(path, error, std::filesystem::is_directory(path, ignored) ? kIsADirectory : kLeftAsItIs);
}

void ReportFailure(std::string_view subject, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ToolError& e) {
    // Must come before the std::exception handler, which would also match a ToolError and lose its
    // subject.
    printLine(e.Subject(), e.what());
  } catch (const EOleException& e) {
    printLine(subject, engineErrorText(e));
  } catch (const std::exception& e) {
    printLine(subject, e.what());
  } catch (...) {
    printLine(subject, "unknown failure");
  }
}

}  // namespace zedatool
