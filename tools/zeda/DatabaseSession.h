#pragma once
// One database opened the way a program using the components opens it: a TZedaDatabase with its
// own engine and workspace, connected without a login prompt. The target is a file path (the
// engine recognises the format by content), a path with its database password "FILE;PWD=...",
// an ODBC connect text "ODBC;DSN=...;UID=...;PWD=...", or an ISAM connect text
// "Text;DATABASE=folder", "Excel 8.0;DATABASE=book.xlsx" (IsamTarget.h).

#include <memory>
#include <string>

#include "components/database/ZedaDataBase.h"
#include "platform/rtl/Variant.h"

namespace zedatool {

enum class OpenMode { ReadOnly, ReadWrite };

// How messages name a target: a path without its ";PWD=...", an ODBC text by its DSN only, so
// that no password given on the command line is ever printed.
std::string TargetDisplayName(const std::string& target);

// The password of every database this run opens or creates, read from the first line of `path`
// (without its line end) so that it never shows in the process list: a native database's
// password, or the PWD of an ODBC connect text; it takes the place of a PWD the target gives.
// Raises ToolError naming the file, never its content, when the file cannot be read, its first
// line is longer than 4096 bytes, or it holds a ';' (which would end the password early in the
// connect text the engine reads it from).
void UsePasswordFile(const std::string& path);

// The database password for `target`: the password file's, else the target's ";PWD=...".
std::string DatabasePassword(const std::string& target);
// The file a native target names, without its ";PWD=...".
std::string TargetFile(const std::string& target);

// COM initialised on this thread, the engine and the components registered; once a process.
void PrepareEngine();

class DatabaseSession {
public:
  // Raises the engine's error when the database cannot be opened.
  DatabaseSession(const std::string& target, OpenMode mode);
  ~DatabaseSession();  // disconnects; a failure there is not reported
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  const Variant& Database() const { return component_->DatabaseObject(); }

private:
  std::unique_ptr<TZedaDatabase> component_;
};

}  // namespace zedatool
