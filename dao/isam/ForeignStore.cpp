#include "dao/isam/ForeignStore.h"

#include <map>
#include <set>

#include "dao/store/Sqlite.h"

namespace dao::isam {

namespace {

constexpr int kGeneralCollatingOrder = 1033;

void bindValue(store::Statement& insert, int index, const store::ForeignValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) insert.BindNull(index);
        else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
          insert.BindBlob(index, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
        else if constexpr (std::is_same_v<T, std::string>) insert.Bind(index, std::string_view(v));
        else insert.Bind(index, v);
      },
      value);
}

std::string insertSql(const store::TableDef& table) {
  std::string columns, values;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (i) columns += ", ", values += ", ";
    columns += store::QuoteIdentifier(table.fields[i].name);
    values += '?' + std::to_string(i + 1);
  }
  return "INSERT INTO " + store::QuoteIdentifier(table.name) + " (" + columns + ") VALUES (" + values + ")";
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The tables of a source, copied into the mirror one by one when first asked for.
class MirrorLoader {
public:
  explicit MirrorLoader(IsamSource source) : source_(std::move(source)) {}

  void Load(store::Connection& connection, const std::string& name) {
    IsamTable* table = find(name);
    if (!table || !loaded_.insert(upper(name)).second) return;
    try {
      store::InTransaction(connection, [&] { copy(connection, *table); });
    } catch (...) {
      loaded_.erase(upper(name));
      throw;
    }
  }

private:
  IsamTable* find(const std::string& name) {
    for (IsamTable& table : source_.tables)
      if (store::SameName(table.definition.name, name)) return &table;
    return nullptr;
  }

  static void copy(store::Connection& connection, IsamTable& table) {
    store::Statement insert = connection.Prepare(insertSql(table.definition));
    const int columns = static_cast<int>(table.definition.fields.size());
    auto cursor = table.rows->Scan();
    while (cursor->Next()) {
      for (int column = 0; column < columns; ++column) bindValue(insert, column + 1, cursor->Value(column));
      insert.Run();
      insert.Reset();
    }
  }

  IsamSource source_;
  std::set<std::string> loaded_;  // names in upper case
};

}  // namespace

std::unique_ptr<store::NativeStore> ServeIsamSource(IsamSource source) {
  // An empty path is SQLite's private temporary database, removed when the store closes; its
  // journal in memory, as a table's load is one transaction that only a failed read rolls back.
  auto store = store::NativeStore::Create("", kGeneralCollatingOrder);
  store->Sql().Exec("PRAGMA journal_mode=MEMORY");
  for (const IsamTable& table : source.tables) store->CreateTable(table.definition);
  auto loader = std::make_shared<MirrorLoader>(std::move(source));
  store->ServeReadOnly([loader](store::Connection& connection, const std::string& table) { loader->Load(connection, table); });
  return store;
}

std::unique_ptr<store::NativeStore> OpenIsamDatabase(const IsamFormat& format, const IsamRequest& request) {
  return ServeIsamSource(format.open(request));
}

}  // namespace dao::isam
