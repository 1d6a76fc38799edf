# Makes a package's changelog from CHANGELOG.md: an entry for each version,
# with the package's revision, its items as the package's format writes
# them, dated the day that its heading gives. FORMAT is debian (Debian's
# changelog, each line within 80 columns) or rpm (the %changelog that
# rpmbuild reads).
#
#   cmake -D FORMAT=debian|rpm -D CHANGELOG=CHANGELOG.md -D OUTPUT=changelog
#         -D PACKAGE=name -D VERSION=x.y.z -D REVISION=1
#         -D MAINTAINER="name <address>" -P package-changelog.cmake
#
# VERSION is the project's: the newest entry must be for it.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../changelog.cmake)

file(READ ${CHANGELOG} text)
if(NOT FORMAT MATCHES "^(debian|rpm)$")
    message(FATAL_ERROR "FORMAT is debian or rpm, not '${FORMAT}'")
endif()
set(changelog "")
set(entry_open OFF)
set(number 0)

function(close_entry)
    if(NOT items)
        message(FATAL_ERROR "${CHANGELOG}: ${version} lists no change")
    endif()
    if(FORMAT STREQUAL "debian")
        changelog_format_epoch(${epoch} "%a, %d %b %Y %H:%M:%S +0000" date)
        set(changelog "${changelog}\n -- ${MAINTAINER}  ${date}\n" PARENT_SCOPE)
    endif()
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
            string(APPEND changelog "\n")
        elseif(DEFINED VERSION AND NOT next_version STREQUAL VERSION)
            message(FATAL_ERROR "${CHANGELOG}: the newest version is ${next_version}, the project's is ${VERSION}: "
                                "CHANGELOG.md needs an entry for ${VERSION}")
        endif()
        set(version ${next_version})
        set(epoch ${next_epoch})
        set(entry_open ON)
        set(items 0)
        if(FORMAT STREQUAL "debian")
            set(emitted "${PACKAGE} (${version}-${REVISION}) unstable; urgency=medium")
        else()
            changelog_format_epoch(${epoch} "%a %b %d %Y" date)
            set(emitted "* ${date} ${MAINTAINER} - ${version}-${REVISION}")
        endif()
    elseif(NOT entry_open OR line STREQUAL "")
        # The introduction, and the blank lines between items.
        continue()
    elseif(line MATCHES "^- (.+)$")
        set(emitted "  * ${CMAKE_MATCH_1}")
        if(FORMAT STREQUAL "rpm")
            set(emitted "- ${CMAKE_MATCH_1}")
        endif()
        math(EXPR items "${items} + 1")
    elseif(items GREATER 0 AND line MATCHES "^  ([^ ].*)$")
        set(emitted "    ${CMAKE_MATCH_1}")
        if(FORMAT STREQUAL "rpm")
            set(emitted "  ${CMAKE_MATCH_1}")
        endif()
    else()
        message(FATAL_ERROR "${CHANGELOG}:${number}: neither a heading, nor an item '- ...', nor an item's "
                            "further line indented by two spaces")
    endif()

    string(LENGTH "${emitted}" length)
    if(FORMAT STREQUAL "rpm")
        # rpm would expand a macro in it.
        string(REPLACE "%" "%%" emitted "${emitted}")
    elseif(length GREATER 80)
        message(FATAL_ERROR "${CHANGELOG}:${number}: longer than the 80 columns of a Debian changelog "
                            "once indented as an item there; wrap it")
    endif()
    string(APPEND changelog "${emitted}\n")
    if(line MATCHES "^## " AND FORMAT STREQUAL "debian")
        string(APPEND changelog "\n")
    endif()
endwhile()

if(NOT entry_open)
    message(FATAL_ERROR "${CHANGELOG}: no version in it")
endif()
close_entry()
file(WRITE ${OUTPUT} "${changelog}")
