# A function of cmake/cpack/post-build.cmake: the source tarball, made by git
# archive from the commit that was configured, or, in an unpacked source
# tarball where there is no git, from the files it holds, so that it makes
# itself again.
#
# Reads scratch, epoch, CPACK_SOURCE_PACKAGE_FILE_NAME and
# CPACK_PRAVOUGAONIK_SOURCE_DIR, _GIT and _GIT_COMMIT. Sets nothing: it
# defines make_source_tarball.

# What the sources hold at their top, as git tracks it: a source tarball is
# these and the file SOURCE_DATE_EPOCH. Made by git archive, the tarball is
# checked against this list, so that a new file at the top is named here
# before an unpacked tarball would leave it out.
set(source_entries
    .ci .clang-tidy .gitignore CHANGELOG.md CMakeLists.txt CMakePresets.json CONTRIBUTING.md LICENSE README.md
    bench cmake packaging pravougaonik.1.in src tests)

# The files of unpacked sources under the entries above, into a folder, but
# for Python's caches, which running the tests leaves there, and the page's
# npm packages, which npm ci installs there from the lockfile.
function(copy_unpacked source destination)
    foreach(entry IN LISTS source_entries)
        if(IS_DIRECTORY ${source}/${entry})
            file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${source} ${source}/${entry}/*)
        else()
            set(files ${entry})
        endif()
        list(FILTER files EXCLUDE REGEX "(^|/)(__pycache__|node_modules)/")
        foreach(file IN LISTS files)
            cmake_path(GET file PARENT_PATH folder)
            file(MAKE_DIRECTORY ${destination}/${folder})
            file(COPY_FILE ${source}/${file} ${destination}/${file})
        endforeach()
    endforeach()
endfunction()

# The source tarball, at output, from the commit that the build was
# configured at, or from the files of an unpacked source tarball (which has
# the file SOURCE_DATE_EPOCH) where there is no git. Returns in reason why
# there is none.
function(make_source_tarball output reason)
    set(source ${CPACK_PRAVOUGAONIK_SOURCE_DIR})
    set(git ${CPACK_PRAVOUGAONIK_GIT})
    set(commit ${CPACK_PRAVOUGAONIK_GIT_COMMIT})
    set(${reason} "" PARENT_SCOPE)
    if(NOT commit AND EXISTS ${source}/SOURCE_DATE_EPOCH)
        set(unpacked ON)
    elseif(NOT git)
        set(${reason} "git is not installed" PARENT_SCOPE)
        return()
    elseif(NOT commit)
        set(${reason} "the sources were not a git checkout with a commit when they were configured" PARENT_SCOPE)
        return()
    endif()

    set(name ${CPACK_SOURCE_PACKAGE_FILE_NAME})
    set(tree ${scratch}/source)
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree})
    if(unpacked)
        copy_unpacked(${source} ${tree}/files/${name})
    else()
        # The files as committed, whatever line ends the builder's git would give.
        execute_process(
            COMMAND ${git} -c core.autocrlf=false -c core.eol=lf archive --format=tar --prefix=${name}/
                    --output=${tree}/git.tar ${commit}
            WORKING_DIRECTORY ${source} COMMAND_ERROR_IS_FATAL ANY)
        file(ARCHIVE_EXTRACT INPUT ${tree}/git.tar DESTINATION ${tree}/files)
        file(GLOB tops RELATIVE ${tree}/files/${name} ${tree}/files/${name}/*)
        foreach(listed IN ITEMS tops source_entries)
            set(sorted_${listed} ${${listed}})
            list(SORT sorted_${listed})
        endforeach()
        if(NOT sorted_tops STREQUAL sorted_source_entries)
            message(FATAL_ERROR "The commit's top folder holds '${sorted_tops}', the source tarball's list in "
                                "${CMAKE_CURRENT_FUNCTION_LIST_FILE} '${sorted_source_entries}': name each "
                                "file or folder there, so that an unpacked tarball makes itself again.")
        endif()
    endif()
    # A build from the tarball, where there is no git, takes its time from here.
    file(WRITE ${tree}/files/${name}/SOURCE_DATE_EPOCH "${epoch}\n")
    pack_tar(${tree}/files ${tree}/${name}.tar.gz)
    file(RENAME ${tree}/${name}.tar.gz ${output})
    file(REMOVE_RECURSE ${tree})
    if(unpacked)
        return()
    endif()

    execute_process(COMMAND ${git} rev-parse HEAD WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${git} status --porcelain --untracked-files=no WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE changed)
    if(NOT head STREQUAL commit)
        message(WARNING "The source tarball holds ${commit}, where the build was configured, not HEAD: "
                        "build again to configure again.")
    elseif(changed)
        message(WARNING "The source tarball holds the last commit: the changes not committed are not in it.")
    endif()
endfunction()
