/*
 * Carries values both ways between ODBC and Variants. DaoTypeOf turns a column's SQL type into a
 * DAO type, and ReadColumn takes such a type to choose the C type it requests from the driver. In
 * the other direction Execute prepares the text, has Parameters::Bind point the driver at buffers
 * inside the Parameters object, and runs the statement, after which Fetch steps through the rows.
 * The driver reads those buffers by address during execution, so the Parameters object must stay
 * alive and unchanged until then.
 */
#include "dao/odbc/OdbcValues.h"

#include <cmath>

#include "dao/sql/DateText.h"
#include "dao/store/Schema.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

namespace dao::odbc {

namespace type = store::type;

namespace {

// Jet keeps texts up to 255 characters as Text; longer ones are Memo.
constexpr SQLULEN kLongestText = 255;

struct TypeRule {
  SQLSMALLINT sqlType;
  int daoType;
};

// Searched before the rules that look at size, so these types map the same way whatever size and
// scale the driver reports.
constexpr TypeRule kFixedTypes[] = {
    {SQL_BIT, type::Boolean},   {SQL_TINYINT, type::Byte},          {SQL_SMALLINT, type::Integer},
    {SQL_INTEGER, type::Long},  {SQL_BIGINT, type::BigInt},         {SQL_REAL, type::Single},
    {SQL_FLOAT, type::Double},  {SQL_DOUBLE, type::Double},         {SQL_TYPE_DATE, type::Date},
    {SQL_TYPE_TIME, type::Date}, {SQL_TYPE_TIMESTAMP, type::Date},  {SQL_DATE, type::Date},
    {SQL_TIMESTAMP, type::Date}, {SQL_GUID, type::Guid},            {SQL_LONGVARCHAR, type::Memo},
    {SQL_WLONGVARCHAR, type::Memo}, {SQL_LONGVARBINARY, type::LongBinary},
};

bool isText(SQLSMALLINT t) { return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR; }
bool isBinary(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY; }

// Year 0 counts as day 0, leaving just the time. For negative days the time still counts away from
// zero, so day -2 at 06:00 is -2.25 and not -1.75.
TDateTime dateOf(const SQL_TIMESTAMP_STRUCT& s) {
  double days = s.year == 0 ? 0 : EncodeDate(s.year, s.month, s.day);
  double time = (s.hour * 3600.0 + s.minute * 60.0 + s.second + s.fraction / 1e9) / 86400.0;
  return days < 0 ? days - time : days + time;
}

SQL_TIMESTAMP_STRUCT stampOf(TDateTime value) {
  DateParts d = DecodeDate(value);
  // The sign is dropped to match dateOf: -2.25 leaves 0.25, which is 21600000 ms, or 06:00.
  double fraction = std::fabs(value - std::trunc(value));
  auto ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
  SQL_TIMESTAMP_STRUCT s{};
  s.year = static_cast<SQLSMALLINT>(d.year);
  s.month = static_cast<SQLUSMALLINT>(d.month);
  s.day = static_cast<SQLUSMALLINT>(d.day);
  s.hour = static_cast<SQLUSMALLINT>(ms / 3600000);
  s.minute = static_cast<SQLUSMALLINT>(ms / 60000 % 60);
  s.second = static_cast<SQLUSMALLINT>(ms / 1000 % 60);
  // The field counts nanoseconds, so 250 ms becomes 250000000.
  s.fraction = static_cast<SQLUINTEGER>(ms % 1000 * 1000000);
  return s;
}

// Data of unknown length in pieces, as SQLGetData hands it out.
template <typename Char>
bool readPieces(const Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::basic_string<Char>& out) {
  Char piece[4096];
  for (;;) {
    SQLLEN length = 0;
    SQLRETURN r = SQLGetData(statement.Handle(), column, cType, piece, sizeof(piece), &length);
    if (r == SQL_NO_DATA) return true;
    statement.Check(r);
    if (length == SQL_NULL_DATA) return false;
    // The driver ends each piece of text with a null character, which must not be appended; binary
    // data has none. Of the 4096 characters in a text piece, 4095 are therefore data.
    size_t terminator = cType == SQL_C_BINARY ? 0 : 1;
    size_t room = sizeof(piece) / sizeof(Char) - terminator;
    // The length is in bytes and tells what was left before this call, so it can exceed the piece,
    // or be SQL_NO_TOTAL when the driver cannot tell. With 5000 characters left, one round takes
    // 4095 and the next 905.
    size_t got = length == SQL_NO_TOTAL || static_cast<size_t>(length) / sizeof(Char) > room
                     ? room
                     : static_cast<size_t>(length) / sizeof(Char);
    out.append(piece, got);
    // A cut-off piece returns SQL_SUCCESS_WITH_INFO and goes round again; plain success marks the
    // last one.
    if (r == SQL_SUCCESS) return true;
  }
}

// T must be the C type that cType names, because the driver writes straight into `value`. False
// means SQL NULL.
template <typename T>
bool readFixed(const Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
  SQLLEN indicator = 0;
  statement.Check(SQLGetData(statement.Handle(), column, cType, &value, sizeof(value), &indicator));
  return indicator != SQL_NULL_DATA;
}

}  // namespace

// Goes from the fixed table to the types that depend on size. A VARCHAR of 50 is Text of 50, while
// one of 256, or of unknown size 0, is Memo. NUMERIC(19,4) is Currency and NUMERIC(10,6) is
// Double. A type that no rule covers becomes Text of 255, which ReadColumn fetches as characters.
DaoColumnType DaoTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
  for (const TypeRule& rule : kFixedTypes)
    if (rule.sqlType == sqlType) return {rule.daoType, store::DefaultFieldSize(rule.daoType)};
  int sized = static_cast<int>(std::min<SQLULEN>(size, INT32_MAX));
  if (isText(sqlType)) return size == 0 || size > kLongestText ? DaoColumnType{type::Memo, 0} : DaoColumnType{type::Text, sized};
  if (isBinary(sqlType))
    return size == 0 || size > kLongestText ? DaoColumnType{type::LongBinary, 0} : DaoColumnType{type::Binary, sized};
  if (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC)
    return scale <= 4 && size <= 19 && size > 0 ? DaoColumnType{type::Currency, 8} : DaoColumnType{type::Double, 8};
  return {type::Text, 255};
}

