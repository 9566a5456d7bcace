#pragma once
// TOpenDialog and TSaveDialog: the file dialogs, on Qt's own (non-native) file dialog.
//
// Execute shows the dialog modally and returns true when the user confirmed a name, which is then
// in FileName (Files holds every name chosen with ofAllowMultiSelect). Filter is in the class
// library's syntax (FileFilter.h); FilterIndex (from 1) chooses the entry selected when the
// dialog opens and tells which one was selected at the end. A name typed without an extension
// gets DefaultExt. InitialDir is where the dialog opens (else the folder of FileName, else the
// current one); Title its caption ("Open" or "Save As" when empty).
//
// Options the dialog checks when the user confirms, keeping it open (after a message box) when
// a check fails: ofPathMustExist (the folder must exist), ofFileMustExist (the file must exist),
// ofCreatePrompt (asks before choosing a file that does not exist), ofOverwritePrompt (a save
// dialog asks before choosing an existing file). ofHideReadOnly, ofNoChangeDir and ofEnableSizing
// are what the dialog does anyway (it has no read-only box and never changes the current
// folder); the other options are kept but change nothing.
//
// In test mode the script's next step answers the dialog; without a display and without a
// script Execute raises EInvalidOperation instead of waiting for ever. A Filter that cannot be
// read raises EConvertError before anything is shown.

#include <string>

#include "platform/classes/Component.h"
#include "platform/classes/Set.h"
#include "platform/rtl/Strings.h"

enum class TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
const TEnumInfo& TypeInfoOf(TOpenOption);
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
  ZEDA_CLASS(TOpenDialog, TComponent)

public:
  explicit TOpenDialog(TComponent* owner);

  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& value);  // a leading '.' is dropped
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value) { fileName_ = value; }
  const TStrings& Files() const { return files_; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int value) { filterIndex_ = value; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& value) { initialDir_ = value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions value) { options_ = value; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }

  // See above.
  bool Execute();

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

protected:
  virtual bool IsSaveDialog() const { return false; }

private:
  static void DeclarePublished(TPublished<TOpenDialog>& p);

  std::string defaultExt_;
  std::string fileName_;
  TStringList files_;
  std::string filter_;
  int filterIndex_ = 1;
  std::string initialDir_;
  TOpenOptions options_{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};
  std::string title_;
};

class TSaveDialog : public TOpenDialog {
  ZEDA_CLASS(TSaveDialog, TOpenDialog)

public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
  bool IsSaveDialog() const override { return true; }
};
