// File dialogs: the class library's filter syntax, DefaultExt, the options' checks, answered by
// the test script.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "UiTestSupport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/UiScript.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

TEST(FileFilter, PairsOfDescriptionAndPatterns) {
  using ui::TFileFilter;
  EXPECT_EQ(ui::ParseFileFilter(""), std::vector<TFileFilter>{});
  EXPECT_EQ(ui::ParseFileFilter("Text|*.txt"), (std::vector<TFileFilter>{{"Text", {"*.txt"}}}));
  EXPECT_EQ(ui::ParseFileFilter("JPEG Image (*.jpg)|*.jpg;*.jpeg|All files (*.*)|*.*"),
            (std::vector<TFileFilter>{{"JPEG Image (*.jpg)", {"*.jpg", "*.jpeg"}}, {"All files (*.*)", {"*.*"}}}));
  // Blanks around a pattern are trimmed, and the empty piece after the last semicolon is dropped.
  EXPECT_EQ(ui::ParseFileFilter("Pictures| *.bmp ; *.gif ;"), (std::vector<TFileFilter>{{"Pictures", {"*.bmp", "*.gif"}}}));
  // A description needs at least one real pattern. These lack the second half of a pair, leave it
  // empty, or fill it with nothing but blanks and a semicolon.
  for (const char* bad : {"Text", "Text|", "A|*.a|B", "A||B|*.b", "A| ; "}) {
    EXPECT_THROW(ui::ParseFileFilter(bad), EConvertError) << bad;
  }
  // The description's trailing blank is trimmed, which leaves a single space before the
  // parenthesis.
  EXPECT_EQ(ui::QtNameFilter({"All image files ", {"*.bmp", "*.gif"}}).toStdString(), "All image files (*.bmp *.gif)");
}

// Gives a test its own folder holding existing.bmp, and a script that answers the dialogs and logs
// what was shown. GoogleTest builds a new fixture object for each test, so answers and log entries
// do not carry over.
class Dialogs : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterAll();
    // mkdtemp fills in the XXXXXX in place, so the pattern is a local, writable string.
    std::string pattern = (fs::temp_directory_path() / "zeda-ui-dialogs-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    std::ofstream(folder / "existing.bmp") << "BM";
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
  ui::TUiScript script;
};

