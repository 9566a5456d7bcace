/*
 * Turns a header into a field name in a fixed order: replace or drop characters, trim, cut, then
 * settle clashes against the caller's set.
 */
#include "dao/isam/FieldNames.h"

#include "dao/sql/TextCollation.h"

namespace dao::isam {

namespace {

// Names are taken as DAO compares them: without regard to case, accented letters too.
std::string upper(const std::string& name) { return jetsql::UpperText(name); }

}  // namespace

std::string MakeFieldName(std::string_view header, size_t position, std::set<std::string>& taken) {
  std::string name;
  for (char c : header) {
    if (c == '.') name += '#';
    else if (c == '!' || c == '`' || c == '[' || c == ']') name += '_';
    else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  }
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  // The limit counts bytes, so the cut steps back to a character's start: a two-byte character at
  // offsets 63 and 64 goes whole, leaving 63 bytes.
  if (name.size() > 64) {
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  // At position 2 this gives F3, then F3_ if F3 is taken.
  if (name.empty() || taken.count(upper(name))) name = std::string("F").append(std::to_string(position + 1));
  while (taken.count(upper(name))) name += "_";
  taken.insert(upper(name));
  return name;
}

}  // namespace dao::isam
