// TZedaTable: Locate, LookupValues and the find operations. Searches run on a clone of the
// recordset - Seek on the current index of a table-type recordset, DAO's find members with a
// generated condition otherwise - so the table's own cursor moves only to a match. A Seek while
// no edit is pending runs on the table's own recordset and goes back after a miss. A recordset
// without bookmarks is walked.

#include <algorithm>
#include <array>
#include <utility>

#include "components/database/DaoApi.h"
#include "components/table/DaoCollections.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/com/RecordCursor.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"
#include "platform/rtl/NumberFormat.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;
using daoapi::Put;
using daoapi::SameText;

namespace {

constexpr int kSeekSlots = 13;
constexpr int32_t kSnapshot = 4;
constexpr int32_t kSnapshotOptions = 2;

std::string valueText(const Variant& value) { return value.IsNull() ? std::string() : value.AsString(); }

void closeQuietly(const Variant& recordset) {
  try {
    Call(recordset, "Close");
  } catch (const Exception&) {
  }
}

// The walking search's test of one key: the whole value, or with a partial key the key (without
// one leading and one trailing "*") anywhere in it; an empty partial key matches nothing.
bool walkMatches(std::string value, std::string key, TLocateOptions options) {
  if (options.Contains(TLocateOption::loCaseInsensitive)) {
    value = LowerCaseText(value);
    key = LowerCaseText(key);
  }
  if (!options.Contains(TLocateOption::loPartialKey)) return value == key;
  if (!key.empty() && key.back() == '*') key.pop_back();
  if (!key.empty() && key.front() == '*') key.erase(0, 1);
  return !key.empty() && value.find(key) != std::string::npos;
}

// Whether a record Seek found with ">=" holds the keys: numbers compared as numbers, texts without
// regard to case as the engine compares them.
bool holdsKey(const Variant& value, const std::string& key) {
  if (key == "NULL") return value.IsNull();
  if (value.IsNull()) return false;
  if (value.IsNumeric()) {
    auto number = TryStrToFloat(key);
    return number && *number == value.AsDouble();
  }
  return LowerCaseText(value.AsString()) == LowerCaseText(key);
}

// The key Seek is given for item `k` of the key values: an integer for an integer or float field
// as it is, which the engine takes without reading a text and reads as its text would read; any
// other value as its text, as the other searches take it (a Currency field's scaling of a large
// integer could round where the text's does not).
Variant seekKey(const Variant& keyValues, int k, const std::string& text, const TField* field) {
  const Variant& value = keyValues.IsArray() ? keyValues.ArrayItem(keyValues.ArrayLowBound() + k) : keyValues;
  switch (value.Type()) {
    case VarType::Byte:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: break;
    default: return Variant(text);
  }
  switch (field ? field->DataType() : TFieldType::ftUnknown) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat: return value;
    default: return Variant(text);
  }
}

// Seek takes the operator and one to thirteen key values as separate arguments: one caller per
// argument count.
template <size_t... I>
Variant callSeek(const Variant& recordset, const std::vector<Variant>& arguments, std::index_sequence<I...>) {
  return Call(recordset, "Seek", {arguments[I]...});
}
template <size_t N>
Variant seekWith(const Variant& recordset, const std::vector<Variant>& arguments) {
  return callSeek(recordset, arguments, std::make_index_sequence<N>{});
}
template <size_t... N>
constexpr auto seekCallers(std::index_sequence<N...>) {
  return std::array{&seekWith<N + 2>...};
}
constexpr auto kSeekCallers = seekCallers(std::make_index_sequence<kSeekSlots>{});

}  // namespace

bool TZedaTable::searchesBlocked() const { return IsEmptyTable() || (Filtered() && OnFilterRecord()); }

void TZedaTable::splitKeys(const std::string& keyFields, const Variant& keyValues, TStringList& fields,
                           TStringList& values) {
  SplitNameList(keyFields, fields);
  KeyValuesToText(keyValues, values);
  if (fields.Count() != values.Count()) throw EDatabaseError(tablemsg::kKeyCount);
}

