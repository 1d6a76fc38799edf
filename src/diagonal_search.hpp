// The diagonal's search laid open, for the test driver
// (tests/diagonal_driver.cpp) alone; the program calls diagonal().
#pragma once

struct DiagonalSearch {
    double diagonal;
    int tries;  // the candidates tried; none for a zero, infinite or NaN side
};

// diagonal(a, b), and the tries it took from its own first guess.
DiagonalSearch diagonal_searched(double a, double b);

// The same, found from the given guess (its bits, whatever they are).
DiagonalSearch diagonal_from_guess(double a, double b, double guess);
