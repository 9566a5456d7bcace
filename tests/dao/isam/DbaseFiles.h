#pragma once
// dBASE test files written by another program: Python's dbf module (Debian's python3-dbf), run on
// a script the test gives, and the files of a public reader's test suite.

#include <filesystem>
#include <string>

#include "PythonFiles.h"

// Copies a file of tests/fixtures/dbase into `folder`, under the same name.
inline void CopyDbaseFixture(const std::string& name, const std::string& folder) {
  std::filesystem::copy_file(std::string(ZEDA_FIXTURES_DIR) + "/dbase/" + name, folder + "/" + name);
}

// A table as Python's dbf module writes it: `kind` is its dbf_type ('db3', 'fp' or 'vfp'), in
// code page 850. Accented names, a memo with a line break, a date, a Null row and a deleted record.
inline std::string PeopleTableScript(const std::string& kind) {
  return "import dbf, datetime\n"
         "t = dbf.Table('people', 'name C(20); born D; height N(6,2); alive L; note M', dbf_type='" + kind +
         "', codepage='cp850')\n"
         "t.open(dbf.READ_WRITE)\n"
         "t.append(('Zoë Brontë', datetime.date(1961, 12, 24), 1.72, True, 'a memo\\nwith é'))\n"
         "t.append(('Ånund', None, None, None, None))\n"
         "t.append(('Gone', datetime.date(2000, 1, 1), 3, False, 'x'))\n"
         "dbf.delete(t[2])\n"
         "t.append(('Smith', datetime.date(1999, 1, 31), -12.5, False, 'third'))\n"
         "t.close()\n";
}
