# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# For the .deb: dpkg-shlibdeps reads the C library of the architecture that
# DEB_HOST_ARCH names, as in a Debian cross build, not this machine's; and
# the program keeps its symbols where DEB_BUILD_OPTIONS asks for nostrip, as
# dh_strip has it (CPACK_PRAVOUGAONIK_NOSTRIP tells post-build.cmake).
#
# For the .rpm: rpmbuild dates the build and every file SOURCE_DATE_EPOCH,
# as packaging/rpm asks of it, in the C locale; the changelog made from
# CHANGELOG.md is read for packaging/rpm to hold, and its URL line made from
# CPACK_PACKAGE_HOMEPAGE_URL; and where the packages' folder has a space in
# its path, the RPM generator works through a link from one without.

# rpmbuild cannot work in a folder whose path has a space, and CPack's RPM
# generator refuses one at once: where the packages' folder has one, the
# generator works in its own folder there through a symbolic link from a
# temporary folder whose path has none. The link goes when CPack starts its
# next package kind (the .rpm is made first) or its next run.
set(rpm_link_record ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/rpm-link)
if(EXISTS ${rpm_link_record})
    file(READ ${rpm_link_record} link_folder)
    if(IS_SYMLINK "${link_folder}/packages")
        file(REMOVE_RECURSE "${link_folder}")
    endif()
    file(REMOVE ${rpm_link_record})
endif()
if(CPACK_GENERATOR STREQUAL "RPM" AND CPACK_PACKAGE_DIRECTORY MATCHES " ")
    set(temporary /tmp)
    if(IS_DIRECTORY "$ENV{TMPDIR}" AND NOT "$ENV{TMPDIR}" MATCHES " ")
        set(temporary $ENV{TMPDIR})
    endif()
    execute_process(COMMAND mktemp -d ${temporary}/pravougaonik-rpm.XXXXXX
                    OUTPUT_VARIABLE link_folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # CPack empties the generator's folder, RPM, itself: the link is to the
    # folder that holds it.
    set(packages_folder ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/${CPACK_TOPLEVEL_TAG})
    file(MAKE_DIRECTORY ${packages_folder})
    file(CREATE_LINK ${packages_folder} ${link_folder}/packages SYMBOLIC)
    file(WRITE ${rpm_link_record} ${link_folder})
    set(CPACK_TOPLEVEL_DIRECTORY ${link_folder}/packages/RPM)
    set(CPACK_TEMPORARY_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME})
    message(STATUS "The .rpm is made in ${packages_folder}/RPM through ${CPACK_TOPLEVEL_DIRECTORY}, a path "
                   "without a space, which rpmbuild needs")
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    set(CPACK_PRAVOUGAONIK_NOSTRIP OFF)
    if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ \t,])nostrip([ \t,]|$)")
        set(CPACK_STRIP_FILES OFF)
        set(CPACK_PRAVOUGAONIK_NOSTRIP ON)
    endif()
elseif(CPACK_GENERATOR STREQUAL "RPM")
    file(READ ${CPACK_PRAVOUGAONIK_RPM_CHANGELOG} CPACK_PRAVOUGAONIK_RPM_CHANGELOG_TEXT)
    # The project's address, where it has one: packaging/rpm's URL line.
    set(CPACK_PRAVOUGAONIK_RPM_URL "")
    if(CPACK_PACKAGE_HOMEPAGE_URL)
        set(CPACK_PRAVOUGAONIK_RPM_URL "URL: ${CPACK_PACKAGE_HOMEPAGE_URL}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH})
    set(ENV{LC_ALL} C)
    set(ENV{TZ} UTC)
endif()
