// Real X11 windows (run with the other X11 tests under xvfb-run): a stored form whose images hold
// a bitmap in its stored Data form, one at its own size and one stretched, is shown and the
// screen photographed; the pictures' pixels must be where the description puts them. The
// screenshot stays in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "PictureForm.h"
#include "UiTestSupport.h"
#include "XvfbWait.h"
#include "platform/classes/FormReader.h"
#include "platform/ui/QtPlatform.h"

using namespace uitest;

namespace {

TEST(ScreenPictures, StoredPicturesAppearPlainAndStretched) {
  ui::EnsureQt();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  RegisterAll();
  std::unique_ptr<TComponent> root = CreateComponentFromText(kPictureFormText);
  auto& form = dynamic_cast<TCustomForm&>(*root);
  form.ShowForm();
  ASSERT_TRUE(WaitUntilShown(form.Widget())) << "the window was never exposed";

  const std::string file = std::string(ZEDA_UI_ARTEFACT_DIR) + "/ui_xvfb_pictures.png";
  ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
  QImage shot(QString::fromStdString(file));
  ASSERT_FALSE(shot.isNull());
  shot = shot.convertToFormat(QImage::Format_RGB32);
  const QPoint origin = form.Widget()->mapToGlobal(QPoint(0, 0));
  for (const PicturePoint& point : kPicturePoints) {
    SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
    const QRgb expected = point.background ? ui::ToQColor(clBtnFace).rgb() : point.color;
    EXPECT_EQ(shot.pixel(origin + QPoint(point.x, point.y)), expected);
  }
  form.HideForm();
}

}  // namespace
