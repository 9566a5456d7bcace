/*
 * Carries row changes into an index tree by rebuilding the pages between the root and one leaf.
 * The constructor turns the table definition into encodable keys. Add, Remove and Replace work out
 * a row's key for each index, and addEntry or removeEntry then takes a path from descend, edits
 * its leaf in memory and hands the path to write. Nothing in Add or Replace tests for duplicates
 * or forbidden Nulls, so Check has to be called before them.
 */
#include "dao/jetfile/IndexWriter.h"

#include <algorithm>
#include <variant>

#include "dao/DaoErrors.h"
#include "dao/jetfile/IndexWalk.h"
#include "dao/store/DaoFailure.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

namespace {

constexpr int kPrimaryKey = 1;
constexpr size_t kMaxDepth = 32;  // far above any tree a file of 4 GB can hold

bool isNull(const store::ForeignValue& value) { return std::holds_alternative<std::monostate>(value); }

// The one form in which entries are compared here. Entries of intermediate pages are put in it
// too, so that descend can set them against a leaf entry.
std::vector<uint8_t> leafBytes(const IndexEntry& entry) { return EntryBytes(entry, true); }

}  // namespace

// Stops at the first index it cannot keep, which leaves indexes_ without that index and those
// after it. Callers must therefore find WhyNotMaintained empty before they rely on the other
// methods.
IndexWriter::IndexWriter(PageWriter& writer, const TableDefinition& definition) : writer_(writer), definition_(definition) {
  const uint32_t order = writer_.Pages().Header().sortOrder;
  const TextSortOrder textOrder =
      SortOrderOf(writer_.Pages().Format(), static_cast<uint16_t>(order & 0xFFFF), static_cast<uint8_t>(order >> 24));
  for (size_t r = 0; r < definition_.realIndexes.size(); ++r) {
    Index index;
    index.real = definition_.realIndexes[r];
    // A stand-by name for messages, such as #0, used when no logical index refers to this real
    // one. Several logical indexes may share a real index: the first gives the name, and any of
    // them can make it primary.
    index.name = "#" + std::to_string(r);
    for (const LogicalIndex& logical : definition_.indexes)
      if (logical.realIndex == static_cast<int>(r)) {
        if (index.name.front() == '#') index.name = logical.name;
        index.primary = index.primary || logical.kind == kPrimaryKey;
      }
    index.key.format = writer_.Pages().Format();
    for (const IndexColumn& column : index.real.columns) {
      // Checked once here because keyOf, leftOut and Check use these column numbers as positions
      // in a row's values.
      if (column.column < 0 || static_cast<size_t>(column.column) >= definition_.columns.size()) {
        whyNot_ = "its index '" + index.name + "' names a column the table does not have";
        break;
      }
      index.key.columns.push_back({static_cast<uint8_t>(definition_.columns[static_cast<size_t>(column.column)].type), column.descending, textOrder});
    }
    if (whyNot_.empty() && index.key.columns.empty()) whyNot_ = "its index '" + index.name + "' has no columns";
    if (whyNot_.empty())
      if (auto why = WhyCannotEncode(index.key)) whyNot_ = "it has the index '" + index.name + "', whose keys this engine cannot make (" + *why + ")";
    if (!whyNot_.empty()) break;
    indexes_.push_back(std::move(index));
  }
}

std::string IndexWriter::WhyNotMaintained() const { return whyNot_; }

// The text in `why` is followed directly by " in its index", so it has to read as a clause that
// can go on that way.
void IndexWriter::refuse(const Index& index, const std::string& why) const {
  throw store::DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " Table '" + definition_.name + "': " + why +
                                                   " in its index '" + index.name + "', which this engine does not do yet.");
}

// Values are picked in the index's column order, not the table's. A row with fewer values than the
// definition has columns makes at() throw.
std::vector<uint8_t> IndexWriter::keyOf(const Index& index, const std::vector<store::ForeignValue>& values) const {
  std::vector<store::ForeignValue> picked;
  for (const IndexColumn& column : index.real.columns) picked.push_back(values.at(static_cast<size_t>(column.column)));
  try {
    return EncodeKey(index.key, picked);
  } catch (const UnencodableValue& e) {
    throw store::DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " Table '" + definition_.name +
                                                     "': a value of the row has no key in its index '" + index.name + "' (" + e.what() + ").");
  }
}

