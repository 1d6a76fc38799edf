# The Windows program's version resource, its manifest and the icon that
# Explorer shows.
#
# Reads the program's target and PRAVOUGAONIK_PROCESSOR. Sets nothing; adds
# the resource to the target.

if(PRAVOUGAONIK_PROCESSOR STREQUAL "x86_64")
    set(manifest_processor amd64)
elseif(PRAVOUGAONIK_PROCESSOR STREQUAL "i686")
    set(manifest_processor x86)
elseif(PRAVOUGAONIK_PROCESSOR STREQUAL "aarch64")
    set(manifest_processor arm64)
else()
    message(FATAL_ERROR "The manifest has no processor name for this Windows target.")
endif()
enable_language(RC)
configure_file(src/pravougaonik.manifest.in pravougaonik.manifest @ONLY)
configure_file(src/pravougaonik.rc.in pravougaonik.rc @ONLY)
target_sources(pravougaonik PRIVATE ${PROJECT_BINARY_DIR}/pravougaonik.rc)
set_property(SOURCE ${PROJECT_BINARY_DIR}/pravougaonik.rc APPEND PROPERTY OBJECT_DEPENDS
             ${PROJECT_BINARY_DIR}/pravougaonik.manifest ${PROJECT_SOURCE_DIR}/src/pravougaonik.ico)
