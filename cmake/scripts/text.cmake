# Makes one text that the packages hold from its source in the tree, taking
# STEPS in order:
#   sources-only-dropped  drops what README.md has for someone in the sources
#                         (building, the manual page there): each such part
#                         between the two marker comments
#   configured            puts in the @NAME@ values that VALUES sets
#   debian-copyright      Debian's machine-readable copyright file of a
#                         licence: the holder from its copyright line, its
#                         text indented, an empty line written as " ."
#   crlf                  CR LF line ends, which Notepad on older Windows needs
#
#   cmake -D SOURCE=in -D OUTPUT=out -D VALUES=values.cmake -D STEPS=a,b -P text.cmake

cmake_minimum_required(VERSION 3.25)
include(${VALUES})
file(READ ${SOURCE} text)

string(REPLACE "," ";" steps "${STEPS}")
foreach(step IN LISTS steps)
    if(step STREQUAL "sources-only-dropped")
        set(start "<!-- In the sources only")
        set(end "<!-- End of what is in the sources only. -->\n")
        string(LENGTH "${end}" end_length)
        set(kept "")
        while(TRUE)
            string(FIND "${text}" "${start}" at)
            if(at EQUAL -1)
                break()
            endif()
            string(SUBSTRING "${text}" 0 ${at} before)
            string(SUBSTRING "${text}" ${at} -1 text)
            string(FIND "${text}" "${end}" stop)
            if(stop EQUAL -1)
                message(FATAL_ERROR "${SOURCE}: a part in the sources only, with no end to it")
            endif()
            math(EXPR after "${stop} + ${end_length}")
            string(SUBSTRING "${text}" ${after} -1 text)
            string(APPEND kept "${before}")
        endwhile()
        set(text "${kept}${text}")
    elseif(step STREQUAL "configured")
        string(CONFIGURE "${text}" text @ONLY)
    elseif(step STREQUAL "debian-copyright")
        if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
            message(FATAL_ERROR "${SOURCE}: no line 'Copyright (c) <year> <holder>'")
        endif()
        set(holder "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "\n+$" "" text "${text}")
        while(text MATCHES "\n\n")
            string(REPLACE "\n\n" "\n.\n" text "${text}")
        endwhile()
        string(REPLACE "\n" "\n " text "${text}")
        set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${text}
")
    elseif(step STREQUAL "crlf")
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
    else()
        message(FATAL_ERROR "text.cmake: no step '${step}'")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
