// The picture control's action menu driven as a user drives it: a right click on the control
// opens TDBImageDialog at the mouse, the mouse lights its items up, a click or Escape decides, and
// the file dialogs are answered by the test script. The dialogs' filters are logged as Qt shows
// them: each description followed by its patterns.

#include "PictureTestEnvironment.h"
#include "components/picture/DBImageUnit.h"
#include "components/picture/PictureBlob.h"
#include "components/picture/TIFtoBMP.h"
#include "components/picture/PictureConversion.h"
#include "platform/graphics/BmpReader.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

namespace picturetest {
namespace {

class ActionMenuTest : public PictureTest {
protected:
  // Right-clicks the control and runs `inMenu` inside the menu's modal loop; the menu must be
  // closed by then (else the script reports it).
  // `fileDialog`, when given, answers the file dialog the chosen action opens.
  void RunMenu(ui::TUiScript& script, const std::function<void(TDBImageDialog&)>& inMenu, int x = 30, int y = 40,
               const std::string& fileName = {}) {
    // The answers are queued before the click because the right click runs the menu modally and
    // returns once it has closed. That is also why the handler may hold inMenu by reference. A
    // form of another type would make the cast throw.
    script.Form("DBImageDialog", [&](TCustomForm& form) { inMenu(dynamic_cast<TDBImageDialog&>(form)); });
    if (!fileName.empty()) script.ChooseFile(fileName);
    ui::RightClick(*image_, x, y);
  }

  // Opens the menu and clicks the item; `fileName` answers the file dialog the item opens.
  void Choose(ui::TUiScript& script, TPanel* TDBImageDialog::*item, const std::string& fileName = {}) {
    // The item is a pointer to member because the menu does not exist yet when a test names it; it
    // is resolved on the live dialog inside the handler.
    RunMenu(script, [&](TDBImageDialog& menu) { ui::Click(*(menu.*item)); }, 30, 40, fileName);
  }

