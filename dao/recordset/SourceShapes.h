#pragma once
// Sources opened from Select texts, kept by the shape of their text (jetsql::ShapeOf): a detail
// following its master opens "SELECT * FROM Lines WHERE OrderID = 17", then "... = 18", and
// only the literal differs. A text of a kept shape skips the parsing, the translation and the
// definition look-ups; its literals are bound into the kept SQL, whose statements the connection
// keeps prepared. What is kept lives with the connection's table definitions
// (store::TableCache::Derived), so a changed schema, a stored query saved or any other change
// that makes the definitions stale forgets it.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dao/recordset/RecordSource.h"
#include "dao/sql/JetSql.h"

namespace dao::recordset {

struct KeptSource {
  RecordSource source;  // without values: whereValues and whereTypes are filled per open
  std::vector<jetsql::Parameter> whereParameters;
  std::vector<size_t> literals;  // for each bound literal of the WHERE, its index in the shape
  std::vector<jetsql::Parameter> filterParameters;
};

class SourceShapes {
public:
  // The key of a spec whose text has this shape.
  static std::string Key(const jetsql::TextShape& shape, const SourceSpec& spec);
  const KeptSource* Find(const std::string& key) const;
  void Keep(const std::string& key, KeptSource source);

  // The shape of `text` (as jetsql::ShapeOf gives it) when it is the text last remembered with
  // only its integer literals changed - the next master value of a detail - found by comparing
  // the texts around the literals instead of tokenizing; nullopt otherwise, and then the caller
  // asks ShapeOf.
  std::optional<jetsql::TextShape> ShapeLikeRecent(std::string_view text) const;
  // Remembers a text and its shape for ShapeLikeRecent; only a shape whose literals are all
  // integers is remembered.
  void Remember(std::string_view text, const jetsql::TextShape& shape);

private:
  static constexpr size_t kMaxKept = 64;
  std::unordered_map<std::string, KeptSource> kept_;
  struct RecentText {
    std::string text;
    jetsql::TextShape shape;
    std::vector<size_t> lengths;  // each literal's length in `text`
  };
  std::optional<RecentText> recent_;
};

}  // namespace dao::recordset
