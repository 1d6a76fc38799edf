# The README that a package installs: README.md without what is there for
# someone in the sources (building from them, reading the manual page there),
# each such part set between the two marker comments.
#
#   cmake -D INPUT=README.md -D OUTPUT=README.md -P user-readme.cmake

cmake_minimum_required(VERSION 3.25)
set(start "<!-- In the sources only")
set(end "<!-- End of what is in the sources only. -->\n")
file(READ ${INPUT} text)
set(kept "")
while(TRUE)
    string(FIND "${text}" "${start}" at)
    if(at EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${end}" stop)
    if(stop EQUAL -1)
        message(FATAL_ERROR "${INPUT}: a part in the sources only, with no end to it")
    endif()
    string(LENGTH "${end}" end_length)
    math(EXPR after "${stop} + ${end_length}")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(APPEND kept "${before}")
endwhile()
file(WRITE ${OUTPUT} "${kept}${text}")
