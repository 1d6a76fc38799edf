# A function of cmake/cpack/post-build.cmake: the .msi, made by wixl from
# the files of the zip.
#
# Reads scratch and the CPACK_PRAVOUGAONIK_MSI_ values and tools that
# cmake/msi.cmake set. Sets nothing: it defines make_msi.

# The .msi, from the files of the zip. wixl writes the summary's times and
# each file's time in the cabinet from the clock, and the summary's revision
# number (the package code) at random: it runs at SOURCE_DATE_EPOCH, the
# clock stopped there, and msibuild then writes the package code worked out
# from the version, at that time too.
function(make_msi files output)
    set(folder ${scratch}/msi)
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${CPACK_PRAVOUGAONIK_MSI_SOURCE} ${folder}/pravougaonik.wxs)
    file(COPY_FILE ${CPACK_PRAVOUGAONIK_MSI_ICON} ${folder}/pravougaonik.ico)
    # wixl takes its files' names relative to the folder it runs in only, and
    # the time of each from the file.
    file(COPY ${files}/ DESTINATION ${folder}/files)
    normalize(${folder}/files)
    # faketime's clock stopped at SOURCE_DATE_EPOCH (which string(TIMESTAMP)
    # gives, as it is set), the only one: under a faketime of the builder's,
    # the two would add up. Stopped with -f: a time given without it only
    # starts the clock there, and a slow run would write a later second.
    string(TIMESTAMP stopped "%Y-%m-%d %H:%M:%S" UTC)
    set(at_epoch ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD --unset=FAKETIME TZ=UTC
                 ${CPACK_PRAVOUGAONIK_FAKETIME} -f "${stopped}")
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_WIXL} --arch ${CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE}
                --define SourceDir=files --output made.msi pravougaonik.wxs
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    if(CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE STREQUAL "x64")
        set(template "x64;1033")
    else()
        set(template "Intel;1033")
    endif()
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_MSIBUILD} ${folder}/made.msi
                -s "${CPACK_PRAVOUGAONIK_MSI_SUBJECT}" "${CPACK_PRAVOUGAONIK_MSI_AUTHOR}" "${template}"
                "{${CPACK_PRAVOUGAONIK_MSI_PACKAGE_CODE}}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${folder}/made.msi ${output})
    file(REMOVE_RECURSE ${folder})
    message(STATUS "Installer: ${output}")
endfunction()
