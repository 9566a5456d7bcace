/*
 * Changes the rows of a Jet 4 table: Insert, Delete and Update refuse a table that cannot be
 * written, then run inside whole, which takes the pages and the in-memory definition back if a
 * step throws. A new row is packed, put on a data page by placeRow and named by an id made of page
 * and slot. A row that outgrows its page moves and leaves a pointer in its slot, so the id still
 * leads to it. The sorted list dataPages_ is shared by these methods and decides which pages an id
 * may name.
 */
#include "dao/jetfile/TableWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

#include "dao/DaoErrors.h"
#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/LittleEndian.h"
#include "dao/jetfile/RowWriter.h"
#include "dao/jetfile/UsageMap.h"
#include "dao/store/DaoFailure.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

namespace {

// A row id is page * 256 + slot + 1, so page 5, slot 3 is 1284, and locate turns 1283 back into 5
// and 3. The slot thus fits the single byte it has in a row pointer.
constexpr int kRowsPerPage = 256;
constexpr int kRelationshipIndex = 2;
// Where a Jet 4 definition's first page keeps its row count, its next autonumber and the row
// pointer of its map of pages with free space.
constexpr size_t kRowCountAt = 16, kAutoNumberAt = 20, kFreeSpaceMapAt = 59;
constexpr uint8_t kInlineMap = 0x00, kReferenceMap = 0x01;

void putLe32(PageBytes& page, size_t at, uint32_t value) { std::memcpy(page.data() + at, &value, 4); }

// One byte of slot, then 24 bits of page, low byte first: page 0x012345, slot 3 gives 03 45 23 01.
std::vector<uint8_t> pointerBytes(uint32_t page, int slot) {
  return {static_cast<uint8_t>(slot), static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page >> 16)};
}

}  // namespace

TableWriter::TableWriter(PageWriter& writer, TableDefinition& definition, std::vector<uint32_t>& dataPages)
    : writer_(writer), definition_(definition), dataPages_(dataPages), longValues_(writer, definition.name), indexes_(writer, definition) {}

template <typename Change>
auto TableWriter::whole(Change change) {
  // The definition and the page list are copied as well, as they live in memory beside the
  // writer's pages. Without the copies a failed insert could leave a raised row count or a data
  // page that was taken back.
  const PageWriter::Mark mark = writer_.Marked();
  const TableDefinition definition = definition_;
  const std::vector<uint32_t> dataPages = dataPages_;
  try {
    return change();
  } catch (...) {
    writer_.BackTo(mark);
    definition_ = definition;
    dataPages_ = dataPages;
    throw;
  }
}

// The row's bytes stand in for a page that holds nothing else, so its bounds run from 0 to its
// length. Delete and Update call this before the old row's long values are freed.
std::vector<store::ForeignValue> TableWriter::valuesOf(const std::vector<uint8_t>& row) const {
  const PageBytes bytes(row.begin(), row.end());
  std::vector<FieldSpan> fields;
  if (!CrackRow(definition_, false, bytes, RowBounds{0, static_cast<uint32_t>(bytes.size()), true, false}, fields))
    store::Fail(err::RecordDeleted, {});
  std::vector<store::ForeignValue> values;
  for (size_t i = 0; i < definition_.columns.size(); ++i)
    values.push_back(ColumnValue(writer_.Pages(), definition_.columns[i], bytes, fields[i], definition_.name));
  return values;
}

// A row that cannot be cracked is passed over in silence, where valuesOf raises an error. Only
// memo and OLE fields that are not Null are handed on to be freed.
void TableWriter::freeLongValues(const std::vector<uint8_t>& row) {
  const PageBytes bytes(row.begin(), row.end());
  std::vector<FieldSpan> fields;
  if (!CrackRow(definition_, false, bytes, RowBounds{0, static_cast<uint32_t>(bytes.size()), true, false}, fields)) return;
  for (size_t i = 0; i < definition_.columns.size(); ++i) {
    const int type = definition_.columns[i].type;
    if ((type == coltype::Memo || type == coltype::Ole) && !fields[i].null)
      longValues_.Free(std::span(bytes.data() + fields[i].start, fields[i].length));
  }
}

