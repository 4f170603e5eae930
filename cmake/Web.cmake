# The web build: the same sources compiled by emscripten against libraries
# built from Debian's source packages (scripts/web-deps.sh) in
# PAIRLINK_WEB_PREFIX. Stands in for the pkg-config and package look-ups of
# the desktop build with targets of the same names; the tests, the benches,
# the fuzz targets and the asset generator stay native.
#
#   emcmake cmake -S . -B build-web -DPAIRLINK_WEB_PREFIX=$(scripts/web-deps.sh)
#     -DPAIRLINK_WEB_ASSETS=build/assets
#   cmake --build build-web

set(PAIRLINK_WEB_PREFIX "" CACHE PATH "Where scripts/web-deps.sh installed the web libraries")
set(PAIRLINK_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH
  "The asset tree to pack, with its generated pictures and sounds (a desktop build's)")
set(PAIRLINK_WEB_MAIN_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
  "The text font, subset and packed as /fonts/main.ttf")
set(PAIRLINK_WEB_EMOJI_FONT /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf CACHE FILEPATH
  "The colour emoji font, subset and packed as /fonts/emoji.ttf")
# Debian's python3 with python3-fonttools.
set(PAIRLINK_WEB_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that has fontTools")
set(PAIRLINK_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts")
set(PAIRLINK_WEB_PACK "${CMAKE_BINARY_DIR}/pack")
if(NOT EXISTS "${PAIRLINK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "PAIRLINK_WEB_PREFIX must name the libraries scripts/web-deps.sh built")
endif()

set(PAIRLINK_TESTS OFF CACHE BOOL "" FORCE)
set(PAIRLINK_BENCH OFF CACHE BOOL "" FORCE)
set(PAIRLINK_FUZZ OFF CACHE BOOL "" FORCE)

set(P ${PAIRLINK_WEB_PREFIX})
# The game catches exceptions (record parsing, tasks): emscripten's catching on.
add_compile_options(-fexceptions)
# libc++ 13 has the coroutine machinery only as std::experimental (see
# engine/CoroutineSupport.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${P}/include/SDL2;${P}/include"
  INTERFACE_LINK_LIBRARIES
    "${P}/lib/libSDL2_ttf.a;${P}/lib/libSDL2_image.a;${P}/lib/libSDL2_mixer.a;${P}/lib/libSDL2.a;${P}/lib/libfreetype.a")
add_library(PkgConfig::LIBPNG INTERFACE IMPORTED)
set_target_properties(PkgConfig::LIBPNG PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${P}/include"
  INTERFACE_LINK_LIBRARIES "${P}/lib/libpng16.a;${P}/lib/libz.a")
# No fontconfig in a browser: the fonts sit at fixed places in the pack.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${P}/include")

# Called once the game's target exists: how it links and what it packs.
function(pairlink_web_target target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME pairlink SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    -sMINIFY_HTML=0
    -sEXIT_RUNTIME=0
    -lidbfs.js
    # SDL's audio needs these two; a file keeps their '$' away from make.
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    "SHELL:-s EXPORTED_FUNCTIONS=[\"_main\",\"_PairLinkWebCommand\",\"_PairLinkWebWake\",\"_pairlink_host_on_java_back\",\"_pairlink_host_on_java_massage\",\"_free\",\"_malloc\"]"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"ccall\",\"cwrap\",\"UTF8ToString\",\"stringToUTF8\",\"lengthBytesUTF8\",\"FS\"]"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${PAIRLINK_WEB_PACK}@/assets"
    "SHELL:--preload-file ${PAIRLINK_WEB_FONTS}@/fonts")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
  # The asset tree made smaller for the pack (scripts/web-pack.sh).
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${PAIRLINK_WEB_ASSETS}/*)
  # Rewritten only when the tree to pack is another one, so that a change of
  # PAIRLINK_WEB_ASSETS makes the pack again.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pack-source.txt CONTENT "${PAIRLINK_WEB_ASSETS}\n")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/pack.stamp
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-pack.sh ${PAIRLINK_WEB_ASSETS} ${PAIRLINK_WEB_PACK}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/pack.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-pack.sh ${CMAKE_BINARY_DIR}/pack-source.txt ${assets}
    COMMENT "Making the asset pack"
    VERBATIM)
  add_custom_target(pairlink_web_pack DEPENDS ${CMAKE_BINARY_DIR}/pack.stamp)
  add_dependencies(${target} pairlink_web_pack)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/pack.stamp)
  # The fonts, subset to the characters the game can show (scripts/web-fonts.py).
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json
       ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  add_custom_command(
    OUTPUT ${PAIRLINK_WEB_FONTS}/main.ttf ${PAIRLINK_WEB_FONTS}/emoji.ttf
    COMMAND ${PAIRLINK_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-fonts.py
            --main ${PAIRLINK_WEB_MAIN_FONT} --emoji ${PAIRLINK_WEB_EMOJI_FONT}
            --out ${PAIRLINK_WEB_FONTS} ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/src
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-fonts.py ${PAIRLINK_WEB_MAIN_FONT}
            ${PAIRLINK_WEB_EMOJI_FONT} ${texts}
    COMMENT "Subsetting the fonts"
    VERBATIM)
  add_custom_target(pairlink_web_fonts DEPENDS ${PAIRLINK_WEB_FONTS}/main.ttf ${PAIRLINK_WEB_FONTS}/emoji.ttf)
  add_dependencies(${target} pairlink_web_fonts)
  # emcc's link steps run node scripts that need Debian's node modules.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  # The page around the game.
  file(GLOB page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css
       ${CMAKE_SOURCE_DIR}/web/*.webmanifest ${CMAKE_SOURCE_DIR}/web/page.js
       ${CMAKE_SOURCE_DIR}/web/sw.js)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PAIRLINK_WEB_ASSETS}/Web ${CMAKE_BINARY_DIR}/Web
    COMMAND ${PAIRLINK_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-icon.py 192 ${CMAKE_BINARY_DIR}/icon-192.png
    COMMAND ${PAIRLINK_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-icon.py 512 ${CMAKE_BINARY_DIR}/icon-512.png
    VERBATIM)
endfunction()
