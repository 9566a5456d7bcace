#include "dao/isam/excel/XlsxReader.h"

#include <expat.h>
#include <zip.h>

#include <cctype>
#include <cstring>
#include <exception>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "dao/isam/IsamErrors.h"
#include "dao/sql/DateText.h"

namespace dao::isam {

namespace {

std::string_view localName(const char* name) {
  std::string_view n(name);
  size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* attribute(const char** attributes, std::string_view name) {
  for (int i = 0; attributes[i]; i += 2)
    if (localName(attributes[i]) == name) return attributes[i + 1];
  return nullptr;
}

std::optional<int64_t> integer(const char* text) {
  if (!text) return std::nullopt;
  int64_t value = 0;
  std::string_view t(text);
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// The number formats of Excel's own numbering that show dates and times, and money.
bool builtInDateFormat(int64_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }
bool builtInMoneyFormat(int64_t id) { return (id >= 5 && id <= 8) || id == 42 || id == 44; }

// A custom format code shows a date when it has date or time letters outside quotes, brackets
// and escapes ("[$-409]d-mmm-yy", "yyyy\-mm\-dd"), money when it has a currency sign.
void classifyFormatCode(std::string_view code, bool& date, bool& money) {
  date = money = false;
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '\\') ++i;
    else if (c == '[') {
      size_t close = code.find(']', i);
      std::string_view inside = code.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
      if (!inside.empty() && inside[0] == '$' && inside.size() > 1 && inside[1] != '-') money = true;
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '$' || code.substr(i, 3) == "\xE2\x82\xAC" || code.substr(i, 2) == "\xC2\xA3") money = true;
    else if (std::strchr("dmyhsDMYHS", c)) date = true;
  }
  if (money) date = false;
}

class Archive {
public:
  Archive(const std::string& path, const std::string& shown) : shown_(shown) {
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_) FailNotExpectedFormat(shown_, "it is no zip archive, which a workbook of this kind is");
  }
  ~Archive() { zip_discard(zip_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool Has(const std::string& name) { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

  // Hands the part to `chunk` piece by piece as it unpacks, the last piece empty.
  void Read(const std::string& name, const std::function<void(const char*, int, bool)>& chunk) {
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (!file) FailNotExpectedFormat(shown_, "the part " + name + " is missing or damaged");
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    char buffer[1 << 16];
    for (;;) {
      zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
      if (n < 0) FailNotExpectedFormat(shown_, "the part " + name + " does not unpack");
      unpacked_ += n;
      if (unpacked_ > kMaxXlsxBytes) FailNotExpectedFormat(shown_, "its parts unpack to more than this reader takes");
      chunk(buffer, static_cast<int>(n), n == 0);
      if (n == 0) break;
    }
  }
  const std::string& Shown() const { return shown_; }

private:
  zip_t* zip_ = nullptr;
  std::string shown_;
  int64_t unpacked_ = 0;
};

template <typename Handler>
struct ParseContext {
  Handler& handler;
  XML_Parser parser;
  std::exception_ptr error;
  template <typename F>
  void guarded(F&& call) {
    if (error) return;
    try {
      call();
    } catch (...) {
      error = std::current_exception();
      XML_StopParser(parser, XML_FALSE);
    }
  }
};

// Parses a part with expat, calling a handler object's Start, End and Text. A handler's exception
// must not cross expat's C frames: it stops the parser and is raised again once XML_Parse returns.
template <typename Handler>
void parsePart(Archive& archive, const std::string& name, Handler& handler) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  using Context = ParseContext<Handler>;
  Context context{handler, parser.get(), nullptr};
  XML_SetUserData(parser.get(), &context);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const char* element, const char** attributes) {
        auto& c = *static_cast<Context*>(data);
        c.guarded([&] { c.handler.Start(localName(element), attributes); });
      },
      [](void* data, const char* element) {
        auto& c = *static_cast<Context*>(data);
        c.guarded([&] { c.handler.End(localName(element)); });
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const char* text, int length) {
    auto& c = *static_cast<Context*>(data);
    c.guarded([&] { c.handler.Text(std::string_view(text, static_cast<size_t>(length))); });
  });
  archive.Read(name, [&](const char* bytes, int length, bool last) {
    XML_Status status = XML_Parse(parser.get(), bytes, length, last);
    if (context.error) std::rethrow_exception(context.error);
    if (status == XML_STATUS_ERROR)
      FailNotExpectedFormat(archive.Shown(), "the part " + name + " is not well-formed XML (line " +
                                                 std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                                 XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
  });
}

struct SheetEntry {
  std::string name, relation;
};
struct DefinedName {
  std::string name, reference;
  bool local = false;
};

struct WorkbookPart {
  std::vector<SheetEntry> sheets;
  std::vector<DefinedName> names;
  bool date1904 = false;
  bool inName = false;

