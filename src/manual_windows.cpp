// README.txt, which the zip and the installer put beside the program: Windows
// has no man.

#include "manual.hpp"

const char where_the_manual_is[] = "Uputstvo: README.txt, u fascikli gde je pravougaonik.exe\n";
