#pragma once
// A text file's records: its decoded text cut into fields by the layout of its TextSpec.

#include <string>
#include <string_view>
#include <vector>

#include "dao/isam/text/TextSpec.h"

namespace dao::isam {

struct TextRecord {
  std::vector<std::string> fields;
  int line = 0;  // the line of the file where the record starts, from 1
};

// Cuts `text` (UTF-8) into records. Delimited: fields between the delimiter, a field in the text
// delimiter may hold the delimiter, line breaks and the text delimiter doubled; blanks around an
// unquoted field are not part of it. Fixed-length: each line cut at the widths of the spec's
// columns, trailing blanks removed. Lines with nothing on them are no records. Raises 3274 naming
// `file` for a quoted field that is never closed.
std::vector<TextRecord> ReadTextRecords(std::string_view text, const TextSpec& spec, const std::string& file);

// The record as a line of the file (without its line break): delimited fields quoted where they
// must be (text always, as Jet writes it, when the spec has a text delimiter), fixed-length
// fields padded to their widths. `quoted` says which fields are text. False when a field cannot be
// written in this layout (too wide for its column, or holding a delimiter or line break that
// cannot be quoted); `problem` then says which.
bool WriteTextRecord(const std::vector<std::string>& fields, const std::vector<bool>& quoted, const TextSpec& spec,
                     std::string& line, std::string& problem);

}  // namespace dao::isam
