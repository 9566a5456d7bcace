#include "platform/ui/QtPlatform.h"

#include <QApplication>
#include <cstdlib>

namespace ui {

bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool HeadlessPlatform() {
  EnsureQt();
  QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

void EnsureQt(int* argc, char** argv) {
  if (QCoreApplication::instance()) return;
  if (!DisplayAvailable() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static int defaultArgc = 1;
  static char programName[] = "zeda";
  static char* defaultArgv[] = {programName, nullptr};
  if (!argc || !argv) {
    argc = &defaultArgc;
    argv = defaultArgv;
  }
  // Deliberately never deleted: widgets of forms that outlive main (globals, leaked test
  // objects) must not meet a destroyed application, and the process ends right after anyway.
  new QApplication(*argc, argv);
}

}  // namespace ui
