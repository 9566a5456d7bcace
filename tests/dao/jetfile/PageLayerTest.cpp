// The page layer read against mdbtools' programs: every table of every test file, system tables
// included, value by value and in mdb-export's order; definitions against mdbtools' library.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <variant>

#include "JetBytes.h"
#include "MdbTools.h"
#include "dao/jetfile/Rc4.h"
#include "dao/store/DaoFailure.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/sql/DateText.h"

namespace {

using dao::jetfile::ColumnDefinition;
using dao::jetfile::JetPageFile;
using dao::store::ForeignValue;
namespace coltype = dao::jetfile::coltype;

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

std::vector<std::string> AllFixtures() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) files.push_back(entry.path().filename().string());
  // A directory is listed in no set order; sorting makes each run go through the files alike.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // High digit first and in upper case, since the result is compared as text with mdb-export's
  // digits: 0x1F gives "1F".
  for (uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

// Escapes as mdb-export does with -e, where a tab or line end inside a value cannot be taken for
// the end of a cell or row.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// A value as mdb-export prints it (see MdbExport), given its column.
std::string ExportForm(const ColumnDefinition& column, const ForeignValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "NULL";
  if (column.type == coltype::Boolean) return std::get<int64_t>(value) ? "1" : "0";
  if (column.type == coltype::Currency) {
    // Currency is a whole number of ten-thousandths. The sign is printed apart because the
    // division would lose it for amounts between -1 and 0: -5000 gives 0 and 5000, printed as
    // "-0.5000".
    const int64_t scaled = std::get<int64_t>(value);
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%04lld", scaled < 0 ? "-" : "", std::llabs(scaled) / 10000LL, std::llabs(scaled) % 10000LL);
    return text;
  }
  // mdb-export prints a date to the nearest second.
  if (column.type == coltype::DateTime && std::holds_alternative<std::string>(value)) {
    // The text becomes a count of days, is rounded to a whole second (86400 to the day) and is
    // formatted again; the first 19 characters are the date and time without any fraction.
    const double day = *jetsql::ParseStorageDate(std::get<std::string>(value));
    return jetsql::FormatStorageDate(std::round(day * 86400.0) / 86400.0).substr(0, 19);
  }
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    char text[40];
    // Seventeen digits identify a double exactly but seldom match mdb-export's text: 0.1 gives
    // 0.10000000000000001. SameCell then compares the two as numbers.
    std::snprintf(text, sizeof text, "%.17g", *d);
    return text;
  }
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) return Hex(*bytes);
  return Escaped(std::get<std::string>(value));
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Takes two digits at a time and leaves out an odd last one: "4142" gives "AB". Text that does
  // not begin with a hex digit makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Each character outside the Basic Multilingual Plane as the two '?' mdbtools prints for it.
std::string WithoutAstralCharacters(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte of the form 11110xxx starts a four-byte UTF-8 character. Adding 3 here and 1 in
    // the loop steps over all of it, so its later bytes are not copied.
    if ((static_cast<unsigned char>(text[i]) & 0xF8) == 0xF0) out += "??", i += 3;
    else out += text[i];
  }
  return out;
}

