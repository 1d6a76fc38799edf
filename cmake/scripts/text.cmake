# Makes one text that the packages hold from its source in the tree, taking
# STEPS in order:
#   sources-only-dropped  drops what README.md has for someone in the sources
#                         (building, the manual page there): each such part
#                         between the two marker comments
#   configured            puts in the @NAME@ values that VALUES sets
#   debian-copyright      Debian's machine-readable copyright file of a
#                         licence: the holder from its copyright line, its
#                         text indented, an empty line written as " ."
#   versioned             the project's version in place of the one that
#                         README.md writes into the packages' names by hand
#   package-links         each relative Markdown link to a file that the
#                         package holds beside the text, under the name it
#                         has there: LINKS lists them, each NAME or
#                         NAME=SHIPPED-AS; a link to any other file stops
#                         the build, as it would be dead in the package
#   linked-notices        appends the notices of the libraries that the
#                         linker put into the program or had it load, as the
#                         linker's map (PRAVOUGAONIK_LINK_MAP) names them:
#                         their licences, the Debian packages and versions
#                         that they came from, and the licence texts that
#                         the package holds (PRAVOUGAONIK_NOTICE_TEXTS ON)
#                         or where the system has them (OFF, for a .deb)
#   crlf                  CR LF line ends, which Notepad on older Windows needs
#
#   cmake -D SOURCE=in -D OUTPUT=out -D VALUES=values.cmake -D STEPS=a,b [-D LINKS=a,b=c] -P text.cmake

cmake_minimum_required(VERSION 3.25)
include(${VALUES})
include(${CMAKE_CURRENT_LIST_DIR}/linked-notices.cmake)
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
Comment: NOTICE, beside this file, names the libraries that the program
 is linked with, their licences and the Debian packages they came from.

Files: *
Copyright: ${holder}
License: Expat
 ${text}
")
    elseif(step STREQUAL "versioned")
        # pravougaonik-1.0.0-linux-x86_64.tar.gz, pravougaonik_1.0.0-1_amd64.deb
        string(REGEX REPLACE "(${PROJECT_NAME}[-_])[0-9]+(\\.[0-9]+)+([-_.])" "\\1${PROJECT_VERSION}\\3"
               text "${text}")
    elseif(step STREQUAL "package-links")
        string(REPLACE "," ";" shipped "${LINKS}")
        # Each link's target, read one after the other: a list of the links
        # themselves would take their brackets for its own.
        set(targets)
        set(rest "${text}")
        while(rest MATCHES "\\]\\(([^)]*)\\)")
            set(target "${CMAKE_MATCH_1}")
            string(FIND "${rest}" "](${target})" at)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${rest}" ${at} -1 rest)
            if(NOT target MATCHES "^[a-z]+:|^#")  # a web page, or a heading of the text itself
                list(APPEND targets "${target}")
            endif()
        endwhile()
        list(REMOVE_DUPLICATES targets)
        foreach(target IN LISTS targets)
            set(found "")
            foreach(name IN LISTS shipped)
                if(name STREQUAL target)
                    set(found "${name}")
                elseif(name MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL target)
                    set(found "${CMAKE_MATCH_2}")
                endif()
            endforeach()
            if(NOT found)
                message(FATAL_ERROR "${SOURCE} links ${target}, which the package does not hold beside it "
                                    "(it holds ${LINKS}): keep that link to a part in the sources only")
            endif()
            string(REPLACE "](${target})" "](${found})" text "${text}")
        endforeach()
    elseif(step STREQUAL "linked-notices")
        linked_notices(notices)
        string(APPEND text "${notices}")
    elseif(step STREQUAL "crlf")
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
    else()
        message(FATAL_ERROR "text.cmake: no step '${step}'")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