  // The menu is logged too, so the search runs from the newest entry back to the nearest file
  // dialog, and gives null if there was none. The result points into the script's log, so read it
  // before opening another dialog.
  const ui::TUiScript::Shown* LastDialog(const ui::TUiScript& script) {
    for (auto shown = script.Log().rbegin(); shown != script.Log().rend(); ++shown)
      if (shown->kind == ui::TUiScript::Kind::FileDialog) return &*shown;
    return nullptr;
  }
};

TEST_F(ActionMenuTest, GreyItemsIgnoreClicksAndEscapeClosesWithoutAction) {
  AddRow(1, BitmapFile(20, 20, 0xFF0000));
  Open();
  // With no picture shown Panel3 (copy) is grey, and with the clipboard emptied Panel4 (paste) is
  // grey. A bitmap left on the clipboard would enable paste and also spoil the clipboard check at
  // the end.
  image_->SetAutoDisplay(false);
  Clipboard().Clear();
  ui::TUiScript script;
  RunMenu(script, [](TDBImageDialog& menu) {
    EXPECT_EQ(menu.SelectedAction, kNoPictureShown);
    EXPECT_EQ(menu.Panel3->Font().Color(), clGray);
    EXPECT_EQ(menu.Panel4->Font().Color(), clGray);
    EXPECT_EQ(menu.Panel2->Font().Color(), clWindowText);
    // The mouse lights up a grey item's background but not its text, and moving on to Panel2 gives
    // Panel3 its plain background back. Clicks on grey items leave the modal result at mrNone, so
    // the menu is still open for Escape.
    ui::MoveMouse(*menu.Panel3);
    EXPECT_EQ(menu.Panel3->Color(), clActiveCaption);
    EXPECT_EQ(menu.Panel3->Font().Color(), clGray);
    EXPECT_EQ(menu.Panel2->Color(), clBtnFace);
    ui::Click(*menu.Panel3);
    ui::Click(*menu.Panel4);
    EXPECT_EQ(menu.ModalResult(), mrNone);
    ui::MoveMouse(*menu.Panel2);
    EXPECT_EQ(menu.Panel2->Font().Color(), clCaptionText);
    EXPECT_EQ(menu.Panel3->Color(), clBtnFace);
    ui::PressKey(menu, VK_ESCAPE);
    EXPECT_EQ(menu.ModalResult(), mrCancel);
  });
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_FALSE(image_->AutoDisplay());
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
}

TEST_F(ActionMenuTest, CancelItemClosesWithoutAction) {
  AddRow(1, BitmapFile(20, 20, 0xFF0000));
  Open();
  ui::TUiScript script;
  RunMenu(script, [](TDBImageDialog& menu) {
    EXPECT_EQ(menu.SelectedAction, kPictureShown);
    EXPECT_EQ(menu.Panel3->Font().Color(), clWindowText);
    ui::Click(*menu.Panel5);
  });
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(image_->AutoDisplay());
  EXPECT_EQ(image_->Picture().Width(), 20);
}

TEST_F(ActionMenuTest, OpensAtTheMousePositionEvenOffTheScreen) {
  AddRow(1, BitmapFile(20, 20, 0xFF0000));
  Open();
  for (const TPoint point : {TPoint{30, 40}, TPoint{170, 176}}) {
    // The menu's top left corner is expected exactly at the clicked point in screen coordinates,
    // with no shift to fit the menu on the screen.
    const TPoint expected = image_->ClientToScreen(point);
    ui::TUiScript script;
    RunMenu(
        script,
        [&](TDBImageDialog& menu) {
          EXPECT_EQ(menu.Left(), expected.x);
          EXPECT_EQ(menu.Top(), expected.y);
          ui::PressKey(menu, VK_ESCAPE);
        },
        point.x, point.y);
    EXPECT_TRUE(script.Finished()) << script.Report();
  }
}

TEST_F(ActionMenuTest, SwitchingAutoDisplayTwiceShowsThePictureAsBefore) {
  AddRow(1, BitmapFile(300, 120, 0x00FF00, 0x0000FF));
  Open();
  // QImage copies share their pixels until one is written, so this copy keeps the picture after
  // the control drops its own. The second switch has to bring back the same pixels.
  const QImage before = image_->Picture().Bitmap().Image();
  ui::TUiScript script;
  Choose(script, &TDBImageDialog::Panel2);
  EXPECT_FALSE(image_->AutoDisplay());
  EXPECT_TRUE(image_->Picture().Bitmap().Empty());
  Choose(script, &TDBImageDialog::Panel2);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(image_->AutoDisplay());
  EXPECT_EQ(image_->Picture().Bitmap().Image(), before);
}

TEST_F(ActionMenuTest, JpegIsSavedInItsOwnFormatOrAsAFullSizeBitmap) {
  const std::string jpeg = Fixture("jpeg/pillow-hopper_gray.jpg");
  AddRow(1, jpeg);
  Open();
  ui::TUiScript script;
  // The answer "saved" has no extension, yet the file is found as saved.jpg: the extension follows
  // the picture's format. Its bytes equal the stored ones, so the JPEG is written as it is and not
  // encoded again.
  Choose(script, &TDBImageDialog::Panel6, Path("saved"));
  const auto* dialog = LastDialog(script);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->items, (std::vector<std::string>{"JPEG Image (*.jpg) (*.jpg)", "All files (*.*) (*.*)"}));
  EXPECT_EQ(ReadFile(Path("saved.jpg")), jpeg);

