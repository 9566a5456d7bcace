// The picture control on real rows through the real engine: recognising, unwrapping, converting,
// fitting and showing stored pictures, storing new ones with their headers, and the properties
// and mouse messages that switch what is shown.

#include <QPainter>
#include <filesystem>

#include "PictureTestEnvironment.h"
#include "TiffTestSupport.h"
#include "components/picture/PictureBlob.h"
#include "components/picture/PictureConversion.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

namespace picturetest {
namespace {

const TBitmap& shown(TZedaDBImage& image) { return image.Picture().Bitmap(); }

// The mask drops the alpha byte of the QRgb, so a test can compare with a plain 0xRRGGBB value.
QRgb shownPixel(TZedaDBImage& image, int x, int y) { return shown(image).Image().pixel(x, y) & 0xFFFFFF; }

// Builds the rows in memory from pixels of one colour. The braces make each pixel a three-byte
// string that keeps its zero bytes, so 400 x 200 gives 240000 bytes.
std::string rgbTiff(int width, int height, unsigned char red) {
  std::string rows;
  for (int i = 0; i < width * height; ++i) rows += std::string{char(red), 0, 0};
  return tifftest::Picture(width, height, 2, {8, 8, 8}, rows).Bytes();
}

// Gives an empty string when the action does not raise, so a comparison with the expected text
// fails in that case too. An exception of a type outside Exception passes through to the test
// runner.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

// ---- Showing ------------------------------------------------------------------------------------

TEST_F(PictureTest, EmptyFieldAndNonBlobFieldShowNothing) {
  AddRow(1, BitmapFile(20, 10, 0xFF0000));
  AddRow(2, "");
  Open();
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkBitmap);
  EXPECT_EQ(shown(*image_).Width(), 20);
  table_->Next();
  EXPECT_TRUE(shown(*image_).Empty());
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkNone);

  // Back on row 1, whose bitmap is shown again, before the control is pointed at a text field.
  table_->First();
  image_->SetDataField("Name");
  EXPECT_FALSE(image_->Bound());
  image_->ShowFieldPicture();
  EXPECT_TRUE(shown(*image_).Empty());
  // The kind is still the one recognised on row 1: showing an unbound field clears the bitmap but
  // leaves the kind alone. An empty bitmap therefore does not imply pkNone.
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkBitmap);
  EXPECT_FALSE(image_->SavePictureToFile(Path("out.bin")));
}

// The picture has two colours because pixels read from a wrong offset could still compare equal in
// a picture of one colour.
TEST_F(PictureTest, WrappedBitmapsShowLikeThePlainOne) {
  const std::string bitmap = BitmapFile(30, 20, 0x0000FF, 0xFF0000);
  AddRow(1, bitmap);
  AddRow(2, WrapInAccessHeader(bitmap));
  AddRow(3, WrapInBdeHeader(bitmap));
  Open();
  // A copy, not a reference: it must keep the pixels of row 1 while the control moves on to the
  // other rows.
  const QImage plain = shown(*image_).Image();
  for (int row = 2; row <= 3; ++row) {
    table_->Next();
    EXPECT_EQ(image_->PictureKind(), TPictureKind::pkBitmap) << row;
    EXPECT_EQ(shown(*image_).Image(), plain) << row;
  }
  // Back from the BDE-headed row to the Access-wrapped one, since the checks below read the Access
  // header. The native size counts the bitmap alone, without the wrapper around it.
  table_->Prior();
  EXPECT_EQ(image_->NativeSize(), static_cast<int32_t>(bitmap.size()));
  EXPECT_EQ(image_->OleServerName(), "PBrush");
}

