#include "dao/recordset/SourceShapes.h"

namespace dao::recordset {

std::string SourceShapes::Key(const jetsql::TextShape& shape, const SourceSpec& spec) {
  std::string key = shape.key;
  for (const std::string* part : {&spec.filter, &spec.sort, &spec.index}) {
    key += '\0';
    key += std::to_string(part->size());
    key += ':';
    key += *part;
  }
  return key;
}

const KeptSource* SourceShapes::Find(const std::string& key) const {
  auto found = kept_.find(key);
  return found == kept_.end() ? nullptr : &found->second;
}

void SourceShapes::Keep(const std::string& key, KeptSource source) {
  // Programs open a handful of shapes over and over; a flood of one-off texts starts afresh.
  if (kept_.size() >= kMaxKept) kept_.clear();
  kept_.insert_or_assign(key, std::move(source));
}

}  // namespace dao::recordset
