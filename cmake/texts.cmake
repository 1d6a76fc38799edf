# The texts that the packages hold, each made from its source in the tree by
# cmake/scripts/text.cmake when the program is built, so that the next
# package holds it as it is: on Linux the manual page and the user's README
# (README.md without the parts for someone in the sources, naming this
# version, each link to a file under the name that the package gives it),
# and for a .deb the copyright file; on Windows README.txt, LICENSE.txt and
# CHANGELOG.txt, with the line ends that Notepad shows. Every package also
# holds the notices of the libraries linked into its program, made once the
# program is linked, from the linker's map: NOTICE on Linux,
# THIRD-PARTY-NOTICES.txt on Windows.
#
# Reads PROJECT_NAME, PROJECT_VERSION, PRAVOUGAONIK_COPYRIGHT,
# PRAVOUGAONIK_SOURCE_DATE, PRAVOUGAONIK_DEB and the program's target, whose
# link it has write a map. Sets PRAVOUGAONIK_TEXTS, the texts made for this
# platform, and by name PRAVOUGAONIK_NOTICE, PRAVOUGAONIK_MANUAL_PAGE,
# PRAVOUGAONIK_USER_README, PRAVOUGAONIK_RPM_README (the .rpm's, whose
# licence lies elsewhere) and PRAVOUGAONIK_DEBIAN_COPYRIGHT (not on
# Windows).

# The linker's map of the program names every library that it took, and
# what it took from each. Written by the program's link alone (the tests'
# drivers copy its LINK_OPTIONS, not its LINK_FLAGS), in the build folder,
# where the link runs.
# emcc passes no map on to its linker: the WebAssembly build has none, and
# no notices made from one.
set(PRAVOUGAONIK_LINK_MAP ${PROJECT_BINARY_DIR}/pravougaonik.map)
if(NOT EMSCRIPTEN)
    set_property(TARGET pravougaonik APPEND_STRING PROPERTY LINK_FLAGS " -Wl,-Map=pravougaonik.map")
endif()
# A .deb depends on the system's libraries, whose packages carry their
# licences: its notice names where they are, and holds no copy.
if(PRAVOUGAONIK_DEB)
    set(notice_texts OFF)
else()
    set(notice_texts ON)
endif()

# The values that a text's @NAME@ stands for; written again only when one
# changes, which makes the texts again.
string(LENGTH "${PROJECT_NAME} ${PROJECT_VERSION}" title_length)
string(REPEAT "=" ${title_length} title_rule)
string(LENGTH "${PROJECT_NAME} ${PROJECT_VERSION}: the libraries in its program" notice_length)
string(REPEAT "=" ${notice_length} notice_rule)
set(text_values ${PROJECT_BINARY_DIR}/texts/values.cmake)
file(CONFIGURE OUTPUT ${text_values} @ONLY CONTENT [==[
set(PROJECT_NAME [=[@PROJECT_NAME@]=])
set(PROJECT_VERSION [=[@PROJECT_VERSION@]=])
set(PRAVOUGAONIK_COPYRIGHT [=[@PRAVOUGAONIK_COPYRIGHT@]=])
set(PRAVOUGAONIK_SOURCE_DATE [=[@PRAVOUGAONIK_SOURCE_DATE@]=])
set(PRAVOUGAONIK_TITLE_RULE [=[@title_rule@]=])
set(PRAVOUGAONIK_NOTICE_RULE [=[@notice_rule@]=])
set(PRAVOUGAONIK_LINK_MAP [=[@PRAVOUGAONIK_LINK_MAP@]=])
set(PRAVOUGAONIK_LINK_SYSTEM [=[@CMAKE_SYSTEM_NAME@]=])
set(PRAVOUGAONIK_PROGRAM [=[@PROJECT_BINARY_DIR@/pravougaonik@CMAKE_EXECUTABLE_SUFFIX@]=])
set(PRAVOUGAONIK_READELF [=[@CMAKE_READELF@]=])
set(PRAVOUGAONIK_NOTICE_TEXTS @notice_texts@)
set(PRAVOUGAONIK_TREES [=[@PROJECT_SOURCE_DIR@]=] [=[@PROJECT_BINARY_DIR@]=])
]==])

