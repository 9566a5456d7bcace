// Real Jet and ACE files opened through the engine, checked against what mdbtools' own programs
// print for the same files.

#include <stdio.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "JetBytes.h"
#include "JetFileWithPicture.h"
#include "LargeJetFile.h"
#include "MdbTools.h"
#include "RealFileTest.h"
#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexWalk.h"
#include "dao/jetfile/JetFile.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/TableDefinition.h"
#include "platform/rtl/DateTime.h"

namespace {

using jetfiletest::Output;
using jetfiletest::Quoted;
using jetfiletest::Split;

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

const char* const kFiles[] = {
    "jackcess-complexDataTestV2007.accdb", "jackcess-delColTestV1997.mdb",      "jackcess-emptyJet4.mdb",
    "jackcess-fixedNumericTestV2000.mdb",  "jackcess-indexTestV1997.mdb",       "jackcess-indexTestV2000.mdb",
    "jackcess-overflowTestV1997.mdb",      "jackcess-queryTestV1997.mdb",       "jackcess-queryTestV2000.mdb",
    "jackcess-testUnicodeCompV2003.mdb",   "jackcess-testV1997.mdb",            "jackcess-testV2010.accdb",
};

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A field's type as mdb-schema names it for Access.
std::string MdbTypeName(int type, int size) {
  static const std::map<int, std::string> kNames = {
      {1, "Boolean"},  {2, "Byte"},        {3, "Integer"}, {4, "Long Integer"},   {5, "Currency"},
      {6, "Single"},   {7, "Double"},      {8, "DateTime"}, {9, "Binary"},        {11, "OLE"},
      {12, "Memo/Hyperlink (255)"},        {15, "Replication ID"}, {20, "Numeric (18, 0)"},
  };
  if (type == 10) return "Text (" + std::to_string(size) + ")";
  if (type >= 101 && type <= 110) return "Unknown_0012";  // an ACE complex column, whatever its kind
  auto found = kNames.find(type);
  return found == kNames.end() ? "?" + std::to_string(type) : found->second;
}

// A value in the form `mdb-export -Q -e -0 NULL -b hex -T '%Y-%m-%d %H:%M:%S'` prints it.
std::string ExportForm(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null: return "NULL";
    case VarType::Boolean: return value.AsBoolean() ? "1" : "0";
    case VarType::Currency: {
      int64_t scaled = value.AsCurrency().scaled;
      char text[32];
      std::snprintf(text, sizeof text, "%s%lld.%04lld", scaled < 0 ? "-" : "", std::llabs(scaled) / 10000LL,
                    std::llabs(scaled) % 10000LL);
      return text;
    }
    case VarType::Date: return FormatDateTime("yyyy-mm-dd hh:nn:ss", value.AsDate());
    case VarType::String: {
      std::string escaped;
      for (char c : value.AsString()) {
        static const std::map<char, std::string> kEscapes = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\\', "\\\\"}};
        auto found = kEscapes.find(c);
        escaped += found == kEscapes.end() ? std::string(1, c) : found->second;
      }
      return escaped;
    }
    default: return value.AsString();
  }
}

