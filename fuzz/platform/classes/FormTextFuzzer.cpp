// Feeds arbitrary text to the stored form description's parser and reader. What parses must print
// and parse back to the same text, and reading it into components (the classes of the classes
// layer's tests: forms, controls, a table, a grid with columns, pictures) must either succeed or
// raise a reading error. Besides the sanitizers' findings it traps when printing is not stable or
// a failed read leaves a component alive.

#include <memory>
#include <string>

#include "TestComponents.h"
#include "platform/classes/Errors.h"
#include "platform/classes/FormParser.h"
#include "platform/classes/FormPrinter.h"
#include "platform/classes/FormReader.h"
#include "platform/rtl/Exceptions.h"

namespace {

void CheckPrinting(const FormObject& tree) {
  std::string printed;
  try {
    printed = PrintFormText(tree);
  } catch (const EWriteError&) {
    return;  // a value that cannot be stored, such as an infinite number
  }
  if (PrintFormText(ParseFormText(printed)) != printed) __builtin_trap();
}

void CheckReading(const std::string& text) {
  try {
    std::unique_ptr<TComponent> root = CreateComponentFromText(text);
  } catch (const Exception&) {
  }
  if (testing_classes::LiveInstances() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (testing_classes::RegisterTestClasses(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  testing_classes::Log().clear();
  try {
    CheckPrinting(ParseFormText(text));
  } catch (const EParserError&) {
    return 0;
  }
  CheckReading(text);
  return 0;
}
