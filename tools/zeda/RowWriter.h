#pragma once
// Rows in one of the output formats: tsv and csv with a header line of the column names, json as
// JSON Lines (one object per row, keys in column order). Lines end with LF in tsv and json and
// with CRLF in csv, as RFC 4180 has it.

#include <string>
#include <vector>

#include "platform/rtl/Variant.h"
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/ValueFormats.h"

namespace zedatool {

class RowWriter {
public:
  RowWriter(BufferedWriter& out, OutputFormat format, std::vector<std::string> columns);

  void Header();  // nothing in json
  void Row(const std::vector<Variant>& values);  // one value per column

private:
  BufferedWriter& out_;
  OutputFormat format_;
  std::vector<std::string> columns_;
  std::vector<std::string> jsonKeys_;  // `"name":` with the separator before it
  std::string line_;
};

}  // namespace zedatool