// Equal as mdb-export's text and ours, numbers within the digits mdbtools prints.
bool SameCell(const std::string& reference, const Variant& value) {
  std::string ours = ExportForm(value);
  if (ours == reference) return true;
  char* end = nullptr;
  double expected = std::strtod(reference.c_str(), &end);
  if (reference.empty() || *end != '\0' || !value.IsNumeric()) return false;
  return std::fabs(value.AsDouble() - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

class JetFileTest : public RealFileTest {
protected:
  // A copy of a fixture in the test's folder, to be changed.
  std::string CopyOf(const std::string& file) {
    std::filesystem::copy_file(kFixtures + file, Path(file));
    return Path(file);
  }
};

// The field lines of one table in mdb-schema's Access output: name -> type text.
std::map<std::string, std::string> SchemaFields(const std::string& file, const std::string& table) {
  std::map<std::string, std::string> fields;
  std::string schema = Output("mdb-schema -T " + Quoted(table) + " " + Quoted(kFixtures + file));
  static const std::regex kField(R"(^\s*\[([^\]]+)\]\s+(.+?)(?: NOT NULL)?,?\s*$)");
  for (const std::string& line : Split(schema, '\n')) {
    std::smatch m;
    if (std::regex_match(line, m, kField)) fields[m[1]] = m[2];
  }
  return fields;
}

// The indexes mdb-schema's PostgreSQL output creates for a table, as "PK(a,b)", "UNIQUE(a)" or
// "INDEX(a)"; names are lower case there.
std::multiset<std::string> SchemaIndexes(const std::string& file, const std::string& table) {
  std::multiset<std::string> indexes;
  std::string schema = Output("mdb-schema --indexes --no-relations -T " + Quoted(table) + " " + Quoted(kFixtures + file) + " postgres");
  static const std::regex kIndex(R"re(CREATE (UNIQUE )?INDEX "[^"]*" ON "[^"]*" \((.*)\);)re");
  static const std::regex kPrimary(R"re(PRIMARY KEY \((.*)\);)re");
  for (const std::string& line : Split(schema, '\n')) {
    std::smatch m;
    std::string columns;
    if (std::regex_search(line, m, kIndex)) columns = m[2], indexes.insert((m[1].matched ? "UNIQUE(" : "INDEX(") + columns);
    else if (std::regex_search(line, m, kPrimary)) indexes.insert("PK(" + std::string(m[1]));
  }
  std::multiset<std::string> cleaned;
  for (std::string index : indexes) {
    index.erase(std::remove(index.begin(), index.end(), '"'), index.end());
    cleaned.insert(Upper(index) + ")");
  }
  return cleaned;
}

std::multiset<std::string> OurIndexes(const Variant& table) {
  std::multiset<std::string> indexes;
  Variant all = com::Get(table, "Indexes");
  for (int i = 0; i < com::Get(all, "Count").AsInteger(); ++i) {
    Variant index = com::Get(all, "Item", {i});
    std::string columns;
    Variant fields = com::Get(index, "Fields");
    for (int k = 0; k < com::Get(fields, "Count").AsInteger(); ++k)
      columns += (k ? ", " : "") + com::Get(com::Get(fields, "Item", {k}), "Name").AsString();
    std::string kind = com::Get(index, "Primary").AsBoolean() ? "PK(" : com::Get(index, "Unique").AsBoolean() ? "UNIQUE(" : "INDEX(";
    indexes.insert(Upper(kind + columns + ")"));
  }
  return indexes;
}

TEST_F(JetFileTest, EveryFixtureMatchesWhatMdbtoolsPrints) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    Variant db = Open(kFixtures + file);
    std::vector<std::string> expectedTables = Split(Output("mdb-tables -1 " + Quoted(kFixtures + file)), '\n');
    ASSERT_EQ(UserTables(db), expectedTables);
    for (const std::string& name : expectedTables) {
      SCOPED_TRACE(name);
      Variant table = Get(Get(db, "TableDefs"), "Item", {Variant(name)});
      std::map<std::string, std::string> expectedFields = SchemaFields(file, name);
      Variant fields = Get(table, "Fields");
      for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) {
        Variant field = Get(fields, "Item", {i});
        std::string fieldName = Get(field, "Name").AsString();
        EXPECT_EQ(MdbTypeName(Get(field, "Type").AsInteger(), Get(field, "Size").AsInteger()), expectedFields[fieldName])
            << fieldName;
      }
      // Indexes over a column the engine leaves out (an ACE complex column) are left out too.
      std::multiset<std::string> expectedIndexes;
      for (const std::string& index : SchemaIndexes(file, name)) {
        bool kept = true;
        for (const auto& [fieldName, type] : expectedFields)
          if (type.rfind("Unknown_", 0) == 0 && index.find(Upper(fieldName)) != std::string::npos) kept = false;
        if (kept) expectedIndexes.insert(index);
      }
      EXPECT_EQ(OurIndexes(table), expectedIndexes);

      std::vector<std::string> rows =
          Split(Output("mdb-export -H -Q -d '\\t' -e -0 NULL -b hex -T '%Y-%m-%d %H:%M:%S' " + Quoted(kFixtures + file) +
                       " " + Quoted(name)),
                '\n');
      Variant rs = Call(db, "OpenRecordset", {Variant(name), 4});
      Variant rsFields = Get(rs, "Fields");
      size_t row = 0;
      std::vector<std::string> header = Split(Output("mdb-export -d '\\t' -Q " + Quoted(kFixtures + file) + " " + Quoted(name) + " | head -1"), '\n');
      std::vector<std::string> columns = header.empty() ? std::vector<std::string>{} : Split(header[0], '\t');
      for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"), ++row) {
        ASSERT_LT(row, rows.size());
        std::vector<std::string> cells = Split(rows[row], '\t');
        for (size_t c = 0; c < columns.size(); ++c) {
          Variant field = Get(rsFields, "Item", {Variant(columns[c])});
          if (Get(field, "Type").AsInteger() > 100) continue;  // a complex column: mdbtools prints its number
          Variant value = Get(field, "Value");
          EXPECT_TRUE(SameCell(c < cells.size() ? cells[c] : "", value))
              << columns[c] << " row " << row << ": " << (c < cells.size() ? cells[c] : "") << " vs " << ExportForm(value);
        }
      }
      EXPECT_EQ(row, rows.size());
    }
  }
}

}  // namespace

