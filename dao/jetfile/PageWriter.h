#pragma once
// Changes to the pages of a Jet or ACE file, made inside a transaction and written at its commit.
//
// Between Begin and Commit every changed or added page is held in memory and read in place of the
// file's (JetPages::Attach), so the readers of the page layer see the transaction's own changes
// and the file is not touched. Commit writes them in the order RollbackJournal.h describes, under
// an exclusive lock of the file (flock), so the file holds either every page of the transaction or
// none of them, also when the process is killed at any moment. Rollback forgets them. The file
// stays open for writing from the first commit until the writer goes, which removes the empty
// journal its commits leave.
//
// Two processes: a page is changed from what this process read; Commit checks under the lock that
// each page it overwrites is still what was read when it was first changed, and raises 3197 (data
// changed by another user) otherwise, writing nothing. So no process overwrites another's commit
// unseen.
//
// Savepoints nest as store::ForeignTable's do; several tables of one file share one writer and
// each passes on the engine's calls, so a call the writer has already had at that level changes
// nothing (the first comes at the moment the savepoint opens).
//
// Not for use by two threads at once.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"

namespace dao::jetfile {

class PageWriter : public PendingPages {
public:
  // Attaches itself to `pages`, which must outlive it.
  PageWriter(JetPages& pages, std::string nativePath);
  ~PageWriter() override;
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  const JetPages& Pages() const { return pages_; }
  bool InTransaction() const { return inTransaction_; }

  // Starts a transaction, unless one is under way. The pages are read afresh from the file.
  void Begin();
  // Writes the transaction's pages (nothing when none changed) and ends it. On a failure (3043
  // disk error, 3197 changed by another process) nothing of it is in the file and it is over.
  void Commit();
  // Forgets the transaction's changes and ends it.
  void Rollback();
  void Savepoint(int level);
  void Release(int level);
  void RollbackTo(int level);

  // Page `number` (inside the file or added by the transaction) becomes `bytes` (decoded, of the
  // page size). Only inside a transaction.
  void Put(uint32_t number, PageBytes bytes);
  // Adds a page at the end of the file and returns its number. Only inside a transaction.
  uint32_t Append(PageBytes bytes);

  // The transaction's pages as they are now, and going back to them: a change that fails halfway
  // (a refused index entry after its row was placed) leaves nothing of itself.
  class Mark {
    friend class PageWriter;
    std::map<uint32_t, Page> pages;
    uint32_t pageCount = 0;
  };
  Mark Marked() const;
  void BackTo(const Mark& mark);

  Page Find(uint32_t number) const override;
  uint32_t PageCount() const override { return current_.pageCount; }

private:
  struct State {
    std::map<uint32_t, Page> pages;
    uint32_t pageCount = 0;
  };
  void requireTransaction() const;
  void writeTransaction(int fd);
  int file();  // the file opened for writing, on first use
  void end();

  JetPages& pages_;
  std::string nativePath_;
  int fd_ = -1;  // the file opened for writing (never through a link), from the first commit on
  bool inTransaction_ = false;
  State current_;
  std::vector<std::optional<State>> savepoints_;
  std::map<uint32_t, PageBytes> readBefore_;  // each changed page of the file as first read
};

}  // namespace dao::jetfile
