# The guide's examples (examples/, docs/guide/), built by InstallTest.cmake against the installed
# package: each runs on a database made here and must print exactly its examples/NAME/output.txt.
# Included by InstallTest.cmake, whose `world`, `zeda`, `programs` and `prefix` it uses.

set(examples ${SOURCE_DIR}/examples)
set(data ${WORK_DIR}/examples)
file(MAKE_DIRECTORY ${data})

# Runs the command (after NAME) in the private world and compares its output with NAME's file.
function(check_example name)
  execute_process(COMMAND ${world} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ ${examples}/${name}/output.txt expected)
  if(NOT result EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "example ${name} ended with ${result} and printed:\n${out}\ninstead of:\n${expected}\n"
                        "stderr:\n${err}")
  endif()
  message(STATUS "example ${name}: printed what examples/${name}/output.txt says")
endfunction()

# A database the tool makes from Jet SQL statements.
function(make_database path)
  run_step("create ${path}" ${zeda} create ${path})
  foreach(statement ${ARGN})
    run_step("${statement}" ${zeda} sql ${path} "${statement}")
  endforeach()
endfunction()

# The guide (docs/guide/) quotes the examples as they are: each ```cpp block is a piece of an
# example's main.cpp, each ```sh block a piece of the tool's session, each ```text block an
# example's whole output (without the CR of CSV lines).
set(example_names native-database access-file odbc-source sort-filter-locate master-detail editing pictures media
    zeda-tool)
set(sources "")
foreach(name ${example_names})
  if(EXISTS ${examples}/${name}/main.cpp)
    file(READ ${examples}/${name}/main.cpp text)
    string(APPEND sources "${text}")
  endif()
  file(READ ${examples}/${name}/output.txt output_${name})
  string(REPLACE "\r" "" output_${name} "${output_${name}}")
endforeach()
file(READ ${examples}/zeda-tool/session.sh session)

function(check_guide_page page)
  file(READ ${page} rest)
  set(blocks 0)
  string(FIND "${rest}" "\n```" open)
  while(NOT open EQUAL -1)
    math(EXPR open "${open} + 4")
    string(SUBSTRING "${rest}" ${open} -1 rest)
    string(FIND "${rest}" "\n" end_of_line)
    string(SUBSTRING "${rest}" 0 ${end_of_line} language)
    math(EXPR end_of_line "${end_of_line} + 1")
    string(SUBSTRING "${rest}" ${end_of_line} -1 rest)
    string(FIND "${rest}" "```\n" close)
    string(SUBSTRING "${rest}" 0 ${close} block)
    math(EXPR close "${close} + 3")
    string(SUBSTRING "${rest}" ${close} -1 rest)
    math(EXPR blocks "${blocks} + 1")
    if(language STREQUAL "cpp")
      string(FIND "${sources}" "${block}" at)
      set(where "any example's main.cpp")
    elseif(language STREQUAL "sh")
      string(FIND "${session}" "${block}" at)
      set(where "examples/zeda-tool/session.sh")
    elseif(language STREQUAL "text")
      set(at -1)
      set(where "any example's output.txt")
      foreach(name ${example_names})
        if(block STREQUAL "${output_${name}}")
          set(at 0)
        endif()
      endforeach()
    else()
      set(at 0)
    endif()
    if(at EQUAL -1)
      message(FATAL_ERROR "${page}: this ${language} block is not in ${where}:\n${block}")
    endif()
    string(FIND "${rest}" "\n```" open)
  endwhile()
  message(STATUS "guide ${page}: ${blocks} blocks, each as in the examples")