namespace {

// mdb-prop's blocks for a table: field name ("(none)" for the table) -> property -> value.
std::map<std::string, std::map<std::string, std::string>> MdbProperties(const std::string& file, const std::string& table) {
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string current;
  for (const std::string& line : Split(Output("mdb-prop " + Quoted(kFixtures + file) + " " + Quoted(table)), '\n')) {
    if (line.rfind("name: ", 0) == 0) current = line.substr(6);
    else if (line.size() > 1 && line[0] == '\t') {
      size_t colon = line.find(": ");
      if (colon != std::string::npos) out[current][line.substr(1, colon - 1)] = line.substr(colon + 2);
    }
  }
  return out;
}

TEST_F(JetFileTest, FieldPropertiesAreTheFilesOwn) {
  int checked = 0;
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    Variant db = Open(kFixtures + file);
    for (const std::string& name : UserTables(db)) {
      auto properties = MdbProperties(file, name);
      Variant fields = Get(Get(Get(db, "TableDefs"), "Item", {Variant(name)}), "Fields");
      for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) {
        Variant field = Get(fields, "Item", {i});
        std::string fieldName = Get(field, "Name").AsString();
        const auto& expected = properties[fieldName];
        SCOPED_TRACE(name + "." + fieldName);
        auto has = [&](const char* key) { return expected.count(key) > 0; };
        for (const char* flag : {"Required", "AllowZeroLength"}) {
          if (has(flag)) {
            EXPECT_EQ(Get(field, flag).AsBoolean(), expected.at(flag) == "yes") << flag;
          }
        }
        EXPECT_EQ(Get(field, "DefaultValue").AsString(), has("DefaultValue") ? expected.at("DefaultValue") : "");
        for (const char* shown : {"Format", "Caption", "DecimalPlaces"}) {
          if (!has(shown)) continue;
          Variant property = Get(Get(field, "Properties"), "Item", {Variant(shown)});
          EXPECT_EQ(Get(property, "Value").AsString(), expected.at(shown)) << shown;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The values mdbtools turns into text wrongly are read from the row's bytes: a copy of a file
// has a date before 1900, one in the year 9999 and the largest currency amount written into it.
TEST_F(JetFileTest, DatesAndCurrencyKeepTheirStoredValues) {
  struct Case {
    const char* file;
    double oldDate;
    double newDate;
    const char* dateText;
  };
  const Case cases[] = {
      {"jackcess-testV1997.mdb", 27293.0, -18260.5, "1850-01-01 12:00:00"},
      {"jackcess-testV2010.accdb", 27293.0, 2958465.5, "9999-12-31 12:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = CopyOf(c.file);
    auto patch = [&](const auto& from, const auto& to) {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(file)), {});
      std::string old(reinterpret_cast<const char*>(&from), sizeof from);
      size_t at = bytes.find(old);
      ASSERT_NE(at, std::string::npos);
      ASSERT_EQ(bytes.find(old, at + 1), std::string::npos);
      file.seekp(static_cast<std::streamoff>(at));
      file.write(reinterpret_cast<const char*>(&to), sizeof to);
    };
    patch(c.oldDate, c.newDate);
    patch(int64_t{35000}, std::numeric_limits<int64_t>::max());
    Variant db = Open(path);
    Variant rs = Call(db, "OpenRecordset", {Variant("SELECT G, H FROM Table1 WHERE H > 900000000000000"), 4});
    ASSERT_FALSE(Get(rs, "EOF").AsBoolean());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Get(Get(Get(rs, "Fields"), "Item", {"G"}), "Value").AsDate()), c.dateText);
    EXPECT_EQ(Get(Get(Get(rs, "Fields"), "Item", {"H"}), "Value").AsCurrency().scaled, std::numeric_limits<int64_t>::max());
  }
}

// An OLE value kept outside its row comes whole and byte for byte, on one page or along a chain:
// copies of a file whose memo column was made an OLE column holding the value there. The lengths
// around 4,080 bytes are the most one page holds and the least that needs a second one.
TEST_F(JetFileTest, OleFieldsGiveTheirStoredBytes) {
  auto pattern = [](size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string value;
  };
  const Case cases[] = {
      {"a bitmap on one page", jetfiletest::QuarteredBitmap(32, 16)},
      {"a full page", pattern(4080)},
      {"one byte more, on two pages", pattern(4081)},
      {"a bitmap on three pages", jetfiletest::QuarteredBitmap(64, 48)},
  };
  int copy = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("picture" + std::to_string(++copy) + ".mdb");
    jetfiletest::WriteJetFileWithPicture(path, c.value);
    Variant db = Open(path);
    Variant rs = Call(db, "OpenRecordset", {Variant("test"), 4});
    ASSERT_FALSE(Get(rs, "EOF").AsBoolean());
    Variant fields = Get(rs, "Fields");
    Variant picture = Get(fields, "Item", {"col1"});
    EXPECT_EQ(Get(picture, "Type").AsInteger(), 11);
    const std::string value = Get(picture, "Value").AsBytes();
    EXPECT_EQ(value.size(), c.value.size());
    EXPECT_TRUE(value == c.value) << "the bytes differ";
    const std::string exported = Output("mdb-export -H -Q -d '|' -b hex " + Quoted(path) + " test");
    EXPECT_TRUE(exported.starts_with(Hex(c.value) + "|")) << "mdb-export reads another value";
    EXPECT_EQ(Get(Get(fields, "Item", {"col5"}), "Value").AsString(), "4") << "the rest of the row is unchanged";
    Call(rs, "MoveNext");
    EXPECT_TRUE(Get(rs, "EOF").AsBoolean());
    Call(db, "Close");
  }
}

TEST_F(JetFileTest, TheOlderEngineReadsOnlyJet3Files) {
  struct Case {
    const char* file;
    bool opensWith35;
  };
  const Case cases[] = {
      {"jackcess-testV1997.mdb", true},
      {"jackcess-testV2010.accdb", false},
      {"jackcess-indexTestV2000.mdb", false},
      {"jackcess-complexDataTestV2007.accdb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int error = DaoErrorOf([&] { Open(kFixtures + c.file, "DAO.PrivateDBEngine.35"); });
    EXPECT_EQ(error, c.opensWith35 ? 0 : 3343);
    EXPECT_EQ(DaoErrorOf([&] { Open(kFixtures + c.file); }), 0);
  }
  EXPECT_EQ(Get(Open(kFixtures + "jackcess-testV1997.mdb"), "Version").AsString(), "3.0");
  EXPECT_EQ(Get(Open(kFixtures + "jackcess-testV2010.accdb"), "Version").AsString(), "4.0");
}

TEST_F(JetFileTest, ARealFileIsReadOnly) {
  Variant db = Open(kFixtures + "jackcess-testV1997.mdb");
  for (int type : {1, 2, 4}) {
    Variant rs = Call(db, "OpenRecordset", {"Table1", type});
    EXPECT_FALSE(Get(rs, "Updatable").AsBoolean());
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "AddNew"); }), 3027);
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Edit"); }), 3027);
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Delete"); }), 3027);
  }
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DELETE FROM Table1"}); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"CREATE TABLE Extra (A LONG)"}); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(db, "TableDefs"), "Delete", {"Table1"}); }), 3027);
  Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N FROM Table1", 4});
  EXPECT_EQ(Get(Get(Get(count, "Fields"), "Item", {"N"}), "Value").AsInteger(), 2);
}