// One value that is not Null is enough to keep the row in: with columns (Null, 5) it is entered
// even when the index ignores Nulls.
bool IndexWriter::leftOut(const Index& index, const std::vector<store::ForeignValue>& values) const {
  if (!(index.real.flags & indexflag::IgnoreNulls)) return false;
  return std::all_of(index.real.columns.begin(), index.real.columns.end(),
                     [&](const IndexColumn& column) { return isNull(values.at(static_cast<size_t>(column.column))); });
}

void IndexWriter::Check(const std::vector<store::ForeignValue>& values, std::optional<RowPosition> self) const {
  // Nulls are looked for in all the indexes before any duplicate is, so a row with both troubles
  // reports the Null whichever index comes first.
  for (const Index& index : indexes_) {
    bool anyNull = false;
    for (const IndexColumn& column : index.real.columns) anyNull = anyNull || isNull(values.at(static_cast<size_t>(column.column)));
    if (anyNull && (index.primary || (index.real.flags & indexflag::Required))) store::Fail(err::NullInIndex);
  }
  for (const Index& index : indexes_) {
    if (!(index.primary || (index.real.flags & indexflag::Unique))) continue;
    bool anyNull = false;
    for (const IndexColumn& column : index.real.columns) anyNull = anyNull || isNull(values.at(static_cast<size_t>(column.column)));
    if (anyNull) continue;
    const std::vector<uint8_t> key = keyOf(index, values);
    const JetPages& pages = writer_.Pages();
    // Declared outside the page source so that the bytes behind the returned span stay alive while
    // the walk parses them.
    Page held;
    IndexWalk walk(pages.Format(), [&](uint32_t number) -> std::span<const uint8_t> {
      held = pages.Read(number, definition_.name);
      return *held;
    }, pages.PageCount(), index.real.firstPage, KeyRange{KeyBound{key, true}, KeyBound{key, true}});
    try {
      while (walk.Next())
        if (walk.Key() == key && (!self || walk.Row() != *self)) store::Fail(err::DuplicateKey);
    } catch (const DamagedIndexPage& e) {
      pages.Fail(definition_.name, e.Page());
    }
  }
}

// Gives the pages from the root to the one leaf where `target` is or would be, the root first. It
// reads only; the steps are copies that the caller may edit.
std::vector<IndexWriter::Step> IndexWriter::descend(const Index& index, const std::vector<uint8_t>& target) const {
  const JetPages& pages = writer_.Pages();
  std::vector<Step> path;
  uint32_t number = index.real.firstPage;
  while (true) {
    // The depth limit also ends a descent whose child links form a loop.
    if (path.size() > kMaxDepth || number == 0 || number >= pages.PageCount()) pages.Fail(definition_.name, number);
    Step step;
    Page bytes = pages.Read(number, definition_.name);
    step.bytes.assign(bytes->begin(), bytes->end());
    try {
      step.page = ParseIndexPage(pages.Format(), number, step.bytes);
    } catch (const DamagedIndexPage& e) {
      pages.Fail(definition_.name, e.Page());
    }
    if (step.page.leaf) {
      path.push_back(std::move(step));
      return path;
    }
    const auto& entries = step.page.entries;
    // An entry carries the last key below it, so the way down is the first entry not before the
    // target. With entries 10, 20 and 30, target 15 goes through the second. Target 35 goes to the
    // tail, or without a tail to the child of 30, whose entry write then raises to 35.
    step.through = entries.size();
    for (size_t i = 0; i < entries.size(); ++i)
      if (leafBytes(entries[i]) >= target) {
        step.through = i;
        break;
      }
    if (step.through < entries.size())
      number = entries[step.through].child;
    else if (step.page.tail != 0)
      number = step.page.tail;
    else if (!entries.empty())
      number = entries[step.through = entries.size() - 1].child;
    else
      pages.Fail(definition_.name, number);
    path.push_back(std::move(step));
  }
}

// `child` must have at least one entry, and its number must already be set.
IndexEntry IndexWriter::naming(const IndexPage& child) {
  IndexEntry entry = child.entries.back();
  entry.child = child.number;
  return entry;
}

