#pragma once

// The accurate path of trigonometry.cpp's routines: the rare arguments whose
// fast result lies too close to the midpoint between two doubles for its
// error bound to tell which way it rounds. Exact integer arithmetic in fixed
// point of growing length (128, 320, then 1,024 bits after the point), from an
// exact reduction of the argument by pi/2; the method and its error bound are
// in trigonometry_accurate.cpp and docs/development.md.

#include <cstdint>

namespace quorvel::trigonometry {

// The sine (cosine false) or cosine (cosine true) of a, 2^-26 <= a < 2^1024
// radians, rounded correctly to the nearest double.
[[gnu::cold]] double AccurateSineOrCosine(bool cosine, double a);

// Whether cos(m 2^e) > x, for 0 < m 2^e <= 4 radians (m below 2^64) and any
// finite x. The two are never equal: the cosine of a nonzero rational is
// irrational (it is transcendental, by Lindemann's theorem).
[[gnu::cold]] bool CosineAbove(std::uint64_t m, int e, double x);

}  // namespace quorvel::trigonometry
