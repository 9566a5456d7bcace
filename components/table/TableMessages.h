/*
 * Holds the texts that the table code passes to its exceptions as plain C strings, so that the
 * wording is kept apart from the checks that raise it. The opening code takes its precondition and
 * parameter errors from here, and the search code its key, index and result field errors. Most
 * texts are complete as they stand; a few are completed at the point of use, by appending a name
 * or filling a placeholder. Because the constants are inline, several source files can include
 * them without clashing definitions.
 */
#pragma once
// The table component's own messages, word for word as programs and users know them.

namespace tablemsg {

inline constexpr const char* kOleInit = "Unable to init OLE objects!";
inline constexpr const char* kSetDatabase = "TZedaTable.F_Set_Database: Cannot set Database while Table is Active!";
inline constexpr const char* kSetTableName = "TZedaTable.F_Set_TableName: Cannot set TableName while Table is active!";
inline constexpr const char* kSetTableType = "TZedaTable.F_Set_TableType: Cannot set TableType while Table is active!";
inline constexpr const char* kSetLockType = "TZedaTable.F_Set_LockType: Cannot set LockType while Table is active!";
inline constexpr const char* kSetReadOnly = "TZedaTable.F_Set_ReadOnly: Cannot set ReadOnly while table is Active!";
inline constexpr const char* kSetQueryDefName =
    "TZedaTable.F_Set_QueryDefName: Cannot set QueryDefName while Table is Active!";
inline constexpr const char* kSetIndexName = "TZedaTable.F_Set_IndexName: Indexes can be set only on Standard Tables!";

inline constexpr const char* kMissingDatabase = "TZedaTable.OpenDaoRecordset: Missing Database Property";
// Raised only when all three sources are empty; any one of them is enough to open.
inline constexpr const char* kMissingSource =
    "TZedaTable.OpenDaoRecordset: Missing TableName or QueryDefName, or SQL is empty!";
// Raised only when automatic activation of the database is off; otherwise opening connects the
// database itself.
inline constexpr const char* kNotConnected = "TZedaTable.OpenDaoRecordset: Database is NOT connected";
inline constexpr const char* kDynamicNeedsOdbc =
    "TZedaTable.OpenDaoRecordset: DynamicTables are for ODBC connections only!";
// One text for two failures in passQueryParameters: the entry list runs out before the input
// parameters do, or the engine refuses a value.
inline constexpr const char* kBadParameters =
    "TZedaTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not in valid format!";

inline constexpr const char* kGotoClosed = "TZedaTable.InternalGotoBookmark: Cannot goto Bookmark - Table is not Active";
inline constexpr const char* kInvalidBookmark = "Invalid Bookmark!";
inline constexpr const char* kNoBookmarks = "Bookmarks are not supported!";
// %s is the database component's Database text.
inline constexpr const char* kNeedsRepair = "Database %s needs to be repaired and compacted!";

inline constexpr const char* kBuildKeySQL = "Unable to build Key SQL!";
inline constexpr const char* kBuildLookupKeySQL = "Unable to build Lookup Key SQL!";
inline constexpr const char* kBuildMasterDetailSQL = "Unable to build Master/Detail SQL Relationship!";
inline constexpr const char* kMasterDetailCount = "The number of Master and Detail fields must be equal!";
// splitKeys compares the two counts after splitting, so two field names with one value, or one
// name with two values, both end here.
inline constexpr const char* kKeyCount = "Number of elements in the KeyValues array must be equal to the number of fields.";
inline constexpr const char* kIndexPropertyEmpty =
    "Index Property is Empty!\r\nYou must set an index before using Locate with StandardTables";
inline constexpr const char* kResultFieldsUndefined = "ResultFields are not defined";
// Ends in a space because LookupValues appends the name it could not find.
inline constexpr const char* kInvalidFieldName = "Invalid field name: ";
inline constexpr const char* kCircularLinks = "Circular links not allowed!";

inline constexpr const char* kWriteReadOnly = "Cannot write to ReadOnly table!";

}  // namespace tablemsg
