#include "dao/recordset/SourceShapes.h"

namespace dao::recordset {

namespace {

// The longest integer literal a shape binds (longer ones stay in the text).
constexpr size_t kLongestInteger = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the integer token at `at`: its digits, when nothing after them could make the
// tokenizer read them as a real ("17.5", "17e3"); 0 when there is no such token.
size_t integerAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  if (end == at || end - at > kLongestInteger) return 0;
  if (end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E')) return 0;
  return end - at;
}

}  // namespace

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

std::optional<jetsql::TextShape> SourceShapes::ShapeLikeRecent(std::string_view text) const {
  if (!recent_) return std::nullopt;
  const std::string_view old = recent_->text;
  jetsql::TextShape shape;
  shape.key = recent_->shape.key;
  size_t oldAt = 0, newAt = 0;
  for (size_t i = 0; i < recent_->lengths.size(); ++i) {
    const size_t oldBegin = recent_->shape.literals[i].first;
    const size_t between = oldBegin - oldAt;
    if (text.substr(newAt, between) != old.substr(oldAt, between)) return std::nullopt;
    const size_t newBegin = newAt + between;
    const size_t length = integerAt(text, newBegin);
    if (length == 0) return std::nullopt;
    int64_t value = 0;
    for (size_t k = newBegin; k < newBegin + length; ++k) value = value * 10 + (text[k] - '0');
    shape.literals.emplace_back(newBegin, Variant(value));
    oldAt = oldBegin + recent_->lengths[i];
    newAt = newBegin + length;
  }
  if (text.substr(newAt) != old.substr(oldAt)) return std::nullopt;
  return shape;
}

void SourceShapes::Remember(std::string_view text, const jetsql::TextShape& shape) {
  recent_.reset();
  std::vector<size_t> lengths;
  for (const auto& [offset, value] : shape.literals) {
    const size_t length = value.Type() == VarType::Int64 ? integerAt(text, offset) : 0;
    if (length == 0) return;
    lengths.push_back(length);
  }
  recent_ = RecentText{std::string(text), shape, std::move(lengths)};
}

void SourceShapes::Keep(const std::string& key, KeptSource source) {
  // Programs open a handful of shapes over and over; a flood of one-off texts starts afresh.
  if (kept_.size() >= kMaxKept) kept_.clear();
  kept_.insert_or_assign(key, std::move(source));
}

}  // namespace dao::recordset
