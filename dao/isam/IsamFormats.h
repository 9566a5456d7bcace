#pragma once
// The ISAM formats this engine opens: the one place a format is named. Workspace::OpenDatabase
// finds the format of a connect text's type here ("Text;HDR=Yes" is the format "Text"); the
// registry's "ISAM Formats" keys, which the database component's DatabaseTypes lists, are written
// from the same table, so DatabaseTypes names exactly the formats that open.
//
// A format's opener reads the source (a folder or a file) and hands back its tables, each with
// its DAO definition and the reader that serves its rows (store::ForeignTable); ForeignStore.h
// serves them to the engine as a store.

#include <memory>
#include <string>
#include <vector>

#include "dao/ConnectText.h"
#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam {

// What OpenDatabase was given for an ISAM source.
struct IsamRequest {
  std::string path;  // the database name: a folder or a file, either separator
  ConnectText connect;
  bool exclusive = false;
  bool readOnly = false;
};

struct IsamTable {
  store::TableDef definition;
  std::unique_ptr<store::ForeignTable> rows;
};

// The tables of one source, and whether any of them takes changes (a read-only source refuses
// every change with 3027 before a reader is asked).
struct IsamSource {
  std::vector<IsamTable> tables;
  bool writable = false;
};

// Raises DAO's error for a source it cannot open (3024 missing, 3044 not a folder, 3274 a file
// not in the expected format), naming the file.
using IsamOpener = IsamSource (*)(const IsamRequest& request);

enum class SourceKind {
  Folder,  // the database is a folder, each file of the format in it a table
  File,    // the database is one file that holds the tables
};

struct IsamFormat {
  const char* name;        // the connect type, as the registry lists it
  const char* engine;      // the family the registry's "Engine" value names
  SourceKind kind;
  const char* fileKinds;   // the files it reads, as a dialog filter pattern: "*.txt;*.csv"
  bool inJet35;            // listed for the 3.5 engine too, not only for 4.0
  IsamOpener open;
};

// Every format, in the order the registry lists them.
const std::vector<IsamFormat>& IsamFormats();
// The format of a connect type, compared without regard to case; nullptr when none (3170).
const IsamFormat* FindIsamFormat(const std::string& connectType);

}  // namespace dao::isam
