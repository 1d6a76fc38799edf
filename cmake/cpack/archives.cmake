# Functions of cmake/cpack/post-build.cmake that pack a tree reproducibly:
# every entry dated SOURCE_DATE_EPOCH (`epoch`), owned by root, 0755 for a
# folder or a program and 0644 otherwise, in sorted order, whatever the
# builder's uid, umask and time zone.
#
# Reads epoch. Sets nothing: it defines require_program, sorted_entries,
# normalize, pack_tar, pack_zip and installed_size.

function(require_program variable name package)
    find_program(${variable} ${name})
    if(NOT ${variable})
        message(FATAL_ERROR "Making the packages needs ${name}: on Debian, apt-get install ${package}")
    endif()
    set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()

# What a tree holds, relative to it, each folder before what it holds and the
# names of a folder in byte order, as GNU tar's --sort=name has them: the
# slash is put below every other byte for the sort.
function(sorted_entries tree out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
    string(ASCII 1 low)
    list(TRANSFORM entries REPLACE "/" "${low}")
    list(SORT entries)
    list(TRANSFORM entries REPLACE "${low}" "/")
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# The modes and times of a tree, for the tools that take them from the files.
function(normalize tree)
    require_program(CHMOD chmod coreutils)
    require_program(TOUCH touch coreutils)
    execute_process(COMMAND ${CHMOD} -R u=rwX,go=rX ${tree} COMMAND_ERROR_IS_FATAL ANY)
    sorted_entries(${tree} entries)
    list(TRANSFORM entries PREPEND ${tree}/)
    execute_process(COMMAND ${TOUCH} -h -d @${epoch} ${tree} ${entries} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A .tar.gz of what a tree holds.
function(pack_tar tree output)
    require_program(TAR tar tar)
    require_program(GZIP gzip gzip)
    normalize(${tree})
    file(GLOB tops RELATIVE ${tree} ${tree}/*)
    execute_process(
        COMMAND ${TAR} --create --file=- --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                --mtime=@${epoch} --mode=u=rwX,go=rX --directory=${tree} ${tops}
        COMMAND ${GZIP} -9n
        OUTPUT_FILE ${output}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A .zip of what a tree holds: Info-ZIP's zip with -X stores no owner and no
# time but the DOS one, which it takes from each file in local time (UTC here).
function(pack_zip tree output)
    require_program(ZIP zip zip)
    normalize(${tree})
    sorted_entries(${tree} entries)
    file(REMOVE ${output})  # zip would add to it
    execute_process(COMMAND ${ZIP} -X -9 -q ${output} ${entries} WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The Installed-Size of a .deb's files, in KiB, by dpkg-gencontrol's rule:
# each file's size rounded up to a whole KiB, and one for each folder, the top
# one too. CPack adds up the sizes that the file system gives its folders
# (4 KiB each on ext4, far less on tmpfs), so that its figure would change
# with the file system of the build folder.
function(installed_size tree out)
    set(size 1)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
    list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
    list(TRANSFORM entries PREPEND ${tree}/)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK ${entry})
            file(READ_SYMLINK ${entry} target)
            string(LENGTH "${target}" bytes)
        elseif(IS_DIRECTORY ${entry})
            set(bytes 1)
        else()
            file(SIZE ${entry} bytes)
        endif()
        math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endforeach()
    set(${out} ${size} PARENT_SCOPE)
endfunction()
