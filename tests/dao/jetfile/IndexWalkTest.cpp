// The index walker on real multi-level indexes (a descending Long key over 512 rows, in a Jet 3 and
// a Jet 4 file: an intermediate root, leaves with shared prefixes and a tail leaf) and on damaged
// copies of their pages; the key encoder's order for each type.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "IndexFixture.h"
#include "dao/jetfile/IndexRange.h"
#include "dao/jetfile/IndexWalk.h"

namespace {

using namespace jetindex_test;
using dao::jetfile::DamagedIndexPage;
using dao::jetfile::EncodeKey;
using dao::jetfile::IndexWalk;
using dao::jetfile::KeyDefinition;
using dao::jetfile::RangeOf;
using Op = dao::jetfile::IndexCondition::Op;
namespace jettype = dao::jetfile::jettype;

// Table1's index CD_AGENTE: one descending Long column.
struct AgentIndex {
  FixtureFile file;
  const FixtureTable* table = nullptr;
  const FixtureIndex* index = nullptr;

  // Both pointers stay null when the file has no such table or index, so each test asserts on the
  // index before using it.
  explicit AgentIndex(const std::string& name) : file(ReadFixture(std::string(ZEDA_FIXTURES_DIR) + "/mdb/" + name)) {
    for (const auto& t : file.tables)
      for (const auto& i : t.indexes)
        if (t.name == "Table1" && i.name == "CD_AGENTE") table = &t, index = &i;
  }
  // A copy's pointers would still lead into the tables of the object it was copied from.
  AgentIndex(const AgentIndex&) = delete;
};

struct Walked {
  std::vector<RowPosition> rows;
  // Counts calls to the page source, so a page fetched twice counts twice.
  int pagesRead = 0;
};

// Wraps the file's page source in one that counts, then collects the rows in the order the walk
// gives them. An empty range walks the whole index. The page source refers to the file, which must
// outlive the walk.
Walked Walk(const FixtureFile& file, uint32_t root, const dao::jetfile::KeyRange& range) {
  Walked walked;
  auto pages = file.Pages();
  IndexWalk walk(file.format, [&](uint32_t page) { ++walked.pagesRead; return pages(page); }, file.PageCount(), root, range);
  while (walk.Next()) walked.rows.push_back(walk.Row());
  return walked;
}

class AgentIndexTest : public ::testing::TestWithParam<const char*> {};

// Each condition's walk gives exactly the rows of the full walk whose value meets it, in the same
// order; an equality reads the root and one leaf (or the next, when equal keys cross over).
TEST_P(AgentIndexTest, ConditionsSeekTheRowsTheyAdmit) {
  const AgentIndex agent(GetParam());
  ASSERT_NE(agent.index, nullptr);
  const int column = agent.index->columns[0];
  // Null values (the index holds some) meet no comparison.
  std::map<RowPosition, std::optional<int64_t>> value;
  // Null rows are kept in the map without a value, so that a lookup by position tells a Null row
  // apart from a value.
  for (const auto& row : agent.table->rows)
    if (const auto* v = std::get_if<int64_t>(&row.values[static_cast<size_t>(column)])) value[row.position] = *v;
    else value[row.position] = std::nullopt;
  const Walked all = Walk(agent.file, agent.index->rootPage, {});
  // The full walk is the reference for the checks below, so it must first be shown to hold every
  // row, those with Null included.
  ASSERT_EQ(all.rows.size(), agent.table->rows.size());
  int64_t low = INT64_MAX, high = INT64_MIN;
  for (const auto& [position, v] : value)
    if (v) low = std::min(low, *v), high = std::max(high, *v);
  // Taken from the middle of the index's order, so that a seek has rows on both sides of it. The
  // call to value() throws if that row holds Null.
  const int64_t middle = value[all.rows[all.rows.size() / 2]].value();

  const KeyDefinition definition = KeyDefinitionOf(agent.file, *agent.table, *agent.index);
  // Indexed by the operator's number, so the order here must be that of the enumerators: equal,
  // less, less or equal, greater, greater or equal.
  const std::function<bool(int64_t, int64_t)> meets[] = {
      [](int64_t a, int64_t b) { return a == b; }, [](int64_t a, int64_t b) { return a < b; },
      [](int64_t a, int64_t b) { return a <= b; }, [](int64_t a, int64_t b) { return a > b; },
      [](int64_t a, int64_t b) { return a >= b; }};
  for (Op op : {Op::Equal, Op::Less, Op::LessOrEqual, Op::Greater, Op::GreaterOrEqual}) {
    // The values just outside the data test the empty and the full result: less than low - 1
    // admits no row, greater than low - 1 admits each row that is not Null.
    for (int64_t v : {low, middle, high, low - 1, high + 1, middle + 1}) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " value " + std::to_string(v));
      // The 0 is the column's place within the index's key, not its position in the table.
      auto range = RangeOf(definition, {{0, op, v}});
      ASSERT_TRUE(range);
      const Walked seek = Walk(agent.file, agent.index->rootPage, *range);
      std::vector<RowPosition> expected;
      // Filtering the full walk rather than the map keeps the index's order, so the comparison
      // below checks the order of the rows as well as their set.
      for (const RowPosition& row : all.rows)
        if (value[row] && meets[static_cast<int>(op)](*value[row], v)) expected.push_back(row);
      EXPECT_EQ(seek.rows, expected);
      if (op == Op::Equal) {
        EXPECT_LE(seek.pagesRead, 3);
      }
    }
  }
  // Two comparisons together, and a comparison with Null, which no row meets.
  auto between = RangeOf(definition, {{0, Op::Greater, low}, {0, Op::LessOrEqual, middle}});
  // The lower end is exclusive and the upper inclusive: rows equal to low must be left out and
  // rows equal to middle kept. As the column is descending, the walk meets middle first.
  std::vector<RowPosition> expected;
  for (const RowPosition& row : all.rows)
    if (value[row] && *value[row] > low && *value[row] <= middle) expected.push_back(row);
  EXPECT_EQ(Walk(agent.file, agent.index->rootPage, *between).rows, expected);
  EXPECT_FALSE(RangeOf(definition, {{0, Op::Equal, std::monostate{}}}));
}

