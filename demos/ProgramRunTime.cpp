/*
 * Runs a program body and turns whatever exception escapes it into an error box and a failing exit
 * code. The report joins the exception's dynamic class, the executable's file name and the
 * message.
 */
#include "demos/ProgramRunTime.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/os/MessageBox.h"

namespace {

std::string className(const std::type_info& type) {
  int status = 0;
  // The demangled name comes from malloc, hence free as the deleter; if demangling fails, the
  // mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

std::string moduleName() {
  // With an error_code the failed read of the link does not throw, so a neutral wording can stand
  // in.
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string("the program") : program.filename().string();
}

// "Exception EOleException in module ZedaDBImageDemoProject:" and the message on the next line.
std::string describe(const std::exception_ptr& error) {
  const std::string where = " in module " + moduleName() + ":\n";
  try {
    // An exception_ptr gives no access to its object, so it is thrown again to be caught by type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return "Exception " + className(typeid(e)) + where + e.what();
  } catch (...) {
    return "Exception of unknown type" + where;
  }
}

}  // namespace

int RunProgram(const std::function<void()>& program) {
  try {
    program();
    return EXIT_SUCCESS;
  } catch (...) {
    os::MessageBox(describe(std::current_exception()), "Error", os::MB_OK | os::MB_ICONERROR);
    return EXIT_FAILURE;
  }
}
