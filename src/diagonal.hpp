// The diagonal of a rectangle, correctly rounded.
#pragma once

// The double nearest to the exact sqrt(a*a + b*b), ties to even, in any
// rounding mode: the same bytes on every platform, whatever its hypot does.
// It overflows to infinity only where the diagonal itself is beyond a double,
// and a subnormal diagonal is rounded on the subnormals' own grid. The sides'
// signs do not matter; an infinite side gives an infinite diagonal, and a NaN
// one a NaN.
double diagonal(double a, double b);
