/*
 * Turns error numbers into DAO descriptions and raises them as exceptions that the shared error
 * log remembers. A number is looked up in a local table first and then in the texts of the SQL
 * layer, and the inserts fill the placeholders of a local text. Raising goes from Raise through
 * DaoErrorText to RaiseText, which stores the record before it throws, so whoever catches the
 * exception finds the log already set. The log's mutex guards just the record list.
 */
#include "dao/DaoErrors.h"

#include <map>

#include "dao/sql/DaoErrors.h"

namespace dao {

namespace {

// The table is built on the first call, which C++ makes thread-safe, and is constant afterwards,
// so lookups need no lock. The order of the rows does not matter because the map sorts by number,
// but each number must appear once: of two rows with the same key the map keeps one. A '|' in a
// text is a placeholder, so it cannot be used as an ordinary character here.
const std::map<int, const char*>& descriptions() {
  static const std::map<int, const char*> table = {
      {3001, "Invalid argument."},
      {3003, "Could not start transaction; too many transactions already nested."},
      {3010, "Table '|' already exists."},
      {3012, "Object '|' already exists."},
      {3019, "Operation invalid without a current index."},
      {3020, "Update or CancelUpdate without AddNew or Edit."},
      {3021, "No current record."},
      {3022, "The changes you requested to the table were not successful because they would create duplicate "
             "values in the index, primary key, or relationship. Change the data in the field or fields that "
             "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
             "try again."},
      {3024, "Could not find file '|'."},
      {3027, "Cannot update. Database or object is read-only."},
      {3028, "Cannot start your application. The workgroup information file is missing or opened exclusively "
             "by another user."},
      {3029, "Not a valid account name or password."},
      {3031, "Not a valid password."},
      {3033, "You do not have the necessary permissions to use the '|' object. Have your system administrator "
             "or the person who created this object establish the appropriate permissions for you."},
      {3034, "You tried to commit or rollback a transaction without first beginning a transaction."},
      {3044, "'|' isn't a valid path. Make sure that the path name is spelled correctly and that you are "
             "connected to the server on which the file resides."},
      {3045, "Could not use '|'; file already in use."},
      {3051, "The Microsoft Jet database engine cannot open the file '|'. It is already opened exclusively by "
             "another user, or you need permission to view its data."},
      {3061, "Too few parameters. Expected |."},
      {3065, "Cannot execute a select query."},
      {3075, "Syntax error (missing operator) in query expression '|'."},
      {3078, "The Microsoft Jet database engine cannot find the input table or query '|'. Make sure it exists "
             "and that its name is spelled correctly."},
      {3125, "'|' isn't a valid name. Make sure that it doesn't include invalid characters or punctuation "
             "and that it isn't too long."},
      {3146, "ODBC--call failed."},
      {3151, "ODBC--connection to '|' failed."},
      {3159, "Not a valid bookmark."},
      {3163, "The field is too small to accept the amount of data you attempted to add. Try inserting or "
             "pasting less data."},
      {3164, "Field cannot be updated."},
      {3167, "Record is deleted."},
      {3170, "Could not find installable ISAM."},
      {3191, "Cannot define field more than once."},
      {3197, "The Microsoft Jet database engine stopped the process because you and another user are "
             "attempting to change the same data at the same time."},
      {3200, "The record cannot be deleted or changed because table '|' includes related records."},
      {3201, "You cannot add or change a record because a related record is required in table '|'."},
      {3204, "Database already exists."},
      {3211, "The database engine could not lock table '|' because it is already in use by another person or "
             "process."},
      {3219, "Invalid operation."},
      {3259, "Invalid field data type."},
      {3264, "No field defined--cannot append TableDef or Index."},
      {3260, "Could not update; currently locked by another session on this machine."},
      {3280, "Cannot delete a field that is part of an index or is needed by the system."},
      {3281, "Cannot delete this index or table. It is either the current index or is used in a relationship."},
      {3283, "Primary key already exists."},
      {3303, "Cannot delete this field. It's part of one or more relationships."},
      {3366, "Cannot append a relation with no fields defined."},
      {3368, "Relationship must be on the same number of fields with the same data types."},
      {3372, "No unique index found for the referenced field of the primary table."},
      {3284, "Index already exists."},
      {3058, "Index or primary key cannot contain a Null value."},
      {3314, "The field '|' cannot contain a Null value because the Required property for this field is set "
             "to True. Enter a value in this field."},
      {3315, "Field '|' cannot be a zero-length string."},
      {3343, "Unrecognized database format '|'."},
      {3367, "Cannot append. An object with that name already exists in the collection."},
      {3376, "Table '|' does not exist."},
      {3270, "Property not found."},
      {3274, "External table isn't in the expected format."},
      {3611, "Cannot execute data definition statements on linked data sources."},
      {3616, "Updating data in a linked table is not supported by this ISAM."},
      {3617, "Deleting data in a linked table is not supported by this ISAM."},
      {3420, "Object invalid or no longer set."},
      {3800, "'|' is not an index in this table."},
  };
  return table;
}

}  // namespace

// Inserts are matched to placeholders by position: 3010 with the insert Orders gives "Table
// 'Orders' already exists." A placeholder without an insert becomes empty, and surplus inserts are
// ignored, so neither case fails.
std::string DaoErrorText(int number, std::initializer_list<std::string> inserts) {
  auto it = descriptions().find(number);
  if (it == descriptions().end()) {
    // The fixed texts the Jet SQL layer keeps serve the engine too.
    std::string fixed = jetsql::DaoErrorText(number);
    // Texts from the SQL layer are returned as they are, without applying the inserts. If that
    // layer answers an empty string too, the number itself goes into a generic text, so the result
    // is never empty.
    return fixed.empty() ? "Reserved error (" + std::to_string(number) + "); there is no message for this error." : fixed;
  }
  std::string pattern = it->second;
  std::vector<std::string> values(inserts);
  std::string out;
  size_t next = 0;
  for (char c : pattern) {
    // The loop walks the pattern and not the output, so a '|' inside an inserted name is copied
    // literally and does not use up the next insert.
    if (c == '|') out += next < values.size() ? values[next++] : std::string();
    else out += c;
  }
  return out;
}

// Replaces the whole list, since the log describes one failure and not a history. Taking the
// vector by value lets the copy happen before the lock is held; under the lock it is just moved.
void ErrorLog::Set(std::vector<ErrorRecord> records) {
  std::lock_guard lock(mutex_);
  records_ = std::move(records);
}

// Returns a copy, so the caller can read it without the lock while another thread sets new
// records.
std::vector<ErrorRecord> ErrorLog::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void ErrorLog::Raise(int number, const std::string& source, std::initializer_list<std::string> inserts) {
  RaiseText(number, source, DaoErrorText(number, inserts));
}

// The description is used literally, with no placeholder handling, which suits texts that are
// already complete. For 3021 the help context becomes 5003021.
void ErrorLog::RaiseText(int number, const std::string& source, const std::string& description) {
  // DAO points at the Jet help file; the context is the error number in its topic range.
  ErrorRecord record{number, source, description, "jeterr40.chm", 5000000 + number};
  // The lock is taken and released inside Set, so it is not held while the exception travels. The
  // log and the exception must carry the same number and description: DaoObject::raiseFailure
  // compares them to tell that the failure is already recorded, and otherwise overwrites the log.
  Set({record});
  throw EOleException(record.number, record.source, record.description, record.helpFile, record.helpContext);
}

}  // namespace dao