// Where mdb-export prints a value wrongly, the reason, and how to tell.
struct KnownExportError {
  const char* reason;
  // `reference` is the cell mdb-export printed and `ours` is the value in ExportForm, both as
  // text.
  bool (*applies)(const ColumnDefinition& column, const std::string& reference, const std::string& ours);
};
// SameCell accepts a cell as soon as one entry applies, so each test must be narrow: it ties the
// difference to a column type and rebuilds what mdb-export would have printed. A loose test here
// would hide real reading errors.
const KnownExportError kKnownExportErrors[] = {
    {"binary values pass through a C string: printed up to the first zero byte, NULL when empty or starting with one",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       // NULL stands for an empty printed part. With ours "410042" and the reference "41", the two
       // agree up to the cut and the next byte is 00, so the entry applies; with "414200" it does
       // not, as the next byte is 42.
       const std::string kept = ref == "NULL" ? "" : ref;
       return c.type == coltype::Binary && ours.size() > kept.size() && ours.compare(0, kept.size(), kept) == 0 &&
              (ours.size() == kept.size() || ours.compare(kept.size(), 2, "00") == 0);
     }},
    {"an empty binary value is printed as NULL",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) { return c.type == coltype::Binary && ref == "NULL" && ours.empty(); }},
    {"texts pass through a C string: printed up to the first zero character",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       // What comes before the first zero character must equal the reference in full, so a text
       // cut short anywhere else still fails.
       return (c.type == coltype::Text || c.type == coltype::Memo) && ours.find('\0') != std::string::npos && ours.substr(0, ours.find('\0')) == ref;
     }},
    {"a character outside the Basic Multilingual Plane is printed as two question marks",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       return (c.type == coltype::Text || c.type == coltype::Memo) && WithoutAstralCharacters(ours) == ref;
     }},
    {"a GUID is printed without the hyphen before its last group, and as the hex digits of that text",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       // A GUID in braces has 38 characters, and the one at position 24 is its last hyphen. The
       // length is tested first, so FromHex runs only when ours has the full form.
       return c.type == coltype::Guid && ours.size() == 38 && FromHex(ref) == ours.substr(0, 24) + ours.substr(25);
     }},
    {"every date before 1900 is printed as 1900-01-00",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       // Dates written year first sort as text in order of time, so "1899-12-30 00:00:00" is below
       // "1900".
       return c.type == coltype::DateTime && ref == "1900-01-00 00:00:00" && ours < "1900";
     }},
    {"the time of day is turned into seconds in floating point and may land on the second before or after",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       // Both texts are parsed before the column's type is looked at, so either result may be
       // empty and is tested before use. The difference in days is turned into seconds; the extra
       // thousandth leaves room for floating-point error around one full second.
       auto a = jetsql::ParseStorageDate(ref), b = jetsql::ParseStorageDate(ours);
       return c.type == coltype::DateTime && a && b && std::fabs(*a - *b) * 86400.0 <= 1.001;
     }},
};