TEST_F(Dialogs, SaveDialogOffersTheFilterAndAddsTheDefaultExtension) {
  TSaveDialog dialog(nullptr);
  dialog.SetFilter("Windows Bitmap (*.bmp)|*.bmp|All files (*.*)|*.*");
  dialog.SetDefaultExt("bmp");
  dialog.SetOptions({TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist});
  // Answers are queued before Execute, which takes them while it runs. This one has no extension,
  // so DefaultExt turns "picture" into "picture.bmp".
  script.ChooseFile(path("picture"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), path("picture.bmp"));
  // Filter entries are counted from 1.
  EXPECT_EQ(dialog.FilterIndex(), 1);
  ASSERT_EQ(script.Log().size(), 1u);
  const auto& shown = script.Log()[0];
  EXPECT_EQ(shown.kind, ui::TUiScript::Kind::FileDialog);
  EXPECT_EQ(shown.name, "Save As");
  // The patterns are appended to the description even when it already names them, hence the
  // doubled "(*.bmp)".
  EXPECT_EQ(shown.items, (Strings{"Windows Bitmap (*.bmp) (*.bmp)", "All files (*.*) (*.*)"}));
  EXPECT_EQ(shown.selected, "Windows Bitmap (*.bmp) (*.bmp)");
  // Without ofOverwritePrompt an existing file is taken without a question.
  script.ChooseFile(path("existing.bmp"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), path("existing.bmp"));
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Dialogs, OverwritePromptAsksAndANoKeepsTheDialogOpen) {
  TSaveDialog dialog(nullptr);
  dialog.SetOptions({TOpenOption::ofOverwritePrompt});
  dialog.SetTitle("Export");
  // Three answers for one Execute: the taken name, No to the question, then another name. The log
  // gets only two entries, because the dialog stays open after the No and is not logged again.
  script.ChooseFile(path("existing.bmp")).MessageBox(os::IDNO).ChooseFile(path("new.bmp"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), path("new.bmp"));
  ASSERT_EQ(script.Log().size(), 2u);
  EXPECT_EQ(script.Log()[1].kind, ui::TUiScript::Kind::MessageBox);
  EXPECT_EQ(script.Log()[1].name, "Export");
  EXPECT_NE(script.Log()[1].text.find("already exists"), std::string::npos);
  EXPECT_EQ(script.Log()[1].items, (Strings{"Yes", "No"}));
  script.ChooseFile(path("existing.bmp")).MessageBox(os::IDYES);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), path("existing.bmp"));
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Dialogs, OpenDialogChecksTheFileAndThePath) {
  const std::string loadFilter =
      "All image files |*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.ico;*.wmf;*.emf|Windows Bitmap (*.bmp)|*.bmp"
      "|CompuServe Gif (*.gif)|*.gif|JPEG Image (*.jpg)|*.jpg;*.jpeg|TIFF Image (*.tif)|*.tif;*.tiff"
      "|Windows Enhanced Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|Windows Icon (*.ico)|*.ico"
      "|All files (*.*)|*.*";
  TOpenDialog dialog(nullptr);
  dialog.SetFilter(loadFilter);
  dialog.SetDefaultExt("bmp");
  dialog.SetOptions({TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist});
  // Set in advance so that the cancelled dialog can be seen to leave the earlier name alone.
  dialog.SetFileName("C:\\old.bmp");
  // Two different refusals: here the folder exists but the file does not, giving "was not found";
  // in the next answer the folder itself is missing, giving "does not exist". After either message
  // the same dialog goes on, until it is cancelled.
  script.ChooseFile(path("missing.bmp")).MessageBox(os::IDOK);
  script.ChooseFile(path("nowhere/x.bmp")).MessageBox(os::IDOK);
  script.CancelDialog();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "C:\\old.bmp");
  // One entry for the dialog and two for the messages; the cancellation adds none.
  ASSERT_EQ(script.Log().size(), 3u);
  EXPECT_EQ(script.Log()[0].name, "Open");
  EXPECT_EQ(script.Log()[0].items.size(), 9u);
  EXPECT_EQ(script.Log()[0].selected,
            "All image files (*.bmp *.gif *.jpg *.jpeg *.tif *.tiff *.ico *.wmf *.emf)");
  EXPECT_NE(script.Log()[1].text.find("was not found"), std::string::npos);
  EXPECT_NE(script.Log()[2].text.find("does not exist"), std::string::npos);
  // The folder holds only existing.bmp, so the extension must be added before the ofFileMustExist
  // check for this to succeed.
  script.ChooseFile(path("existing"));  // the default extension makes it an existing file
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), path("existing.bmp"));
  EXPECT_EQ(dialog.Files().Count(), 1);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Dialogs, FilterIndexChoosesAndReportsTheEntry) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Bitmaps|*.bmp|Icons|*.ico|All|*");
  // Entry 2, counted from 1, is Icons. The chosen .bmp does not match it, yet the file is accepted
  // and the index stays 2.
  dialog.SetFilterIndex(2);
  script.ChooseFile(path("existing.bmp"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Log()[0].selected, "Icons (*.ico)");
  EXPECT_EQ(dialog.FilterIndex(), 2);
  dialog.SetFilterIndex(17);  // out of range: the last entry
  script.CancelDialog();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(script.Log()[1].selected, "All (*)");
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Dialogs, ABadFilterFailsBeforeAnythingIsShown) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Text files|");
  // SetFilter accepts the malformed text; parsing happens in Execute. The empty log shows that the
  // error came before the dialog was shown.
  EXPECT_THROW(dialog.Execute(), EConvertError);
  EXPECT_TRUE(script.Log().empty());
}

// A plain TEST without the fixture, so no script object from it exists to answer. Execute has to
// throw, since waiting for a user would block the test run.
TEST(DialogsHeadless, NoScriptAndNoDisplayIsAnErrorNotAHang) {
  TOpenDialog dialog(nullptr);
  EXPECT_THROW(dialog.Execute(), EInvalidOperation);
}

}  // namespace
