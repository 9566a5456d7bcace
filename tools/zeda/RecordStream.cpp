/*
 * Writes the rows of an open recordset through a RowWriter until the end or an interrupt, and
 * turns the outcome into an exit code. The field objects are collected first, since their names
 * make the header and their values make each row. One loop then checks for an interrupt, reads,
 * writes, counts and moves on. Whichever way the loop ends, the recordset is closed before control
 * returns to the caller.
 */
#include "tools/zeda/RecordStream.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/Progress.h"
#include "tools/zeda/RowWriter.h"

namespace zedatool {

namespace {

// Parallel lists: the name and the object at one index belong to the same column.
struct RecordsetFields {
  std::vector<Variant> objects;
  std::vector<std::string> names;
};

RecordsetFields readFields(const Variant& recordset) {
  RecordsetFields fields;
  const Variant collection = com::Get(recordset, "Fields");
  const int32_t count = com::Get(collection, "Count").AsInteger();
  for (int32_t i = 0; i < count; ++i) {
    // A DAO field object gives the value of the recordset's current record, so fetching each
    // object once serves every row.
    Variant field = com::Get(collection, "Item", {i});
    fields.names.push_back(com::Get(field, "Name").AsString());
    fields.objects.push_back(std::move(field));
  }
  return fields;
}

// Closing must not hide the failure that ended the stream.
void closeQuietly(const Variant& recordset) {
  try {
    com::Call(recordset, "Close");
  } catch (const std::exception&) {
  }
}

StreamOutcome streamRows(const Variant& recordset, BufferedWriter& out, OutputFormat format) {
  static const com::Member eof("EOF"), moveNext("MoveNext"), value("Value");
  RecordsetFields fields = readFields(recordset);
  RowWriter writer(out, format, fields.names);
  writer.Header();
  // A dynaset counts the records visited until its keyset is whole; a clone's MoveLast reads the
  // rest of the keyset (shared with the clone) without moving this recordset.
  Progress progress([&] {
    com::Call(com::Call(recordset, "Clone"), "MoveLast");
    return com::Get(recordset, "RecordCount").AsInt64();
  });
  std::vector<Variant> values(fields.objects.size());
  StreamOutcome outcome;
  while (!eof.Get(recordset).AsBoolean()) {
    // Tested between records, so an interrupt never cuts a row in half and `rows` counts just the
    // rows handed to the writer in full.
    if (Interrupted()) {
      outcome.interrupted = true;
      break;
    }
    for (size_t i = 0; i < values.size(); ++i) values[i] = value.Get(fields.objects[i]);
    writer.Row(values);
    progress.Step(++outcome.rows);
    moveNext.Call(recordset);
  }
  // Reached after an interrupt too, so the rows counted in the outcome leave the buffer before it
  // is returned.
  out.Flush();
  return outcome;
}

}  // namespace

StreamOutcome StreamRecordset(const Variant& recordset, BufferedWriter& out, OutputFormat format) {
  InstallInterruptHandler();
  try {
    StreamOutcome outcome = streamRows(recordset, out, format);
    closeQuietly(recordset);
    return outcome;
  } catch (...) {
    closeQuietly(recordset);
    throw;
  }
}

int StreamExitCode(const StreamOutcome& outcome) {
  if (!outcome.interrupted) return exitcode::kSuccess;
  std::fprintf(stderr, "zeda: interrupted after %lld rows\n", static_cast<long long>(outcome.rows));
  return exitcode::kInterrupted;
}

}  // namespace zedatool