// Tries the strictest comparison first: equal text, then the known errors of mdb-export, then
// closeness as numbers. The last is open only to doubles and to whole numbers in a Numeric column;
// other integers must match as text.
bool SameCell(const ColumnDefinition& column, const std::string& reference, const ForeignValue& value) {
  const std::string ours = ExportForm(column, value);
  if (ours == reference) return true;
  for (const KnownExportError& known : kKnownExportErrors)
    if (known.applies(column, reference, ours)) return true;
  const bool number = std::holds_alternative<double>(value) || (column.type == coltype::Numeric && std::holds_alternative<int64_t>(value));
  char* end = nullptr;
  const double expected = std::strtod(reference.c_str(), &end);
  // The whole reference must be a number: "NULL" stops strtod at its first character. An empty
  // reference needs its own test, because there strtod stops at the terminating zero as if all had
  // been read.
  if (!number || reference.empty() || *end != '\0') return false;
  const double actual = std::holds_alternative<double>(value) ? std::get<double>(value) : static_cast<double>(std::get<int64_t>(value));
  // The tolerance is relative above 1 and absolute below it: 2000000 may differ by 2, and 0.5 by
  // 0.000001.
  return std::fabs(actual - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// Every value of every row of `table` in the file at `path`, against mdb-export's; the rows that
// were compared.
size_t CompareWithMdbExport(const JetPageFile& jet, const std::string& path, const std::string& name) {
  auto table = jet.OpenTable(name);
  const auto exported = jetfiletest::MdbExport(path, name);
  // Columns by mdb-export's header: its order is the columns' numbers too.
  std::vector<int> served;  // the served position of each exported column, -1 for none
  for (const std::string& header : exported.columns) {
    const int at = table->Definition().FindColumn(header);
    // Columns() lists indexes into the definition, while a cursor's Value takes a position in that
    // list. The header's name is therefore turned into an index first and then into a position;
    // using one for the other would read a different column.
    auto found = std::find(table->Columns().begin(), table->Columns().end(), at);
    served.push_back(found == table->Columns().end() ? -1 : static_cast<int>(found - table->Columns().begin()));
  }
  auto cursor = table->Scan();
  size_t row = 0;
  for (; cursor->Next(); ++row) {
    // Stops at the first extra row, since there is no exported row to index. Too few rows are
    // caught by the count after the loop.
    if (row >= exported.rows.size()) {
      ADD_FAILURE() << "more rows than mdb-export prints";
      return row;
    }
    const auto& cells = exported.rows[row];
    for (size_t c = 0; c < served.size(); ++c) {
      if (served[c] < 0) continue;
      const ColumnDefinition& column = table->Definition().columns[static_cast<size_t>(table->Columns()[served[c]])];
      if (column.type == coltype::Complex) continue;  // mdbtools prints the key into the hidden tables
      const ForeignValue value = cursor->Value(served[c]);
      // An exported line can have fewer cells than the header has columns: an empty line splits
      // into none, as for a single column holding an empty text. A missing cell counts as empty.
      const std::string reference = c < cells.size() ? cells[c] : "";
      EXPECT_TRUE(SameCell(column, reference, value))
          << column.name << " row " << row << ": mdb-export " << reference << ", ours " << ExportForm(column, value);
    }
  }
  EXPECT_EQ(row, exported.rows.size());
  return row;
}

TEST(PageLayerTest, EveryTableOfEveryFileReadsAsMdbExportPrintsIt) {
  int tables = 0;
  for (const std::string& file : AllFixtures()) {
    SCOPED_TRACE(file);
    JetPageFile jet(kFixtures + file, file);
    for (const auto* entry : jet.Tables()) {
      SCOPED_TRACE(entry->name);
      CompareWithMdbExport(jet, kFixtures + file, entry->name);
      ++tables;
    }
  }
  // A floor on the count, so that an empty folder or a file listing no tables cannot make the test
  // pass without comparing anything.
  EXPECT_GT(tables, 100);
}

// Every row a scan gives is found again by its identity, with the same values; identities that
// name no row of the table find nothing.
TEST(PageLayerTest, FindGivesTheRowOfEachIdentity) {
  for (const std::string& file : {"jackcess-overflowTestV2000.mdb", "jackcess-testV1997.mdb", "jackcess-delTestV2000.mdb",
                                  "jackcess-indexTestV2007.accdb"}) {
    SCOPED_TRACE(file);
    JetPageFile jet(kFixtures + file, file);
    for (const auto* entry : jet.Tables()) {
      SCOPED_TRACE(entry->name);
      auto table = jet.OpenTable(entry->name);
      std::vector<std::pair<int64_t, std::vector<ForeignValue>>> rows;
      for (auto cursor = table->Scan(); cursor->Next();) {
        std::vector<ForeignValue> values;
        for (size_t c = 0; c < table->Columns().size(); ++c) values.push_back(cursor->Value(static_cast<int>(c)));
        ASSERT_GT(cursor->RowId(), 0);
        // Strictly rising identities also prove that no row is given twice.
        ASSERT_TRUE(rows.empty() || cursor->RowId() > rows.back().first) << "identities rise in scan order";
        rows.emplace_back(cursor->RowId(), std::move(values));
      }
      for (const auto& [id, values] : rows) {
        // Find returns a cursor that already stands on its row, so RowId and Value are read before
        // any Next. The first Next then returns true without moving, and the second ends the
        // cursor.
        auto found = table->Find(id);
        ASSERT_TRUE(found) << id;
        EXPECT_EQ(found->RowId(), id);
        for (size_t c = 0; c < values.size(); ++c) EXPECT_EQ(found->Value(static_cast<int>(c)), values[c]) << id;
        ASSERT_TRUE(found->Next()) << "the first Next stays on the row";
        EXPECT_EQ(found->RowId(), id);
        EXPECT_FALSE(found->Next());
      }
      // An identity is page * 256 + slot + 1, with slots counted from 0. This one names slot 0 of
      // the table's definition page, which holds no records.
      const int64_t definitionRow = int64_t{table->Definition().page} * 256 + 1;
      // Besides the definition page, these try zero, a negative number, slot 0 of page 1, and
      // 2^40, which comes out as slot 255 of page 4294967295, the highest a 32-bit page number can
      // hold.
      for (int64_t absent : {int64_t{0}, int64_t{-1}, int64_t{256} + 1, definitionRow, int64_t{1} << 40})
        EXPECT_FALSE(table->Find(absent)) << absent;
      // Rounds down to the page and picks its slot 255: from identity 2563 (page 10, slot 2) this
      // gives 2560 + 256 = 2816.
      if (!rows.empty()) EXPECT_FALSE(table->Find((rows.back().first - 1) / 256 * 256 + 256)) << "the last slot of the last page";
    }
  }
}

TEST(PageLayerTest, TheHeaderGivesFormatCodePageAndSortOrder) {
  struct Case {
    const char* file;
    dao::jetfile::JetFormat format;
    int versionCode;
    uint32_t sortOrder;
  };
  using dao::jetfile::JetFormat;
  // The two ACE files share a format but differ in version code and sort order, so those fields
  // are checked apart from the format.
  const Case cases[] = {
      {"jackcess-testV1997.mdb", JetFormat::Jet3, 0, 0x409},
      {"jackcess-indexTestV2000.mdb", JetFormat::Jet4, 1, 0x409},
      {"jackcess-indexTestV2007.accdb", JetFormat::Ace, 2, 0x409},
      {"jackcess-testV2010.accdb", JetFormat::Ace, 3, 0x1000409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    JetPageFile jet(kFixtures + c.file, c.file);
    const auto& header = jet.Pages().Header();
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.versionCode, c.versionCode);
    EXPECT_EQ(header.codePage, 1252);
    EXPECT_EQ(header.sortOrder, c.sortOrder);
    EXPECT_EQ(header.encodingKey, 0u);
    EXPECT_FALSE(header.hasPassword);
    EXPECT_EQ(jet.Pages().PageSize(), c.format == JetFormat::Jet3 ? 2048u : 4096u);
  }
}

// Gives each test a temporary folder of its own for changed copies, so the files under kFixtures
// are never written to.
class PageLayerFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_pages_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable buffer; folder_ keeps a copy of
    // the result after `pattern` is gone.
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // `bytes` with the masked header byte at `at` XORed with `change` (the mask is an XOR, so the
  // unmasked byte changes the same way).
  static void ChangeHeader(std::string& bytes, size_t at, uint8_t change) { bytes[at] = static_cast<char>(bytes[at] ^ change); }
  std::string folder_;
};

// Opens the file anew on each call and returns the values in served order, so the tables of two
// files can be compared with a single ==.
std::vector<std::vector<ForeignValue>> AllRows(const std::string& path, const std::string& table) {
  JetPageFile jet(path, "file");
  auto served = jet.OpenTable(table);
  std::vector<std::vector<ForeignValue>> rows;
  for (auto cursor = served->Scan(); cursor->Next();) {
    rows.emplace_back();
    for (size_t c = 0; c < served->Columns().size(); ++c) rows.back().push_back(cursor->Value(static_cast<int>(c)));
  }
  return rows;
}

// Jet 3 and Jet 4 encode each page but the header with RC4 keyed by the file's key XOR the page
// number: such a file reads as the plain one does. An ACE file with a key is refused, saying why.
TEST_F(PageLayerFileTest, EncodedPagesAreDecodedAndEncryptedAceFilesRefused) {
  constexpr uint32_t kKey = 0x1234ABCD;
  for (const char* file : {"jackcess-testV1997.mdb", "jackcess-indexTestV2000.mdb", "jackcess-testV2010.accdb"}) {
    SCOPED_TRACE(file);
    std::string bytes = jetfiletest::ReadFile(kFixtures + file);
    const bool jet3 = bytes[0x14] == 0, ace = bytes[0x14] >= 2;
    const size_t pageSize = jet3 ? 2048 : 4096;
    // The key in these files is 0, as the header test checks, so XORing in kKey's bytes sets it to
    // kKey. The lowest byte comes first: 0xCD goes to 0x3E and 0x12 to 0x41.
    for (int i = 0; i < 4; ++i) ChangeHeader(bytes, 0x3E + i, static_cast<uint8_t>(kKey >> (8 * i)));
    // Page 0 is left out: it holds the header, where the reader must find the key before it can
    // decode anything.
    for (size_t page = 1; page < bytes.size() / pageSize; ++page) {
      // For page 3 the key is 0x1234ABCD ^ 3 = 0x1234ABCE, handed to RC4 as the bytes CE AB 34 12.
      const uint32_t key = kKey ^ static_cast<uint32_t>(page);
      const uint8_t keyBytes[] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                                  static_cast<uint8_t>(key >> 24)};
      // RC4 XORs the data with a key stream, so the same call encodes and decodes. Each page is a
      // separate call with its own key, which lets a page be decoded without those before it.
      dao::jetfile::ApplyRc4(keyBytes, std::span(reinterpret_cast<uint8_t*>(bytes.data()) + page * pageSize, pageSize));
    }
    const std::string path = folder_ + "/encoded.mdb";
    jetfiletest::WriteFile(path, bytes);
    if (ace) {
      try {
        // The refusal must come from the constructor, before any table is opened.
        JetPageFile jet(path, "encoded.accdb");
        ADD_FAILURE() << "opened";
      } catch (const dao::store::DaoFailure& e) {
        EXPECT_EQ(e.Number(), 3343);
        EXPECT_NE(e.Message().find("encrypted with a password"), std::string::npos) << e.Message();
      }
      continue;
    }
    JetPageFile jet(path, "encoded.mdb");
    EXPECT_EQ(jet.Pages().Header().encodingKey, kKey);
    // The file as it stands is the reference: a page decoded with the wrong key would give other
    // values or an error.
    for (const auto* entry : jet.Tables()) EXPECT_EQ(AllRows(path, entry->name), AllRows(kFixtures + file, entry->name)) << entry->name;
  }
}

