#pragma once
// TClipboard: the system clipboard (Qt's), in the class library's terms.
//
// Formats are the clipboard format numbers the components ask about: CF_BITMAP and CF_DIB are
// both "an image is on the clipboard" (whatever put it there), CF_TEXT and CF_UNICODETEXT "a
// text is". An image goes on and comes off as a QImage; putting something on replaces what was
// there.

#include <string>

class QImage;

enum TClipboardFormat : unsigned { CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13 };

class TClipboard {
public:
  // False for formats the clipboard does not know.
  bool HasFormat(unsigned format) const;
  void Clear();
  std::string AsText() const;
  void SetAsText(const std::string& text);
  // The image on the clipboard; a null image when there is none.
  QImage Image() const;
  void SetImage(const QImage& image);
};

// The application's clipboard (brings up Qt when needed).
TClipboard& Clipboard();