// Makes the record `found` stands on (a clone, or the table's own recordset after a search in
// place) the table's current record. A search in place passes the bookmark of the record the
// table stood on, to go back to when the scroll is refused.
void TZedaTable::positionOnMatch(const Variant& found, TResyncMode mode, int32_t startBookmark) {
  int32_t bookmark = BookmarkValueOf(found);
  // The engine numbers the records of every bookmarkable type, table-type ones included, so the
  // record number needs no walk.
  int32_t recNo = daoAbsolutePosition(found);
  try {
    SettlePendingEdit();
    NotifyCursorMoved();
    BeforeScrollEvent();
  } catch (...) {
    if (startBookmark != 0) GotoBookmarkValue(startBookmark);
    throw;
  }
  // Also when found is the table's own recordset: a BeforeScroll handler may have moved it.
  if (&found != &recordset_ || !standsOn(bookmark)) GotoBookmarkValue(bookmark);
  currentRecNo_ = recNo;
  ResyncBuffers(mode);
  AfterScrollEvent();
}

// Seeks on `searched`, the search clone or, in place, the table's own recordset. Keys go into the
// slots of their index fields; slots before the last key that no key names hold 1. "=" only when
// every index field has a key. A record found with ">=" counts as a match only when it holds the
// keys.
void TZedaTable::seekOnIndex(Variant& searched, const TStringList& fields, const TStringList& values,
                             const Variant& keyValues, bool inPlace) {
  const std::vector<std::string>& indexFields = currentIndexFields();
  int32_t indexFieldCount = static_cast<int32_t>(indexFields.size());
  std::vector<Variant> arguments;
  arguments.reserve(kSeekSlots + 1);
  arguments.emplace_back(fields.Count() == indexFieldCount ? "=" : ">=");
  int32_t lastUsed = 0;
  for (int32_t i = 0; i < indexFieldCount && i < kSeekSlots; ++i) {
    const std::string& name = indexFields[static_cast<size_t>(i)];
    arguments.emplace_back(1);
    for (int k = 0; k < fields.Count(); ++k) {
      if (!SameText(fields.Strings(k), name)) continue;
      arguments.back() = seekKey(keyValues, k, values.Strings(k), FindField(name));
      lastUsed = i + 1;
    }
  }
  arguments.resize(static_cast<size_t>(std::clamp(lastUsed > 0 ? lastUsed : indexFieldCount, 1, kSeekSlots)) + 1,
                   Variant(1));
  // Setting the index orders the whole keyset again: only when the clone does not have it yet. The
  // table's own recordset has it already (seeksInPlace), and Seek does not start from the current
  // record, so it is not moved first.
  if (!inPlace) {
    if (!SameText(Get(searched, "Index").AsString(), indexName_)) Put(searched, "Index", indexName_);
    Call(searched, "MoveFirst");
  }
  daoSeek(searched, arguments);
  if (daoNoMatch(searched) || fields.Count() == indexFieldCount) return;
  Variant searchedFields = Get(searched, "Fields");
  for (int k = 0; k < fields.Count(); ++k) {
    if (!holdsKey(Get(Item(searchedFields, fields.Strings(k)), "Value"), values.Strings(k))) {
      Call(searched, "MoveLast");
      Call(searched, "MoveNext");
      return;
    }
  }
}

std::string TZedaTable::daoIndex(const Variant& recordset) {
  return &recordset == &recordset_ && cursor_ ? cursor_->IndexName() : Get(recordset, "Index").AsString();
}

void TZedaTable::daoSeek(const Variant& recordset, const std::vector<Variant>& arguments) {
  if (&recordset == &recordset_ && cursor_) {
    cursor_->Seek(arguments);
  } else {
    kSeekCallers[arguments.size() - 2](recordset, arguments);
  }
}

// Read through TableDefs once per opening and index: a search by key on every keystroke would
// otherwise walk four collections each time.
const std::vector<std::string>& TZedaTable::currentIndexFields() {
  if (indexFields_ && indexFields_->first == indexName_) return indexFields_->second;
  Variant fields =
      Get(Item(Get(Item(Get(database_->DatabaseObject(), "TableDefs"), tableName_), "Indexes"), indexName_), "Fields");
  std::vector<std::string> names;
  for (int32_t i = 0, count = Count(fields); i < count; ++i) names.push_back(Get(Item(fields, i), "Name").AsString());
  indexFields_.emplace(indexName_, std::move(names));
  return indexFields_->second;
}

