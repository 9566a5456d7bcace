// TZedaTable: editing. Edited and inserted values stay as text in the record buffer; DAO sees
// Edit when an edit starts, AddNew + the changed values + Update when the record is posted,
// CancelUpdate when an edit is abandoned, and Delete.
//
// DAO's errors of these calls arrive as EOleException carrying DAO's number, description (the
// message) and help context. The post and delete errors are offered to OnPostError and
// OnDeleteError here. An edit error is offered to OnEditError through the framework, as an
// EDatabaseError with DAO's description and help context, because only the framework can leave
// the record unedited when the handler aborts.

#include <cstring>

#include "components/database/DaoApi.h"
#include "components/database/DaoUtils.h"
#include "components/table/ZedaTable.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

namespace {

constexpr int32_t kRecordDeleted = 3167;

bool isDeleted(const EOleException& error) { return error.Number() == kRecordDeleted; }

void cancelDaoUpdate(const Variant& recordset) {
  try {
    Call(recordset, "CancelUpdate");
  } catch (const Exception&) {
  }
}

}  // namespace

// ---- Old values -----------------------------------------------------------------------------------

void TZedaTable::takeOldValues() {
  TRecordBuffer current = StateBuffer();
  if (!current) return;
  dropOldValues();
  oldValuesBuffer_ = NewRecordBuffer();
  copyHeader(Header(current), Header(oldValuesBuffer_));
  SetOldValuesBuffer(oldValuesBuffer_);
}

void TZedaTable::dropOldValues() {
  SetOldValuesBuffer(nullptr);
  if (oldValuesBuffer_) DisposeRecordBuffer(oldValuesBuffer_);
}

// ---- Starting and abandoning --------------------------------------------------------------------------

// DAO's Edit reads the record again, and the post is checked against that copy. The buffer takes
// the same values, so that a value the program computes from the fields includes what others
// committed since the record was fetched.
void TZedaTable::BeginEdit() {
  try {
    Call(recordset_, "Edit");
  } catch (const EOleException& error) {
    if (OnEditError) throw EDatabaseError(error.Description(), error.HelpContext());
    if (isDeleted(error)) RecoverAfterDelete();
    throw;
  }
  TRecordBuffer buffer = StateBuffer();
  if (buffer && FillRecordBuffer(recordset_, buffer)) RunCalculations(buffer);
  takeOldValues();
}

// DAO defaults are shown in the new record but written only when the program changes them; a
// field's default expression is always written.
void TZedaTable::BlankRecordBuffer(TRecordBuffer buffer) {
  takeOldValues();
  TZedaRecordHeader& header = Header(buffer);
  for (size_t i = 0; i < header.values.size(); ++i) {
    TZedaRecordHeader::Value& value = header.values[i];
    value.changed = false;
    TField* field = i < fieldOfDef_.size() ? fieldOfDef_[i] : nullptr;
    std::string expression = field ? field->DefaultExpression() : std::string();
    const int index = static_cast<int>(i);
    if (!expression.empty()) {
      if (expression.size() >= 2 && expression.front() == '\'' && expression.back() == '\'') {
        expression = expression.substr(1, expression.size() - 2);
      }
      if (index < defaultValues_.Count()) defaultValues_.SetStrings(index, expression);
      value.changed = true;
    }
    value.SetText(index < defaultValues_.Count() ? defaultValues_.Strings(index) : std::string());
  }
  header.flag = TBookmarkFlag::bfInserted;
  header.bookmark = 0;
  header.recNo = -1;
}

// A new record has not reached DAO yet, so only an edit needs DAO's CancelUpdate.
void TZedaTable::DiscardEdit() {
  if (State() == TDataSetState::dsEdit) cancelDaoUpdate(recordset_);
  dropOldValues();
}

// ---- Posting ---------------------------------------------------------------------------------------

Variant TZedaTable::daoValueOf(int index, const TZedaRecordHeader::Value& value) {
  TField* field = fieldOfDef_[static_cast<size_t>(index)];
  const std::string& text = TextOf(value, *field);
  if (text.empty()) return Variant::Null();
  switch (field->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return daoutils::TimeStampTextToDate(text);
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
      return TextToBlobValue(static_cast<TBlobField&>(*field),
                             passesEncrypter(*field) ? encrypt(text) : text);
    default:
      return Variant(passesEncrypter(*field) ? encrypt(text) : text);
  }
}

// Only values the program changed, of fields the table may write, reach DAO.
void TZedaTable::writeChangedValues(TRecordBuffer buffer) {
  const auto& values = Header(buffer).values;
  for (size_t i = 0; i < values.size() && i < fieldOfDef_.size(); ++i) {
    if (!values[i].changed || !fieldOfDef_[i] || !FieldUpdatable(static_cast<int>(i))) continue;
    Variant value = daoValueOf(static_cast<int>(i), values[i]);
    // A date text that does not convert leaves the DAO field as it was.
    if (value.IsNull() && !TextOf(values[i], *fieldOfDef_[i]).empty()) continue;
    Put(daoFields()[i], "Value", value);
  }
}

void TZedaTable::WriteRecord() {
  const bool inserting = State() == TDataSetState::dsInsert;
  TRecordBuffer buffer = StateBuffer();
  for (;;) {
    recNoUnknown_ = false;
    try {
      if (inserting) Call(recordset_, "AddNew");
      writeChangedValues(buffer);
      Call(recordset_, "Update");
      break;
    } catch (EOleException& error) {
      if (!offerPostError(error, inserting)) return;
    }
  }
  afterSuccessfulPost(buffer, inserting);
}

