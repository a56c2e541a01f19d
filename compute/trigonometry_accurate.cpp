#include "compute/trigonometry_accurate.hpp"

#include <array>
#include <bit>
#include <cstdint>

#include "compute/trigonometry_tables.hpp"

// Exact integer arithmetic in fixed point: an argument reduced by pi/2 with as
// many bits of 2/pi as the precision needs (M. H. Payne and R. N. Hanek,
// Radian reduction for trigonometric functions, SIGNUM Newsletter 18, 1983),
// then the Taylor series of the sine or cosine of the reduced angle, every
// operation truncated and its error counted in units of the last place
// (ulps). With the error bound known, the value is compared with the midpoint
// between two doubles; when the bound does not settle the comparison, the
// precision grows and everything is computed again (A. Ziv, Fast evaluation
// of elementary mathematical functions with correctly rounded last bit, ACM
// TOMS 17, 1991).

namespace quorvel::trigonometry {
namespace {

// The compilers' 128-bit integer; __extension__ (which only a typedef takes)
// keeps -Wpedantic quiet about it.
// NOLINTNEXTLINE(modernize-use-using)
__extension__ typedef unsigned __int128 UInt128;

// The lengths tried, in 64-bit words: one word before the point and 2, 5, then
// 16 after it. The first decides all but about one in 2^50 of the arguments
// that reach it (those within 2^-119 of a midpoint, where they are within
// 2^-65 to come here).
constexpr std::size_t MaxWords = 17;

// sum w[i] 2^(-64 i) over i < N: w[0] is the whole part, never above 4 here.
// Its unit in the last place (ulp) is 2^(-64 (N - 1)).
template <std::size_t N>
struct Fixed {
  std::array<std::uint64_t, N> w{};
};

template <std::size_t N>
int Compare(const Fixed<N>& a, const Fixed<N>& b) {
  for (std::size_t i = 0; i < N; ++i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

template <std::size_t N>
bool IsZero(const Fixed<N>& a) {
  for (std::size_t i = 0; i < N; ++i) {
    if (a.w[i] != 0) return false;
  }
  return true;
}

// Exact, as long as the sum stays below 2^64.
template <std::size_t N>
Fixed<N> Add(const Fixed<N>& a, const Fixed<N>& b) {
  Fixed<N> r;
  std::uint64_t carry = 0;
  for (std::size_t i = N; i-- > 0;) {
    const UInt128 s = static_cast<UInt128>(a.w[i]) + b.w[i] + carry;
    r.w[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return r;
}

// Exact, for a >= b.
template <std::size_t N>
Fixed<N> Subtract(const Fixed<N>& a, const Fixed<N>& b) {
  Fixed<N> r;
  std::uint64_t borrow = 0;
  for (std::size_t i = N; i-- > 0;) {
    r.w[i] = a.w[i] - b.w[i] - borrow;
    borrow = (a.w[i] < b.w[i] || (a.w[i] == b.w[i] && borrow != 0)) ? 1 : 0;
  }
  return r;
}

// The product cut to N words: below 1 ulp short of the exact product, which
// the schoolbook multiplication forms whole before cutting.
template <std::size_t N>
Fixed<N> Multiply(const Fixed<N>& a, const Fixed<N>& b) {
  std::array<std::uint64_t, 2 * N> r{};  // r[0] is the most significant word
  for (std::size_t i = N; i-- > 0;) {
    std::uint64_t carry = 0;
    for (std::size_t j = N; j-- > 0;) {
      const UInt128 t = static_cast<UInt128>(a.w[i]) * b.w[j] + r[i + j + 1] + carry;
      r[i + j + 1] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    r[i] = carry;
  }
  // The integers a 2^(64(N-1)) and b 2^(64(N-1)) gave the product times
  // 2^(128(N-1)): its words from r[1] on are the fixed-point product (r[0]
  // would be its part at and above 2^64, which is 0).
  Fixed<N> p;
  for (std::size_t i = 0; i < N; ++i) p.w[i] = r[i + 1];
  return p;
}

// a / d cut to N words, for d below 2^32: below 1 ulp short. Half a word at
// a time, so that the processor's 64-bit division does it.
template <std::size_t N>
Fixed<N> DivideSmall(const Fixed<N>& a, std::uint64_t d) {
  Fixed<N> q;
  std::uint64_t remainder = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t high = (remainder << 32) | (a.w[i] >> 32);
    const std::uint64_t low = ((high % d) << 32) | (a.w[i] & 0xFFFFFFFF);
    q.w[i] = ((high / d) << 32) | (low / d);
    remainder = low % d;
  }
  return q;
}

// k ulps.
template <std::size_t N>
Fixed<N> Ulps(std::uint64_t k) {
  Fixed<N> r;
  r.w[N - 1] = k;
  return r;
}

// m 2^e cut to N words (exact when its last bit is no finer than the last
// place), for m 2^e below 2^64.
template <std::size_t N>
Fixed<N> FromDyadic(std::uint64_t m, int e) {
  Fixed<N> r;
  // Bit g, counted from the whole word's top (of weight 2^63), has weight
  // 2^(63 - g): m's top bit goes to g = -e, its bottom bit to 63 - e.
  const int first = -e;
  const int word = first >= 0 ? first / 64 : -((63 - first) / 64);
  const int offset = first - 64 * word;  // 0 to 63
  const auto inside = [](int i) { return i >= 0 && static_cast<std::size_t>(i) < N; };
  if (inside(word)) r.w[static_cast<std::size_t>(word)] = m >> offset;
  const int next = word + 1;
  if (offset != 0 && inside(next)) r.w[static_cast<std::size_t>(next)] = m << (64 - offset);
  return r;
}

// The 64 bits of 2/pi of weights 2^-k to 2^-(k+63); bits of weight 2^0 and
// above are 0.
std::uint64_t TwoOverPiWindow(int k) {
  if (k <= -63) return 0;
  if (k < 1) return TwoOverPiBits[0] >> (1 - k);
  const auto index = static_cast<unsigned>(k - 1);
  const unsigned word = index / 64;
  const unsigned shift = index % 64;
  if (shift == 0) return TwoOverPiBits[word];
  return (TwoOverPiBits[word] << shift) | (TwoOverPiBits[word + 1] >> (64 - shift));
}

template <std::size_t N>
struct Value {
  Fixed<N> magnitude;
  bool negative;
  std::uint64_t errorUlps;  // |computed - exact| is below this many ulps
};

// sin(m 2^e) (cosine false) or cos(m 2^e), m 2^e > 0 below 2^1024, with n words.
//
// Reduction: with W = n + 1 words of 2/pi from weight 2^(1-e) on, the exact
// product P = m (those bits) is x 2/pi times 2^(64 W - 2), less the multiples
// of 4 that earlier bits of 2/pi give. Its bits of weight 2^(64W-1) and
// 2^(64W-2) are the quadrant q, the 64 W - 2 below them the fraction F of
// x 2/pi. The bits of 2/pi beyond the window add less than
// m 2^(2 - 64 W) < 2^(2 - 64 n), a 2^-62nd of an ulp. Cut to n words, F is
// below 1 ulp short.
//
// theta = F pi/2 is in [0, pi/2): pi/2 cut (1 ulp) times F (below 1 ulp off)
// cut (1 ulp) is within 3.6 ulps; above pi/4 (F >= 1/2), pi/2 - theta is
// taken instead, with the sine and cosine swapped: within 4.6 ulps, e <= 5.
//
// Taylor series of sin or cos on [0, pi/4]: each term t_(k+2) =
// t_k theta^2 / ((k+1)(k+2)), two cuts. theta^2 is within 2 theta e + 1 < 9.9
// ulps. If t_k is within E_k ulps, t_(k+2) is within
// (E_k theta^2 + 9.9 t_k + 1)/((k+1)(k+2)) + 1 <= 0.31 E_k + 6.5 ulps (divisor
// >= 2, theta^2 < 0.62, t_k < 1): so every term within 9.5 ulps (the first is
// within 5). The sums are exact. The series stops at the first term computed
// as 0, whose exact value is below 10.5 ulps; the rest of the series, a
// decreasing alternating one, is below that. With K terms summed and e on
// the angle itself (the sine and cosine change by no more than their
// argument): below 9.5 K + 10.5 + 5 < 16 (K + 4) ulps, the bound returned.
template <std::size_t N>
Value<N> Evaluate(bool cosine, std::uint64_t m, int e) {
  constexpr std::size_t words = N + 1;
  std::array<std::uint64_t, words> window{};
  for (std::size_t i = 0; i < words; ++i) {
    window[i] = TwoOverPiWindow(e - 1 + 64 * static_cast<int>(i));
  }
  std::array<std::uint64_t, words + 1> product{};
  std::uint64_t carry = 0;
  for (std::size_t i = words; i-- > 0;) {
    const UInt128 t = static_cast<UInt128>(m) * window[i] + carry;
    product[i + 1] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  const auto quadrant = static_cast<unsigned>(product[1] >> 62);
  Fixed<N> fraction;
  for (std::size_t k = 1; k < N; ++k) fraction.w[k] = (product[k] << 2) | (product[k + 1] >> 62);

  Fixed<N> halfPi;
  halfPi.w[0] = 1;
  for (std::size_t k = 1; k < N; ++k) halfPi.w[k] = HalfPiFraction[k - 1];
  Fixed<N> theta = Multiply(fraction, halfPi);
  const bool swapped = (fraction.w[1] >> 63) != 0;
  if (swapped) theta = Subtract(halfPi, theta);

  // x = (4k + quadrant) pi/2 + angle: the function of x is, by the quadrant
  // (plus one for the cosine), sin(angle), cos(angle), -sin(angle), -cos(angle).
  const unsigned which = (quadrant + (cosine ? 1U : 0U)) & 3U;
  const bool sine = ((which & 1U) == 0) != swapped;

  const Fixed<N> square = Multiply(theta, theta);
  Fixed<N> term = theta;
  if (!sine) term = Fixed<N>{}, term.w[0] = 1;
  Fixed<N> plus = term;
  Fixed<N> minus;
  std::uint64_t k = sine ? 1 : 0;
  std::uint64_t terms = 1;
  for (bool subtract = true;; subtract = !subtract) {
    term = DivideSmall(Multiply(term, square), (k + 1) * (k + 2));
    k += 2;
    if (IsZero(term)) break;
    ++terms;
    if (subtract) {
      minus = Add(minus, term);
    } else {
      plus = Add(plus, term);
    }
  }
  return {Subtract(plus, minus), which >= 2, 16 * (terms + 4)};
}

// The weight's exponent of the leading bit of a nonzero a, or a very low
// number for 0.
template <std::size_t N>
int LeadingExponent(const Fixed<N>& a) {
  for (std::size_t i = 0; i < N; ++i) {
    if (a.w[i] != 0) return 63 - 64 * static_cast<int>(i) - std::countl_zero(a.w[i]);
  }
  return -100000;
}

// The 64 bits of a from weight 2^top down.
template <std::size_t N>
std::uint64_t BitsFrom(const Fixed<N>& a, int top) {
  const int g = 63 - top;  // the bit's index from the top of w[0]
  const int word = g / 64;
  const int shift = g % 64;
  const auto at = [&a](int i) {
    const auto k = static_cast<std::size_t>(i);
    return k < N ? a.w[k] : std::uint64_t{0};
  };
  if (shift == 0) return at(word);
  return (at(word) << shift) | (at(word + 1) >> (64 - shift));
}

double Scaled(double x, int k) {
  // 2^k in two halves, so that neither under- nor overflows on the way.
  const int half = k / 2;
  const double a = std::bit_cast<double>(static_cast<std::uint64_t>(half + 1023) << 52);
  const double b = std::bit_cast<double>(static_cast<std::uint64_t>(k - half + 1023) << 52);
  return x * a * b;
}

// One try at N words of sin(m 2^e) or cos(m 2^e), rounded to the nearest
// double: false when the error bound leaves it open. nearest and negative are
// the try's best guess, kept for the last resort.
template <std::size_t N>
bool TryNearest(bool cosine, std::uint64_t m, int e, double& nearest, bool& negative) {
  const Value<N> v = Evaluate<N>(cosine, m, e);
  negative = v.negative;
  const int top = LeadingExponent(v.magnitude);
  // The midpoints next to the value have their last bit at 2^(top - 54) or
  // above: it must lie in the fixed point, well above the error.
  if (top - 54 < -64 * static_cast<int>(N - 1) + 20) return false;
  // A double within an ulp of the value: its leading 64 bits, rounded.
  nearest = Scaled(static_cast<double>(BitsFrom(v.magnitude, top)), top - 63);
  const std::uint64_t nb = std::bit_cast<std::uint64_t>(nearest);
  const std::uint64_t nm = (nb & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int ne = static_cast<int>(nb >> 52) - 1075;
  // The midpoints to the neighbours (the one below nearer at a power of 2).
  const Fixed<N> above = FromDyadic<N>(2 * nm + 1, ne - 1);
  const Fixed<N> below = nm == (std::uint64_t{1} << 52) ? FromDyadic<N>(4 * nm - 1, ne - 2)
                                                        : FromDyadic<N>(2 * nm - 1, ne - 1);
  const Fixed<N> error = Ulps<N>(v.errorUlps);
  const Fixed<N> high = Add(v.magnitude, error);
  const Fixed<N> low = Compare(v.magnitude, error) > 0 ? Subtract(v.magnitude, error) : Fixed<N>{};
  if (Compare(low, above) > 0) {
    nearest = std::bit_cast<double>(nb + 1);
  } else if (Compare(high, below) < 0) {
    nearest = std::bit_cast<double>(nb - 1);
  } else if (Compare(low, below) <= 0 || Compare(high, above) >= 0) {
    return false;
  }
  return true;
}

// One try at N words of whether cos(m 2^e) > x: false when the error bound
// leaves it open; above is the try's best guess.
template <std::size_t N>
bool TryCosineAbove(std::uint64_t m, int e, double x, bool& above) {
  const std::uint64_t xBits = std::bit_cast<std::uint64_t>(x);
  const bool xNegative = (xBits >> 63) != 0;
  const int xField = static_cast<int>((xBits >> 52) & 0x7FF);
  std::uint64_t xm = xBits & ((std::uint64_t{1} << 52) - 1);
  if (xField != 0) xm |= std::uint64_t{1} << 52;
  const int xe = (xField != 0 ? xField : 1) - 1075;

  const Value<N> v = Evaluate<N>(true, m, e);
  const Fixed<N> target = FromDyadic<N>(xm, xe);  // below 1 ulp short
  const Fixed<N> error = Ulps<N>(v.errorUlps + 1);
  if (v.negative != xNegative) {
    // Of opposite signs: the positive one is larger, unless both are within
    // the error of 0.
    above = !v.negative;
    return Compare(Add(v.magnitude, target), error) > 0;
  }
  // The same sign: the larger magnitude decides, negated for negatives.
  above = (Compare(v.magnitude, target) > 0) != v.negative;
  return Compare(v.magnitude, Add(target, error)) > 0 ||
         Compare(Add(v.magnitude, error), target) < 0;
}

}  // namespace

double AccurateSineOrCosine(bool cosine, double a) {
  // The last argument and its result, per thread: an observing log that
  // repeats a pass repeats its arguments, and a hard one then costs its
  // exact evaluation once.
  struct Last {
    std::uint64_t bits = 0;  // 0 is never an argument here
    bool cosine = false;
    double result = 0.0;
  };
  thread_local Last last;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  if (bits == last.bits && cosine == last.cosine) return last.result;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;
  double nearest = 0.0;
  bool negative = false;
  if (!TryNearest<3>(cosine, m, e, nearest, negative) &&
      !TryNearest<6>(cosine, m, e, nearest, negative)) {
    // Undecided at 1,024 bits: no such argument is known (see the header);
    // the nearest to the computed value is taken.
    TryNearest<MaxWords>(cosine, m, e, nearest, negative);
  }
  last = {bits, cosine, negative ? -nearest : nearest};
  return last.result;
}

bool CosineAbove(std::uint64_t m, int e, double x) {
  bool above = false;
  if (!TryCosineAbove<3>(m, e, x, above) && !TryCosineAbove<6>(m, e, x, above)) {
    TryCosineAbove<MaxWords>(m, e, x, above);
  }
  return above;
}

}  // namespace quorvel::trigonometry
