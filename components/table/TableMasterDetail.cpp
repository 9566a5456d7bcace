// TZedaTable: the current index and the index definitions of a table, and master/detail - the
// restriction of a detail table to the records matching its master's current record.

#include "components/database/DaoApi.h"
#include "components/table/DaoCollections.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;
using daoapi::Put;
using tablecollections::CollectionContains;
using daoapi::SameText;

namespace {

// DAO marks a descending field with the lowest bit of its Attributes; createDaoIndex sets that bit
// and ReadIndexDefs tests it.
constexpr int32_t kDescendingBit = 1;
constexpr int32_t kOdbcWorkspace = 1;
constexpr std::string_view kLinkArrow = " -> ";

std::string joined(const TStrings& list, char separator) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) text += separator;
    text += list.Strings(i);
  }
  return text;
}

}  // namespace

// ---- The current index ----------------------------------------------------------------------------

void TZedaTable::SetIndexName(const std::string& name) {
  // Only a table-type recordset (type 1) has a current index. An empty name passes for the other
  // types too, so the property can be cleared there.
  if (!name.empty() && tableType_ != 1) throw EDatabaseError(tablemsg::kSetIndexName);
  // An index and a sort list exclude each other; SetSortedBy clears the index name in turn. The
  // list is cleared directly, which causes no reopen.
  if (!name.empty()) sortedBy_.Clear();
  if (Active() && !name.empty()) {
    SettlePendingEdit();
    // DAO reorders the open recordset in place, so the bookmarks and the count kept from the old
    // order are dropped before the buffers fill again. When DAO refuses the name, the error leaves
    // from here with indexName_ unchanged.
    Put(recordset_, "Index", name);
    ResetBufferWindow();
    bookmarkRecNos_.clear();
    bookmarkValues_.clear();
    countStale_ = true;
    ActivateBufferWindow();
    indexName_ = name;
    GoFirstRecord();
  }
  // Serves a closed table, whose next open puts the index, and an empty name, which on an open
  // table changes only the stored name.
  indexName_ = name;
}

int32_t TZedaTable::IndexFieldCount() {
  // 0 stands for "no answer" as well as for no index: a closed database, a missing name or a DAO
  // error while looking the index up all end in it.
  if (tableType_ != 1 || !database_ || !database_->Connected() || tableName_.empty() || indexName_.empty()) return 0;
  try {
    Variant tableDef = Item(Get(database_->DatabaseObject(), "TableDefs"), tableName_);
    return Count(Get(Item(Get(tableDef, "Indexes"), indexName_), "Fields"));
  } catch (const Exception&) {
    return 0;
  }
}

// ---- Index definitions ------------------------------------------------------------------------------

TZedaIndexDefs::TZedaIndexDefs(TZedaTable* table) : TIndexDefs(table), table_(table) {}

// Adds the definition to the list and, with a connected database, creates the index there when it
// is missing. ReadIndexDefs comes through here as well; the indexes it reports are already in the
// collection, so those calls end at the check on "Indexes".
void TZedaIndexDefs::AddIndexDefinition(const std::string& name, const std::string& fields, TIndexOptions options) {
  const std::string& tableName = table_->TableName();
  if (tableName.empty()) return;
  Add(name, fields, options);
  TZedaDatabase* database = table_->Database();
  if (!database || !database->Connected()) return;
  Variant tableDefs = Get(database->DatabaseObject(), "TableDefs");
  if (!CollectionContains(tableDefs, tableName)) return;
  Variant tableDef = Item(tableDefs, tableName);
  if (CollectionContains(Get(tableDef, "Indexes"), name)) return;
  TStringList names;
  TZedaTable::SplitNameList(fields, names);
  Variant daoFields = Get(tableDef, "Fields");
  // Checked before the table is closed: one unknown field name ends the call with the table still
  // open and no index created, while the definition stays in the list.
  for (int i = 0; i < names.Count(); ++i) {
    if (!CollectionContains(daoFields, names.Strings(i))) return;
  }
  // The table is closed while its definition changes. Reopening is the final step of RunFinally,
  // so it also happens when the creation throws.
  bool reopen = table_->Active();
  if (reopen) table_->Close();
  RunFinally([&] { createDaoIndex(tableDef, name, names, options); },
             [&] {
               if (reopen) table_->Open();
             });
}