  Choose(script, &TDBImageDialog::Panel7, Path("full"));
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(LastDialog(script)->items, (std::vector<std::string>{"Windows Bitmap (*.bmp) (*.bmp)", "All files (*.*) (*.*)"}));
  TBitmap full;
  TMemoryStream bytes(ReadFile(Path("full.bmp")));
  full.LoadFromStream(bytes);
  EXPECT_EQ(full.Width(), 128);
  EXPECT_EQ(full.Height(), 128);
}

TEST_F(ActionMenuTest, UnrecognisedPictureSavesItsStoredBytesAndHasNoBitmap) {
  const std::string gif = Fixture("gif/imagegif-beacon.gif");
  const std::string text = "plain text, no picture";
  AddRow(1, WrapInBdeHeader(gif));  // not unwrapped: only a bitmap loses a BDE header
  AddRow(2, text);
  Open();
  table_->Next();
  ui::TUiScript script;
  Choose(script, &TDBImageDialog::Panel6, Path("any.bin"));
  EXPECT_EQ(LastDialog(script)->items, (std::vector<std::string>{"All files (*.*) (*.*)"}));
  EXPECT_EQ(ReadFile(Path("any.bin")), text);

  // The menu adds one log entry and a file dialog would add a second, so growth by exactly one
  // shows that Panel7 asked for no file when the content is no picture.
  const size_t shownBefore = script.Log().size();
  Choose(script, &TDBImageDialog::Panel7);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(script.Log().size(), shownBefore + 1);  // the menu, and no file dialog
}

TEST_F(ActionMenuTest, CopiesAndPastesThroughTheClipboard) {
  AddRow(1, BitmapFile(40, 30, 0x0000FF, 0x00FF00));
  AddRow(2, "");
  Open();
  ui::TUiScript script;
  Choose(script, &TDBImageDialog::Panel3);
  ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  table_->Next();
  // With AutoPost the paste is posted at once, so the stored bytes can be read back without a Post
  // here.
  image_->SetAutoPost(true);
  RunMenu(script, [](TDBImageDialog& menu) {
    EXPECT_EQ(menu.Panel4->Font().Color(), clWindowText);
    ui::Click(*menu.Panel4);
  });
  EXPECT_TRUE(script.Finished()) << script.Report();
  const std::string stored = StoredBytes(2);
  EXPECT_EQ(stored.substr(0, 2), "\x15\x1C");
  TUnwrappedPicture picture = UnwrapStoredPicture(stored);
  EXPECT_EQ(picture.Kind, TPictureKind::pkBitmap);
  // The pasted bitmap is stored wrapped, and the wrapping takes 90 bytes in all, so the unwrapped
  // picture must be shorter by exactly that much.
  EXPECT_EQ(stored.size(), picture.Bytes.size() + 90);
  EXPECT_EQ(image_->Picture().Width(), 40);
  // The mask drops the alpha byte of Qt's pixel value. The top left pixel has the second colour
  // given to BitmapFile, 0x00FF00.
  EXPECT_EQ(image_->Picture().Bitmap().Image().pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ActionMenuTest, LoadsAFileChosenInTheOpenDialog) {
  AddRow(1, "");
  Open();
  image_->SetAutoPost(true);
  // Switched off so that the stored bytes equal the chosen file; with the header they would be
  // longer, as in the paste test.
  image_->SetAddAccessHeader(false);
  const std::string bitmap = BitmapFile(9, 7, 0x808000);
  TMemoryStream(bitmap).SaveToFile(Path("new.bmp"));
  ui::TUiScript script;
  Choose(script, &TDBImageDialog::Panel8, Path("new.bmp"));
  EXPECT_TRUE(script.Finished()) << script.Report();
  const auto* dialog = LastDialog(script);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->items.size(), 9u);
  EXPECT_EQ(dialog->selected, dialog->items[0]);
  // Loading accepts *.jpeg as well as *.jpg, while the filter for saving a JPEG offers just *.jpg.
  EXPECT_EQ(dialog->items[3], "JPEG Image (*.jpg) (*.jpg *.jpeg)");
  EXPECT_EQ(StoredBytes(1), bitmap);
}

// An LZW TIFF chosen in the open dialog is stored as it is and shown as the converter makes it at
// the control's size.
TEST_F(ActionMenuTest, LoadedLzwTiffIsStoredAndShown) {
  AddRow(1, "");
  Open();
  image_->SetAutoPost(true);
  const std::string tiff = Fixture("tiff/imagetiff-cmyk-4c-8b.tiff");
  TMemoryStream(tiff).SaveToFile(Path("lzw.tif"));
  ui::TUiScript script;
  Choose(script, &TDBImageDialog::Panel8, Path("lzw.tif"));
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(StoredBytes(1), tiff);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkTiff);

