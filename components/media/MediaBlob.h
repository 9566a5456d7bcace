#pragma once
// The media BLOB layout and the names its clips get on disk.
//
// A media field holds "MP", CR LF, the clip's file name, CR LF, then the bytes of the media file
// unchanged. Anything else (an empty field, a picture, other bytes) is not media.
//
// The stored file name comes from the database, so it is never trusted as a path: only its last
// name counts (after the last '\', '/' or drive colon), CR, LF and NUL characters are dropped, and "." and ".."
// name nothing. A clip therefore always lands inside the folder it is written to.

#include <optional>
#include <string>

class TBlobField;

namespace media {

struct MediaClip {
  std::string fileName;  // as stored
  std::string bytes;     // the media file
};

// True when `field` begins with "MP" and CR LF.
bool IsMediaBlob(const std::string& field);
// The clip of a media field; nullopt when the field is not media. A field whose name line has no
// closing CR LF raises EDatabaseError (a broken field).
std::optional<MediaClip> ParseMediaBlob(const std::string& field);
// The field content for a clip.
std::string BuildMediaBlob(const std::string& fileName, const std::string& bytes);

// The stored name as a plain file name (see above); empty when nothing usable is left.
std::string SafeMediaFileName(const std::string& storedName);

// Writes the clip held in `field` (a media BLOB field of the current record) into a new file in
// `folder` under its stored name, made safe, and returns the path written; "" when the field holds
// no media. Raises EDatabaseError when the stored name leaves no usable file name, and the stream
// errors when the file cannot be written: EFCreateError also when anything already stands at that
// name (a file, a folder, a link), which is left as it is.
std::string WriteMediaClip(const TBlobField& field, const std::string& folder);

}  // namespace media
