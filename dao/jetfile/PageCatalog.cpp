#include "dao/jetfile/PageCatalog.h"

#include <variant>

#include "dao/jetfile/JetDamage.h"
#include "dao/jetfile/JetForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::jetfile {

namespace {

constexpr const char* kCatalogName = "MSysObjects";
constexpr int64_t kPageOfId = 0x00FFFFFF;
constexpr int kTypeMask = 0x7F;

// The served position of each column the catalogue needs; -1 for one it lacks.
struct CatalogColumns {
  int id, parentId, name, type, flags, properties, database, foreignName, connect;
};

int servedPosition(const JetForeignTable& table, const char* name) {
  const int at = table.Definition().FindColumn(name);
  const auto& served = table.Columns();
  for (size_t i = 0; i < served.size(); ++i)
    if (served[i] == at) return static_cast<int>(i);
  return -1;
}

int64_t integerOf(const store::ForeignValue& value) {
  const auto* n = std::get_if<int64_t>(&value);
  return n ? *n : 0;
}

std::string textOf(const store::ForeignValue& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

CatalogEntry readEntry(store::ForeignCursor& row, const CatalogColumns& at) {
  CatalogEntry entry;
  entry.name = textOf(row.Value(at.name));
  entry.id = integerOf(row.Value(at.id));
  entry.type = static_cast<int>(integerOf(row.Value(at.type)) & kTypeMask);
  entry.flags = static_cast<uint32_t>(integerOf(row.Value(at.flags)));
  entry.definitionPage = static_cast<uint32_t>(entry.id & kPageOfId);
  if (at.parentId >= 0) entry.parentId = integerOf(row.Value(at.parentId));
  for (auto [column, text] : {std::pair{at.database, &entry.database}, {at.foreignName, &entry.foreignName}, {at.connect, &entry.connect}})
    if (column >= 0) *text = textOf(row.Value(column));
  return entry;
}

// The entry's properties; damage to them is the entry's own.
void readProperties(const JetPages& pages, store::ForeignCursor& row, int column, CatalogEntry& entry) {
  if (column < 0) return;
  try {
    const auto value = row.Value(column);
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
    if (!bytes || bytes->empty()) return;
    auto sets = ReadPropertyBlock(pages, *bytes);
    if (!sets) pages.Fail(entry.name);
    entry.properties = std::move(*sets);
  } catch (const PageBeyondEnd&) {
    throw;  // a cut file: the file's damage
  } catch (const store::DaoFailure&) {
    entry.damage = JetDamageText(pages.DisplayPath(), entry.name);
  }
}

}  // namespace

const PropertySet* CatalogEntry::Properties(int kind, const std::string& owner) const {
  for (const PropertySet& set : properties)
    if (set.kind == kind && (kind == 0 || store::SameName(set.owner, owner))) return &set;
  return nullptr;
}

std::vector<CatalogEntry> ReadPageCatalog(const JetPages& pages) {
  JetForeignTable catalog(pages, ReadTableDefinition(pages, kCatalogPage, kCatalogName));
  const CatalogColumns at{servedPosition(catalog, "Id"),       servedPosition(catalog, "ParentId"),    servedPosition(catalog, "Name"),
                          servedPosition(catalog, "Type"),     servedPosition(catalog, "Flags"),       servedPosition(catalog, "LvProp"),
                          servedPosition(catalog, "Database"), servedPosition(catalog, "ForeignName"), servedPosition(catalog, "Connect")};
  if (at.id < 0 || at.name < 0 || at.type < 0 || at.flags < 0) pages.Fail(kCatalogName);
  std::vector<CatalogEntry> entries;
  auto rows = catalog.Scan();
  // A row whose own bytes are damaged cannot be named: it is left out, and the walk goes on.
  for (;;) {
    try {
      if (!rows->Next()) break;
    } catch (const PageBeyondEnd&) {
      throw;
    } catch (const store::DaoFailure&) {
      continue;
    }
    CatalogEntry entry = readEntry(*rows, at);
    readProperties(pages, *rows, at.properties, entry);
    if (entry.type == objecttype::Table && (entry.definitionPage == 0 || entry.definitionPage >= pages.PageCount()) && entry.damage.empty())
      entry.damage = JetDamageText(pages.DisplayPath(), entry.name);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace dao::jetfile
