# What the sources must agree on before anything is built: LICENSE's
# copyright line is the one CMakeLists.txt writes, and CHANGELOG.md's newest
# entry is this version's, on a day of the calendar. Configuring again
# follows an edit of either.
#
# Reads PRAVOUGAONIK_COPYRIGHT and PROJECT_VERSION. Sets nothing.

include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_copyright REGEX "^Copyright ")
if(NOT licence_copyright STREQUAL PRAVOUGAONIK_COPYRIGHT)
    message(FATAL_ERROR "LICENSE says '${licence_copyright}', CMakeLists.txt '${PRAVOUGAONIK_COPYRIGHT}': "
                        "write the same year in both.")
endif()

changelog_newest(${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_version changelog_date)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest entry is ${changelog_version}, the version is ${PROJECT_VERSION}: "
                        "add '## ${PROJECT_VERSION} - <YYYY-MM-DD>' at its top, with the changes under it.")
endif()
changelog_date_epoch(${changelog_date} changelog_epoch)  # a day of the calendar, or it stops here

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
