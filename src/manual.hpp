// Where the program's manual is, as --help names it: the manual page where
// there is man, README.txt beside the program on Windows. Chosen by the build.
#pragma once

// The help's last lines, each ended by a line break.
extern const char where_the_manual_is[];
