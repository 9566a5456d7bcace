#pragma once
// IRecordCursor: the typed interface of a recordset, for a reader that walks its records and
// takes each record's values whole (a dataset component fetching records for its buffers).
//
// Each function does what the recordset's member of the same meaning does (BOF, EOF, MoveFirst,
// MoveNext, MovePrevious, Bookmark, RecordValues, RecordCount, NoMatch, AbsolutePosition, Index,
// Seek, Close; StepForward is MoveNext, EOF, Bookmark and RecordValues at once), with the same
// errors, but is called directly: no member lookup by name, no argument variants copied, and the
// values are handed over by reference instead of as a copied variant array. A recordset class may offer it (IDispatch::QueryInterface with
// kInterfaceName); a caller that does not get it uses the members.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

namespace com {

class IRecordCursor {
public:
  static constexpr std::string_view kInterfaceName = "IRecordCursor";

  virtual bool AtBOF() = 0;
  virtual bool AtEOF() = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveNext() = 0;
  virtual void MovePrevious() = 0;
  virtual int32_t RecordCount() = 0;
  // The first four bytes of the current record's bookmark, low byte first, as one number.
  virtual int32_t BookmarkNumber() = 0;
  // The current record's values, one per field in field order (the edited values while an edit
  // or an addition is pending). The reference holds until the cursor moves, the record is
  // edited, or the recordset is changed or closed.
  virtual const std::vector<Variant>& CurrentValues() = 0;
  // A forward walk's step in one call, for a reader that takes every record it passes: MoveNext
  // unless the cursor is at EOF, and then, when it stands on a record, that record's bookmark
  // number (0 without bookmarks) and values, as BookmarkNumber and CurrentValues give them. False
  // at EOF. `values` is null when another user deleted the record (`deleted`) or when the values
  // could not be read; the reader then asks for them field by field, which raises what it raises.
  struct Step {
    int32_t bookmark = 0;
    const std::vector<Variant>* values = nullptr;
    bool deleted = false;
  };
  virtual bool StepForward(Step& step) = 0;
  // Whether the last find or seek found nothing (NoMatch), and the current record's 0-based
  // position (AbsolutePosition): what a reader asks after a search.
  virtual bool NoMatch() = 0;
  virtual int32_t AbsolutePosition() = 0;
  // The index that orders the records (Index; empty when none is set), and a search on it
  // (Seek): `arguments` holds the comparison ("=", ">=", ">", "<=" or "<") and then one key per
  // index field searched, as the member takes them. Whether it found a record, NoMatch says.
  virtual const std::string& IndexName() = 0;
  virtual void Seek(std::span<const Variant> arguments) = 0;
  virtual void Close() = 0;

protected:
  ~IRecordCursor() = default;
};

}  // namespace com
