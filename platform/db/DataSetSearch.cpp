// TDataSet: the default searches (Locate, LookupValues, FindMatchingRecord) for datasets that
// have no faster way. They walk the records with the hooks into a scratch buffer, so the window
// and the data links see nothing until a match is made current.

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldNames.h"
#include "platform/db/RunFinally.h"

// A record buffer for the length of a search.
class TDataSet::ScratchBuffer {
public:
  // The buffer is taken here and given back in the destructor, so a search that ends in an
  // exception still disposes it. Copying is deleted because two owners would dispose the same
  // buffer twice.
  explicit ScratchBuffer(TDataSet& dataSet) : dataSet_(dataSet), buffer_(dataSet.NewRecordBuffer()) {}
  ~ScratchBuffer() { dataSet_.DisposeRecordBuffer(buffer_); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  TRecordBuffer Get() const { return buffer_; }

private:
  TDataSet& dataSet_;
  TRecordBuffer buffer_;
};

// Walks records into the scratch buffer and reads its fields in a temporary state. When it ends,
// the cursor stands on the last record fetched; the caller either makes it current or tells the
// dataset that the cursor moved.
class TDataSet::Scan {
public:
  explicit Scan(TDataSet& dataSet) : dataSet_(dataSet), scratch_(dataSet) {}

  // Any result other than grOK counts as the end of the walk, whichever direction it goes.
  bool Fetch(TGetMode mode) { return dataSet_.FetchRecord(scratch_.Get(), mode, false) == TGetResult::grOK; }

  // Runs `read` with field values coming from the scratch buffer.
  template <typename Reader>
  auto Read(TDataSetState state, Reader read) {
    // Both buffers are redirected, so the same method serves key comparison in dsCalcFields and
    // the filter handler in dsFilter.
    TRecordBuffer savedCalc = dataSet_.calcBuffer_;
    TRecordBuffer savedFilter = dataSet_.filterBuffer_;
    dataSet_.calcBuffer_ = scratch_.Get();
    dataSet_.filterBuffer_ = scratch_.Get();
    TDataSetState previous = dataSet_.EnterTempState(state);
    // The result is created first and filled inside the lambda, so a reader must return a
    // default-constructible value, not void.
    decltype(read()) result{};
    RunFinally([&] { result = read(); },
               [&] {
                 // This runs even when `read` throws, as a program's filter handler may. Without
                 // it the dataset would keep pointing at a scratch buffer that is about to be
                 // disposed.
                 dataSet_.LeaveTempState(previous);
                 dataSet_.calcBuffer_ = savedCalc;
                 dataSet_.filterBuffer_ = savedFilter;
               });
    return result;
  }

private:
  TDataSet& dataSet_;
  ScratchBuffer scratch_;
};

namespace {

// Works byte by byte. The unsigned char parameter matters: a negative char passed to std::tolower
// is undefined behaviour.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isTextType(TFieldType type) { return type == TFieldType::ftString || type == TFieldType::ftMemo; }

// One key field and its value, converted once to the form the field's values are compared in.
class KeyMatcher {
public:
  // At most one of text_ and number_ is set, and which one decides how Matches compares. A null
  // key leaves both unset, which Matches takes to mean that the field must be null.
  KeyMatcher(TField& field, const Variant& key, TLocateOptions options) : field_(field), options_(options) {
    if (key.IsEmptyOrNull()) return;
    try {
      if (isTextType(field.DataType())) {
        text_ = key.AsString();
        if (options.Contains(TLocateOption::loCaseInsensitive)) text_ = lowered(*text_);
      } else if (field.DataType() == TFieldType::ftBoolean) {
        number_ = key.AsBoolean() ? 1 : 0;
      } else if (isDateType(field.DataType())) {
        number_ = key.AsDate();
      } else if (key.IsNumeric() || isNumberType(field.DataType())) {
        // A numeric key is compared as a number even when the field is of no listed number type.
        // Text fields were taken by the first branch, so there a numeric key is compared as text.
        number_ = key.AsDouble();
      } else {
        text_ = key.AsString();
      }
    } catch (const Exception&) {
      // Conversion failures become one database error naming the value and the field. Since
      // matchers are built before the walk, it is raised before any record is fetched.
      std::string shown = key.IsArray() ? "array" : key.AsString();
      throw EDatabaseError(dberrors::FieldInvalidValue(shown, field.DisplayName()));
    }
  }

