// 100,000 rows of a .dbf (a text, a date, a number, a logical and a memo) and of a Paradox table
// (a key, a text, a date, a number, a logical): every value of every row read through the engine
// (forward-only recordsets), through the table readers alone, and beside them the formats' own
// libraries in the same run: Python's dbf module (Debian's python3-dbf) reading the .dbf, and
// pxlib's own reading loop (PX_get_record and PX_get_data_*) over the Paradox table.

extern "C" {
#include <paradox.h>  // pxlib's header declares its functions without C linkage
}

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dao/Registration.h"
#include "dao/isam/dbase/DbfTable.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

// Both writers make this many rows, and each timed reader checks its row count against it, so a
// short read shows as an error and not as a fast result.
constexpr int kRows = 100000;
constexpr int kForwardOnly = 8;

// Stores the low `width` bytes of value, lowest first, over bytes that must already exist: 100000
// at width 4 becomes A0 86 01 00. The width may not pass 4, as a 32-bit value cannot be shifted by
// 32.
void putLe(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A dBASE III table with its .dbt, written byte by byte as the format lays them out.
void writeDbf(const std::string& dbf, const std::string& dbt) {
  struct Column {
    const char* name;
    char type;
    int length, decimals;
  };
  const Column columns[] = {{"NAME", 'C', 20, 0}, {"DAY", 'D', 8, 0}, {"AMOUNT", 'N', 12, 2}, {"FLAG", 'L', 1, 0},
                            {"NOTE", 'M', 10, 0}};
  // The header is 32 bytes, 32 for each of the five columns and one end byte, 193 in all. A record
  // is the deletion mark and the column lengths, 52 bytes. Both must follow any change to the
  // columns.
  const int headerSize = 32 + 32 * 5 + 1, recordSize = 1 + 20 + 8 + 12 + 1 + 10;
  std::string header(headerSize, '\0');
  header[0] = '\x83';
  putLe(header, 4, kRows, 4);
  putLe(header, 8, headerSize, 2);
  putLe(header, 10, recordSize, 2);
  header[29] = '\x03';  // code page 1252
  for (int i = 0; i < 5; ++i) {
    // At most ten characters and a zero byte are written, so the name never reaches the type byte
    // at offset 11; the rest stays zero from the header's construction.
    std::snprintf(&header[32 + 32 * i], 11, "%s", columns[i].name);
    header[32 + 32 * i + 11] = columns[i].type;
    header[32 + 32 * i + 16] = static_cast<char>(columns[i].length);
    header[32 + 32 * i + 17] = static_cast<char>(columns[i].decimals);
  }
  header[headerSize - 1] = '\x0D';
  std::ofstream out(dbf, std::ios::binary);
  out << header;
  // The first 512-byte block is kept for the memo file's own header, so the text of row 1 starts
  // in block 1.
  std::string memo(512, '\0');
  char record[128];
  for (int i = 1; i <= kRows; ++i) {
    // Taken before the text is appended, while memo ends on a block boundary, so it is the number
    // of the block where this row's text will start.
    const uint32_t block = static_cast<uint32_t>(memo.size() / 512);
    memo += "memo of row " + std::to_string(i) + " with \xE9\x1A\x1A";
    // Rounds up to whole blocks: after row 1 the 512 + 22 bytes become 1024. Without it the next
    // row's block number would point into the wrong place.
    memo.resize((memo.size() + 511) / 512 * 512, '\0');
    // The leading space marks the record as not deleted, and the widths must add up to recordSize.
    // Row 1 gives the date 20010202, the amount 1.25 padded to 12 places, T and block 1. The day
    // stays within 1 to 28, so it is valid in every month.
    std::snprintf(record, sizeof record, " %-20.20s2001%02d%02d%12.2f%c%10u", ("Name \xE9 " + std::to_string(i)).c_str(),
                  i % 12 + 1, i % 28 + 1, i + 0.25, i % 2 ? 'T' : 'F', block);
    out.write(record, recordSize);
  }
  out << '\x1A';
  // The block count can be filled in only now that every text is appended: one header block and
  // one block a row, 100001, which is the next free block.
  putLe(memo, 0, static_cast<uint32_t>(memo.size() / 512), 4);
  std::ofstream(dbt, std::ios::binary) << memo;
}

void writeParadox(const std::string& path) {
  pxdoc_t* doc = PX_new();
  // The array and the names come from the document's own allocator because PX_create_file keeps
  // them as the document's field list.
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 5, "fields"));
  fields[0] = {PX_strdup(doc, "Id"), pxfLong, 4, 0};
  fields[1] = {PX_strdup(doc, "Name"), pxfAlpha, 20, 0};
  fields[2] = {PX_strdup(doc, "Day"), pxfDate, 4, 0};
  fields[3] = {PX_strdup(doc, "Amount"), pxfNumber, 8, 0};
  fields[4] = {PX_strdup(doc, "Flag"), pxfLogical, 1, 0};
  PX_create_file(doc, fields, 5, path.c_str(), pxfFileTypIndexDB);
  PX_set_value(doc, "codepage", 1252);
  PX_set_value(doc, "numprimkeys", 1);
  // The fields lie back to back without padding, 4 + 20 + 4 + 8 + 1 = 37 bytes, which gives the
  // offsets 0, 4, 24, 28 and 36 used below and again in ParadoxWithPxlibsOwnLoop.
  std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
  for (int i = 1; i <= kRows; ++i) {
    std::string name = "Name \xE9 " + std::to_string(i);
    PX_put_data_long(doc, record.data(), 4, i);
    PX_put_data_alpha(doc, record.data() + 4, 20, name.data());
    PX_put_data_long(doc, record.data() + 24, 4, 730486 + i % 365);
    PX_put_data_double(doc, record.data() + 28, 8, i + 0.25);
    PX_put_data_byte(doc, record.data() + 36, 1, static_cast<char>(i % 2));
    PX_put_record(doc, record.data());
  }
  PX_close(doc);
  PX_delete(doc);
}