TEST_F(PictureTest, FitsLargePicturesKeepingTheirAspectAndNeverEnlarges) {
  AddRow(1, BitmapFile(400, 100, 0x00FF00, 0xFF0000));
  AddRow(2, BitmapFile(50, 40, 0x0000FF));
  AddRow(3, BitmapFile(1000, 1, 0x0000FF));  // fitted height rounds to 0: it keeps one row
  Open();
  // The width is the tighter limit: 400 becomes 177, and 100 * 177 / 400 = 44.25 gives 44 rows.
  EXPECT_EQ(shown(*image_).Width(), 177);
  EXPECT_EQ(shown(*image_).Height(), 44);
  // The fitted picture is centred: (177 - 44) / 2 = 66 rows stay free above it, and it ends at 66
  // + 44 = 110.
  EXPECT_EQ(image_->DestRect(), (TRect{0, 66, 177, 110}));
  image_->SetStretchWithAspect(false);
  EXPECT_EQ(shown(*image_).Width(), 400);
  // Without fitting the picture is still centred, so its left edge lies outside the control: -223
  // / 2 is cut towards zero to -111.
  EXPECT_EQ(image_->DestRect().left, (177 - 400) / 2);
  EXPECT_EQ(shownPixel(*image_, 0, 0), 0xFF0000u);
  image_->SetStretchWithAspect(true);
  // Fitting is on again before the move, so the 50 x 40 picture keeps its size because it already
  // fits, not because fitting is off.
  table_->Next();
  EXPECT_EQ(shown(*image_).Width(), 50);
  EXPECT_EQ(shown(*image_).Height(), 40);
  table_->Next();
  EXPECT_EQ(shown(*image_).Width(), 177);
  EXPECT_EQ(shown(*image_).Height(), 1);
}

TEST_F(PictureTest, MetafilesAndIconsAreDrawnOntoBitmaps) {
  AddRow(1, EmptyEnhancedMetafile(100, 50));
  AddRow(2, Fixture("icons-metafiles/pillow-drawing.wmf"));
  AddRow(3, Fixture("icons-metafiles/pillow-python.ico"));
  Open();
  // Fitting is off so that the sizes below are those of the drawn pictures themselves, not of the
  // control.
  image_->SetStretchWithAspect(false);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkEmf);
  EXPECT_EQ(shown(*image_).Width(), 104);
  EXPECT_EQ(shown(*image_).Height(), 52);
  table_->Next();
  // The expected size comes from loading the same file directly as a metafile, without the
  // control.
  TMetafile wmf;
  TMemoryStream wmfBytes(Fixture("icons-metafiles/pillow-drawing.wmf"));
  wmf.LoadFromStream(wmfBytes);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkWmf);
  EXPECT_EQ(shown(*image_).Width(), wmf.Width());
  EXPECT_EQ(shown(*image_).Height(), wmf.Height());
  table_->Next();
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkIcon);
  EXPECT_EQ(shown(*image_).Width(), 16);
}

// A PNG (with an alpha channel) and a GIF show as Qt reads them, drawn on white.
TEST_F(PictureTest, PngAndGifShowAsQtReadsThem) {
  // Both files are compared at their own size, which works only for pictures that fit in the
  // control; a larger one would be reduced first.
  const char* files[] = {"png/pngsuite-basn6a08.png", "gif/imagegif-sample_1.gif"};
  for (int row = 1; row <= 2; ++row) AddRow(row, Fixture(files[row - 1]));
  Open();
  for (const TPictureKind kind : {TPictureKind::pkPng, TPictureKind::pkGif}) {
    const std::string path = std::string(ZEDA_FIXTURES_DIR) + "/" + files[kind == TPictureKind::pkPng ? 0 : 1];
    QImage expected(QImage(QString::fromStdString(path)).size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the comparison. Painting over white blends the transparent pixels of the PNG.
    QPainter(&expected).drawImage(0, 0, QImage(QString::fromStdString(path)));
    EXPECT_EQ(image_->PictureKind(), kind);
    // QImage treats images of different formats as unequal, so the control's image is brought to
    // the format of the expected one.
    EXPECT_EQ(shown(*image_).Image().convertToFormat(QImage::Format_RGB32), expected) << path;
    table_->Next();
  }
}

// A GIF larger than the control is fitted as a bitmap of Qt's decode would be.
TEST_F(PictureTest, LargeGifIsFittedLikeItsBitmap) {
  const std::string path = std::string(ZEDA_FIXTURES_DIR) + "/gif/imagegif-interlaced.gif";
  AddRow(1, Fixture("gif/imagegif-interlaced.gif"));
  Open();
  TBitmap decoded;
  decoded.SetImage(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32));
  TMemoryStream bitmapFile;
  decoded.SaveToStream(bitmapFile);
  TBitmap fitted;
  // FitBitmapToBounds takes and returns the bytes of a bitmap file, which is why Qt's decode is
  // first saved to a stream and the result loaded from another.
  TMemoryStream fittedFile(FitBitmapToBounds(bitmapFile.Bytes(), image_->Width(), image_->Height()));
  fitted.LoadFromStream(fittedFile);
  EXPECT_EQ(shown(*image_).Width(), 177);
  EXPECT_EQ(shown(*image_).Image().convertToFormat(QImage::Format_RGB32),
            fitted.Image().convertToFormat(QImage::Format_RGB32));
}