endfunction()
file(GLOB guide_pages ${SOURCE_DIR}/docs/guide/*.md)
foreach(page ${guide_pages})
  check_guide_page(${page})
endforeach()

check_example(native-database ${programs}/examples/native-database/native_database ${data}/people.mdb)

file(COPY_FILE ${SOURCE_DIR}/tests/fixtures/mdb/jackcess-testV2010.accdb ${data}/testV2010.accdb)
check_example(access-file ${programs}/examples/access-file/access_file ${data}/testV2010.accdb Table1)

# Customers and their orders, for the table examples; each example gets a copy of its own.
make_database(${data}/shop.mdb
  "CREATE TABLE Customers (ID LONG PRIMARY KEY, Name TEXT(50) NOT NULL, City TEXT(50))"
  "INSERT INTO Customers VALUES (1, 'Anna', 'Bern')"
  "INSERT INTO Customers VALUES (2, 'Ben', 'Basel')"
  "INSERT INTO Customers VALUES (3, 'Chloé', 'Chur')"
  "INSERT INTO Customers VALUES (4, 'Carl', 'Bern')"
  "CREATE TABLE Orders (ID LONG PRIMARY KEY, CustomerID LONG NOT NULL, Item TEXT(50), Amount CURRENCY)"
  "INSERT INTO Orders VALUES (1, 1, 'Bread', 3.2)"
  "INSERT INTO Orders VALUES (2, 1, 'Apples', 4.5)"
  "INSERT INTO Orders VALUES (3, 2, 'Coffee', 12)"
  "INSERT INTO Orders VALUES (4, 3, 'Milk', 1.8)")
foreach(name sort-filter-locate master-detail editing)
  file(COPY_FILE ${data}/shop.mdb ${data}/${name}.mdb)
  string(REPLACE "-" "_" program ${name})
  check_example(${name} ${programs}/examples/${name}/${program} ${data}/${name}.mdb)
endforeach()

# An ODBC data source on the SQLite ODBC driver, named in private unixODBC files.
if(NOT SQLITE_ODBC_DRIVER OR NOT SQLITE3_SHELL)
  message(FATAL_ERROR "the ODBC example needs the SQLite ODBC driver and the sqlite3 shell (./run setup installs "
                      "libsqliteodbc and sqlite3); found: '${SQLITE_ODBC_DRIVER}', '${SQLITE3_SHELL}'")
endif()
set(odbc ${data}/odbc)
file(MAKE_DIRECTORY ${odbc})
# DontDLClose keeps the driver loaded, so the sanitizer build names it in what it reports.
file(WRITE ${odbc}/odbcinst.ini "[SQLite3]\nDriver=${SQLITE_ODBC_DRIVER}\nDontDLClose=1\n")
file(WRITE ${odbc}/odbc.ini "[guide_cities]\nDriver=SQLite3\nDatabase=${odbc}/cities.sqlite\nTimeout=2000\n")
file(WRITE ${odbc}/user.ini "")
run_step("the ODBC example's data" ${SQLITE3_SHELL} ${odbc}/cities.sqlite
         "CREATE TABLE Cities (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL, Population INTEGER);
          INSERT INTO Cities VALUES (1, 'Bern', 134591), (2, 'Basel', 173863), (3, 'Chur', 37676);")
# In the sanitizer build, unixODBC's driver manager keeps some of a connection's allocations, which
# scripts/lsan.supp names by its library; it is built without frame pointers, so the fast unwinder
# stops in it without naming it, and only the slow one shows the library the suppression needs.
check_example(odbc-source ${CMAKE_COMMAND} -E env ODBCSYSINI=${odbc} ODBCINI=${odbc}/user.ini
              "LSAN_OPTIONS=$ENV{LSAN_OPTIONS}:fast_unwind_on_malloc=0"
              ${programs}/examples/odbc-source/odbc_source guide_cities)

file(MAKE_DIRECTORY ${data}/pictures ${data}/media)
run_step("sample image" ${zeda} sample image ${data}/pictures)
check_example(pictures ${programs}/examples/pictures/pictures ${data}/pictures/image.mdb ${data}/pictures)
run_step("sample media" ${zeda} sample media ${data}/media)
check_example(media ${programs}/examples/media/media ${data}/media/Media.mdb ${data}/media)

file(MAKE_DIRECTORY ${data}/session)
check_example(zeda-tool ${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}" sh ${examples}/zeda-tool/session.sh
              ${data}/session)
