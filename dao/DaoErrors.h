#pragma once
// DAO's errors: numbers, their descriptions (with '|' standing for the inserted text, as DAO
// writes them), and the engine's record of the last failure, which the Errors collection shows.
//
// Every failure of an engine object is raised as an EOleException carrying the number, the source
// object ("DAO.Workspace", ...) and the description, after the engine's error log was set to it.

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace dao {

namespace err {
constexpr int InvalidArgument = 3001;
constexpr int InvalidName = 3125;
constexpr int InvalidFieldType = 3259;
constexpr int NoFieldDefined = 3264;
constexpr int FieldInIndex = 3280;
constexpr int UsedInRelationship = 3281;
constexpr int FieldInRelationship = 3303;
constexpr int RelationWithoutFields = 3366;
constexpr int RelationMismatch = 3368;
constexpr int NoUniqueIndex = 3372;
constexpr int TooManyTransactions = 3003;
constexpr int ObjectExists = 3012;
constexpr int TableExists = 3010;
constexpr int NoCurrentIndex = 3019;
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int NullInIndex = 3058;
constexpr int FileNotFound = 3024;
constexpr int DiskFull = 3026;
constexpr int ReadOnlyObject = 3027;
constexpr int WorkgroupMissing = 3028;
constexpr int BadAccount = 3029;
constexpr int BadDatabasePassword = 3031;
constexpr int NoPermission = 3033;
constexpr int NoTransaction = 3034;
constexpr int DiskError = 3043;
constexpr int NotValidPath = 3044;
constexpr int FileInUse = 3045;
constexpr int CannotOpenFile = 3051;
constexpr int TooFewParameters = 3061;
constexpr int QuerySyntax = 3075;
constexpr int NoSuchTableOrQuery = 3078;
constexpr int InvalidBookmark = 3159;
constexpr int FieldTooSmall = 3163;
constexpr int FieldNotUpdatable = 3164;
constexpr int RecordDeleted = 3167;
constexpr int NoInstallableIsam = 3170;
constexpr int DefinedTwice = 3191;
constexpr int WriteConflict = 3197;
constexpr int RelatedRecordsExist = 3200;
constexpr int RelatedRecordRequired = 3201;
constexpr int DatabaseExists = 3204;
constexpr int TableInUse = 3211;
constexpr int InvalidOperation = 3219;
constexpr int NotSupported = 3251;
constexpr int Locked = 3260;
constexpr int ItemNotFound = 3265;
constexpr int PropertyNotFound = 3270;
constexpr int NotExpectedFormat = 3274;
constexpr int LinkedDefinition = 3611;
constexpr int IsamCannotUpdate = 3616;
constexpr int IsamCannotDelete = 3617;
constexpr int PrimaryKeyExists = 3283;
constexpr int IndexExists = 3284;
constexpr int ZeroLengthNotAllowed = 3315;
constexpr int RequiredField = 3314;
constexpr int UnrecognizedFormat = 3343;
constexpr int NumericOverflow = 3349;
constexpr int AlreadyInCollection = 3367;
constexpr int TableMissing = 3376;
constexpr int ObjectInvalid = 3420;
constexpr int NotAnIndex = 3800;
constexpr int ConversionError = 3421;
constexpr int OdbcCallFailed = 3146;
constexpr int OdbcConnectFailed = 3151;
}  // namespace err

// The description of an error number with the '|' placeholders filled in order.
std::string DaoErrorText(int number, std::initializer_list<std::string> inserts = {});

struct ErrorRecord {
  int number = 0;
  std::string source;
  std::string description;
  std::string helpFile;
  int helpContext = 0;
};

// The errors of the last failure, shared by an engine and every object it made.
class ErrorLog {
public:
  void Set(std::vector<ErrorRecord> records);
  std::vector<ErrorRecord> Records() const;

  // Records one error and raises it as an EOleException.
  [[noreturn]] void Raise(int number, const std::string& source, std::initializer_list<std::string> inserts = {});
  // Records and re-raises an error whose description is already made.
  [[noreturn]] void RaiseText(int number, const std::string& source, const std::string& description);

private:
  mutable std::mutex mutex_;
  std::vector<ErrorRecord> records_;
};

}  // namespace dao
