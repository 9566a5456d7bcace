/*
 * Builds a table definition out of an ODBC driver's catalogue functions. ReadTable finds the name
 * among TableNames, then fills one TableDef in steps that build on each other: fields,
 * auto-increment marks, key columns, indexes, and finally the primary mark. Each step that queries
 * the source opens its own Statement, and eachRow drives the fetch loop for the catalogue results.
 * KeyFields works on a finished definition and needs no connection.
 */
#include "dao/odbc/OdbcCatalog.h"

#include <algorithm>
#include <functional>

#include "dao/odbc/OdbcValues.h"
#include "dao/odbc/ServerSql.h"

namespace dao::odbc {

namespace st = store;

namespace {

std::string text(const Statement& s, SQLUSMALLINT column) {
  Variant v = ReadColumn(s, column, st::type::Text);
  return v.IsNull() ? std::string() : v.AsString();
}

int64_t number(const Statement& s, SQLUSMALLINT column) {
  Variant v = ReadColumn(s, column, st::type::BigInt);
  return v.IsNull() ? 0 : v.AsInt64();
}

// Runs a catalogue function and hands each row of its result to `row`.
void eachRow(const Statement& s, SQLRETURN started, const std::function<void()>& row) {
  // The catalogue call was already made to produce `started`, so its result is checked before any
  // fetch. The callback reads the current record through the same Statement and must not run
  // another query on it.
  s.Check(started);
  while (true) {
    SQLRETURN r = SQLFetch(s.Handle());
    if (r == SQL_NO_DATA) break;
    s.Check(r);
    row();
  }
  s.CloseCursor();
}

void readFields(const Connection& connection, const std::string& table, st::TableDef& def) {
  Statement s(connection);
  auto name = Wide(table);
  eachRow(s, SQLColumnsW(s.Handle(), nullptr, 0, nullptr, 0, name.data(), static_cast<SQLSMALLINT>(name.size()), nullptr, 0),
          [&] {
            st::FieldDef field;
            // The numbers are positions in the SQLColumns result: 4 name, 5 data type, 7 size, 9
            // decimal digits, 11 nullability.
            field.name = text(s, 4);
            auto sqlType = static_cast<SQLSMALLINT>(number(s, 5));
            // A negative size would turn into a huge number in the unsigned SQLULEN, so it is
            // raised to 0.
            auto size = static_cast<SQLULEN>(std::max<int64_t>(number(s, 7), 0));
            DaoColumnType type = DaoTypeOf(sqlType, size, static_cast<SQLSMALLINT>(number(s, 9)));
            field.type = type.type;
            field.size = type.size;
            field.required = number(s, 11) == SQL_NO_NULLS;
            field.allowZeroLength = st::type::Text == field.type || st::type::Memo == field.type;
            field.attributes = st::fieldattr::UpdatableField |
                               (field.type == st::type::Text || field.type == st::type::Memo ? st::fieldattr::VariableField
                                                                                          : st::fieldattr::FixedField);
            def.fields.push_back(std::move(field));
          });
}

// Auto-increment is not part of SQLColumns' answer; the description of a result says it.
void markAutoIncrement(const Connection& connection, const Dialect& dialect, st::TableDef& def) {
  Statement s(connection);
  // The condition is never true, so the driver describes the columns without returning rows.
  auto sql = Wide("SELECT * FROM " + dialect.QuoteName(def.name) + " WHERE 1 = 0");
  s.Check(SQLExecDirectW(s.Handle(), sql.data(), static_cast<SQLINTEGER>(sql.size())));
  for (size_t i = 0; i < def.fields.size(); ++i) {
    // Starts false for each field, so an attribute the driver does not supply leaves the field
    // unmarked. Field i is described by result column i + 1, which relies on both lists having the
    // same order.
    SQLLEN autoUnique = SQL_FALSE;
    SQLColAttributeW(s.Handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique);
    if (autoUnique == SQL_TRUE) def.fields[i].attributes = (def.fields[i].attributes | st::fieldattr::AutoIncrField);
  }
}

std::vector<std::string> primaryKey(const Connection& connection, const std::string& table, std::string& keyName) {
  Statement s(connection);
  auto name = Wide(table);
  std::vector<std::pair<int64_t, std::string>> columns;
  eachRow(s, SQLPrimaryKeysW(s.Handle(), nullptr, 0, nullptr, 0, name.data(), static_cast<SQLSMALLINT>(name.size())), [&] {
    columns.emplace_back(number(s, 5), text(s, 4));
    keyName = text(s, 6);
  });
  // Pairs compare by key sequence first: (2, Line) and (1, Order) come out as Order, Line.
  std::sort(columns.begin(), columns.end());
  std::vector<std::string> names;
  for (auto& c : columns) names.push_back(c.second);
  return names;
}

void readIndexes(const Connection& connection, const std::string& table, st::TableDef& def) {
  Statement s(connection);
  auto name = Wide(table);
  eachRow(s, SQLStatisticsW(s.Handle(), nullptr, 0, nullptr, 0, name.data(), static_cast<SQLSMALLINT>(name.size()),
                            SQL_INDEX_ALL, SQL_QUICK),
          [&] {
            // A statistics row describes the table itself, not an index, and would otherwise add
            // an index without a name.
            if (number(s, 7) == SQL_TABLE_STAT) return;
            std::string indexName = text(s, 6);
            // There is one row per index column, so a name seen before extends its index; fields
            // follow the order of the rows.
            auto it = std::find_if(def.indexes.begin(), def.indexes.end(),
                                   [&](const st::IndexDef& i) { return i.name == indexName; });
            if (it == def.indexes.end()) {
              st::IndexDef index;
              index.name = indexName;
              index.unique = number(s, 4) == SQL_FALSE;
              def.indexes.push_back(index);
              // push_back may move the elements, so the iterator is taken again.
              it = def.indexes.end() - 1;
            }
            it->fields.push_back({text(s, 9), text(s, 10) == "D"});
          });
}

void markPrimary(const std::vector<std::string>& key, const std::string& keyName, st::TableDef& def) {
  if (key.empty()) return;
  auto sameFields = [&](const st::IndexDef& index) {
    if (index.fields.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
      if (!st::SameName(index.fields[i].name, key[i])) return false;
    return true;
  };
  // The key is recognised by its fields in order, not by name, since the driver may list the index
  // under another name. Key (Order, Line) does not match an index on (Line, Order).
  auto it = std::find_if(def.indexes.begin(), def.indexes.end(), [&](const st::IndexDef& i) { return i.unique && sameFields(i); });
  if (it == def.indexes.end()) {
    st::IndexDef index;
    // No unique index matches the key, so one is made from it, named PrimaryKey if the driver gave
    // no name.
    index.name = keyName.empty() ? "PrimaryKey" : keyName;
    for (const auto& field : key) index.fields.push_back({field, false});
    def.indexes.insert(def.indexes.begin(), index);
    it = def.indexes.begin();
  }
  it->primary = it->unique = it->required = true;
}

}  // namespace

std::vector<std::string> TableNames(const Connection& connection) {
  Statement s(connection);
  auto types = Wide("TABLE,VIEW");
  std::vector<std::string> names;
  eachRow(s, SQLTablesW(s.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, types.data(), static_cast<SQLSMALLINT>(types.size())),
          [&] { names.push_back(text(s, 3)); });
  return names;
}

std::optional<st::TableDef> ReadTable(const Connection& connection, const Dialect& dialect, const std::string& name) {
  auto names = TableNames(connection);
  auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return st::SameName(n, name); });
  if (it == names.end()) return std::nullopt;
  st::TableDef def;
  def.name = *it;
  readFields(connection, def.name, def);
  markAutoIncrement(connection, dialect, def);
  std::string keyName;
  std::vector<std::string> key = primaryKey(connection, def.name, keyName);
  readIndexes(connection, def.name, def);
  markPrimary(key, keyName, def);
  // Key columns are required even if SQLColumns reported them as nullable.
  for (const auto& field : key)
    for (auto& f : def.fields)
      if (st::SameName(f.name, field)) f.required = true;
  return def;
}

std::vector<std::string> KeyFields(const st::TableDef& table) {
  auto fieldsOf = [](const st::IndexDef& index) {
    std::vector<std::string> names;
    for (const auto& f : index.fields) names.push_back(f.name);
    return names;
  };
  for (const auto& index : table.indexes)
    if (index.primary) return fieldsOf(index);
  for (const auto& index : table.indexes) {
    if (!index.unique) continue;
    // A unique index with an optional field is passed over, because rows with Null there may
    // repeat and could not be told apart.
    bool required = std::all_of(index.fields.begin(), index.fields.end(), [&](const st::IndexField& f) {
      return std::any_of(table.fields.begin(), table.fields.end(),
                         [&](const st::FieldDef& d) { return st::SameName(d.name, f.name) && d.required; });
    });
    if (required) return fieldsOf(index);
  }
  return {};
}

}  // namespace dao::odbc
