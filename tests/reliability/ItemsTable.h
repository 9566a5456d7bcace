#pragma once
// The table every reliability run works on, and the rule that ties its values together: a post
// writes Hits, Twice and Label at once, so a record whose three values disagree was read half
// written.

#include <cstdint>
#include <string>

namespace reliability {

// Items: ID (counter), Tag (Long, unique: who made the record and which of its records it is),
// Hits (Long), Twice (Long), Label (Text 50).
inline constexpr const char* kItemsTable = "Items";

// Tags from this number up belong to records a soak worker inserted; below it to the records the
// database was made with (or, in the crash run, to the posted sequence).
inline constexpr int32_t kInsertedTagBase = 1000000;

inline int32_t TwiceOf(int32_t hits) { return 2 * hits; }
inline std::string LabelOf(int32_t hits) { return std::to_string(hits).insert(0, 1, 'n'); }

inline bool Consistent(int32_t hits, int32_t twice, const std::string& label) {
  return twice == TwiceOf(hits) && label == LabelOf(hits);
}

}  // namespace reliability
