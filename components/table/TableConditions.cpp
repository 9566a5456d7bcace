// TZedaTable: the Jet SQL texts it hands DAO - name and value lists, the key, lookup and
// master/detail conditions, the filter combination and the detail Select statement.
//
// Values never shape a statement: numbers and Booleans are parsed and written again in the
// dialect's own form, dates are parsed and written between # signs, and texts go between double
// quotes with their quotes doubled. A value that does not read as its field's type raises.

#include <charconv>
#include <optional>

#include <QString>

#include "components/database/DaoUtils.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

namespace {

// Carries a null key value through a string list: KeyValuesToText writes it, and both key builders
// turn it into IS NULL. The match is exact, so "null" in small letters is treated as an ordinary
// value.
const char* const kNullText = "NULL";

std::string trimmed(const std::string& text) {
  // The bytes are compared as unsigned, so the bytes of non-ASCII UTF-8 letters, all above 127,
  // are never taken for blanks.
  auto blankOrControl = [](unsigned char c) { return c <= ' '; };
  size_t begin = 0, end = text.size();
  while (begin < end && blankOrControl(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && blankOrControl(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    // A quote inside the text is doubled so that it cannot end the literal: say "hi" becomes "say
    // ""hi""".
    if (c == '"') result += '"';
    result += c;
  }
  return result + '"';
}

// Jet's number literal: digits with a point, whatever the system's decimal separator is.
std::string numberLiteral(double value) {
  char buffer[32];
  // Without a format, to_chars writes the shortest digits that read back as the same double, which
  // fit in 32 characters. It adds no terminating zero, so the string is built from the two
  // pointers.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::optional<std::string> numberText(const std::string& text) {
  if (auto value = TryStrToFloat(text)) return numberLiteral(*value);
  return std::nullopt;
}

// Accepts True and False in any letter case and with blanks around them; anything else must read
// as a number, so "-1" gives -1. No result means the text is neither, and keyComparison raises.
std::optional<std::string> booleanText(const std::string& text) {
  QString word = QString::fromUtf8(text).trimmed();
  if (word.compare("True", Qt::CaseInsensitive) == 0) return "True";
  if (word.compare("False", Qt::CaseInsensitive) == 0) return "False";
  return numberText(text);
}

bool isTextType(TFieldType type) { return type == TFieldType::ftString || type == TFieldType::ftMemo; }

bool isNumberType(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftAutoInc:
      return true;
    default:
      return false;
  }
}

// The fixed date and time forms of Jet literals; the quoted separators are written as they stand.
const char* dateLiteralFormat(TFieldType type) {
  // The null result doubles as the test for "not a date or time type". Callers make that test
  // before dateLiteral, which puts the format to use unchecked.
  switch (type) {
    case TFieldType::ftDate:
      return "mm\"/\"dd\"/\"yyyy";
    case TFieldType::ftTime:
      return "hh\":\"nn\":\"ss";
    case TFieldType::ftDateTime:
      return "mm\"/\"dd\"/\"yyyy hh\":\"nn\":\"ss";
    default:
      return nullptr;
  }
}

std::string dateLiteral(TFieldType type, TDateTime value) {
  // The operator is part of the result, so callers return it as a complete comparison.
  return " = #" + FormatDateTime(dateLiteralFormat(type), value) + "#";
}

}  // namespace

// Goes through QString because lower-casing the UTF-8 bytes one by one would miss letters outside
// ASCII.
std::string LowerCaseText(const std::string& text) { return QString::fromUtf8(text).toLower().toUtf8().toStdString(); }

// The names are the lines of the text with each ';' read as a line break (a CR LF pair one
// break, a break at the end no empty name), each trimmed.
void TZedaTable::SplitNameList(const std::string& text, TStrings& list) {
  list.BeginUpdate();
  list.Clear();
  auto isBreak = [](char c) { return c == ';' || c == '\n' || c == '\r'; };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !isBreak(text[end])) ++end;
    list.Add(trimmed(text.substr(start, end - start)));
    if (end == text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && isBreak(text[end + 1]) && text[end + 1] != '\r' ? 2 : 1);
  }
  list.EndUpdate();
}

void TZedaTable::KeyValuesToText(const Variant& values, TStrings& list) {
  auto textOf = [](const Variant& value) { return value.IsNull() ? std::string(kNullText) : value.AsString(); };
  list.Clear();
  // A single value is a key of one field; an array gives one entry per element, in order. The
  // builders pair entry i with field i, so nulls are kept as entries instead of being skipped.
  if (!values.IsArray()) {
    list.Add(textOf(values));
    return;
  }
  for (int32_t i = values.ArrayLowBound(); i <= values.ArrayHighBound(); ++i) list.Add(textOf(values.ArrayItem(i)));
}

std::string TZedaTable::itemFor(const std::string& name, const std::string& comparison) const {
  // The blank before the comparison is needed for IS NULL, which has none of its own. The name Id
  // with " = 5" gives ([Id]  = 5) when brackets are on.
  std::string namePart = useBrackets_ ? "[" + name + "]" : name;
  return "(" + namePart + " " + comparison + ")";
}

