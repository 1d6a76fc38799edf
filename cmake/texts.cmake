# The texts that the packages hold, each made from its source in the tree by
# cmake/scripts/text.cmake when the program is built, so that the next
# package holds it as it is: on Linux the manual page and the user's README
# (README.md without the parts for someone in the sources), and for a .deb
# the copyright file; on Windows README.txt, LICENSE.txt and CHANGELOG.txt,
# with the line ends that Notepad shows.
#
# Reads PROJECT_NAME, PROJECT_VERSION, PRAVOUGAONIK_COPYRIGHT,
# PRAVOUGAONIK_SOURCE_DATE and PRAVOUGAONIK_DEB. Sets PRAVOUGAONIK_TEXTS,
# the texts made for this platform, and by name PRAVOUGAONIK_MANUAL_PAGE,
# PRAVOUGAONIK_USER_README and PRAVOUGAONIK_DEBIAN_COPYRIGHT (not on
# Windows).

# The values that a text's @NAME@ stands for; written again only when one
# changes, which makes the texts again.
string(LENGTH "${PROJECT_NAME} ${PROJECT_VERSION}" title_length)
string(REPEAT "=" ${title_length} title_rule)
set(text_values ${PROJECT_BINARY_DIR}/texts/values.cmake)
file(CONFIGURE OUTPUT ${text_values} @ONLY CONTENT [==[
set(PROJECT_NAME [=[@PROJECT_NAME@]=])
set(PROJECT_VERSION [=[@PROJECT_VERSION@]=])
set(PRAVOUGAONIK_COPYRIGHT [=[@PRAVOUGAONIK_COPYRIGHT@]=])
set(PRAVOUGAONIK_SOURCE_DATE [=[@PRAVOUGAONIK_SOURCE_DATE@]=])
set(PRAVOUGAONIK_TITLE_RULE [=[@title_rule@]=])
]==])

set(PRAVOUGAONIK_TEXTS)
# text(OUTPUT SOURCE STEP...): OUTPUT, under the build folder, from SOURCE,
# under the sources, by text.cmake's steps.
function(text output source)
    set(script ${PROJECT_SOURCE_DIR}/cmake/scripts/text.cmake)
    list(JOIN ARGN "," steps)  # a semicolon would split the command's argument
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${output}
        COMMAND ${CMAKE_COMMAND} -D SOURCE=${PROJECT_SOURCE_DIR}/${source} -D OUTPUT=${PROJECT_BINARY_DIR}/${output}
                -D VALUES=${text_values} -D STEPS=${steps} -P ${script}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${script} ${text_values}
        VERBATIM)
    set(PRAVOUGAONIK_TEXTS ${PRAVOUGAONIK_TEXTS} ${PROJECT_BINARY_DIR}/${output} PARENT_SCOPE)
endfunction()

if(WIN32)
    text(windows/README.txt packaging/windows/README.txt.in configured crlf)
    text(windows/LICENSE.txt LICENSE crlf)
    text(windows/CHANGELOG.txt CHANGELOG.md crlf)
else()
    text(pravougaonik.1 pravougaonik.1.in configured)
    text(doc/README.md README.md sources-only-dropped)
    set(PRAVOUGAONIK_MANUAL_PAGE ${PROJECT_BINARY_DIR}/pravougaonik.1)
    set(PRAVOUGAONIK_USER_README ${PROJECT_BINARY_DIR}/doc/README.md)
    if(PRAVOUGAONIK_DEB)
        text(deb/copyright LICENSE debian-copyright)
        set(PRAVOUGAONIK_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/deb/copyright)
    endif()
endif()
add_custom_target(texts ALL DEPENDS ${PRAVOUGAONIK_TEXTS})
