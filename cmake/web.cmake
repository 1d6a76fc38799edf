# The page that runs the WebAssembly program in a browser tab: a folder of
# static files, web/ in the build folder, which the browser suites open, and
# pravougaonik-<version>-web.zip of it in packages/, with SHA256SUMS. CPack's
# generators make nothing of this build, so a target of the build packs it.
#
# Beside them, the page's start-up benchmark (`cmake --build --preset
# benchmark-page`), against the same page showing a fixed text.
#
# Reads the program's target, PROJECT_VERSION and
# PRAVOUGAONIK_SOURCE_DATE_EPOCH. Sets PRAVOUGAONIK_SITE, the folder, and
# PRAVOUGAONIK_CHROMIUM, PRAVOUGAONIK_FIREFOX and NODE_PROGRAM, the browsers
# (Debian's, found on PATH or named by these settings) and the node that
# drive it in the browser suites and the benchmark.

set(web_sources ${PROJECT_SOURCE_DIR}/packaging/web)
set(xterm ${web_sources}/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm}/lib/xterm.js)
    message(FATAL_ERROR "The page's terminal is not installed: run npm ci in packaging/web/ "
                        "(on Debian, apt-get install npm first)")
endif()
find_program(DPKG_QUERY dpkg-query)
find_program(ZIP_PROGRAM zip)
if(NOT DPKG_QUERY OR NOT ZIP_PROGRAM)
    message(FATAL_ERROR "The page's notices need dpkg-query and its zip needs zip: apt-get install dpkg zip")
endif()

set(PRAVOUGAONIK_SITE ${PROJECT_BINARY_DIR}/web)
set(site_files index.html style.css page.js xterm.js xterm.css pravougaonik.js LICENSE.txt THIRD-PARTY-NOTICES.txt)
list(TRANSFORM site_files PREPEND ${PRAVOUGAONIK_SITE}/ OUTPUT_VARIABLE site_outputs)
set(page_files index.html style.css page.js package.json package-lock.json)
list(TRANSFORM page_files PREPEND ${web_sources}/)
set(scripts ${PROJECT_SOURCE_DIR}/cmake/scripts)
# The notices name the emscripten package that built the program, as dpkg
# has it now.
set(notice_depends)
if(EXISTS /var/lib/dpkg/status)
    set(notice_depends /var/lib/dpkg/status)
endif()
add_custom_command(OUTPUT ${site_outputs}
    COMMAND ${CMAKE_COMMAND} -D SITE=${PRAVOUGAONIK_SITE} -D PAGE=${web_sources} -D XTERM=${xterm}
            -D PROGRAM=$<TARGET_FILE:pravougaonik> -D LICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -D NOTICE=${web_sources}/NOTICE.in -D NAME=${PROJECT_NAME} -D VERSION=${PROJECT_VERSION}
            -D DPKG_QUERY=${DPKG_QUERY} -P ${scripts}/web-site.cmake
    DEPENDS pravougaonik $<TARGET_FILE:pravougaonik> ${page_files} ${web_sources}/NOTICE.in
            ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${xterm}/LICENSE ${xterm}/package.json
            ${PROJECT_SOURCE_DIR}/LICENSE ${scripts}/web-site.cmake ${notice_depends}
    COMMENT "The page, in web/"
    VERBATIM)

set(web_zip ${PROJECT_BINARY_DIR}/packages/${PROJECT_NAME}-${PROJECT_VERSION}-web.zip)
add_custom_command(OUTPUT ${web_zip} ${PROJECT_BINARY_DIR}/packages/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -D SITE=${PRAVOUGAONIK_SITE} -D OUTPUT=${web_zip}
            -D SCRATCH=${PROJECT_BINARY_DIR}/web-zip -D EPOCH=${PRAVOUGAONIK_SOURCE_DATE_EPOCH}
            -D NAME=${PROJECT_NAME} -D VERSION=${PROJECT_VERSION} -P ${scripts}/web-zip.cmake
    DEPENDS ${site_outputs} ${scripts}/web-zip.cmake ${PROJECT_SOURCE_DIR}/cmake/cpack/archives.cmake
            ${PROJECT_SOURCE_DIR}/cmake/cpack/sums.cmake
    COMMENT "The page, packed: ${PROJECT_NAME}-${PROJECT_VERSION}-web.zip"
    VERBATIM)
add_custom_target(web ALL DEPENDS ${site_outputs} ${web_zip})

find_program(PRAVOUGAONIK_CHROMIUM chromium DOC "Chromium, for the page's browser suite and benchmark")
find_program(PRAVOUGAONIK_FIREFOX NAMES firefox-esr firefox DOC "Firefox, for the page's browser suite and benchmark")
find_program(NODE_PROGRAM node DOC "node, which drives the browsers")
if(NODE_PROGRAM)
    add_custom_target(benchmark_page
        COMMAND ${NODE_PROGRAM} ${PROJECT_SOURCE_DIR}/bench/page.mjs ${PRAVOUGAONIK_SITE}
                "$<$<BOOL:${PRAVOUGAONIK_CHROMIUM}>:${PRAVOUGAONIK_CHROMIUM}>"
                "$<$<BOOL:${PRAVOUGAONIK_FIREFOX}>:${PRAVOUGAONIK_FIREFOX}>"
        DEPENDS web
        USES_TERMINAL
        VERBATIM)
endif()