// Files cut short or overwritten with noise are refused with DAO's 3343 and nothing else: no
// crash, no partial tables.
TEST_F(JetFileTest, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    const char* source;
    std::function<std::string(const std::string&)> damage;
  };
  auto cut = [](double share) {
    return [share](const std::string& bytes) { return bytes.substr(0, static_cast<size_t>(bytes.size() * share)); };
  };
  auto noise = [](size_t keep) {
    return [keep](const std::string& bytes) {
      std::string out = bytes.substr(0, keep);
      uint32_t state = 12345;
      while (out.size() < bytes.size()) out += static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
      return out;
    };
  };
  auto withoutLastPage = [](size_t page) { return [page](const std::string& bytes) { return bytes.substr(0, bytes.size() - page); }; };
  const Case cases[] = {
      {"half.mdb", "jackcess-testV1997.mdb", cut(0.5)},
      {"sliver.mdb", "jackcess-testV1997.mdb", cut(0.01)},
      {"odd.mdb", "jackcess-testV1997.mdb", [](const std::string& b) { return b.substr(0, b.size() / 2 + 100); }},
      {"short.mdb", "jackcess-testV1997.mdb", withoutLastPage(2048)},
      {"noise.mdb", "jackcess-testV1997.mdb", noise(2048)},
      {"half.accdb", "jackcess-testV2010.accdb", cut(0.5)},
      {"noise.accdb", "jackcess-testV2010.accdb", noise(4096)},
      {"random.mdb", "jackcess-testV1997.mdb", noise(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(kFixtures + c.source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(Path(c.name), std::ios::binary) << c.damage(bytes);
    try {
      // A table whose pages are missing is found out when it is first read.
      Variant db = Open(Path(c.name));
      for (const std::string& table : UserTables(db)) Call(db, "OpenRecordset", {Variant(table), 4});
      ADD_FAILURE() << "opened";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), 3343);
      EXPECT_EQ(e.Description(), "Unrecognized database format '" + Path(c.name) + "'.");
    }
  }
}

}  // namespace

namespace {

// Every record of a table or query as export lines, in the recordset's order.
std::vector<std::string> Records(const Variant& db, const std::string& source) {
  std::vector<std::string> lines;
  Variant rs = com::Call(db, "OpenRecordset", {Variant(source), 4});
  Variant fields = com::Get(rs, "Fields");
  int count = com::Get(fields, "Count").AsInteger();
  for (; !com::Get(rs, "EOF").AsBoolean(); com::Call(rs, "MoveNext")) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      if (i) line += '\t';
      line += ExportForm(com::Get(com::Get(fields, "Item", {i}), "Value"));
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(JetFileTest, SavedQueriesOpenWhereTheirSqlWasRebuilt) {
  struct Case {
    const char* query;
    const char* sqlStart;  // empty: no SQL could be rebuilt
    bool opens;
  };
  const Case cases[] = {
      {"SelectQuery", "SELECT DISTINCT Table1.*", true},
      {"AppendQuery", "INSERT INTO [Table3] (col2, col2, col3)", false},
      {"UpdateQuery", "PARAMETERS [User Name] Text (255);\nUPDATE [Table1]", false},
      {"DeleteQuery", "DELETE Table1.col1", false},
      {"MakeTableQuery", "SELECT Max(Table2.col1) AS [MaxOfcol1]", false},
      // The test file's crosstab has an aggregate in its WHERE, which no engine runs.
      {"CrosstabQuery", "TRANSFORM Count([Table2].[col2]) AS [CountOfcol2]", false},
      {"DataDefinitionQuery", "CREATE TABLE Table5", false},
      {"UnionQuery", "Select Table1.col1", false},
      {"PassthroughQuery", "", false},
  };
  for (const char* file : {"jackcess-queryTestV1997.mdb", "jackcess-queryTestV2000.mdb", "jackcess-queryTestV2007.accdb"}) {
    SCOPED_TRACE(file);
    Variant db = Open(kFixtures + file);
    std::vector<std::string> names;
    Variant queries = Get(db, "QueryDefs");
    for (int i = 0; i < Get(queries, "Count").AsInteger(); ++i) names.push_back(Get(Get(queries, "Item", {i}), "Name").AsString());
    std::vector<std::string> expected = Split(Output("mdb-queries -L -1 " + Quoted(kFixtures + file)), '\n');
    std::erase(expected, "");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.query);
      std::string sql = Get(Get(queries, "Item", {c.query}), "SQL").AsString();
      EXPECT_EQ(sql.substr(0, std::strlen(c.sqlStart)), c.sqlStart) << sql;
      // Only selecting queries open as recordsets; every query has a clear DAO error otherwise.
      try {
        Call(db, "OpenRecordset", {Variant(c.query), 4});
        EXPECT_TRUE(c.opens);
      } catch (const EOleException& e) {
        EXPECT_FALSE(c.opens) << sql << "\n" << e.Description();
      }
    }
  }
}

// A query of the fields a table has in `db`, from the table of that name elsewhere.
std::string SelectFieldsOf(const Variant& db, const std::string& table) {
  std::string list;
  Variant fields = com::Get(com::Get(com::Get(db, "TableDefs"), "Item", {Variant(table)}), "Fields");
  for (int i = 0; i < com::Get(fields, "Count").AsInteger(); ++i)
    list += (i ? ", [" : "[") + com::Get(com::Get(fields, "Item", {i}), "Name").AsString() + "]";
  return "SELECT " + list + " FROM [" + table + "]";
}

