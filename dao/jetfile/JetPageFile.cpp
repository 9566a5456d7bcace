#include "dao/jetfile/JetPageFile.h"

#include "dao/DaoErrors.h"
#include "dao/jetfile/JetDamage.h"
#include "dao/store/Schema.h"

namespace dao::jetfile {

JetPageFile::JetPageFile(const std::string& nativePath, const std::string& displayPath)
    : pages_(std::make_unique<JetPages>(nativePath, displayPath)) {
  // Without its catalogue nothing of the file can be named: the damage is the file's.
  try {
    catalog_ = ReadPageCatalog(*pages_);
  } catch (const store::DaoFailure&) {
    pages_->Fail();
  }
  if (catalog_.empty()) pages_->Fail();
}

std::vector<const CatalogEntry*> JetPageFile::Tables() const {
  std::vector<const CatalogEntry*> tables;
  for (const CatalogEntry& entry : catalog_)
    if (entry.type == objecttype::Table) tables.push_back(&entry);
  return tables;
}

const CatalogEntry* JetPageFile::FindTable(const std::string& name) const {
  for (const CatalogEntry& entry : catalog_)
    if (entry.type == objecttype::Table && store::SameName(entry.name, name)) return &entry;
  return nullptr;
}

std::unique_ptr<JetForeignTable> JetPageFile::OpenTable(const std::string& name) const {
  const CatalogEntry* entry = FindTable(name);
  if (!entry) store::Fail(err::NoSuchTableOrQuery, {name});
  if (!entry->damage.empty()) throw JetDamage(entry->damage);
  return std::make_unique<JetForeignTable>(*pages_, ReadTableDefinition(*pages_, entry->definitionPage, entry->name));
}

}  // namespace dao::jetfile
