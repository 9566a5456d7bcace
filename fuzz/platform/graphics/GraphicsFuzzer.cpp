// Feeds arbitrary bytes to one picture reader (chosen when the harness is built: bitmap, icon,
// placeable, plain or enhanced metafile, JPEG, PNG, GIF, the presentation of an OLE object),
// then draws what it accepted onto a bitmap. The metafile harnesses put the format's signature in
// front of the bytes so that the fuzzer spends its time in the records. Besides the sanitizers' findings, anything but EInvalidGraphic escaping a
// reader is a failure, as is a decoded picture larger than the readers allow.

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpReader.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/OlePresentation.h"
#include "platform/graphics/QtImageReader.h"

namespace {

#if defined(FUZZ_READER_bmp)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TBitmap>(); }
std::string framed(std::string bytes) { return bytes; }
#elif defined(FUZZ_READER_ico)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TIcon>(); }
std::string framed(std::string bytes) { return bytes; }
#elif defined(FUZZ_READER_wmf)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TMetafile>(); }
std::string framed(std::string bytes) { return std::string("\xD7\xCD\xC6\x9A", 4) + bytes; }
#elif defined(FUZZ_READER_emf)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TMetafile>(); }
std::string framed(std::string bytes) {
  if (bytes.size() >= 40) std::memcpy(bytes.data() + 36, " EMF", 4);  // at 40 once the type is in front
  return std::string("\x01\0\0\0", 4) + bytes;
}
#elif defined(FUZZ_READER_wmfplain)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TMetafile>(); }
std::string framed(std::string bytes) { return std::string("\x01\x00\x09\x00\x00\x03", 6) + bytes; }
#elif defined(FUZZ_READER_jpeg)
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TJPEGImage>(); }
std::string framed(std::string bytes) { return bytes; }
#elif defined(FUZZ_READER_png) || defined(FUZZ_READER_gif) || defined(FUZZ_READER_ole)
#define FUZZ_DECODES_TO_BITMAP
std::unique_ptr<TGraphic> newGraphic() { return std::make_unique<TBitmap>(); }
std::string framed(std::string bytes) { return bytes; }
// The reader's picture as the graphic to draw: a bitmap of the pixels, or the presentation's
// metafile or bitmap file.
std::unique_ptr<TGraphic> decodeToGraphic(const std::string& bytes) {
#if defined(FUZZ_READER_ole)
  const TOlePresentation presentation = ReadOlePresentation(bytes);
  if (presentation.kind == TOlePresentation::Kind::None) return nullptr;
  std::unique_ptr<TGraphic> graphic;
  if (presentation.kind == TOlePresentation::Kind::Metafile)
    graphic = std::make_unique<TMetafile>();
  else
    graphic = std::make_unique<TBitmap>();
  TMemoryStream stream(presentation.bytes);
  graphic->LoadFromStream(stream);
  return graphic;
#else
#if defined(FUZZ_READER_png)
  const QImage image = DecodePng(bytes);
#else
  const QImage image = DecodeGif(bytes);
#endif
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
#endif
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Text in metafiles needs fonts, and fonts need a GUI application.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TGraphic> graphic = newGraphic();
  const std::string bytes = framed(std::string(reinterpret_cast<const char*>(data), size));
  try {
#if defined(FUZZ_DECODES_TO_BITMAP)
    graphic = decodeToGraphic(bytes);
    if (!graphic) return 0;
#else
    TMemoryStream stream(bytes);
    graphic->LoadFromStream(stream);
#endif
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (int64_t{graphic->Width()} * graphic->Height() > kMaxBitmapPixels) std::abort();
  TBitmap target;
  target.SetSize(std::min(graphic->Width(), 256), std::min(graphic->Height(), 256));
  target.Canvas().StretchDraw(QRect(0, 0, target.Width(), target.Height()), *graphic);
  return 0;
}