std::string TableWriter::WhyNotWritable() const {
  if (writer_.Pages().Format() != JetFormat::Jet4) return "only tables of Access 2000-2003 files (Jet 4) are written yet";
  for (const LogicalIndex& logical : definition_.indexes)
    if (logical.kind == kRelationshipIndex)
      return "it has indexes of the file's relationships, which this engine does not enforce yet";
  if (std::string why = indexes_.WhyNotMaintained(); !why.empty()) return why;
  return {};
}

void TableWriter::requireWritable() const {
  const std::string why = WhyNotWritable();
  if (!why.empty())
    throw store::DaoFailure(err::ReadOnlyObject,
                            DaoErrorText(err::ReadOnlyObject, {}) + " Table '" + definition_.name + "' is read-only: " + why + ".");
}

// Both the range of the id and its page are checked: a page that is not in the table's sorted list
// reads as a deleted record, even when the file has such a page.
TableWriter::Place TableWriter::locate(int64_t rowId) const {
  if (rowId < 1 || (rowId - 1) / kRowsPerPage > UINT32_MAX) store::Fail(err::RecordDeleted, {});
  Place place{static_cast<uint32_t>((rowId - 1) / kRowsPerPage), static_cast<int>((rowId - 1) % kRowsPerPage)};
  if (!std::binary_search(dataPages_.begin(), dataPages_.end(), place.page)) store::Fail(err::RecordDeleted, {});
  return place;
}

DataPageImage TableWriter::imageOf(uint32_t number) const {
  const JetPages& pages = writer_.Pages();
  Page bytes = pages.Read(number, definition_.name);
  if (!DataPage::BelongsTo(*bytes, definition_.page)) pages.Fail(definition_.name, number);
  return DataPageImage(DataPage(pages, number, bytes, definition_.name));
}

void TableWriter::changeDefinition(int rowsAdded) {
  // Read anew, because numberAutomatically may have put a new autonumber on this same page earlier
  // in the insert, and an older copy would undo it.
  PageBytes page = *writer_.Pages().Read(definition_.page, definition_.name);
  definition_.rowCount = static_cast<uint32_t>(static_cast<int64_t>(definition_.rowCount) + rowsAdded);
  putLe32(page, kRowCountAt, definition_.rowCount);
  writer_.Put(definition_.page, std::move(page));
}

// An autonumber column left Null takes the definition's next number; one given a value raises
// the next number past it, so a later row's number is never one already given.
void TableWriter::numberAutomatically(std::vector<store::ForeignValue>& values) {
  PageBytes page = *writer_.Pages().Read(definition_.page, definition_.name);
  // The value on the page is the last number used. With 7 there, a Null becomes 8 and 8 is written
  // back; a given 20 raises it to 20, so the next Null gets 21, while a given 5 changes nothing.
  uint32_t last = Le32(page.data() + kAutoNumberAt);
  bool changed = false;
  for (size_t i = 0; i < definition_.columns.size() && i < values.size(); ++i) {
    if (!definition_.columns[i].autoNumber || definition_.columns[i].type != coltype::Long) continue;
    if (std::holds_alternative<std::monostate>(values[i])) {
      values[i] = static_cast<int64_t>(++last);
      changed = true;
    } else if (const auto* given = std::get_if<int64_t>(&values[i]); given && *given > static_cast<int64_t>(last) && *given <= INT32_MAX) {
      last = static_cast<uint32_t>(*given);
      changed = true;
    }
  }
  if (!changed) return;
  putLe32(page, kAutoNumberAt, last);
  writer_.Put(definition_.page, std::move(page));
}

