# An .msi made as the build makes its own, from other files or for the other
# processor, for the msi test:
#   cmake -D CPACK_CONFIG=.../CPackConfig.cmake -D FILES=... -D OUTPUT=...
#         [-D ARCHITECTURE=x64|x86] [-D VERSION=... -D SOURCE=a .wxs] -P msi_make.cmake
# FILES holds what the zip holds; VERSION and SOURCE, another version and a
# WiX source that names it, in place of the build's.

foreach(variable IN ITEMS CPACK_CONFIG FILES OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not given")
    endif()
endforeach()
include(${CPACK_CONFIG})
if(DEFINED ARCHITECTURE)
    set(CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE ${ARCHITECTURE})
endif()
if(DEFINED VERSION)
    set(CPACK_PRAVOUGAONIK_MSI_VERSION ${VERSION})
endif()
if(DEFINED SOURCE)
    set(CPACK_PRAVOUGAONIK_MSI_SOURCE ${SOURCE})
endif()
set(epoch ${CPACK_PRAVOUGAONIK_SOURCE_DATE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
cmake_path(GET OUTPUT PARENT_PATH parent)
set(scratch ${parent}/scratch)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/cpack/archives.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/cpack/msi.cmake)
make_msi(${FILES} ${OUTPUT})
file(REMOVE_RECURSE ${scratch})
