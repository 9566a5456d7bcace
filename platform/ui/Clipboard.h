#pragma once
// TClipboard: the system clipboard (Qt's), in the class library's terms.
//
// Formats are the clipboard format numbers the components ask about: CF_BITMAP and CF_DIB are
// both "an image is on the clipboard" (whatever put it there), CF_TEXT and CF_UNICODETEXT "a
// text is". Pictures go on as clipboard data handles (a graphic's SaveToClipboardFormat) or by
// Assign, and come off the same ways (GetAsHandle, or TPicture/TBitmap::Assign(Clipboard()));
// putting something on replaces what was there.

#include <string>

#include "platform/classes/Persistent.h"
#include "platform/classes/Published.h"
#include "platform/graphics/ClipboardData.h"

class TClipboard : public TPersistent {
  ZEDA_CLASS(TClipboard, TPersistent)

public:
  // False for formats the clipboard does not know.
  bool HasFormat(unsigned format) const;
  void Clear();
  std::string AsText() const;
  void SetAsText(const std::string& text);

  // Places bitmap data (CF_BITMAP or CF_DIB); EInvalidOperation for another format, EInvalidGraphic
  // for data our DIB reader refuses. Either way the clipboard keeps what it held.
  void SetAsHandle(unsigned format, const TClipboardData& data);
  // The clipboard's image as a 24-bit DIB for CF_BITMAP or CF_DIB; the null handle when there is
  // no image or for another format.
  TClipboardData GetAsHandle(unsigned format) const;

  // Places a picture's graphic or a graphic as a bitmap (any graphic is drawn onto one first).
  void Assign(const TPersistent& source) override;

protected:
  // Gives the clipboard's bitmap to a TPicture or TBitmap; EInvalidGraphic when no bitmap is there.
  void AssignTo(TPersistent& target) const override;
};

// The application's clipboard (brings up Qt when needed).
TClipboard& Clipboard();
