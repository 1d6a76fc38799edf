# A function of cmake/cpack/post-build.cmake: SHA256SUMS, beside the packages.
#
# Reads nothing. Sets nothing: it defines write_sums.

# SHA256SUMS, beside the packages in their folder, as sha256sum writes it:
# a line for each package there, in sorted order.
function(write_sums folder)
    file(GLOB packages RELATIVE ${folder}
         ${folder}/*.tar.gz ${folder}/*.zip ${folder}/*.deb ${folder}/*.rpm ${folder}/*.msi)
    list(SORT packages)
    set(sums "")
    foreach(package IN LISTS packages)
        file(SHA256 ${folder}/${package} sum)
        string(APPEND sums "${sum}  ${package}\n")
    endforeach()
    file(WRITE ${folder}/SHA256SUMS "${sums}")
endfunction()
