// Feeds arbitrary bytes to one picture reader (chosen when the harness is built: bitmap, icon,
// placeable, plain or enhanced metafile, JPEG, PNG, GIF, the presentation of an OLE object),
// then draws what it accepted onto a bitmap. The metafile harnesses put the format's signature in
// front of the bytes so that the fuzzer spends its time in the records. Besides the sanitizers'
// findings, anything but EInvalidGraphic escaping a reader is a failure, as is a decoded picture
// larger than the readers allow.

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

// Each reader loads the bytes into a graphic, or gives none (an OLE object without a presentation).

// A graphic class's own loading, with the format's signature put in front where it has one.
template <typename Graphic>
std::unique_ptr<TGraphic> loaded(const std::string& bytes) {
  auto graphic = std::make_unique<Graphic>();
  TMemoryStream stream(bytes);
  graphic->LoadFromStream(stream);
  return graphic;
}

// Pixels a reader decoded, as a bitmap.
std::unique_ptr<TGraphic> asBitmap(const QImage& image) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

#if defined(FUZZ_READER_bmp)
std::unique_ptr<TGraphic> load(const std::string& bytes) { return loaded<TBitmap>(bytes); }
#elif defined(FUZZ_READER_ico)
std::unique_ptr<TGraphic> load(const std::string& bytes) { return loaded<TIcon>(bytes); }
#elif defined(FUZZ_READER_wmf)
std::unique_ptr<TGraphic> load(const std::string& bytes) {
  return loaded<TMetafile>(std::string("\xD7\xCD\xC6\x9A", 4) + bytes);
}
#elif defined(FUZZ_READER_wmfplain)
std::unique_ptr<TGraphic> load(const std::string& bytes) {
  return loaded<TMetafile>(std::string("\x01\x00\x09\x00\x00\x03", 6) + bytes);
}
#elif defined(FUZZ_READER_emf)
std::unique_ptr<TGraphic> load(std::string bytes) {
  if (bytes.size() >= 40) std::memcpy(bytes.data() + 36, " EMF", 4);  // at 40 once the type is in front
  return loaded<TMetafile>(std::string("\x01\0\0\0", 4) + bytes);
}
#elif defined(FUZZ_READER_jpeg)
std::unique_ptr<TGraphic> load(const std::string& bytes) { return loaded<TJPEGImage>(bytes); }
#elif defined(FUZZ_READER_png)
std::unique_ptr<TGraphic> load(const std::string& bytes) { return asBitmap(DecodePng(bytes)); }
#elif defined(FUZZ_READER_gif)
std::unique_ptr<TGraphic> load(const std::string& bytes) { return asBitmap(DecodeGif(bytes)); }
#elif defined(FUZZ_READER_ole)
// The presentation's metafile or bitmap file, loaded by its class.
std::unique_ptr<TGraphic> load(const std::string& bytes) {
  const TOlePresentation presentation = ReadOlePresentation(bytes);
  switch (presentation.kind) {
    case TOlePresentation::Kind::Metafile: return loaded<TMetafile>(presentation.bytes);
    case TOlePresentation::Kind::Bitmap: return loaded<TBitmap>(presentation.bytes);
    case TOlePresentation::Kind::None: break;
  }
  return nullptr;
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
  std::unique_ptr<TGraphic> graphic;
  try {
    graphic = load(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (!graphic) return 0;
  if (int64_t{graphic->Width()} * graphic->Height() > kMaxBitmapPixels) std::abort();
  TBitmap target;
  target.SetSize(std::min(graphic->Width(), 256), std::min(graphic->Height(), 256));
  target.Canvas().StretchDraw(QRect(0, 0, target.Width(), target.Height()), *graphic);
  return 0;
}