  bool Matches() const {
    if (!text_ && !number_) return field_.IsNull();
    // Without this test a null could pass for a real value: TDateTimeField::AsDateTime, for
    // example, returns 0 for a null, which would equal a key of 0.
    if (field_.IsNull()) return false;
    // The search options do not apply to numbers: with loPartialKey, key 12 still does not match
    // 123.
    if (number_) return valueAsNumber() == *number_;
    std::string value = field_.AsString();
    if (options_.Contains(TLocateOption::loCaseInsensitive)) value = lowered(value);
    // The key must be the beginning of the value: "Sm" matches "Smith", and with loCaseInsensitive
    // also "SMITH", since both sides were lowered.
    if (options_.Contains(TLocateOption::loPartialKey)) return value.starts_with(*text_);
    return value == *text_;
  }

private:
  static bool isDateType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
  }
  static bool isNumberType(TFieldType type) {
    switch (type) {
      case TFieldType::ftSmallint:
      case TFieldType::ftInteger:
      case TFieldType::ftWord:
      case TFieldType::ftAutoInc:
      case TFieldType::ftFloat:
      case TFieldType::ftCurrency:
      case TFieldType::ftBCD:
        return true;
      default:
        return false;
    }
  }
  // Must mirror the constructor's choice of conversion, so that key and field value are in the
  // same unit: 1 or 0 for booleans, a TDateTime for dates and times, a plain double otherwise.
  double valueAsNumber() const {
    if (field_.DataType() == TFieldType::ftBoolean) return field_.AsBoolean() ? 1 : 0;
    if (isDateType(field_.DataType())) return field_.AsDateTime();
    return field_.AsFloat();
  }

  TField& field_;
  TLocateOptions options_;
  std::optional<std::string> text_;
  std::optional<double> number_;
};

// The key values as a list: one value for one field, the elements of an array for several.
std::vector<Variant> keyList(const Variant& keyValues, size_t fieldCount) {
  std::vector<Variant> keys;
  if (keyValues.IsArray()) {
    // The bounds are the array's own and need not start at 0: bounds 1 to 3 give three keys.
    for (int32_t i = keyValues.ArrayLowBound(); i <= keyValues.ArrayHighBound(); ++i) {
      keys.push_back(keyValues.ArrayItem(i));
    }
  } else {
    keys.push_back(keyValues);
  }
  // A single value counts as one key, so it is refused for two fields, while a one-element array
  // is accepted for one field.
  if (keys.size() != fieldCount) throw EDatabaseError(std::string(dberrors::kKeyCountMismatch));
  return keys;
}

// Key i belongs to the i-th name in keyFields. The matchers keep references to the dataset's
// fields, so they may be used only while those fields exist.
std::vector<KeyMatcher> matchersFor(const TDataSet& dataSet, const std::string& keyFields, const Variant& keyValues,
                                    TLocateOptions options) {
  std::vector<std::string> names = SplitFieldNames(keyFields);
  std::vector<TField*> fields;
  for (const std::string& name : names) fields.push_back(&dataSet.FieldByName(name));
  std::vector<Variant> keys = keyList(keyValues, names.size());
  std::vector<KeyMatcher> matchers;
  for (size_t i = 0; i < fields.size(); ++i) matchers.emplace_back(*fields[i], keys[i], options);
  return matchers;
}

bool allMatch(const std::vector<KeyMatcher>& matchers) {
  return std::all_of(matchers.begin(), matchers.end(), [](const KeyMatcher& m) { return m.Matches(); });
}

}  // namespace

