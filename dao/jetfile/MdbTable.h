#pragma once
// One table of a Jet or ACE file read through mdbtools' library, for the saved queries' system
// table (SavedQueries.h; the tables themselves are served from the page layer, JetForeignTable.h):
// its fields (types, sizes, attributes) and indexes, and its records as variants in the engine's
// value types.
//
// Fixed-size values (numbers, currency, dates, GUIDs) are taken from the row's raw bytes rather
// than from mdbtools' text, so a currency amount keeps its last ten-thousandth and a date before
// 1900 or in the year 9999 keeps its day. Memo and OLE values are read chunk by chunk to their end.

#include <functional>
#include <string>
#include <vector>

#include "dao/jetfile/MdbFile.h"
#include "dao/store/Schema.h"
#include "platform/rtl/Variant.h"

namespace dao::jetfile {

class MdbTable {
public:
  // Raises DamagedTable (DAO's 3343 naming the table) when the table's definition cannot be read
  // or holds more entries than its pages, and the file's 3343 when its pages lie past the end of
  // the file. ACE complex columns are left out.
  MdbTable(const MdbFile& file, MdbCatalogEntry* entry);
  ~MdbTable();
  MdbTable(const MdbTable&) = delete;
  MdbTable& operator=(const MdbTable&) = delete;

  // The definition with the fields the engine can hold; a column it cannot (an ACE complex column
  // not kept: attachments, multi-valued lists, version history) is left out and named in Skipped().
  const store::TableDef& Definition() const { return definition_; }
  const std::vector<std::string>& Skipped() const { return skipped_; }

  // Calls `record` with each record's values, in the order of Definition().fields.
  void ForEachRecord(const std::function<void(const std::vector<Variant>&)>& record);

private:
  void readFields();
  void readIndexes();
  Variant value(MdbColumn* column, const std::vector<char>& bound, int boundLength) const;
  std::string longValue(MdbColumn* column) const;

  const MdbFile& file_;
  MdbTableDef* table_ = nullptr;
  store::TableDef definition_;
  std::vector<MdbColumn*> columns_;  // the mdbtools column of each field
  std::vector<int> bindNumbers_;     // and its 1-based place among the table's columns
  std::vector<std::string> skipped_;
};

}  // namespace dao::jetfile