// A copy is an ordinary native database: the same tables and records (but the complex columns of
// an ACE file, which it leaves out), and writable.
TEST_F(JetFileTest, CopiesHoldTheSameRecordsAndCanBeEdited) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    std::string copy = Path(std::string(file) + ".copy");
    dao::jetfile::CopyReport report = dao::jetfile::CopyJetFile(kFixtures + file, copy);
    Variant original = Open(kFixtures + file);
    Variant copied = Open(copy);
    ASSERT_EQ(UserTables(copied), UserTables(original));
    EXPECT_EQ(report.tables, static_cast<int>(UserTables(original).size()));
    for (const std::string& table : UserTables(original))
      EXPECT_EQ(Records(copied, table), Records(original, SelectFieldsOf(copied, table))) << table;
    for (const std::string& table : UserTables(copied)) EXPECT_TRUE(Get(Call(copied, "OpenRecordset", {Variant(table), 2}), "Updatable").AsBoolean());
  }
  dao::jetfile::CopyReport complex = dao::jetfile::CopyJetFile(kFixtures + "jackcess-complexDataTestV2007.accdb", Path("complex.db"));
  // Three complex columns and the unique index of each.
  EXPECT_EQ(complex.notCopied.size(), 6u);
  EXPECT_EQ(complex.notCopied[0], "Table1: VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880 (an ACE complex column: "
                                  "attachments, a multi-valued list or a version history)");
  dao::jetfile::CopyReport queries = dao::jetfile::CopyJetFile(kFixtures + "jackcess-queryTestV1997.mdb", Path("queries.db"));
  EXPECT_EQ(queries.queries, 8);
  EXPECT_EQ(queries.notCopied, std::vector<std::string>{"query PassthroughQuery: a pass-through query for an ODBC server"});
  try {
    dao::jetfile::CopyJetFile(kFixtures + "jackcess-testV1997.mdb", Path("queries.db"));
    ADD_FAILURE() << "copied over an existing file";
  } catch (const dao::store::DaoFailure& e) {
    EXPECT_EQ(e.Number(), 3204);
  }
  EXPECT_EQ(Get(Get(Open(Path("queries.db")), "QueryDefs"), "Count").AsInteger(), 8);
}

}  // namespace