// Owns the folder with both tables and the one workspace the engine benchmarks share. The
// environment is set before the engine is registered, so that its registry files are the ones in
// this folder, and PX_boot comes before any other pxlib call.
struct Fixture {
  std::string folder, dbase, paradox;
  Variant workspace;

  Fixture() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_dbase_bench_XXXXXX";
    folder = ::mkdtemp(pattern.data());
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    dbase = folder + "/dbase";
    paradox = folder + "/paradox";
    std::filesystem::create_directory(dbase);
    std::filesystem::create_directory(paradox);
    writeDbf(dbase + "/rows.dbf", dbase + "/rows.dbt");
    PX_boot();
    writeParadox(paradox + "/ROWS.DB");
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
  }
  ~Fixture() {
    // The workspace is let go before the folder under it is deleted; as a member it would
    // otherwise last until after this body.
    workspace = Variant();
    std::filesystem::remove_all(folder);
  }
};

// Built at the first call and kept until the program ends. Every benchmark calls it before its
// timing loop, so writing the tables is not measured.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Each iteration opens the database and recordset anew, so opening counts in the time. The Field
// objects are fetched once, before the row loop, which relies on each giving the value of the row
// the recordset stands on.
void readThroughEngine(benchmark::State& state, const std::string& folder, const char* connect, const char* table) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Variant db = com::Call(f.workspace, "OpenDatabase", {folder, false, true, connect});
    Variant rs = com::Call(db, "OpenRecordset", {table, kForwardOnly});
    com::Member moveNext("MoveNext"), eof("EOF"), value("Value");
    Variant fields = com::Get(rs, "Fields");
    std::vector<Variant> field;
    for (int i = 0; i < com::Get(fields, "Count").AsInteger(); ++i) field.push_back(com::Get(fields, "Item", {i}));
    int64_t rows = 0;
    for (; !eof.Get(rs).AsBoolean(); moveNext.Call(rs), ++rows)
      for (const Variant& v : field) benchmark::DoNotOptimize(value.Get(v));
    if (rows != kRows) state.SkipWithError("not every row was read");
    com::Call(db, "Close");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// One pass over the table with a fresh cursor, without the engine. The caller gives the number of
