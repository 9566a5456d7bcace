#pragma once
// The picture an OLE object keeps of itself, for showing it where its server is not at hand.
//
// An OLE 1 object stream (as Access stores an embedded or linked object behind its own header)
// holds, after the object's native data, a presentation object: a metafile ("METAFILEPICT"), a
// device-dependent bitmap ("BITMAP") or a device-independent one ("DIB"). Objects of OLE 2
// servers often carry none there; their native data is then a compound file whose presentation
// stream ("\2OlePres000", ...) holds a metafile or a DIB. A static object is a presentation alone.
//
// Only reading: the object itself is never changed. Any count or size that does not fit the
// bytes raises EInvalidGraphic; an object without a presentation we read gives kind None.

#include <string>
#include <string_view>

struct TOlePresentation {
  enum class Kind { None, Metafile, Bitmap };
  Kind kind = Kind::None;
  // Metafile: a Windows metafile: behind a placeable header of the size the presentation states
  // (at 96 pixels an inch), or, when it states none we can use, without one.
  // Bitmap: a bitmap file: a DIB's own bytes behind a file header, or a device bitmap written
  // as a 24-bit file.
  std::string bytes;
};

// `stream` starts at the OLE 1 object's version word.
TOlePresentation ReadOlePresentation(std::string_view stream);