namespace {

int64_t MirroredRows(dao::store::NativeStore& store, const std::string& table) {
  dao::store::Statement count = store.Sql().Prepare("SELECT count(*) FROM " + dao::store::QuoteIdentifier(table));
  count.Step();
  return count.Int(0);
}

// No table is copied: each user table of the file is a foreign table served from its pages, and
// so are the file's own system tables whose names the store does not use itself, listed as
// system objects and readable by SQL.
TEST_F(JetFileTest, TablesAreServedFromThePagesWithoutACopy) {
  auto store = dao::jetfile::OpenJetFile(kFixtures + "jackcess-indexTestV1997.mdb", "3.6");
  for (const char* table : {"Table1", "Table2", "Table3"}) EXPECT_TRUE(store->IsForeignTable(table)) << table;
  EXPECT_EQ(MirroredRows(*store, "Table2"), 3);
  for (const char* system : {"MSysObjects", "MSysACEs"}) {
    SCOPED_TRACE(system);
    auto table = store->FindTable(system);
    ASSERT_TRUE(table);
    EXPECT_TRUE(store->IsForeignTable(system));
    EXPECT_NE(table->attributes & dao::store::tableattr::SystemObject, 0);
  }
  dao::store::Statement names = store->Sql().Prepare("SELECT count(*) FROM MSysObjects WHERE Name IN ('Table1', 'Table2', 'Table3') AND Type = 1");
  names.Step();
  EXPECT_EQ(names.Int(0), 3);
  // A scan gives the rows in the order of their identities, a walk of the primary key in the
  // key's: the recordsets' orders need no sort, so the first record of a large table does not
  // wait for all of them.
  for (const char* order : {"rowid", "id, rowid"}) {
    SCOPED_TRACE(order);
    dao::store::Statement plan = store->Sql().Prepare(std::string("EXPLAIN QUERY PLAN SELECT * FROM Table1 ORDER BY ") + order);
    std::string steps;
    while (plan.Step()) steps += plan.Text(3) + "\n";
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
  }
}

// A table grown on appended pages far past what its inline page map reached: mdbtools' programs and
// the engine read the same records.
TEST_F(JetFileTest, ALargeTableOnAppendedPagesIsReadWhole) {
  constexpr int kRows = 40000;  // about 870 pages; the inline map reached 512
  const std::string path = Path("large.mdb");
  jetfiletest::WriteLargeJetFile(path, kRows);
  EXPECT_EQ(Output("mdb-count " + Quoted(path) + " Table3"), std::to_string(kRows + 4) + "\n");
  std::vector<std::string> exported = Split(Output("mdb-export -H -Q -d '\\t' " + Quoted(path) + " Table3"), '\n');
  ASSERT_EQ(exported.size(), kRows + 4u);
  for (int n : {0, 1, kRows / 2 + 1, kRows - 1})
    EXPECT_EQ(exported[4 + n], std::to_string(jetfiletest::LargeTableId(n)) + "\t" + jetfiletest::LargeTableText(n)) << n;

  auto store = dao::jetfile::OpenJetFile(path, "3.6");
  ASSERT_TRUE(store->FindTable(jetfiletest::kSmallTable));
  EXPECT_EQ(MirroredRows(*store, jetfiletest::kSmallTable), 3);
  EXPECT_TRUE(store->IsForeignTable(jetfiletest::kLargeTable)) << "served from the pages, not copied";

  Variant rs = Call(Open(path), "OpenRecordset", {Variant(jetfiletest::kLargeTable), 4});
  Variant id = Get(Get(rs, "Fields"), "Item", {"id"}), data = Get(Get(rs, "Fields"), "Item", {"data"});
  size_t row = 0;
  for (; !Get(rs, "EOF").AsBoolean() && row < exported.size(); Call(rs, "MoveNext"), ++row)
    ASSERT_EQ(ExportForm(Get(id, "Value")) + "\t" + Get(data, "Value").AsString(), exported[row]) << row;
  EXPECT_EQ(row, exported.size());
  EXPECT_TRUE(Get(rs, "EOF").AsBoolean());

  // Both indexes keep their column (id, ascending) and hold every record once, in the order of
  // id, each entry with the key of the id its row holds (read here from the data page itself).
  namespace jet = dao::jetfile;
  const std::string bytes = jetfiletest::ReadFile(path);
  constexpr size_t kPage = 4096;
  const uint32_t pageCount = static_cast<uint32_t>(bytes.size() / kPage);
  size_t pagesRead = 0;
  jet::PageSource source = [&](uint32_t page) -> std::span<const uint8_t> {
    ++pagesRead;
    if (page >= pageCount) return {};
    return {reinterpret_cast<const uint8_t*>(bytes.data()) + page * kPage, kPage};
  };
  auto idOfRow = [&](jet::RowPosition at) {
    const size_t start = jetfiletest::littleEndian(bytes, at.page * kPage + 0x0e + 2 * at.row, 2) & 0x1FFF;
    return static_cast<int32_t>(jetfiletest::littleEndian(bytes, at.page * kPage + start + 2, 4));
  };
  std::vector<int32_t> idsInOrder = {10, 11, 12, 13};
  for (int n = 0; n < kRows; ++n) idsInOrder.push_back(jetfiletest::LargeTableId(n));
  const jet::KeyDefinition idKey{jet::JetFormat::Jet4, {{jet::jettype::Long}}};
  auto keyOf = [&](int32_t id) { return jet::EncodeKey(idKey, {int64_t{id}}); };

  jet::JetPages pages(path, path);
  const jet::TableDefinition definition = jet::ReadTableDefinition(pages, 33, jetfiletest::kLargeTable);
  ASSERT_EQ(definition.realIndexes.size(), 2u);
  for (const jet::RealIndex& index : definition.realIndexes) {
    SCOPED_TRACE("the index rooted at page " + std::to_string(index.firstPage));
    ASSERT_EQ(index.columns.size(), 1u);
    EXPECT_EQ(index.columns[0].column, 0);
    EXPECT_FALSE(index.columns[0].descending);
    std::vector<int32_t> ids;
    std::set<jet::RowPosition> rows;
    jet::IndexWalk walk(jet::JetFormat::Jet4, source, pageCount, index.firstPage);
    while (walk.Next()) {
      ids.push_back(idOfRow(walk.Row()));
      rows.insert(walk.Row());
      ASSERT_EQ(walk.Key(), keyOf(ids.back())) << "entry " << ids.size();
    }
    EXPECT_EQ(ids, idsInOrder);
    EXPECT_EQ(rows.size(), idsInOrder.size());

    // A seek descends to its leaf: a page per level, not a walk along the leaves.
    const int32_t sought = jetfiletest::LargeTableId(kRows / 2 + 7);
    pagesRead = 0;
    jet::IndexWalk seek(jet::JetFormat::Jet4, source, pageCount, index.firstPage,
                        {jet::KeyBound{keyOf(sought)}, jet::KeyBound{keyOf(sought)}});
    ASSERT_TRUE(seek.Next());
    EXPECT_EQ(idOfRow(seek.Row()), sought);
    EXPECT_FALSE(seek.Next());
    EXPECT_LE(pagesRead, 4u);
  }

  // The engine finds records by the primary key (Seek on a table-type recordset, and a statement's
  // condition), as mdb-sql does (which reads the table, not the index, but reads the definition
  // with its indexes); either end of the ids and one inside.
  Variant db = Open(path);
  Variant table = Call(db, "OpenRecordset", {Variant(jetfiletest::kLargeTable), 1});
  Put(table, "Index", Variant("PrimaryKey"));
  for (int n : {-1, 0, kRows / 3, kRows - 1}) {
    const int32_t sought = n < 0 ? 12 : jetfiletest::LargeTableId(n);
    const std::string text = n < 0 ? "bar12" : jetfiletest::LargeTableText(n);
    SCOPED_TRACE(sought);
    Call(table, "Seek", {"=", sought});
    ASSERT_FALSE(Get(table, "NoMatch").AsBoolean());
    EXPECT_EQ(Get(Get(Get(table, "Fields"), "Item", {"data"}), "Value").AsString(), text);
    Variant found = Call(db, "OpenRecordset", {Variant("SELECT data FROM Table3 WHERE id = " + std::to_string(sought)), 4});
    ASSERT_FALSE(Get(found, "EOF").AsBoolean());
    EXPECT_EQ(Get(Get(Get(found, "Fields"), "Item", {0}), "Value").AsString(), text);
    const std::string byMdbSql = Output("echo " + Quoted("SELECT data FROM Table3 WHERE id = " + std::to_string(sought)) +
                                        " | mdb-sql -HFP " + Quoted(path));
    EXPECT_EQ(byMdbSql, "\n" + text + "\n");  // mdb-sql prints an empty line before the rows
  }
  Call(table, "Seek", {"=", jetfiletest::LargeTableId(kRows)});
  EXPECT_TRUE(Get(table, "NoMatch").AsBoolean());
}

// A table of a read-only file larger than a keyset's first read, through every recordset type and
// through a dynaset in another order than the file's: every record once, in the order a statement
// gives, with RecordCount counting the visited records (a table type's the whole) until MoveLast.
TEST_F(JetFileTest, EveryRecordsetTypeReadsALargeTableWhole) {
  constexpr int kRows = 6000;
  const std::string path = Path("large.mdb");
  jetfiletest::WriteLargeJetFile(path, kRows);
  const int total = kRows + jetfiletest::kLargeTableOriginalRows;
  auto idsBy = [&](const std::string& sql) {
    auto store = dao::jetfile::OpenJetFile(path, "3.6");
    std::vector<int64_t> ids;
    for (dao::store::Statement s = store->Sql().Prepare(sql); s.Step();) ids.push_back(s.Int(0));
    return ids;
  };
  const std::vector<int64_t> inFileOrder = idsBy("SELECT id FROM Table3");
  const std::vector<int64_t> byText = idsBy("SELECT id FROM Table3 ORDER BY data DESC, id");
  ASSERT_EQ(inFileOrder.size(), static_cast<size_t>(total));
  ASSERT_NE(inFileOrder, byText);
  struct Case {
    const char* source;
    int type;
    const std::vector<int64_t>& order;
  };
  Variant db = Open(path);
  for (const Case& c : {Case{"Table3", 1, inFileOrder}, Case{"Table3", 2, inFileOrder}, Case{"Table3", 4, inFileOrder},
                        Case{"Table3", 8, inFileOrder}, Case{"SELECT * FROM Table3 ORDER BY data DESC, id", 2, byText}}) {
    SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.type));
    Variant rs = Call(db, "OpenRecordset", {Variant(c.source), c.type});
    EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), c.type == 1 ? total : 1);
    Variant id = Get(Get(rs, "Fields"), "Item", {"id"});
    std::vector<int64_t> ids;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) ids.push_back(Get(id, "Value").AsInt64());
    EXPECT_EQ(ids, c.order);
    EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), total);
    if (c.type == 8) continue;
    Call(rs, "MoveLast");
    EXPECT_EQ(Get(id, "Value").AsInt64(), c.order.back());
    Put(rs, "AbsolutePosition", Variant(4321));
    EXPECT_EQ(Get(id, "Value").AsInt64(), c.order[4321]);
  }
}

