#pragma once
// Paradox test files written by pxlib, the format's own library.

extern "C" {
#include <paradox.h>  // pxlib's header declares its functions without C linkage
}

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

// A Paradox table written by pxlib itself: Id (the key of a keyed one), a name in code page 1252,
// a Short, a date, a number, a logical; the second record all Null but its Id.
inline void WritePeopleTable(const std::string& path, bool keyed = true) {
  pxdoc_t* doc = PX_new();
  // pxlib owns the field list it is given: both come from its allocator.
  struct Field {
    const char* name;
    char type;
    int length;
  };
  const Field layout[] = {{"Id", pxfLong, 4},      {"Name", pxfAlpha, 20},  {"Count", pxfShort, 2},
                          {"Born", pxfDate, 4},    {"Height", pxfNumber, 8}, {"Alive", pxfLogical, 1}};
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 6, "fields"));
  for (int i = 0; i < 6; ++i)
    fields[i] = {PX_strdup(doc, layout[i].name), layout[i].type, layout[i].length, 0};
  ASSERT_EQ(PX_create_file(doc, fields, 6, path.c_str(), keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB), 0);
  PX_set_value(doc, "codepage", 1252);
  if (keyed) PX_set_value(doc, "numprimkeys", 1);
  std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
  auto put = [&](long key, const char* text, short n, long days, double h, int logical, bool nulls) {
    std::fill(record.begin(), record.end(), 0);
    char* at = record.data();
    PX_put_data_long(doc, at, 4, key);
    if (!nulls) {
      std::string copy(text);
      PX_put_data_alpha(doc, at + 4, 20, copy.data());
      PX_put_data_short(doc, at + 24, 2, n);
      PX_put_data_long(doc, at + 26, 4, days);
      PX_put_data_double(doc, at + 30, 8, h);
      PX_put_data_byte(doc, at + 38, 1, static_cast<char>(logical));
    }
    ASSERT_GE(PX_put_record(doc, record.data()), 0);
  };
  put(1, "Zo\xEB Bront\xEB", -7, DateTimeToTimeStamp(EncodeDate(1961, 12, 24)).Date, 1.72, 1, false);
  put(2, "", 0, 0, 0, 0, true);
  put(3, "Smith", 30000, DateTimeToTimeStamp(EncodeDate(1999, 1, 31)).Date, -12.5, 0, false);
  PX_close(doc);
  PX_delete(doc);
}


// A table with a memo and a BLOB field and its .mb, written by pxlib: a memo short enough to
// stay in the record, none, and a long one in the .mb beside four bytes of binary data.
inline std::string LongParadoxMemo() { return "long memo \xE9 " + std::string(300, 'x'); }

inline void WriteMemoTable(const std::string& folder) {
  pxdoc_t* doc = PX_new();
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 3, "fields"));
  fields[0] = {PX_strdup(doc, "Id"), pxfLong, 4, 0};
  fields[1] = {PX_strdup(doc, "Note"), pxfMemoBLOb, 20, 0};
  fields[2] = {PX_strdup(doc, "Data"), pxfBLOb, 10, 0};
  ASSERT_EQ(PX_create_file(doc, fields, 3, (folder + "/MEMOS.DB").c_str(), pxfFileTypNonIndexDB), 0);
  PX_set_value(doc, "codepage", 1252);
  pxblob_t* blob = PX_new_blob(doc);
  ASSERT_EQ(PX_create_blob_file(blob, (folder + "/MEMOS.MB").c_str()), 0);
  std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
  const std::string texts[] = {"short", "", LongParadoxMemo()};
  for (int i = 0; i < 3; ++i) {
    std::fill(record.begin(), record.end(), 0);
    PX_put_data_long(doc, record.data(), 4, i + 1);
    std::string text = texts[i];
    if (!text.empty()) PX_put_data_blob(doc, record.data() + 4, 20, text.data(), static_cast<int>(text.size()));
    std::string bytes("\x01\x02\x00\x03", 4);
    if (i == 2) PX_put_data_blob(doc, record.data() + 24, 10, bytes.data(), 4);
    ASSERT_GE(PX_put_record(doc, record.data()), 0);
  }
  PX_close(doc);
  PX_delete(doc);
}

// The records of a table as pxlib itself reads them, each as "Id|Name|Count|Born days|Height|Alive"
// (the people table's layout), and the header's code page and file version.
struct PxlibReading {
  std::vector<std::string> records;
  int codePage = 0;
  int fileVersion = 0;
};
inline PxlibReading ReadPeopleWithPxlib(const std::string& path) {
  PxlibReading reading;
  pxdoc_t* doc = PX_new();
  if (PX_open_file(doc, path.c_str()) < 0) {
    PX_delete(doc);
    ADD_FAILURE() << "pxlib cannot open " << path;
    return reading;
  }
  reading.codePage = doc->px_head->px_doscodepage;
  reading.fileVersion = doc->px_head->px_fileversion;
  std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
  for (int i = 0; i < PX_get_num_records(doc); ++i) {
    if (!PX_get_record(doc, i, record.data())) {
      ADD_FAILURE() << "pxlib cannot read record " << i;
      break;
    }
    long id = 0, born = 0;
    short count = 0;
    double height = 0;
    char alive = 0, *name = nullptr;
    std::string line;
    line += PX_get_data_long(doc, record.data(), 4, &id) > 0 ? std::to_string(id) : "-";
    line += "|";
    if (PX_get_data_alpha(doc, record.data() + 4, 20, &name) > 0 && name) line += name;
    if (name) doc->free(doc, name);
    line += "|" + (PX_get_data_short(doc, record.data() + 24, 2, &count) > 0 ? std::to_string(count) : "-");
    line += "|" + (PX_get_data_long(doc, record.data() + 26, 4, &born) > 0 ? std::to_string(born) : "-");
    line += "|" + (PX_get_data_double(doc, record.data() + 30, 8, &height) > 0 ? std::to_string(height) : "-");
    line += "|" + (PX_get_data_byte(doc, record.data() + 38, 1, &alive) > 0 ? std::to_string(int{alive}) : "-");
    reading.records.push_back(line);
  }
  PX_close(doc);
  PX_delete(doc);
  return reading;
}
