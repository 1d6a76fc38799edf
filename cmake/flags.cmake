# How the program is compiled and linked: its warnings, the arithmetic of
# 32-bit x86, a static or position-independent program, the hardening that
# distributions use, and nothing of the builder's folders or clock in it.
#
# Reads the program's target, PRAVOUGAONIK_PROCESSOR, PRAVOUGAONIK_STATIC,
# PRAVOUGAONIK_HARDENED, PRAVOUGAONIK_DEB, PRAVOUGAONIK_LINT and
# PRAVOUGAONIK_SOURCE_DATE_EPOCH. Sets PRAVOUGAONIK_STATIC_PIE (in the cache,
# where a static program is asked for).

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(pravougaonik PRIVATE -Wall -Wextra -Wpedantic)
endif()

if(PRAVOUGAONIK_LINT)
    find_program(CLANG_TIDY_PROGRAM clang-tidy REQUIRED)
    set_target_properties(pravougaonik PROPERTIES CXX_CLANG_TIDY "${CLANG_TIDY_PROGRAM};--warnings-as-errors=*")
endif()

if(PRAVOUGAONIK_PROCESSOR STREQUAL "i686" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # x87 arithmetic rounds to 80 bits first, then to 64 when stored: rounded
    # twice, an area or perimeter can come out with another last digit. SSE2
    # rounds once, to 64 bits.
    target_compile_options(pravougaonik PRIVATE -msse2 -mfpmath=sse)
endif()

if(WIN32)
    # ASLR, with high entropy where addresses have 64 bits, and DEP; binutils'
    # defaults today, kept explicit.
    target_link_options(pravougaonik PRIVATE LINKER:--dynamicbase LINKER:--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(pravougaonik PRIVATE LINKER:--high-entropy-va)
    endif()
    # A Windows program built by mingw-w64 needs its C++ runtime's DLLs beside
    # it unless they are linked in (the option's default there). Statically
    # linked, the program also starts faster: it has no runtime to load and
    # relocate.
    if(PRAVOUGAONIK_STATIC)
        target_link_options(pravougaonik PRIVATE -static)
    endif()
elseif(EMSCRIPTEN)
    # One file, pravougaonik.js with its WebAssembly inside, that a page loads
    # as a classic script (from file:// too, where nothing can be fetched) and
    # node with require; it defines createPravougaonik(), which makes one
    # module for one run, and src/run_browser.js gives the module run(args).
    # Asyncify lets a read wait for the host's promise; the host is all the
    # program's input and output, so Emscripten's own file system is left
    # out. No read or wait is reached through a pointer to a function, so
    # Asyncify need not instrument indirect calls (a sixth of the
    # WebAssembly); were one reached so, the suites would fail, as every
    # read suspends under the tests' host. In LINK_FLAGS, the program's alone: the tests'
    # drivers copy its LINK_OPTIONS, and are plain programs.
    set(run_script ${PROJECT_SOURCE_DIR}/src/run_browser.js)
    set_property(TARGET pravougaonik APPEND_STRING PROPERTY LINK_FLAGS
        " -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createPravougaonik -sENVIRONMENT=web,node -sINVOKE_RUN=0\
 -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sFILESYSTEM=0 --post-js \"${run_script}\"")
    set_property(TARGET pravougaonik APPEND PROPERTY LINK_DEPENDS ${run_script})
else()
    # Position-independent, so that even a static program is loaded at a
    # random address; CMake's own -pie would undo -static-pie. Not every C
    # library has the start files for a static PIE (Debian 12's glibc has none
    # for s390x or ppc64el): there the program is still linked static, so that
    # it runs on any system of its processor whatever its C library, and only
    # its own code stays at a fixed address; its stack and heap are still
    # placed at random, and the rest of the hardening is as elsewhere.
    if(PRAVOUGAONIK_STATIC)
        set(CMAKE_REQUIRED_FLAGS -fPIE)
        set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
        check_cxx_source_compiles("#include <cstdio>\nint main() { return std::puts(\"\") < 0; }"
                                  PRAVOUGAONIK_STATIC_PIE)
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
    if(PRAVOUGAONIK_STATIC AND PRAVOUGAONIK_STATIC_PIE)
        target_compile_options(pravougaonik PRIVATE -fPIE)
        target_link_options(pravougaonik PRIVATE -static-pie)
    elseif(PRAVOUGAONIK_STATIC)
        message(STATUS "No static PIE here (the C library has no start files for one): the program is linked "
                       "static at a fixed address; -D PRAVOUGAONIK_STATIC=OFF makes a dynamic PIE instead")
        target_link_options(pravougaonik PRIVATE -static)
    else()
        include(CheckPIESupported)
        check_pie_supported()
        set_target_properties(pravougaonik PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(PRAVOUGAONIK_HARDENED)
        # The toolchain may define its own _FORTIFY_SOURCE level.
        target_compile_options(pravougaonik PRIVATE
            -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fstack-protector-strong -fstack-clash-protection)
        target_link_options(pravougaonik PRIVATE LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
    endif()
    # Indirect branches and returns are checked, each processor its own way,
    # as Debian's flags have it (the deb preset gives the rest of those).
    if(PRAVOUGAONIK_HARDENED OR PRAVOUGAONIK_DEB)
        if(PRAVOUGAONIK_PROCESSOR MATCHES "^(x86_64|i686)$")
            target_compile_options(pravougaonik PRIVATE -fcf-protection)
        elseif(PRAVOUGAONIK_PROCESSOR STREQUAL "aarch64")
            target_compile_options(pravougaonik PRIVATE -mbranch-protection=standard)
        endif()
    endif()
endif()

# Neither the source folder nor the build folder leaves a trace in the program
# (its debug information, from which the build ID is worked out, and
# __FILE__), so that any builder in any folder makes the same one. When one
# folder is inside the other, GCC takes the last map that fits.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(pravougaonik PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
        "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
endif()

# binutils stamps a PE file with the time it links it, or with this; a new
# time links the program again.
if(WIN32)
    set_property(TARGET pravougaonik PROPERTY CXX_LINKER_LAUNCHER
                 ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${PRAVOUGAONIK_SOURCE_DATE_EPOCH})
    file(CONFIGURE OUTPUT pe-time-stamp.txt CONTENT "${PRAVOUGAONIK_SOURCE_DATE_EPOCH}\n")
    set_property(TARGET pravougaonik APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/pe-time-stamp.txt)
endif()
# Every object, the C runtime's among them, leaves its compiler's name in a
# .comment section, which the program does not need (lintian notes it).
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_OBJCOPY)
    add_custom_command(TARGET pravougaonik POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:pravougaonik>
        VERBATIM)
endif()
