#pragma once
// The indexes of one Jet 4 table kept up to date as its rows change, inside the PageWriter's
// transaction: a new row's key entered in its leaf in the index's order, a deleted row's entry
// removed, a changed row's entry removed and entered again with its new key. Each page changed is
// laid out again (PackIndexPage: the shared prefix and the entry bitmap rewritten); when an
// entry becomes the last of its leaf, the entry above that names the leaf takes its key, up to
// the root (a leaf reached as its parent's tail page is named by no entry).
//
// Access's rules come first, before anything is written: a key that a unique index (or the
// primary key) already holds gives 3022; a Null in a column of the primary key or of an index
// that disallows Nulls gives 3058. A key with a Null column never duplicates another (Access
// keeps several such rows in a unique index), and an index that ignores Nulls holds no entry for
// a row whose key columns are all Null.
//
// A leaf with no room for an entry splits: its upper half goes to a new page at the end of the
// file, linked after it on its level; the page above names the lower half where it named the
// leaf and the upper half after it (or takes it as its tail). A root leaf keeps its page number
// (the definition names it) and becomes the page above two new leaves.
//
// Not done yet, and refused with 3027 naming the table and the index, nothing written: an entry
// that does not fit an intermediate page (it would have to be split too) and a delete that would
// leave a leaf other than the root empty. New index pages are not entered in the index's own page
// map (no reader here uses it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexPage.h"
#include "dao/jetfile/PageWriter.h"
#include "dao/jetfile/TableDefinition.h"

namespace dao::jetfile {

class IndexWriter {
public:
  // `definition` must outlive the writer.
  IndexWriter(PageWriter& writer, const TableDefinition& definition);

  // Why the table's indexes cannot be kept here (an index whose keys the encoder cannot make),
  // or an empty text when they can.
  std::string WhyNotMaintained() const;

  // Raises 3058 or 3022 when the row `values` (one per column of the definition, in its storage
  // forms) cannot enter the indexes; an entry naming `self` (the row being changed) is no duplicate.
  void Check(const std::vector<store::ForeignValue>& values, std::optional<RowPosition> self) const;
  // Enters the row's keys, naming `row`.
  void Add(const std::vector<store::ForeignValue>& values, RowPosition row);
  // Removes the row's entries: each index's entry of the row's key naming one of `rows`. The
  // position an entry named, or nullopt when no index held one.
  std::optional<RowPosition> Remove(const std::vector<store::ForeignValue>& values, const std::vector<RowPosition>& rows);
  // A changed row: in each index whose key of the row changed, its entry naming one of `rows`
  // removed and the new key entered naming the same position (`rows.front()` when there was none).
  void Replace(const std::vector<store::ForeignValue>& before, const std::vector<store::ForeignValue>& after,
               const std::vector<RowPosition>& rows);

private:
  struct Index {
    std::string name;
    RealIndex real;  // a copy: the definition is assigned afresh after a failed change
    KeyDefinition key;
    bool primary = false;
  };
  struct Step {
    IndexPage page;
    std::vector<uint8_t> bytes;  // the page as read
    size_t through = 0;          // the entry of this page the path goes down through; entries.size(): its tail
  };
  std::vector<uint8_t> keyOf(const Index& index, const std::vector<store::ForeignValue>& values) const;
  bool leftOut(const Index& index, const std::vector<store::ForeignValue>& values) const;
  void addEntry(const Index& index, IndexEntry entry);
  std::optional<RowPosition> removeEntry(const Index& index, const std::vector<uint8_t>& key, const std::vector<RowPosition>& rows);
  std::vector<Step> descend(const Index& index, const std::vector<uint8_t>& target) const;
  // Lays out the path's pages again, bottom up, carrying a changed last entry upwards, and puts them.
  void write(const Index& index, std::vector<Step>& path);
  // The entry of a page above that names `child`: its last entry and its number.
  static IndexEntry naming(const IndexPage& child);
  uint32_t newPage();  // a page added at the end of the file, laid out later
  [[noreturn]] void refuse(const Index& index, const std::string& why) const;

  PageWriter& writer_;
  const TableDefinition& definition_;
  std::vector<Index> indexes_;
  std::string whyNot_;
};

}  // namespace dao::jetfile