// Also runs the suite's other parameterized test, defined further down, on both files.
INSTANTIATE_TEST_SUITE_P(Jet3AndJet4, AgentIndexTest,
                         ::testing::Values("jackcess-compIndexTestV1997.mdb", "jackcess-compIndexTestV2000.mdb"));

// On a two-column index, in each mix of orders, the range of equalities on the first column and
// comparisons on the second (or comparisons on the first alone) admits exactly the keys of the rows
// meeting them: Null meets no condition.
TEST(IndexRange, AdmitsExactlyTheKeysOfTheRowsMeetingTheConditions) {
  using Condition = dao::jetfile::IndexCondition;
  // Each column takes all six values, so every case is tried on 36 rows, with Null beside the
  // lowest value to show a bound that lets it in.
  const std::vector<std::optional<int64_t>> values = {std::nullopt, -2, -1, 0, 1, 2};
  // The last case admits no row: nothing listed is below -2 except Null in the index's order. With
  // the second column ascending, Null's key sorts just before that of -2, so an upper bound alone
  // would wrongly admit the row (2, Null).
  const std::vector<std::vector<Condition>> cases = {
      {{0, Op::Equal, int64_t{1}}},
      {{0, Op::Greater, int64_t{0}}},
      {{0, Op::LessOrEqual, int64_t{-1}}},
      {{0, Op::Greater, int64_t{-2}}, {0, Op::Less, int64_t{2}}},
      {{0, Op::Equal, int64_t{1}}, {1, Op::Greater, int64_t{0}}},
      {{0, Op::Equal, int64_t{1}}, {1, Op::LessOrEqual, int64_t{0}}},
      {{0, Op::Equal, int64_t{-1}}, {1, Op::GreaterOrEqual, int64_t{-1}}, {1, Op::Less, int64_t{2}}},
      {{0, Op::Equal, int64_t{0}}, {1, Op::Equal, int64_t{2}}},
      {{0, Op::Equal, int64_t{2}}, {1, Op::Less, int64_t{-2}}},
  };
  const auto meets = [](const std::optional<int64_t>& v, const Condition& c) {
    // Null is rejected before any comparison, which is the rule the ranges must reproduce.
    if (!v) return false;
    const int64_t x = std::get<int64_t>(c.value);
    switch (c.op) {
      case Op::Equal: return *v == x;
      case Op::Less: return *v < x;
      case Op::LessOrEqual: return *v <= x;
      case Op::Greater: return *v > x;
      case Op::GreaterOrEqual: return *v >= x;
    }
    return false;
  };
  for (bool firstDescending : {false, true}) {
    for (bool secondDescending : {false, true}) {
      // The range is built from encoded keys, so a descending column swaps which end of the range
      // a comparison limits; the four mixes cover this for each column.
      const KeyDefinition definition{JetFormat::Jet4, {{jettype::Long, firstDescending, {}}, {jettype::Integer, secondDescending, {}}}};
      for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE("case " + std::to_string(n) + (firstDescending ? " desc" : " asc") + (secondDescending ? " desc" : " asc"));
        const auto range = RangeOf(definition, cases[n]);
        ASSERT_TRUE(range);
        for (const auto& a : values) {
          for (const auto& b : values) {
            // A default ForeignValue serves as Null here.
            const std::vector<ForeignValue> row = {a ? ForeignValue(*a) : ForeignValue(), b ? ForeignValue(*b) : ForeignValue()};
            const auto key = EncodeKey(definition, row);
            // A missing bound leaves that side open; a key is in the range only if both sides
            // admit it.
            const bool admitted = (!range->lower || dao::jetfile::AdmitsFromBelow(*range->lower, key)) &&
                                  (!range->upper || dao::jetfile::AdmitsFromAbove(*range->upper, key));
            bool expected = true;
            for (const Condition& c : cases[n]) expected = expected && meets(c.column == 0 ? a : b, c);
            EXPECT_EQ(admitted, expected) << "row " << (a ? std::to_string(*a) : "Null") << ", " << (b ? std::to_string(*b) : "Null");
          }
        }
      }
    }
  }
}