Variant ReadColumn(const Statement& statement, SQLUSMALLINT column, int daoType) {
  switch (daoType) {
    case type::Boolean: {
      unsigned char bit = 0;
      return readFixed(statement, column, SQL_C_BIT, bit) ? Variant(bit != 0) : Variant::Null();
    }
    case type::Byte: case type::Integer: case type::Long: case type::BigInt: {
      int64_t n = 0;
      if (!readFixed(statement, column, SQL_C_SBIGINT, n)) return Variant::Null();
      if (daoType == type::Byte) return Variant(static_cast<uint8_t>(n));
      if (daoType == type::Integer) return Variant(static_cast<int16_t>(n));
      if (daoType == type::Long) return Variant(static_cast<int32_t>(n));
      return Variant(n);
    }
    case type::Single: case type::Double: case type::Currency: {
      double x = 0;
      if (!readFixed(statement, column, SQL_C_DOUBLE, x)) return Variant::Null();
      if (daoType == type::Single) return Variant(static_cast<float>(x));
      if (daoType == type::Currency) return Variant(Currency::FromDouble(x));
      return Variant(x);
    }
    case type::Date: {
      SQL_TIMESTAMP_STRUCT s{};
      return readFixed(statement, column, SQL_C_TYPE_TIMESTAMP, s) ? Variant::FromDate(dateOf(s)) : Variant::Null();
    }
    case type::Binary: case type::LongBinary: {
      std::string bytes;
      return readPieces(statement, column, SQL_C_BINARY, bytes) ? Variant::FromBytes(bytes) : Variant::Null();
    }
    // Text, Memo and Guid columns end up here; the driver converts them to wide characters, so a
    // GUID arrives as its text.
    default: {
      std::basic_string<SQLWCHAR> text;
      return readPieces(statement, column, SQL_C_WCHAR, text) ? Variant(Utf8(text.data(), text.size())) : Variant::Null();
    }
  }
}

