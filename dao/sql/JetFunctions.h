#pragma once
// The tables of Jet functions that RegisterJetFunctions puts on a connection, one per file.

#include <sqlite3.h>

#include <span>
#include <string>

#include "dao/sql/FunctionValues.h"

namespace jetsql {

std::span<const ScalarEntry> TextFunctions();
std::span<const ScalarEntry> NumberFunctions();
std::span<const ScalarEntry> DateFunctions();
std::span<const ScalarEntry> FormatFunctions();
int RegisterAggregates(sqlite3* db);

// Jet's general date text: the date alone at midnight, the time alone on day 0.
std::string GeneralDateText(TDateTime value);

}  // namespace jetsql
