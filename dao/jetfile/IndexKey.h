#pragma once
// The bytes Jet stores as an index entry's key, made from a row's values, so that keys made here
// equal the ones Access wrote and sort the way Access sorts them.
//
// A key is the columns' keys one after the other. Each column starts with a flag byte (0x7F for
// a value, 0x00 for Null; 0x80 and 0xFF when the column is descending) followed by the value:
// numbers big-endian with the sign bit flipped (negative floating-point numbers inverted whole),
// so that byte order is number order; dates as their OLE double; currency as its 64-bit count of
// ten-thousandths; GUIDs as their 16 bytes; binary values in chunks of 8 bytes; texts as their
// sort order's weights (GeneralSortOrder.h). A descending column inverts its value bytes.
//
// Values come in the forms of store::ForeignValue (monostate is Null), one per column; the storage
// forms a foreign table hands over (ForeignTable.h) are among them, so a condition's value can be
// encoded as it comes:
//   Byte, Integer, Long    int64, within the type's range
//   Currency               int64, the count of ten-thousandths
//   Single, Double         double (or int64)
//   Date/Time              double, the OLE date (days since 30 December 1899), or the storage
//                          text "yyyy-mm-dd hh:nn:ss[.zzz]"
//   GUID                   16 bytes, as the row stores them, or the text "{XXXXXXXX-XXXX-...}"
//   Binary                 bytes
//   Text, Memo             UTF-8 string
//   complex (ACE)          int64, the row's number into the column's hidden table
// Anything else raises UnencodableValue.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dao/jetfile/JetHeader.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

// The text sort orders keys can be made in: the General order of Jet 3 (Access 97), the General
// order of Jet 4 and ACE up to Access 2007 (called "General - Legacy" since), and the General
// order of Access 2010 and later. Other is any other (a language's own order).
enum class TextSortOrder { General97, GeneralLegacy, General, Other };

// The sort order a file or a text column names: its locale (1033 for General) and, in Jet 4 and
// ACE, its version (0 legacy, 1 the 2010 order).
TextSortOrder SortOrderOf(JetFormat format, uint16_t locale, uint8_t version);

// Jet's column type codes, as table definitions store them.
namespace jettype {
constexpr uint8_t Boolean = 0x01, Byte = 0x02, Integer = 0x03, Long = 0x04, Currency = 0x05, Single = 0x06,
                  Double = 0x07, DateTime = 0x08, Binary = 0x09, Text = 0x0A, Ole = 0x0B, Memo = 0x0C, Guid = 0x0F,
                  Numeric = 0x10, Complex = 0x12;
}

struct KeyColumn {
  uint8_t type = 0;  // a jettype code
  bool descending = false;
  TextSortOrder sortOrder = TextSortOrder::GeneralLegacy;  // for Text and Memo columns
};

struct KeyDefinition {
  JetFormat format = JetFormat::Jet4;
  std::vector<KeyColumn> columns;
};

// A value that this definition cannot turn into key bytes (a wrong form, a number outside its
// type, a character the sort order has no weight for).
class UnencodableValue : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Why keys of this index cannot be made here (a column type or sort order the encoder does not
// know), or nullopt when they can. A writer must refuse to maintain an index this names.
std::optional<std::string> WhyCannotEncode(const KeyDefinition& definition);
inline bool CanEncode(const KeyDefinition& definition) { return !WhyCannotEncode(definition); }

// The key of a row whose values for the index's columns are `values` (one per column, in the
// index's order). Raises UnencodableValue; only for a definition CanEncode accepts.
std::vector<uint8_t> EncodeKey(const KeyDefinition& definition, const std::vector<store::ForeignValue>& values);

// One column's part of a key (flag byte and value), appended to `key`.
void AppendColumnKey(JetFormat format, const KeyColumn& column, const store::ForeignValue& value, std::vector<uint8_t>& key);

}  // namespace dao::jetfile
