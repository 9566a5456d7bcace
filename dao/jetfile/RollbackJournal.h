#pragma once
// The rollback journal of a Jet or ACE file being changed: the pages a transaction overwrites, as
// they were before it, kept in a file beside the database (PATH + "-rollback") while the
// transaction's pages are written.
//
// The order of a commit (PageWriter.h) is: the journal is written whole and synced (and its folder
// with it when it is new), then the database's pages are written and synced, then the journal is
// cut to nothing and synced. That is the moment the transaction is done; the empty journal stays
// for the writer's next commit and is removed when the writer closes. So a journal with bytes in it
// found when the file is next opened means the writer stopped part-way:
//  - a whole journal (its header and every record with a matching checksum) may have been followed
//    by some of the new pages: its pages go back where they came from and the file is cut to its
//    size before the transaction, which is the file as it was;
//  - a journal cut short (or empty) was never synced whole, so no page of the database had been
//    written yet: it is simply removed.
// Neither the journal nor the database is ever opened through a symbolic link.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"

namespace dao::jetfile {

// A page of the file as it was before the transaction, in the bytes the file holds (encoded, where
// the file encodes its pages).
struct JournalPage {
  uint32_t number = 0;
  PageBytes bytes;
};

std::string JournalPathOf(const std::string& nativePath);

// Writes the journal of a transaction of a file of `pageCount` pages of `pageSize` bytes and syncs
// it (and its folder, when it makes the journal). Raises 3043 (disk error) when it cannot, and when
// a journal with bytes in it is already there (a writer's that stopped part-way, which the next
// open applies); the database is untouched then.
void WriteJournal(const std::string& nativePath, const std::string& displayPath, uint32_t pageSize, uint32_t pageCount,
                  const std::vector<JournalPage>& pages);

// Cuts the journal to nothing and syncs it: the transaction is done. Raises 3043 when it cannot.
void EndJournal(const std::string& nativePath, const std::string& displayPath);
// Removes the journal and syncs its folder. Raises 3043 when it cannot.
void RemoveJournal(const std::string& nativePath, const std::string& displayPath);
// Removes the journal when it is there and empty (the caller holds the file's lock).
void RemoveEmptyJournal(const std::string& nativePath);

// Applies a journal left beside the file by a writer that stopped (above) to the file, then removes
// it. True when the file was restored from a whole journal, false when there was none or it was cut
// short. Raises 3043 naming the file when a journal is there but the file cannot be restored (it is
// read-only, the journal or the file is a link), and leaves the journal where it is then.
bool RecoverFromJournal(const std::string& nativePath, const std::string& displayPath);

}  // namespace dao::jetfile
