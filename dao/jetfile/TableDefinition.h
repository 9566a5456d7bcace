#pragma once
// A table's definition as the file keeps it: a chain of definition pages (type 2, each naming the
// next) that hold a header with the counts, then the columns, their names, the real indexes (the
// trees of keys), the logical indexes (what DAO lists; several may share a real one) and their
// names. Read from the pages of the file alone; every count, length and page number is checked
// against the definition's bytes and the file before it is used.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/LittleEndian.h"

namespace dao::jetfile {

// Column type codes of the file.
namespace coltype {
constexpr int Boolean = 0x01, Byte = 0x02, Integer = 0x03, Long = 0x04, Currency = 0x05, Single = 0x06, Double = 0x07,
              DateTime = 0x08, Binary = 0x09, Text = 0x0A, Ole = 0x0B, Memo = 0x0C, Guid = 0x0F, Numeric = 0x10,
              BigBinary = 0x11, Complex = 0x12, BigInt = 0x13;
}

struct ColumnDefinition {
  std::string name;
  int type = 0;
  int number = 0;       // its place among the row's columns (deleted columns keep theirs)
  int varIndex = 0;     // its entry in a row's table of variable offsets
  int fixedOffset = 0;  // where a fixed column lies after the row's column count
  int size = 0;         // bytes (a text's in the file: UCS-2 in Jet 4)
  int flags = 0;
  int precision = 0, scale = 0;  // of a numeric column
  bool fixed = false;
  bool autoNumber = false;
  bool compressedText = false;  // Jet 4's compressed Unicode allowed
  uint32_t complexId = 0;       // of a complex column
};

struct IndexColumn {
  int column = 0;  // position in TableDefinition::columns
  bool descending = false;
};

// A real index: the tree of keys.
struct RealIndex {
  std::vector<IndexColumn> columns;
  RowPointer usageMap;
  uint32_t firstPage = 0;
  int flags = 0;  // 0x01 unique, 0x02 ignore nulls, 0x08 required
};

// A logical index: what DAO lists.
struct LogicalIndex {
  std::string name;
  int number = 0;
  int realIndex = 0;  // position in TableDefinition::realIndexes
  int kind = 0;       // 1 primary key, 2 the foreign key of a relationship, 0 other
  int relatedTableKind = 0;
  int relatedIndex = -1;
  uint32_t relatedTablePage = 0;
  bool cascadeUpdates = false, cascadeDeletes = false, cascadeNull = false;
};

namespace indexflag {
constexpr int Unique = 0x01, IgnoreNulls = 0x02, Required = 0x08;
}

struct TableDefinition {
  std::string name;
  uint32_t page = 0;  // its first definition page
  bool systemTable = false;
  uint32_t rowCount = 0;
  int variableColumns = 0;  // variable column slots, deleted ones included
  RowPointer usageMap;
  std::vector<ColumnDefinition> columns;  // in the order of their numbers
  std::vector<RealIndex> realIndexes;
  std::vector<LogicalIndex> indexes;

  int FindColumn(const std::string& columnName) const;  // position, -1 when none
};

// Reads the definition starting at `page` of the table named `name` (the name only labels the
// errors). Raises 3343 naming the file and the table (and the page, where one is to blame) when
// the chain leaves the file, comes back to a page or holds a page of another kind, or when its
// entries run past its bytes.
TableDefinition ReadTableDefinition(const JetPages& pages, uint32_t page, const std::string& name);

}  // namespace dao::jetfile
