#pragma once
// How a text file is laid out and what its columns are: what a section of schema.ini says for it
// (SchemaIni.h), over the defaults of the connect text.

#include <optional>
#include <string>
#include <vector>

#include "dao/isam/CodePages.h"

namespace dao::isam {

struct TextColumn {
  std::string name;
  int type = 0;   // a DAO type code
  int width = 0;  // characters: Text's size, a fixed-length column's width
};

struct TextSpec {
  enum class Layout { Delimited, FixedLength };
  Layout layout = Layout::Delimited;
  char delimiter = ',';
  std::optional<char> textDelimiter = '"';  // TextDelimiter=none: fields are never quoted
  bool hasHeader = true;                    // ColNameHeader, HDR
  int maxScanRows = 25;                     // rows read to guess types; 0 reads all of them
  int codePage = kWindowsLatin1;            // CharacterSet
  std::string dateTimeFormat;               // DateTimeFormat; empty: the forms Jet SQL reads
  char decimalSymbol = '.';
  std::string currencySymbol = "$";
  std::vector<TextColumn> columns;  // Col1..ColN; empty: named by the header, typed by the rows
};

}  // namespace dao::isam
