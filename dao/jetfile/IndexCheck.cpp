/*
 * Compares a table's rows with its index trees. CheckIndexes first reads the table into a map from
 * row id to served values, then takes the real indexes one after the other: it builds a key
 * definition from the index's columns, walks the tree with IndexWalk, encodes the values of the
 * row an entry names and compares the bytes with the stored key. Row ids met in the walk are
 * collected, so that a last pass over the map can report rows without an entry. Differences become
 * lines of text in the result.
 */
#include "dao/jetfile/IndexCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexWalk.h"

namespace dao::jetfile {

namespace {

// The first logical index that points at the real one lends its name; a real index that none
// points at is named by its position, as in "index #2".
std::string nameOf(const TableDefinition& definition, size_t real) {
  for (const LogicalIndex& logical : definition.indexes)
    if (logical.realIndex == static_cast<int>(real)) return "index " + logical.name;
  return "index #" + std::to_string(real);
}

std::string hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace

IndexCheckResult CheckIndexes(const JetPages& pages, JetForeignTable& table) {
  IndexCheckResult result;
  const TableDefinition& definition = table.Definition();
  const std::vector<int>& served = table.Columns();

  // Holds the rows' values in memory, because the walk meets rows in key order and looks them up
  // by id.
  std::map<int64_t, std::vector<store::ForeignValue>> rows;
  for (auto cursor = table.Scan(); cursor->Next();) {
    std::vector<store::ForeignValue> values;
    for (size_t c = 0; c < served.size(); ++c) values.push_back(cursor->Value(static_cast<int>(c)));
    rows.emplace(cursor->RowId(), std::move(values));
  }

  // The low 16 bits are the locale and the top byte the version: 0x01000409 gives locale 1033 and
  // version 1. This one order serves the text columns of all the indexes.
  const uint32_t order = pages.Header().sortOrder;
  const TextSortOrder textOrder = SortOrderOf(pages.Format(), static_cast<uint16_t>(order & 0xFFFF), static_cast<uint8_t>(order >> 24));
  for (size_t r = 0; r < definition.realIndexes.size(); ++r) {
    const RealIndex& real = definition.realIndexes[r];
    const std::string name = nameOf(definition, r);
    KeyDefinition key;
    key.format = pages.Format();
    std::vector<size_t> positions;  // each key column's place in the served values
    std::string why;
    for (const IndexColumn& column : real.columns) {
      auto at = std::find(served.begin(), served.end(), column.column);
      if (at == served.end()) {
        why = "a column the table does not serve";
        break;
      }
      positions.push_back(static_cast<size_t>(at - served.begin()));
      key.columns.push_back({static_cast<uint8_t>(definition.columns[static_cast<size_t>(column.column)].type), column.descending, textOrder});
    }
    if (why.empty() && real.columns.empty()) why = "no columns";
    if (why.empty())
      if (auto cannot = WhyCannotEncode(key)) why = *cannot;
    if (!why.empty()) {
      result.notChecked.push_back(name + ": " + why);
      continue;
    }
    ++result.indexesChecked;

    auto keyValues = [&](const std::vector<store::ForeignValue>& values) {
      std::vector<store::ForeignValue> picked;
      for (size_t p : positions) picked.push_back(values[p]);
      return picked;
    };
    const bool ignoresNulls = (real.flags & indexflag::IgnoreNulls) != 0;
    // One value is enough to keep a row in the index: the key (Null, 5) still needs an entry,
    // (Null, Null) does not.
    auto leftOut = [&](const std::vector<store::ForeignValue>& picked) {
      return ignoresNulls && std::all_of(picked.begin(), picked.end(), [](const store::ForeignValue& v) {
               return std::holds_alternative<std::monostate>(v);
             });
    };

    std::set<int64_t> found;
    // Keeps the page last read alive, since the span given to the walk points into it and must
    // stay valid until the next call.
    Page held;
    auto source = [&](uint32_t number) -> std::span<const uint8_t> {
      held = pages.Read(number, definition.name);
      return *held;
    };
    try {
      IndexWalk walk(pages.Format(), source, pages.PageCount(), real.firstPage);
      while (walk.Next()) {
        ++result.entriesChecked;
        const RowPosition entry = walk.Row();
        const std::string at = "entry of page " + std::to_string(entry.page) + " row " + std::to_string(entry.row);
        const int64_t id = table.RowIdOfEntry(entry);
        auto row = rows.find(id);
        if (id == 0 || row == rows.end()) {
          result.problems.push_back(name + ": the " + at + " names no live row");
          continue;
        }
        // The id is recorded before the keys are compared, so a row with a wrong key is not
        // reported again below as having no entry.
        if (!found.insert(id).second) {
          result.problems.push_back(name + ": the " + at + " names a row found before");
          continue;
        }
        const auto picked = keyValues(row->second);
        if (leftOut(picked)) result.problems.push_back(name + ": the " + at + " has a Null key the index ignores");
        std::vector<uint8_t> made;
        try {
          made = EncodeKey(key, picked);
        } catch (const UnencodableValue& e) {
          result.problems.push_back(name + ": the row of the " + at + " has a value without a key (" + e.what() + ")");
          continue;
        }
        if (made != walk.Key())
          result.problems.push_back(name + ": the " + at + " has the key " + hex(walk.Key()) + ", its row's values make " + hex(made));
      }
    } catch (const DamagedIndexPage& e) {
      // Damage ends the walk of this index only. Rows whose entries were not reached by then are
      // also listed below as having no entry.
      result.problems.push_back(name + ": " + e.what());
    }
    for (const auto& [id, values] : rows)
      if (!found.count(id) && !leftOut(keyValues(values)))
        result.problems.push_back(name + ": row " + std::to_string(id) + " has no entry");
  }
  return result;
}

}  // namespace dao::jetfile
