#pragma once
// The layouts in which pictures sit in a BLOB field, and how their kind is told apart.
//
// A field holds either a plain picture file, a bitmap wrapped in the OLE object that Access
// writes around an embedded Paintbrush picture, or a bitmap behind the 8-byte header of BDE
// graphic fields. The kind is told by the leading bytes; the wrappers are recognised only around
// bitmaps (and, for the Access wrapper, a big-endian TIFF), as the tools that write them do.
// A wrapped bitmap is cut to its own length (its file header's size, or what its pixels take,
// when the native data carries bytes after them).
//
// An Access OLE object of any other server (a document, a drawing) is shown by the picture it
// keeps of itself, its presentation (see OlePresentation.h): a metafile or a bitmap, never the
// object, which stays in the field as it was.
//
// Everything here works on byte strings in memory and never reads outside them: a wrapper whose
// header points beyond the bytes it came with is damaged and unwraps to nothing.

#include <cstdint>
#include <string>

enum class TPictureKind : int {
  pkNone = 0,  // empty or unrecognised (never shown)
  pkBitmap = 1,
  pkGif = 2,
  pkJpeg = 3,
  pkTiff = 4,
  pkIcon = 5,
  pkWmf = 6,  // Windows metafile, placeable or not
  pkEmf = 7,
  pkPng = 8,
};

// "bmp", "jpg", ... ; empty for pkNone.
std::string PictureExtension(TPictureKind kind);

// The fixed 20 bytes at the start of an Access OLE object header.
struct TOleHeader {
  uint16_t Signature = 0;
  uint16_t HeaderSize = 0;
  uint32_t ObjectType = 0;
  uint16_t ObjectNameLength = 0;
  uint16_t ClassNameLength = 0;
  uint16_t ObjectNameOffset = 0;
  uint16_t ClassNameOffset = 0;
  int16_t ObjectSize[2] = {0, 0};
};

// What an Access-wrapped picture's header said; filled each time one is unwrapped.
struct TAccessHeader {
  std::string Bytes;  // the whole header, up to and including the native data size
  TOleHeader Ole;
  std::string ObjectName;
  std::string ClassName;
  std::string ServerName;
  int32_t NativeSize = 0;
};

// Removes the Access header and the trailer after the native data from `bytes`, and describes
// the header in `header`. The native data is cut to NativeSize bytes (kept whole when shorter).
// A header that does not fit in `bytes` (shorter than its fixed part, or a server name without
// its terminating zero or the native size beyond the end) leaves `bytes` empty and `header`
// cleared; an object or class name outside the bytes is left empty.
void StripAccessHeader(std::string& bytes, TAccessHeader& header);

// Recognises the picture in `bytes`, removing an Access or BDE header in place. `header` is
// cleared, then filled when an Access header was removed. An Access OLE object that is not a
// Paintbrush picture is replaced by its presentation (kind wmf or bmp), or by nothing (kind none)
// when it has none we read. Returns the kind; does not store it.
TPictureKind DetectPictureKind(std::string& bytes, TAccessHeader& header);

// The bitmap file `bitmap` wrapped as Access writes an embedded Paintbrush picture (90 bytes more).
std::string WrapInAccessHeader(const std::string& bitmap);
// The bitmap file `bitmap` behind the BDE graphic field header (8 bytes more).
std::string WrapInBdeHeader(const std::string& bitmap);

// A stored picture with its wrappers removed: its kind, its own file bytes and their extension.
struct TUnwrappedPicture {
  TPictureKind Kind = TPictureKind::pkNone;
  std::string Bytes;
  std::string Extension;
};
// What a field's stored bytes hold (for exporting pictures in their own format).
TUnwrappedPicture UnwrapStoredPicture(std::string stored);
