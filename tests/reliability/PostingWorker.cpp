// The crash run's child: appends records with Tag first .. last through the table, one post each.
// "begin <tag>" goes to the parent before the post starts and "posted <tag>" once Post returned,
// so after a kill the parent knows which records must be stored and which one may be.

#include "Workers.h"

#include "WorkerSession.h"
#include "platform/db/Field.h"

namespace reliability {

int RunPostingWorker(const std::string& databasePath, int32_t first, int32_t last) {
  WorkerSession session(databasePath);
  TZedaTable& table = session.Table();
  for (int32_t tag = first; tag <= last; ++tag) {
    Report("begin " + std::to_string(tag));
    table.Append();
    table.FieldByName("Tag").SetAsInteger(tag);
    table.FieldByName("Hits").SetAsInteger(tag);
    table.FieldByName("Twice").SetAsInteger(TwiceOf(tag));
    table.FieldByName("Label").SetAsString(LabelOf(tag));
    table.Post();
    Report("posted " + std::to_string(tag));
  }
  return 0;
}

}  // namespace reliability
