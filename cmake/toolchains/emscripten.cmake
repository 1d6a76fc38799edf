# Builds for a browser page and for node with Debian's emscripten, and runs
# what it builds under node. Debian's own toolchain file comes with
# emscripten, in cmake/Modules/Platform/ of the folder where em-config says
# Emscripten is.

find_program(EM_CONFIG_PROGRAM em-config DOC "Says where Emscripten is (Debian's emscripten)")
if(NOT EM_CONFIG_PROGRAM)
    message(FATAL_ERROR "em-config was not found: apt-get install emscripten")
endif()
execute_process(COMMAND ${EM_CONFIG_PROGRAM} EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs node on tools of its own, which need Debian's node modules
# (acorn, from node-acorn). Debian's node finds them in /usr/share/nodejs by
# itself; another node, such as one from nodesource's packages, only through
# NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env --modify NODE_PATH=path_list_append:/usr/share/nodejs)
