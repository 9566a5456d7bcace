/*
 * Gives the enumerations their names for type information and messages. The tables are matched to
 * enumerators by position, so a new enumerator needs its name at the same place in each table for
 * its type.
 */
#include "platform/db/DataTypes.h"

#include <array>

const TEnumInfo& TypeInfoOf(TFieldType) {
  static const TEnumInfo info("TFieldType", {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean",
                                             "ftFloat", "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime",
                                             "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic"});
  return info;
}

const std::string& FieldTypeName(TFieldType type) {
  // The array size is fixed at 18, one per field type; a missing name would leave an empty string
  // at the end, not fail to compile.
  static const std::array<std::string, 18> names{"Unknown", "String",   "SmallInt", "Integer", "Word", "Boolean",
                                                 "Float",   "Currency", "BCD",      "Date",    "Time", "DateTime",
                                                 "Bytes",   "VarBytes", "AutoInc",  "Blob",    "Memo", "Graphic"};
  // A value outside the enumeration raises std::out_of_range.
  return names.at(static_cast<size_t>(type));
}

const TEnumInfo& TypeInfoOf(TFieldKind) {
  static const TEnumInfo info("TFieldKind", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc"});
  return info;
}

const TEnumInfo& TypeInfoOf(TDataSetState) {
  static const TEnumInfo info("TDataSetState",
                              {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter",
                               "dsNewValue", "dsOldValue", "dsCurValue", "dsOpening"});
  return info;
}

bool IsEditState(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert || state == TDataSetState::dsSetKey;
}
