# The program as a Debian package lays it out, and what CPack's DEB generator
# needs to make a package that lintian finds nothing wrong with.
#
# Reads the texts (texts.cmake), PRAVOUGAONIK_PROCESSOR,
# PRAVOUGAONIK_MAINTAINER, PRAVOUGAONIK_SUMMARY, PRAVOUGAONIK_DESCRIPTION and
# CPACK_DEBIAN_PACKAGE_SHLIBDEPS, where it is given. Sets the CPACK_DEBIAN_
# variables and CPACK_PACKAGE_CONTACT.

find_program(GZIP_PROGRAM gzip REQUIRED)
set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/deb)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

set(CPACK_PACKAGE_CONTACT "${PRAVOUGAONIK_MAINTAINER}"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field writes it")
# The Debian revision of this version's packaging.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# Made when the program is built, not when it is configured, so that the next
# package holds them as they are: the Debian changelog from CHANGELOG.md, and
# the manual page and changelogs compressed, as a package has them (-n keeps
# the time out). The copyright file is one of the texts.
set(scripts ${PROJECT_SOURCE_DIR}/cmake/scripts)
add_custom_command(
    OUTPUT ${deb_dir}/changelog.Debian
    COMMAND ${CMAKE_COMMAND} -D FORMAT=debian -D CHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -D OUTPUT=${deb_dir}/changelog.Debian
            -D PACKAGE=${PROJECT_NAME} -D VERSION=${PROJECT_VERSION} -D REVISION=${CPACK_DEBIAN_PACKAGE_RELEASE}
            -D MAINTAINER=${CPACK_PACKAGE_CONTACT} -P ${scripts}/package-changelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${scripts}/package-changelog.cmake ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
    VERBATIM)
# The upstream changelog is changelog.gz, Debian's own changelog.Debian.gz.
add_custom_command(
    OUTPUT ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PRAVOUGAONIK_MANUAL_PAGE} > ${deb_dir}/pravougaonik.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${deb_dir}/changelog.Debian > ${deb_dir}/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${deb_dir}/changelog.gz
    DEPENDS ${PRAVOUGAONIK_MANUAL_PAGE} ${deb_dir}/changelog.Debian ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    VERBATIM)
add_custom_target(deb_files ALL
    DEPENDS ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz)
# The manual page is one of the texts: made by their target first, or a
# parallel build would make it twice at once, each target its own way.
add_dependencies(deb_files texts)

install(FILES ${deb_dir}/pravougaonik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The user's README, as the Linux tarball has it.
install(FILES ${PRAVOUGAONIK_DEBIAN_COPYRIGHT} ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz
              ${PRAVOUGAONIK_USER_README} ${PRAVOUGAONIK_NOTICE}
        DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})

# The Debian architecture of the program that the compiler builds: its
# multiarch name (-print-multiarch, which follows -m32 and the cross
# compiler's target), as dpkg-architecture names its architecture. CPack's own
# guess, the machine's architecture, would label a program for another
# processor as this machine's.
find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture)
if(NOT DPKG_ARCHITECTURE_PROGRAM)
    message(FATAL_ERROR "A .deb needs dpkg-architecture to name its architecture: apt-get install dpkg-dev")
endif()
separate_arguments(compile_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
if(CMAKE_CXX_COMPILER_TARGET)
    list(APPEND compile_flags "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${compile_flags} -print-multiarch
    OUTPUT_VARIABLE deb_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(deb_architecture "")
if(deb_multiarch)
    execute_process(COMMAND ${DPKG_ARCHITECTURE_PROGRAM} --host-type ${deb_multiarch} --query DEB_HOST_ARCH
        OUTPUT_VARIABLE deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # Only a name that maps back to the same multiarch name is the target's.
    execute_process(COMMAND ${DPKG_ARCHITECTURE_PROGRAM} --host-arch "${deb_architecture}" --query DEB_HOST_MULTIARCH
        OUTPUT_VARIABLE round_trip OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT round_trip STREQUAL deb_multiarch)
        set(deb_architecture "")
    endif()
endif()
if(NOT deb_architecture)
    message(FATAL_ERROR "No .deb for this build: the Debian architecture of what ${CMAKE_CXX_COMPILER} builds is not "
                        "known ('${CMAKE_CXX_COMPILER} -print-multiarch' gives '${deb_multiarch}', which "
                        "dpkg-architecture does not name), and the package would be labelled wrongly. Build with "
                        "Debian's compiler for the target, as the files in cmake/toolchains/ do.")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
message(STATUS "The .deb is for ${deb_architecture} (${deb_multiarch})")

# The library dependencies, worked out by dpkg-shlibdeps from the C library of
# the package's architecture, which it reads through Debian's multiarch
# (libc6:arm64 and the like beside the machine's own); CPACK_PROJECT_CONFIG_FILE
# tells it that architecture, as a Debian cross build does in DEB_HOST_ARCH.
if(NOT DEFINED CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS AND NOT EXISTS /usr/lib/${deb_multiarch}/libc.so.6
                                  AND NOT EXISTS /lib/${deb_multiarch}/libc.so.6)
    message(WARNING "dpkg-shlibdeps needs the C library of ${deb_architecture} to make the .deb: "
                    "dpkg --add-architecture ${deb_architecture} && apt-get update && apt-get install "
                    "libc6:${deb_architecture} (or -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF, and no Depends)")
endif()
# Without dpkg-shlibdeps, the package depends on its architecture's C library
# at the version that the compiler builds against (glibc's own macros), which
# is at least what the program's symbols need.
if(NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS AND NOT DEFINED CPACK_DEBIAN_PACKAGE_DEPENDS)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/glibc-version.cpp
         "#include <features.h>\nglibc_version __GLIBC__ . __GLIBC_MINOR__\n")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${compile_flags} -E -P ${CMAKE_CURRENT_BINARY_DIR}/glibc-version.cpp
        OUTPUT_VARIABLE glibc_version ERROR_QUIET)
    if(NOT glibc_version MATCHES "glibc_version ([0-9]+) \\. ([0-9]+)")
        message(FATAL_ERROR "No C library version from ${CMAKE_CXX_COMPILER}'s <features.h> for the .deb's Depends: "
                            "give it with -D CPACK_DEBIAN_PACKAGE_DEPENDS='libc6 (>= 2.36)' or the like")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})")
    message(STATUS "No dpkg-shlibdeps: the .deb depends on ${CPACK_DEBIAN_PACKAGE_DEPENDS}, the compiler's")
endif()
# Debian's i386 does not include SSE2, which the program computes with;
# sse2-support refuses to install on a processor without it.
if(PRAVOUGAONIK_PROCESSOR STREQUAL "i686")
    set(CPACK_DEBIAN_PACKAGE_PREDEPENDS sse2-support)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Debian's summaries start in lower case.
string(SUBSTRING "${PRAVOUGAONIK_SUMMARY}" 0 1 first)
string(SUBSTRING "${PRAVOUGAONIK_SUMMARY}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${first}${rest}")
# The extended description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${PRAVOUGAONIK_DESCRIPTION}")
# Directories and files as Debian has them, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
