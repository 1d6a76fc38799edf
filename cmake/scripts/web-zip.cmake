# The page's folder packed as the other packages are, the same bytes whoever
# builds it: pravougaonik-<version>-web.zip holding one folder of that name,
# every entry dated SOURCE_DATE_EPOCH, in sorted order, 0755 for a folder and
# 0644 for a file; then SHA256SUMS again, naming it beside the others.
#
#   cmake -D SITE=<folder> -D OUTPUT=<zip> -D SCRATCH=<folder> -D EPOCH=<seconds>
#         -D NAME=<name> -D VERSION=<version> -P web-zip.cmake

cmake_minimum_required(VERSION 3.25)

set(epoch ${EPOCH})
set(CPACK_PACKAGE_NAME ${NAME})
set(CPACK_PACKAGE_VERSION ${VERSION})
unset(ENV{ZIPOPT})
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)  # zip writes the local time
include(${CMAKE_CURRENT_LIST_DIR}/../cpack/archives.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cpack/sums.cmake)

cmake_path(GET OUTPUT STEM LAST_ONLY top)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(COPY ${SITE}/ DESTINATION ${SCRATCH}/${top})
cmake_path(GET OUTPUT PARENT_PATH packages)
file(MAKE_DIRECTORY ${packages})
pack_zip(${SCRATCH} ${OUTPUT})
file(REMOVE_RECURSE ${SCRATCH})
write_sums(${packages})