// columns, which must match the table.
void readWithTheReader(benchmark::State& state, dao::store::ForeignTable& table, int columns) {
  int64_t rows = 0;
  for (auto cursor = table.Scan(); cursor->Next(); ++rows)
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(cursor->Value(c));
  if (rows != kRows) state.SkipWithError("not every row was read");
}

void DbfThroughEngine(benchmark::State& state) { readThroughEngine(state, fixture().dbase, "dBASE III;", "rows"); }

void DbfWithTheReaderAlone(benchmark::State& state) {
  Fixture& f = fixture();
  // What Open returns is a temporary that lasts until the whole call has ended, so the table
  // outlives its cursor. Opening is part of the measured time.
  for (auto _ : state) readWithTheReader(state, *dao::isam::dbase::DbfTable::Open(f.dbase + "/rows.dbf", true), 5);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void DbfWithPythonsDbfModule(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string script = f.folder + "/read.py";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before python3 runs it. A wrong row count fails the assert, and the non-zero exit status
  // reaches the check below.
  std::ofstream(script) << "import dbf\n"
                           "t = dbf.Table('" << f.dbase << "/rows.dbf')\n"
                           "t.open(dbf.READ_ONLY)\n"
                           "n = 0\n"
                           "for r in t:\n"
                           "    for v in r:\n"
                           "        pass\n"
                           "    n += 1\n"
                           "assert n == " << kRows << "\n";
  const std::string command = "/usr/bin/python3 '" + script + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("python3 failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

void ParadoxThroughEngine(benchmark::State& state) { readThroughEngine(state, fixture().paradox, "Paradox 5.X;", "ROWS"); }

void ParadoxWithTheReaderAlone(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) readWithTheReader(state, *dao::isam::paradox::ParadoxTable::Open(f.paradox + "/ROWS.DB"), 5);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Decodes the same five fields as the other Paradox readers, opening and closing the file in each
// iteration as they open theirs.
void ParadoxWithPxlibsOwnLoop(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    pxdoc_t* doc = PX_new();
    if (PX_open_file(doc, (f.paradox + "/ROWS.DB").c_str()) < 0) state.SkipWithError("pxlib cannot open the table");
    pxfield_t* fields = PX_get_fields(doc);
    std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
    const int count = PX_get_num_records(doc);
    for (int recno = 0; recno < count; ++recno) {
      PX_get_record(doc, recno, record.data());
      char* at = record.data();
      long l = 0;
      double d = 0;
      char b = 0, *text = nullptr;
      PX_get_data_long(doc, at, fields[0].px_flen, &l);
      // The text is allocated by the document for each value, so it is freed at once; a result of
      // 0 or less leaves nothing to free.
      if (PX_get_data_alpha(doc, at + 4, fields[1].px_flen, &text) > 0) doc->free(doc, text);
      PX_get_data_long(doc, at + 24, fields[2].px_flen, &l);
      PX_get_data_double(doc, at + 28, fields[3].px_flen, &d);
      PX_get_data_byte(doc, at + 36, fields[4].px_flen, &b);
      // Using the decoded values keeps the compiler from dropping the reads.
      benchmark::DoNotOptimize(l + d + b);
    }
    if (count != kRows) state.SkipWithError("not every row was read");
    PX_close(doc);
    PX_delete(doc);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(DbfThroughEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(DbfWithTheReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Wall-clock time matters here because the work is done in a child process, whose time is not in
// this process's CPU time. It includes starting the interpreter and importing the module.
BENCHMARK(DbfWithPythonsDbfModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(ParadoxThroughEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ParadoxWithTheReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ParadoxWithPxlibsOwnLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