// Sets the bit of `page` in the usage map whose row `map` names.
void TableWriter::markInMap(RowPointer map, uint32_t page) {
  const JetPages& pages = writer_.Pages();
  Page holder = pages.Read(map.page, definition_.name);
  DataPage mapPage(pages, map.page, holder, definition_.name);
  auto row = mapPage.Slot(map.row);
  if (!row || row->end - row->start < 5) pages.Fail(definition_.name, map.page);
  PageBytes changed = *holder;
  uint8_t* bytes = changed.data() + row->start;
  const uint32_t length = row->end - row->start;
  auto refuse = [&] {
    throw store::DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " Table '" + definition_.name +
                                                     "' has no room for another page: its page map cannot name page " +
                                                     std::to_string(page) + ".");
  };
  // A bitmap page spends 4 bytes on its header; in a page of 4096 bytes the rest covers 4092 * 8 =
  // 32736 pages.
  const uint32_t perBitmap = (pages.PageSize() - 4) * 8;
  if (bytes[0] == kInlineMap) {
    const uint32_t start = Le32(bytes + 1);
    // The row is a type byte, the first page covered and then the bits. With start 0 and a row of
    // 69 bytes there are 64 bytes of bits, enough for pages 0 to 511; page 100 is bit 4 of byte 5
    // + 12 = 17.
    if (page >= start && (page - start) / 8 < length - 5) {
      bytes[5 + (page - start) / 8] |= static_cast<uint8_t>(1u << ((page - start) % 8));
      writer_.Put(map.page, std::move(changed));
      return;
    }
    // Past the inline map's reach: the map becomes a reference map of the same length, naming a
    // bitmap page for each stretch of the file that holds one of its pages.
    std::vector<uint32_t> named = ReadUsageMap(pages, map, definition_.name);
    named.push_back(page);
    const uint32_t stretches = named.back() / perBitmap + 1;
    // A type byte and 4 bytes per stretch must fit the old row, whose length is kept: 69 bytes
    // give room for 17 stretches.
    if (1 + 4 * stretches > length) refuse();
    std::vector<PageBytes> bitmaps(stretches);
    for (uint32_t number : named) {
      PageBytes& bitmap = bitmaps[number / perBitmap];
      if (bitmap.empty()) bitmap = PageBytes{0x05, 0x01, 0x00, 0x00}, bitmap.resize(pages.PageSize(), 0);
      bitmap[4 + (number % perBitmap) / 8] |= static_cast<uint8_t>(1u << (number % 8));
    }
    std::fill(bytes, bytes + length, 0);
    bytes[0] = kReferenceMap;
    for (uint32_t i = 0; i < stretches; ++i)
      if (!bitmaps[i].empty()) {
        const uint32_t number = writer_.Append(std::move(bitmaps[i]));
        std::memcpy(bytes + 1 + 4 * i, &number, 4);
      }
    writer_.Put(map.page, std::move(changed));
    return;
  }
  if (bytes[0] != kReferenceMap) pages.Fail(definition_.name, map.page);
  const uint32_t entry = page / perBitmap;
  if (1 + 4 * (entry + 1) > length) refuse();
  const uint32_t bitmapPage = Le32(bytes + 1 + 4 * entry);
  if (bitmapPage == 0) refuse();
  PageBytes bitmap = *pages.Read(bitmapPage, definition_.name);
  const uint32_t bit = page % perBitmap;
  bitmap[4 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  writer_.Put(bitmapPage, std::move(bitmap));
}

uint32_t TableWriter::addPage() {
  const uint32_t number = writer_.Append(DataPageImage(writer_.Pages().PageSize(), definition_.page).Pack());
  markInMap(definition_.usageMap, number);
  PageBytes definition = *writer_.Pages().Read(definition_.page, definition_.name);
  markInMap(PointerAt(definition.data() + kFreeSpaceMapAt), number);
  dataPages_.push_back(number);  // past every page the table had: the list stays in order
  return number;
}

// A row is given a new slot at the end, not one marked deleted, so slot numbers already used in
// ids and pointers keep their meaning. avoid names a page to pass over; Insert gives UINT32_MAX
// because it has none to avoid.
TableWriter::Place TableWriter::placeRow(std::vector<uint8_t> row, uint16_t flags, uint32_t avoid) {
  // The last pages first: that is where the table's newest rows are and where there is room.
  for (auto page = dataPages_.rbegin(); page != dataPages_.rend(); ++page) {
    if (*page == avoid) continue;
    Page bytes = writer_.Pages().Read(*page, definition_.name);
    if (!DataPage::BelongsTo(*bytes, definition_.page)) continue;
    DataPageImage image = imageOf(*page);
    if (!image.Holds(row.size() + 2)) continue;
    image.Slots().push_back({flags, std::move(row)});
    writer_.Put(*page, image.Pack());
    return {*page, static_cast<int>(image.Slots().size()) - 1};
  }
  const uint32_t number = addPage();
  DataPageImage image = imageOf(number);
  image.Slots().push_back({flags, std::move(row)});
  writer_.Put(number, image.Pack());
  return {number, 0};
}

