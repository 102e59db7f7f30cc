# Installation and packaging: `cmake --install` puts the shared library (with
# its SONAME links), the public headers, the px-sdp tool when it is built
# (its rule lives in tools/), a
# CMake package (px_parser_sdp::px_parser_sdp, with a version file) and a
# pkg-config file under the prefix; `cpack -G DEB` (in the build folder) makes
# a Debian package of the same files.
include(CMakePackageConfigHelpers)

set(PX_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/px_parser_sdp)
if(NOT PROJECT_DESCRIPTION)
  set(PROJECT_DESCRIPTION "SDP (RFC 4566) parser and writer engine")
endif()

install(TARGETS px_parser_sdp EXPORT px_parser_sdp_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development FILES_MATCHING PATTERN "*.h")

if(TARGET px-sdp)
  # tools/ installs the tool; installed anywhere, it finds the library in the
  # same prefix (a system prefix finds it on the loader's own path anyway).
  set_target_properties(px-sdp PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

install(EXPORT px_parser_sdp_targets NAMESPACE px_parser_sdp::
  FILE px_parser_sdpTargets.cmake DESTINATION ${PX_CMAKE_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/px_parser_sdpConfig.cmake.in
  ${PROJECT_BINARY_DIR}/px_parser_sdpConfig.cmake INSTALL_DESTINATION ${PX_CMAKE_PACKAGE_DIR})
# The SONAME changes with the major version only, so any 10.x satisfies 10.y.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/px_parser_sdpConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/px_parser_sdpConfig.cmake
              ${PROJECT_BINARY_DIR}/px_parser_sdpConfigVersion.cmake
  DESTINATION ${PX_CMAKE_PACKAGE_DIR} COMPONENT development)

# pkg-config: the prefix is found relative to the .pc file, so the same file
# serves a temporary prefix and the Debian package.
set(PX_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# (measured from a neutral root: only the depth of the folder matters)
file(RELATIVE_PATH PX_PC_RELATIVE_PREFIX /${PX_PC_DIR} /)
string(REGEX REPLACE "/$" "" PX_PC_RELATIVE_PREFIX "${PX_PC_RELATIVE_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/px_parser_sdp.pc.in
  ${PROJECT_BINARY_DIR}/px_parser_sdp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/px_parser_sdp.pc DESTINATION ${PX_PC_DIR}
  COMPONENT development)

# Debian package: library, headers, CMake and pkg-config files and the tool in
# one package; dpkg-shlibdeps works out Depends from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME px-parser-sdp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "px_parser_sdp developers")
set(CPACK_PACKAGE_CONTACT "px_parser_sdp developers <px-parser-sdp@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SDP (RFC 4566) parser and writer engine")
set(CPACK_PACKAGE_DESCRIPTION
    "A shared library that reads and writes Session Description Protocol text for media-streaming hosts, with its C++ headers, CMake and pkg-config files and the px-sdp command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
include(CPack)
