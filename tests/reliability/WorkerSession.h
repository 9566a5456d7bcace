#pragma once
// What every worker process shares: the engine and the table components registered, a
// connected database component, a table on Items, and the line protocol to the parent.

#include <memory>
#include <string>

#include "components/database/ZedaDataBase.h"
#include "components/table/ZedaTable.h"
#include "ItemsTable.h"

namespace reliability {

class WorkerSession {
public:
  explicit WorkerSession(const std::string& databasePath);
  ~WorkerSession();

  TZedaTable& Table() { return *table_; }

private:
  std::unique_ptr<TZedaDatabase> database_;
  std::unique_ptr<TZedaTable> table_;
};

// Writes one line to the parent on standard output with a single write(2), so that a line the
// worker finished is in the pipe even when the worker is killed right after.
void Report(const std::string& line);

// The DAO error number of an exception the table raised; 0 when it carries none. The table
// passes "record deleted" on as an EDatabaseError with DAO's text when it finds the record gone
// while it puts DAO's cursor back on its current record; that counts as 3167 too.
int DaoNumberOf(const std::exception& error);

// The exception's class and message, for a failure report.
std::string FailureText(const std::exception& error);

// Puts the table back into browsing after a failed post or edit, whatever state it was left in.
void BackToBrowsing(TZedaTable& table);

}  // namespace reliability
