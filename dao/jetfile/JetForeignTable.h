#pragma once
// One table of a Jet or ACE file served from its pages, without a copy: a store::ForeignTable.
//
// Scan visits the pages of the table's usage map in order and the rows of each (DataRows.h; a row
// moved to another page is read where it now lies), which is the order mdb-export prints them in. A row's
// identity is its place in the file, page * 256 + row + 1: positive, and stable while the file is
// open (a row that grows moves, and its old slot keeps pointing to it). Values come in the storage forms of ColumnValue.h, for the
// columns the engine serves (Columns()), in the order of their numbers.
//
// Damage met while reading (a page or row that does not fit, a long value's broken chain) raises
// 3343 naming the file, the table and the page.

#include <memory>
#include <optional>
#include <vector>

#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexPage.h"
#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/TableDefinition.h"
#include "dao/jetfile/TableWriter.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

class JetForeignTable : public store::ForeignTable {
public:
  // Reads the table's usage map (3343 naming the table when it is damaged). `pages` must outlive
  // the table, and the table its cursors.
  JetForeignTable(const JetPages& pages, TableDefinition definition);
  // The same, serving only `columns` (positions in the definition's columns, in the order given).
  JetForeignTable(const JetPages& pages, TableDefinition definition, std::vector<int> columns);

  ~JetForeignTable() override;

  // From now on the table takes changes (TableWriter.h), inside transactions of `writer`, which
  // must be the writer of the pages it reads and outlive it. Without it, every change is refused
  // with 3027 (read-only).
  void EnableWriting(PageWriter& writer);

  const TableDefinition& Definition() const { return definition_; }
  // The served columns as positions in Definition().columns; Value(i) is the value of Columns()[i].
  const std::vector<int>& Columns() const { return columns_; }

  int64_t EstimatedRows() override;
  std::unique_ptr<store::ForeignCursor> Scan() override;
  bool ScansInRowIdOrder() override { return true; }  // page by page, row by row: identities rise
  // The cursor comes on the row; its first Next() stays there (true), the next ends it.
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

  // The table's indexes whose keys the encoder can make (IndexKey.h) over served columns, but for
  // the hidden ones of relationships and those that leave out rows with Null keys. A walk descends the index's pages to the first key the
  // conditions admit (IndexRange.h) and gives the rows in the index's order; a condition whose
  // value has no key of the column's kind (a text beyond ASCII, a fraction for a whole-number
  // column) does not narrow the walk, and SQLite checks every condition on the rows it gets.
  // Entries of equal keys sort by the row they name, so such rows come in increasing identity
  // (a row moved to another page after its entry was made keeps its entry's place). A damaged
  // index page raises 3343 naming the table and the page.
  std::vector<store::ForeignIndex> Indexes() override;
  std::unique_ptr<store::ForeignCursor> Walk(int index, const std::vector<store::ForeignCondition>& conditions) override;

  // The identity of the row that an index entry naming `entry` stands for (a moved row where it now
  // lies), or 0 when the entry names no row of the table.
  int64_t RowIdOfEntry(RowPosition entry) const { return resolve(entry); }

  // Changes, in the served columns' order; a column the engine does not serve (an ACE complex one)
  // makes the table read-only. A row whose slot points to where it moved keeps its identity: Find
  // follows the pointer.
  // True once writing is enabled, for a table the writer can change (TableWriter::WhyNotWritable).
  bool TakesChanges() override;
  int64_t Insert(const std::vector<store::ForeignValue>& values) override;
  void Update(int64_t rowId, const std::vector<store::ForeignValue>& values) override;
  void Delete(int64_t rowId) override;
  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(int level) override;
  void Release(int level) override;
  void RollbackTo(int level) override;

private:
  class Cursor;
  class WalkCursor;
  struct Walkable {
    store::ForeignIndex index;
    KeyDefinition key;
    uint32_t rootPage = 0;
  };
  const std::vector<Walkable>& walkable();
  // The identity of the row that index entry `row` names, a moved row where it now lies; 0 for none.
  int64_t resolve(RowPosition row) const;

  TableWriter& writer();
  std::vector<store::ForeignValue> byDefinition(const std::vector<store::ForeignValue>& values) const;
  // After a rollback: the definition's counts and the page list as the pages now say.
  void reread();

  const JetPages& pages_;
  PageWriter* pageWriter_ = nullptr;
  std::unique_ptr<TableWriter> tableWriter_;
  TableDefinition definition_;
  std::vector<int> columns_;
  std::vector<uint32_t> dataPages_;  // the usage map's pages, in increasing order
  std::optional<std::vector<Walkable>> walkable_;
};

}  // namespace dao::jetfile