int64_t TableWriter::Insert(std::vector<store::ForeignValue> values) {
  requireWritable();
  return whole([&] {
    values.resize(definition_.columns.size());
    // The order matters: autonumbers are filled in before the index check, so that it sees the
    // final values; the check comes before PackJet4Row, which may store long values; and the index
    // entries wait until the row has a place to name.
    numberAutomatically(values);
    indexes_.Check(values, std::nullopt);
    std::vector<uint8_t> row = PackJet4Row(definition_, values, longValues_);
    const Place place = placeRow(std::move(row), 0, UINT32_MAX);
    indexes_.Add(values, {place.page, static_cast<uint8_t>(place.slot)});
    changeDefinition(+1);
    return int64_t{place.page} * kRowsPerPage + place.slot + 1;
  });
}

// Empties one slot but leaves it in the list, so the slots after it keep their numbers. For a
// pointer slot the moved row's place is returned and stays untouched; the caller must mark that
// one too, and its long values are freed then.
std::optional<TableWriter::Place> TableWriter::markDeleted(Place place) {
  DataPageImage image = imageOf(place.page);
  if (static_cast<size_t>(place.slot) >= image.Slots().size()) store::Fail(err::RecordDeleted, {});
  SlotImage& slot = image.Slots()[static_cast<size_t>(place.slot)];
  if (slot.flags == rowflag::Deleted) store::Fail(err::RecordDeleted, {});
  std::optional<Place> pointedTo;
  if (slot.flags == rowflag::Pointer) {
    if (slot.bytes.size() < 4) writer_.Pages().Fail(definition_.name, place.page);
    const RowPointer to = PointerAt(slot.bytes.data());
    pointedTo = locate(int64_t{to.page} * kRowsPerPage + to.row + 1);
  } else {
    freeLongValues(slot.bytes);
  }
  slot = {rowflag::Deleted, {}};
  writer_.Put(place.page, image.Pack());
  return pointedTo;
}

// The slot that points to the moved row at `moved`, or `moved` itself when none does.
TableWriter::Place TableWriter::homeOf(Place moved) const {
  for (uint32_t number : dataPages_) {
    Page bytes = writer_.Pages().Read(number, definition_.name);
    if (!DataPage::BelongsTo(*bytes, definition_.page)) continue;
    const DataPageImage image = imageOf(number);
    for (size_t s = 0; s < image.Slots().size(); ++s) {
      const SlotImage& slot = image.Slots()[s];
      if (slot.flags != rowflag::Pointer || slot.bytes.size() < 4) continue;
      const RowPointer to = PointerAt(slot.bytes.data());
      if (to.page == moved.page && to.row == moved.slot) return {number, static_cast<int>(s)};
    }
  }
  return moved;
}

// The row a change names: the slot its index entries name (where a moved row was first placed)
// and the bytes of the row wherever it lies now.
TableWriter::Located TableWriter::find(int64_t rowId) const {
  Located found;
  found.home = locate(rowId);
  DataPageImage image = imageOf(found.home.page);
  if (static_cast<size_t>(found.home.slot) >= image.Slots().size()) store::Fail(err::RecordDeleted, {});
  const SlotImage& slot = image.Slots()[static_cast<size_t>(found.home.slot)];
  if (slot.flags == rowflag::Deleted) store::Fail(err::RecordDeleted, {});
  found.lies = found.home;
  if (slot.flags == rowflag::Pointer) {
    if (slot.bytes.size() < 4) writer_.Pages().Fail(definition_.name, found.home.page);
    const RowPointer to = PointerAt(slot.bytes.data());
    found.lies = locate(int64_t{to.page} * kRowsPerPage + to.row + 1);
    DataPageImage there = imageOf(found.lies.page);
    if (static_cast<size_t>(found.lies.slot) >= there.Slots().size()) writer_.Pages().Fail(definition_.name, found.lies.page);
    found.row = there.Slots()[static_cast<size_t>(found.lies.slot)].bytes;
  } else {
    // The id named the moved row itself instead of its pointer. lies stays at the given slot,
    // while home goes back to the pointer if there is one.
    if (slot.flags == rowflag::MovedHere) found.home = homeOf(found.home);
    found.row = slot.bytes;
  }
  return found;
}