// The zero-filled page is added at once because its number is needed for links; write puts the
// real contents later.
uint32_t IndexWriter::newPage() { return writer_.Append(PageBytes(writer_.Pages().PageSize(), 0)); }

void IndexWriter::write(const Index& index, std::vector<Step>& path) {
  // Bottom up: a page whose last entry changed hands it to the entry above that names the page.
  std::vector<std::pair<uint32_t, PageBytes>> laidOut;
  for (size_t level = path.size(); level-- > 0;) {
    Step& step = path[level];
    if (level + 1 < path.size()) {
      const Step& below = path[level + 1];
      // An intermediate page with a tail holds keys past its last entry: the entry above keeps its key.
      if (step.through < step.page.entries.size() && step.page.entries[step.through].child == below.page.number &&
          !below.page.entries.empty() && (below.page.leaf || below.page.tail == 0)) {
        IndexEntry& entry = step.page.entries[step.through];
        entry.key = below.page.entries.back().key;
        entry.row = below.page.entries.back().row;
      }
    }
    // An empty result means that the entries do not fit the page.
    PageBytes bytes = PackIndexPage(step.page, step.bytes);
    // With at least two entries neither half is empty, which naming relies on. Five entries split
    // into two below and three above.
    if (bytes.empty() && step.page.leaf && step.page.entries.size() >= 2) {
      // A full leaf splits: its upper half goes to a new page after it on its level.
      IndexPage upper = step.page;
      // The copy keeps the old leaf's next link, which the upper half takes over unless the root
      // is being split.
      upper.number = newPage();
      const auto half = static_cast<std::ptrdiff_t>(step.page.entries.size() / 2);
      upper.entries.assign(step.page.entries.begin() + half, step.page.entries.end());
      step.page.entries.resize(static_cast<size_t>(half));
      if (level == 0) {
        // The root keeps its page (the definition names it) and becomes the page above both halves.
        IndexPage lower = step.page;
        lower.number = newPage();
        lower.previous = 0;
        upper.previous = lower.number;
        lower.next = upper.number;
        upper.next = 0;
        step.page.leaf = false;
        // Both halves are named by entries, so the new root needs no tail; later keys past the
        // last entry go down through that entry.
        step.page.tail = 0;
        step.page.previous = step.page.next = 0;
        step.page.entries = {naming(lower), naming(upper)};
        for (const IndexPage* half : {&lower, &upper}) {
          PageBytes laid = PackIndexPage(*half, step.bytes);
          if (laid.empty()) refuse(index, "the entry does not fit half of page " + std::to_string(step.page.number));
          laidOut.emplace_back(half->number, std::move(laid));
        }
        bytes = PackIndexPage(step.page, step.bytes);
      } else {
        upper.previous = step.page.number;
        step.page.next = upper.number;
        // The leaf after the split has to name the new page as its previous one, or IndexWalk
        // would report it as damaged.
        if (upper.next != 0) {
          Page after = writer_.Pages().Read(upper.next, definition_.name);
          IndexPage following;
          try {
            following = ParseIndexPage(writer_.Pages().Format(), upper.next, *after);
          } catch (const DamagedIndexPage& e) {
            writer_.Pages().Fail(definition_.name, e.Page());
          }
          following.previous = upper.number;
          PageBytes laid = PackIndexPage(following, *after);
          if (laid.empty()) writer_.Pages().Fail(definition_.name, upper.next);
          laidOut.emplace_back(following.number, std::move(laid));
        }
        // The page above names the lower half where it named the leaf, and the upper half after it
        // (or as its tail, when the leaf was its tail).
        Step& above = path[level - 1];
        auto& entries = above.page.entries;
        // The old entry is turned over to the upper half first and the lower half inserted in
        // front of it. If entry 3 named leaf 12 and the new page is 40, entry 3 still names 12 and
        // entry 4 names 40. So `through` stays right for the next round, which lays out the page
        // above with both entries.
        if (above.through < entries.size()) {
          entries[above.through].child = upper.number;
          entries[above.through].key = upper.entries.back().key;
          entries[above.through].row = upper.entries.back().row;
        } else {
          above.page.tail = upper.number;
        }
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(above.through), naming(step.page));
        PageBytes laid = PackIndexPage(upper, step.bytes);
        if (laid.empty()) refuse(index, "the entry does not fit half of page " + std::to_string(step.page.number));
        laidOut.emplace_back(upper.number, std::move(laid));
        bytes = PackIndexPage(step.page, step.bytes);
      }
    }
    // Reached by an intermediate page that has become too full, since only leaves are split.
    if (bytes.empty()) refuse(index, "the entry does not fit its page " + std::to_string(step.page.number) + ", which would have to be split");
    laidOut.emplace_back(step.page.number, std::move(bytes));
  }
  // Pages are put only after each has been laid out, so a refusal on the way up comes before the
  // first Put. Pages whose bytes came out the same are not put again.
  for (auto& [number, bytes] : laidOut)
    if (bytes != *writer_.Pages().Read(number, definition_.name)) writer_.Put(number, std::move(bytes));
}

