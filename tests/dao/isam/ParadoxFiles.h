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

// A keyed Paradox table written by pxlib itself: the key Id, a name in code page 1252, a Long, a
// date, a number, a logical; the second record all Null but its key.
inline void WritePeopleTable(const std::string& path) {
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
  ASSERT_EQ(PX_create_file(doc, fields, 6, path.c_str(), pxfFileTypIndexDB), 0);
  PX_set_value(doc, "codepage", 1252);
  PX_set_value(doc, "numprimkeys", 1);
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

