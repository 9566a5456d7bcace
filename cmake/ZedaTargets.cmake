# Common settings for every target of the project.

set(ZEDA_WARNINGS -Wall -Wextra)
set(ZEDA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# A fuzz build instruments the libraries too, so the fuzzer sees coverage and memory errors
# inside them.
if(ZEDA_BUILD_FUZZ)
  set(ZEDA_SANITIZE ON)
  list(APPEND ZEDA_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()

# Applies warnings and, in a ZEDA_SANITIZE build, the sanitizers; a program of that build also
# gets the sanitizer run time's default options (cmake/SanitizerOptions.cpp).
function(zeda_target_defaults target)
  target_compile_options(${target} PRIVATE ${ZEDA_WARNINGS})
  if(ZEDA_SANITIZE)
    target_compile_options(${target} PRIVATE ${ZEDA_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
    endif()
  endif()
endfunction()

# zeda_library(name SOURCES ... DEPS ...): one static library per layer, installed with its
# headers (ZedaPackage.cmake).
function(zeda_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:${ZEDA_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zeda_target_defaults(${name})
  zeda_install_library(${name})
endfunction()

# zeda_test(name SOURCES ... DEPS ...): a GoogleTest binary registered with CTest.
function(zeda_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  zeda_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE ZEDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             ZEDA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# zeda_bench(name SOURCES ... DEPS ...): a Google Benchmark program, run by `./run bench`.
function(zeda_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  zeda_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# zeda_fuzzer(name SOURCES ... DEPS ...): a libFuzzer harness (clang, ZEDA_BUILD_FUZZ=ON), run by
# `./run fuzz <name> <seconds>`.
function(zeda_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()
