/*
 * Builds a Jet 4 row in one buffer, in two stages. PackJet4Row first converts and checks the
 * values, writing fixed ones straight into the row through putFixed and holding variable ones by
 * slot as variableBytes returns them. Long values too big for the row wait in a separate list
 * until the total length has passed, and only then go to the LongValueWriter. The variable data,
 * the offset table and the null mask are appended last, because their places depend on everything
 * before them. Failures leave by exception, so a partly built row is never returned.
 */
#include "dao/jetfile/RowWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>

#include "dao/DaoErrors.h"
#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/DataRows.h"
#include "dao/jetfile/JetText.h"
#include "dao/store/DaoFailure.h"
#include "dao/store/NativeStore.h"
#include "dao/sql/DateText.h"

namespace dao::jetfile {

namespace {

constexpr uint32_t kLongValueInRow = 0x80000000u;
constexpr size_t kLongValueHeaderSize = 12;

// Does not return, which is why the switch cases that end in it need no break.
[[noreturn]] void refuseColumn(const TableDefinition& table, const ColumnDefinition& column, const std::string& reason) {
  throw store::DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " Field '" + column.name + "' of table '" +
                                                   table.name + "' is not written by this engine: " + reason + ".");
}

[[noreturn]] void wrongKind() { store::Fail(err::ConversionError, {}); }

// Overwrites bytes already in `out` and never grows it, so the caller must have sized the buffer
// to at least `at` plus the size of T. T decides how many bytes are written, hence the casts at
// the calls.
template <typename T>
void putLe(std::vector<uint8_t>& out, size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

void appendLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

int64_t wholeNumber(const store::ForeignValue& value, int64_t lowest, int64_t highest) {
  int64_t n = 0;
  if (const auto* i = std::get_if<int64_t>(&value)) {
    n = *i;
  } else if (const auto* d = std::get_if<double>(&value)) {
    // llround has no defined result for NaN, infinity or a value beyond 64 bits, so these are
    // turned away first. The bound sits a little under the int64 limit of about 9.22e18.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) store::Fail(err::NumericOverflow, {});
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    n = static_cast<int64_t>(std::llround(*d));
  } else {
    wrongKind();
  }
  if (n < lowest || n > highest) store::Fail(err::NumericOverflow, {});
  return n;
}

double realNumber(const store::ForeignValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  wrongKind();
}

// The reference points into `value`, so it must not outlive it.
const std::string& textOf(const store::ForeignValue& value) {
  if (const auto* t = std::get_if<std::string>(&value)) return *t;
  wrongKind();
}

// The bytes of a variable or long value: a text as UCS-2, anything else as it comes.
std::string bytesOf(const ColumnDefinition& column, const store::ForeignValue& value) {
  if (column.type == coltype::Text || column.type == coltype::Memo) return Utf8ToUtf16(textOf(value));
  if (const auto* b = std::get_if<std::vector<uint8_t>>(&value)) return std::string(b->begin(), b->end());
  // A string given for a column that is not text is stored byte for byte, without conversion to
  // UTF-16.
  if (const auto* t = std::get_if<std::string>(&value)) return *t;
  wrongKind();
}

// A fixed column's bytes at `at` in `row`.
void putFixed(const TableDefinition& table, const ColumnDefinition& column, const store::ForeignValue& value, std::vector<uint8_t>& row,
              size_t at) {
  switch (column.type) {
    case coltype::Byte: row[at] = static_cast<uint8_t>(wholeNumber(value, 0, 255)); return;
    case coltype::Integer: putLe(row, at, static_cast<int16_t>(wholeNumber(value, INT16_MIN, INT16_MAX))); return;
    case coltype::Long: putLe(row, at, static_cast<int32_t>(wholeNumber(value, INT32_MIN, INT32_MAX))); return;
    // The 64-bit integer is stored as it comes. No scaling is applied here, so a Currency value
    // must already be in its stored form.
    case coltype::Currency: case coltype::BigInt: putLe(row, at, wholeNumber(value, INT64_MIN, INT64_MAX)); return;
    case coltype::Single: {
      const double d = realNumber(value);
      // Only finite values are held to the float range; infinities and NaN pass through to the
      // cast. Digits beyond a float's precision are rounded away without an error.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) store::Fail(err::NumericOverflow, {});
      putLe(row, at, static_cast<float>(d));
      return;
    }
    case coltype::Double: putLe(row, at, realNumber(value)); return;
    case coltype::DateTime: {
      double day = 0;
      // A date may come as text, which has to parse, or as a number, which is stored unchanged as
      // the day value.
      if (const auto* t = std::get_if<std::string>(&value)) {
        auto parsed = jetsql::ParseStorageDate(*t);
        if (!parsed) wrongKind();
        day = *parsed;
      } else {
        day = realNumber(value);
      }
      putLe(row, at, day);
      return;
    }
    case coltype::Guid: {
      auto bytes = GuidBytes(textOf(value));
      if (!bytes) wrongKind();
      std::memcpy(row.data() + at, bytes->data(), 16);
      return;
    }
    case coltype::Numeric: refuseColumn(table, column, "Decimal values are not written yet");
    case coltype::Complex: refuseColumn(table, column, "its values live in hidden tables of the file");
    default: refuseColumn(table, column, "a fixed column of type " + std::to_string(column.type));
  }
}

// A variable column's bytes.
// A variable column's bytes; a long value to be stored outside the row gives its 12 bytes of
// header as zeros and its bytes in `outside`, stored once the whole row has been checked.
std::string variableBytes(const TableDefinition& table, const ColumnDefinition& column, const store::ForeignValue& value,
                          std::string& outside) {
  std::string bytes = bytesOf(column, value);
  switch (column.type) {
    case coltype::Text: case coltype::Binary:
      // Both sizes are in bytes, and text is already UTF-16 here: a column of size 20 takes ten
      // characters, or fewer when some need surrogate pairs.
      if (bytes.size() > static_cast<size_t>(column.size)) store::Fail(err::FieldTooSmall, {});
      return bytes;
    case coltype::Memo: case coltype::Ole: {
      // A value of exactly kLongValueInRowLimit bytes still stays in the row.
      if (bytes.size() > kLongValueInRowLimit) {
        if (bytes.size() > 0x3FFFFFFF) refuseColumn(table, column, "a memo or OLE value of 1 GB or more");
        outside = std::move(bytes);
        // The placeholder has the size of the real header, so the caller's length check is already
        // right before the value is stored.
        return std::string(kLongValueHeaderSize, '\0');
      }
      // In the row: the length with the in-row flag, then 8 bytes that name no page.
      std::string header(kLongValueHeaderSize, '\0');
      // The length and the flag share one word: 6 bytes of text give 0x80000006.
      const uint32_t word = static_cast<uint32_t>(bytes.size()) | kLongValueInRow;
      std::memcpy(header.data(), &word, 4);
      return header + bytes;
    }
    default: refuseColumn(table, column, "a variable column of type " + std::to_string(column.type));
  }
}

bool isNull(const store::ForeignValue& value) { return std::holds_alternative<std::monostate>(value); }

}  // namespace

std::vector<uint8_t> PackJet4Row(const TableDefinition& table, const std::vector<store::ForeignValue>& values, LongValueWriter& longValues) {
  int columnCount = 0;
  size_t fixedEnd = 2;
  for (const ColumnDefinition& column : table.columns) {
    // The count comes from the highest column number, not from how many columns there are. Columns
    // numbered 0, 1 and 4 give a count of 5, and the unused numbers keep clear bits in the mask.
    columnCount = std::max(columnCount, column.number + 1);
    // Offsets count from after the two-byte column count, so a four-byte column at offset 4 ends
    // at 2 + 4 + 4 = 10. Yes/No columns take no room here, as their value is the mask bit.
    if (column.fixed && column.type != coltype::Boolean) fixedEnd = std::max<size_t>(fixedEnd, 2 + column.fixedOffset + FixedSizeOf(column));
  }
  // Zero-filled, so a Null fixed column leaves zeros in its place and only its mask bit tells it
  // from a stored 0.
  std::vector<uint8_t> row(fixedEnd, 0);
  row[0] = static_cast<uint8_t>(columnCount);
  row[1] = static_cast<uint8_t>(columnCount >> 8);
  std::vector<uint8_t> mask((static_cast<size_t>(columnCount) + 7) / 8, 0);
  std::vector<std::optional<std::string>> variable(static_cast<size_t>(table.variableColumns));
  std::vector<std::pair<size_t, std::string>> outside;  // long values to store, by slot
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDefinition& column = table.columns[i];
    const store::ForeignValue& value = i < values.size() ? values[i] : store::ForeignValue{};
    const auto bit = static_cast<size_t>(column.number);
    bool present = !isNull(value);
    if (column.type == coltype::Boolean) {
      // For a Yes/No column Null and False both come out as a clear bit.
      present = present && wholeNumber(value, INT64_MIN, INT64_MAX) != 0;
    } else if (present && column.fixed) {
      putFixed(table, column, value, row, 2 + static_cast<size_t>(column.fixedOffset));
    } else if (present) {
      // `variable` has one entry per slot, so an index outside it must be refused before it is
      // used below.
      if (column.varIndex < 0 || column.varIndex >= table.variableColumns) refuseColumn(table, column, "its slot is outside the row's");
      std::string longValue;
      variable[static_cast<size_t>(column.varIndex)] = variableBytes(table, column, value, longValue);
      if (!longValue.empty()) outside.emplace_back(static_cast<size_t>(column.varIndex), std::move(longValue));
    }
    // A set bit means the column has a value. Column 10 is bit 2 of mask byte 1.
    if (present) mask[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  // Each slot has a two-byte offset, and the end offset and the slot count take two bytes each.
  // Three slots need 2 * (3 + 2) = 10 bytes.
  size_t length = row.size() + mask.size() + (table.variableColumns > 0 ? 2 * (variable.size() + 2) : 0);
  for (const auto& bytes : variable) length += bytes ? bytes->size() : 0;
  if (length > kLargestJet4Row)
    throw store::DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " A record of table '" + table.name +
                                                     "' would be longer than a page holds (" + std::to_string(length) + " bytes).");
  // Only now, with every value checked, does anything reach the file's pages.
  for (auto& [slot, bytes] : outside)
    variable[slot] = longValues.Store(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // An empty slot gets the same offset as the one after it, so it has no length. With fixed data
  // ending at 10 and slots of 6 bytes, Null and 4 bytes, the offsets are 10, 16, 16 and the end
  // 20, written as 20, 16, 16, 10 and then the count 3. The length check above keeps them within
  // 16 bits.
  if (table.variableColumns > 0) {
    std::vector<uint32_t> offsets;
    for (const auto& bytes : variable) {
      offsets.push_back(static_cast<uint32_t>(row.size()));
      if (bytes) row.insert(row.end(), bytes->begin(), bytes->end());
    }
    offsets.push_back(static_cast<uint32_t>(row.size()));  // the end of the variable data
    for (size_t i = offsets.size(); i-- > 0;) appendLe16(row, offsets[i]);
    appendLe16(row, static_cast<uint32_t>(table.variableColumns));
  }
  row.insert(row.end(), mask.begin(), mask.end());
  return row;
}

}  // namespace dao::jetfile
