# A function of cmake/cpack/post-build.cmake: the .msi, made by wixl from
# the files of the zip.
#
# Reads scratch and the CPACK_PRAVOUGAONIK_MSI_ values and tools that
# cmake/msi.cmake set. Sets nothing: it defines make_msi.

# The summary, at the time the package is made (at_epoch, from make_msi).
function(write_summary msi template code)
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_MSIBUILD} ${msi}
                -s "${CPACK_PRAVOUGAONIK_MSI_SUBJECT}" "${CPACK_PRAVOUGAONIK_MSI_AUTHOR}" "${template}" "{${code}}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The .msi, from the files of the zip. wixl writes the summary's times and
# each file's time in the cabinet from the clock, and the summary's revision
# number (the package code) at random: it runs at SOURCE_DATE_EPOCH, the
# clock stopped there, and msibuild then writes the package code worked out
# from the package, at that time too.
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

    # The ProductCode, from everything the package is made of: a package of
    # the same version with other files (or of the other processor) is
    # another product, which replaces this one as an upgrade does, rather
    # than one that Windows Installer takes to be installed already.
    set(architecture ${CPACK_PRAVOUGAONIK_MSI_ARCHITECTURE})
    file(GLOB tables ${CPACK_PRAVOUGAONIK_MSI_TABLES}/*.idt)
    list(SORT tables)
    file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE ${folder}/files ${folder}/files/*)
    list(SORT names)
    set(made_of "${CPACK_PRAVOUGAONIK_MSI_VERSION} ${architecture} ${CPACK_PRAVOUGAONIK_MSI_FILE_VERSION}")
    foreach(name IN LISTS names)
        file(SHA256 ${folder}/files/${name} sum)
        string(APPEND made_of "\nfiles/${name} ${sum}")
    endforeach()
    foreach(path IN LISTS tables ITEMS ${folder}/pravougaonik.wxs ${folder}/pravougaonik.ico)
        cmake_path(GET path FILENAME name)
        file(SHA256 ${path} sum)
        string(APPEND made_of "\n${name} ${sum}")
    endforeach()
    string(UUID product_code NAMESPACE ${CPACK_PRAVOUGAONIK_MSI_UPGRADE_CODE} NAME "product ${made_of}"
           TYPE SHA1 UPPER)

    # faketime's clock stopped at SOURCE_DATE_EPOCH (which string(TIMESTAMP)
    # gives, as it is set), the only one: under a faketime of the builder's,
    # the two would add up. Stopped with -f: a time given without it only
    # starts the clock there, and a slow run would write a later second.
    string(TIMESTAMP stopped "%Y-%m-%d %H:%M:%S" UTC)
    set(at_epoch ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD --unset=FAKETIME TZ=UTC
                 ${CPACK_PRAVOUGAONIK_FAKETIME} -f "${stopped}")
    if(architecture STREQUAL "x64")
        set(defines --define x64=yes)
        set(template "x64;1033")
    else()
        set(defines "")
        set(template "Intel;1033")
    endif()
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_WIXL} --arch ${architecture}
                --define SourceDir=files --define ProductCode=${product_code} ${defines}
                --output made.msi pravougaonik.wxs
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)

    # What wixl cannot write. The tables of the window and of PATH, and the
    # condition on the component that puts the folder on PATH; the
    # replacement of a product of the same version, which wixl's
    # IncludeMaximum does not write (msidbUpgradeAttributesVersionMaxInclusive); the
    # .exe's version, by which Windows Installer compares it with an
    # installed one (and not by a hash, which is for files without one); the
    # window's font and error dialog; the properties that reach the install
    # from the window or the command line; and the window's dialogs in turn:
    # the first asks (with the PATH box) before an install, or offers the
    # removal of an installed one, before the costing (CostInitialize), so
    # that the REMOVE=ALL its button sets is costed as a command line's is
    # (set after CostFinalize, it left the components installed under wine);
    # the progress runs while the install does;
    # the last says that it is done, cancelled or failed. A quiet install
    # (/qn) runs none of them. Last, a folder or ADDTOPATH given on the
    # command line wins over the one remembered: kept before AppSearch reads
    # the registry, and put back after it (in the first sequence that runs,
    # as AppSearch itself; 51 + msidbCustomActionTypeFirstSequence).
    set(changes "")
    foreach(table IN LISTS tables)
        list(APPEND changes -i ${table})
    endforeach()
    set(rows
        "UPDATE `File` SET `Version` = '${CPACK_PRAVOUGAONIK_MSI_FILE_VERSION}' WHERE `File` = 'pravougaonik.exe'"
        "DELETE FROM `MsiFileHash` WHERE `File_` = 'pravougaonik.exe'"
        "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
        "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${CPACK_PRAVOUGAONIK_MSI_UPGRADE_CODE}}', '${CPACK_PRAVOUGAONIK_MSI_VERSION}', 512, 'WIX_UPGRADE_DETECTED')"
        "UPDATE `Component` SET `Condition` = 'ADDTOPATH = \"1\"' WHERE `Component` = 'Path'"
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('DefaultUIFont', 'DlgFont8')"
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ErrorDialog', 'ErrorDlg')"
        "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepGivenFolder', 307, 'GIVEN_INSTALLDIR', '[INSTALLDIR]')"
        "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepGivenPath', 307, 'GIVEN_ADDTOPATH', '[ADDTOPATH]')"
        "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('GiveFolder', 307, 'INSTALLDIR', '[GIVEN_INSTALLDIR]')"
        "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('GivePath', 307, 'ADDTOPATH', '[GIVEN_ADDTOPATH]')")
    foreach(sequence IN ITEMS InstallUISequence InstallExecuteSequence)
        list(APPEND rows
            "INSERT INTO `${sequence}` (`Action`, `Sequence`) VALUES ('KeepGivenFolder', 48)"
            "INSERT INTO `${sequence}` (`Action`, `Sequence`) VALUES ('KeepGivenPath', 49)"
            "INSERT INTO `${sequence}` (`Action`, `Condition`, `Sequence`) VALUES ('GiveFolder', 'GIVEN_INSTALLDIR', 51)"
            "INSERT INTO `${sequence}` (`Action`, `Condition`, `Sequence`) VALUES ('GivePath', 'GIVEN_ADDTOPATH', 52)")
    endforeach()
    list(APPEND rows
        "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('WelcomeDlg', 'NOT Installed', 1230)"
        "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('MaintenanceDlg', 'Installed AND NOT REMOVE', 790)"
        "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ProgressDlg', 1280)"
        "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ExitDlg', -1)"
        "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('UserExitDlg', -2)"
        "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('FatalErrorDlg', -3)")
    foreach(row IN LISTS rows)
        list(APPEND changes -q "${row}")
    endforeach()
    # The secure properties written out here, as a list would split them.
    execute_process(
        COMMAND ${at_epoch} ${CPACK_PRAVOUGAONIK_MSIBUILD} ${folder}/made.msi ${changes}
                -q "UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;ADDTOPATH;INSTALLDIR' WHERE `Property` = 'SecureCustomProperties'"
        COMMAND_ERROR_IS_FATAL ANY)

    # The PackageCode, from the package itself, made first with a code of
    # nothing: whatever differs in it (a file, a table, a time) gives
    # another code, and the same package the same one.
    write_summary(${folder}/made.msi "${template}" 00000000-0000-0000-0000-000000000000)
    file(SHA256 ${folder}/made.msi sum)
    string(UUID package_code NAMESPACE ${CPACK_PRAVOUGAONIK_MSI_UPGRADE_CODE} NAME "package ${sum}"
           TYPE SHA1 UPPER)
    write_summary(${folder}/made.msi "${template}" ${package_code})
    file(RENAME ${folder}/made.msi ${output})
    file(REMOVE_RECURSE ${folder})
    message(STATUS "Installer: ${output}")
endfunction()
