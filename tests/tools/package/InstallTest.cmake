# cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -P InstallTest.cmake

function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} failed (${result}):\n${out}\n${err}")
  endif()
  set(STEP_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${WORK_DIR}/runtime)
set(prefix ${WORK_DIR}/prefix)
# The tool and the program run in a private world: their own registry files and runtime folder.
set(world ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_RUNTIME_DIR=${WORK_DIR}/runtime
    ZEDA_REGISTRY_MACHINE=${WORK_DIR}/machine.reg ZEDA_REGISTRY_USER=${WORK_DIR}/user.reg QT_QPA_PLATFORM=offscreen)

run_step(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step(configure ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G Ninja -DCMAKE_BUILD_TYPE=Release
         -DCMAKE_PREFIX_PATH=${prefix})
run_step(build ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

set(db ${WORK_DIR}/people.mdb)
run_step(create ${world} ${prefix}/bin/zeda create ${db})
run_step(table ${world} ${prefix}/bin/zeda sql ${db} "CREATE TABLE People (ID LONG, Name TEXT(20))")
run_step(row1 ${world} ${prefix}/bin/zeda sql ${db} "INSERT INTO People VALUES (1, 'Anna')")
run_step(row2 ${world} ${prefix}/bin/zeda sql ${db} "INSERT INTO People VALUES (2, 'Ben')")
run_step(program ${world} ${WORK_DIR}/build/print_table ${db} People)
if(NOT STEP_OUTPUT STREQUAL "1\tAnna\n2\tBen\n")
  message(FATAL_ERROR "the program printed:\n${STEP_OUTPUT}")
endif()

run_step(pkg-config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs zeda)
string(REGEX MATCH "-I([^ \n]+)" include "${STEP_OUTPUT}")
if(NOT EXISTS "${CMAKE_MATCH_1}/components/table/ZedaTable.h" OR NOT STEP_OUTPUT MATCHES "-lzeda_components_table .*-lzeda_rtl")
  message(FATAL_ERROR "zeda.pc does not lead to the installed files:\n${STEP_OUTPUT}")
endif()
message(STATUS "package: installed, built and ran the outside program")
