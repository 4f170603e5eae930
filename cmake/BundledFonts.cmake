# The fonts the game draws with, linked beside the program as fonts/main.ttf
# and fonts/emoji.ttf, so that a start needs no font lookup (fontconfig reads
# its whole configuration when first asked). fc-match picks them when
# configuring, as the game itself would: the family, else any Chinese font,
# and the first face of the file. Without fc-match, or with a font that is not
# the first face of its file, nothing is linked and the game asks fontconfig.
# PAIRLINK_MAIN_FONT / PAIRLINK_EMOJI_FONT name other files; "OFF" links none.
find_program(PAIRLINK_FC_MATCH fc-match)

function(pairlink_match_font out)
  set(${out} "" PARENT_SCOPE)
  if(NOT PAIRLINK_FC_MATCH)
    return()
  endif()
  foreach(pattern IN LISTS ARGN)
    execute_process(COMMAND ${PAIRLINK_FC_MATCH} -f "%{file}|%{index}" "${pattern}"
                    OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND found MATCHES "^(.+)\\|0$")
      set(file "${CMAKE_MATCH_1}")
      if(EXISTS "${file}")
        set(${out} "${file}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

if(NOT DEFINED PAIRLINK_MAIN_FONT)
  pairlink_match_font(found "WenQuanYi Micro Hei:charset=4e2d" ":lang=zh-cn:charset=4e2d")
  set(PAIRLINK_MAIN_FONT "${found}" CACHE STRING "The text font linked beside the program")
endif()
if(NOT DEFINED PAIRLINK_EMOJI_FONT)
  pairlink_match_font(found "Noto Color Emoji:charset=1f600")
  set(PAIRLINK_EMOJI_FONT "${found}" CACHE STRING "The colour emoji font linked beside the program")
endif()

set(PAIRLINK_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${PAIRLINK_FONT_DIR})
foreach(kind main emoji)
  string(TOUPPER ${kind} upper)
  set(file "${PAIRLINK_${upper}_FONT}")
  file(REMOVE ${PAIRLINK_FONT_DIR}/${kind}.ttf)
  if(file AND EXISTS "${file}")
    file(CREATE_LINK "${file}" ${PAIRLINK_FONT_DIR}/${kind}.ttf SYMBOLIC)
    message(STATUS "Font beside the program: ${kind}.ttf -> ${file}")
  endif()
endforeach()
