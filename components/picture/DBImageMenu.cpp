// The picture control's action menu: showing TDBImageDialog at the mouse and carrying out the
// chosen action, with the file dialogs the saving and loading actions need.

#include <map>
#include <memory>

#include "components/picture/DBImageUnit.h"
#include "components/picture/ZedaDBImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr const char* kAllFiles = "All files (*.*)|*.*";

// The save dialog's own entry for each kind of stored picture; kind none offers all files only.
const std::map<std::string, std::string>& saveFilters() {
  static const std::map<std::string, std::string> filters{
      {"bmp", "Windows Bitmap (*.bmp)|*.bmp"},
      {"gif", "CompuServe Gif (*.gif)|*.gif"},
      {"jpg", "JPEG Image (*.jpg)|*.jpg"},
      {"tif", "TIFF Image (*.tif)|*.tif"},
      {"ico", "Windows Icon (*.ico)|*.ico"},
      {"wmf", "Windows Metafile (*.wmf)|*.wmf"},
      {"emf", "Windows Enchanced Metafile (*.emf)|*.emf"},
      {"png", "PNG Image (*.png)|*.png"},
  };
  return filters;
}

// A semicolon joins several patterns in one entry. The long forms .jpeg and .tiff are accepted
// here, while the save filters offer only .jpg and .tif.
constexpr const char* kLoadFilter =
    "All image files |*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.ico;*.wmf;*.emf"
    "|Windows Bitmap (*.bmp)|*.bmp"
    "|CompuServe Gif (*.gif)|*.gif"
    "|JPEG Image (*.jpg)|*.jpg;*.jpeg"
    "|TIFF Image (*.tif)|*.tif;*.tiff"
    "|Windows Enhanced Metafile (*.emf)|*.emf"
    "|Windows Metafile (*.wmf)|*.wmf"
    "|Windows Icon (*.ico)|*.ico"
    "|All files (*.*)|*.*";

// An extension without an entry, the empty one included, gets the all-files entry alone. For "bmp"
// the result is "Windows Bitmap (*.bmp)|*.bmp|All files (*.*)|*.*", so the picture's own type
// comes first.
std::string saveFilter(const std::string& extension) {
  const auto own = saveFilters().find(extension);
  return own == saveFilters().end() ? kAllFiles : own->second + "|" + kAllFiles;
}

// Saving asks only for an existing folder, since the file itself may be new; loading also needs
// the file to exist.
const TOpenOptions kSaveOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist};
const TOpenOptions kLoadOptions{TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist};

}  // namespace

// The form lives only for this call: the unique_ptr destroys it on return, after the chosen action
// has run.
void TZedaDBImage::runActionMenu(const TMouseMessage& message) {
  std::unique_ptr<TDBImageDialog> menu(TDBImageDialog::CreateFromDescription(Application));
  // The message carries client coordinates, while the form is placed in screen coordinates.
  const TPoint corner = ClientToScreen({message.x, message.y});
  menu->SetTop(corner.y);
  menu->SetLeft(corner.x);
  // With auto display off, a loaded bitmap still counts as not shown, so copying is unavailable.
  // After a true result the variable holds the action code instead of this entry state.
  int code = autoDisplay_ && !Picture().Bitmap().Empty() ? kPictureShown : kNoPictureShown;
  if (menu->ExecuteMenu(code)) actOnMenuChoice(code);
}

void TZedaDBImage::actOnMenuChoice(int code) {
  using Action = void (TZedaDBImage::*)();
  static const std::map<int, Action> actions{
      {daSwitchAutoDisplay, &TZedaDBImage::switchAutoDisplay},
      {daCopyToClipboard, &TZedaDBImage::copyAction},
      {daPasteFromClipboard, &TZedaDBImage::pasteAction},
      {daSaveToFile, &TZedaDBImage::saveWithDialog},
      {daSaveAsBitmap, &TZedaDBImage::saveBitmapWithDialog},
      {daLoadFromFile, &TZedaDBImage::loadWithDialog},
  };
  // A code outside the table does nothing; a new menu action needs an entry here as well as a
  // click handler in the dialog.
  const auto action = actions.find(code);
  if (action != actions.end()) (this->*action->second)();
}

void TZedaDBImage::copyAction() { CopyPictureToClipboard(); }

void TZedaDBImage::pasteAction() { PastePictureFromClipboard(); }

void TZedaDBImage::saveWithDialog() {
  const std::string extension = PictureExtension();
  TSaveDialog dialog(this);
  dialog.SetFilter(saveFilter(extension));
  dialog.SetDefaultExt(extension);
  dialog.SetOptions(kSaveOptions);
  if (dialog.Execute()) SavePictureToFile(dialog.FileName());
}

void TZedaDBImage::saveBitmapWithDialog() {
  // Unlike saveWithDialog, which still opens with the all-files filter, this shows no dialog when
  // the extension is empty.
  if (PictureExtension().empty()) return;
  TSaveDialog dialog(this);
  dialog.SetFilter(saveFilter("bmp"));
  dialog.SetDefaultExt("bmp");
  dialog.SetOptions(kSaveOptions);
  if (dialog.Execute()) SavePictureAsBitmap(dialog.FileName());
}

void TZedaDBImage::loadWithDialog() {
  TOpenDialog dialog(this);
  dialog.SetFilter(kLoadFilter);
  dialog.SetOptions(kLoadOptions);
  dialog.SetDefaultExt("bmp");
  if (dialog.Execute()) LoadPictureFromFile(dialog.FileName());
}