void Parameters::Add(const Variant& value) { values_.push_back(value); }

void Parameters::Bind(const Statement& statement) {
  // All buffers are made before the first bind, because SQLBindParameter keeps the addresses of
  // the data and the indicator. Growing the vector inside the loop would leave earlier parameters
  // pointing at freed memory.
  buffers_.assign(values_.size(), Buffer{});
  for (size_t i = 0; i < values_.size(); ++i) {
    const Variant& v = values_[i];
    Buffer& b = buffers_[i];
    auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR;
    SQLPOINTER data = nullptr;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    switch (v.Type()) {
      case VarType::Empty: case VarType::Null:
        // The indicator alone marks the NULL, so the data pointer stays null and the character
        // type is only nominal.
        b.indicator = SQL_NULL_DATA;
        cType = SQL_C_CHAR;
        sqlType = SQL_VARCHAR;
        size = 1;
        break;
      case VarType::Boolean:
        b.bit = v.AsBoolean() ? 1 : 0;
        cType = SQL_C_BIT, sqlType = SQL_BIT, data = &b.bit;
        size = 1;
        break;
      case VarType::Byte: case VarType::SmallInt: case VarType::Integer: case VarType::Int64:
        // For fixed-length C types the driver takes the length from the type, so the indicator can
        // stay 0.
        b.integer = v.AsInt64();
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &b.integer;
        break;
      case VarType::Single: case VarType::Double: case VarType::Currency:
        b.real = v.AsDouble();
        cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &b.real;
        break;
      case VarType::Date:
        // NewStatement asks for this on SQLite, where dates travel as text in the storage format
        // and keep the wide text types set above.
        if (statement.DatesAsText()) {
          b.text = Wide(jetsql::FormatStorageDate(v.AsDate()));
          b.indicator = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
          data = b.text.data();
          size = b.text.size();
          break;
        }
        b.stamp = stampOf(v.AsDate());
        cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, data = &b.stamp;
        // yyyy-mm-dd hh:mm:ss.fff has 23 characters and 3 fractional digits, which matches the
        // milliseconds stampOf keeps.
        size = 23;
        digits = 3;
        break;
      case VarType::Array:
        b.bytes = v.AsBytes();
        b.indicator = static_cast<SQLLEN>(b.bytes.size());
        cType = SQL_C_BINARY, sqlType = SQL_LONGVARBINARY, data = b.bytes.data();
        // An empty array has indicator 0, which sends an empty value and not NULL; its column size
        // is still given as 1.
        size = std::max<SQLULEN>(b.bytes.size(), 1);
        break;
      default:
        b.text = Wide(v.AsString());
        b.indicator = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
        data = b.text.data();
        size = std::max<SQLULEN>(b.text.size(), 1);
        // The same limit at which DaoTypeOf turns Text into Memo.
        if (b.text.size() > kLongestText) sqlType = SQL_WLONGVARCHAR;
        break;
    }
    statement.Check(SQLBindParameter(statement.Handle(), number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                                     static_cast<SQLLEN>(b.indicator > 0 ? b.indicator : 0), &b.indicator));
  }
}

void Execute(const Statement& statement, const std::string& sql, Parameters& parameters) {
  // A statement may be used again: a cursor left open would make the prepare fail, and old
  // bindings would still point into the buffers of an earlier Parameters object.
  statement.CloseCursor();
  SQLFreeStmt(statement.Handle(), SQL_RESET_PARAMS);
  auto text = Wide(sql);
  statement.Check(SQLPrepareW(statement.Handle(), text.data(), static_cast<SQLINTEGER>(text.size())));
  parameters.Bind(statement);
  statement.Check(SQLExecute(statement.Handle()));
}

bool Fetch(const Statement& statement) {
  SQLRETURN r = SQLFetch(statement.Handle());
  if (r == SQL_NO_DATA) return false;
  statement.Check(r);
  return true;
}

}  // namespace dao::odbc
