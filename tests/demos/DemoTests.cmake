# The demonstration programs' tests. A window test opens its program's window in its own process
# (the programs' units are libraries) in a real X11 window under one private Xvfb (tests/xvfb/run-in-xvfb.sh) with the xcb
# platform; the test binary stands in for the program, so the sample database is made beside it.
# A program test starts the program itself (ProgramTest.sh); its X server must not reset when the
# script's short-lived xwininfo disconnects, or the program may meet a server that is resetting.
# Screenshots stay in the build folder.

function(zeda_demo_window_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/demos/DemoTestSupport.cpp
                 ${PROJECT_SOURCE_DIR}/tests/platform/ui/XvfbWait.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  zeda_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE ZEDA_TOOL="$<TARGET_FILE:zeda>"
                             ZEDA_DEMO_ARTEFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(${name} zeda)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/xvfb/run-in-xvfb.sh -screen 0 1024x768x24 -- env QT_QPA_PLATFORM=xcb $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "demos;xvfb" TIMEOUT 300 RESOURCE_LOCK xvfb)
endfunction()

# zeda_demo_program_test(name PROGRAM target SAMPLE kind TITLE text SIZE WxH)
function(zeda_demo_program_test name)
  cmake_parse_arguments(ARG "" "PROGRAM;SAMPLE;TITLE;SIZE" "" ${ARGN})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/xvfb/run-in-xvfb.sh -screen 0 1024x768x24 -noreset -- env QT_QPA_PLATFORM=xcb
                   ${PROJECT_SOURCE_DIR}/tests/demos/ProgramTest.sh $<TARGET_FILE:${ARG_PROGRAM}> $<TARGET_FILE:zeda>
                   ${ARG_SAMPLE} ${ARG_TITLE} ${ARG_SIZE} ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "demos;xvfb" TIMEOUT 300 RESOURCE_LOCK xvfb)
endfunction()
