#pragma once
// Streams an open DAO recordset to the output in one of the formats, from its current record to
// its end: the header, then each record as it is read, so nothing but the engine's own keyset (8
// bytes a record) grows with the number of rows. Shows a progress bar when stderr is a terminal
// and stops at Ctrl-C with what was written flushed. The recordset is closed in every case.

#include <cstdint>

#include "platform/rtl/Variant.h"
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/ValueFormats.h"

namespace zedatool {

struct StreamOutcome {
  int64_t rows = 0;
  bool interrupted = false;
};

StreamOutcome StreamRecordset(const Variant& recordset, BufferedWriter& out, OutputFormat format);

// The exit code of a finished stream; an interrupted one is reported on stderr with the number of
// rows written.
int StreamExitCode(const StreamOutcome& outcome);

// DAO's recordset type and option for reading a whole source once, in order, without a copy.
inline constexpr int32_t kReadingRecordsetType = 2;  // dbOpenDynaset: reads the table itself
inline constexpr int32_t kReadOnlyOption = 4;        // dbReadOnly

}  // namespace zedatool
