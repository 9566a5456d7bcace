#pragma once
// What the demonstration programs' window tests share. The windows are opened in the test's own
// process from the programs' own units and descriptions, in a real X11 window (run under xvfb-run
// with QT_QPA_PLATFORM=xcb). The test binary stands in for the program: the smart open looks for
// the database beside it, and the workgroup file "system.mdb" is looked for in the current
// directory, which is that folder too.

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UiScript.h"

namespace demotest {

// Runs the event loop for `milliseconds`.
void Settle(int milliseconds);
// Whether a top-level window is showing.
bool AnyWindowShowing();

class DemoTest : public ::testing::Test {
protected:
  // A private home, registry and temporary folder; the current directory is the program's.
  void SetUp() override;
  // Removes the database files it made beside the program and the private folders.
  void TearDown() override;

  // Runs the built zeda tool; fails the test when it does not exit with 0.
  void Zeda(const std::vector<std::string>& arguments);
  // `zeda sample KIND` beside the program (its database file name is `file`).
  void MakeSample(const std::string& kind, const std::string& file);
  // A database `file` beside the program whose only table is not "Table1".
  void MakeDatabaseWithoutTable1(const std::string& file);
  // No database `file` beside the program, only the workgroup file a sample brings.
  void MakeWorkgroupWithoutDatabase(const std::string& file);
  // Creating the window raises the engine's error for the missing `file`, and no window shows.
  template <typename Form>
  void ExpectNoWindowWithoutDatabase(const std::string& file);

  // The names of the files in the private temporary folder.
  std::vector<std::string> TemporaryFiles() const;

  std::string programDir_;  // with its trailing '/'
  std::string home_;
  std::string temp_;
  std::vector<std::string> made_;
};

template <typename Form>
void DemoTest::ExpectNoWindowWithoutDatabase(const std::string& file) {
  MakeWorkgroupWithoutDatabase(file);
  ui::TUiScript script;
  try {
    delete CreateForm<Form>(nullptr);
    ADD_FAILURE() << "the window was created without a database";
  } catch (const EOleException& e) {
    // DAO's text names the path the stored form gives; where else the smart open looked follows.
    EXPECT_EQ(e.Description(), "Could not find file 'C:\\Zeda\\Demos\\" + file +
                                   "'. Also looked for it beside the program, as '" + programDir_ + file + "'.");
  }
  Settle(100);
  EXPECT_FALSE(AnyWindowShowing());
  EXPECT_TRUE(script.Log().empty()) << "nothing shown: the error is the program's to report";
}

// The folder build artefacts (screenshots) are kept in.
std::string ArtefactDir();
// Runs the event loop until `done` or `timeoutMs`; whether `done` became true.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs);
// The screen under `control`, as it shows now.
QImage GrabControl(const TControl& control);
bool IsPlain(const QImage& image);
// The whole screen into `file` in the artefact folder, with ImageMagick's import.
void SaveScreenshot(const std::string& file);

}  // namespace demotest
