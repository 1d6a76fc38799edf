# Read by CPack before it makes the .deb (CPACK_PROJECT_CONFIG_FILE):
# dpkg-shlibdeps reads the C library of the architecture that DEB_HOST_ARCH
# names, as in a Debian cross build, not this machine's; and the program keeps
# its symbols where DEB_BUILD_OPTIONS asks for nostrip, as dh_strip has it.

if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    set(CPACK_PRAVOUGAONIK_NOSTRIP OFF)
    if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ \t,])nostrip([ \t,]|$)")
        set(CPACK_STRIP_FILES OFF)
        set(CPACK_PRAVOUGAONIK_NOSTRIP ON)
    endif()
endif()
