# The library as an installable package: every zeda_library installs itself, its headers and its
# part of the export set; this file writes the CMake package (find_package(Zeda), imported targets
# Zeda::<component>) and the pkg-config file from that set.

set(ZEDA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zeda)
set(ZEDA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zeda)

# The short name a library has in the package: zeda_rtl -> rtl, zeda_components_table -> table.
set(ZEDA_EXPORT_NAMES
  zeda_components_database database
  zeda_components_table table
  zeda_picture_tiff tiff
  zeda_picture_conversion picture_conversion
  zeda_components_picture picture
  zeda_components_media media)

function(zeda_install_library name)
  list(FIND ZEDA_EXPORT_NAMES ${name} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET ZEDA_EXPORT_NAMES ${at} exportName)
  else()
    string(REGEX REPLACE "^zeda_" "" exportName ${name})
  endif()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${exportName})
  install(TARGETS ${name} EXPORT ZedaTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Headers keep their place under the source root, so "platform/rtl/Variant.h" reads the same
  # inside and outside the project.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${ZEDA_INSTALL_INCLUDEDIR}/${folder}
          FILES_MATCHING PATTERN "*.h")
  set_property(GLOBAL APPEND PROPERTY ZEDA_INSTALLED_LIBRARIES ${name})
endfunction()

# Called once every layer was added: the export set, the package files and zeda.pc.
function(zeda_install_package)
  include(CMakePackageConfigHelpers)
  install(EXPORT ZedaTargets NAMESPACE Zeda:: DESTINATION ${ZEDA_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZedaConfig.cmake.in
    ${PROJECT_BINARY_DIR}/ZedaConfig.cmake INSTALL_DESTINATION ${ZEDA_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZedaConfigVersion.cmake COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/ZedaConfig.cmake ${PROJECT_BINARY_DIR}/ZedaConfigVersion.cmake
          DESTINATION ${ZEDA_INSTALL_CMAKEDIR})

  # Static libraries: a user links all of them, each before the ones it uses.
  get_property(libraries GLOBAL PROPERTY ZEDA_INSTALLED_LIBRARIES)
  list(REVERSE libraries)
  set(ZEDA_PC_LIBS "")
  foreach(library ${libraries})
    string(APPEND ZEDA_PC_LIBS " -l${library}")
  endforeach()
  # The prefix is found from the file's own place, so the package works wherever it is installed.
  file(RELATIVE_PATH ZEDA_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zeda.pc.in ${PROJECT_BINARY_DIR}/zeda.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zeda.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
