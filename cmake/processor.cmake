# The processor that the compiler builds for, told by its own macros, by the
# name that Linux and GNU give it: the name of the machine
# (CMAKE_SYSTEM_PROCESSOR) is its kernel's, which a 32-bit system on a 64-bit
# kernel does not share.
#
# Reads the compiler. Sets PRAVOUGAONIK_PROCESSOR: x86_64, i686, aarch64,
# s390x or ppc64le, or empty for any other processor.

include(CheckCXXSourceCompiles)
set(PRAVOUGAONIK_PROCESSOR "")
set(condition_x86_64 "defined __x86_64__ && !defined __ILP32__")
set(condition_i686 "defined __i386__")
set(condition_aarch64 "defined __aarch64__ && defined __AARCH64EL__")
set(condition_s390x "defined __s390x__")
set(condition_ppc64le "defined __powerpc64__ && defined __LITTLE_ENDIAN__")
foreach(processor IN ITEMS x86_64 i686 aarch64 s390x ppc64le)
    check_cxx_source_compiles("#if !(${condition_${processor}})\n#error\n#endif\nint main() { return 0; }"
                              PRAVOUGAONIK_TARGET_${processor})
    if(PRAVOUGAONIK_TARGET_${processor})
        set(PRAVOUGAONIK_PROCESSOR ${processor})
        break()
    endif()
endforeach()
