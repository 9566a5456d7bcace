// Feeds arbitrary bytes, as a media field would hold them, to the media layout's parser, and the
// stored name to the file-name cleaning. Besides the sanitizers' findings it traps when a parsed
// clip does not build back into the same field, when a cleaned name could leave its folder (a
// separator, "." or "..") or keeps a CR, LF or NUL, and when anything but EDatabaseError escapes.

#include <string>

#include "components/media/MediaBlob.h"
#include "platform/rtl/Exceptions.h"

namespace {

void CheckFileName(const std::string& stored) {
  const std::string name = media::SafeMediaFileName(stored);
  if (name == "." || name == "..") __builtin_trap();
  if (name.find_first_of(std::string("/\\:\r\n\0", 7)) != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string field(reinterpret_cast<const char*>(data), size);
  try {
    const std::optional<media::MediaClip> clip = media::ParseMediaBlob(field);
    if (clip.has_value() != media::IsMediaBlob(field)) __builtin_trap();
    if (clip) {
      if (media::BuildMediaBlob(clip->fileName, clip->bytes) != field) __builtin_trap();
      CheckFileName(clip->fileName);
    }
  } catch (const EDatabaseError&) {
    if (!media::IsMediaBlob(field)) __builtin_trap();
  }
  CheckFileName(field);
  return 0;
}
