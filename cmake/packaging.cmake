# What is installed, and the packages that CPack makes of it: for Linux a
# tarball for each processor with an .rpm beside it (rpm.cmake), or a .deb
# (deb.cmake); for Windows a zip with an .msi beside it (msi.cmake); and the
# source tarball. cmake/cpack/post-build.cmake makes each package again,
# reproducibly, once CPack has made it.
#
# Reads PRAVOUGAONIK_DEB, PRAVOUGAONIK_PROCESSOR, PRAVOUGAONIK_STATIC,
# PRAVOUGAONIK_URL, the texts (texts.cmake), PRAVOUGAONIK_SOURCE_DATE_EPOCH
# and the git commit (epoch.cmake). Sets PRAVOUGAONIK_PACKAGE_KIND (tgz, deb
# or zip), PRAVOUGAONIK_PACKAGE_LICENSE (the .rpm's licence, for a Linux
# tarball), the CPack variables, and what deb.cmake, rpm.cmake and msi.cmake
# set.

include(GNUInstallDirs)
# Each package kind reads these for the script that packs it, through CPack.
set(CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH ${PRAVOUGAONIK_SOURCE_DATE_EPOCH})
set(CPACK_PRAVOUGAONIK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRAVOUGAONIK_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack/project-config.cmake)
# The .deb's Homepage, and the .rpm's URL (project-config.cmake): none where
# it is empty.
set(CPACK_PACKAGE_HOMEPAGE_URL "${PRAVOUGAONIK_URL}")
set(CPACK_GENERATOR)

if(WIN32)
    # A Windows user unpacks the program and its texts side by side.
    set(PRAVOUGAONIK_PACKAGE_KIND zip)
    set(CMAKE_INSTALL_BINDIR .)
    install(FILES ${PRAVOUGAONIK_TEXTS} DESTINATION .)
    include(${CMAKE_CURRENT_LIST_DIR}/msi.cmake)
elseif(PRAVOUGAONIK_DEB)
    set(PRAVOUGAONIK_PACKAGE_KIND deb)
    include(${CMAKE_CURRENT_LIST_DIR}/deb.cmake)
else()
    set(PRAVOUGAONIK_PACKAGE_KIND tgz)
    # Each processor has its own tarball, named for it as Linux names it
    # (uname -m), with a top folder of that name.
    set(package_processor ${PRAVOUGAONIK_PROCESSOR})
    if(NOT package_processor)
        string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" package_processor)
    endif()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" package_system)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${package_system}-${package_processor})
    install(FILES ${PRAVOUGAONIK_MANUAL_PAGE} TYPE MAN RENAME man1/pravougaonik.1)
    install(FILES ${PRAVOUGAONIK_USER_README} LICENSE CHANGELOG.md ${PRAVOUGAONIK_NOTICE} TYPE DOC)
    # What the .rpm holds is under the project's licence and those of the
    # libraries linked into its program: the C library and GCC's run-time
    # libraries, where the program is static.
    if(PRAVOUGAONIK_STATIC)
        set(PRAVOUGAONIK_PACKAGE_LICENSE "MIT AND LGPL-2.1-or-later AND GPL-3.0-or-later WITH GCC-exception-3.1")
    else()
        set(PRAVOUGAONIK_PACKAGE_LICENSE MIT)
    endif()
    set(CPACK_PRAVOUGAONIK_RPM_README ${PRAVOUGAONIK_RPM_README})
    include(${CMAKE_CURRENT_LIST_DIR}/rpm.cmake)
endif()
install(TARGETS pravougaonik RUNTIME)

# The .rpm, where there is one, is made before the tarball, so that what
# cmake/cpack/project-config.cmake puts in place for it goes once it is made.
string(TOUPPER ${PRAVOUGAONIK_PACKAGE_KIND} package_generator)
list(APPEND CPACK_GENERATOR ${package_generator})
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# CPack's archives take each file's time, owner and mode from the builder, and
# list the files in the order the file system gives them: the script makes
# each package again, checks it, and writes SHA256SUMS beside them.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/post-build.cmake)
# The source tarball is the tracked files of the commit that was configured,
# from git archive, made beside the Linux package and by package_source, for
# which the script puts it in place of what CPack's source generator, set to
# copy nothing, made.
set(CPACK_PRAVOUGAONIK_GIT ${PRAVOUGAONIK_GIT})
set(CPACK_PRAVOUGAONIK_GIT_COMMIT ${PRAVOUGAONIK_GIT_COMMIT})
set(CPACK_PRAVOUGAONIK_SOURCE_TARBALL OFF)
if(PRAVOUGAONIK_PACKAGE_KIND STREQUAL "tgz")
    set(CPACK_PRAVOUGAONIK_SOURCE_TARBALL ON)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES ".*")
include(CPack)
