#pragma once
// What a recordset reads: a base table (a user table, or a temporary table that holds the rows of
// any other query) and a keyset of its row ids in record order.
//
// A source text that names a table, or a SELECT of plain columns of one table (aliased or not)
// with WHERE and ORDER BY, reads the table itself: its rows can be edited and other users' changes show when a
// row is visited. Any other statement (joins, expressions, grouping, unions, stored queries
// built that way) is run once into a temporary table, which its recordset reads without updating.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/DatabaseContext.h"
#include "dao/store/Schema.h"
#include "platform/rtl/Variant.h"

namespace dao::recordset {

struct ColumnMeta {
  store::FieldDef def;     // name, type, size, attributes, required, default, properties
  std::string column;      // the column of the base table
  std::string sourceTable; // the user table it comes from; empty for a computed value
};

// The parameter values a statement may ask for, by name (without regard to case).
struct ParameterValues {
  std::vector<std::pair<std::string, Variant>> values;
  std::optional<Variant> Find(const std::string& name) const;
};

struct SourceSpec {
  std::string text;        // a table name, a stored query's name or a Jet SQL statement
  std::string filter;      // Jet condition added to the source's own (Recordset.Filter)
  std::string sort;        // Jet sort list replacing the source's order (Recordset.Sort)
  std::string index;       // table-type recordsets: the index that orders them
  int maxRecords = 0;      // 0: all
  ParameterValues parameters;
};

// The texts of the statements KeysetReader runs on a source: the first records with their values,
// and the ids after a given one (a source in row id order) or after a given number of them (a
// source of fixed rows in any order), or all ids at once.
struct KeysetTexts {
  std::string first, after, skipping, all;
};

struct RecordSource {
  std::string table;                // base table in SQLite (quoted when used)
  bool temporary = false;           // a temporary copy; dropped with the last recordset
  bool isUserTable = false;         // the source text named a table
  std::vector<ColumnMeta> columns;
  std::string alias;                // the name `where` and `orderBy` give the table; empty: its own
  std::string where;                // SQLite condition on the base table, may be empty
  std::vector<Variant> whereValues; // values of its ?1, ?2, ... in storage-ready variants
  std::vector<int> whereTypes;      // their DAO types
  std::string orderBy;              // SQLite ORDER BY list, may be empty (row id order)
  bool updatable = false;
  // The base table is served from a file opened read-only (a Jet file): its rows cannot change
  // while the recordset is open, so it needs no copy for a snapshot or forward-only recordset and
  // its keyset may be read in any order in steps.
  bool fixedRows = false;
  // The base table is a foreign table (served as a virtual table). One that can change has its
  // keyset read whole at open: a bounded range of its row ids costs a walk of the whole table.
  bool foreign = false;
  // Its SQL carries no values (they are all bound), so its statements recur for other values of
  // the same text's shape and are worth keeping prepared.
  bool recurs = false;
  // Written once for a source kept by its text's shape; absent, ReadKeyset writes them per read.
  std::shared_ptr<const KeysetTexts> keysetTexts;
};

// Analyses the source (and fills a temporary table for a general query). Raises DAO's errors:
// 3078 for an unknown table or query, the SQL syntax errors, 3061 for missing parameters.
RecordSource OpenSource(DatabaseContext& db, const SourceSpec& spec, bool wantSnapshot);

// Reads the row ids of a source in record order, in steps: the first ones at open, the rest as a
// recordset needs them. Its source's rows added after the open are never read: in row id order the
// reads stop at the largest row id there was at open; a source in another order reads its ids
// in steps only when its rows cannot change (fixedRows), and all at open otherwise.
constexpr size_t kFirstRowsRead = 16;
class KeysetReader {
public:
  // Reads the first ids into `keys` (at most `limit`, 0: no limit). With `firstRows`, a source in
  // row id order also hands over the values of its first records (at most kFirstRowsRead, as
  // RowReader reads them), read with their ids: a small keyset - a detail's lines - then needs no
  // further read.
  KeysetReader(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t limit,
               std::vector<std::vector<Variant>>* firstRows = nullptr);
  bool Complete() const { return complete_; }
  // Reads on until `keys` holds more than `slot` ids; false when the source has no more.
  bool ReadTo(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t slot);
  void ReadAll(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys);

private:
  void readMore(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t wanted);

  size_t limit_;
  size_t step_;              // how many ids the next read asks for at least; doubles with each read
  size_t readCount_ = 0;     // ids the source gave so far (those this recordset adds come after)
  int64_t lastRowId_ = 0;    // the last id read, in row id order
  int64_t maxRowId_ = 0;     // the largest row id at open; the bound of later reads
  bool complete_ = false;
};

// False only when another connection dropped the user table that the source reads.
bool BaseTableExists(DatabaseContext& db, const RecordSource& source);

// Drops a temporary base table (ignored when the database is already closed).
void DropTemporary(DatabaseContext& db, const RecordSource& source);

}  // namespace dao::recordset