// An OLE object of another server (a document embedded in an Access OLE field) shows the
// presentation it carries; saving writes that presentation; the field itself is never rewritten,
// also when the record is edited and posted.
TEST_F(PictureTest, OleObjectShowsItsPresentationAndTheFieldStaysAsItWas) {
  const std::string document = Fixture("ole/ole1-document-metafilepict.bin");
  const std::string wmf = Fixture("wmf/rtfjs-simplepict-2.wmf");
  AddRow(1, document);
  AddRow(2, Fixture("ole/ole1-package-no-presentation.bin"));
  Open();
  // With fitting on, the control could show a reduced picture, which would not match the metafile
  // drawn at its own size below.
  image_->SetStretchWithAspect(false);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkWmf);
  TMetafile metafile;
  TMemoryStream wmfBytes(wmf);
  metafile.LoadFromStream(wmfBytes);
  TBitmap expected;
  expected.Assign(metafile);
  EXPECT_EQ(shown(*image_).Image().convertToFormat(QImage::Format_RGB32),
            expected.Image().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(image_->AccessHeader().ClassName, "Word.Document.6");
  EXPECT_TRUE(image_->SavePictureToFile(Path("presentation.wmf")));
  EXPECT_EQ(ReadFile(Path("presentation.wmf")).substr(22), wmf);  // behind a placeable header
  table_->Edit();
  // Only the text field changes, but the whole record is posted. The picture field must come back
  // byte for byte, not replaced by the presentation that was shown.
  table_->FieldByName("Name").SetAsString("edited");
  table_->Post();
  EXPECT_EQ(StoredBytes(1), document);
  table_->Next();
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkNone);
  EXPECT_TRUE(shown(*image_).Empty());
}

// Access writes some Paintbrush pictures with bytes after the bitmap inside the native data
// (the sample database's photos: 10 more than the file header says). Saving writes the bitmap
// at its own length.
TEST_F(PictureTest, WrappedBitmapIsSavedAtItsOwnLength) {
  const std::string bitmap = BitmapFile(30, 20, 0x0000FF);
  AddRow(1, WrapInAccessHeader(bitmap + std::string(10, '\0')));
  Open();
  EXPECT_TRUE(image_->SavePictureToFile(Path("photo.bmp")));
  EXPECT_EQ(ReadFile(Path("photo.bmp")), bitmap);
}

