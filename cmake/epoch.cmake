# The time that every package gives its files, and the Windows program its
# header: SOURCE_DATE_EPOCH, as the reproducible-builds convention names it,
# so that whoever builds the same sources makes the same packages, byte for
# byte, wherever and whenever they build. It is taken, in this order, from the
# environment, from the file that the source tarball carries, from the last
# commit of a git checkout, and failing those from the date of the newest
# version in CHANGELOG.md.
#
# Reads SOURCE_DATE_EPOCH in the environment, the file SOURCE_DATE_EPOCH,
# git and CHANGELOG.md. Sets PRAVOUGAONIK_SOURCE_DATE_EPOCH,
# PRAVOUGAONIK_SOURCE_DATE, its day (YYYY-MM-DD in UTC),
# PRAVOUGAONIK_GIT_COMMIT, the last commit where the sources are a git
# checkout of their own, and PRAVOUGAONIK_GIT, the git command that reads it.

include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
find_package(Git QUIET)

set(epoch_file ${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH)
set(PRAVOUGAONIK_GIT_COMMIT "")
set(git_error "")
set(PRAVOUGAONIK_GIT "")
if(GIT_EXECUTABLE)
    # git refuses a checkout that belongs to another user (a folder mounted
    # into a container), which would change the packages' time and leave out
    # the source tarball; what is run here only reads it, so the sources'
    # folder is named safe for these commands alone.
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    set(PRAVOUGAONIK_GIT ${GIT_EXECUTABLE} -c safe.directory=${source_dir})
    # The sources' own checkout only, not one that they were unpacked into.
    execute_process(COMMAND ${PRAVOUGAONIK_GIT} rev-parse --show-toplevel
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        RESULT_VARIABLE status OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
        file(REAL_PATH "${top}" top)
        if(top STREQUAL source_dir)
            execute_process(COMMAND ${PRAVOUGAONIK_GIT} log -1 --no-show-signature "--format=%ct %H"
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE last_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
            if(status EQUAL 0 AND last_commit MATCHES "^([0-9]+) ([0-9a-f]+)$")
                set(commit_time ${CMAKE_MATCH_1})
                # The commit that the source tarball is made from.
                set(PRAVOUGAONIK_GIT_COMMIT ${CMAKE_MATCH_2})
                # A new commit or checkout configures again, so that the
                # packages follow.
                execute_process(COMMAND ${PRAVOUGAONIK_GIT} rev-parse --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE)
                file(REAL_PATH "${head_log}" head_log BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                if(EXISTS ${head_log})
                    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
                endif()
            endif()
        endif()
    endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PRAVOUGAONIK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    set(epoch_origin "SOURCE_DATE_EPOCH in the environment")
elseif(EXISTS ${epoch_file})
    file(STRINGS ${epoch_file} PRAVOUGAONIK_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${epoch_file})
    set(epoch_origin "the file SOURCE_DATE_EPOCH")
elseif(PRAVOUGAONIK_GIT_COMMIT)
    set(PRAVOUGAONIK_SOURCE_DATE_EPOCH ${commit_time})
    set(epoch_origin "the last commit")
else()
    changelog_newest(${PROJECT_SOURCE_DIR}/CHANGELOG.md newest_version newest_date)
    changelog_date_epoch(${newest_date} PRAVOUGAONIK_SOURCE_DATE_EPOCH)
    set(epoch_origin "the date of ${newest_version} in CHANGELOG.md")
    set(no_commit "no git checkout")
    if(EXISTS ${PROJECT_SOURCE_DIR}/.git AND NOT GIT_EXECUTABLE)
        # A checkout all the same: what is missing is the program that reads it.
        set(no_commit "git is not installed to read this checkout's last commit (apt-get install git)")
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git AND git_error)
        # Such as a checkout with no commit yet.
        set(no_commit "no git commit to read (git: ${git_error})")
    endif()
    message(WARNING "No SOURCE_DATE_EPOCH in the environment, no file SOURCE_DATE_EPOCH and ${no_commit}: "
                    "the packages take ${epoch_origin}.")
endif()

if(NOT PRAVOUGAONIK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH from ${epoch_origin} is '${PRAVOUGAONIK_SOURCE_DATE_EPOCH}', "
                        "not a number of seconds since 1970")
endif()
changelog_format_epoch(${PRAVOUGAONIK_SOURCE_DATE_EPOCH} "%Y-%m-%d" PRAVOUGAONIK_SOURCE_DATE)
changelog_format_epoch(${PRAVOUGAONIK_SOURCE_DATE_EPOCH} "%Y-%m-%d %H:%M:%S" epoch_text)
message(STATUS "Packages dated ${epoch_text} UTC (SOURCE_DATE_EPOCH ${PRAVOUGAONIK_SOURCE_DATE_EPOCH}), "
               "from ${epoch_origin}")
