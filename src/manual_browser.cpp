// README.md, which the sources hold: a page or node has no man, nor the
// Windows README.txt.

#include "manual.hpp"

const char where_the_manual_is[] = "Uputstvo: README.md, u izvornom kodu programa\n";