// No test file has a Jet 3 row longer than 256 bytes, whose one-byte variable offsets need the
// jump table: a copy of testV1997.mdb gets one, on an appended data page of Table2 (89 Text(50)
// columns, no records), and reads as mdb-export reads it.
TEST_F(PageLayerFileTest, AJet3RowPastItsFirst256BytesReadsThroughItsJumpTable) {
  const std::string file = "jackcess-testV1997.mdb";
  constexpr size_t kPage = 2048;
  JetPageFile intact(kFixtures + file, file);
  const auto definition = intact.OpenTable("Table2")->Definition();
  // The row below is built for exactly 89 columns, all of variable length. With any other
  // definition its offsets and null mask would not fit, so the test stops here.
  ASSERT_EQ(definition.columns.size(), 89u);
  ASSERT_EQ(definition.variableColumns, 89);
  // The row: the column count, the texts in the order of their offsets, then from the end the null
  // mask, the count of variable columns, the jump table (the first column at or past 256) and the
  // offsets (the end of the data last), both backwards.
  const int columns = 89;
  // The count takes one byte, so the first text starts at offset 1. Each text has four characters:
  // column v starts at 1 + 4 * v, and the data ends at 357.
  std::string data(1, static_cast<char>(columns));
  std::vector<uint32_t> offsets;
  for (int v = 0; v < columns; ++v) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    char text[8];
    std::snprintf(text, sizeof text, "v%03d", v);
    data += text;
  }
  offsets.push_back(static_cast<uint32_t>(data.size()));
  const size_t maskBytes = (columns + 7) / 8;
  // 357 bytes of data, 90 offsets, one jump, one count and 12 bytes of mask make 461. The
  // assertion below confirms that this length calls for exactly one jump.
  const size_t length = data.size() + offsets.size() + 1 + 1 + maskBytes;  // one jump
  ASSERT_EQ((length - 1) / 256, 1u);
  std::string row = data;
  // Only the low byte of each offset is kept, which is why the jump is needed: the end, 357, is
  // written first, as 101. The loop tests i before lowering it, so it reaches index 0 without
  // wrapping round.
  for (size_t i = offsets.size(); i-- > 0;) row += static_cast<char>(offsets[i] & 0xFF);
  // Column 63 starts at 253 and column 64 at 257, so the jump is 64: from there on a reader adds
  // 256 to the stored byte.
  const auto firstPast256 = std::find_if(offsets.begin(), offsets.end(), [](uint32_t o) { return o >= 256; }) - offsets.begin();
  row += static_cast<char>(firstPast256);
  row += static_cast<char>(columns);
  // A set bit marks a column that has a value. The 89 columns fill eleven bytes and the lowest bit
  // of the twelfth.
  row += std::string(maskBytes - 1, '\xFF') + static_cast<char>(0x01);
  ASSERT_EQ(row.size(), length);

  std::string bytes = jetfiletest::ReadFile(kFixtures + file);
  // Pages are numbered from 0, so the old page count is the number of the page to be added. It
  // must be taken before `bytes` grows.
  const uint32_t newPage = static_cast<uint32_t>(bytes.size() / kPage);
  std::string page(kPage, '\0');
  page[0] = 0x01;
  page[1] = 0x01;
  jetfiletest::putLittleEndian(page, 4, definition.page, 4);
  jetfiletest::putLittleEndian(page, 8, 1, 2);
  // The page's only row lies at its very end, from 2048 - 461 = 1587.
  jetfiletest::putLittleEndian(page, 10, static_cast<uint32_t>(kPage - row.size()), 2);
  // The room left between the row and the first 12 bytes, which end with the row's two-byte
  // offset: 2048 - 461 - 12 = 1575.
  jetfiletest::putLittleEndian(page, 2, static_cast<uint32_t>(kPage - row.size() - 12), 2);
  page.replace(kPage - row.size(), row.size(), row);
  bytes += page;
  // The table's inline usage map gains the page; its definition, the record.
  const size_t mapPage = definition.usageMap.page * kPage;
  // Row offsets are two bytes each from byte 10 of the page. The low 13 bits are the position, and
  // the mask drops the bits above them.
  const size_t mapStart = mapPage + (jetfiletest::littleEndian(bytes, mapPage + 10 + 2 * definition.usageMap.row, 2) & 0x1FFF);
  ASSERT_EQ(bytes[mapStart], 0) << "an inline map";
  const uint32_t first = jetfiletest::littleEndian(bytes, mapStart + 1, 4);
  // The subtraction below is unsigned and would wrap if the map began after the new page.
  ASSERT_GE(newPage, first);
  const size_t bit = newPage - first;
  const int mapRow = definition.usageMap.row;
  // Rows are laid down from the end of the page towards its start, so a row ends where the one
  // before it in the table begins, and row 0 ends with the page.
  const size_t mapEnd = mapPage + (mapRow == 0 ? kPage : jetfiletest::littleEndian(bytes, mapPage + 10 + 2 * (mapRow - 1), 2) & 0x1FFF);
  // Past this end the bit would change a neighbouring row instead of the map.
  ASSERT_LT(mapStart + 5 + bit / 8, mapEnd) << "the map reaches the appended page";
  // The bits follow a type byte and the four-byte first page, lowest bit first: a page 20 after
  // the first is bit 4 of byte 5 + 2.
  bytes[mapStart + 5 + bit / 8] = static_cast<char>(bytes[mapStart + 5 + bit / 8] | (1 << (bit % 8)));
  jetfiletest::putLittleEndian(bytes, definition.page * kPage + 12, 1, 4);
  const std::string path = folder_ + "/long-row.mdb";
  jetfiletest::WriteFile(path, bytes);

  JetPageFile jet(path, "long-row.mdb");
  // The count matters as much as the comparison: if both readers missed the new page, they would
  // agree on no rows.
  EXPECT_EQ(CompareWithMdbExport(jet, path, "Table2"), 1u);
}

