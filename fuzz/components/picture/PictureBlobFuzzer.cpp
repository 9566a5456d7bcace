// Feeds arbitrary bytes, as a picture field would hold them, to the recognition that strips the
// Access and BDE headers, and to the unwrapping the export uses. Besides the sanitizers' findings
// it traps when unwrapping grows the bytes, when a recognised kind has no extension, or when a
// bitmap wrapped in the Access header does not come back out unchanged. Only an OLE object's
// device bitmap may grow: its rows, padded to words, become a bitmap file's rows of 24 bits.

#include <cstdlib>
#include <string>

#include "components/picture/PictureBlob.h"

namespace {

// A bitmap drawn from the presentation of an Access OLE object of another server than Paintbrush.
bool drawnFromOlePresentation(const std::string& stored, TPictureKind kind, const TAccessHeader& header) {
  return kind == TPictureKind::pkBitmap && stored.starts_with("\x15\x1C") && header.ServerName != "PBrush";
}

void CheckRecognition(const std::string& stored) {
  std::string bytes = stored;
  TAccessHeader header;
  const TPictureKind kind = DetectPictureKind(bytes, header);
  if (bytes.size() > stored.size() && !drawnFromOlePresentation(stored, kind, header)) __builtin_trap();
  if (kind != TPictureKind::pkNone && PictureExtension(kind).empty()) __builtin_trap();
  if (header.Bytes.size() > stored.size()) __builtin_trap();
}

void CheckUnwrapping(const std::string& stored) {
  const TUnwrappedPicture picture = UnwrapStoredPicture(stored);
  std::string bytes = stored;
  TAccessHeader header;
  DetectPictureKind(bytes, header);
  if (picture.Bytes.size() > stored.size() && !drawnFromOlePresentation(stored, picture.Kind, header)) __builtin_trap();
  if (picture.Extension != PictureExtension(picture.Kind)) __builtin_trap();
}

// Whatever the bytes, the Access wrapper around them unwraps to exactly them.
void CheckAccessRoundTrip(const std::string& bytes) {
  std::string wrapped = WrapInAccessHeader(bytes);
  TAccessHeader header;
  StripAccessHeader(wrapped, header);
  if (wrapped != bytes || header.NativeSize != static_cast<int32_t>(bytes.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  CheckRecognition(stored);
  CheckUnwrapping(stored);
  CheckAccessRoundTrip(stored);
  CheckRecognition(WrapInBdeHeader(stored));
  return 0;
}