bool TZedaTable::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  if (searchesBlocked() || !database_ || !database_->Connected()) return false;
  TStringList fields, values;
  splitKeys(keyFields, keyValues, fields, values);
  SyncToRecord(StateBuffer());
  int32_t start = currentRecNo_;
  if (!bookmarkable_) return walkForMatch(fields, values, options);
  if (seeksInPlace()) {
    if (int32_t startBookmark = BookmarkValueOf(recordset_)) return seekInPlace(fields, values, keyValues, startBookmark);
  }
  Variant clone = Call(recordset_, "Clone");
  bool found = false;
  RunFinally(
      [&] {
        bool sought = false;
        if (tableType_ == 1) {
          if (indexName_.empty()) throw EDatabaseError(tablemsg::kIndexPropertyEmpty);
          seekOnIndex(clone, fields, values, keyValues, false);
          sought = !Get(clone, "EOF").AsBoolean();
        } else {
          std::string condition = BuildLookupKeySQL(fields, values, options);
          Call(clone, "MoveFirst");
          Call(clone, "Move", {std::max(start, 0)});
          Call(clone, "FindFirst", {condition});
          sought = true;
        }
        if (sought && !Get(clone, "NoMatch").AsBoolean()) {
          found = true;
          positionOnMatch(clone, {});
        }
      },
      [&] { closeQuietly(clone); });
  return found;
}

// A table-type recordset that no edit holds is searched with its own cursor: no clone to make
// and close. Only when it already has the current index: setting one would order its keyset
// again, and the bookmarks the table holds would name other records.
bool TZedaTable::seeksInPlace() {
  return tableType_ == 1 && State() == TDataSetState::dsBrowse && !indexName_.empty() &&
         SameText(daoIndex(recordset_), indexName_);
}

// A failed search puts the cursor back on the record the table stands on, so the table stays
// where it was.
bool TZedaTable::seekInPlace(const TStringList& fields, const TStringList& values, const Variant& keyValues,
                             int32_t startBookmark) {
  bool found = false;
  try {
    seekOnIndex(recordset_, fields, values, keyValues, true);
    found = !daoEOF() && !daoNoMatch(recordset_);
  } catch (...) {
    GotoBookmarkValue(startBookmark);
    throw;
  }
  if (!found) {
    GotoBookmarkValue(startBookmark);
    return false;
  }
  positionOnMatch(recordset_, {}, startBookmark);
  return true;
}

bool TZedaTable::walkForMatch(const TStringList& fields, const TStringList& values, TLocateOptions options) {
  int32_t start = std::max(currentRecNo_, 0);
  SettlePendingEdit();
  NotifyCursorMoved();
  BeforeScrollEvent();
  Call(recordset_, "MoveFirst");
  Variant daoFields = Get(recordset_, "Fields");
  bool found = false;
  for (int32_t n = 0; !found && !Get(recordset_, "EOF").AsBoolean(); ++n) {
    found = true;
    for (int k = 0; found && k < fields.Count(); ++k) {
      found = walkMatches(valueText(Get(Item(daoFields, fields.Strings(k)), "Value")), values.Strings(k), options);
    }
    if (found) {
      currentRecNo_ = n;
      ResyncBuffers({});
    } else {
      Call(recordset_, "MoveNext");
    }
  }
  if (!found) {
    Call(recordset_, "MoveFirst");
    Call(recordset_, "Move", {start});
    currentRecNo_ = start;
    ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  }
  AfterScrollEvent();
  return found;
}

// ---- LookupValues --------------------------------------------------------------------------------

