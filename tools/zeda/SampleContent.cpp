/*
 * Builds the records that fill the two sample databases, in the order in which they are inserted.
 * Most blobs are files read from the program's Qt resources, stored as they are or wrapped in one
 * of the layouts found in real fields; one TIFF is generated instead. A missing resource raises an
 * error, so a list is returned complete or not at all.
 */
#include "tools/zeda/SampleContent.h"

#include <QFile>

#include "components/media/MediaBlob.h"
#include "components/picture/PictureBlob.h"
#include "tools/zeda/SamplePictures.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

// The length is passed along because the files are binary: a string built from the pointer alone
// would end at the first zero byte.
std::string sampleFile(const char* name) {
  QFile file(QStringLiteral(":/sample/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) throw ToolError(name, "missing from the program's sample content");
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// At this size each of the four ink bands is 25 rows high, and the pixels take 160 * 100 * 4 =
// 64000 bytes.
constexpr int kCmykWidth = 160;
constexpr int kCmykHeight = 100;

}  // namespace

// The kind is plain text for the Kind column and is not derived from the bytes, so it has to be
// changed together with the blob. In the last record the empty kind and the missing blob leave
// both columns Null.
std::vector<SampleRecord> ImageSampleRecords() {
  return {
      {"Colour bars (bmpsuite rgb24)", "Bitmap", sampleFile("rgb24.bmp")},
      {"Colour bars (bmpsuite pal8)", "Bitmap, Access", WrapInAccessHeader(sampleFile("pal8.bmp"))},
      {"Colour bars (bmpsuite pal4)", "Bitmap, BDE header", WrapInBdeHeader(sampleFile("pal4.bmp"))},
      {"Rose (libjpeg-turbo test image)", "JPEG", sampleFile("libjpegturbo-testorig.jpg")},
      {"Gopher (Go image tests)", "TIFF", sampleFile("go-bw-uncompressed.tiff")},
      {"Gopher (Go image tests)", "TIFF, PackBits", sampleFile("go-bw-packbits.tiff")},
      {"Palette steps (image-tiff tests)", "TIFF, palette", sampleFile("seq-1c-4b-palette.tiff")},
      {"Ink bands", "TIFF, CMYK", MakeCmykTiff(kCmykWidth, kCmykHeight)},
      {"Python logo (Pillow tests)", "Icon", sampleFile("pillow-python.ico")},
      {"Red disc (Pillow tests)", "Placeable metafile", sampleFile("pillow-drawing.wmf")},
      {"Formula (rtf.js tests)", "Enhanced metafile", sampleFile("rtfjs-image-2.emf")},
      {"Green and red, first frame (image-gif tests)", "GIF", sampleFile("imagegif-anim-gr.gif")},
      {"No picture", "", std::nullopt},
  };
}

// The name given to BuildMediaBlob is the one stored in the clip, not the resource's:
// "gstreamer-ball.avi" is stored as "ball.avi". The last record skips that call, so its field is
// filled but holds no clip.
std::vector<SampleRecord> MediaSampleRecords() {
  return {
      {"Bouncing ball with a tone (made with GStreamer)", "",
       media::BuildMediaBlob("ball.avi", sampleFile("gstreamer-ball.avi"))},
      {"Sound clip (file-type tests)", "", media::BuildMediaBlob("fixture.wav", sampleFile("filetype-fixture.wav"))},
      {"Not a clip", "", std::string("This record holds text, not a clip.")},
  };
}

}  // namespace zedatool