void IndexWriter::addEntry(const Index& index, IndexEntry entry) {
  const std::vector<uint8_t> target = leafBytes(entry);
  std::vector<Step> path = descend(index, target);
  auto& entries = path.back().page.entries;
  // The first entry not before the new one is its place; with none the new entry goes last, and
  // write carries its key upwards.
  auto at = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) { return leafBytes(e) >= target; });
  if (at != entries.end() && leafBytes(*at) == target) return;  // already there
  entries.insert(at, std::move(entry));
  write(index, path);
}

// The entry may name any of the positions in `rows`, so they are tried in turn, each with its own
// descent because the row is part of what is searched for. Only the first match is removed.
std::optional<RowPosition> IndexWriter::removeEntry(const Index& index, const std::vector<uint8_t>& key, const std::vector<RowPosition>& rows) {
  for (const RowPosition& row : rows) {
    const std::vector<uint8_t> target = leafBytes(IndexEntry{key, row, 0});
    std::vector<Step> path = descend(index, target);
    auto& entries = path.back().page.entries;
    auto at = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) { return leafBytes(e) == target; });
    if (at == entries.end()) continue;
    entries.erase(at);
    // A leaf that is also the root may become empty. Elsewhere the refusal comes before write, so
    // the edit stays in the in-memory path.
    if (entries.empty() && path.size() > 1)
      refuse(index, "removing the row's entry would leave page " + std::to_string(path.back().page.number) + " empty");
    write(index, path);
    return row;
  }
  return std::nullopt;
}

// The child number is 0 because a leaf entry leads to no page.
void IndexWriter::Add(const std::vector<store::ForeignValue>& values, RowPosition row) {
  for (const Index& index : indexes_)
    if (!leftOut(index, values)) addEntry(index, IndexEntry{keyOf(index, values), row, 0});
}

std::optional<RowPosition> IndexWriter::Remove(const std::vector<store::ForeignValue>& values, const std::vector<RowPosition>& rows) {
  std::optional<RowPosition> named;
  for (const Index& index : indexes_)
    if (!leftOut(index, values))
      if (auto row = removeEntry(index, keyOf(index, values), rows)) named = row;
  return named;
}

// `rows` must not be empty when an index has a new key but held no old entry, because its first
// position is then used.
void IndexWriter::Replace(const std::vector<store::ForeignValue>& before, const std::vector<store::ForeignValue>& after,
                          const std::vector<RowPosition>& rows) {
  for (const Index& index : indexes_) {
    const bool wasOut = leftOut(index, before), isOut = leftOut(index, after);
    std::optional<std::vector<uint8_t>> oldKey, newKey;
    // Both keys are made before this index is touched, so a new value that cannot be encoded
    // raises while its old entry is still in place.
    if (!wasOut) oldKey = keyOf(index, before);
    if (!isOut) newKey = keyOf(index, after);
    // Equal also when the row is left out before and after, as both are then nullopt. If only one
    // is missing, just the removal or just the entering below takes place.
    if (oldKey == newKey) continue;
    std::optional<RowPosition> named;
    if (oldKey) named = removeEntry(index, *oldKey, rows);
    if (newKey) addEntry(index, IndexEntry{*newKey, named ? *named : rows.front(), 0});
  }
}

}  // namespace dao::jetfile
