#pragma once
// How the native store reads a database file that is opened read-only, so that reading it neither
// changes nor adds a file, and never reads a state that a writer is in the middle of making.
//
// The files are in WAL mode, and the file header makes every SQLite connection use the log. A
// reader then needs the wal-index (the "-shm" file) that the writers share: SQLite makes the
// "-wal" and "-shm" files when they are missing, and only a connection that may write removes them
// when the last connection closes. So:
//
// - a file and folder this process may write are read through a connection that could write but
//   refuses to (PRAGMA query_only): it shares a writer's files, and the last connection to close
//   removes them, as SQLite always does for writers;
// - where this process may not write, a log that is there belongs to a writer (live, or gone
//   without cleaning up): it is read read-only beside it, through the writer's "-shm", and nothing
//   is added;
// - without a log, a file that nobody but root can change (a read-only mount, an immutable file or
//   folder, a file or folder that no permission bit lets another user write, so that no writer
//   can make its log) is read as immutable: no locks, no "-wal", no "-shm";
// - anything else (a log without its "-shm", or a file that another user may write while this
//   process could not share the writer's "-shm") is refused: reading it would leave files behind
//   or could read a half-written state.
//
// Permission bits bind every writer but root; a writer that reaches the file through another,
// writable mount of the same folder is not seen either.

#include <string>

namespace dao::store {

enum class ReadAccess {
  Shared,        // a read-write connection with query_only: removes the log at the last close
  BesideWriter,  // SQLITE_OPEN_READONLY with the "-wal" and "-shm" that are there
  Unchanging,    // immutable=1: a file nobody can change while it is read
  Refused,       // no safe way to read it without leaving files behind
};

// The way to read the file at `nativePath` (a path of this system, not a Windows-style one).
ReadAccess ChooseReadAccess(const std::string& nativePath);

// Whether this process may write the file (or add to the folder) at `nativePath`.
bool MayWrite(const std::string& nativePath);

}  // namespace dao::store
