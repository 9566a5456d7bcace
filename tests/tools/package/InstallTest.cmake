# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPROGRAMS_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=...
#       -DSQLITE_ODBC_DRIVER=... -DSQLITE3_SHELL=... -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} failed (${result}):\n${out}\n${err}")
  endif()
  set(STEP_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${WORK_DIR}/runtime ${WORK_DIR}/tmp)
file(CHMOD ${WORK_DIR}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(prefix ${WORK_DIR}/prefix)
# The tool and the programs run in a private world: their own registry files, runtime and
# temporary folders, and no display.
set(world ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_RUNTIME_DIR=${WORK_DIR}/runtime TMPDIR=${WORK_DIR}/tmp
    ZEDA_REGISTRY_MACHINE=${WORK_DIR}/machine.reg ZEDA_REGISTRY_USER=${WORK_DIR}/user.reg
    QT_QPA_PLATFORM=offscreen QT_MEDIA_BACKEND=gstreamer)

run_step(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step(configure ${CMAKE_COMMAND} -S ${PROGRAMS_DIR} -B ${WORK_DIR}/build -G Ninja -DCMAKE_BUILD_TYPE=Release
         -DCMAKE_PREFIX_PATH=${prefix} -DCONSUMER_DIR=${CONSUMER_DIR} -DEXAMPLES_DIR=${SOURCE_DIR}/examples)
run_step(build ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(programs ${WORK_DIR}/build)
set(zeda ${world} ${prefix}/bin/zeda)

# The README shows the program and its CMakeLists.txt as they are in consumer/.
file(READ ${SOURCE_DIR}/README.md readme)
foreach(file main.cpp CMakeLists.txt)
  file(READ ${CONSUMER_DIR}/${file} text)
  string(FIND "${readme}" "\n${text}```\n" shown)
  if(shown EQUAL -1)
    message(FATAL_ERROR "README.md (\"Using the library\") does not show ${CONSUMER_DIR}/${file} as it is")
  endif()
endforeach()

# The README's program, on a table and on a database that is not there.
set(db ${WORK_DIR}/people.mdb)
run_step(create ${zeda} create ${db})
run_step(table ${zeda} sql ${db} "CREATE TABLE People (ID LONG, Name TEXT(20))")
run_step(row1 ${zeda} sql ${db} "INSERT INTO People VALUES (1, 'Anna')")
run_step(row2 ${zeda} sql ${db} "INSERT INTO People VALUES (2, 'Ben')")
run_step(program ${world} ${programs}/consumer/print_table ${db} People)
if(NOT STEP_OUTPUT STREQUAL "1\tAnna\n2\tBen\n")
  message(FATAL_ERROR "the program printed:\n${STEP_OUTPUT}")
endif()
# Run directly, not through `cmake -E env`, which would report an abort as exit code 1.
set(missing ${WORK_DIR}/no-such-folder/missing.mdb)
foreach(setting ${world})
  if(setting MATCHES "^([A-Z_]+)=(.*)$")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endif()
endforeach()
execute_process(COMMAND ${programs}/consumer/print_table ${missing} People
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "${missing}" named)
if(NOT result EQUAL 1 OR named EQUAL -1 OR NOT out STREQUAL "")
  message(FATAL_ERROR "a missing database should end the program with exit code 1 and a message naming "
                      "${missing}; it gave ${result}, stdout:\n${out}\nstderr:\n${err}")
endif()

run_step(pkg-config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs zeda)
string(REGEX MATCH "-I([^ \n]+)" include "${STEP_OUTPUT}")
if(NOT EXISTS "${CMAKE_MATCH_1}/components/table/ZedaTable.h" OR NOT STEP_OUTPUT MATCHES "-lzeda_components_table .*-lzeda_rtl")
  message(FATAL_ERROR "zeda.pc does not lead to the installed files:\n${STEP_OUTPUT}")
endif()
message(STATUS "package: installed, built and ran the outside program")

include(${CMAKE_CURRENT_LIST_DIR}/GuideExamples.cmake)