  void Start(std::string_view element, const char** attributes) {
    if (element == "sheet") {
      const char* name = attribute(attributes, "name");
      const char* id = attribute(attributes, "id");
      if (name && id) sheets.push_back({name, id});
    } else if (element == "workbookPr") {
      const char* flag = attribute(attributes, "date1904");
      date1904 = flag && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
    } else if (element == "definedName") {
      const char* name = attribute(attributes, "name");
      names.push_back({name ? name : "", "", attribute(attributes, "localSheetId") != nullptr});
      inName = true;
    }
  }
  void End(std::string_view element) {
    if (element == "definedName") inName = false;
  }
  void Text(std::string_view text) {
    if (inName) names.back().reference.append(text);
  }
};

struct RelationsPart {
  std::map<std::string, std::string> targets;
  void Start(std::string_view element, const char** attributes) {
    if (element != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* target = attribute(attributes, "Target");
    if (id && target) targets[id] = target;
  }
  void End(std::string_view) {}
  void Text(std::string_view) {}
};

struct SharedStringsPart {
  std::vector<std::string> strings;
  bool inText = false, inPhonetic = false;
  void Start(std::string_view element, const char**) {
    if (element == "si") strings.emplace_back();
    else if (element == "rPh") inPhonetic = true;
    else if (element == "t" && !inPhonetic && !strings.empty()) inText = true;
  }
  void End(std::string_view element) {
    if (element == "t") inText = false;
    else if (element == "rPh") inPhonetic = false;
  }
  void Text(std::string_view text) {
    if (inText) strings.back().append(text);
  }
};

struct StylesPart {
  std::map<int64_t, std::string> customFormats;
  std::vector<int64_t> cellFormats;  // numFmtId of each cellXfs entry
  bool inCellXfs = false;
  void Start(std::string_view element, const char** attributes) {
    if (element == "numFmt") {
      auto id = integer(attribute(attributes, "numFmtId"));
      const char* code = attribute(attributes, "formatCode");
      if (id && code) customFormats[*id] = code;
    } else if (element == "cellXfs") {
      inCellXfs = true;
    } else if (element == "xf" && inCellXfs) {
      cellFormats.push_back(integer(attribute(attributes, "numFmtId")).value_or(0));
    }
  }
  void End(std::string_view element) {
    if (element == "cellXfs") inCellXfs = false;
  }
  void Text(std::string_view) {}

  Cell::Kind NumberKind(int64_t style) const {
    if (style < 0 || static_cast<size_t>(style) >= cellFormats.size()) return Cell::Kind::Number;
    int64_t id = cellFormats[static_cast<size_t>(style)];
    bool date = builtInDateFormat(id), money = builtInMoneyFormat(id);
    if (auto custom = customFormats.find(id); custom != customFormats.end()) classifyFormatCode(custom->second, date, money);
    return money ? Cell::Kind::Currency : date ? Cell::Kind::Date : Cell::Kind::Number;
  }
};

class SheetPart {
public:
  SheetPart(Sheet& sheet, const std::vector<std::string>& strings, const StylesPart& styles, bool date1904,
            const std::string& shown)
      : sheet_(sheet), strings_(strings), styles_(styles), date1904_(date1904), shown_(shown) {}

  void Start(std::string_view element, const char** attributes) {
    if (element == "row") {
      auto r = integer(attribute(attributes, "r"));
      if (r && (*r < 1 || *r > kMaxSheetRows)) fail("a row out of the sheet");
      int row = r ? static_cast<int>(*r - 1) : nextRow_;
      if (row < nextRow_ || row >= kMaxSheetRows) fail("a row out of order or out of the sheet");
      sheet_.rows.push_back({row, {}});
      nextRow_ = row + 1;
      nextColumn_ = 0;
    } else if (element == "c") {
      if (sheet_.rows.empty()) fail("a cell outside a row");
      int row = sheet_.rows.back().row, column = nextColumn_;
      if (const char* r = attribute(attributes, "r"); r && (!ParseCellReference(r, row, column) || row != sheet_.rows.back().row))
        fail(std::string("the cell reference \"") + r + "\"");
      if (column < nextColumn_) fail("a cell out of order");
      nextColumn_ = column + 1;
      const char* t = attribute(attributes, "t");
      type_ = t ? t : "n";
      style_ = integer(attribute(attributes, "s")).value_or(0);
      column_ = column;
      value_.clear();
      inCell_ = true;
    } else if (inCell_ && (element == "v" || (element == "t" && type_ == "inlineStr"))) {
      inValue_ = true;
    }
  }

  void End(std::string_view element) {
    if (element == "v" || element == "t") inValue_ = false;
    if (element != "c" || !inCell_) return;
    inCell_ = false;
    Cell cell = makeCell();
    if (cell.kind != Cell::Kind::Empty) sheet_.rows.back().cells.emplace_back(column_, std::move(cell));
  }

