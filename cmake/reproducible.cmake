# Run by CPack once it has made the packages, before it copies them out
# (CPACK_POST_BUILD_SCRIPTS). CPack's archives take each file's time, owner and
# mode from the builder and list the files in the order the file system gives
# them, so each package is made again here from what CPack put in it: every
# entry gets the time SOURCE_DATE_EPOCH, root (0/0) as its owner, and 0755 if
# it is a folder or a program and 0644 otherwise, whatever the builder's uid,
# umask and time zone; the entries are in sorted order, and gzip writes no time
# into its header. Whoever builds the same sources then makes the same
# packages, byte for byte.
#
# The .deb is then checked by lintian, and the .rpm, which rpmbuild makes the
# same way itself, by rpmlint, where each is installed; a package of any other
# kind is left as it was made. Beside the zip comes the .msi, from the zip's
# files. Beside the Linux package, and for package_source in place of what
# CPack made, comes the source tarball: the last commit's tracked files, as
# git archive gives them, or in an unpacked source tarball, where there is no
# git, the files it holds, so that it makes itself again. Last, SHA256SUMS
# names every package in the folder.

cmake_minimum_required(VERSION 3.25)

set(epoch ${CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH})
set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/reproducible)
# What the tools would otherwise take from the builder's environment.
unset(ENV{GZIP})
unset(ENV{TAR_OPTIONS})
unset(ENV{ZIPOPT})
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)  # zip writes the local time
set(ENV{SOURCE_DATE_EPOCH} ${epoch})  # dpkg-deb's time for the ar members

function(require_program variable name package)
    find_program(${variable} ${name})
    if(NOT ${variable})
        message(FATAL_ERROR "Making the packages needs ${name}: on Debian, apt-get install ${package}")
    endif()
    set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()

