# A Windows installer beside the zip, made by wixl from the files that the zip
# holds once the zip is made (cmake/cpack/post-build.cmake): installed for
# every user under Program Files, with a Start menu entry, an entry in
# Installed apps, an uninstall and a window, and replacing any other
# pravougaonik that is not newer.
#
# Reads PRAVOUGAONIK_PROCESSOR, PRAVOUGAONIK_SUMMARY, PRAVOUGAONIK_AUTHORS and
# PRAVOUGAONIK_URL. Sets CPACK_PRAVOUGAONIK_MSI_SOURCE, the installer's WiX
# source, and the other CPACK_PRAVOUGAONIK_MSI_ values and tools for the
# script; nothing where wixl, msibuild or faketime is not installed, which the
# .msi needs.

find_program(WIXL_PROGRAM wixl)
find_program(MSIBUILD_PROGRAM msibuild)
find_program(FAKETIME_PROGRAM faketime)
if(NOT WIXL_PROGRAM OR NOT MSIBUILD_PROGRAM OR NOT FAKETIME_PROGRAM)
    message(STATUS "No .msi beside the zip: it needs wixl, msibuild and faketime (apt-get install wixl msitools "
                   "faketime)")
    return()
endif()

if(PRAVOUGAONIK_PROCESSOR STREQUAL "x86_64")
    set(msi_architecture x64)
elseif(PRAVOUGAONIK_PROCESSOR STREQUAL "i686")
    set(msi_architecture x86)
else()
    message(STATUS "No .msi for this processor: wixl makes them for x86-64 and x86")
    return()
endif()

# The one UpgradeCode of every version, for both processors; the rest are
# name-based UUIDs under it. Each component has a code for each processor,
# whatever the version, as Windows Installer has components keep their codes;
# the source holds both processors' codes, so that it makes either package.
# The product's and the package's codes are worked out from what the package
# holds when it is made (cmake/cpack/msi.cmake).
set(msi_upgrade_code 17FA8B09-1108-4555-B5EC-544F194108AA)
foreach(architecture IN ITEMS x64 x86)
    foreach(component IN ITEMS program texts path)
        string(UUID msi_${component}_component_${architecture} NAMESPACE ${msi_upgrade_code}
               NAME "component ${component} ${architecture}" TYPE SHA1 UPPER)
    endforeach()
endforeach()
set(msi_description "${PRAVOUGAONIK_SUMMARY}")
# The publisher as Installed apps shows it, at the head of its column.
string(SUBSTRING "${PRAVOUGAONIK_AUTHORS}" 0 1 initial)
string(SUBSTRING "${PRAVOUGAONIK_AUTHORS}" 1 -1 rest)
string(TOUPPER "${initial}" initial)
set(msi_publisher "${initial}${rest}")
# Installed apps' links to the project, where it has a page.
set(msi_links "")
if(NOT PRAVOUGAONIK_URL STREQUAL "")
    set(url "${PRAVOUGAONIK_URL}")
    foreach(pair IN ITEMS "&:&amp;" "<:&lt;" ">:&gt;" "\":&quot;")
        string(REGEX MATCH "^(.):(.*)$" _ "${pair}")
        string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" url "${url}")
    endforeach()
    foreach(property IN ITEMS ARPURLINFOABOUT ARPHELPLINK)
        string(APPEND msi_links "\n    <Property Id=\"${property}\" Value=\"${url}\"/>")
    endforeach()
endif()
configure_file(packaging/windows/pravougaonik.wxs.in windows/pravougaonik.wxs @ONLY)

# For the script that makes it.
set(CPACK_PRAVOUGAONIK_MSI_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/windows/pravougaonik.wxs)
set(CPACK_PRAVOUGAONIK_MSI_TABLES ${PROJECT_SOURCE_DIR}/packaging/windows/tables)
set(CPACK_PRAVOUGAONIK_MSI_ICON ${PROJECT_SOURCE_DIR}/src/pravougaonik.ico)
set(CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE ${msi_architecture})
set(CPACK_PRAVOUGAONIK_MSI_UPGRADE_CODE ${msi_upgrade_code})
set(CPACK_PRAVOUGAONIK_MSI_VERSION ${PROJECT_VERSION})
# The .exe's version, as its version resource gives it (src/pravougaonik.rc.in).
set(CPACK_PRAVOUGAONIK_MSI_FILE_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(CPACK_PRAVOUGAONIK_MSI_SUBJECT "${PROJECT_NAME} ${PROJECT_VERSION}")
set(CPACK_PRAVOUGAONIK_MSI_AUTHOR "${PRAVOUGAONIK_AUTHORS}")
set(CPACK_PRAVOUGAONIK_WIXL ${WIXL_PROGRAM})
set(CPACK_PRAVOUGAONIK_MSIBUILD ${MSIBUILD_PROGRAM})
set(CPACK_PRAVOUGAONIK_FAKETIME ${FAKETIME_PROGRAM})
