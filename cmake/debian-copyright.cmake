# Makes the Debian copyright file from LICENSE: the machine-readable format,
# with the holder from the licence's copyright line and its text indented, an
# empty line written as " .", as that format wants.
#
#   cmake -D LICENSE=LICENSE -D OUTPUT=copyright -D NAME=name -P debian-copyright.cmake

cmake_minimum_required(VERSION 3.25)
file(READ ${LICENSE} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "${LICENSE}: no line 'Copyright (c) <year> <holder>'")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
while(licence MATCHES "\n\n")
    string(REPLACE "\n\n" "\n.\n" licence "${licence}")
endwhile()
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${OUTPUT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${licence}
")
