/*
 * Fixed texts for refusing property changes while connected, for failed connects and for a
 * cancelled login. On a connect, SetConnected checks the required properties first, then
 * credentials are taken and the engine is built, and last the open routine for the database type
 * runs; each stage has its own texts here. They are plain constants, except that the two
 * smart-open sentences are fragments which openAccess completes with a path.
 */
#pragma once
// The database component's message texts, exactly as users and programs have always seen them
// (typing errors included: programs compare them).

namespace dbmsg {

// Writers refused while connected.
inline constexpr const char* kSetDatabase =
    "TZedaDatabase.F_Set_Database: Cannot set Database while Database is connected!";
inline constexpr const char* kSetSystemDatabase =
    "TZedaDatabase.F_Set_SystemDatabase: Cannot set SystemDatabase while Database is connected!";
inline constexpr const char* kSetVersion =
    "TZedaDatabase.F_Set_DaoVersion: Cannot set Dao Version while Database is connected!";
inline constexpr const char* kSetWorkspace =
    "TZedaDatabase.F_Set_Workspace: Cannot set Workspace while Database is connected!";
inline constexpr const char* kSetDatabaseType =
    "TZedaDatabase.F_Set_DatabaseType: Cannot set Database Type while Database is connected!";
inline constexpr const char* kSetEngineType =
    "TZedaDatabase.F_Set_EngineType: Cannot set EngineType Type while Database is connected!";
inline constexpr const char* kSetPrivateEngine =
    "TZedaDatabase.F_Set_EngineType: Cannot set PrivateEngine Type while Database is connected!";
inline constexpr const char* kSetReadOnly =
    "TZedaDatabase.F_Set_ReadOnly: Cannot change mode while Database is connected!";
inline constexpr const char* kSetExclusive =
    "TZedaDatabase.F_Set_Exclusive: Cannot change Exclusive mode while Database is connected!";
inline constexpr const char* kSetLoginPrompt =
    "TZedaDatabase.F_Set_LoginPrompt: Cannot change LoginPrompt while Database is connected!";
inline constexpr const char* kSetUserName =
    "TZedaDatabase.F_Set_UserName: Cannot change User Name while Database is connected!";
inline constexpr const char* kSetPassword =
    "TZedaDatabase.F_Set_Password: Cannot change Password while Database is connected!";
inline constexpr const char* kSetDatabasePassword =
    "TZedaDatabase.F_Set_DatabasePassword: Cannot change Database Password while Database is connected!";
inline constexpr const char* kSetTrackTransactions =
    "Cannot set TrackTransactions property when Database is connected!";

// Engine and connection failures.
inline constexpr const char* kOleInit = "Unable to init OLE objects!";
inline constexpr const char* kNoDao = "Cannot find DAO on your system!";
inline constexpr const char* kEngineMissing = "You does not have Microsoft DAO installed ot it is an OLD Version!";
// Tested before the database type, so a component with both properties empty reports this one. It
// is thrown before OnBeforeConnect runs or any login is asked.
inline constexpr const char* kNoDatabase = "TZedaDatabase.F_Set_Active: Database property is not defined!";
inline constexpr const char* kNoDatabaseType = "TZedaDatabase.F_Set_Active: DatabaseType property is not defined!";
// Thrown only after the smart open has run, so Database may already hold the path found beside the
// program.
inline constexpr const char* kAccessNeedsJet =
    "TZedaDatabase.F_Set_Active: ODBC direct workspaces\r\nare NOT supported for MS Access Databases!";
// Covers every database type other than Access and ODBC, since openDatabase sends all the rest to
// openIsam.
inline constexpr const char* kIsamNeedsJet = "TZedaDatabase.F_Set_Active: ODBC direct workspaces NOT supported!";

// Sentences after DAO's 3024 when the smart open looked for the file in vain: the path it looked
// for, then "'.", follows.
inline constexpr const char* kAlsoLookedBesideProgram = "Also looked for it beside the program, as '";
inline constexpr const char* kAlsoLookedInCurrentFolder = "Also looked for it in the current folder, as '";

// Login.
inline constexpr const char* kLoginCancelled =
    "If You not enter Username and Password You may not gain access to your data!";

}  // namespace dbmsg