TEST_F(PictureTest, TiffIsScaledByTheConverterAndLeavesNoTemporaryFiles) {
  AddRow(1, rgbTiff(400, 200, 200));
  AddRow(2, Fixture("bad/tiff-oom-225817ca.tif"));
  AddRow(3, Fixture("tiff/flower-rgb-planar-08.tif"));
  Open();
  // A TIFF is held to the control's size even with fitting off, because the converter does the
  // scaling. The checks below allow 170 to 177 for the width instead of one exact value.
  image_->SetStretchWithAspect(false);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkTiff);
  EXPECT_LE(shown(*image_).Width(), 177);
  EXPECT_GE(shown(*image_).Width(), 170);
  EXPECT_LE(shown(*image_).Height(), 177);
  // The red value 200 is 0xC8, and green and blue are 0.
  EXPECT_EQ(shownPixel(*image_, 5, 5), 0xC80000u);
  EXPECT_EQ(TemporaryFiles(), 0);
  // Both remaining rows are refused by the converter. A refusal must clear the bitmap of the row
  // before and remove its temporary files just as a success does.
  for (int row = 2; row <= 3; ++row) {
    table_->Next();
    EXPECT_TRUE(shown(*image_).Empty()) << row;
    EXPECT_EQ(TemporaryFiles(), 0) << row;
  }
  // For a refused TIFF the call still returns true and writes the stored bytes unchanged, so true
  // does not mean that the file is a bitmap.
  EXPECT_TRUE(image_->SavePictureAsBitmap(Path("refused.bin")));
  EXPECT_EQ(ReadFile(Path("refused.bin")), Fixture("tiff/flower-rgb-planar-08.tif"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

// A JPEG larger than the control is decoded at a reduced scale: the picture shown has the size
// and, within the blur of the reduction, the colours of the full decode fitted to the control.
TEST_F(PictureTest, LargeJpegShowsAsTheFittedFullDecode) {
  const char* names[] = {"jpeg/pillow-iptc.jpg", "jpeg/imagers-progressive-cat.jpg", "jpeg/libjpegturbo-testorig.jpg",
                         "jpeg/pillow-pil_sample_cmyk.jpg"};
  for (int i = 0; i < 4; ++i) AddRow(i + 1, Fixture(names[i]));
  Open();
  // Row 1 is already shown at the old size here, so its picture has to be fitted again to 61 x 45.
  image_->SetBounds(10, 20, 61, 45);
  for (int i = 0; i < 4; ++i) {
    table_->SetRecNo(i + 1);
    TBitmap expected;
    TMemoryStream fitted(FitBitmapToBounds(StoredPictureAsBitmap(Fixture(names[i])), 61, 45));
    expected.LoadFromStream(fitted);
    const QImage& got = shown(*image_).Image();
    // The sizes must agree before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(got.size(), expected.Image().size()) << names[i];
    double difference = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) {
        const QColor a = got.pixelColor(x, y), b = expected.Image().pixelColor(x, y);
        difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
      }
    // The mean difference per colour channel, on a scale of 0 to 255. A picture of 61 x 45 has
    // 8235 channel values, so the sum would have to stay below 197640.
    EXPECT_LT(difference / (3.0 * got.width() * got.height()), 24.0) << names[i];
  }
}

TEST_F(PictureTest, FullSizeBitmapGoesThroughTheControlsConversion) {
  const std::string tiff = rgbTiff(400, 200, 10);
  // No bounds are passed here, so the TIFF keeps its 400 x 200 pixels, unlike the one shown in the
  // control.
  const std::string bitmap = StoredPictureAsBitmap(tiff);
  TBitmap decoded;
  TMemoryStream bytes(bitmap);
  decoded.LoadFromStream(bytes);
  EXPECT_EQ(decoded.Width(), 400);
  EXPECT_EQ(decoded.Height(), 200);
  // Bytes of no known kind give an empty result, while a known signature without a readable
  // picture raises EInvalidGraphic. A caller has to handle both.
  EXPECT_TRUE(StoredPictureAsBitmap("no picture").empty());
  EXPECT_THROW(StoredPictureAsBitmap("GIF89a"), EInvalidGraphic);
  EXPECT_EQ(StoredPictureAsBitmap(WrapInAccessHeader(BitmapFile(4, 4, 1))), BitmapFile(4, 4, 1));
}

// ---- Storing ------------------------------------------------------------------------------------

TEST_F(PictureTest, StoresJpegUnchangedAndWrapsBitmapsInTheChosenHeader) {
  AddRow(1, "");
  Open();
  const std::string jpeg = Fixture("jpeg/pillow-hopper_gray.jpg");
  const std::string bitmap = BitmapFile(8, 6, 0x336699);
  std::filesystem::copy_file(std::string(ZEDA_FIXTURES_DIR) + "/jpeg/pillow-hopper_gray.jpg",
                             Path("in.jpg"));
  TMemoryStream(bitmap).SaveToFile(Path("in.bmp"));
  // With AutoPost on, each load is posted at once, so StoredBytes can read the result from the
  // table directly afterwards.
  image_->SetAutoPost(true);

  // The Access header is on from the start, yet the JPEG below is stored without it: only bitmaps
  // are wrapped.
  ASSERT_TRUE(image_->AddAccessHeader());
  ASSERT_TRUE(image_->LoadPictureFromFile(Path("in.jpg")));
  EXPECT_EQ(StoredBytes(1), jpeg);
  EXPECT_EQ(image_->PictureKind(), TPictureKind::pkJpeg);

  ASSERT_TRUE(image_->LoadPictureFromFile(Path("in.bmp")));
  EXPECT_EQ(StoredBytes(1), WrapInAccessHeader(bitmap));
  // The wrapper puts 78 bytes before the bitmap and 12 after it.
  EXPECT_EQ(StoredBytes(1).size(), bitmap.size() + 90);

  // The two header options exclude each other: turning one on turns the other off, in both
  // directions.
  image_->SetAddBDEHeader(true);
  EXPECT_FALSE(image_->AddAccessHeader());
  ASSERT_TRUE(image_->LoadPictureFromFile(Path("in.bmp")));
  EXPECT_EQ(StoredBytes(1), WrapInBdeHeader(bitmap));
  image_->SetAddAccessHeader(true);
  EXPECT_FALSE(image_->AddBDEHeader());

  // A missing file gives false, not an exception. The record is not left in edit state, and the
  // old bytes stay although the Access header is now the chosen one.
  EXPECT_FALSE(image_->LoadPictureFromFile(Path("missing.bmp")));
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(StoredBytes(1), WrapInBdeHeader(bitmap));
}

TEST_F(PictureTest, WithoutAutoPostTheNewPictureShowsAtOnceAndPostsLater) {
  AddRow(1, "");
  Open();
  // Without a header the stored bytes must equal the source exactly.
  image_->SetAddAccessHeader(false);
  const std::string bitmap = BitmapFile(12, 9, 0x00FFFF);
  TMemoryStream source(bitmap);
  ASSERT_TRUE(image_->LoadPictureFromStream(source));
  EXPECT_EQ(table_->State(), TDataSetState::dsEdit);
  EXPECT_EQ(shown(*image_).Width(), 12);
  // The new picture is so far only in the record being edited: the control shows it, but the table
  // still holds the empty value until Post.
  EXPECT_TRUE(StoredBytes(1).empty());
  table_->Post();
  EXPECT_EQ(StoredBytes(1), bitmap);
}

TEST_F(PictureTest, ReadOnlyRefusesToStore) {
  const std::string bitmap = BitmapFile(4, 4, 0xFF00FF);
  AddRow(1, bitmap);
  Open();
  image_->SetReadOnly(true);
  TMemoryStream source(BitmapFile(9, 9, 0));
  // Read-only raises an exception instead of returning false, and it does so without leaving the
  // dataset in edit state.
  EXPECT_EQ(messageOf([&] { image_->LoadPictureFromStream(source); }), "Control is in Read Only mode");
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(StoredBytes(1), bitmap);
}

// ---- Properties and mouse messages --------------------------------------------------------------

TEST_F(PictureTest, DoubleClickSwitchesAutoDisplayAndPictureIsNotAssignable) {
  AddRow(1, BitmapFile(20, 20, 0xFF0000));
  Open();
  ui::DoubleClick(*image_, 5, 5);
  EXPECT_FALSE(image_->AutoDisplay());
  EXPECT_TRUE(shown(*image_).Empty());
  ui::DoubleClick(*image_, 5, 5);
  EXPECT_TRUE(image_->AutoDisplay());
  EXPECT_EQ(shown(*image_).Width(), 20);

  // A 3 x 3 picture is offered through the setter and through the property by name. Neither may
  // replace the 20-pixel one that comes from the field.
  TPicture other;
  other.Bitmap().SetSize(3, 3);
  image_->SetPicture(other);
  SetObjectProp(*image_, "Picture", &other);
  EXPECT_EQ(shown(*image_).Width(), 20);
}

TEST_F(PictureTest, UnboundDoubleClickWithAutoDisplayOffTurnsItOn) {
  Open();
  // With no data source there is nothing to load, so the double click must turn AutoDisplay on and
  // still leave the bitmap empty.
  image_->SetDataSource(nullptr);
  image_->SetAutoDisplay(false);
  ui::DoubleClick(*image_, 5, 5);
  EXPECT_TRUE(image_->AutoDisplay());
  EXPECT_TRUE(shown(*image_).Empty());
}

TEST_F(PictureTest, RightClickWithContextMenuOffDoesNothing) {
  AddRow(1, BitmapFile(20, 20, 0xFF0000));
  Open();
  image_->SetContextMenu(false);
  bool popup = false;
  image_->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { popup = true; };
  ui::TUiScript script;
  ui::RightClick(*image_, 5, 5);
  EXPECT_TRUE(script.Log().empty());
  // Turning the context menu off also keeps the right click from the OnMouseUp handler.
  EXPECT_FALSE(popup);
}

}  // namespace
}  // namespace picturetest
