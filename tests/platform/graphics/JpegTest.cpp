/*
 * Decodes the JPEG fixtures and compares them with Qt's reader, with each other and with a
 * shrunken full-size picture, using a limit for each pixel or a mean difference according to how
 * close two results can be. The tests also check scaled sizes, the refusal of damaged files with
 * the old image kept, and the saving of the loaded bytes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Picture.h"

using graphicstest::FirstDifference;
using graphicstest::FixtureFiles;
using graphicstest::FixturePath;

namespace {

// The scale is in place before the file is loaded; changing it afterwards works too, as the
// scaling test shows with rescaled.
TJPEGImage loadJpeg(const std::string& name, TJPEGScale scale = TJPEGScale::jsFullSize) {
  TJPEGImage jpeg;
  jpeg.SetScale(scale);
  jpeg.LoadFromFile(FixturePath("jpeg/" + name));
  return jpeg;
}

// Mean absolute difference of the colour channels, for pictures that should look alike.
double meanDifference(const QImage& a, const QImage& b) {
  // Both pictures must have the same size, as a's coordinates are used to read b, and must not be
  // empty, as the area is the divisor. Black against white gives 255, equal pictures 0.
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// Qt's JPEG reader runs on the same library; the pixels agree but for rounding in the upsampling.
TEST(Jpeg, FixturesDecodeLikeQtsReader) {
  for (const std::string& name : FixtureFiles("jpeg")) {
    SCOPED_TRACE(name);
    const QImage reference(QString::fromStdString(FixturePath("jpeg/" + name)));
    ASSERT_FALSE(reference.isNull());
    TJPEGImage jpeg;
    ASSERT_NO_THROW(jpeg = loadJpeg(name));
    // The CMYK file is held to an average instead of a limit for each pixel, so single pixels may
    // differ by more than 2.
    if (name == "pillow-pil_sample_cmyk.jpg") {
      EXPECT_LT(meanDifference(jpeg.Image(), reference), 2.0);
    } else {
      EXPECT_EQ(FirstDifference(jpeg.Image(), reference, 2), "");
    }
  }
}

TEST(Jpeg, KindsOfFile) {
  EXPECT_TRUE(loadJpeg("imagers-progressive-cat.jpg").ProgressiveEncoding());
  EXPECT_FALSE(loadJpeg("libjpegturbo-testorig.jpg").ProgressiveEncoding());
  EXPECT_TRUE(loadJpeg("pillow-hopper_gray.jpg").Grayscale());
  // The CMYK file is the RGB one written with inverted Adobe inks: both show the same picture.
  const TJPEGImage cmyk = loadJpeg("pillow-pil_sample_cmyk.jpg"), rgb = loadJpeg("pillow-pil_sample_rgb.jpg");
  ASSERT_EQ(cmyk.Image().size(), rgb.Image().size());
  EXPECT_LT(meanDifference(cmyk.Image(), rgb.Image()), 12.0);
}

TEST(Jpeg, ScaledDecodingRoundsTheSizeUp) {
  struct Case {
    TJPEGScale scale;
    int width, height;
  };
  // 227 x 149 at 1, 1/2, 1/4 and 1/8.
  const Case cases[] = {{TJPEGScale::jsFullSize, 227, 149}, {TJPEGScale::jsHalf, 114, 75},
                        {TJPEGScale::jsQuarter, 57, 38},    {TJPEGScale::jsEighth, 29, 19}};
  const QImage full = loadJpeg("libjpegturbo-testorig.jpg").Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const TJPEGImage jpeg = loadJpeg("libjpegturbo-testorig.jpg", c.scale);
    // Sizes round up: 227 / 4 = 56.75 gives 57, and 149 / 4 = 37.25 gives 38, where rounding to
    // nearest would give 37.
    EXPECT_EQ(jpeg.Width(), c.width);
    EXPECT_EQ(jpeg.Height(), c.height);
    // Shrinking the full picture gives a reference for the content; the two ways of scaling need
    // not agree pixel by pixel, hence the loose limit.
    const QImage shrunk = full.scaled(c.width, c.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(jpeg.Image(), shrunk), 10.0);
  }
  TJPEGImage rescaled = loadJpeg("libjpegturbo-testorig.jpg");
  rescaled.SetScale(TJPEGScale::jsEighth);
  EXPECT_EQ(rescaled.Width(), 29);
}

TEST(Jpeg, DamagedFilesAreRefusedAndKeepTheImage) {
  std::vector<std::string> paths;
  for (const std::string& name : FixtureFiles("bad"))
    if (name.rfind("jpeg-", 0) == 0) paths.push_back(FixturePath("bad/" + name));
  // A fixed count keeps the loop below from passing with no files to try.
  ASSERT_EQ(paths.size(), 3u);
  const std::string good = ReadFileBytes(FixturePath("jpeg/imagers-iptc.jpg"));
  TJPEGImage jpeg = loadJpeg("imagers-iptc.jpg");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_THROW(jpeg.LoadFromFile(path), EInvalidGraphic);
    EXPECT_EQ(jpeg.Width(), 64);
  }
  // Cut anywhere (every 7th length, to keep it quick), the file is refused, never padded.
  for (size_t length = 0; length + 2 < good.size(); length += 7) {
    // Even the longest cut lacks at least three bytes of the file.
    TMemoryStream cut(good.substr(0, length));
    EXPECT_THROW(jpeg.LoadFromStream(cut), EInvalidGraphic) << length;
  }
}

TEST(Jpeg, SavesItsBytesAndDrawsOntoABitmap) {
  TPicture picture;
  picture.LoadFromFile(FixturePath("jpeg/imagers-iptc.jpg"));
  ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
  TMemoryStream saved;
  picture.Graphic()->SaveToStream(saved);
  // Saving must give back the loaded file byte for byte, which encoding the pixels again would not
  // ensure.
  EXPECT_EQ(saved.Bytes(), ReadFileBytes(FixturePath("jpeg/imagers-iptc.jpg")));

  TBitmap bitmap;
  bitmap.Assign(*picture.Graphic());
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(FirstDifference(bitmap.Image(), static_cast<TJPEGImage*>(picture.Graphic())->Image()), "");
}

}  // namespace