// Where the fields of an index page lie in each format.
struct Layout {
  // Byte offsets from the start of the page. The bitmap runs up to the entries and marks where
  // each entry ends.
  size_t previous, next, tail, prefix, bitmap, entries;
};
Layout LayoutOf(JetFormat format) {
  // The bitmap has a bit for each byte of the entry area: in Jet 4 it takes 0x1e0 - 0x1b = 453
  // bytes, or 3624 bits, for the 4096 - 480 = 3616 bytes that follow.
  return format == JetFormat::Jet3 ? Layout{0x08, 0x0c, 0x10, 0x14, 0x16, 0xf8} : Layout{0x0c, 0x10, 0x14, 0x18, 0x1b, 0x1e0};
}

// Writes the low byte first, as the pages store it, whatever the machine's own order: 0x0203
// becomes 03 02 00 00.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the first entry of the page at `page` ends: at the bitmap's first set bit.
size_t FirstEntryEnd(const std::vector<uint8_t>& bytes, size_t page, const Layout& layout) {
  // Starts at 1 because an entry is not empty. If the first set bit is bit 1 of the bitmap's byte
  // 1, the result is 9 and the entry takes bytes 0 to 8 of the entry area. The loop has no limit,
  // so the page's bitmap must still mark an entry.
  size_t end = 1;
  while (!(bytes[page + layout.bitmap + end / 8] >> (end % 8) & 1)) ++end;
  return end;
}

struct Hostile {
  const char* name;
  // Changes the file's bytes, given the pages of the root and its first leaf.
  std::function<void(std::vector<uint8_t>&, size_t root, size_t leaf, const Layout&, size_t pageSize, uint32_t pageCount)> damage;
  const char* says;
  bool seekPastTheEntries = false;  // walk with a lower bound no entry admits, so the tail is taken
};

