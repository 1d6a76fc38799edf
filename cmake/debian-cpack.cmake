# Read by CPack before it makes the .deb (CPACK_PROJECT_CONFIG_FILE):
# dpkg-shlibdeps reads the C library of the architecture that DEB_HOST_ARCH
# names, as in a Debian cross build, not this machine's.

if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