Variant TZedaTable::LookupValues(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
  if (IsEmptyTable()) return Variant::Null();
  TStringList fields, values, resultNames;
  splitKeys(keyFields, keyValues, fields, values);
  SplitNameList(resultFields, resultNames);
  if (resultNames.Count() == 0) throw EDatabaseError(tablemsg::kResultFieldsUndefined);
  std::vector<TField*> results;
  bool calculate = false;
  for (int i = 0; i < resultNames.Count(); ++i) {
    TField* field = FindField(resultNames.Strings(i));
    if (!field) throw EDatabaseError(tablemsg::kInvalidFieldName + resultNames.Strings(i));
    calculate = calculate || field->FieldKind() != TFieldKind::fkData;
    results.push_back(field);
  }
  std::string condition = BuildKeySQL(fields, values);
  Variant keptFilter = Get(recordset_, "Filter");
  Variant snapshot;
  Variant result = Variant::Null();
  RunFinally(
      [&] {
        Put(recordset_, "Filter", condition);
        snapshot = Call(recordset_, "OpenRecordset", {kSnapshot, kSnapshotOptions});
        idle();
        if (Get(snapshot, "EOF").AsBoolean() && Get(snapshot, "BOF").AsBoolean()) return;
        Call(snapshot, "MoveFirst");
        result = lookupResult(snapshot, results, calculate);
      },
      [&] {
        if (!snapshot.IsEmptyOrNull()) closeQuietly(snapshot);
        Put(recordset_, "Filter", keptFilter);
      });
  return result;
}

// The result values of the snapshot's record; through the calculations when a result field is
// calculated or a lookup.
Variant TZedaTable::lookupResult(const Variant& snapshot, const std::vector<TField*>& results, bool calculate) {
  if (calculate) {
    TRecordBuffer buffer = NewRecordBuffer();
    Variant result;
    RunFinally(
        [&] {
          FillRecordBuffer(snapshot, buffer);
          RunCalculations(buffer);
          // The filter state reads the buffer the table designates, as the filter handler does.
          SetFilterBuffer(buffer);
          TDataSetState previous = EnterTempState(TDataSetState::dsFilter);
          std::vector<Variant> items;
          RunFinally([&] { for (TField* field : results) items.push_back(field->AsVariant()); },
                     [&] { LeaveTempState(previous); });
          result = items.size() == 1 ? items[0] : Variant::FromArray(std::move(items));
        },
        [&] { DisposeRecordBuffer(buffer); });
    return result;
  }
  Variant snapshotFields = Get(snapshot, "Fields");
  std::vector<Variant> items;
  for (TField* field : results) items.push_back(Get(Item(snapshotFields, field->FieldNo() - 1), "Value"));
  return items.size() == 1 ? items[0] : Variant::FromArray(std::move(items));
}

// ---- The find operations ---------------------------------------------------------------------------

bool TZedaTable::FindByKeyValues(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                                 FindDirection direction) {
  static const char* const kFindMembers[] = {"FindFirst", "FindLast", "FindNext", "FindPrevious"};
  if (searchesBlocked()) return false;
  TStringList fields, values;
  splitKeys(keyFields, keyValues, fields, values);
  for (int i = 0; i < fields.Count(); ++i) FieldByName(fields.Strings(i));
  SyncToRecord(StateBuffer());
  int32_t start = currentRecNo_;
  if (!bookmarkable_) return false;
  std::string condition = BuildLookupKeySQL(fields, values, options);
  Variant clone = Call(recordset_, "Clone");
  bool found = false;
  RunFinally(
      [&] {
        Call(clone, "MoveFirst");
        Call(clone, "Move", {std::max(start, 0)});
        Call(clone, kFindMembers[static_cast<int>(direction)], {condition});
        if (!Get(clone, "NoMatch").AsBoolean()) {
          found = true;
          positionOnMatch(clone, {TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
        }
      },
      [&] { closeQuietly(clone); });
  return found;
}

bool TZedaTable::FindFirstByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  return FindByKeyValues(keyFields, keyValues, options, FindDirection::first);
}

bool TZedaTable::FindLastByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  return FindByKeyValues(keyFields, keyValues, options, FindDirection::last);
}

bool TZedaTable::FindNextByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  return FindByKeyValues(keyFields, keyValues, options, FindDirection::next);
}

bool TZedaTable::FindPriorByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  return FindByKeyValues(keyFields, keyValues, options, FindDirection::prior);
}

void TZedaTable::SetFindCriteria(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  findKeyFields_ = keyFields;
  findKeyValues_ = keyValues;
  findOptions_ = options;
}

bool TZedaTable::FindMatchingRecord(bool restart, bool goForward) {
  if (findKeyFields_.empty() || findKeyValues_.IsNull()) return false;
  FindDirection direction = restart ? (goForward ? FindDirection::first : FindDirection::last)
                                    : (goForward ? FindDirection::next : FindDirection::prior);
  return FindByKeyValues(findKeyFields_, findKeyValues_, findOptions_, direction);
}