void TableWriter::Delete(int64_t rowId) {
  requireWritable();
  whole([&] {
    const Located row = find(rowId);
    // The index entries go first, because they are removed by the row's old values and markDeleted
    // frees the long ones.
    if (!definition_.realIndexes.empty())
      indexes_.Remove(valuesOf(row.row), {position(row.home), position(row.lies)});
    if (auto moved = markDeleted(row.home)) markDeleted(*moved);
    else if (!(row.home.page == row.lies.page && row.home.slot == row.lies.slot)) markDeleted(row.lies);
    changeDefinition(-1);
  });
}

void TableWriter::Update(int64_t rowId, const std::vector<store::ForeignValue>& given) {
  requireWritable();
  whole([&] {
    // The indexes are dealt with before change, while the old row can still be read for the values
    // its entries were made from. A table without real indexes skips that extra read.
    if (!definition_.realIndexes.empty()) {
      std::vector<store::ForeignValue> after = given;
      after.resize(definition_.columns.size());
      const Located row = find(rowId);
      indexes_.Check(after, position(row.home));
      indexes_.Replace(valuesOf(row.row), after, {position(row.home), position(row.lies)});
    }
    change(rowId, given);
  });
}

void TableWriter::change(int64_t rowId, const std::vector<store::ForeignValue>& given) {
  std::vector<store::ForeignValue> values = given;
  values.resize(definition_.columns.size());
  const Place place = locate(rowId);
  DataPageImage image = imageOf(place.page);
  if (static_cast<size_t>(place.slot) >= image.Slots().size()) store::Fail(err::RecordDeleted, {});
  SlotImage& slot = image.Slots()[static_cast<size_t>(place.slot)];
  if (slot.flags == rowflag::Deleted) store::Fail(err::RecordDeleted, {});
  // A slot that points to where its row moved: the row is changed there, and the pointer follows
  // it when it moves on.
  std::optional<Place> target;
  std::optional<DataPageImage> there;
  if (slot.flags == rowflag::Pointer) {
    if (slot.bytes.size() < 4) writer_.Pages().Fail(definition_.name, place.page);
    const RowPointer to = PointerAt(slot.bytes.data());
    target = locate(int64_t{to.page} * kRowsPerPage + to.row + 1);
    there = imageOf(target->page);
    if (static_cast<size_t>(target->slot) >= there->Slots().size()) writer_.Pages().Fail(definition_.name, target->page);
  }
  // The slot that holds the row's bytes: in there for a moved row, in image otherwise. home and
  // homePage below follow the same choice, so the page that is packed is the one that was edited.
  SlotImage& row = target ? there->Slots()[static_cast<size_t>(target->slot)] : slot;
  // Every value is checked (and a long one stored) before the old row's long values go.
  std::vector<uint8_t> packed = PackJet4Row(definition_, values, longValues_);
  freeLongValues(row.bytes);
  row.bytes = packed;
  DataPageImage& home = target ? *there : image;
  const uint32_t homePage = target ? target->page : place.page;
  if (home.Holds()) return writer_.Put(homePage, home.Pack());
  // Too long for its page now: it moves, and the slot that names it keeps a pointer to where it went.
  if (target)
    row = {rowflag::Deleted, {}};
  else
    row = {rowflag::Pointer, pointerBytes(0, 0)};
  // Put before the row is placed elsewhere. A slot that has just become a pointer holds four zero
  // bytes for now, so filling in the real pointer later does not change its size.
  writer_.Put(homePage, home.Pack());
  const Place moved = placeRow(std::move(packed), rowflag::MovedHere, homePage);
  // Read anew, since for a row that had moved before, placeRow may choose this very page, and the
  // image taken at the start would wipe the new slot out.
  DataPageImage pointing = imageOf(place.page);
  pointing.Slots()[static_cast<size_t>(place.slot)].bytes = pointerBytes(moved.page, moved.slot);
  writer_.Put(place.page, pointing.Pack());
}

}  // namespace dao::jetfile
