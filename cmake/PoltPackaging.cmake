# Installation: the platform layer, the module, the stand-in component, the host program, the
# interface and platform headers, a CMake package (find_package(PoltFonolix)) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(POLT_PACKAGE_VERSION 2.6.206.203)
set(POLT_INCLUDE_SUBDIR poltfonolix)

set(polt_installed_libraries)
foreach(lib platform PoltFonolix PoltControlStandIn)
  if(TARGET ${lib})
    list(APPEND polt_installed_libraries ${lib})
  endif()
endforeach()
install(TARGETS ${polt_installed_libraries} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET poltfonolix)
  install(TARGETS poltfonolix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Hosts include "idl/manager.h" and "platform/com.h", as inside the project.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/idl/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${POLT_INCLUDE_SUBDIR}/idl
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform/include/platform/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${POLT_INCLUDE_SUBDIR}/platform FILES_MATCHING PATTERN "*.h")

set(polt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/PoltFonolix)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/PoltFonolixConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/PoltFonolixConfig.cmake INSTALL_DESTINATION ${polt_package_dir}
    PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/PoltFonolixConfigVersion.cmake
    VERSION ${POLT_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/PoltFonolixConfig.cmake
              ${CMAKE_BINARY_DIR}/package/PoltFonolixConfigVersion.cmake DESTINATION ${polt_package_dir})

# Relocatable: the prefix is found from the file's own place, so `cmake --install --prefix` works.
file(RELATIVE_PATH POLT_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" POLT_PC_TO_PREFIX "${POLT_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/poltfonolix.pc.in ${CMAKE_BINARY_DIR}/package/poltfonolix.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/poltfonolix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
