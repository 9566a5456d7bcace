/*
 * Turns a filter text into entries by splitting it at '|' and then each pattern part at ';', and
 * turns one entry into the form Qt's file dialog reads.
 */
#include "platform/ui/FileFilter.h"

#include <QString>

#include "platform/rtl/Exceptions.h"

namespace ui {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // Empty parts are kept, so descriptions and patterns stay in step; an empty text gives one
    // empty part.
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<TFileFilter> entries;
  // Without this, the single empty part would count as a description and throw below.
  if (filter.empty()) return entries;
  std::vector<std::string> parts = split(filter, '|');
  // Parts go in pairs: "Text|*.txt; *.md" gives one entry with two trimmed patterns. An odd last
  // part gets no patterns and throws.
  for (size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter entry{parts[i], {}};
    if (i + 1 < parts.size()) {
      for (const std::string& pattern : split(parts[i + 1], ';')) {
        if (!trimmed(pattern).empty()) entry.patterns.push_back(trimmed(pattern));
      }
    }
    if (entry.patterns.empty()) {
      throw EConvertError("The file filter entry \"" + entry.description + "\" has no patterns");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

QString QtNameFilter(const TFileFilter& filter) {
  QString patterns;
  for (const std::string& pattern : filter.patterns) {
    if (!patterns.isEmpty()) patterns += ' ';
    patterns += QString::fromStdString(pattern);
  }
  return QString::fromStdString(trimmed(filter.description)) + " (" + patterns + ")";
}

}  // namespace ui
