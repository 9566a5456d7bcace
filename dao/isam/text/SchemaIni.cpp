/*
 * Turns schema.ini text and the connect text's settings into TextSpec values. ReadSchemaIni walks
 * the lines once, holding the open section's file name, spec and columns in locals; applyKey
 * changes them for one key=value line, and finishSection checks and stores them when the next
 * header or the end of the text comes. ValueReader parses values for both sources, so HDR and
 * ColNameHeader accept the same words, and its errors carry the place it was given. The result of
 * DefaultTextSpec is the starting point of each section.
 */
#include "dao/isam/text/SchemaIni.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

#include "dao/isam/IsamErrors.h"
#include "dao/store/Schema.h"

namespace dao::isam {

namespace {

std::string trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Accepts a number only when it takes up the whole text: "80" gives 80, while "", "8x", "-1" and a
// value past the range of int give nothing.
std::optional<int> number(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The column types schema.ini names, with the older names Jet also reads.
struct TypeName {
  const char* name;
  int type;
};
constexpr TypeName kTypeNames[] = {
    {"BIT", store::type::Boolean},     {"BOOLEAN", store::type::Boolean}, {"BYTE", store::type::Byte},
    {"SHORT", store::type::Integer},   {"INTEGER", store::type::Integer}, {"LONG", store::type::Long},
    {"CURRENCY", store::type::Currency}, {"SINGLE", store::type::Single}, {"DOUBLE", store::type::Double},
    {"FLOAT", store::type::Double},    {"DATETIME", store::type::Date},   {"DATE", store::type::Date},
    {"TEXT", store::type::Text},       {"CHAR", store::type::Text},       {"MEMO", store::type::Memo},
    {"LONGCHAR", store::type::Memo},
};

std::optional<int> typeNamed(const std::string& name) {
  for (const TypeName& t : kTypeNames)
    if (upper(name) == t.name) return t.type;
  return std::nullopt;
}

// Reads one value; `fail` raises 3274 with what is wrong.
class ValueReader {
public:
  ValueReader(std::string where, const std::string& iniPath) : where_(std::move(where)), iniPath_(iniPath) {}
  [[noreturn]] void Fail(const std::string& what) const { FailNotExpectedFormat(iniPath_, where_ + ": " + what); }

  // In Delimited(x) the character stands at index 10 of 12, so "Delimited(;)" sets ';'. It is
  // taken from `value`, not from the upper-case copy, which would change a letter. Plain Delimited
  // keeps the delimiter the spec already has.
  void Format(const std::string& value, TextSpec& spec) const {
    std::string v = upper(value);
    if (v == "CSVDELIMITED") spec.layout = TextSpec::Layout::Delimited, spec.delimiter = ',';
    else if (v == "TABDELIMITED") spec.layout = TextSpec::Layout::Delimited, spec.delimiter = '\t';
    else if (v == "FIXEDLENGTH") spec.layout = TextSpec::Layout::FixedLength;
    else if (v == "DELIMITED") spec.layout = TextSpec::Layout::Delimited;
    else if (v.size() == 12 && v.rfind("DELIMITED(", 0) == 0 && v[11] == ')' && value[10] != '"')
      spec.layout = TextSpec::Layout::Delimited, spec.delimiter = value[10];
    else Fail("the format \"" + value + "\" is none of CSVDelimited, TabDelimited, Delimited(x), FixedLength");
  }

  bool Boolean(const std::string& value) const {
    std::string v = upper(value);
    if (v == "TRUE" || v == "YES" || v == "1") return true;
    if (v == "FALSE" || v == "NO" || v == "0") return false;
    Fail("\"" + value + "\" is neither True nor False");
  }

  int CodePage(const std::string& value) const {
    std::string v = upper(value);
    if (v == "ANSI") return kWindowsLatin1;
    if (v == "OEM") return kDosLatinUs;
    if (v == "UNICODE") return kUtf16;
    if (auto page = number(v); page && IsKnownCodePage(*page)) return *page;
    Fail("the character set \"" + value + "\" is none of ANSI, OEM, UNICODE or a code page this engine reads");
  }

  // The size is in bytes, so in UTF-8 text only an ASCII character passes.
  char Symbol(const std::string& value) const {
    if (value.size() != 1) Fail("\"" + value + "\" is not one character");
    return value[0];
  }

  int Count(const std::string& value) const {
    auto n = number(value);
    if (!n) Fail("\"" + value + "\" is not a count");
    return *n;
  }

  // "Name Type [Width n]", the name in double quotes when it holds blanks.
  TextColumn Column(const std::string& value) const {
    std::istringstream in(value);
    TextColumn column;
    in >> std::ws;
    if (in.peek() == '"') {
      in.get();
      // Without a closing quote the name takes the rest of the text, and the missing type is then
      // refused.
      std::getline(in, column.name, '"');
    } else {
      in >> column.name;
    }
    // Words that are not there leave their strings empty: no width word keeps the column's default
    // width, but Width without a number fails in Count.
    std::string typeName, widthWord, width;
    in >> typeName >> widthWord >> width;
    if (column.name.empty()) Fail("a column without a name");
    auto type = typeNamed(typeName);
    if (!type) Fail("the column \"" + column.name + "\" has no type this engine knows (\"" + typeName + "\")");
    column.type = *type;
    if (!widthWord.empty()) {
      if (upper(widthWord) != "WIDTH") Fail("\"" + widthWord + "\" after the type of \"" + column.name + "\"");
      column.width = Count(width);
    }
    return column;
  }

private:
  std::string where_;
  // Refers to the caller's string, which must outlive the reader.
  const std::string& iniPath_;
};

void applyKey(const std::string& key, const std::string& value, TextSpec& spec, std::map<int, TextColumn>& columns,
              const ValueReader& reader) {
  // Columns are kept by number, so "Col2" may come before "Col1", and a repeated number replaces
  // the earlier column. "Col0", or Col followed by anything but a number, is read past like an
  // unknown key.
  std::string k = upper(key);
  if (k == "FORMAT") reader.Format(value, spec);
  else if (k == "COLNAMEHEADER") spec.hasHeader = reader.Boolean(value);
  else if (k == "MAXSCANROWS") spec.maxScanRows = reader.Count(value);
  else if (k == "CHARACTERSET") spec.codePage = reader.CodePage(value);
  else if (k == "DATETIMEFORMAT") spec.dateTimeFormat = value;
  else if (k == "DECIMALSYMBOL") spec.decimalSymbol = reader.Symbol(value);
  else if (k == "CURRENCYSYMBOL") spec.currencySymbol = value;
  else if (k == "TEXTDELIMITER") spec.textDelimiter = upper(value) == "NONE" ? std::nullopt : std::optional<char>(reader.Symbol(value));
  else if (k.size() > 3 && k.rfind("COL", 0) == 0 && number(k.substr(3)) && *number(k.substr(3)) > 0)
    columns[*number(k.substr(3))] = reader.Column(value);
  // Other keys (NumberDigits, CurrencyDigits, ...) change only how numbers are written by other
  // programs; they are read past.
}

void finishSection(const std::string& file, TextSpec& spec, std::map<int, TextColumn>& columns,
                   std::map<std::string, TextSpec>& sections, const std::string& iniPath) {
  // No section is open yet; ReadSchemaIni applies no keys in that state, so no columns can be
  // waiting here.
  if (file.empty()) return;
  int expected = 1;
  for (auto& [position, column] : columns) {
    // The map gives the positions in rising order, so Col1 and Col3 alone fail when 3 meets the
    // expected 2.
    if (position != expected++)
      FailNotExpectedFormat(iniPath, "[" + file + "]: the columns are not numbered Col1, Col2, ... without a gap");
    // Widths are checked here rather than in Column, because the Format line may come after the
    // column lines.
    if (spec.layout == TextSpec::Layout::FixedLength && column.width <= 0)
      FailNotExpectedFormat(iniPath, "[" + file + "]: the fixed-length column \"" + column.name + "\" has no width");
    spec.columns.push_back(std::move(column));
  }
  if (spec.layout == TextSpec::Layout::FixedLength && spec.columns.empty())
    FailNotExpectedFormat(iniPath, "[" + file + "]: a fixed-length file needs its columns defined");
  // A later section for the same file, in any case of letters, replaces the earlier one. `spec` is
  // moved from, so the caller must assign it before using it again.
  sections[upper(file)] = std::move(spec);
  columns.clear();
}

}  // namespace

TextSpec DefaultTextSpec(const ConnectText& connect) {
  TextSpec spec;
  // A named string, since the reader keeps a reference to it; it serves as both path and place in
  // errors.
  const std::string where = "the connect text";
  ValueReader reader(where, where);
  if (auto hdr = connect.Value("HDR")) spec.hasHeader = reader.Boolean(*hdr);
  if (auto fmt = connect.Value("FMT")) reader.Format(*fmt, spec);
  if (auto set = connect.Value("CharacterSet")) spec.codePage = reader.CodePage(*set);
  // The connect text has no setting that defines columns, so a fixed-length default could never
  // cut a line.
  if (spec.layout == TextSpec::Layout::FixedLength)
    FailNotExpectedFormat(where, "fixed-length files need their columns in schema.ini");
  return spec;
}

std::map<std::string, TextSpec> ReadSchemaIni(const std::string& content, const TextSpec& defaults,
                                              const std::string& iniPath) {
  std::map<std::string, TextSpec> sections;
  std::string file;
  TextSpec spec = defaults;
  std::map<int, TextColumn> columns;
  std::istringstream in(content);
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    // Trimming also takes off the \r that getline leaves from a \r\n line end; with it, the test
    // for a closing ] would fail.
    std::string text = trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[') {
      if (text.back() != ']') FailNotExpectedFormat(iniPath, "line " + std::to_string(lineNumber) + ": a section without its ]");
      // The section that ends here is stored under the old `file` before `file` and `spec` are set
      // for the next.
      finishSection(file, spec, columns, sections, iniPath);
      file = trim(std::string_view(text).substr(1, text.size() - 2));
      spec = defaults;
      continue;
    }
    // The first = splits the line, so a value may hold one itself.
    size_t equals = text.find('=');
    if (equals == std::string::npos || file.empty()) continue;  // Jet reads past such lines too
    ValueReader reader("line " + std::to_string(lineNumber), iniPath);
    applyKey(trim(std::string_view(text).substr(0, equals)), trim(std::string_view(text).substr(equals + 1)), spec,
             columns, reader);
  }
  // No header follows the last section, so it is stored here.
  finishSection(file, spec, columns, sections, iniPath);
  return sections;
}

}  // namespace dao::isam
