// The diagonal of a rectangle, correctly rounded.
#pragma once

// The double nearest to the exact sqrt(a*a + b*b), ties to even: the same
// bytes on every platform, whatever its hypot does. It overflows to infinity
// only where the diagonal itself is beyond a double, and it is exact down to
// the subnormals. The sides' signs do not matter; an infinite side gives an
// infinite diagonal, and a NaN one a NaN.
double diagonal(double a, double b);

// The same, found from any guess at it: the nearer the guess, the fewer
// tries; one far off, infinite or NaN costs tries, never the result.
double diagonal_from_guess(double a, double b, double guess);