// The comparison of the two key builders for a non-text field; `value` takes the cleaned date text.
std::string TZedaTable::keyComparison(const TField& field, std::string& value, const char* message) {
  TFieldType type = field.DataType();
  std::optional<std::string> literal;
  if (isNumberType(type)) {
    literal = numberText(value);
  } else if (type == TFieldType::ftBoolean) {
    literal = booleanText(value);
  } else if (dateLiteralFormat(type)) {
    // The cleaned text goes back through the reference, so the caller can store it in its value
    // list even though the literal is built from the parsed moment.
    value = daoutils::CleanDateTimeText(value);
    if (auto moment = TryStrToDateTime(value)) return dateLiteral(type, *moment);
  }
  // Unreadable numbers, Booleans and dates end here, and so do field types that have no literal
  // form, such as blobs.
  if (!literal) throw EDatabaseError(message);
  return " = " + *literal;
}

std::string TZedaTable::lookupTextComparison(std::string& value, TLocateOptions options) const {
  bool caseInsensitive = options.Contains(TLocateOption::loCaseInsensitive);
  // Changes the caller's value as well. The pattern is copied afterwards, so an added * stays out
  // of the value.
  if (caseInsensitive) value = LowerCaseText(value);
  std::string pattern = value;
  const char* op = " = ";
  if (options.Contains(TLocateOption::loPartialKey)) {
    op = " LIKE ";
    // A value with its own * is used as the pattern it is; otherwise the match is on the
    // beginning. "Sm" becomes "Sm*", while "S*h" is left alone.
    if (pattern.find('*') == std::string::npos) pattern += '*';
  }
  return caseInsensitive ? op + std::string("LCASE(") + quoted(pattern) + ")" : op + quoted(pattern);
}

// The two lists run in parallel, so values needs an entry for each field. With brackets on, the
// fields Id and Name with the values 7 and NULL give ([Id]  = 7) AND ([Name] IS NULL). An empty
// field list gives an empty condition.
std::string TZedaTable::BuildKeySQL(const TStrings& fields, TStrings& values) {
  std::string sql;
  for (int i = 0; i < fields.Count(); ++i) {
    const TField& field = FieldByName(fields.Strings(i));
    std::string value = values.Strings(i);
    std::string comparison;
    if (value == kNullText) {
      comparison = "IS NULL";
    } else if (isTextType(field.DataType())) {
      comparison = " = " + quoted(value);
    } else {
      comparison = keyComparison(field, value, tablemsg::kBuildKeySQL);
      values.SetStrings(i, value);
    }
    sql += (i ? " AND " : "") + itemFor(fields.Strings(i), comparison);
  }
  return sql;
}

// The options reach text fields only: numbers, Booleans and dates are compared for equality even
// when a partial key is asked for.
std::string TZedaTable::BuildLookupKeySQL(const TStrings& fields, TStrings& values, TLocateOptions options) {
  std::string sql;
  for (int i = 0; i < fields.Count(); ++i) {
    const TField& field = FieldByName(fields.Strings(i));
    std::string value = values.Strings(i);
    std::string comparison;
    if (value == kNullText) {
      comparison = "IS NULL";
    } else if (isTextType(field.DataType())) {
      comparison = lookupTextComparison(value, options);
    } else {
      comparison = keyComparison(field, value, tablemsg::kBuildLookupKeySQL);
    }
    // Stores the value as it was compared, lower-cased text and cleaned dates included; the LIKE
    // star is not part of it.
    values.SetStrings(i, value);
    sql += (i ? " AND " : "") + itemFor(fields.Strings(i), comparison);
  }
  return sql;
}

// The master field's own value, so the master's display format plays no part.
std::string TZedaTable::masterComparison(const TField& masterField) const {
  TFieldType type = masterField.DataType();
  if (isTextType(type)) return " = " + quoted(masterField.AsString());
  if (isNumberType(type)) return " = " + numberLiteral(masterField.AsFloat());
  if (type == TFieldType::ftBoolean) return masterField.AsBoolean() ? " = True" : " = False";
  if (dateLiteralFormat(type)) return dateLiteral(type, masterField.AsDateTime());
  throw EDatabaseError(tablemsg::kBuildMasterDetailSQL);
}

std::string TZedaTable::BuildMasterDetailSQL() {
  // Detail and master names are paired by position, so unequal lists cannot be matched up.
  if (detailFieldList_.Count() != masterFieldList_.Count()) throw EDatabaseError(tablemsg::kMasterDetailCount);
  TDataSet* master = masterLink_->DataSet();
  std::string sql;
  for (int i = 0; i < masterFieldList_.Count(); ++i) {
    const TField& masterField = master->FieldByName(masterFieldList_.Strings(i));
    // A null master value needs IS NULL, because in SQL a comparison with = NULL is true for no
    // record.
    std::string comparison = masterField.IsNull() ? "IS NULL" : masterComparison(masterField);
    sql += (i ? " AND " : "") + itemFor(detailFieldList_.Strings(i), comparison);
  }
  return sql;
}

std::string TZedaTable::CombineWithFilter(const std::string& condition) const {
  // The filter text counts only while Filtered is on.
  std::string start = Filtered() ? Filter() : std::string();
  if (condition.empty()) return start;
  if (start.empty()) return condition;
  // Both sides are bracketed because AND binds tighter than OR. The condition A with the filter B
  // OR C must give (A) AND (B OR C); without brackets, records matching C alone would come
  // through.
  return "(" + condition + ") AND (" + start + ")";
}

std::string TZedaTable::DetailSelectSQL(const std::string& condition) const {
  // Where is written unconditionally, so the condition must not be empty.
  std::string sql = "Select * From [" + tableName_ + "] Where " + condition;
  if (!sortText_.empty()) sql += " Order By " + sortText_;
  return sql + ";";
}
