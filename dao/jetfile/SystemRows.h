#pragma once
// The rows of one of the file's system tables (MSysQueries, MSysRelationships), read from its pages
// for what the engine rebuilds from them: each row as the values of the columns asked for, in that
// order.

#include <optional>
#include <string>
#include <vector>

#include "dao/jetfile/JetPageFile.h"
#include "platform/rtl/Variant.h"

namespace dao::jetfile {

struct SystemColumns {
  std::vector<std::string> names;    // the columns wanted, in the order each row gives them
  std::vector<std::string> numbers;  // those of them that must hold integers
};

// Every row of `table`; nullopt when the file has no such table or it lacks a wanted column.
// Raises the table's 3343 when its entry or definition is damaged, when a column that must hold
// integers is of another type (which only a damaged definition gives), or when damage is met while
// reading its rows; a page past the end of the file refuses the file.
std::optional<std::vector<std::vector<Variant>>> ReadSystemRows(const JetPageFile& file, const std::string& table,
                                                                 const SystemColumns& columns);

}  // namespace dao::jetfile