// The complex columns of an ACE file are fields of DAO's complex types whose value is Null, with a
// property saying what they hold; the other fields of their records read as mdbtools prints them,
// and SQL over the table runs. A native database still refuses such a type.
TEST_F(JetFileTest, ComplexColumnsAreFieldsOfTheirKindReadingNull) {
  const std::string file = kFixtures + "jackcess-complexDataTestV2007.accdb";
  Variant db = Open(file);
  struct Case {
    const char* field;
    int type;
    const char* kind;
  };
  const Case cases[] = {
      {"VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880", 110, "the version history of an append-only memo"},
      {"multi-value-data", 109, "a multi-valued list of Text values"},
      {"attach-data", 101, "attachments"},
  };
  Variant fields = Get(Get(Get(db, "TableDefs"), "Item", {"Table1"}), "Fields");
  EXPECT_EQ(Get(fields, "Count").AsInteger(), 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Variant field = Get(fields, "Item", {c.field});
    EXPECT_EQ(Get(field, "Type").AsInteger(), c.type);
    const std::string says = Get(Get(Get(field, "Properties"), "Item", {"ComplexColumn"}), "Value").AsString();
    EXPECT_TRUE(says.starts_with(std::string(c.kind) + ", kept in hidden tables")) << says;
  }
  auto appendOnly = [&](const char* field) { return Get(Get(Get(Get(fields, "Item", {field}), "Properties"), "Item", {"AppendOnly"}), "Value"); };
  EXPECT_TRUE(appendOnly("append-memo-data").AsBoolean());
  EXPECT_FALSE(appendOnly("memo-data").AsBoolean());

  std::vector<std::string> exported = Split(Output("mdb-export -H -Q -0 NULL -d '\\t' " + Quoted(file) + " Table1"), '\n');
  Variant rs = Call(db, "OpenRecordset", {"SELECT id, [attach-data], [memo-data], [multi-value-data] FROM Table1", 2});
  Variant rsFields = Get(rs, "Fields");
  size_t row = 0;
  for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"), ++row) {
    ASSERT_LT(row, exported.size());
    std::vector<std::string> cells = Split(exported[row], '\t');
    EXPECT_EQ(ExportForm(Get(Get(rsFields, "Item", {"id"}), "Value")), cells[0]);
    EXPECT_EQ(ExportForm(Get(Get(rsFields, "Item", {"memo-data"}), "Value")), cells[2]);
    EXPECT_TRUE(Get(Get(rsFields, "Item", {"attach-data"}), "Value").IsNull());
    EXPECT_TRUE(Get(Get(rsFields, "Item", {"multi-value-data"}), "Value").IsNull());
  }
  EXPECT_EQ(row, exported.size());

  Variant native = Call(Call(Engine(), "CreateWorkspace", {"N", "Admin", "", 2}), "CreateDatabase", {Variant(Path("native.mdb")), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Variant table = Call(native, "CreateTableDef", {"T"});
  Call(Get(table, "Fields"), "Append", {Call(table, "CreateField", {"A", 101})});
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(native, "TableDefs"), "Append", {table}); }), 3259);
}

