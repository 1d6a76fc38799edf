# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# For the .deb: dpkg-shlibdeps reads the C library of the architecture that
# DEB_HOST_ARCH names, as in a Debian cross build, not this machine's; and
# the program keeps its symbols where DEB_BUILD_OPTIONS asks for nostrip, as
# dh_strip has it (CPACK_PRAVOUGAONIK_NOSTRIP tells post-build.cmake).
#
# For the .rpm: rpmbuild dates the build and every file SOURCE_DATE_EPOCH,
# as packaging/rpm asks of it, in the C locale; and the changelog made from
# CHANGELOG.md is read for packaging/rpm to hold.

if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    set(CPACK_PRAVOUGAONIK_NOSTRIP OFF)
    if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ \t,])nostrip([ \t,]|$)")
        set(CPACK_STRIP_FILES OFF)
        set(CPACK_PRAVOUGAONIK_NOSTRIP ON)
    endif()
elseif(CPACK_GENERATOR STREQUAL "RPM")
    file(READ ${CPACK_PRAVOUGAONIK_RPM_CHANGELOG} CPACK_PRAVOUGAONIK_RPM_CHANGELOG_TEXT)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH})
    set(ENV{LC_ALL} C)
    set(ENV{TZ} UTC)
endif()
