#pragma once
// File dialog filters in the class library's syntax: descriptions and patterns alternating,
// separated by '|', several patterns of one entry separated by ';':
//
//   "Windows Bitmap (*.bmp)|*.bmp|All files (*.*)|*.*"
//
// The description is what the dialog lists; the patterns choose the files it shows.

#include <string>
#include <vector>

class QString;

namespace ui {

struct TFileFilter {
  std::string description;
  std::vector<std::string> patterns;
  bool operator==(const TFileFilter&) const = default;
};

// The entries of a filter text; an empty text has none. EConvertError for a description without
// patterns (an odd number of parts, or an empty pattern part), naming the description.
std::vector<TFileFilter> ParseFileFilter(const std::string& filter);

// The Qt name filter of an entry: "<description> (<patterns separated by spaces>)". Qt takes the
// patterns from the last parenthesised group; dialogs hide that group and show the description
// as it stands.
QString QtNameFilter(const TFileFilter& filter);

}  // namespace ui
