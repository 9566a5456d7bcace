// A soak worker: for a bounded time, edits, inserts and deletes records of Items through the
// table, sharing them with the other workers. Each record that reached the database is reported
// to the parent ("edited <tag>", "inserted <tag>", "deleted <tag>"). What the table raised is
// reported as "refused <step> <DAO number>", "refused <step> not-found" when the record to move to
// had gone, and anything else as "failed <step> <message>".
//
// An edit adds one to Hits as the table's fields show it after Edit, as a program would. Edit
// reads the record again, so the value counted from is the one the post is checked against; a
// table that kept the values of its last fetch would lose increments here without a post error.

#include <chrono>
#include <random>
#include <thread>

#include "Workers.h"

#include "WorkerSession.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace reliability {

namespace {

// Enough records in play that moves spread, few enough that workers keep meeting on the same ones.
constexpr int kTargetRecordCount = 12;

enum class Action { Edit, Insert, Delete };

const char* NameOf(Action action) {
  static const char* const names[] = {"edit", "insert", "delete"};
  return names[static_cast<int>(action)];
}

class EditingWorker {
public:
  EditingWorker(TZedaTable& table, uint32_t seed, int32_t workerNumber)
      : table_(table), random_(seed), nextTag_(kInsertedTagBase + workerNumber * 100000) {}

  void RunOnce() {
    Action action = Action::Edit;
    if (!attempt("count", [&] { action = chooseAction(); })) return;
    if (action != Action::Insert && !attempt("move", [&] { moveToRandomRecord(); })) return;
    // The records the database started with stay, so that workers keep meeting on them.
    if (action == Action::Delete && table_.FieldByName("Tag").AsInteger() < kInsertedTagBase) action = Action::Edit;
    attempt(NameOf(action), [&] { perform(action); });
  }

private:
  // Runs one step of an action; reports and swallows what the table raised.
  template <typename Step>
  bool attempt(const std::string& name, Step step) {
    try {
      step();
      return true;
    } catch (const Exception& error) {
      BackToBrowsing(table_);
      const int number = DaoNumberOf(error);
      if (number) Report("refused " + name + " " + std::to_string(number));
      else if (error.Message().ends_with(dberrors::kRecordNotFound)) Report("refused " + name + " not-found");
      else Report("failed " + name + " " + FailureText(error));
      return false;
    }
  }

  Action chooseAction() {
    const int count = table_.RecordCount();
    const int roll = static_cast<int>(random_() % 100);
    if (count == 0) return Action::Insert;
    if (roll < 55) return Action::Edit;
    return count < kTargetRecordCount ? Action::Insert : Action::Delete;
  }

  void perform(Action action) {
    switch (action) {
      case Action::Insert: return insert();
      case Action::Delete: return remove();
      case Action::Edit: return edit();
    }
  }

  void moveToRandomRecord() {
    const int count = table_.RecordCount();
    table_.SetRecNo(1 + static_cast<int>(random_() % static_cast<uint32_t>(count)));
  }

  // The record is looked at for a moment before it is edited, so that others' posts land between
  // its fetch and the Edit as well as between the Edit and the Post.
  void edit() {
    pause();
    table_.Edit();
    const int32_t tag = table_.FieldByName("Tag").AsInteger();
    const int32_t hits = table_.FieldByName("Hits").AsInteger() + 1;
    table_.FieldByName("Hits").SetAsInteger(hits);
    table_.FieldByName("Twice").SetAsInteger(TwiceOf(hits));
    table_.FieldByName("Label").SetAsString(LabelOf(hits));
    pause();
    table_.Post();
    Report("edited " + std::to_string(tag));
  }

  void insert() {
    const int32_t tag = nextTag_++;
    table_.Append();
    table_.FieldByName("Tag").SetAsInteger(tag);
    table_.FieldByName("Hits").SetAsInteger(0);
    table_.FieldByName("Twice").SetAsInteger(TwiceOf(0));
    table_.FieldByName("Label").SetAsString(LabelOf(0));
    table_.Post();
    Report("inserted " + std::to_string(tag));
  }

  void remove() {
    const int32_t tag = table_.FieldByName("Tag").AsInteger();
    table_.Delete();
    Report("deleted " + std::to_string(tag));
  }

  // A short, random wait, so that other workers' posts land before and inside an edit.
  void pause() { std::this_thread::sleep_for(std::chrono::microseconds(random_() % 3000)); }

  TZedaTable& table_;
  std::mt19937 random_;
  int32_t nextTag_;
};

}  // namespace

int RunEditingWorker(const std::string& databasePath, int seconds, uint32_t seed, int32_t workerNumber) {
  WorkerSession session(databasePath);
  EditingWorker worker(session.Table(), seed, workerNumber);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) worker.RunOnce();
  return 0;
}

}  // namespace reliability
