#include "dao/jetfile/JetForeignTable.h"

#include <algorithm>
#include <optional>

#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/DataRows.h"
#include "dao/jetfile/UsageMap.h"

namespace dao::jetfile {

namespace {
constexpr int kRowsPerPage = 256;
}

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

}  // namespace dao::jetfile
