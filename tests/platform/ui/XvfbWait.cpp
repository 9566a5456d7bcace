/*
 * Pumps Qt events in two timed phases that share one clock.
 */
#include "XvfbWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace uitest {

bool WaitUntilShown(QWidget* widget) {
  // windowHandle() is null until the native window exists.
  const auto exposed = [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); };
  QElapsedTimer clock;
  clock.start();
  while (!exposed() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  clock.restart();
  while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::sync();
  // Asked again, so a window hidden during the second phase also gives false.
  return exposed();
}

}  // namespace uitest
