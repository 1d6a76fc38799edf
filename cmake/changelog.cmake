# Reading CHANGELOG.md, the one list of what each version changed, for the
# build and for the scripts that make the packages' changelogs from it.
#
# Each version starts with a heading "## <version> - <YYYY-MM-DD>", newest
# first; under it, items "- ..." whose further lines are indented by two
# spaces. Anything above the first heading is an introduction for the reader.
#
# Reads nothing and sets nothing: it defines changelog_newest,
# changelog_date_epoch and changelog_format_epoch.

include_guard(GLOBAL)

# The Unix time of 00:00 UTC on a date written YYYY-MM-DD; the days are counted
# as the proleptic Gregorian calendar counts them, from a year that starts in
# March, so that the leap day falls at its end.
function(changelog_date_epoch date out)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "CHANGELOG.md: '${date}' is not a date written YYYY-MM-DD")
    endif()
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
    if(year LESS 1970)
        message(FATAL_ERROR "CHANGELOG.md: ${date} is before 1970")
    endif()
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR shifted_month "${month} + 9")
    else()
        math(EXPR shifted_month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
    # A day that the month lacks (02-30) lands in the next month.
    changelog_format_epoch(${epoch} "%Y-%m-%d" round_trip)
    if(NOT round_trip STREQUAL date)
        message(FATAL_ERROR "CHANGELOG.md: ${date} is not a day of the calendar")
    endif()
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# string(TIMESTAMP) of a given Unix time, in UTC: CMake formats the time that
# SOURCE_DATE_EPOCH holds in place of the present.
function(changelog_format_epoch epoch format out)
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(was_set OFF)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(was_set ON)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP text "${format}" UTC)
    if(was_set)
        set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    else()
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The newest version and its date.
function(changelog_newest file out_version out_date)
    file(STRINGS ${file} headings REGEX "^## ")
    if(NOT headings)
        message(FATAL_ERROR "${file}: no version in it")
    endif()
    list(GET headings 0 newest)
    if(NOT newest MATCHES "^## ([^ ]+) - ([^ ]+)$")
        message(FATAL_ERROR "${file}: '${newest}' is not a heading '## <version> - <YYYY-MM-DD>'")
    endif()
    set(${out_version} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${out_date} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
