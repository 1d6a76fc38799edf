# A Debian package's build takes its flags from CXXFLAGS, CPPFLAGS and LDFLAGS
# in the environment, as dpkg-buildflags gives them; the preset's
# PRAVOUGAONIK_DEB_<name> stands in for each one that is not set, Debian 12's
# own values with hardening=+all, so that both ways make the same .deb: all
# but its -ffile-prefix-map of the folder it runs in, which the build maps
# itself (flags.cmake). CMake reads CXXFLAGS and LDFLAGS on its own, but not
# CPPFLAGS, and its cache keeps the flags of the first configure, as it does
# for any build.
#
# Included before project(). Reads PRAVOUGAONIK_DEB and
# PRAVOUGAONIK_DEB_CXXFLAGS, _CPPFLAGS and _LDFLAGS. Sets, where
# PRAVOUGAONIK_DEB is on, CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS in the
# cache.

if(PRAVOUGAONIK_DEB)
    foreach(flags IN ITEMS CXXFLAGS CPPFLAGS LDFLAGS)
        set(deb_${flags} "${PRAVOUGAONIK_DEB_${flags}}")  # read either way, so CMake finds it used
        if(DEFINED ENV{${flags}})
            set(deb_${flags} "$ENV{${flags}}")
        endif()
    endforeach()
    string(STRIP "${deb_CPPFLAGS} ${deb_CXXFLAGS}" deb_CXXFLAGS)
    set(CMAKE_CXX_FLAGS "${deb_CXXFLAGS}" CACHE STRING "Flags used by the CXX compiler during all build types.")
    set(CMAKE_EXE_LINKER_FLAGS "${deb_LDFLAGS}" CACHE STRING "Flags used by the linker during all build types.")
endif()