// Root and leaf arrive as byte offsets into the file, not page numbers, so a case that writes a
// page's own number divides by the page size. Each case breaks one rule of the format and leaves
// the rest of the page alone, so that the expected message is the one raised.
const Hostile kHostile[] = {
    {"the root is a data page", [](auto& b, size_t root, size_t, auto&, size_t, uint32_t) { b[root] = 0x01; }, "page type 1 is no index page"},
    {"free space larger than the page",
     [](auto& b, size_t, size_t leaf, auto&, size_t, uint32_t) { b[leaf + 2] = 0xff, b[leaf + 3] = 0xff; }, "free space of 65535 bytes"},
    {"a shared prefix longer than the first entry",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t) { b[leaf + l.prefix] = 0xfe; }, "shared prefix of 254 bytes"},
    {"a bitmap that marks no entry",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t) {
       std::fill(b.begin() + static_cast<long>(leaf + l.bitmap), b.begin() + static_cast<long>(leaf + l.entries), 0);
     },
     "its entries end at byte 0"},
    {"entries shorter than their row pointer",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t) {
       // With every bit set each entry is down to a byte or so. The prefix is cleared as well,
       // since one longer than the first entry would raise the message of an earlier case.
       b[leaf + l.prefix] = 0;
       std::fill(b.begin() + static_cast<long>(leaf + l.bitmap), b.begin() + static_cast<long>(leaf + l.entries), 0xff);
     },
     "shorter than its page pointers"},
    {"a leaf whose next leaf is itself",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t pageSize, uint32_t) { Put32(b, leaf + l.next, static_cast<uint32_t>(leaf / pageSize)); },
     "the index comes back to it"},
    {"a leaf of another table",
     [](auto& b, size_t, size_t leaf, auto&, size_t, uint32_t) { Put32(b, leaf + 4, 1); }, "belongs to the table defined on page 1"},
    {"a next leaf whose previous leaf is another",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t pageSize, uint32_t) {
       // Only the two low bytes of the next page number are read, enough for pages below 65536:
       // bytes 05 01 give page 261. The change lies in the second leaf, so it shows only when the
       // walk steps over from the first.
       const size_t second = (b[leaf + l.next] | b[leaf + l.next + 1] << 8) * pageSize;
       Put32(b, second + l.previous, 3);
     },
     "it names page 3 as the one before it"},
    {"a next leaf past the end of the file",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t pages) { Put32(b, leaf + l.next, pages + 7); }, "outside the file"},
    {"a tail page that is the root again",
     [](auto& b, size_t root, size_t, const Layout& l, size_t pageSize, uint32_t) { Put32(b, root + l.tail, static_cast<uint32_t>(root / pageSize)); },
     "the index comes back to it", true},
    {"a child past the end of the file",
     [](auto& b, size_t root, size_t, const Layout& l, size_t, uint32_t) {
       // The root's first entry ends with its child's page number.
       const size_t end = FirstEntryEnd(b, root, l);
       // The same byte four times gives the same number in either byte order, 0x7f7f7f7f, far
       // above the file's page count.
       for (size_t i = 0; i < 4; ++i) b[root + l.entries + end - 4 + i] = 0x7f;
     },
     "outside the file"},
    {"an entry naming row page 0",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t) {
       // A leaf entry ends with its row pointer, three bytes of page and one of row. With an end
       // of 9 the page is in bytes 5 to 7, which are cleared, and the row in byte 8, which stays.
       const size_t end = FirstEntryEnd(b, leaf, l);
       for (size_t i = 0; i < 3; ++i) b[leaf + l.entries + end - 4 + i] = 0;
     },
     "of page 0, outside the file"},
    {"entries out of order",
     [](auto& b, size_t, size_t leaf, const Layout& l, size_t, uint32_t) {
       // The second entry's first stored byte lies just after the first entry's end.
       const size_t end = FirstEntryEnd(b, leaf, l);
       // Zero is the lowest byte, so the second key, which shares its prefix with the first, now
       // sorts before it.
       b[leaf + l.entries + end] = 0x00;
     },
     "out of order"},
};

