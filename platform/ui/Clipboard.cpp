/*
 * Moves text and images between the class library's types and Qt's clipboard. Images going on pass
 * through SetAsHandle, which decodes the handle into a bitmap and gives Qt the image; images
 * coming off pass through GetAsHandle, which encodes Qt's image as clipboard data. Assign and
 * AssignTo build on these two for pictures and graphics. The class holds no data itself, so each
 * call sees what the system clipboard has at that moment.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtPlatform.h"

namespace {

// Qt has no clipboard before its application object exists, so each access makes sure of that
// first.
QClipboard& system() {
  ui::EnsureQt();
  return *QGuiApplication::clipboard();
}

bool isBitmapFormat(unsigned format) { return format == CF_BITMAP || format == CF_DIB; }

// The bitmap chooses the format, and SetAsHandle accepts it only if it is CF_BITMAP or CF_DIB. The
// palette is not passed on.
void placeBitmap(const TBitmap& bitmap) {
  unsigned format = 0;
  TClipboardData data;
  TPaletteHandle palette = 0;
  bitmap.SaveToClipboardFormat(format, data, palette);
  Clipboard().SetAsHandle(format, data);
}

}  // namespace

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

bool TClipboard::HasFormat(unsigned format) const {
  // Qt may return no data object at all, which counts as holding no format.
  const QMimeData* data = system().mimeData();
  if (!data) return false;
  switch (format) {
    case CF_BITMAP:
    case CF_DIB:
      return data->hasImage();
    case CF_TEXT:
    case CF_UNICODETEXT:
      return data->hasText();
    default:
      return false;
  }
}

void TClipboard::Clear() { system().clear(); }

std::string TClipboard::AsText() const { return system().text().toStdString(); }

void TClipboard::SetAsText(const std::string& text) { system().setText(QString::fromStdString(text)); }

void TClipboard::SetAsHandle(unsigned format, const TClipboardData& data) {
  if (!isBitmapFormat(format))
    throw EInvalidOperation("The clipboard cannot hold data of format " + std::to_string(format));
  TBitmap bitmap;
  // Decoding happens before the clipboard is touched, so data that raises an error here replaces
  // nothing.
  bitmap.LoadFromClipboardFormat(format, data, 0);
  system().setImage(bitmap.Image());
}

TClipboardData TClipboard::GetAsHandle(unsigned format) const {
  if (!isBitmapFormat(format)) return {};
  TClipboardData data;
  const QImage image = system().image();
  if (image.isNull()) return data;
  // Saved with 24 bits: an alpha channel from another program is dropped, as a device bitmap
  // has none.
  TBitmap bitmap;
  bitmap.SetImage(image.convertToFormat(QImage::Format_RGB32));
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  unsigned savedFormat = 0;
  TPaletteHandle palette = 0;
  bitmap.SaveToClipboardFormat(savedFormat, data, palette);
  // The format the bitmap saved as is not reported: a caller asking for CF_BITMAP or CF_DIB gets
  // the same data.
  return data;
}

void TClipboard::Assign(const TPersistent& source) {
  if (const auto* picture = dynamic_cast<const TPicture*>(&source)) {
    if (!picture->Graphic()) throw EInvalidGraphicOperation("The picture is empty");
    // Calls this method again with the graphic inside, which takes the branch below and gets its
    // emptiness check too.
    Assign(*picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
    if (graphic->Empty()) throw EInvalidGraphicOperation("The graphic is empty");
    TBitmap bitmap;
    bitmap.Assign(*graphic);
    placeBitmap(bitmap);
  } else {
    TPersistent::Assign(source);
  }
}

void TClipboard::AssignTo(TPersistent& target) const {
  auto* picture = dynamic_cast<TPicture*>(&target);
  auto* bitmap = dynamic_cast<TBitmap*>(&target);
  if (!picture && !bitmap) {
    TPersistent::AssignTo(target);
    return;
  }
  TBitmap pasted;
  // With no image the handle is null and loading raises the error here, before the target has been
  // changed.
  pasted.LoadFromClipboardFormat(CF_BITMAP, GetAsHandle(CF_BITMAP), 0);
  if (picture) picture->SetGraphic(&pasted);
  else bitmap->Assign(pasted);
}
