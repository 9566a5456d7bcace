#pragma once
// The records of the demonstration programs' sample databases. Copied files are compiled into the
// program as the Qt resource ":/sample" (the folder tools/zeda/sample, with their sources in its
// NOTICE.md), so an installed zeda needs nothing beside it.

#include <optional>
#include <string>
#include <vector>

namespace zedatool {

struct SampleRecord {
  std::string name;
  std::string kind;                 // empty for the media sample, which has no such field
  std::optional<std::string> blob;  // nullopt: the field stays Null
};

// Pictures in every layout and kind the picture control tells apart, and an empty record.
std::vector<SampleRecord> ImageSampleRecords();
// A video with sound and a sound clip in the media layout, and a record that holds no clip.
std::vector<SampleRecord> MediaSampleRecords();

}  // namespace zedatool
