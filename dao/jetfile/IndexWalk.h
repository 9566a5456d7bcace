#pragma once
// A walk over one index of a Jet file: the row positions of its leaf entries in the index's order,
// from the first entry a key range admits to the last, through any page source.
//
// A walk with a lower bound descends from the root to the first leaf that can hold an admitted
// key (so a seek reads one page per level), then follows the leaves' next links. Index entries
// sort by their bytes, so a range is given in key bytes (IndexKey.h makes them from values).
//
// The walk is bounded by the file: it visits no page twice and none past `pageCount`, every page
// it reaches must be an index page of the right kind, a child or row position must name a page
// inside the file, every page must name the root's table definition, a next leaf must name the
// leaf before it as its previous one, and the entries must come in order. Any of these failing raises DamagedIndexPage naming the page, from the call of Next
// that met it; the walk is over then.
//
//   IndexWalk walk(format, pages, pageCount, rootPage, range);
//   while (walk.Next()) use(walk.Row(), walk.Key());
//
// To serve a foreign table's Walk: make the index's KeyDefinition (IndexKey.h) from its columns,
// turn the conditions into a range with RangeOf (IndexRange.h), walk, and read the row at each
// position (a row's identity can be its page and row, page << 8 | row). The row position is the
// one the index names: a row moved to another page is found through the pointer left in its place.

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "dao/jetfile/IndexPage.h"

namespace dao::jetfile {

// One end of a key range. A bound stands for every key that starts with its bytes: an inclusive
// lower bound admits those keys and all after them; an exclusive one only the keys after all of
// them. Likewise an inclusive upper bound admits everything up to the last key starting with its
// bytes, an exclusive one only what comes before the first. So a bound made from the leading
// columns of a key narrows by those columns whatever the later ones hold.
struct KeyBound {
  std::vector<uint8_t> key;
  bool inclusive = true;
};

// The keys a walk visits; a missing bound leaves that end open.
struct KeyRange {
  std::optional<KeyBound> lower;
  std::optional<KeyBound> upper;
};

// True when `key` lies at or after the lower bound / at or before the upper bound.
bool AdmitsFromBelow(const KeyBound& lower, const std::vector<uint8_t>& key);
bool AdmitsFromAbove(const KeyBound& upper, const std::vector<uint8_t>& key);

class IndexWalk {
public:
  // `rootPage` is the index's first page as its table definition gives it; `pageCount` the
  // number of pages in the file. `pages` must outlive the walk.
  IndexWalk(JetFormat format, PageSource pages, uint32_t pageCount, uint32_t rootPage, KeyRange range = {});

  // Moves to the next admitted entry (the first, on the first call). False when there is none,
  // and after a DamagedIndexPage.
  bool Next();
  // The current entry's row and key bytes; only after Next returned true.
  RowPosition Row() const { return current().row; }
  const std::vector<uint8_t>& Key() const { return current().key; }

private:
  const IndexEntry& current() const { return leaf_.entries[position_ - 1]; }
  IndexPage load(uint32_t number, const char* reachedAs);
  void descend();
  bool stepToNextLeaf();
  bool step();

  JetFormat format_;
  PageSource pages_;
  uint32_t pageCount_;
  uint32_t root_;
  KeyRange range_;
  std::unordered_set<uint32_t> visited_;
  uint32_t tablePage_ = 0;  // the table definition the root names
  IndexPage leaf_;
  size_t position_ = 0;  // the entry after the current one in leaf_
  bool started_ = false, finished_ = false;
  std::optional<IndexEntry> previous_;  // the entry before, to check the order
};

}  // namespace dao::jetfile
