# Functions of cmake/cpack/post-build.cmake: each package read by its
# platform's own checker, where it is installed, as it is packed.
#
# Reads scratch, CPACK_PRAVOUGAONIK_NOSTRIP and CPACK_PRAVOUGAONIK_SOURCE_DIR.
# Sets nothing: it defines check_with_lintian and check_with_rpmlint.

function(check_with_lintian package)
    find_program(LINTIAN lintian)
    if(NOT LINTIAN)
        message(STATUS "lintian is not installed, so the package is not checked: apt-get install lintian")
        return()
    endif()
    # Every tag is shown; errors and warnings fail the package. A program
    # that keeps its symbols was asked for (nostrip). lintian leaves files of
    # its own in its TMPDIR, so it is given one in the scratch folder.
    set(suppressed)
    if(CPACK_PRAVOUGAONIK_NOSTRIP)
        set(suppressed --suppress-tags unstripped-binary-or-object)
    endif()
    file(MAKE_DIRECTORY ${scratch}/lintian)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${scratch}/lintian
                            ${LINTIAN} --fail-on error,warning --display-info --pedantic ${suppressed} ${package}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lintian finds errors or warnings in ${package}")
    endif()
    message(STATUS "lintian: no error or warning")
endfunction()

function(check_with_rpmlint package)
    find_program(RPMLINT rpmlint)
    if(NOT RPMLINT)
        message(STATUS "rpmlint is not installed, so the package is not checked: apt-get install rpmlint")
        return()
    endif()
    # Errors and warnings fail the package; the exceptions, each with its
    # reason, are in its settings. It reads no settings or rpm macros of the
    # builder's (which would have it expect a file name of theirs): its home
    # is an empty folder.
    file(MAKE_DIRECTORY ${scratch}/rpmlint)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${scratch}/rpmlint --unset=XDG_CONFIG_HOME
                            ${RPMLINT} --strict --config ${CPACK_PRAVOUGAONIK_SOURCE_DIR}/packaging/rpm/rpmlint.toml
                            ${package}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rpmlint finds errors or warnings in ${package}")
    endif()
    message(STATUS "rpmlint: no error or warning")
endfunction()
