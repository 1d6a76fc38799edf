// The manual page, installed or in the build folder.

#include "manual.hpp"

const char where_the_manual_is[] =
    "Uputstvo: man pravougaonik; pre instalacije, u fascikli gde je program\n"
    "napravljen: man -l pravougaonik.1\n";
