/*
 * Cuts decoded text into records and writes a record back as a line. ReadTextRecords picks the
 * way: DelimitedReader moves one position and line count through the text, readRecord collecting
 * fields until a line break or the end, while readFixed takes a line at a time and cuts it by the
 * column widths. WriteTextRecord does the reverse and stops at the first field the layout cannot
 * hold. Widths count characters, not bytes, in both directions.
 */
#include "dao/isam/text/TextRecords.h"

#include "dao/isam/IsamErrors.h"
#include "dao/sql/TextCollation.h"

namespace dao::isam {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text, char delimiter) {
  auto isBlank = [&](char c) { return blank(c) && c != delimiter; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool lineBreak(char c) { return c == '\n' || c == '\r'; }

// Moves past one line break (\r\n, \n or \r) at `at`, counting the line.
void skipBreak(std::string_view text, size_t& at, int& line) {
  // The caller must already stand on a break, as this is not checked; \r\n counts as one line.
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
  ++at;
  ++line;
}

class DelimitedReader {
public:
  DelimitedReader(std::string_view text, const TextSpec& spec, const std::string& file)
      : text_(text), delimiter_(spec.delimiter), quote_(spec.textDelimiter), file_(file) {}

  std::vector<TextRecord> Read() {
    std::vector<TextRecord> records;
    while (at_ < text_.size()) {
      if (lineBreak(text_[at_])) {
        skipBreak(text_, at_, line_);
        continue;
      }
      TextRecord record{{}, line_};
      readRecord(record.fields);
      // A line of blanks or a lone "" reads as one empty field and is dropped; a line with just a
      // delimiter gives two and stays.
      bool empty = record.fields.size() == 1 && record.fields[0].empty();
      if (!empty) records.push_back(std::move(record));
    }
    return records;
  }

private:
  void readRecord(std::vector<std::string>& fields) {
    for (;;) {
      fields.push_back(readField());
      if (at_ >= text_.size()) return;
      if (lineBreak(text_[at_])) {
        skipBreak(text_, at_, line_);
        return;
      }
      // Reading goes on even at the end of the text, so "a," gives "a" and an empty field.
      ++at_;  // the delimiter
    }
  }

  std::string readField() {
    // A tab may be the delimiter and then ends the blanks; skipping it would swallow an empty
    // field.
    size_t start = at_;
    while (at_ < text_.size() && blank(text_[at_]) && text_[at_] != delimiter_) ++at_;
    if (quote_ && at_ < text_.size() && text_[at_] == *quote_) return readQuoted();
    at_ = start;
    while (at_ < text_.size() && text_[at_] != delimiter_ && !lineBreak(text_[at_])) ++at_;
    return std::string(trimmed(text_.substr(start, at_ - start), delimiter_));
  }

  std::string readQuoted() {
    // line_ moves on with breaks inside the field, so the opening line is kept for the error.
    const int opened = line_;
    ++at_;
    std::string value;
    for (;;) {
      if (at_ >= text_.size())
        FailNotExpectedFormat(file_, "line " + std::to_string(opened) + ": a quoted field is never closed");
      char c = text_[at_];
      if (c == *quote_) {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == *quote_) {
          value += c;
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      // Counts \r\n once, at its \n; the break itself stays in the value unchanged.
      if (c == '\n' || (c == '\r' && !(at_ + 1 < text_.size() && text_[at_ + 1] == '\n'))) ++line_;
      value += c;
      ++at_;
    }
    // What follows the closing quote up to the delimiter belongs to the field, as Jet reads it.
    size_t rest = at_;
    while (at_ < text_.size() && text_[at_] != delimiter_ && !lineBreak(text_[at_])) ++at_;
    std::string_view after = trimmed(text_.substr(rest, at_ - rest), delimiter_);
    // For example, "ab" cd before the delimiter gives abcd.
    value.append(after);
    return value;
  }

  std::string_view text_;
  char delimiter_;
  std::optional<char> quote_;
  const std::string& file_;
  size_t at_ = 0;
  int line_ = 1;
};

// The byte length of the first `count` characters of UTF-8 text.
size_t prefixBytes(std::string_view text, size_t count) {
  // UTF-8 continuation bytes go with their lead byte, so a character is never split: one character
  // of "éa" is 2 bytes. Text shorter than `count` gives its whole length.
  size_t at = 0;
  while (at < text.size() && count > 0) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    --count;
  }
  return at;
}

std::vector<TextRecord> readFixed(std::string_view text, const TextSpec& spec) {
  std::vector<TextRecord> records;
  size_t at = 0;
  int line = 1;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !lineBreak(text[end])) ++end;
    std::string_view rest = text.substr(at, end - at);
    TextRecord record{{}, line};
    if (!trimmed(rest, '\0').empty()) {
      for (const TextColumn& column : spec.columns) {
        size_t bytes = prefixBytes(rest, column.width);
        std::string_view field = rest.substr(0, bytes);
        while (!field.empty() && blank(field.back())) field.remove_suffix(1);
        // A short line still gives a field for each column: widths 3 and 4 cut "ab" into "ab" and
        // "". Text past the last column is dropped.
        record.fields.emplace_back(field);
        rest.remove_prefix(bytes);
      }
      records.push_back(std::move(record));
    }
    at = end;
    if (at < text.size()) skipBreak(text, at, line);
  }
  return records;
}

}  // namespace

std::vector<TextRecord> ReadTextRecords(std::string_view text, const TextSpec& spec, const std::string& file) {
  if (spec.layout == TextSpec::Layout::FixedLength) return readFixed(text, spec);
  return DelimitedReader(text, spec, file).Read();
}

// `quoted`, or for fixed-length files `spec.columns`, needs an entry for each field. After false,
// `line` may hold the fields before the failing one.
bool WriteTextRecord(const std::vector<std::string>& fields, const std::vector<bool>& quoted, const TextSpec& spec,
                     std::string& line, std::string& problem) {
  line.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    if (spec.layout == TextSpec::Layout::FixedLength) {
      size_t width = static_cast<size_t>(spec.columns[i].width);
      if (field.find_first_of("\r\n") != std::string::npos || jetsql::CodePointCount(field) > width) {
        problem = "the value of " + spec.columns[i].name + " does not fit its width of " + std::to_string(width);
        return false;
      }
      line += field;
      // The check above keeps this subtraction from wrapping below zero; "ab" in width 5 gets
      // three blanks.
      line.append(width - jetsql::CodePointCount(field), ' ');
      continue;
    }
    if (i) line += spec.delimiter;
    // Blanks at the ends count as special because the reader trims them from an unquoted field,
    // which would change the value.
    bool special = field.find_first_of(std::string("\r\n") + spec.delimiter) != std::string::npos ||
                   (!field.empty() && (blank(field.front()) || blank(field.back())));
    if (spec.textDelimiter && (quoted[i] || special || field.find(*spec.textDelimiter) != std::string::npos)) {
      line += *spec.textDelimiter;
      for (char c : field) {
        // A text delimiter inside is doubled, as readQuoted expects: with double quotes, 5" pipe
        // is written "5"" pipe".
        if (c == *spec.textDelimiter) line += c;
        line += c;
      }
      line += *spec.textDelimiter;
    } else if (special || (spec.textDelimiter && field.find(*spec.textDelimiter) != std::string::npos)) {
      problem = "a value holds the delimiter, a line break or blanks at its ends, and the file has no text delimiter";
      return false;
    } else {
      line += field;
    }
  }
  return true;
}

}  // namespace dao::isam
