# What both demonstration programs share: the run time's report of an error that ends a program,
# and stored form descriptions (.dfm text) compiled in as string constants.

if(NOT TARGET zeda_demo_runtime)
  add_library(zeda_demo_runtime STATIC ${CMAKE_CURRENT_LIST_DIR}/ProgramRunTime.cpp)
  target_include_directories(zeda_demo_runtime PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zeda_demo_runtime PUBLIC zeda_ui)
  zeda_target_defaults(zeda_demo_runtime)
endif()

# zeda_demo_form(target DESCRIPTION file.dfm SYMBOL name): adds to `target` a source that defines
# `const char* const name` holding the description's text, rebuilt whenever the file changes.
function(zeda_demo_form target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;SYMBOL" "" ${ARGN})
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DESCRIPTION})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${ARG_SYMBOL}
            -P ${PROJECT_SOURCE_DIR}/demos/EmbedText.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/demos/EmbedText.cmake
    COMMENT "Compiling in ${ARG_DESCRIPTION}")
  target_sources(${target} PRIVATE ${output})
endfunction()
