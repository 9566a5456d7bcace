// TImage shows its picture: loaded from a stored description (plain and stretched), written back
// with the form, repainted when the picture or its bitmap's canvas changes, and sized to it with
// AutoSize.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include "PictureForm.h"
#include "UiTestSupport.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/FormWriter.h"
#include "platform/graphics/Icon.h"
#include "platform/ui/Images.h"

using namespace uitest;

namespace {

// Resolves system colours such as clBtnFace to a pixel value that can be compared with an image.
QRgb rgb(TColor color) { return ui::ToQColor(color).rgb(); }

std::unique_ptr<TComponent> loadPictureForm(const std::string& text) {
  RegisterAll();
  return CreateComponentFromText(text);
}

// The name must belong to a TImage under root. The reference points into that tree and is valid
// only as long as root lives.
TImage& image(TComponent& root, const char* name) {
  auto* found = dynamic_cast<TImage*>(root.FindComponent(name));
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

void expectPicturePoints(const QImage& shot) {
  for (const PicturePoint& point : kPicturePoints) {
    SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
    // Background points must show the form's own colour, which proves that the picture does not
    // reach beyond its place. Both sides are opaque values, which is why callers convert the shot
    // to RGB32.
    EXPECT_EQ(shot.pixel(point.x, point.y), point.background ? rgb(clBtnFace) : point.color);
  }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the widget, which still paints itself; the filter only counts.
    return false;
  }
};

TEST(Image, StoredPictureLoadsShowsAndIsWrittenBack) {
  auto root = loadPictureForm(kPictureFormText);
  auto& form = dynamic_cast<TCustomForm&>(*root);
  EXPECT_EQ(image(form, "Image1").Picture().Width(), 4);
  EXPECT_TRUE(image(form, "Image2").Stretch());
  expectPicturePoints(form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32));

  const std::string written = WriteComponentText(form);
  EXPECT_NE(written.find("Picture.Data = {"), std::string::npos) << written;
  // The second form is built from the first one's output, so a loss in writing or in reading would
  // show up in the pixels.
  auto again = loadPictureForm(written);
  expectPicturePoints(dynamic_cast<TCustomForm&>(*again).Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32));

  image(form, "Image1").Picture().SetGraphic(nullptr);
  EXPECT_EQ(image(form, "Image1").DestRect(), TRect{});
  const std::string emptied = WriteComponentText(form);
  // The first and the last match are at the same place when the text has no second one.
  EXPECT_EQ(emptied.find("Picture.Data"), emptied.rfind("Picture.Data")) << "only Image2 stores a picture";
}

TEST(Image, ChangesToThePictureRepaintAndResize) {
  RegisterAll();
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 150);
  // The form owns the image, so it is not deleted here.
  auto* shown = new TImage(&form);
  shown->SetParent(&form);
  shown->SetBounds(10, 10, 50, 50);
  form.ShowForm();
  // Handles the paint events of the first showing before the counter is installed, so they are not
  // counted as a reaction to a change.
  QApplication::processEvents();
  PaintCounter counter;
  shown->Widget()->installEventFilter(&counter);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The order matters: the first change gives the bitmap a surface to draw on, and the last leaves
  // it at 3 x 3, the size the checks after the loop rely on.
  const Change changes[] = {
      {"new bitmap size", [&] { shown->Picture().Bitmap().SetSize(30, 20); }},
      {"drawing on the canvas", [&] { shown->Picture().Bitmap().Canvas().FillRect(QRect(0, 0, 5, 5)); }},
      {"a pixel", [&] { shown->Picture().Bitmap().Canvas().SetPixel(2, 2, Qt::red); }},
      {"loading the bitmap", [&] {
         TBitmap source;
         source.SetSize(3, 3);
         TMemoryStream bytes;
         source.SaveToStream(bytes);
         // Writing leaves the position at the end; without going back, loading would find no
         // bytes.
         bytes.SetPosition(0);
         shown->Picture().Bitmap().LoadFromStream(bytes);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    counter.paints = 0;
    change.apply();
    // Repaints are only requested by the change and arrive through the event loop.
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
  }

  shown->Picture().Bitmap().Canvas().Brush().Color = QColor(0, 0, 200);
  shown->Picture().Bitmap().Canvas().FillRect(QRect(0, 0, 3, 3));
  EXPECT_EQ(shown->Widget()->grab().toImage().pixel(1, 1), qRgb(0, 0, 200));

  shown->SetAutoSize(true);
  // AutoSize acts at once, shrinking the width from 50 to the bitmap's 3, and then follows each
  // new size.
  EXPECT_EQ(shown->Width(), 3);
  shown->Picture().Bitmap().SetSize(64, 32);
  EXPECT_EQ(shown->Width(), 64);
  EXPECT_EQ(shown->Height(), 32);
  TIcon icon;
  shown->Picture().SetGraphic(&icon);
  EXPECT_EQ(shown->Width(), 64) << "an empty graphic leaves the size";
  EXPECT_TRUE(shown->Picture().Bitmap().Empty()) << "asking for the bitmap replaced the icon";
  form.HideForm();
}

}  // namespace