set(PRAVOUGAONIK_TEXTS)
# text(OUTPUT SOURCE STEP... [LINKS NAME...] [DEPENDS FILE...]): OUTPUT,
# under the build folder, from SOURCE, under the sources, by text.cmake's
# steps; LINKS for its package-links step, and DEPENDS what else it is made
# from.
function(text output source)
    cmake_parse_arguments(PARSE_ARGV 2 text "" "" "LINKS;DEPENDS")
    set(scripts ${PROJECT_SOURCE_DIR}/cmake/scripts)
    list(JOIN text_UNPARSED_ARGUMENTS "," steps)  # a semicolon would split the command's argument
    list(JOIN text_LINKS "," links)
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${output}
        COMMAND ${CMAKE_COMMAND} -D SOURCE=${PROJECT_SOURCE_DIR}/${source} -D OUTPUT=${PROJECT_BINARY_DIR}/${output}
                -D VALUES=${text_values} -D STEPS=${steps} -D LINKS=${links} -P ${scripts}/text.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${scripts}/text.cmake ${scripts}/linked-notices.cmake ${text_values}
                ${text_DEPENDS}
        VERBATIM)
    set(PRAVOUGAONIK_TEXTS ${PRAVOUGAONIK_TEXTS} ${PROJECT_BINARY_DIR}/${output} PARENT_SCOPE)
endfunction()

# The notices follow the program's link, and the machine's packages: dpkg's
# list of what is installed changes with every package installed or
# upgraded.
set(notice_depends pravougaonik)
if(EXISTS /var/lib/dpkg/status)
    list(APPEND notice_depends /var/lib/dpkg/status)
endif()

if(WIN32)
    text(windows/THIRD-PARTY-NOTICES.txt packaging/NOTICE.in configured linked-notices crlf DEPENDS ${notice_depends})
    set(PRAVOUGAONIK_NOTICE ${PROJECT_BINARY_DIR}/windows/THIRD-PARTY-NOTICES.txt)
    text(windows/README.txt packaging/windows/README.txt.in configured crlf)
    text(windows/LICENSE.txt LICENSE crlf)
    text(windows/CHANGELOG.txt CHANGELOG.md crlf)
else()
    text(pravougaonik.1 pravougaonik.1.in configured)
    if(NOT EMSCRIPTEN)
        text(doc/NOTICE packaging/NOTICE.in configured linked-notices DEPENDS ${notice_depends})
        set(PRAVOUGAONIK_NOTICE ${PROJECT_BINARY_DIR}/doc/NOTICE)
    endif()
    set(PRAVOUGAONIK_MANUAL_PAGE ${PROJECT_BINARY_DIR}/pravougaonik.1)
    # The README beside the files that each package holds in its folder,
    # named as it names them: the .deb's changelog and licence are Debian's
    # changelog.gz and copyright, and the .rpm's licence is in the folder of
    # licences.
    set(readme_steps sources-only-dropped versioned package-links)
    if(PRAVOUGAONIK_DEB)
        text(deb/README.md README.md ${readme_steps} LINKS CHANGELOG.md=changelog.gz LICENSE=copyright NOTICE)
        set(PRAVOUGAONIK_USER_README ${PROJECT_BINARY_DIR}/deb/README.md)
    else()
        text(doc/README.md README.md ${readme_steps} LINKS CHANGELOG.md LICENSE NOTICE)
        text(rpm/README.md README.md ${readme_steps}
             LINKS CHANGELOG.md LICENSE=../../licenses/${PROJECT_NAME}/LICENSE NOTICE=../../licenses/${PROJECT_NAME}/NOTICE)
        set(PRAVOUGAONIK_USER_README ${PROJECT_BINARY_DIR}/doc/README.md)
        set(PRAVOUGAONIK_RPM_README ${PROJECT_BINARY_DIR}/rpm/README.md)
    endif()
    if(PRAVOUGAONIK_DEB)
        text(deb/copyright LICENSE debian-copyright)
        set(PRAVOUGAONIK_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/deb/copyright)
    endif()
endif()
add_custom_target(texts ALL DEPENDS ${PRAVOUGAONIK_TEXTS})
