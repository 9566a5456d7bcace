/*
 * Runs a file open or save dialog for a component: Execute() sets up a Qt dialog from the
 * properties, shows it modally and, once accepted, copies the chosen names and filter back.
 * FileDialog::accept() does the checks that the options ask for, so a refused name leaves the
 * dialog open. A person and an active test script go through the same dialog and checks; the
 * script answers through callbacks scheduled before exec(). After a cancel, the file name, file
 * list and filter index keep their earlier values.
 */
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "platform/os/MessageBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/Guard.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/UiScript.h"

const TEnumInfo& TypeInfoOf(TOpenOption) {
  static const TEnumInfo info(
      "TOpenOption",
      {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
       "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt",
       "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
       "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent",
       "ofForceShowHidden"});
  return info;
}

void TOpenDialog::DeclarePublished(TPublished<TOpenDialog>& p) {
  p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default({TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing});
  p.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  p.Property("OnClose", &TOpenDialog::OnClose);
  p.Property("OnShow", &TOpenDialog::OnShow);
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

void TOpenDialog::SetDefaultExt(const std::string& value) {
  // Drops one leading dot, so ".txt" and "txt" are stored alike; withDefaultExt() adds the dot
  // itself.
  defaultExt_ = !value.empty() && value[0] == '.' ? value.substr(1) : value;
}

namespace {

// Qt's file dialog with the checks of the options done when the user confirms: a failed check
// shows its message (through os::MessageBox, so a test script answers it) and keeps the dialog
// open, as a person would expect.
class FileDialog : public QFileDialog {
public:
  FileDialog(TOpenOptions options, bool save, std::string defaultExt)
      : options_(options), save_(save), defaultExt_(std::move(defaultExt)) {}

  const QStringList& Chosen() const { return chosen_; }

  void accept() override {
    QStringList names = selectedFiles();
    if (names.isEmpty() || names.front().isEmpty()) return;
    if (names.size() == 1 && QFileInfo(names.front()).isDir()) {
      setDirectory(names.front());  // a folder typed in: go there
      return;
    }
    // Names are gathered here first, so when a later one fails, chosen_ is not left with part of
    // the selection.
    QStringList chosen;
    for (const QString& name : names) {
      QString full = withDefaultExt(name);
      // Starts as false so that a check that throws inside Guarded counts as failed and the dialog
      // stays open.
      bool ok = false;
      ui::Guarded(nullptr, [&] { ok = passes(full); });
      if (!ok) return;
      chosen.push_back(full);
    }
    chosen_ = chosen;
    // Calls QDialog's version, not QFileDialog's, whose own checks of the selection would run on
    // top of those made here.
    QDialog::accept();
  }

private:
  QString withDefaultExt(const QString& name) const {
    // Any dot in the file name counts as an extension: with "txt", "report" becomes "report.txt"
    // while "notes.old" and ".profile" stay as they are.
    if (defaultExt_.empty() || QFileInfo(name).fileName().contains('.')) return name;
    return name + "." + QString::fromStdString(defaultExt_);
  }

  int ask(const std::string& text, unsigned flags) const {
    return os::MessageBox(text, windowTitle().toStdString(), flags);
  }

  bool passes(const QString& name) const {
    QFileInfo info(name);
    std::string shown = QDir::toNativeSeparators(name).toStdString();
    if (options_.Contains(TOpenOption::ofPathMustExist) && !info.absoluteDir().exists()) {
      ask("The folder of \"" + shown + "\" does not exist.\nCheck the path and try again.", os::MB_OK | os::MB_ICONWARNING);
      return false;
    }
    if (options_.Contains(TOpenOption::ofFileMustExist) && !info.exists()) {
      ask("\"" + shown + "\" was not found.\nCheck the file name and try again.", os::MB_OK | os::MB_ICONWARNING);
      return false;
    }
    // Asked when opening only. With ofFileMustExist also set, a missing file has already been
    // refused above and this question does not come up.
    if (!save_ && options_.Contains(TOpenOption::ofCreatePrompt) && !info.exists()) {
      return ask("\"" + shown + "\" does not exist.\nDo you want to create it?", os::MB_YESNO | os::MB_ICONQUESTION) == os::IDYES;
    }
    if (save_ && options_.Contains(TOpenOption::ofOverwritePrompt) && info.exists()) {
      return ask("\"" + shown + "\" already exists.\nDo you want to replace it?", os::MB_YESNO | os::MB_ICONWARNING) == os::IDYES;
    }
    return true;
  }

  TOpenOptions options_;
  bool save_;
  std::string defaultExt_;
  QStringList chosen_;
};

// The entry selected in the dialog. With the details hidden, Qt reports the shown text (the
// description) rather than the filter it was given.
int selectedFilter(const QFileDialog& dialog, const QStringList& filters) {
  QString shown = dialog.selectedNameFilter();
  for (int i = 0; i < filters.size(); ++i) {
    // A shown "Text files" matches the filter "Text files (*.txt)"; the added " (" keeps a shorter
    // "Text" from matching it too. Of several equal descriptions the first wins.
    if (filters[i] == shown || filters[i].startsWith(shown + " (")) return i;
  }
  return 0;
}

// The initial folder wins, then the folder of the file name if it has a slash and the folder
// exists; a bare name falls through to the current folder.
QString startFolder(const std::string& initialDir, const std::string& fileName) {
  if (!initialDir.empty()) return QString::fromStdString(initialDir);
  QFileInfo file(QString::fromStdString(fileName));
  if (!fileName.empty() && file.absoluteDir().exists() && fileName.find('/') != std::string::npos) {
    return file.absolutePath();
  }
  return QDir::currentPath();
}

}  // namespace

bool TOpenDialog::Execute() {
  std::vector<ui::TFileFilter> filters = ui::ParseFileFilter(filter_);
  ui::TUiScript* script = ui::ActiveScript();
  // Stops before a dialog is built, since with no display and no script nobody could close it and
  // exec() would not return.
  if (!script && ui::HeadlessPlatform()) {
    throw EInvalidOperation("Cannot show the file dialog: there is no display and no test script to answer it");
  }
  bool save = IsSaveDialog();
  FileDialog dialog(options_, save, defaultExt_);
  // The checks hang on the overridden accept(), which a platform's native dialog would not go
  // through in the same way.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // passes() asks the overwrite question when ofOverwritePrompt is set.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile also serves for opening a single file, so that a name that does not exist yet reaches
  // passes(), where the options decide about it.
  dialog.setFileMode(options_.Contains(TOpenOption::ofAllowMultiSelect) && !save ? QFileDialog::ExistingFiles
                                                                                 : QFileDialog::AnyFile);
  dialog.setWindowTitle(QString::fromStdString(!title_.empty() ? title_ : save ? "Save As" : "Open"));
  dialog.setDirectory(startFolder(initialDir_, fileName_));
  QStringList nameFilters;
  for (const ui::TFileFilter& filter : filters) nameFilters.push_back(ui::QtNameFilter(filter));
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // filterIndex_ counts from 1 and is forced into range: with three filters, 0 selects the first
    // and 9 the third.
    dialog.selectNameFilter(nameFilters[std::clamp(filterIndex_, 1, static_cast<int>(nameFilters.size())) - 1]);
  }
  if (!fileName_.empty()) dialog.selectFile(QFileInfo(QString::fromStdString(fileName_)).fileName());
  if (script) {
    ui::TUiScript::Shown shown{ui::TUiScript::Kind::FileDialog, dialog.windowTitle().toStdString(), fileName_, {}, {}};
    for (const QString& name : dialog.nameFilters()) shown.items.push_back(name.toStdString());
    if (!nameFilters.isEmpty()) shown.selected = nameFilters[selectedFilter(dialog, nameFilters)].toStdString();
    // Tells the script whether its name was taken: a dialog still visible after accept() means
    // that a check refused it.
    auto choose = [&dialog](const std::string& name) {
      dialog.selectFile(QString::fromStdString(name));
      dialog.accept();
      return !dialog.isVisible();
    };
    // Has to come before exec(), which blocks until the dialog closes. The callbacks refer to the
    // local dialog, so they must not run after Execute() returns.
    script->ScheduleFileDialog(dialog, std::move(shown), choose, [&dialog] { dialog.reject(); });
  }
  OnShow(this);
  bool accepted = dialog.exec() == QDialog::Accepted;
  OnClose(this);
  if (!accepted) return false;
  files_.Clear();
  for (const QString& name : dialog.Chosen()) files_.Add(name.toStdString());
  // With several files chosen, FileName is the first of them.
  fileName_ = files_.Count() > 0 ? files_.Strings(0) : std::string();
  // Turns the list position back into an index counted from 1.
  if (!nameFilters.isEmpty()) filterIndex_ = selectedFilter(dialog, nameFilters) + 1;
  return true;
}
