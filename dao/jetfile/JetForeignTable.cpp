#include "dao/jetfile/JetForeignTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <variant>

#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/DataRows.h"
#include "dao/jetfile/IndexRange.h"
#include "dao/jetfile/IndexWalk.h"
#include "dao/jetfile/JetDamage.h"
#include "dao/jetfile/UsageMap.h"
#include "dao/sql/DateText.h"

namespace dao::jetfile {

namespace {

constexpr int kRowsPerPage = 256;
constexpr int kRelationshipIndex = 2;

int64_t rowIdOf(uint32_t page, int row) { return int64_t{page} * kRowsPerPage + row + 1; }

// A GUID's braced text as the 16 bytes a row stores.
std::optional<std::vector<uint8_t>> guidBytes(const std::string& text) {
  std::string hex;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  if (hex.size() != 32) return std::nullopt;
  std::vector<uint8_t> b(16);
  for (int i = 0; i < 16; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(std::stoi(hex.substr(2 * static_cast<size_t>(i), 2), nullptr, 16));
  std::reverse(b.begin(), b.begin() + 4);
  std::reverse(b.begin() + 4, b.begin() + 6);
  std::reverse(b.begin() + 6, b.begin() + 8);
  return b;
}

// A condition's value (a storage form) in the form keys are made from, or nothing when it has
// none that keeps every row the condition admits.
std::optional<store::ForeignValue> keyValue(int type, const store::ForeignValue& value) {
  const auto* n = std::get_if<int64_t>(&value);
  const auto* d = std::get_if<double>(&value);
  const auto* t = std::get_if<std::string>(&value);
  switch (type) {
    case coltype::Byte: case coltype::Integer: case coltype::Long: case coltype::Currency: case coltype::Complex:
      if (n) return *n;
      if (d && std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 9.0e15) return static_cast<int64_t>(*d);
      return std::nullopt;
    case coltype::Single: case coltype::Double:
      if (n) return static_cast<double>(*n);
      if (d) return *d;
      return std::nullopt;
    case coltype::DateTime:
      if (t)
        if (auto day = jetsql::ParseStorageDate(*t)) return *day;
      return std::nullopt;
    case coltype::Guid:
      if (t)
        if (auto bytes = guidBytes(*t)) return *bytes;
      return std::nullopt;
    case coltype::Text: case coltype::Memo:
      // Jet's text order and an index's sort order agree on ASCII text.
      if (t && std::all_of(t->begin(), t->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return *t;
      return std::nullopt;
    case coltype::Binary:
      if (std::holds_alternative<std::vector<uint8_t>>(value)) return value;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Walks the rows of a list of pages (all of the table's, or the one of a Find).
class JetForeignTable::Cursor : public store::ForeignCursor {
public:
  Cursor(const JetForeignTable& table, std::vector<uint32_t> pages, int onlyRow = -1)
      : table_(table), pageList_(std::move(pages)), onlyRow_(onlyRow) {}

  // Reads the one row of a Find at once; the first Next then stays on it, so a caller may use the
  // cursor as it comes or call Next first.
  bool Prime() {
    primed_ = Next();
    return primed_;
  }

  bool Next() override {
    if (primed_) {
      primed_ = false;
      return true;
    }
    for (;;) {
      if (page_ && ++row_ < page_->RowCount() && (onlyRow_ < 0 || row_ == onlyRow_)) {
        if (readRow()) return true;
        continue;
      }
      if (onlyRow_ >= 0 && page_) return false;
      if (!nextPage()) return false;
    }
  }

  int64_t RowId() const override { return int64_t{page_->Number()} * kRowsPerPage + row_ + 1; }

  store::ForeignValue Value(int column) override {
    const int at = table_.columns_[static_cast<size_t>(column)];
    return ColumnValue(table_.pages_, table_.definition_.columns[static_cast<size_t>(at)], page_->Bytes(),
                       fields_[static_cast<size_t>(at)], table_.definition_.name);
  }

private:
  // The next page of the list that is a data page of the table; false after the last.
  bool nextPage() {
    const JetPages& pages = table_.pages_;
    while (next_ < pageList_.size()) {
      const uint32_t number = pageList_[next_++];
      Page bytes = pages.Read(number, table_.definition_.name);
      if (!DataPage::BelongsTo(*bytes, table_.definition_.page)) continue;
      page_.emplace(pages, number, std::move(bytes), table_.definition_.name);
      row_ = onlyRow_ >= 0 ? onlyRow_ - 1 : -1;
      return true;
    }
    page_.reset();
    return false;
  }

  // Cracks the current row; false for a slot that holds none.
  bool readRow() {
    const RowBounds& slot = page_->Row(row_);
    if (!slot.live) return false;
    if (!CrackRow(table_.definition_, table_.pages_.Jet3(), page_->Bytes(), slot, fields_))
      table_.pages_.Fail(table_.definition_.name, page_->Number());
    return true;
  }

  const JetForeignTable& table_;
  std::vector<uint32_t> pageList_;
  size_t next_ = 0;
  int onlyRow_;
  std::optional<DataPage> page_;
  int row_ = -1;
  bool primed_ = false;
  std::vector<FieldSpan> fields_;
};

namespace {
std::vector<int> servedColumns(const TableDefinition& definition) {
  std::vector<int> columns;
  for (size_t i = 0; i < definition.columns.size(); ++i)
    if (IsServedColumnType(definition.columns[i].type)) columns.push_back(static_cast<int>(i));
  return columns;
}
}  // namespace

JetForeignTable::JetForeignTable(const JetPages& pages, TableDefinition definition)
    : JetForeignTable(pages, definition, servedColumns(definition)) {}

JetForeignTable::JetForeignTable(const JetPages& pages, TableDefinition definition, std::vector<int> columns)
    : pages_(pages), definition_(std::move(definition)), columns_(std::move(columns)) {
  dataPages_ = ReadUsageMap(pages_, definition_.usageMap, definition_.name);
}

int64_t JetForeignTable::EstimatedRows() { return definition_.rowCount; }

std::unique_ptr<store::ForeignCursor> JetForeignTable::Scan() { return std::make_unique<Cursor>(*this, dataPages_); }

std::unique_ptr<store::ForeignCursor> JetForeignTable::Find(int64_t rowId) {
  if (rowId < 1) return nullptr;
  const int64_t page = (rowId - 1) / kRowsPerPage;
  const int row = static_cast<int>((rowId - 1) % kRowsPerPage);
  if (page > UINT32_MAX || !std::binary_search(dataPages_.begin(), dataPages_.end(), static_cast<uint32_t>(page))) return nullptr;
  auto cursor = std::make_unique<Cursor>(*this, std::vector<uint32_t>{static_cast<uint32_t>(page)}, row);
  if (!cursor->Prime()) return nullptr;
  return cursor;
}

// The rows of an index walk, each read as Find reads it.
class JetForeignTable::WalkCursor : public store::ForeignCursor {
public:
  WalkCursor(JetForeignTable& table, const Walkable& walkable, KeyRange range)
      : table_(table),
        walk_(table.pages_.Format(), [this](uint32_t number) { return source(number); }, table.pages_.PageCount(), walkable.rootPage,
              std::move(range)) {}

  bool Next() override {
    try {
      while (walk_.Next()) {
        const int64_t id = table_.resolve(walk_.Row());
        if (id == 0) continue;  // an entry whose row is gone
        row_ = table_.Find(id);
        if (row_) return true;
      }
    } catch (const DamagedIndexPage& e) {
      table_.pages_.Fail(table_.definition_.name, e.Page());
    }
    row_.reset();
    return false;
  }
  int64_t RowId() const override { return row_->RowId(); }
  store::ForeignValue Value(int column) override { return row_->Value(column); }

private:
  // The walker parses a page before it asks for the next, so the last page read is all it needs.
  std::span<const uint8_t> source(uint32_t number) {
    held_ = table_.pages_.Read(number, table_.definition_.name);
    return *held_;
  }

  JetForeignTable& table_;
  Page held_;
  IndexWalk walk_;
  std::unique_ptr<store::ForeignCursor> row_;
};

const std::vector<JetForeignTable::Walkable>& JetForeignTable::walkable() {
  if (walkable_) return *walkable_;
  walkable_.emplace();
  const uint32_t order = pages_.Header().sortOrder;
  const TextSortOrder textOrder = SortOrderOf(pages_.Format(), static_cast<uint16_t>(order & 0xFFFF), static_cast<uint8_t>(order >> 24));
  for (const LogicalIndex& logical : definition_.indexes) {
    const RealIndex& real = definition_.realIndexes[static_cast<size_t>(logical.realIndex)];
    // An index that ignores Nulls lacks the rows whose keys are all Null, which a walk must give.
    if (logical.kind == kRelationshipIndex || (real.flags & indexflag::IgnoreNulls)) continue;
    Walkable w;
    w.index.name = logical.name;
    w.index.unique = (real.flags & indexflag::Unique) != 0;
    w.key.format = pages_.Format();
    w.rootPage = real.firstPage;
    bool served = !real.columns.empty();
    for (const IndexColumn& column : real.columns) {
      auto at = std::find(columns_.begin(), columns_.end(), column.column);
      served = served && at != columns_.end();
      if (!served) break;
      w.index.columns.push_back(static_cast<int>(at - columns_.begin()));
      w.index.descending.push_back(column.descending);
      w.key.columns.push_back({static_cast<uint8_t>(definition_.columns[static_cast<size_t>(column.column)].type), column.descending, textOrder});
    }
    if (served && CanEncode(w.key)) walkable_->push_back(std::move(w));
  }
  return *walkable_;
}

std::vector<store::ForeignIndex> JetForeignTable::Indexes() {
  std::vector<store::ForeignIndex> indexes;
  for (const Walkable& w : walkable()) indexes.push_back(w.index);
  return indexes;
}

int64_t JetForeignTable::resolve(RowPosition row) const {
  if (!std::binary_search(dataPages_.begin(), dataPages_.end(), row.page)) return 0;
  Page bytes = pages_.Read(row.page, definition_.name);
  if (!DataPage::BelongsTo(*bytes, definition_.page)) return 0;
  DataPage page(pages_, row.page, bytes, definition_.name);
  auto slot = page.Slot(row.row);
  if (!slot || !slot->pointer) return rowIdOf(row.page, row.row);
  if (slot->end - slot->start < 4) pages_.Fail(definition_.name, row.page);
  const RowPointer to = PointerAt(bytes->data() + slot->start);
  return rowIdOf(to.page, to.row);
}

std::unique_ptr<store::ForeignCursor> JetForeignTable::Walk(int index, const std::vector<store::ForeignCondition>& conditions) {
  const Walkable& w = walkable().at(static_cast<size_t>(index));
  std::vector<IndexCondition> keyed;
  for (const store::ForeignCondition& condition : conditions) {
    auto at = std::find(w.index.columns.begin(), w.index.columns.end(), condition.column);
    if (at == w.index.columns.end()) continue;
    const size_t position = static_cast<size_t>(at - w.index.columns.begin());
    auto value = keyValue(w.key.columns[position].type, condition.value);
    if (!value && !std::holds_alternative<std::monostate>(condition.value)) continue;
    keyed.push_back({static_cast<int>(position), condition.op, value ? *value : store::ForeignValue{}});
  }
  std::optional<KeyRange> range;
  try {
    range = RangeOf(w.key, keyed);
  } catch (const UnencodableValue&) {
    range = KeyRange{};  // no narrowing: SQLite checks the conditions
  }
  if (!range) return std::make_unique<Cursor>(*this, std::vector<uint32_t>{});
  return std::make_unique<WalkCursor>(*this, w, std::move(*range));
}

}  // namespace dao::jetfile