TEST_F(PageLayerFileTest, APasswordIsSeenInEitherFormat) {
  for (const char* file : {"jackcess-testV1997.mdb", "jackcess-indexTestV2000.mdb"}) {
    SCOPED_TRACE(file);
    std::string bytes = jetfiletest::ReadFile(kFixtures + file);
    // Neither file reports a password as it stands, so this single changed byte, three past 0x42,
    // must be enough for the header to report one.
    ChangeHeader(bytes, 0x42 + 3, 'x');
    const std::string path = folder_ + "/password.mdb";
    jetfiletest::WriteFile(path, bytes);
    EXPECT_TRUE(JetPageFile(path, "password.mdb").Pages().Header().hasPassword);
  }
}

// Every index a table can walk gives each of its rows once, in the index's order for number
// columns, and an equality on the leading column narrows the walk to the rows holding that value.
TEST(PageLayerTest, IndexWalksGiveEveryRowInOrderAndEqualityNarrows) {
  int walked = 0;
  for (const std::string& file : AllFixtures()) {
    SCOPED_TRACE(file);
    JetPageFile jet(kFixtures + file, file);
    for (const auto* entry : jet.Tables()) {
      if (entry->IsSystemObject()) continue;
      SCOPED_TRACE(entry->name);
      auto table = jet.OpenTable(entry->name);
      // The scan is the reference for the walks below: each row's values in served order, under
      // its identity.
      std::map<int64_t, std::vector<ForeignValue>> scanned;
      for (auto cursor = table->Scan(); cursor->Next();)
        for (size_t c = 0; c < table->Columns().size(); ++c) scanned[cursor->RowId()].push_back(cursor->Value(static_cast<int>(c)));
      const auto indexes = table->Indexes();
      for (size_t i = 0; i < indexes.size(); ++i) {
        SCOPED_TRACE(indexes[i].name);
        // The index's columns are served positions, which fit both the cursor's Value and the
        // scanned rows.
        const int lead = indexes[i].columns[0];
        std::vector<int64_t> ids;
        std::vector<ForeignValue> leads;
        for (auto cursor = table->Walk(static_cast<int>(i), {}); cursor->Next();) {
          ids.push_back(cursor->RowId());
          leads.push_back(cursor->Value(lead));
          // Has to come before the lookup below, because [] on the map would add an empty row for
          // an unknown identity and spoil the size comparison.
          ASSERT_TRUE(scanned.count(cursor->RowId()));
          EXPECT_EQ(cursor->Value(lead), scanned[cursor->RowId()][static_cast<size_t>(lead)]);
        }
        // A walk follows the index's order, so identities are sorted in a copy to bring equal ones
        // together. No duplicates, all of them known and as many as were scanned: together these
        // mean the walk gave exactly the table's rows.
        std::vector<int64_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a row given twice";
        EXPECT_EQ(sorted.size(), scanned.size());
        // Numbers (Nulls first) in the index's direction.
        std::vector<double> numbers;
        bool numeric = true;
        for (const ForeignValue& v : leads) {
          // A Null keeps the order check alive only before the first number. One that follows a
          // number, like any value that is neither integer nor double, turns the check off for
          // this index.
          if (std::holds_alternative<std::monostate>(v)) numeric = numeric && numbers.empty();
          else if (auto* n = std::get_if<int64_t>(&v)) numbers.push_back(static_cast<double>(*n));
          else if (auto* d = std::get_if<double>(&v)) numbers.push_back(*d);
          else numeric = false;
        }
        if (numeric && !indexes[i].descending[0]) EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        // A descending walk is read backwards: 9, 5, 5, 1 becomes 1, 5, 5, 9, which is sorted.
        if (numeric && indexes[i].descending[0]) EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
        // The last value serves as the key, since Nulls come first in an ascending index. An index
        // that gives no rows or ends in a Null has no equality check and is not counted.
        if (leads.empty() || std::holds_alternative<std::monostate>(leads.back())) continue;
        const ForeignValue key = leads.back();
        std::set<int64_t> expected, found;
        // The expected rows come from the scan alone, so an error in the index walk cannot appear
        // on both sides.
        for (const auto& [id, values] : scanned)
          if (values[static_cast<size_t>(lead)] == key) expected.insert(id);
        for (auto cursor = table->Walk(static_cast<int>(i), {{lead, dao::store::ForeignCondition::Op::Equal, key}}); cursor->Next();)
          found.insert(cursor->RowId());
        // A key the walk cannot encode does not narrow it: it may give more rows, never fewer.
        EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()));
        // For a whole-number key the walk must give the matching rows and no others.
        if (std::holds_alternative<int64_t>(key)) EXPECT_EQ(found, expected);
        ++walked;
      }
    }
  }
  // Counts the indexes that reached the equality check, so the test cannot pass by skipping nearly
  // all of them.
  EXPECT_GT(walked, 30);
}

}  // namespace