# What a tree holds, relative to it, each folder before what it holds and the
# names of a folder in byte order, as GNU tar's --sort=name has them: the
# slash is put below every other byte for the sort.
function(sorted_entries tree out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
    string(ASCII 1 low)
    list(TRANSFORM entries REPLACE "/" "${low}")
    list(SORT entries)
    list(TRANSFORM entries REPLACE "${low}" "/")
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# The modes and times of a tree, for the tools that take them from the files.
function(normalize tree)
    require_program(CHMOD chmod coreutils)
    require_program(TOUCH touch coreutils)
    execute_process(COMMAND ${CHMOD} -R u=rwX,go=rX ${tree} COMMAND_ERROR_IS_FATAL ANY)
    sorted_entries(${tree} entries)
    list(TRANSFORM entries PREPEND ${tree}/)
    execute_process(COMMAND ${TOUCH} -h -d @${epoch} ${tree} ${entries} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A .tar.gz of what a tree holds.
function(pack_tar tree output)
    require_program(TAR tar tar)
    require_program(GZIP gzip gzip)
    normalize(${tree})
    file(GLOB tops RELATIVE ${tree} ${tree}/*)
    execute_process(
        COMMAND ${TAR} --create --file=- --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                --mtime=@${epoch} --mode=u=rwX,go=rX --directory=${tree} ${tops}
        COMMAND ${GZIP} -9n
        OUTPUT_FILE ${output}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A .zip of what a tree holds: Info-ZIP's zip with -X stores no owner and no
# time but the DOS one, which it takes from each file in local time (UTC here).
function(pack_zip tree output)
    require_program(ZIP zip zip)
    normalize(${tree})
    sorted_entries(${tree} entries)
    file(REMOVE ${output})  # zip would add to it
    execute_process(COMMAND ${ZIP} -X -9 -q ${output} ${entries} WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A package made again from the one CPack made. CPack's is moved aside first,
# so that a failure leaves no package for CPack to copy out.
function(remake package)
    cmake_path(GET package FILENAME name)
    set(made ${scratch}/cpack/${name})
    set(tree ${scratch}/package)
    set(remade ${scratch}/${name})
    file(REMOVE_RECURSE ${scratch})
    file(MAKE_DIRECTORY ${scratch}/cpack)
    file(RENAME ${package} ${made})
    if(name MATCHES "\\.tar\\.gz$")
        file(ARCHIVE_EXTRACT INPUT ${made} DESTINATION ${tree})
        pack_tar(${tree} ${remade})
    elseif(name MATCHES "\\.zip$")
        file(ARCHIVE_EXTRACT INPUT ${made} DESTINATION ${tree})
        pack_zip(${tree} ${remade})
        if(CPACK_PRAVOUGAONIK_MSI_SOURCE)
            string(REGEX REPLACE "\\.zip$" ".msi" msi "${name}")
            make_msi(${tree}/${CPACK_PACKAGE_FILE_NAME} ${CPACK_PACKAGE_DIRECTORY}/${msi})
        endif()
    elseif(name MATCHES "\\.deb$")
        # The files and the control files as CPack made them (the library
        # dependencies, the sums), packed again by dpkg-deb: owners root,
        # entries sorted, ar members dated SOURCE_DATE_EPOCH.
        require_program(DPKG_DEB dpkg-deb dpkg)
        execute_process(COMMAND ${DPKG_DEB} --raw-extract ${made} ${tree} COMMAND_ERROR_IS_FATAL ANY)
        installed_size(${tree} size)
        file(READ ${tree}/DEBIAN/control control)
        string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
        file(WRITE ${tree}/DEBIAN/control "${control}")
        normalize(${tree})
        execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${tree} ${remade}
                        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        check_with_lintian(${remade})
    elseif(name MATCHES "\\.rpm$")
        # rpmbuild itself dates every file and the build SOURCE_DATE_EPOCH and
        # names a fixed build host, as packaging/rpm asks of it.
        file(COPY_FILE ${made} ${remade})
        check_with_rpmlint(${remade})
    else()
        # A generator that this script does not know makes its package its
        # own way, which is left as it is.
        message(STATUS "${name}: as CPack made it, not made again")
        file(COPY_FILE ${made} ${remade})
    endif()
    file(RENAME ${remade} ${package})
    file(REMOVE_RECURSE ${scratch})
endfunction()

# The Installed-Size of a .deb's files, in KiB, by dpkg-gencontrol's rule:
# each file's size rounded up to a whole KiB, and one for each folder, the top
# one too. CPack adds up the sizes that the file system gives its folders
# (4 KiB each on ext4, far less on tmpfs), so that its figure would change
# with the file system of the build folder.
function(installed_size tree out)
    set(size 1)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
    list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
    list(TRANSFORM entries PREPEND ${tree}/)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK ${entry})
            file(READ_SYMLINK ${entry} target)
            string(LENGTH "${target}" bytes)
        elseif(IS_DIRECTORY ${entry})
            set(bytes 1)
        else()
            file(SIZE ${entry} bytes)
        endif()
        math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endforeach()
    set(${out} ${size} PARENT_SCOPE)
endfunction()

# The .msi, from the files of the zip. wixl writes the summary's times and
# each file's time in the cabinet from the clock, and the summary's revision
# number (the package code) at random: it runs at SOURCE_DATE_EPOCH, the
# clock stopped there, and msibuild then writes the package code worked out
# from the version, at that time too.
function(make_msi files output)
    set(folder ${scratch}/msi)
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${CPACK_PRAVOUGAONIK_MSI_SOURCE} ${folder}/pravougaonik.wxs)
    file(COPY_FILE ${CPACK_PRAVOUGAONIK_MSI_ICON} ${folder}/pravougaonik.ico)
    # wixl takes its files' names relative to the folder it runs in only, and
    # the time of each from the file.
    file(COPY ${files}/ DESTINATION ${folder}/files)
    normalize(${folder}/files)
    # faketime's clock stopped at SOURCE_DATE_EPOCH (which string(TIMESTAMP)
    # gives, as it is set), the only one: under a faketime of the builder's,
    # the two would add up. Stopped with -f: a time given without it only
    # starts the clock there, and a slow run would write a later second.
    string(TIMESTAMP stopped "%Y-%m-%d %H:%M:%S" UTC)
    set(at_epoch ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD --unset=FAKETIME TZ=UTC
                 ${CPACK_PRAVOUGAONIK_FAKETIME} -f "${stopped}")
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_WIXL} --arch ${CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE}
                --define SourceDir=files --output made.msi pravougaonik.wxs
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    if(CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE STREQUAL "x64")
        set(template "x64;1033")
    else()
        set(template "Intel;1033")
    endif()
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_MSIBUILD} ${folder}/made.msi
                -s "${CPACK_PRAVOUGAONIK_MSI_SUBJECT}" "${CPACK_PRAVOUGAONIK_MSI_AUTHOR}" "${template}"
                "{${CPACK_PRAVOUGAONIK_MSI_PACKAGE_CODE}}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${folder}/made.msi ${output})
    file(REMOVE_RECURSE ${folder})
    message(STATUS "Installer: ${output}")
endfunction()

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
    # reason, are in its settings.
    execute_process(COMMAND ${RPMLINT} --strict --config ${CPACK_PRAVOUGAONIK_SOURCE_DIR}/packaging/rpm/rpmlint.toml
                            ${package}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rpmlint finds errors or warnings in ${package}")
    endif()
    message(STATUS "rpmlint: no error or warning")
endfunction()

# .gitignore's patterns, as regular expressions for "/<path>/", a path
# relative to the sources: a pattern without a slash fits a name at any
# depth, one with a slash fits from the top, and one that ends in a slash
# fits a folder, so what is inside it. Only what this project's .gitignore
# uses: names, * and ?.
function(ignored_paths gitignore out)
    set(expressions)
    if(EXISTS ${gitignore})
        file(STRINGS ${gitignore} patterns)
    endif()
    foreach(pattern IN LISTS patterns)
        if(pattern STREQUAL "" OR pattern MATCHES "^#")
            continue()
        elseif(pattern MATCHES "^!|[][\\]|[*][*]")
            message(FATAL_ERROR "${gitignore}: '${pattern}' is more than the source tarball's remake reads")
        endif()
        set(end "/")
        if(pattern MATCHES "/$")
            set(end "/.")
            string(REGEX REPLACE "/$" "" pattern "${pattern}")
        endif()
        set(start "/")
        if(pattern MATCHES "/")
            set(start "^/")
            string(REGEX REPLACE "^/" "" pattern "${pattern}")
        endif()
        string(REGEX REPLACE "([.+^$(){}|])" "\\\\\\1" pattern "${pattern}")
        string(REPLACE "*" "[^/]*" pattern "${pattern}")
        string(REPLACE "?" "[^/]" pattern "${pattern}")
        list(APPEND expressions "${start}${pattern}${end}")
    endforeach()
    set(${out} ${expressions} PARENT_SCOPE)
endfunction()

# The files of unpacked sources, into a folder: all that they hold but what
# .gitignore leaves out (the build folders, Python's caches) and this build's
# folder, with their modes.
function(copy_unpacked source destination)
    ignored_paths(${source}/.gitignore ignored)
    file(RELATIVE_PATH build ${source} ${CPACK_PRAVOUGAONIK_BINARY_DIR})
    if(NOT build MATCHES "^[.][.]/|^/")
        string(REGEX REPLACE "([.+^$(){}|*?])" "\\\\\\1" build "${build}")
        list(APPEND ignored "^/${build}/.")
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${source} ${source}/*)
    foreach(file IN LISTS files)
        foreach(expression IN LISTS ignored)
            if("/${file}/" MATCHES "${expression}")
                set(file "")
                break()
            endif()
        endforeach()
        if(file)
            cmake_path(GET file PARENT_PATH folder)
            file(MAKE_DIRECTORY ${destination}/${folder})
            file(COPY_FILE ${source}/${file} ${destination}/${file})
        endif()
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

# SHA256SUMS, beside the packages in their folder, as sha256sum writes it:
# a line for each package there, in sorted order.
function(write_sums folder)
    file(GLOB packages RELATIVE ${folder}
         ${folder}/*.tar.gz ${folder}/*.zip ${folder}/*.deb ${folder}/*.rpm ${folder}/*.msi)
    list(SORT packages)
    set(sums "")
    foreach(package IN LISTS packages)
        file(SHA256 ${folder}/${package} sum)
        string(APPEND sums "${sum}  ${package}\n")
    endforeach()
    file(WRITE ${folder}/SHA256SUMS "${sums}")
endfunction()

if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    # package_source: CPack's source generator has packed nothing.
    make_source_tarball(${CPACK_PACKAGE_FILES} reason)
    if(reason)
        message(FATAL_ERROR "The source tarball is made by git archive, or from an unpacked source tarball, "
                            "but ${reason}.")
    endif()
    write_sums(${CPACK_PACKAGE_DIRECTORY})
    return()
endif()

# Each package is put in its folder here, as CPack then puts it, so that the
# sums name it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    remake(${package})
    cmake_path(GET package FILENAME name)
    file(COPY_FILE ${package} ${CPACK_PACKAGE_DIRECTORY}/${name})
endforeach()

# Once, beside the Linux tarball, where CPack makes more than one package.
if(CPACK_PRAVOUGAONIK_SOURCE_TARBALL AND CPACK_GENERATOR STREQUAL "TGZ")
    set(tarball ${CPACK_PACKAGE_DIRECTORY}/${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz)
    make_source_tarball(${tarball} reason)
    if(reason)
        message(STATUS "No source tarball: ${reason}.")
    else()
        message(STATUS "Source tarball: ${tarball}")
    endif()
endif()
write_sums(${CPACK_PACKAGE_DIRECTORY})
