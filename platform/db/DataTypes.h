#pragma once
// The vocabulary of the dataset framework: field types and kinds, dataset states, data events,
// the results and modes of record fetching, bookmark flags and search options.

#include <cstdint>
#include <string>

#include "platform/classes/Set.h"
#include "platform/classes/TypeInfo.h"

class TField;

// Field types. The binary form of each type, as fields and datasets pass values between them
// (ReadFieldValue / WriteFieldValue):
//   ftString                           characters followed by a zero byte (Size + 1 bytes)
//   ftSmallint, ftInteger, ftWord,
//   ftAutoInc                          32-bit signed integer
//   ftBoolean                          16-bit integer, 0 false, 1 true
//   ftFloat, ftCurrency, ftBCD         64-bit floating point
//   ftDate                             32-bit day number (day 1 = 1 January of year 1)
//   ftTime                             32-bit milliseconds since midnight
//   ftDateTime                         64-bit floating point: milliseconds since the start of day 1
//   ftBytes                            Size bytes
//   ftVarBytes                         16-bit length, then Size bytes
//   ftBlob, ftMemo, ftGraphic          none: their values go through the dataset's BLOB stream
enum class TFieldType : uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
};
const TEnumInfo& TypeInfoOf(TFieldType);
// "String", "Integer", ... as messages show a type.
const std::string& FieldTypeName(TFieldType type);

// Where a field's value comes from: the dataset's record (data), the program's OnCalcFields
// handler (calculated), another dataset (lookup), or a calculation the dataset itself keeps
// with the record (internal calculation).
enum class TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };
const TEnumInfo& TypeInfoOf(TFieldKind);

// Dataset states. The last six are temporary: the framework enters them around a calculation,
// a filter test or a read of another version of a field value, and returns to the state it
// left (EnterTempState / LeaveTempState).
enum class TDataSetState : uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsOpening,
};
const TEnumInfo& TypeInfoOf(TDataSetState);
// Edit, insert and set-key: the states in which field values may be written.
bool IsEditState(TDataSetState state);

// Notifications the dataset sends through its data sources to their data links.
enum class TDataEvent : uint8_t {
  deFieldChange,      // a field's value changed; the info names the field
  deRecordChange,     // the current record changed in place (an edit began)
  deDataSetChange,    // the buffer window was rebuilt: repaint everything
  deDataSetScroll,    // the window moved; the info gives by how many records
  deLayoutChange,     // fields were added, removed, shown or hidden
  deUpdateRecord,     // links must write their pending values into the record
  deUpdateState,      // the dataset's state changed
  deCheckBrowseMode,  // links must settle what they are editing
  dePropertyChange,   // a field's display property changed
  deFieldListChange,  // the field list changed
  deFocusControl,     // the control of a field should take the focus
};

// What a data event carries: the field of a field change or focus request (focus requests pass
// a slot that the link which takes the focus clears), and for a scroll the number of positions
// the records moved towards the start of the window.
struct TDataEventInfo {
  TField* field = nullptr;
  int scroll = 0;
  TField** focusField = nullptr;
};

// Record fetching (FetchRecord).
enum class TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum class TGetResult : uint8_t { grOK, grBOF, grEOF, grError };

// Where a record buffer stands: on a record, before the first, after the last, or a new record.
enum class TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };

// ResyncBuffers: rmExact demands that the cursor's record still exists ("Record not found"
// otherwise); rmCenter puts it in the middle of the window instead of at its old place.
enum class TResyncModeItem : uint8_t { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

enum class TLocateOption : uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum class TBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

// The answer of an OnEditError, OnPostError or OnDeleteError handler: fail raises the error,
// abort abandons the operation quietly leaving the dataset as it was, retry runs it again.
enum class TDataAction : uint8_t { daFail, daAbort, daRetry };

// A record buffer: memory that the dataset allocates and lays out (NewRecordBuffer); the
// framework only passes it around.
using TRecordBuffer = char*;

// A bookmark: the dataset's BookmarkSize bytes naming one record; empty for none.
using TBookmark = std::string;
