# Functions of cmake/cpack/post-build.cmake: each package read by its
# platform's own checker, where it is installed, as it is packed.
#
# Reads scratch, CPACK_PRAVOUGAONIK_NOSTRIP and CPACK_PRAVOUGAONIK_SOURCE_DIR.
# Sets nothing: it defines check_with_lintian and check_with_rpmlint.

# check_with(CHECKER package [ENV setting...] ARGS argument...): runs the
# checker on the package, with the settings added to its environment; errors
# and warnings fail the package. Each checker has a folder of its own in the
# scratch folder, ${scratch}/CHECKER, for what it keeps there.
function(check_with checker package)
    cmake_parse_arguments(PARSE_ARGV 2 run "" "" "ENV;ARGS")
    find_program(${checker}_program ${checker})
    if(NOT ${checker}_program)
        message(STATUS "${checker} is not installed, so the package is not checked: apt-get install ${checker}")
        return()
    endif()
    file(MAKE_DIRECTORY ${scratch}/${checker})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_ENV} ${${checker}_program} ${run_ARGS} ${package}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${checker} finds errors or warnings in ${package}")
    endif()
    message(STATUS "${checker}: no error or warning")
endfunction()

function(check_with_lintian package)
    # Every tag is shown. A program that keeps its symbols was asked for
    # (nostrip). lintian leaves files of its own in its TMPDIR.
    set(suppressed)
    if(CPACK_PRAVOUGAONIK_NOSTRIP)
        set(suppressed --suppress-tags unstripped-binary-or-object)
    endif()
    check_with(lintian ${package} ENV TMPDIR=${scratch}/lintian
               ARGS --fail-on error,warning --display-info --pedantic ${suppressed})
endfunction()

function(check_with_rpmlint package)
    # The exceptions, each with its reason, are in its settings. It reads no
    # settings or rpm macros of the builder's (which would have it expect a
    # file name of theirs): its home is an empty folder.
    check_with(rpmlint ${package} ENV HOME=${scratch}/rpmlint --unset=XDG_CONFIG_HOME
               ARGS --strict --config ${CPACK_PRAVOUGAONIK_SOURCE_DIR}/packaging/rpm/rpmlint.toml)
endfunction()
