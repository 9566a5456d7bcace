#pragma once
// Field names made from the headers of a file (a text file's first line, a sheet's first row).

#include <set>
#include <string>
#include <string_view>

namespace dao::isam {

// A header as a field name DAO takes: '.' becomes '#' as Jet has it, the characters DAO refuses
// in names become '_', control characters and leading blanks go, at most 64 characters; an empty
// header or one a field of `taken` has already (compared as DAO compares names, without regard
// to case, accented letters too: taken holds jetsql::UpperText of each) becomes F<position + 1>.
// The name is added to `taken`.
std::string MakeFieldName(std::string_view header, size_t position, std::set<std::string>& taken);

}  // namespace dao::isam
