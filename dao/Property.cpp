/*
 * Holds one named value for automation, with a type fixed at construction and an optional writer
 * that carries changes to wherever the property lives. Reads come from the value kept here; a
 * write goes through the writer first. The two free functions convert between variants and DAO
 * types: one picks the type code for a value, the other rebuilds a value from its stored text.
 */
#include "dao/Property.h"

#include "dao/store/Schema.h"
#include "platform/rtl/NumberFormat.h"

namespace dao {

Property::Property(std::shared_ptr<ErrorLog> errors, std::string name, int type, Variant value, Writer writer)
    : DaoObject(std::move(errors)), name_(std::move(name)), type_(type), value_(std::move(value)), writer_(std::move(writer)) {}

void Property::SetValue(const Variant& value) {
  if (!writer_) Raise(err::ReadOnlyObject);
  // The writer goes first: if it throws, value_ still holds the old value and reads stay in step
  // with what was stored.
  writer_(value);
  value_ = value;
}

const com::MemberTable& Property::Table() const {
  static const com::MemberTable table =
      com::MemberTableBuilder<Property>("Property")
          .Property("Name", [](Property& p, const com::Args&) { return Variant(p.name_); })
          .Property("Type", [](Property& p, const com::Args&) { return Variant(static_cast<int16_t>(p.type_)); })
          .Property("Value", [](Property& p, const com::Args&) { return p.value_; },
                    [](Property& p, const com::Args&, const Variant& v) { p.SetValue(v); })
          .Property("Inherited", [](Property&, const com::Args&) { return DaoBool(false); })
          .Default("Value")
          .Build();
  return table;
}

// Texts, Null and other kinds without a case of their own count as Text, so there is always a type
// code to store.
int DaoTypeOfValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean: return store::type::Boolean;
    case VarType::Byte: return store::type::Byte;
    case VarType::SmallInt: return store::type::Integer;
    case VarType::Integer: return store::type::Long;
    case VarType::Int64: return store::type::BigInt;
    case VarType::Currency: return store::type::Currency;
    case VarType::Single: return store::type::Single;
    case VarType::Double: return store::type::Double;
    case VarType::Date: return store::type::Date;
    case VarType::Array: return store::type::LongBinary;
    default: return store::type::Text;
  }
}

Variant PropertyValueFromText(int daoType, const std::string& text) {
  // Stored as the invariant texts written by the engine: integers in decimal, reals with '.'.
  static const TFormatSettings invariant;
  switch (daoType) {
    // The match is exact and case-sensitive; any other text reads as False.
    case store::type::Boolean: return Variant(text == "-1" || text == "True");
    case store::type::Byte: case store::type::Integer: case store::type::Long: case store::type::BigInt:
      // Text that is no number comes back as it stands instead of raising an error: for a Long,
      // "12" gives the 32-bit integer 12 and "abc" gives the text "abc".
      if (auto i = TryStrToInt(text)) return daoType == store::type::Long ? Variant(static_cast<int32_t>(*i)) : Variant(*i);
      return Variant(text);
    case store::type::Single: case store::type::Double: case store::type::Currency: case store::type::Date:
      // A date is stored as its serial number, so "2.5" becomes the date 2.5 for Date and the
      // plain number 2.5 for the other three types.
      if (auto d = TryStrToFloat(text, invariant))
        return daoType == store::type::Date ? Variant::FromDate(*d) : Variant(*d);
      return Variant(text);
    default: return Variant(text);
  }
}

}  // namespace dao