void TZedaIndexDefs::createDaoIndex(const Variant& tableDef, const std::string& name, const TStrings& fields,
                                    TIndexOptions options) {
  TZedaDatabase* database = table_->Database();
  database->RefreshCollections();
  Variant index = Call(tableDef, "CreateIndex", {name});
  if (options.Contains(TIndexOption::ixPrimary)) Put(index, "Primary", daoapi::DaoBool(true));
  if (options.Contains(TIndexOption::ixUnique)) Put(index, "Unique", daoapi::DaoBool(true));
  for (int i = 0; i < fields.Count(); ++i) {
    Variant field = Call(index, "CreateField", {fields.Strings(i)});
    if (options.Contains(TIndexOption::ixDescending)) {
      // Or-ing keeps the field's other attributes: 2 becomes 3. Each field of the index gets the
      // bit, which is what ReadIndexDefs needs to report the index as descending.
      Put(field, "Attributes", Get(field, "Attributes").AsInteger() | kDescendingBit);
    }
    Call(Get(index, "Fields"), "Append", {field});
  }
  // The index goes in last, since DAO no longer lets its fields or its Primary and Unique settings
  // change once it is appended.
  Call(Get(tableDef, "Indexes"), "Append", {index});
  database->RefreshCollections();
}

void TZedaTable::ReadIndexDefs() {
  indexDefinitions_.Clear();
  // A table without a table name, or one in an ODBC workspace, is left with an empty list.
  if (tableName_.empty() || database_->EngineType() == kOdbcWorkspace) return;
  Variant indexes = Get(Item(Get(database_->DatabaseObject(), "TableDefs"), tableName_), "Indexes");
  int32_t count = Count(indexes);
  for (int32_t i = 0; i < count; ++i) {
    Variant index = Item(indexes, i);
    Variant fields = Get(index, "Fields");
    std::string fieldText;
    // Descending holds only for an index with fields that all carry the bit: attributes 1 and 1
    // give true, 1 and 0 give false, no fields give false.
    bool descending = Count(fields) > 0;
    for (int32_t f = 0; f < Count(fields); ++f) {
      Variant field = Item(fields, f);
      if (f) fieldText += ';';
      fieldText += Get(field, "Name").AsString();
      descending = descending && (Get(field, "Attributes").AsInteger() & kDescendingBit) != 0;
    }
    TIndexOptions options;
    if (Get(index, "Primary").AsBoolean()) options.Include(TIndexOption::ixPrimary);
    if (Get(index, "Unique").AsBoolean()) options.Include(TIndexOption::ixUnique);
    if (descending) options.Include(TIndexOption::ixDescending);
    indexDefinitions_.AddIndexDefinition(Get(index, "Name").AsString(), fieldText, options);
  }
}

// ---- The master link --------------------------------------------------------------------------------

void TZedaTable::SetMasterSource(TDataSource* source) {
  // Tested before anything changes, so a refused source leaves the old link in place.
  if (source && IsLinkedTo(source)) throw EDatabaseError(tablemsg::kCircularLinks);
  // Without a source the field pairs go too, so a source set later does not pick up pairs meant
  // for this one.
  if (!source) masterFields_.Clear();
  masterLink_->SetDataSource(source);
  if (Active()) ReopenInPlace();
}

void TZedaTable::SetMasterFields(const TStrings& lines) {
  // Only the text is stored here; applyMasterRestriction parses it during an open, so on a closed
  // table it takes effect at the next one.
  masterFields_.Assign(lines);
  if (Active()) ReopenInPlace();
}

// One line with ";" names fields of equal names on both sides; otherwise each "detail -> master"
// line is one pair and other lines are ignored. Names are taken as they stand.
void TZedaTable::ParseMasterFields(const TStrings& lines) {
  detailFieldList_.Clear();
  masterFieldList_.Clear();
  // A single line without ";" falls to the other branch, where a bare field name has no arrow and
  // gives no pair.
  if (lines.Count() == 1 && lines.Strings(0).find(';') != std::string::npos) {
    const std::string& line = lines.Strings(0);
    size_t start = 0;
    // "A;B" gives A from 0 to 1 and B from 2 to 3, then start is 4, past the size of 3, and the
    // loop ends. Empty pieces, as in "A;;B", are skipped.
    while (start <= line.size()) {
      size_t end = std::min(line.find(';', start), line.size());
      if (end > start) {
        detailFieldList_.Add(line.substr(start, end - start));
        masterFieldList_.Add(line.substr(start, end - start));
      }
      start = end + 1;
    }
  } else {
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string& line = lines.Strings(i);
      size_t arrow = line.find(kLinkArrow);
      if (arrow == std::string::npos) continue;
      // "OrderId -> Id" has its arrow at 7: the detail name is the first 7 characters, the master
      // name starts at 7 + 4 = 11. The blanks around the arrow belong to it.
      detailFieldList_.Add(line.substr(0, arrow));
      masterFieldList_.Add(line.substr(arrow + kLinkArrow.size()));
    }
  }
  // The link resolves the master names in this order, and CopyMasterValues pairs its fields with
  // detailFieldList_ by position.
  masterLink_->SetFieldNames(joined(masterFieldList_, ';'));
}

