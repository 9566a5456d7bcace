/*
 * Copies a source by reading each table through its cursor and inserting the rows into a newly
 * created store. The insert's columns, its parameters and the cursor's values are matched by
 * position alone, all in the order of the definition's fields. Each table is filled in a
 * transaction of its own, yet a failure in a later table still removes the whole destination.
 */
#include "dao/isam/IsamCopy.h"

#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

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

// Parameters count from 1 as SQLite's do: two fields give VALUES (?1, ?2).
std::string insertSql(const store::TableDef& table) {
  std::string columns, values;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (i) columns += ", ", values += ", ";
    columns += store::QuoteIdentifier(table.fields[i].name);
    values += '?' + std::to_string(i + 1);
  }
  return "INSERT INTO " + store::QuoteIdentifier(table.name) + " (" + columns + ") VALUES (" + values + ")";
}

int64_t copyRows(store::Connection& connection, IsamTable& table) {
  int64_t count = 0;
  store::InTransaction(connection, [&] {
    store::Statement insert = connection.Prepare(insertSql(table.definition));
    const int columns = static_cast<int>(table.definition.fields.size());
    for (auto cursor = table.rows->Scan(); cursor->Next(); ++count) {
      for (int column = 0; column < columns; ++column) bindValue(insert, column + 1, cursor->Value(column));
      insert.Run();
      // A statement that has run must be reset before SQLite lets it be bound again.
      insert.Reset();
    }
  });
  return count;
}

}  // namespace

IsamCopyReport CopyIsamSource(const IsamFormat& format, const IsamRequest& request, const std::string& destination) {
  IsamSource source = format.open(request);
  // Create stands outside the try: when the destination exists already it raises, and the handler
  // below must not delete that file. The source is opened earlier still, so one that fails to open
  // creates nothing.
  auto store = store::NativeStore::Create(destination, kGeneralCollatingOrder);
  IsamCopyReport report;
  try {
    for (IsamTable& table : source.tables) {
      store->CreateTable(table.definition);
      report.records += copyRows(store->Sql(), table);
      ++report.tables;
    }
  } catch (...) {
    // A copy that fails half-way leaves nothing behind, as a failed CreateDatabase does.
    store.reset();
    // The store is closed by now, so nothing holds the files being removed.
    store::RemoveDatabaseFiles(os::NativePath(destination));
    throw;
  }
  return report;
}

}  // namespace dao::isam
