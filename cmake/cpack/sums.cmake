# A function of cmake/cpack/post-build.cmake: SHA256SUMS, beside the packages.
#
# Reads CPACK_PACKAGE_NAME and CPACK_PACKAGE_VERSION. Sets nothing: it
# defines write_sums.

# SHA256SUMS, beside the packages in their folder, as sha256sum writes it:
# a line for each package of this version there, in sorted order, once the
# last of them is in the folder. Another version's packages, left there by
# an earlier build, are not named.
function(write_sums folder)
    file(GLOB packages RELATIVE ${folder}
         ${folder}/*.tar.gz ${folder}/*.zip ${folder}/*.deb ${folder}/*.rpm ${folder}/*.msi)
    string(REPLACE "." "\\." version "${CPACK_PACKAGE_VERSION}")
    list(FILTER packages INCLUDE REGEX "^${CPACK_PACKAGE_NAME}[-_]${version}([-_][^/]*)?\\.(tar\\.gz|zip|deb|rpm|msi)$")
    list(SORT packages)
    set(sums "")
    foreach(package IN LISTS packages)
        file(SHA256 ${folder}/${package} sum)
        string(APPEND sums "${sum}  ${package}\n")
    endforeach()
    file(WRITE ${folder}/SHA256SUMS "${sums}")
endfunction()
