/*
 * Tests keys against range bounds and steps through an index's leaf entries one at a time. Next
 * wraps step, which calls descend once to find the first leaf and then stepToNextLeaf each time a
 * leaf runs out. Pages come in through load, which keeps the checks on page numbers, revisits and
 * table in one place. The walk's place is leaf_ together with position_.
 */
#include "dao/jetfile/IndexWalk.h"

#include <algorithm>
#include <tuple>

namespace dao::jetfile {

namespace {

bool StartsWith(const std::vector<uint8_t>& key, const std::vector<uint8_t>& prefix) {
  return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// Entries sort by key bytes, then by row position (big-endian on the page, so in number order).
bool InOrder(const IndexEntry& before, const IndexEntry& after) {
  return std::tie(before.key, before.row) <= std::tie(after.key, after.row);
}

}  // namespace

// A key that extends the bound's bytes compares greater than the bound, so the exclusive case has
// to shut it out separately. With the exclusive bound 02, key 02 05 is refused and 03 is admitted.
bool AdmitsFromBelow(const KeyBound& lower, const std::vector<uint8_t>& key) {
  if (lower.inclusive) return key >= lower.key;
  return key > lower.key && !StartsWith(key, lower.key);
}

// Here the inclusive case needs the prefix test: with bound 02, key 02 05 compares greater yet is
// admitted. No key starting with the bound compares less than it, so the exclusive case needs no
// such test.
bool AdmitsFromAbove(const KeyBound& upper, const std::vector<uint8_t>& key) {
  if (upper.inclusive) return key <= upper.key || StartsWith(key, upper.key);
  return key < upper.key;
}

IndexWalk::IndexWalk(JetFormat format, PageSource pages, uint32_t pageCount, uint32_t rootPage, KeyRange range)
    : format_(format), pages_(std::move(pages)), pageCount_(pageCount), root_(rootPage), range_(std::move(range)) {}

IndexPage IndexWalk::load(uint32_t number, const char* reachedAs) {
  if (number == 0 || number >= pageCount_)
    throw DamagedIndexPage(number, std::string("named as ") + reachedAs + ", it lies outside the file's " + std::to_string(pageCount_) + " pages");
  // The number is recorded before the page is read, so links that form a loop end in an error
  // instead of an endless walk.
  if (!visited_.insert(number).second)
    throw DamagedIndexPage(number, std::string("named as ") + reachedAs + ", the index comes back to it");
  IndexPage page = ParseIndexPage(format_, number, pages_(number));
  // Every page of an index names the same table definition: a page of another index would bring
  // rows of another table.
  if (visited_.size() == 1) tablePage_ = page.tablePage;
  else if (page.tablePage != tablePage_)
    throw DamagedIndexPage(number, "it belongs to the table defined on page " + std::to_string(page.tablePage) +
                                       ", the index's root to the one on page " + std::to_string(tablePage_));
  return page;
}

// From the root down to the leaf holding the first admitted key: at each level, the first entry
// whose key (the last key below it) is admitted, or the tail page after every entry.
void IndexWalk::descend() {
  IndexPage page = load(root_, "the index's root");
  while (!page.leaf) {
    auto admitted = std::find_if(page.entries.begin(), page.entries.end(), [&](const IndexEntry& entry) {
      return !range_.lower || AdmitsFromBelow(*range_.lower, entry.key);
    });
    const uint32_t child = admitted != page.entries.end() ? admitted->child : page.tail;
    // No entry is admitted and there is no tail, so the whole index lies before the lower bound.
    if (child == 0) {
      finished_ = true;
      return;
    }
    page = load(child, "a child page");
  }
  leaf_ = std::move(page);
}

bool IndexWalk::stepToNextLeaf() {
  if (leaf_.next == 0) return false;
  // The new leaf is kept apart until it passes both checks, which still need the number of the old
  // one.
  IndexPage next = load(leaf_.next, "the next leaf");
  if (!next.leaf) throw DamagedIndexPage(next.number, "named as the next leaf, it is an intermediate page");
  if (next.previous != leaf_.number)
    throw DamagedIndexPage(next.number, "named as the next leaf of page " + std::to_string(leaf_.number) + ", it names page " +
                                            std::to_string(next.previous) + " as the one before it");
  leaf_ = std::move(next);
  position_ = 0;
  return true;
}

bool IndexWalk::Next() {
  if (finished_) return false;
  // Any exception ends the walk, one thrown by the page source included, so a later call returns
  // false instead of resuming from a half-made step.
  try {
    return step();
  } catch (...) {
    finished_ = true;
    throw;
  }
}

bool IndexWalk::step() {
  if (!started_) {
    started_ = true;
    descend();
    if (finished_) return false;
  }
  for (;;) {
    // A loop rather than a single test, since the next leaf may be empty too.
    while (position_ == leaf_.entries.size()) {
      if (!stepToNextLeaf()) {
        finished_ = true;
        return false;
      }
    }
    // The position moves on before the entry is judged; current() therefore looks one back.
    const IndexEntry& entry = leaf_.entries[position_++];
    if (previous_ && !InOrder(*previous_, entry)) throw DamagedIndexPage(leaf_.number, "its entries are out of order");
    if (entry.row.page == 0 || entry.row.page >= pageCount_)
      throw DamagedIndexPage(leaf_.number, "an entry names row " + std::to_string(entry.row.row) + " of page " +
                                               std::to_string(entry.row.page) + ", outside the file");
    // A copy, since the entry itself goes away when leaf_ is replaced. Entries before the lower
    // bound are recorded too, so the order is checked across them and across leaves.
    previous_ = entry;
    if (range_.lower && !AdmitsFromBelow(*range_.lower, entry.key)) continue;
    // Entries come in order, so the first one past the upper bound ends the walk.
    if (range_.upper && !AdmitsFromAbove(*range_.upper, entry.key)) {
      finished_ = true;
      return false;
    }
    return true;
  }
}

}  // namespace dao::jetfile