// Offers a failed post to OnPostError. True: post again. False: the post was abandoned and the
// table shows the record as it is stored. Otherwise raises.
bool TZedaTable::offerPostError(Exception& error, bool inserting) {
  TDataAction action = TDataAction::daFail;
  if (OnPostError) OnPostError(this, error, action);
  if (action == TDataAction::daRetry) return true;
  NotifyCursorMoved();
  cancelDaoUpdate(recordset_);
  const bool abandon = action == TDataAction::daAbort || !OnPostError;
  if (abandon && !inserting) {
    // The cancel's resync steps off a record another user deleted; the recovery starts from the
    // edited record's place all the same.
    const int32_t editedRecNo = editedRecordNumber();
    Cancel();
    currentRecNo_ = editedRecNo;
    RecoverAfterDelete();
  }
  if (action == TDataAction::daAbort) {
    if (inserting) Cancel();
    return false;
  }
  throw;
}

// The recovery from an abandoned edit reopens near the edited record's number, which an earlier
// post may have left to be computed again; DAO's cursor still stands on the record and knows it.
int32_t TZedaTable::editedRecordNumber() {
  if (!bookmarkable_) return currentRecNo_;
  try {
    const int32_t position = Get(recordset_, "AbsolutePosition").AsInteger();
    return position >= 0 ? position : currentRecNo_;
  } catch (const Exception&) {
    return currentRecNo_;
  }
}

// Leaves the DAO cursor on the posted record and asks for its number to be recomputed.
void TZedaTable::afterSuccessfulPost(TRecordBuffer buffer, bool inserting) {
  TZedaRecordHeader& header = Header(buffer);
  // An ODBC direct recordset has no LastModified and stands on the record it just inserted; its
  // bookmark is taken here, before MoveToEnd leaves that record (past the end a recordset has none).
  const bool odbcDirectInsert = inserting && bookmarkable_ && database_->EngineType() != daoapi::dbUseJet;
  const int32_t insertedBookmark = odbcDirectInsert ? BookmarkValueOf(recordset_) : 0;
  if (inserting) {
    try {
      countStale_ = true;
      ++highestRecNo_;
      ++currentRecNo_;
      if (!bookmarkable_) {
        MoveToEnd();
        header.recNo = currentRecNo_ - 1;
      }
    } catch (const Exception&) {
    }
  }
  MoveToEnd();
  if (bookmarkable_) {
    if (database_->EngineType() == daoapi::dbUseJet || !inserting) {
      // The record just written is DAO's LastModified, also when the recordset still reports
      // itself empty after its first record was added; that bookmark then becomes the pattern of
      // the ones the table hands back, as the first record's does when a recordset opens.
      Variant lastModified = Get(recordset_, "LastModified");
      std::string bytes = lastModified.AsBytes();
      if (!bookmarkTemplate_.IsArray() && bytes.size() >= 4) bookmarkTemplate_ = lastModified;
      header.bookmark = 0;
      if (bytes.size() >= 4) std::memcpy(&header.bookmark, bytes.data(), 4);
    } else {
      header.bookmark = insertedBookmark;
    }
    returnToPostedRecord(header.bookmark);
  }
  dropOldValues();
  recNoUnknown_ = true;
}

// Another user may delete the record between its commit and this move. The post stands all the
// same: the framework's resync after it steps to a neighbour, and the next count or record number
// renews the keyset. The move must not take the general recovery, whose return to the first
// record would post the still-edited buffer a second time.
void TZedaTable::returnToPostedRecord(int32_t bookmark) {
  try {
    Put(recordset_, "Bookmark", daoBookmark(bookmark));
  } catch (const EOleException& error) {
    if (!isDeleted(error)) throw;
    countStale_ = true;
    keysetStale_ = true;
  }
}

void TZedaTable::StoreNewRecord(TRecordBuffer buffer, bool append) {
  if (append) {
    MoveToEnd();
    Header(buffer).flag = TBookmarkFlag::bfEOF;
  }
  WriteRecord();
}

void TZedaTable::CommitRecord() {
  posting_ = true;
  RunFinally([this] { TDataSet::CommitRecord(); }, [this] { posting_ = false; });
}

// ---- Deleting ---------------------------------------------------------------------------------------

void TZedaTable::RemoveCurrentRecord() {
  TRecordBuffer buffer = StateBuffer();
  if (!buffer) return;
  const int32_t recNo = Header(buffer).recNo;
  for (size_t i = 0; i < bookmarkRecNos_.size();) {
    if (bookmarkRecNos_[i] == recNo) {
      bookmarkRecNos_.erase(bookmarkRecNos_.begin() + static_cast<std::ptrdiff_t>(i));
      bookmarkValues_.erase(bookmarkValues_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (bookmarkRecNos_[i] > recNo) --bookmarkRecNos_[i];
    ++i;
  }
  for (;;) {
    try {
      Call(recordset_, "Delete");
      break;
    } catch (EOleException& error) {
      TDataAction action = TDataAction::daFail;
      if (OnDeleteError) OnDeleteError(this, error, action);
      if (action == TDataAction::daRetry && !isDeleted(error)) continue;
      // Another user deleted it already: what the program wanted is done.
      const bool settled = action != TDataAction::daFail || !OnDeleteError;
      if (isDeleted(error) || action == TDataAction::daAbort) {
        countStale_ = true;
        RecoverAfterDelete();
        if (settled) return;
      }
      throw;
    }
  }
  countStale_ = true;
  Call(recordset_, Get(recordset_, "EOF").AsBoolean() ? "MoveLast" : "MoveNext");
}
