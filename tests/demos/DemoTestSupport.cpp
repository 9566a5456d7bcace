/*
 * Prepares and clears the surroundings of the demo window tests, and gives them helpers that run
 * the event loop and read the screen. The setup comes first: it points the environment at two
 * fresh folders before the application starts, and fills in the program folder from which the
 * database makers build their paths. Those makers note their files in a shared list before
 * creating them, so the teardown removes them even after a failure.
 */
#include "tests/demos/DemoTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "dao/security/Workgroup.h"
#include "platform/os/Files.h"
#include "platform/ui/Application.h"

namespace demotest {

namespace {

// mkdtemp replaces the six X in place, so it needs a writable buffer. The result ends in "/" so
// that callers can append a name directly.
std::string makeFolder(const char* prefix) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/" + prefix + "XXXXXX";
  return std::string(::mkdtemp(pattern.data())) + "/";
}

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// close, be escaped and reopen: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// Both folders are made before TMPDIR changes, as temp_directory_path follows that variable.
void DemoTest::SetUp() {
  home_ = makeFolder("zeda_demo_home_");
  temp_ = makeFolder("zeda_demo_tmp_");
  ::setenv("HOME", home_.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", (home_ + "machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", (home_ + "user.reg").c_str(), 1);
  ::setenv("TMPDIR", temp_.c_str(), 1);
  programDir_ = os::IncludeTrailingPathDelimiter(os::ProgramDirectory());
  ASSERT_EQ(::chdir(programDir_.c_str()), 0);
  Application->Initialize();
  // A fatal failure here keeps the test body from running.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
}

// The list may name a file twice or one that was never made; remove accepts both. TMPDIR must not
// go on naming a deleted folder, or the next setup's temp_directory_path would throw.
void DemoTest::TearDown() {
  for (const std::string& file : made_) std::filesystem::remove(programDir_ + file);
  std::filesystem::remove_all(home_);
  std::filesystem::remove_all(temp_);
  ::unsetenv("TMPDIR");
}

void DemoTest::Zeda(const std::vector<std::string>& arguments) {
  std::string command = quoted(ZEDA_TOOL);
  for (const std::string& argument : arguments) command.append(1, ' ').append(quoted(argument));
  command.append(" >/dev/null");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void DemoTest::MakeSample(const std::string& kind, const std::string& file) {
  made_.insert(made_.end(), {file, "system.mdb"});
  // A file left by an earlier run must not be mistaken for the new one.
  std::filesystem::remove(programDir_ + file);
  Zeda({"sample", kind, programDir_});
}

void DemoTest::MakeDatabaseWithoutTable1(const std::string& file) {
  made_.insert(made_.end(), {file, "system.mdb"});
  std::filesystem::remove(programDir_ + file);
  Zeda({"create", programDir_ + file});
  Zeda({"sql", programDir_ + file, "CREATE TABLE Pictures (ID LONG, Data LONGBINARY)"});
  dao::security::Workgroup::Open(programDir_ + "system.mdb", true);  // as a sample brings it
}

void DemoTest::MakeWorkgroupWithoutDatabase(const std::string& file) {
  made_.push_back("system.mdb");
  std::filesystem::remove(programDir_ + file);
  dao::security::Workgroup::Open(programDir_ + "system.mdb", true);
}

std::vector<std::string> DemoTest::TemporaryFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_)) names.push_back(entry.path().filename().string());
  return names;
}

std::string ArtefactDir() { return ZEDA_DEMO_ARTEFACT_DIR; }

void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::sync();
}

// The condition is checked before the clock, so one that already holds succeeds without running
// any events.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Cut from a picture of the whole screen, so a window lying over the control shows too. The fixed
// format matters because QImage compares formats as well as pixels.
QImage GrabControl(const TControl& control) {
  const TPoint corner = control.ClientToScreen({0, 0});
  return QGuiApplication::primaryScreen()
      ->grabWindow(0)
      .toImage()
      .copy(corner.x, corner.y, control.Width(), control.Height())
      .convertToFormat(QImage::Format_RGB32);
}

// Compares each pixel with the top left one; an empty image counts as plain.
bool IsPlain(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
  return true;
}

void SaveScreenshot(const std::string& file) {
  const std::string path = ArtefactDir() + "/" + file;
  ASSERT_EQ(std::system(("import -window root " + quoted(path)).c_str()), 0) << "ImageMagick's import failed";
}

bool AnyWindowShowing() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) return true;
  return false;
}

}  // namespace demotest