  // ConvertTiffFile takes the TIFF's path in this buffer and leaves the path of the bitmap it made
  // in its place, so the buffer needs the full size and not just room for the first path. Passing
  // the control's width and height makes the two images comparable.
  char buffer[kTiffPathBufferSize] = {};
  std::strcpy(buffer, Path("lzw.tif").c_str());
  ASSERT_TRUE(ConvertTiffFile(buffer, image_->Width(), image_->Height()));
  TBitmap expected;
  expected.LoadFromFile(buffer);
  // The test's own bitmap goes before the count of temporary files below, so that it cannot be
  // mistaken for one the control left behind.
  std::remove(buffer);
  // Two empty images would compare equal, so an empty picture is ruled out first.
  ASSERT_FALSE(image_->Picture().Bitmap().Empty());
  EXPECT_EQ(image_->Picture().Bitmap().Image(), expected.Image());
  EXPECT_EQ(TemporaryFiles(), 0);
}

// A PNG or GIF loaded through the menu is stored as it is (no header: it is no bitmap), shows,
// and is saved back in its own format with its own filter.
TEST_F(ActionMenuTest, PngAndGifLoadShowAndSaveInTheirOwnFormat) {
  struct Case {
    const char* fixture;
    const char* file;
    const char* filter;
    const char* extension;
  };
  const Case cases[] = {
      {"png/tango-address-book-new-32.png", "new.png", "PNG Image (*.png) (*.png)", "png"},
      {"gif/imagegif-anim-gr.gif", "new.gif", "CompuServe Gif (*.gif) (*.gif)", "gif"},
  };
  AddRow(1, "");
  Open();
  image_->SetAutoPost(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string picture = Fixture(c.fixture);
    TMemoryStream(picture).SaveToFile(Path(c.file));
    // The single row is overwritten in each round, and a new script each time keeps LastDialog and
    // Finished to the current case.
    ui::TUiScript script;
    Choose(script, &TDBImageDialog::Panel8, Path(c.file));
    EXPECT_EQ(StoredBytes(1), picture);
    EXPECT_EQ(image_->PictureExtension(), c.extension);
    // Images with equal pixels in different formats can compare unequal, so both sides are brought
    // to RGB32 first.
    EXPECT_EQ(image_->Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32),
              DecodeBitmapFile(StoredPictureAsBitmap(picture)).image.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(image_->Picture().Bitmap().Empty());
    Choose(script, &TDBImageDialog::Panel6, Path("saved"));
    EXPECT_TRUE(script.Finished()) << script.Report();
    EXPECT_EQ(LastDialog(script)->items, (std::vector<std::string>{c.filter, "All files (*.*) (*.*)"}));
    EXPECT_EQ(ReadFile(Path("saved.") + c.extension), picture);
  }
}

TEST_F(ActionMenuTest, ReadOnlyControlRefusesThePastedPicture) {
  AddRow(1, "");
  Open();
  image_->SetReadOnly(true);
  TBitmap bitmap;
  bitmap.SetSize(5, 5);
  // The clipboard holds a bitmap so that the refusal comes from the read-only state and not from
  // having nothing to paste.
  Clipboard().Assign(bitmap);
  bool refused = false;
  try {
    image_->PastePictureFromClipboard();
  } catch (const Exception& error) {
    // The flag stays false both when nothing is thrown and when the message differs, so either one
    // fails the test.
    refused = error.Message() == "Control is in Read Only mode";
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(StoredBytes(1).empty());
}

}  // namespace
}  // namespace picturetest
