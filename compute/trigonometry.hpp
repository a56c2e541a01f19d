#pragma once

// Sine, cosine and arc cosine of the program's own, correctly rounded: the
// double nearest to the exact value, for every double argument.
//
// The C library picks its sin, cos and acos when a program starts, by the
// processor's features (with or without fused multiply-add, say), and the
// variants differ in the last bit of some results. The program's figures, and
// so every byte it writes, down to the kind of a fatal report, would then
// depend on the machine. These routines use nothing but IEEE double additions,
// multiplications, divisions and square roots in source order (the build
// forbids contraction into fused multiply-add and value-changing
// optimisations), and integer arithmetic, so each result is fixed by its
// argument alone; being correctly rounded, it is also the one result any
// correct implementation gives. The methods and their proofs are in
// trigonometry.cpp and trigonometry_accurate.cpp, and docs/development.md.
//
// Checked against MPFR's correctly rounded functions on seeded, constructed
// and searched-for hard arguments (tests/compute/trigonometry_rounding_test.cpp,
// scripts/trigonometry-check.sh).

namespace quorvel {

// The sine of x radians. An infinite x raises the floating-point
// invalid-operation exception and gives NaN; a NaN gives NaN.
double Sine(double x);

// The cosine of x radians, on the same terms as Sine.
double Cosine(double x);

// Sine(x) and Cosine(x), the same bits, from one reduction of x: for an
// angle whose sine and cosine are both needed.
void SineCosine(double x, double& sine, double& cosine);

// The angle from 0 to pi whose cosine is x. An x outside [-1, 1] raises
// invalid-operation and gives NaN; a NaN gives NaN without raising it.
double ArcCosine(double x);

}  // namespace quorvel
