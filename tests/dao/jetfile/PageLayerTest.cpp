// The page layer read against mdbtools' programs: every table of every test file, system tables
// included, value by value and in mdb-export's order; definitions against mdbtools' library.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <variant>

#include "MdbTools.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/jetfile/MdbTable.h"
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
  std::sort(files.begin(), files.end());
  return files;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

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
    const int64_t scaled = std::get<int64_t>(value);
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%04lld", scaled < 0 ? "-" : "", std::llabs(scaled) / 10000LL, std::llabs(scaled) % 10000LL);
    return text;
  }
  // mdb-export prints a date to the nearest second.
  if (column.type == coltype::DateTime && std::holds_alternative<std::string>(value)) {
    const double day = *jetsql::ParseStorageDate(std::get<std::string>(value));
    return jetsql::FormatStorageDate(std::round(day * 86400.0) / 86400.0).substr(0, 19);
  }
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", *d);
    return text;
  }
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) return Hex(*bytes);
  return Escaped(std::get<std::string>(value));
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Each character outside the Basic Multilingual Plane as the two '?' mdbtools prints for it.
std::string WithoutAstralCharacters(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xF8) == 0xF0) out += "??", i += 3;
    else out += text[i];
  }
  return out;
}

// Where mdb-export prints a value wrongly, the reason, and how to tell.
struct KnownExportError {
  const char* reason;
  bool (*applies)(const ColumnDefinition& column, const std::string& reference, const std::string& ours);
};
const KnownExportError kKnownExportErrors[] = {
    {"binary values pass through a C string: printed up to the first zero byte, NULL when empty or starting with one",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       const std::string kept = ref == "NULL" ? "" : ref;
       return c.type == coltype::Binary && ours.size() > kept.size() && ours.compare(0, kept.size(), kept) == 0 &&
              (ours.size() == kept.size() || ours.compare(kept.size(), 2, "00") == 0);
     }},
    {"an empty binary value is printed as NULL",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) { return c.type == coltype::Binary && ref == "NULL" && ours.empty(); }},
    {"texts pass through a C string: printed up to the first zero character",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       return (c.type == coltype::Text || c.type == coltype::Memo) && ours.find('\0') != std::string::npos && ours.substr(0, ours.find('\0')) == ref;
     }},
    {"a character outside the Basic Multilingual Plane is printed as two question marks",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       return (c.type == coltype::Text || c.type == coltype::Memo) && WithoutAstralCharacters(ours) == ref;
     }},
    {"a GUID is printed without the hyphen before its last group, and as the hex digits of that text",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       return c.type == coltype::Guid && ours.size() == 38 && FromHex(ref) == ours.substr(0, 24) + ours.substr(25);
     }},
    {"every date before 1900 is printed as 1900-01-00",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       return c.type == coltype::DateTime && ref == "1900-01-00 00:00:00" && ours < "1900";
     }},
    {"the time of day is turned into seconds in floating point and may land on the second before or after",
     [](const ColumnDefinition& c, const std::string& ref, const std::string& ours) {
       auto a = jetsql::ParseStorageDate(ref), b = jetsql::ParseStorageDate(ours);
       return c.type == coltype::DateTime && a && b && std::fabs(*a - *b) * 86400.0 <= 1.001;
     }},
};

bool SameCell(const ColumnDefinition& column, const std::string& reference, const ForeignValue& value) {
  const std::string ours = ExportForm(column, value);
  if (ours == reference) return true;
  for (const KnownExportError& known : kKnownExportErrors)
    if (known.applies(column, reference, ours)) return true;
  const bool number = std::holds_alternative<double>(value) || (column.type == coltype::Numeric && std::holds_alternative<int64_t>(value));
  char* end = nullptr;
  const double expected = std::strtod(reference.c_str(), &end);
  if (!number || reference.empty() || *end != '\0') return false;
  const double actual = std::holds_alternative<double>(value) ? std::get<double>(value) : static_cast<double>(std::get<int64_t>(value));
  return std::fabs(actual - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

TEST(PageLayerTest, EveryTableOfEveryFileReadsAsMdbExportPrintsIt) {
  int tables = 0;
  for (const std::string& file : AllFixtures()) {
    SCOPED_TRACE(file);
    JetPageFile jet(kFixtures + file, file);
    for (const auto* entry : jet.Tables()) {
      SCOPED_TRACE(entry->name);
      auto table = jet.OpenTable(entry->name);
      const auto exported = jetfiletest::MdbExport(kFixtures + file, entry->name);
      // Columns by mdb-export's header: its order is the columns' numbers too.
      std::vector<int> served;  // the served position of each exported column, -1 for none
      for (const std::string& name : exported.columns) {
        const int at = table->Definition().FindColumn(name);
        auto found = std::find(table->Columns().begin(), table->Columns().end(), at);
        served.push_back(found == table->Columns().end() ? -1 : static_cast<int>(found - table->Columns().begin()));
      }
      auto cursor = table->Scan();
      size_t row = 0;
      for (; cursor->Next(); ++row) {
        ASSERT_LT(row, exported.rows.size());
        const auto& cells = exported.rows[row];
        for (size_t c = 0; c < served.size(); ++c) {
          if (served[c] < 0) continue;
          const ColumnDefinition& column = table->Definition().columns[static_cast<size_t>(table->Columns()[served[c]])];
          if (column.type == coltype::Complex) continue;  // mdbtools prints the key into the hidden tables
          const ForeignValue value = cursor->Value(served[c]);
          const std::string reference = c < cells.size() ? cells[c] : "";
          EXPECT_TRUE(SameCell(column, reference, value))
              << column.name << " row " << row << ": mdb-export " << reference << ", ours " << ExportForm(column, value);
        }
      }
      EXPECT_EQ(row, exported.rows.size());
      ++tables;
    }
  }
  EXPECT_GT(tables, 100);
}

}  // namespace
