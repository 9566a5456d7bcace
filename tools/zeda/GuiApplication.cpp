/*
 * Creates the process's QGuiApplication on the first call and keeps an existing one.
 */
#include "tools/zeda/GuiApplication.h"

#include <QGuiApplication>

namespace zedatool {

void EnsureGuiApplication() {
  // Static because Qt refers to argc and argv for as long as the application object lives.
  static int argc = 1;
  static char name[] = "zeda";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace zedatool
