# An .rpm beside the Linux tarball, made by CPack's RPM generator from the same
# build: the program, its manual page and its docs where Fedora has them, in a
# package named as Fedora names one (name-version-release.arch.rpm).
#
# Reads package_processor (packaging.cmake), PRAVOUGAONIK_STATIC,
# PRAVOUGAONIK_MAINTAINER, PRAVOUGAONIK_SUMMARY and PRAVOUGAONIK_DESCRIPTION.
# Adds RPM to CPACK_GENERATOR, where rpmbuild and a strip are installed, and
# sets the CPACK_RPM_ variables.

find_program(RPMBUILD_PROGRAM rpmbuild)
if(NOT RPMBUILD_PROGRAM)
    message(STATUS "rpmbuild is not installed, so no .rpm is made beside the tarball: apt-get install rpm")
    return()
endif()
if(NOT CMAKE_STRIP)
    message(STATUS "No strip for this build's programs, so no .rpm is made beside the tarball")
    return()
endif()
list(APPEND CPACK_GENERATOR RPM)
set(CPACK_PRAVOUGAONIK_STRIP ${CMAKE_STRIP})

set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# rpm names the processors as Linux does.
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${package_processor})
set(CPACK_RPM_PACKAGE_LICENSE "${PRAVOUGAONIK_PACKAGE_LICENSE}")
set(CPACK_RPM_PACKAGE_VENDOR "${PRAVOUGAONIK_MAINTAINER}")
set(CPACK_RPM_PACKAGE_SUMMARY "${PRAVOUGAONIK_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${PRAVOUGAONIK_DESCRIPTION}")
# The processor's instruction set as rpm's platform files name it, for the
# package's name(isa) provide, so that a builder's macros do not rename it;
# for another processor, rpm's own name.
set(rpm_isa_x86_64 x86-64)
set(rpm_isa_i686 x86-32)
set(rpm_isa_aarch64 aarch-64)
set(rpm_isa_s390x s390-64)
set(rpm_isa_ppc64le ppc-64)
set(CPACK_PRAVOUGAONIK_RPM_ISA "")
if(DEFINED rpm_isa_${package_processor})
    set(CPACK_PRAVOUGAONIK_RPM_ISA "%define _isa (${rpm_isa_${package_processor}})")
endif()
# A static program's .rpm requires nothing that rpm finds in its files.
if(PRAVOUGAONIK_STATIC)
    set(CPACK_PRAVOUGAONIK_RPM_AUTOREQ no)
else()
    set(CPACK_PRAVOUGAONIK_RPM_AUTOREQ yes)
endif()
# What rpmbuild reads, in place of what CPack would write.
set(CPACK_RPM_USER_BINARY_SPECFILE ${PROJECT_SOURCE_DIR}/packaging/rpm/pravougaonik.rpmbuild.in)

# The package's %changelog, from CHANGELOG.md when the program is built, so
# that the next package holds it as it is.
set(rpm_changelog ${CMAKE_CURRENT_BINARY_DIR}/rpm/changelog)
add_custom_command(
    OUTPUT ${rpm_changelog}
    COMMAND ${CMAKE_COMMAND} -D FORMAT=rpm -D CHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -D OUTPUT=${rpm_changelog}
            -D PACKAGE=${PROJECT_NAME} -D VERSION=${PROJECT_VERSION} -D REVISION=${CPACK_RPM_PACKAGE_RELEASE}
            "-D MAINTAINER=${PRAVOUGAONIK_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/scripts/package-changelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/scripts/package-changelog.cmake
            ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
    VERBATIM)
add_custom_target(rpm_changelog ALL DEPENDS ${rpm_changelog})
# cmake/cpack/project-config.cmake reads it for packaging/rpm to hold.
set(CPACK_PRAVOUGAONIK_RPM_CHANGELOG ${rpm_changelog})
