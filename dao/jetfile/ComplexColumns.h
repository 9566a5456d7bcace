#pragma once
// The kinds of an ACE file's complex columns. A table's definition says only that a column is
// complex (its rows hold a number into hidden tables); the system table MSysComplexColumns gives,
// for each such column, the object number of its table and of a template table whose name tells
// the kind: MSysComplexType_Attachment, MSysComplexType_Long and the other element types of a
// multi-valued list, or MSysComplexTypeVH_... for the version history of an append-only memo.

#include <map>
#include <optional>
#include <string>

#include "dao/jetfile/JetPageFile.h"

namespace dao::jetfile {

struct ComplexKind {
  int daoType;              // DAO's type code: dbAttachment, dbComplexLong, ...
  std::string description;  // "attachments", "a multi-valued list of Long values", ...
};

class ComplexColumns {
public:
  // Reads MSysComplexColumns and the catalogue; a file without complex columns has no such table.
  // Raises 3343 naming MSysComplexColumns when it is damaged.
  explicit ComplexColumns(const JetPageFile& file);

  // The kind of a table's complex column; nullopt when the file does not describe it.
  std::optional<ComplexKind> Find(const std::string& table, const std::string& column) const;

private:
  std::map<std::string, ComplexKind> kinds_;  // by the upper-case table and column names
};

}  // namespace dao::jetfile
