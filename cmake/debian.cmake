# The program as a Debian package lays it out, and what CPack's DEB generator
# needs to make a package that lintian finds nothing wrong with.

find_program(GZIP_PROGRAM gzip REQUIRED)
set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/deb)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# The licence in the machine-readable copyright format, its text indented as
# that format wants.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${deb_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: 2026 the pravougaonik authors
License: Expat
 ${licence}
")

# Manual pages and changelogs are compressed in a package; -n keeps the time
# out, so that the package is the same on every build.
add_custom_command(
    OUTPUT ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/pravougaonik.1 > ${deb_dir}/pravougaonik.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${deb_dir}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/pravougaonik.1 ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    VERBATIM)
add_custom_target(deb_files ALL DEPENDS ${deb_dir}/pravougaonik.1.gz ${deb_dir}/changelog.gz)

install(FILES ${deb_dir}/pravougaonik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "the pravougaonik authors <pravougaonik@users.noreply.invalid>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field writes it")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "area, perimeter and diagonal of a rectangle")
# The extended description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small console program that asks for the two sides of a rectangle and
reports the sides, the area, the perimeter and the diagonal, then waits for
a key when it runs in a terminal. Its texts are in Serbian, in Latin script.
A side is a number with a decimal point; a comma is refused.")
# Directories and files as Debian has them, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