// Walks from the start until a record matches; the cursor then stands on it.
bool TDataSet::scanForMatch(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  // Built before the scan, so a bad field name or key fails while the cursor is still where it
  // was.
  std::vector<KeyMatcher> matchers = matchersFor(*this, keyFields, keyValues, options);
  if (IsEmptyTable()) return false;
  Scan scan(*this);
  MoveToStart();
  while (scan.Fetch(TGetMode::gmNext)) {
    // Returning at once leaves the cursor on the matching record, which Locate relies on when it
    // resyncs.
    if (scan.Read(TDataSetState::dsCalcFields, [&] { return allMatch(matchers); })) return true;
  }
  return false;
}

// A pending edit is settled first because a match makes another record current. A miss or an
// exception leaves the current record alone but must still report the moved cursor; a hit rebuilds
// the window around the cursor instead.
bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  SettlePendingEdit();
  bool found = false;
  try {
    found = scanForMatch(keyFields, keyValues, options);
  } catch (...) {
    NotifyCursorMoved();
    throw;
  }
  if (!found) {
    NotifyCursorMoved();
    return false;
  }
  // The scroll events come only after a match is known, so a failed search fires neither. The
  // resync between them reads the record under the cursor, so nothing may move the cursor before
  // it.
  BeforeScrollEvent();
  ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  AfterScrollEvent();
  return true;
}

// Nothing becomes current here, so no edit is settled and no scroll event fires. Null is returned
// when no record matches, but also when the single result field of the match is null.
Variant TDataSet::LookupValues(const std::string& keyFields, const Variant& keyValues,
                               const std::string& resultFields) {
  CheckActive();
  std::vector<std::string> resultNames = SplitFieldNames(resultFields);
  std::vector<TField*> results;
  for (const std::string& name : resultNames) results.push_back(&FieldByName(name));
  if (results.empty()) DatabaseError(dberrors::FieldNotFound(resultFields), this);
  // The empty option set makes the comparison case-sensitive and whole-value.
  std::vector<KeyMatcher> matchers = matchersFor(*this, keyFields, keyValues, {});
  if (IsEmptyTable()) return Variant::Null();
  Variant result = Variant::Null();
  RunFinally(
      [&] {
        Scan scan(*this);
        MoveToStart();
        while (scan.Fetch(TGetMode::gmNext)) {
          bool found = scan.Read(TDataSetState::dsCalcFields, [&] {
            if (!allMatch(matchers)) return false;
            if (results.size() == 1) {
              // The results are read inside the callback because the fields read the scratch
              // buffer only until Read returns. One result field gives a plain value; two or more
              // give an array in the order of resultFields.
              result = results[0]->AsVariant();
              return true;
            }
            std::vector<Variant> values;
            for (TField* field : results) values.push_back(field->AsVariant());
            result = Variant::FromArray(std::move(values));
            return true;
          });
          if (found) break;
        }
      },
      [this] { NotifyCursorMoved(); });
  return result;
}

// Tests records with the OnFilterRecord handler alone; without one it returns false before
// touching a pending edit. The four combinations of arguments give first, last, next and prior
// match.
bool TDataSet::FindMatchingRecord(bool restart, bool goForward) {
  if (!onFilterRecord_) return false;
  SettlePendingEdit();
  if (IsEmptyTable()) return false;
  bool found = false;
  RunFinally(
      [&] {
        Scan scan(*this);
        if (!restart) {
          // Brings the cursor to the current record, so that the walk continues from there and not
          // from wherever the cursor was left.
          SyncCursor();
        } else if (goForward) {
          MoveToStart();
        } else {
          MoveToEnd();
        }
        TGetMode mode = goForward ? TGetMode::gmNext : TGetMode::gmPrior;
        // `found` is tested before Fetch; the other order would move the cursor one record past
        // the match.
        while (!found && scan.Fetch(mode)) {
          found = scan.Read(TDataSetState::dsFilter, [&] {
            // A handler that leaves `accept` alone accepts the record.
            bool accept = true;
            onFilterRecord_(this, accept);
            return accept;
          });
        }
      },
      [&] {
        // If the handler throws, `found` is still false, so the moved cursor is reported then too.
        if (!found) NotifyCursorMoved();
      });
  if (!found) return false;
  BeforeScrollEvent();
  ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  AfterScrollEvent();
  return true;
}
