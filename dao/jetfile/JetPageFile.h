#pragma once
// A Jet or ACE file read through the page layer: its pages, its catalogue, and its tables served
// from the pages (JetForeignTable). No library other than the C++ one reads the file.

#include <memory>
#include <string>
#include <vector>

#include "dao/jetfile/JetForeignTable.h"
#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/PageCatalog.h"

namespace dao::jetfile {

class JetPageFile {
public:
  // Raises 3343 naming `displayPath` (and nothing else) when the file is not a readable Jet or ACE
  // file or its catalogue's definition or pages are damaged.
  JetPageFile(const std::string& nativePath, const std::string& displayPath);

  const JetPages& Pages() const { return *pages_; }
  const std::vector<CatalogEntry>& Catalog() const { return catalog_; }
  // The catalogue entries of tables (kind 1), system tables included, in the file's order.
  std::vector<const CatalogEntry*> Tables() const;
  // The entry of the table named `name` (any case); nullptr when there is none.
  const CatalogEntry* FindTable(const std::string& name) const;

  // The table named `name`, served from the pages. Raises 3343 naming the table when its entry
  // or definition is damaged, and 3078 (no such table) when the catalogue has none of that name.
  std::unique_ptr<JetForeignTable> OpenTable(const std::string& name) const;

private:
  std::unique_ptr<JetPages> pages_;
  std::vector<CatalogEntry> catalog_;
};

}  // namespace dao::jetfile
