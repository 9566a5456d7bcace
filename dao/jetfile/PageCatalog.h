#pragma once
// The file's catalogue read from its pages: the rows of MSysObjects (its definition is always on
// page 2), one entry per object with its name, kind, flags, definition page and properties.
//
// One damaged row costs only its own object: a row whose bytes do not fit its page is left out
// (its name cannot be read), and an object whose properties are damaged is kept with `damage`
// set, so that opening it gives its 3343 while the other objects stay readable. Damage to the
// catalogue's own definition or pages, and properties on a page past the end, refuse the file.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/PropertyBlock.h"

namespace dao::jetfile {

namespace objecttype {
constexpr int Table = 1, LinkedOdbcTable = 4, Query = 5, LinkedTable = 6;
}

struct CatalogEntry {
  std::string name;
  int type = 0;  // objecttype
  int64_t id = 0, parentId = 0;
  uint32_t flags = 0;
  uint32_t definitionPage = 0;  // of a table
  std::string database, foreignName, connect;  // of a linked table
  std::vector<PropertySet> properties;
  std::string damage;  // the 3343 text of a damaged entry, empty when it is sound

  bool IsSystemObject() const { return (flags & 0x80000002u) != 0; }
  // The properties of the object itself (kind 0), or of its column or index named `owner`.
  const PropertySet* Properties(int kind, const std::string& owner = {}) const;
};

constexpr uint32_t kCatalogPage = 2;

// Every row of MSysObjects, in the file's order. Raises 3343 when the catalogue's definition or
// pages are damaged or it lacks the columns Id, Name, Type and Flags.
std::vector<CatalogEntry> ReadPageCatalog(const JetPages& pages);

}  // namespace dao::jetfile
