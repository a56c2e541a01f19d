#pragma once

// Sine, cosine and arc cosine of the program's own, the same bits on every
// x86-64 processor.
//
// The C library picks its sin, cos and acos when a program starts, by the
// processor's features (with or without fused multiply-add, say), and the
// variants differ in the last bit of some results. The program's figures, and
// so every byte it writes, down to the kind of a fatal report, would then
// depend on the machine. These routines use nothing but IEEE double additions,
// multiplications, divisions and square roots in source order (the build
// forbids contraction into fused multiply-add and value-changing
// optimisations), and integer arithmetic, so each result is fixed by its
// argument alone. The methods and their published sources are described in
// trigonometry.cpp.
//
// Accuracy, measured against a reference of higher precision on seeded
// arguments (tests/compute/trigonometry_test.cpp): below one unit in the last
// place for every finite argument, however large.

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
