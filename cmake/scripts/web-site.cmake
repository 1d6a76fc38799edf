# The page's folder, from packaging/web/, the terminal that npm installed
# there, and the program:
#
#   cmake -D SITE=<folder> -D PAGE=<packaging/web> -D XTERM=<@xterm/xterm> -D PROGRAM=<pravougaonik.js>
#         -D LICENSE=<LICENSE> -D NOTICE=<NOTICE.in> -D NAME=<name> -D VERSION=<version>
#         -D DPKG_QUERY=<dpkg-query> -P web-site.cmake
#
# THIRD-PARTY-NOTICES.txt holds the licence of each npm package that the
# page ships and names the Debian package whose libraries Emscripten built
# into the program, with its copyright file, which holds their licences.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(name IN ITEMS index.html style.css page.js)
    file(COPY_FILE ${PAGE}/${name} ${SITE}/${name})
endforeach()
# Where its source map would be, which the page does not ship.
file(READ ${XTERM}/lib/xterm.js terminal)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" terminal "${terminal}")
file(WRITE ${SITE}/xterm.js "${terminal}")
file(COPY_FILE ${XTERM}/css/xterm.css ${SITE}/xterm.css)
file(COPY_FILE ${PROGRAM} ${SITE}/pravougaonik.js)
file(COPY_FILE ${LICENSE} ${SITE}/LICENSE.txt)

# The npm packages shipped: each from the lockfile's own record of it.
set(npm_notices "")
file(READ ${PAGE}/package-lock.json lock)
foreach(package IN ITEMS @xterm/xterm)
    string(JSON version GET "${lock}" packages node_modules/${package} version)
    string(JSON licence GET "${lock}" packages node_modules/${package} license)
    file(READ ${PAGE}/node_modules/${package}/LICENSE text)
    string(APPEND npm_notices "${package} ${version} (npm), licence ${licence}:\n\n${text}\n")
endforeach()

# The libraries in the program: Emscripten's, from Debian's package.
execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${Version} \${source:Package} \${source:Version}" emscripten
    RESULT_VARIABLE status OUTPUT_VARIABLE package ERROR_QUIET)
if(NOT status EQUAL 0 OR package STREQUAL "")
    message(FATAL_ERROR "dpkg does not know the emscripten package that built the program, for its notices: "
                        "build with Debian's emscripten (apt-get install emscripten)")
endif()
string(REPLACE " " ";" package "${package}")
list(GET package 0 emscripten_version)
list(GET package 1 emscripten_source)
list(GET package 2 emscripten_source_version)
file(READ /usr/share/doc/emscripten/copyright emscripten_copyright)

string(LENGTH "${NAME} ${VERSION}: what the page is made of" rule_length)
string(REPEAT "=" ${rule_length} rule)
configure_file(${NOTICE} ${SITE}/THIRD-PARTY-NOTICES.txt @ONLY)