// Reading a table's definition checks its page map without visiting every page the map names, so
// the definitions of a file cost the same whatever the size of its tables; and a page map that
// names a page past the end of a cut file still refuses the file.
TEST_F(JetFileTest, DefinitionsCostTheSameWhateverTheTablesSize) {
  auto pagesReadForDefinition = [](const std::string& path) {
    dao::jetfile::JetPageFile file(path, path);
    const dao::jetfile::JetPages& pages = file.Pages();
    const uint64_t before = pages.PagesRead();
    auto table = file.OpenTable(jetfiletest::kLargeTable);
    return pages.PagesRead() - before;
  };
  jetfiletest::WriteLargeJetFile(Path("small.mdb"), 10);
  jetfiletest::WriteLargeJetFile(Path("large.mdb"), 40000);
  EXPECT_EQ(pagesReadForDefinition(Path("large.mdb")), pagesReadForDefinition(Path("small.mdb")));

  std::string bytes = jetfiletest::ReadFile(Path("large.mdb"));
  const size_t pages = bytes.size() / jetfiletest::kJet4PageSize;
  // The table's page map (row 0 of page 34) names the map page appended after the data pages.
  const size_t mapRow = 34 * jetfiletest::kJet4PageSize + (jetfiletest::littleEndian(bytes, 34 * jetfiletest::kJet4PageSize + 0x0e, 2) & 0x1FFF);
  ASSERT_EQ(bytes[mapRow], 1) << "a reference map";
  const size_t mapPage = jetfiletest::littleEndian(bytes, mapRow + 1, 4);
  for (size_t pagesLeft : {mapPage, pages / 2}) {  // without the map page (and what follows it); without half the data
    SCOPED_TRACE(pagesLeft);
    const std::string cut = Path("cut" + std::to_string(pagesLeft) + ".mdb");
    jetfiletest::WriteFile(cut, bytes.substr(0, pagesLeft * jetfiletest::kJet4PageSize));
    EXPECT_EQ(DaoErrorOf([&] { Call(Open(cut), "OpenRecordset", {Variant(jetfiletest::kLargeTable), 4}); }), 3343);
  }
}

// A workspace transaction takes no savepoint on a real file, so rolling it back cannot empty a table
// that was first read inside it.
TEST_F(JetFileTest, RollingBackKeepsTablesReadInTheTransaction) {
  Variant workspace = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  Variant db = Call(workspace, "OpenDatabase", {Variant(kFixtures + "jackcess-indexTestV1997.mdb")});
  Call(workspace, "BeginTrans");
  EXPECT_EQ(Records(db, "Table1").size(), 4u);
  Call(workspace, "Rollback");
  EXPECT_EQ(Records(db, "Table1").size(), 4u);
}

}  // namespace

namespace {

// The native recordset code serves a real file: Seek on its primary key, Sort, Filter and Find.
TEST_F(JetFileTest, SeekSortFilterAndFindWorkOnARealFile) {
  Variant db = Open(kFixtures + "jackcess-indexTestV1997.mdb");
  Variant table = Call(db, "OpenRecordset", {"Table1", 1});
  Put(table, "Index", Variant("PrimaryKey"));
  Call(table, "Seek", {">=", 2});
  ASSERT_FALSE(Get(table, "NoMatch").AsBoolean());
  EXPECT_EQ(Get(Get(Get(table, "Fields"), "Item", {"data"}), "Value").AsString(), "baz11-2");

  Variant dynaset = Call(db, "OpenRecordset", {"Table1", 2});
  Put(dynaset, "Sort", Variant("data DESC"));
  Put(dynaset, "Filter", Variant("otherfk1 = 1"));
  Variant chosen = Call(dynaset, "OpenRecordset");
  std::string order;
  for (; !Get(chosen, "EOF").AsBoolean(); Call(chosen, "MoveNext"))
    order += Get(Get(Get(chosen, "Fields"), "Item", {"data"}), "Value").AsString() + " ";
  EXPECT_EQ(order, "baz11-2 baz11 ");

  Call(dynaset, "FindFirst", {"data Like 'baz1*' And otherfk2 > 12"});
  ASSERT_FALSE(Get(dynaset, "NoMatch").AsBoolean());
  EXPECT_EQ(Get(Get(Get(dynaset, "Fields"), "Item", {"id"}), "Value").AsInteger(), 3);
}

// One table's damaged property block in the catalogue costs only that table: it is listed and
// refused by name, and the file's other tables are read.
TEST_F(JetFileTest, ADamagedCatalogueEntryCostsOnlyItsTable) {
  const std::string file = "jackcess-indexTestV2000.mdb";
  std::string bytes = jetfiletest::ReadFixture(file);
  // Table1's property block, by the bytes mdbtools exports for its catalogue row.
  const std::vector<std::string> rows = Split(Output("mdb-export -H -Q -d '\\t' -b hex " + Quoted(kFixtures + file) + " MSysObjects"), '\n');
  const std::vector<std::string> header = Split(Split(Output("mdb-export -d '\\t' -Q " + Quoted(kFixtures + file) + " MSysObjects | head -1"), '\n')[0], '\t');
  const size_t name = std::find(header.begin(), header.end(), "Name") - header.begin();
  const size_t properties = std::find(header.begin(), header.end(), "LvProp") - header.begin();
  std::string block;
  for (const std::string& row : rows)
    if (auto cells = Split(row, '\t'); cells.size() > properties && cells[name] == "Table1") block = cells[properties];
  ASSERT_GE(block.size(), 32u);
  std::string start;
  for (size_t i = 0; i < 32; i += 2) start += static_cast<char>(std::stoi(block.substr(i, 2), nullptr, 16));
  const size_t at = bytes.find(start);
  ASSERT_NE(at, std::string::npos);
  jetfiletest::putLittleEndian(bytes, at + 4, 1, 4);  // the first block's length: shorter than its header
  jetfiletest::WriteFile(Path("entry.mdb"), bytes);

  Variant db = Open(Path("entry.mdb"));
  EXPECT_EQ(UserTables(db), (std::vector<std::string>{"Table1", "Table2", "Table3"}));
  try {
    Call(db, "OpenRecordset", {Variant("Table1"), 4});
    ADD_FAILURE() << "Table1 opened";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3343);
    EXPECT_EQ(e.Description(), "Unrecognized database format '" + Path("entry.mdb") + "', table 'Table1'.");
  }
  EXPECT_EQ(Records(db, "Table2").size(), 3u);
}

}  // namespace