// A detail on TableName is restricted by its own Select statement, which keeps the sort order;
// one on a query or SQL text by a filtered recordset opened from the one it has.
void TZedaTable::applyMasterRestriction() {
  TDataSet* master = masterLink_->DataSet();
  masterInactive_ = true;
  if (master) {
    masterInactive_ = !masterLink_->Active();
    if (!master->Active() && masterAutoActivate_) {
      // The link is asked again even when the master fails to open, so masterInactive_ matches its
      // real state while the error passes on.
      RunFinally([&] { master->Open(); }, [&] { masterInactive_ = !masterLink_->Active(); });
    }
  }
  if (masterInactive_) return;
  ParseMasterFields(masterFields_);
  if (masterFieldList_.Count() == 0) return;
  // The Select below opens a new recordset that knows nothing of the filter applySortAndFilter put
  // on the old one, so the table's filter has to be part of the condition.
  std::string condition = CombineWithFilter(BuildMasterDetailSQL());
  if (!tableName_.empty()) {
    daoClose();
    setRecordset(Call(database_->DatabaseObject(), "OpenRecordset",
                      {DetailSelectSQL(condition), tableType_, daoOpenOptions_, lockType_}));
    return;
  }
  Put(recordset_, "Filter", condition);
  // The recordset without the master's condition is kept, because RequeryDetail puts a new
  // condition on it at each master move. It must be saved before setRecordset replaces recordset_.
  baseRecordset_ = recordset_;
  setRecordset(Call(baseRecordset_, "OpenRecordset", {tableType_, daoOpenOptions_}));
}

void TZedaTable::HandleMasterChange() {
  if (!Active()) return;
  SettlePendingEdit();
  if (masterLink_->Active() && !masterLink_->Fields().empty()) RefreshDetail();
}

void TZedaTable::HandleMasterDisable() {
  SettlePendingEdit();
  // Only the state is noted; the detail keeps the records it shows.
  masterInactive_ = !masterLink_->Active();
}

void TZedaTable::RefreshDetail() {
  if (IsDestroying()) return;
  masterInactive_ = !masterLink_->Active();
  // masterFieldList_ is filled by applyMasterRestriction, so a detail whose open never got that
  // far is left alone.
  if (!MasterSource() || masterInactive_ || masterFieldList_.Count() == 0) return;
  SettlePendingEdit();
  ResetBufferWindow();
  closeDaoRecordset();
  try {
    if (sql_.Count() == 0) {
      try {
        // When the quick path fails, the whole open is tried; only when that fails too is the
        // table closed and the error passed on.
        RequeryDetail();
      } catch (const Exception&) {
        OpenDaoRecordset();
      }
    } else {
      OpenDaoRecordset();
    }
  } catch (...) {
    Close();
    throw;
  }
  ActivateBufferWindow();
  GoFirstRecord();
}

// The quick path: only the master's values changed, so only the restriction is built again.
void TZedaTable::RequeryDetail() {
  bookmarkRecNos_.clear();
  bookmarkValues_.clear();
  std::string condition = BuildMasterDetailSQL();
  if (!tableName_.empty()) {
    setRecordset(Call(database_->DatabaseObject(), "OpenRecordset",
                      {DetailSelectSQL(CombineWithFilter(condition)), tableType_, daoOpenOptions_, lockType_}));
  } else {
    Call(baseRecordset_, "Requery");
    // The base recordset went through applySortAndFilter before it was kept, so the master's
    // condition goes in alone.
    Put(baseRecordset_, "Filter", condition);
    setRecordset(Call(baseRecordset_, "OpenRecordset", {tableType_, daoOpenOptions_}));
  }
  if (database_->DatabaseType() != "ODBC" && !database_->ReadOnly() && !readOnly_ && (tableType_ == 1 || tableType_ == 2)) {
    // LockEdits belongs to the recordset object, so each newly opened one needs it again.
    Put(recordset_, "LockEdits", daoapi::DaoBool(lockEdits_));
  }
  cacheFieldObjects();
  countStale_ = true;
  cachedRecordCount_ = -1;
  CountRecords();
}

void TZedaTable::PrepareNewRecord() {
  // The link values go in before the inherited preparation, so that step already finds the new
  // detail record tied to its master.
  if (masterLink_->Active() && !masterLink_->Fields().empty()) CopyMasterValues();
  TDataSet::PrepareNewRecord();
}

void TZedaTable::CopyMasterValues() {
  const std::vector<TField*>& masterFields = masterLink_->Fields();
  // Ends with the shorter of the two lists, so a master field without a detail partner is not
  // copied.
  for (size_t i = 0; i < masterFields.size() && static_cast<int>(i) < detailFieldList_.Count(); ++i) {
    FieldByName(detailFieldList_.Strings(static_cast<int>(i))).SetAsVariant(masterFields[i]->AsVariant());
  }
}
