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
# names every package of this version in the folder, each package first put
# in place there.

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

include(${CMAKE_CURRENT_LIST_DIR}/archives.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lint.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/msi.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sums.cmake)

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

if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    # package_source: CPack's source generator has packed nothing.
    make_source_tarball(${CPACK_PACKAGE_FILES} reason)
    if(reason)
        message(FATAL_ERROR "The source tarball is made by git archive, or from an unpacked source tarball, "
                            "but ${reason}.")
    endif()
    # Put in its folder here, as CPack then puts it, so that the sums name it
    # and not the one that an earlier commit made.
    cmake_path(GET CPACK_PACKAGE_FILES FILENAME name)
    file(COPY_FILE ${CPACK_PACKAGE_FILES} ${CPACK_PACKAGE_DIRECTORY}/${name})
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