  void Text(std::string_view text) {
    if (inValue_) value_.append(text);
  }

private:
  [[noreturn]] void fail(const std::string& what) const { FailNotExpectedFormat(shown_, "sheet " + sheet_.name + ": " + what); }

  Cell makeCell() const {
    Cell cell;
    if (type_ == "s") {
      auto index = integer(value_.c_str());
      if (!index || *index < 0 || static_cast<size_t>(*index) >= strings_.size()) fail("a shared string that is not there");
      cell.kind = Cell::Kind::Text, cell.text = strings_[static_cast<size_t>(*index)];
    } else if (type_ == "inlineStr" || type_ == "str") {
      cell.kind = Cell::Kind::Text, cell.text = value_;
    } else if (type_ == "b") {
      cell.kind = Cell::Kind::Boolean, cell.number = value_ == "1" || value_ == "true";
    } else if (type_ == "d") {
      if (auto date = jetsql::ParseStorageDate(value_)) cell.kind = Cell::Kind::Date, cell.number = *date;
    } else if (type_ == "n" && !value_.empty()) {
      double number = 0;
      auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
      if (ec != std::errc() || end != value_.data() + value_.size() || !std::isfinite(number)) fail("the number \"" + value_ + "\"");
      cell.kind = styles_.NumberKind(style_), cell.number = number;
      // Dates count days from 1899-12-30, as OLE dates do; a 1904 workbook's from 1904-01-01.
      if (cell.kind == Cell::Kind::Date && date1904_) cell.number += 1462;
    }
    // An error value ("e") is an empty cell, as Jet reads it.
    return cell;
  }

  Sheet& sheet_;
  const std::vector<std::string>& strings_;
  const StylesPart& styles_;
  bool date1904_;
  const std::string& shown_;
  int nextRow_ = 0, nextColumn_ = 0, column_ = 0;
  int64_t style_ = 0;
  std::string type_, value_;
  bool inCell_ = false, inValue_ = false;
};

// A target of workbook.xml.rels as the name of its part: relative to xl/, or absolute.
std::string partName(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

// "Sheet1!$A$1:$C$9" or "'My sheet'!A1:C9": the sheet's name and the range.
bool splitReference(const std::string& reference, std::string& sheet, CellRange& range) {
  size_t bang = reference.rfind('!');
  if (bang == std::string::npos) return false;
  sheet = reference.substr(0, bang);
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    std::string unquoted;
    for (size_t i = 1; i + 1 < sheet.size(); ++i) {
      unquoted += sheet[i];
      if (sheet[i] == '\'' && sheet[i + 1] == '\'') ++i;
    }
    sheet = unquoted;
  }
  return ParseCellRange(std::string_view(reference).substr(bang + 1), range);
}

}  // namespace

Workbook ReadXlsx(const std::string& path, const std::string& shown) {
  Archive archive(path, shown);
  if (!archive.Has("xl/workbook.xml")) FailNotExpectedFormat(shown, "it has no xl/workbook.xml, so it is no workbook");
  WorkbookPart workbookPart;
  parsePart(archive, "xl/workbook.xml", workbookPart);
  RelationsPart relations;
  if (archive.Has("xl/_rels/workbook.xml.rels")) parsePart(archive, "xl/_rels/workbook.xml.rels", relations);
  SharedStringsPart strings;
  if (archive.Has("xl/sharedStrings.xml")) parsePart(archive, "xl/sharedStrings.xml", strings);
  StylesPart styles;
  if (archive.Has("xl/styles.xml")) parsePart(archive, "xl/styles.xml", styles);

  Workbook workbook;
  for (const SheetEntry& entry : workbookPart.sheets) {
    auto target = relations.targets.find(entry.relation);
    if (target == relations.targets.end()) FailNotExpectedFormat(shown, "the sheet " + entry.name + " has no part");
    Sheet sheet;
    sheet.name = entry.name;
    std::string part = partName(target->second);
    // A chart sheet or a dialog sheet has no cells; it is no table.
    if (part.find("worksheets/") == std::string::npos) continue;
    SheetPart handler(sheet, strings.strings, styles, workbookPart.date1904, shown);
    parsePart(archive, part, handler);
    workbook.sheets.push_back(std::move(sheet));
  }
  for (const DefinedName& defined : workbookPart.names) {
    // Names of one sheet and Excel's own (_xlnm.Print_Area, ...) are no tables here.
    if (defined.local || defined.name.empty() || defined.name.rfind("_xlnm.", 0) == 0) continue;
    std::string sheetName;
    NamedRange named{defined.name, -1, {}};
    if (!splitReference(defined.reference, sheetName, named.range)) continue;  // a formula, #REF!, several areas
    for (size_t i = 0; i < workbook.sheets.size(); ++i)
      if (workbook.sheets[i].name == sheetName) named.sheet = static_cast<int>(i);
    if (named.sheet >= 0) workbook.names.push_back(std::move(named));
  }
  return workbook;
}

}  // namespace dao::isam
