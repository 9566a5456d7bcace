/*
 * Formats a header and rows as text and hands each finished line to the buffered writer. Header is
 * called once before the rows; each Row then takes its values in column order. One line buffer is
 * shared by both methods and cleared at the start of each line, so its memory is reused.
 */
#include "tools/zeda/RowWriter.h"

namespace zedatool {

namespace {

char separatorOf(OutputFormat format) { return format == OutputFormat::Csv ? ',' : '\t'; }
const char* lineEndOf(OutputFormat format) { return format == OutputFormat::Csv ? "\r\n" : "\n"; }

}  // namespace

RowWriter::RowWriter(BufferedWriter& out, OutputFormat format, std::vector<std::string> columns)
    : out_(out), format_(format), columns_(std::move(columns)) {
  // Reads the member, since the parameter has been moved from. Columns ID and Name give {"ID": and
  // ,"Name": so that Row only has to add the values and the closing brace.
  for (size_t i = 0; i < columns_.size(); ++i) {
    std::string key = i == 0 ? "{" : ",";
    AppendJsonString(key, columns_[i]);
    key += ':';
    jsonKeys_.push_back(std::move(key));
  }
}

void RowWriter::Header() {
  if (format_ == OutputFormat::Json) return;
  line_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) line_ += separatorOf(format_);
    // Column names get the same escaping as text, so a tab or comma in a name cannot split the
    // header.
    AppendText(line_, columns_[i], format_);
  }
  line_ += lineEndOf(format_);
  out_.Append(line_);
}

void RowWriter::Row(const std::vector<Variant>& values) {
  line_.clear();
  if (format_ == OutputFormat::Json) {
    for (size_t i = 0; i < values.size(); ++i) {
      // Needs a prepared key for each value, so a row must not be longer than the column list.
      line_ += jsonKeys_[i];
      AppendValue(line_, values[i], format_);
    }
    // Without columns no key has supplied the opening brace, so both braces are written here.
    line_ += values.empty() ? "{}\n" : "}\n";
  } else {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line_ += separatorOf(format_);
      AppendValue(line_, values[i], format_);
    }
    line_ += lineEndOf(format_);
  }
  out_.Append(line_);
}

}  // namespace zedatool
