#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/ui/QtPlatform.h"

namespace {

QClipboard& system() {
  ui::EnsureQt();
  return *QGuiApplication::clipboard();
}

}  // namespace

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

bool TClipboard::HasFormat(unsigned format) const {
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

QImage TClipboard::Image() const { return system().image(); }

void TClipboard::SetImage(const QImage& image) { system().setImage(image); }
