# The whole game as one library for a host application (include/pairlink/host.h):
# the objects of every layer in libpairlink.a, and in libpairlink.so
# (PAIRLINK_SHARED), which shows the C interface alone. `cmake --install`
# puts them in lib/, the header in include/pairlink/, the asset tree in
# share/pairlink/, the program in bin/, a CMake package (find_package(pairlink),
# pairlink::pairlink) and pkg-config files (pairlink.pc, pairlink-static.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
find_package(Threads REQUIRED)

option(PAIRLINK_SHARED "Build libpairlink.so beside libpairlink.a" ON)

set(PAIRLINK_LIBRARY_LINKS PkgConfig::SDL2 PkgConfig::FONTCONFIG PkgConfig::LIBPNG Threads::Threads)
set(PAIRLINK_PC_REQUIRES "sdl2 SDL2_ttf SDL2_image SDL2_mixer fontconfig libpng zlib")
# A sanitizer build's library needs its runtimes in the program that links it.
set(PAIRLINK_LIBRARY_LINK_FLAGS "")
if(PAIRLINK_SANITIZE)
  list(APPEND PAIRLINK_LIBRARY_LINK_FLAGS -fsanitize=address,undefined)
endif()
if(PAIRLINK_SANITIZE_THREAD)
  list(APPEND PAIRLINK_LIBRARY_LINK_FLAGS -fsanitize=thread)
endif()
list(JOIN PAIRLINK_LIBRARY_LINK_FLAGS " " PAIRLINK_PC_LINK_FLAGS)

add_library(pairlink_static STATIC ${PAIRLINK_LAYER_OBJECTS})
set_target_properties(pairlink_static PROPERTIES OUTPUT_NAME pairlink LINKER_LANGUAGE CXX)
target_include_directories(pairlink_static INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
target_link_libraries(pairlink_static INTERFACE ${PAIRLINK_LIBRARY_LINKS})
set(PAIRLINK_LIBRARY_TARGETS pairlink_static)

if(PAIRLINK_SHARED AND NOT PAIRLINK_FUZZ)
  add_library(pairlink_shared SHARED ${PAIRLINK_LAYER_OBJECTS})
  set_target_properties(pairlink_shared PROPERTIES OUTPUT_NAME pairlink LINKER_LANGUAGE CXX
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/pairlink.map)
  target_include_directories(pairlink_shared INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
  target_link_libraries(pairlink_shared PRIVATE ${PAIRLINK_LIBRARY_LINKS})
  target_link_options(pairlink_shared PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/pairlink.map -Wl,--exclude-libs,ALL)
  # Every symbol resolved at link time, except in a sanitizer build, whose
  # runtime the program brings.
  if(NOT PAIRLINK_SANITIZE AND NOT PAIRLINK_SANITIZE_THREAD)
    target_link_options(pairlink_shared PRIVATE -Wl,--no-undefined)
  endif()
  list(APPEND PAIRLINK_LIBRARY_TARGETS pairlink_shared)
endif()

# Where the game looks for its assets when --assets does not say: assets/
# beside the program, else the installed tree beside the library
# (share/pairlink from lib/), else the installed tree of this prefix.
file(RELATIVE_PATH PAIRLINK_LIBRARY_TO_ASSETS /prefix/${CMAKE_INSTALL_LIBDIR}
  /prefix/${CMAKE_INSTALL_DATADIR}/pairlink)
target_compile_definitions(pairlink_engine PRIVATE
  PAIRLINK_LIBRARY_TO_ASSETS="${PAIRLINK_LIBRARY_TO_ASSETS}"
  PAIRLINK_INSTALLED_ASSETS="${CMAKE_INSTALL_FULL_DATADIR}/pairlink")

file(RELATIVE_PATH PAIRLINK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(RELATIVE_PATH PAIRLINK_CONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/cmake/pairlink /prefix)
set(PAIRLINK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
# pairlink.pc names libpairlink.so (or, with --static, everything a wholly
# static link needs); pairlink-static.pc names libpairlink.a and the shared
# system libraries it uses.
configure_file(${CMAKE_SOURCE_DIR}/cmake/pairlink.pc.in ${PAIRLINK_PACKAGE_DIR}/pairlink.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/pairlink-static.pc.in
  ${PAIRLINK_PACKAGE_DIR}/pairlink-static.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/pairlinkConfig.cmake.in
  ${PAIRLINK_PACKAGE_DIR}/pairlinkConfig.cmake @ONLY)
write_basic_package_version_file(${PAIRLINK_PACKAGE_DIR}/pairlinkConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)

install(TARGETS ${PAIRLINK_LIBRARY_TARGETS}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS pairlink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/pairlink/host.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pairlink)
install(DIRECTORY ${PAIRLINK_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pairlink)
install(FILES ${PAIRLINK_PACKAGE_DIR}/pairlink.pc ${PAIRLINK_PACKAGE_DIR}/pairlink-static.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(FILES ${PAIRLINK_PACKAGE_DIR}/pairlinkConfig.cmake
  ${PAIRLINK_PACKAGE_DIR}/pairlinkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pairlink)
