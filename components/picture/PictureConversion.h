#pragma once
// Turning a stored picture of any kind the control shows into the bytes of a Windows bitmap file.
//
// JPEG is decoded by TJPEGImage, icons and metafiles are drawn onto a white 24-bit bitmap, and
// TIFF goes through temporary files to the TIFF converter, which scales it down to the bounds
// while it decodes. The temporary files are removed whatever happens, exceptions included.

#include <QSize>
#include <string>

#include "components/picture/PictureBlob.h"
#include "platform/rtl/Streams.h"

// Bounds that let the TIFF converter keep any picture at its full size.
inline constexpr int kFullSizeBound = 100000;

// The size a conversion works towards.
struct TConversionBounds {
  int MaxWidth = kFullSizeBound;
  int MaxHeight = kFullSizeBound;
  // The caller shrinks the result to fit the bounds (FitBitmapToBounds), so a JPEG may be decoded
  // at 1/2, 1/4 or 1/8 of its size, as long as that still covers the fitted size: a fraction of
  // the work for the same picture on the screen.
  bool WillBeFitted = false;
};

// Recognises the picture in `bytes` (unwrapping it, see DetectPictureKind) and converts it into
// bitmap file bytes, left in both `bytes` and `buffer` (rewound). A TIFF is scaled to fit the
// bounds; one the converter refuses stays as TIFF bytes. Kind none leaves both empty. A picture
// its graphic class refuses raises EInvalidGraphic.
TPictureKind ConvertPictureToBitmap(std::string& bytes, TMemoryStream& buffer, TAccessHeader& header,
                                    const TConversionBounds& bounds);

// A field's stored bytes as the bitmap file the control would show at full size (empty for kind
// none; the TIFF bytes for a TIFF the converter refuses). Raises EInvalidGraphic as above.
std::string StoredPictureAsBitmap(std::string stored);

// The width and height a picture of `width` x `height` gets when fitted into the bounds.
QSize FittedSize(int width, int height, int maxWidth, int maxHeight);

// Bitmap file bytes shrunk, keeping the aspect ratio, to fit width x height; never enlarged.
// Bytes that already fit come back unchanged.
std::string FitBitmapToBounds(const std::string& bitmapFile, int width, int height);
