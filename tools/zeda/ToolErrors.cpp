/*
 * Rethrows a captured exception so that its type picks the subject and wording, then writes the
 * assembled text to stderr in one call.
 */
#include "tools/zeda/ToolErrors.h"

#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace zedatool {

namespace {

void printLine(std::string_view subject, const std::string& text) {
  std::string line = "zeda: ";
  if (!subject.empty()) line.append(subject).append(": ");
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void ReportFailure(std::string_view subject, const std::exception_ptr& failure) {
  try {
    // ToolError derives from std::exception through std::runtime_error, so its handler must stay
    // ahead of the general one or its own subject would be lost.
    std::rethrow_exception(failure);
  } catch (const ToolError& e) {
    printLine(e.Subject(), e.what());
  } catch (const EOleException& e) {
    printLine(subject, "error " + std::to_string(e.Number()) + ": " + e.Description());
  } catch (const std::exception& e) {
    printLine(subject, e.what());
  } catch (...) {
    printLine(subject, "unknown failure");
  }
}

}  // namespace zedatool
