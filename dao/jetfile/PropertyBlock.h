#pragma once
// The properties of an object (the LvProp value of its catalogue row): the signature "KKD\0"
// (Jet 3) or "MR2\0" (Jet 4, ACE), then blocks of a 4-byte length and a 2-byte kind. The block of
// kind 0x80 lists names; the blocks of kinds 0 (the object), 1 (a column) and 2 (an index) start
// with their own length and the name of what they describe, then hold entries of a length, flags,
// a type, the number of a name and the value's size and bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"

namespace dao::jetfile {

struct PropertyValue {
  int type = 0;  // a column type code of the file
  std::vector<uint8_t> bytes;
};

struct PropertySet {
  int kind = 0;       // 0 the object, 1 a column, 2 an index
  std::string owner;  // the column or index; empty for the object
  std::map<std::string, PropertyValue> values;
};

// The sets of a block; nullopt when any length, count or name number in it does not fit.
std::optional<std::vector<PropertySet>> ReadPropertyBlock(const JetPages& pages, std::span<const uint8_t> block);

// A value as text: texts as UTF-8, Yes/No as "True"/"False", numbers in their shortest form.
std::string PropertyText(const JetPages& pages, const PropertyValue& value);

}  // namespace dao::jetfile
