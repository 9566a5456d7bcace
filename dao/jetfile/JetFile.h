#pragma once
// Real Jet and ACE files (.mdb, .accdb, recognised by their header, not their name).
//
// Opening one gives a native store that mirrors it read-only: the table definitions are copied
// into a private temporary SQLite database at once, a table's records the first time the engine
// asks for that table, so the same SQL, recordset, sort, filter, find and seek code serves it and
// the first record of a large table shows without reading the others. Every change is refused
// with DAO's read-only error. docs/jet-files.md describes the design and its memory cost.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dao/store/NativeStore.h"

namespace dao::jetfile {

// True when the file at `path` (either separator) has a Jet or ACE header.
bool IsJetFile(const std::string& path);

// Opens the Jet or ACE file at `path`. The records of a Jet 4 file take changes (written to the
// file, JetForeignTable's EnableWriting; a table that cannot be written refuses them with 3027 and
// its reason) unless `readOnly`, or the file or its folder (where the rollback journal goes) is not
// writable; its design never does (3027, saying so). Jet 3 and ACE files open read-only. `engineVersion` is the engine's Version: the
// 3.5 engine ("3.5...") reads only Jet 3 files and gives 3343 for Jet 4 and ACE files, as it does
// for a damaged file, with a sentence after DAO's text naming the 3.6 engine that opens them.
// A Jet 3 or Jet 4 file with a database password opens only with `password` (the connect text's
// PWD): another gives 3031, whose text never holds either password.
std::unique_ptr<store::NativeStore> OpenJetFile(const std::string& path, const std::string& engineVersion,
                                                const std::string& password = {}, bool readOnly = false);

struct CopyReport {
  int tables = 0;
  int64_t records = 0;
  int queries = 0;
  int relations = 0;
  std::vector<std::string> notCopied;  // one line for each column, index, table or query left out
};

// Copies a Jet or ACE file into a new native database at `destination` (3204 when it exists):
// tables with their fields, indexes and records, the saved queries whose SQL can be rebuilt, and
// the relations between the tables it copies (enforced where the file enforces them). A protected
// source needs its `password`, as OpenJetFile does.
CopyReport CopyJetFile(const std::string& source, const std::string& destination, const std::string& password = {});

}  // namespace dao::jetfile