TEST_P(AgentIndexTest, DamagedPagesGiveAnErrorNamingThePage) {
  const AgentIndex agent(GetParam());
  ASSERT_NE(agent.index, nullptr);
  const size_t pageSize = static_cast<size_t>(dao::jetfile::PageSize(agent.file.format));
  const uint32_t root = agent.index->rootPage;
  // Takes the root's first child for the first leaf, which holds only while the index has two
  // levels.
  const uint32_t firstLeaf = dao::jetfile::ParseIndexPage(agent.file.format, root, agent.file.Pages()(root)).entries.at(0).child;
  for (const Hostile& hostile : kHostile) {
    SCOPED_TRACE(hostile.name);
    // Every case starts from a new copy of the bytes, so no damage carries over to the next. The
    // tables are left empty because the walk reads pages alone.
    FixtureFile damaged{agent.file.name, agent.file.format, agent.file.sortOrder, agent.file.bytes, {}};
    hostile.damage(damaged.bytes, root * pageSize, firstLeaf * pageSize, LayoutOf(damaged.format), pageSize, damaged.PageCount());
    dao::jetfile::KeyRange range;
    if (hostile.seekPastTheEntries) range.lower = dao::jetfile::KeyBound{{0xff}, true};
    // Built outside the try, so even a damaged root must be reported by Next and not by the
    // constructor.
    IndexWalk walk(damaged.format, damaged.Pages(), damaged.PageCount(), root, range);
    try {
      // Entries before the damaged place may still be given; the test asks only that the walk ends
      // in the error and not in a normal finish.
      while (walk.Next()) {
      }
      ADD_FAILURE() << "no error";
    } catch (const DamagedIndexPage& e) {
      EXPECT_NE(std::string(e.what()).find(hostile.says), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the page the error itself reports.
      EXPECT_EQ(std::string(e.what()).rfind("index page " + std::to_string(e.Page()) + ": ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(walk.Next()) << "a walk goes on after its error";
  }
  // A page source that gives fewer bytes than a page (a cut file).
  auto pages = agent.file.Pages();
  // A hundred bytes end inside the bitmap in both formats, so the very first page read, the root,
  // is already too short.
  IndexWalk cut(agent.file.format, [&](uint32_t page) { return pages(page).first(100); }, agent.file.PageCount(), root);
  EXPECT_THROW(cut.Next(), DamagedIndexPage);
}

ForeignValue Bytes(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

// Keys of values in ascending order must come out in ascending byte order (descending for a
// descending column), with Null first (last); values a column cannot hold are refused.
TEST(IndexKey, KeysSortAsTheirValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    uint8_t type;
    // The neighbours sit where an encoding tends to slip: 127 and 128 or -1 and 0 at the sign bit,
    // and binary values of 8 and 9 bytes that differ only in a trailing zero. In the texts "a"
    // comes before "AB", though plain byte order would put the capital first.
    std::vector<ForeignValue> ascending;
  } kCases[] = {
      {jettype::Byte, {int64_t{0}, int64_t{1}, int64_t{127}, int64_t{128}, int64_t{255}}},
      {jettype::Integer, {int64_t{-32768}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{32767}}},
      {jettype::Long, {int64_t{INT32_MIN}, int64_t{-256}, int64_t{-1}, int64_t{0}, int64_t{255}, int64_t{INT32_MAX}}},
      {jettype::Currency, {int64_t{INT64_MIN}, int64_t{-10000}, int64_t{0}, int64_t{1}, int64_t{INT64_MAX}}},
      {jettype::Single, {-inf, -3.5e38 / 2, -1.0, -0.5, 0.0, 1e-30, 0.5, 2.0, inf}},
      {jettype::Double, {-inf, -1e300, -2.0, -1.0, -1e-300, 0.0, 1e-300, 1.0, 1e300, inf}},
      {jettype::DateTime, {-657434.0, -1.5, 0.0, 0.25, 45000.75, 2958465.99}},
      {jettype::Text, {std::string("a"), std::string("AB"), std::string("abc"), std::string("b"), std::string("z")}},
      // (An empty binary value's key is the flag alone, first in either order, as Access keeps it.)
      {jettype::Binary, {Bytes({0}), Bytes({0, 0}), Bytes({0, 1}), Bytes({0, 1, 2, 3, 4, 5, 6, 7}), Bytes({0, 1, 2, 3, 4, 5, 6, 7, 0}),
                         Bytes({1}), Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})}},
  };
  for (const auto& c : kCases) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE("type " + std::to_string(c.type) + (descending ? " descending" : " ascending"));
      const KeyDefinition definition{JetFormat::Jet4, {{c.type, descending, dao::jetfile::TextSortOrder::GeneralLegacy}}};
      // Starting from Null's key makes the first comparison check Null's place too.
      std::vector<uint8_t> previous = EncodeKey(definition, {std::monostate{}});
      for (const ForeignValue& value : c.ascending) {
        const std::vector<uint8_t> key = EncodeKey(definition, {value});
        // The comparison is strict, so two different values that gave the same key would fail as
        // well.
        EXPECT_TRUE(descending ? key < previous : key > previous);
        previous = key;
      }
    }
  }
  // Numbers fail by range (256 in a Byte, 1e39 in a Single, whose limit is about 3.4e38) or as
  // NaN, others by the wrong kind of value. Of the GUIDs one has 15 bytes instead of 16, one lacks
  // its last digit and one has a plus sign for a hyphen. The date is written day first, not in the
  // storage form.
  const struct {
    uint8_t type;
    ForeignValue value;
  } kRefused[] = {
      {jettype::Byte, int64_t{256}},      {jettype::Integer, int64_t{40000}},           {jettype::Long, std::string("7")},
      {jettype::Double, std::nan("")},    {jettype::Single, 1e39},                      {jettype::Guid, std::vector<uint8_t>(15)},
      {jettype::Text, std::string("\xff")}, {jettype::Text, std::string("\xe6\xbc\xa2")}, {jettype::Text, int64_t{1}},
      {jettype::DateTime, std::string("24.12.1999")}, {jettype::Guid, std::string("{00112233-4455-6677-8899-AABBCCDDEEF}")},
      {jettype::Guid, std::string("{00112233+4455-6677-8899-AABBCCDDEEFF}")},
  };
  for (const auto& r : kRefused) {
    SCOPED_TRACE("type " + std::to_string(r.type));
    EXPECT_THROW(EncodeKey({JetFormat::Jet4, {{r.type, false, dao::jetfile::TextSortOrder::GeneralLegacy}}}, {r.value}),
                 dao::jetfile::UnencodableValue);
  }
  // CanEncode judges by the definition alone, so an unsupported sort order is known before any row
  // is read.
  EXPECT_FALSE(dao::jetfile::CanEncode({JetFormat::Jet4, {{jettype::Text, false, dao::jetfile::TextSortOrder::Other}}}));
  // The storage forms of dates and GUIDs give the keys of the values they stand for.
  const auto key = [](uint8_t type, ForeignValue value) { return EncodeKey({JetFormat::Jet4, {{type, false, {}}}}, {value}); };
  // Dates are days since 1899-12-30 with the time as a fraction: 13:30 is 13.5 / 24 = 0.5625 of
  // day 36518.
  EXPECT_EQ(key(jettype::DateTime, std::string("1999-12-24 13:30:00")), key(jettype::DateTime, 36518.5625));
  EXPECT_EQ(key(jettype::DateTime, std::string("1899-12-30 00:00:00")), key(jettype::DateTime, 0.0));
  // The stored form reverses the bytes of the first three groups, so 00112233 becomes 33 22 11 00,
  // and keeps the last two groups as written.
  EXPECT_EQ(key(jettype::Guid, std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}")),
            key(jettype::Guid, Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff})));
  // For these types the column type by itself rules out a key, whatever the order or value.
  for (uint8_t type : {jettype::Boolean, jettype::Numeric, jettype::Ole})
    EXPECT_FALSE(dao::jetfile::CanEncode({JetFormat::Jet4, {{type, false, {}}}})) << int(type);
}

}  // namespace
