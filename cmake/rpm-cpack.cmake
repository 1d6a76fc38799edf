# Read by CPack before it makes the .rpm (CPACK_PROJECT_CONFIG_FILE): rpmbuild
# dates the build and every file SOURCE_DATE_EPOCH, as packaging/rpm asks of
# it, in the C locale; and the changelog made from CHANGELOG.md is read for
# packaging/rpm to hold.

if(CPACK_GENERATOR STREQUAL "RPM")
    file(READ ${CPACK_PRAVOUGAONIK_RPM_CHANGELOG} CPACK_PRAVOUGAONIK_RPM_CHANGELOG_TEXT)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH})
    set(ENV{LC_ALL} C)
    set(ENV{TZ} UTC)
endif()
