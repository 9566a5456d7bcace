#pragma once
// schema.ini, the file in a text folder that describes its text files: a section per file
// ([orders.csv]) with Format, ColNameHeader, MaxScanRows, CharacterSet, DateTimeFormat,
// DecimalSymbol, CurrencySymbol, TextDelimiter and the column definitions Col1..ColN
// ("Col2=Amount Currency", "Col3="Ship date" DateTime", "Col4=Note Text Width 80").
// docs/isam-text.md lists the values read.

#include <map>
#include <string>

#include "dao/ConnectText.h"
#include "dao/isam/text/TextSpec.h"

namespace dao::isam {

// The connect text's defaults for every file: HDR=Yes|No, FMT=Delimited|Delimited(x)|
// TabDelimited|CSVDelimited|FixedLength, CharacterSet=ANSI|OEM|UNICODE|<code page>.
// `pairs` are the connect text's NAME=value pairs. Raises 3274 for a value it cannot read.
TextSpec DefaultTextSpec(const ConnectText& connect);

// The sections of schema.ini by file name in upper case, each over `defaults`. Raises 3274 naming
// `iniPath` and the line for a value that is not one of the forms above (an unknown Format or
// type, a column definition without a type, a fixed-length column without a width).
std::map<std::string, TextSpec> ReadSchemaIni(const std::string& content, const TextSpec& defaults,
                                              const std::string& iniPath);

}  // namespace dao::isam
