# Makes the Debian changelog from CHANGELOG.md: an entry for each version,
# with the Debian revision, its items as Debian writes them, dated the day
# that its heading gives.
#
#   cmake -D CHANGELOG=CHANGELOG.md -D OUTPUT=changelog.Debian -D PACKAGE=name
#         -D VERSION=x.y.z -D REVISION=1 -D MAINTAINER="name <address>"
#         -P debian-changelog.cmake
#
# VERSION is the project's: the newest entry must be for it.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

file(READ ${CHANGELOG} text)
set(debian "")
set(entry_open OFF)
set(number 0)

function(close_entry)
    if(NOT items)
        message(FATAL_ERROR "${CHANGELOG}: ${version} lists no change")
    endif()
    changelog_format_epoch(${epoch} "%a, %d %b %Y %H:%M:%S +0000" date)
    set(debian "${debian}\n -- ${MAINTAINER}  ${date}\n" PARENT_SCOPE)
endfunction()

# Line by line without a CMake list, which would split a line at a semicolon.
while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
        set(line "${text}")
        set(text "")
    else()
        string(SUBSTRING "${text}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    math(EXPR number "${number} + 1")

    if(line MATCHES "^## ")
        if(NOT line MATCHES "^## ([^ ]+) - ([^ ]+)$")
            message(FATAL_ERROR "${CHANGELOG}:${number}: not a heading '## <version> - <YYYY-MM-DD>'")
        endif()
        set(next_version ${CMAKE_MATCH_1})
        changelog_date_epoch(${CMAKE_MATCH_2} next_epoch)
        if(entry_open)
            if(next_epoch GREATER epoch)
                message(FATAL_ERROR "${CHANGELOG}:${number}: ${next_version} is dated after ${version}, "
                                    "which is above it; the newest comes first")
            endif()
            close_entry()
            string(APPEND debian "\n")
        elseif(DEFINED VERSION AND NOT next_version STREQUAL VERSION)
            message(FATAL_ERROR "${CHANGELOG}: the newest version is ${next_version}, the project's is ${VERSION}: "
                                "CHANGELOG.md needs an entry for ${VERSION}")
        endif()
        set(version ${next_version})
        set(epoch ${next_epoch})
        set(entry_open ON)
        set(items 0)
        set(emitted "${PACKAGE} (${version}-${REVISION}) unstable; urgency=medium")
    elseif(NOT entry_open OR line STREQUAL "")
        # The introduction, and the blank lines between items.
        continue()
    elseif(line MATCHES "^- (.+)$")
        set(emitted "  * ${CMAKE_MATCH_1}")
        math(EXPR items "${items} + 1")
    elseif(items GREATER 0 AND line MATCHES "^  ([^ ].*)$")
        set(emitted "    ${CMAKE_MATCH_1}")
    else()
        message(FATAL_ERROR "${CHANGELOG}:${number}: neither a heading, nor an item '- ...', nor an item's "
                            "further line indented by two spaces")
    endif()

    string(LENGTH "${emitted}" length)
    if(length GREATER 80)
        message(FATAL_ERROR "${CHANGELOG}:${number}: longer than the 80 columns of a Debian changelog "
                            "once indented as an item there; wrap it")
    endif()
    string(APPEND debian "${emitted}\n")
    if(line MATCHES "^## ")
        string(APPEND debian "\n")
    endif()
endwhile()

if(NOT entry_open)
    message(FATAL_ERROR "${CHANGELOG}: no version in it")
endif()
close_entry()
file(WRITE ${OUTPUT} "${debian}")
