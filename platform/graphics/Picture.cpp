/*
 * Holds one graphic, replaces it, and moves it to and from files and streams. Operations that
 * change which graphic is held end in replace, which takes ownership, hooks the graphic's change
 * notice to the picture's own and then reports the change. New graphics are built and filled
 * before they get there, so an exception on the way leaves the old one in place. Graphics handed
 * in from outside are copied, never adopted.
 */
#include "platform/graphics/Picture.h"

#include "platform/graphics/GraphicClasses.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

// The extension comes without its dot and in its original case. A dot that belongs to a folder
// does not count: "a.b/pic" gives an empty text.
std::string extensionOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t separator = path.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return path.substr(dot + 1);
}

// Creates the copy by class name, so it has the concrete class of the original rather than that of
// the reference.
std::unique_ptr<TGraphic> copyOf(const TGraphic& graphic) {
  std::unique_ptr<TGraphic> copy = NewGraphicOfClass(graphic.ClassName());
  if (!copy) throw EInvalidGraphicOperation("Cannot copy a graphic of class " + graphic.ClassName());
  copy->Assign(graphic);
  return copy;
}

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::replace(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // The handler captures this, so it is valid only while the picture stays at the same address and
  // owns the graphic.
  if (graphic_) graphic_->OnChange = [this] { changed(); };
  changed();
}

void TPicture::changed() const {
  if (OnChange) OnChange();
}

// The copy is complete before the old graphic is released, so passing the picture's own graphic
// works.
void TPicture::SetGraphic(const TGraphic* graphic) { replace(graphic ? copyOf(*graphic) : nullptr); }

TBitmap& TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) replace(std::make_unique<TBitmap>());
  // The cast is sound because the line above has just put a TBitmap in place if there was none.
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::string& path) {
  const std::string extension = extensionOf(path);
  std::unique_ptr<TGraphic> graphic = NewGraphicForExtension(extension);
  if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  graphic->LoadFromFile(path);
  replace(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& path) const {
  if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::Assign(const TPersistent& source) {
  if (const auto* picture = dynamic_cast<const TPicture*>(&source)) {
    SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // The last argument says whether there is data to store; an empty picture has none.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, graphic_ != nullptr);
}

void TPicture::ReadData(TStream& stream) {
  uint8_t length = 0;
  if (stream.Read(&length, 1) != 1) throw EInvalidGraphic("Stored picture data is truncated");
  const std::string className = stream.ReadString(length);
  // A shorter text than announced means that the stream ended inside the name.
  if (className.size() != length) throw EInvalidGraphic("Stored picture data is truncated");
  std::unique_ptr<TGraphic> graphic = NewGraphicOfClass(className);
  if (!graphic) throw EInvalidGraphic("Unknown picture class " + className);
  graphic->ReadData(stream);
  replace(std::move(graphic));
}

void TPicture::WriteData(TStream& stream) const {
  if (!graphic_) return;
  const std::string& className = graphic_->ClassName();
  // The length takes one byte, so a class name has to fit in 255 characters.
  const auto length = static_cast<uint8_t>(className.size());
  stream.WriteBuffer(&length, 1);
  stream.WriteString(className);
  graphic_->WriteData(stream);
}
