# The program as a Debian package lays it out, and what CPack's DEB generator
# needs to make a package that lintian finds nothing wrong with.

find_program(GZIP_PROGRAM gzip REQUIRED)
set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/deb)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

set(CPACK_PACKAGE_CONTACT "the pravougaonik authors <pravougaonik@users.noreply.invalid>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field writes it")
# The Debian revision of this version's packaging.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# The texts are made when the program is built, not when it is configured, so
# that the next package holds them as they are: the copyright file from the
# licence, the Debian changelog from CHANGELOG.md, and the manual page and
# changelogs compressed, as a package has them (-n keeps the time out).
set(scripts ${PROJECT_SOURCE_DIR}/cmake)
add_custom_command(
    OUTPUT ${deb_dir}/copyright
    COMMAND ${CMAKE_COMMAND} -D LICENSE=${PROJECT_SOURCE_DIR}/LICENSE -D OUTPUT=${deb_dir}/copyright
            -D NAME=${PROJECT_NAME} -P ${scripts}/debian-copyright.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${scripts}/debian-copyright.cmake
    VERBATIM)
add_custom_command(
    OUTPUT ${deb_dir}/changelog.Debian
    COMMAND ${CMAKE_COMMAND} -D CHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -D OUTPUT=${deb_dir}/changelog.Debian
            -D PACKAGE=${PROJECT_NAME} -D VERSION=${PROJECT_VERSION} -D REVISION=${CPACK_DEBIAN_PACKAGE_RELEASE}
            -D MAINTAINER=${CPACK_PACKAGE_CONTACT} -P ${scripts}/debian-changelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${scripts}/debian-changelog.cmake ${scripts}/changelog.cmake
    VERBATIM)
# The upstream changelog is changelog.gz, Debian's own changelog.Debian.gz.
add_custom_command(
    OUTPUT ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_CURRENT_BINARY_DIR}/pravougaonik.1 > ${deb_dir}/pravougaonik.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${deb_dir}/changelog.Debian > ${deb_dir}/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${deb_dir}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/pravougaonik.1 ${deb_dir}/changelog.Debian ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    VERBATIM)
add_custom_target(deb_files ALL
    DEPENDS ${deb_dir}/copyright ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz)

install(FILES ${deb_dir}/pravougaonik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "area, perimeter and diagonal of a rectangle")
# The extended description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small console program that asks for the two sides of a rectangle and
reports the sides, the area, the perimeter and the diagonal, then waits for
a key when it runs in a terminal. Its texts are in Serbian, in Latin script.
A side is a number with a decimal point; a comma is refused.")
# Directories and files as Debian has them, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
