#include "components/media/MediaBlob.h"

#include <algorithm>
#include <memory>

#include "components/media/MediaMessages.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/os/Files.h"
#include "platform/rtl/Streams.h"

namespace media {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSignature = "MP\r\n";

}  // namespace

bool IsMediaBlob(const std::string& field) { return field.starts_with(kSignature); }

std::optional<MediaClip> ParseMediaBlob(const std::string& field) {
  if (!IsMediaBlob(field)) return std::nullopt;
  // The search starts past the signature, whose own CR LF would match first. In
  // "MP\r\na.avi\r\nXYZ" nameEnd is 9, so the name is the 5 characters from 4 and the bytes start
  // at 11.
  size_t nameEnd = field.find(kLineEnd, kSignature.size());
  if (nameEnd == std::string::npos) DatabaseError(messages::kBrokenLayout);
  return MediaClip{field.substr(kSignature.size(), nameEnd - kSignature.size()),
                   field.substr(nameEnd + kLineEnd.size())};
}

// fileName must hold no CR LF, or parsing would end the name there and count the rest as media
// bytes.
std::string BuildMediaBlob(const std::string& fileName, const std::string& bytes) {
  std::string field(kSignature);
  field.append(fileName).append(kLineEnd).append(bytes);
  return field;
}

std::string SafeMediaFileName(const std::string& storedName) {
  std::string name = os::ExtractFileName(storedName);
  std::erase_if(name, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  // Tested after the erase, since dropping characters can itself leave "..", as with ".\r.".
  return name == "." || name == ".." ? std::string() : name;
}

std::string WriteMediaClip(const TBlobField& field, const std::string& folder) {
  TMemoryStream content;
  field.SaveToStream(content);
  std::optional<MediaClip> clip = ParseMediaBlob(content.Bytes());
  if (!clip) return {};
  std::string name = SafeMediaFileName(clip->fileName);
  if (name.empty()) DatabaseError(messages::kNoFileName);
  const std::string path = os::IncludeTrailingPathDelimiter(os::NativePath(folder)) + name;
  std::unique_ptr<TFileStream> file = os::CreateNewFile([&](uint32_t) { return path; }, 1, 0666);
  file->WriteString(clip->bytes);
  return path;
}

}  // namespace media
