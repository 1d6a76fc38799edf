# A Windows installer beside the zip, made by wixl from the files that the zip
# holds once the zip is made (cmake/cpack/post-build.cmake): installed for
# every user under Program Files, with a Start menu entry, an entry in
# Installed apps and an uninstall, and a newer version replacing an older one.
#
# Reads PRAVOUGAONIK_PROCESSOR, PRAVOUGAONIK_SUMMARY and PRAVOUGAONIK_AUTHORS.
# Sets CPACK_PRAVOUGAONIK_MSI_SOURCE, the installer's WiX source, and the
# other CPACK_PRAVOUGAONIK_MSI_ values and tools for the script; nothing
# where wixl, msibuild or faketime is not installed, which the .msi needs.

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
    set(msi_program_files ProgramFiles64Folder)
    set(msi_win64 yes)
elseif(PRAVOUGAONIK_PROCESSOR STREQUAL "i686")
    set(msi_architecture x86)
    set(msi_program_files ProgramFilesFolder)
    set(msi_win64 no)
else()
    message(STATUS "No .msi for this processor: wixl makes them for x86-64 and x86")
    return()
endif()

# The one UpgradeCode of every version, for both processors; the rest are
# name-based UUIDs under it: the product and the package for each version and
# processor, and each component for each processor, whatever the version, as
# Windows Installer has components keep their codes.
set(msi_upgrade_code 17FA8B09-1108-4555-B5EC-544F194108AA)
macro(msi_code variable name)
    string(UUID ${variable} NAMESPACE ${msi_upgrade_code} NAME "${name}" TYPE SHA1 UPPER)
endmacro()
msi_code(msi_product_code "product ${PROJECT_VERSION} ${msi_architecture}")
msi_code(msi_package_code "package ${PROJECT_VERSION} ${msi_architecture}")
msi_code(msi_program_component "component program ${msi_architecture}")
msi_code(msi_texts_component "component texts ${msi_architecture}")
set(msi_description "${PRAVOUGAONIK_SUMMARY}")
configure_file(packaging/windows/pravougaonik.wxs.in windows/pravougaonik.wxs @ONLY)

# For the script that makes it.
set(CPACK_PRAVOUGAONIK_MSI_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/windows/pravougaonik.wxs)
set(CPACK_PRAVOUGAONIK_MSI_ICON ${PROJECT_SOURCE_DIR}/src/pravougaonik.ico)
set(CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE ${msi_architecture})
set(CPACK_PRAVOUGAONIK_MSI_PACKAGE_CODE ${msi_package_code})
set(CPACK_PRAVOUGAONIK_MSI_SUBJECT "${PROJECT_NAME} ${PROJECT_VERSION}")
set(CPACK_PRAVOUGAONIK_MSI_AUTHOR "${PRAVOUGAONIK_AUTHORS}")
set(CPACK_PRAVOUGAONIK_WIXL ${WIXL_PROGRAM})
set(CPACK_PRAVOUGAONIK_MSIBUILD ${MSIBUILD_PROGRAM})
set(CPACK_PRAVOUGAONIK_FAKETIME ${FAKETIME_PROGRAM})
