# Python 3.9 or later, which the test suites and the benchmark are written in.
# Without it the program builds and packs all the same; this warns once.
#
# Reads nothing. Sets Python3_EXECUTABLE and Python3_Interpreter_FOUND in the
# folder that includes it (find_package's results are the folder's own).

# Python3_EXECUTABLE rather than the imported target: CMake would start a
# target through the cross-compiling emulator.
find_package(Python3 3.9 COMPONENTS Interpreter)
get_property(python_warned GLOBAL PROPERTY PRAVOUGAONIK_PYTHON_WARNED)
if(NOT Python3_Interpreter_FOUND AND NOT python_warned)
    set_property(GLOBAL PROPERTY PRAVOUGAONIK_PYTHON_WARNED ON)
    message(WARNING "Python 3.9 or later was not found, so the tests that need it and the start-up benchmark "
                    "are left out; the program builds and packs.")
endif()
