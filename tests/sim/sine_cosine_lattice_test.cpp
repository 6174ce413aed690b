// Every double in [2^-9, 2^63) within 2^-56 rad of a multiple of pi/1024,
// found by a lattice search rather than by sampling: these are the arguments
// whose reduced angle lands at or next to one of the table's nodes, where
// the fast path's remainder h is smallest (nodes, even multiples), largest
// (the points halfway, which the node below takes with h close to 2^-9), or
// where the reduction cancels most (multiples of pi/2). Each is checked, with
// its negation, against MPFR.
//
// The search per binade [2^b, 2^(b+1)): x = M 2^(b-52) lies within 2^-56 of
// n c (c = pi/1024) when |M - n a| < d with a = c 2^(52-b), d = 2^(-4-b).
// Where d >= 1/2 the few n of the binade are tried one by one; elsewhere the
// n with n a within d of an integer are the points of the lattice spanned by
// (S1, A S2) and (0, 2^P S2) (A = a 2^P rounded) inside a square, found from
// a Gauss-reduced basis. Low binades are searched both ways, and the two
// lists must agree.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "pendulum/sim/sine_cosine.h"
#include "sim/sine_cosine_detail.h"
#include "tests/support/sine_cosine_oracle.h"

namespace pendulum {
namespace {

constexpr int kPrecision = 600;  // bits for pi and the products n a, n up to 2^70

class Integer {
public:
    Integer() { mpz_init(value_); }
    explicit Integer(long value) { mpz_init_set_si(value_, value); }
    Integer(const Integer& other) { mpz_init_set(value_, other.value_); }
    Integer& operator=(const Integer& other)
    {
        mpz_set(value_, other.value_);
        return *this;
    }
    ~Integer() { mpz_clear(value_); }
    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

private:
    mpz_t value_;
};

Integer Times(const Integer& a, const Integer& b)
{
    Integer r;
    mpz_mul(r.get(), a.get(), b.get());
    return r;
}
Integer Plus(const Integer& a, const Integer& b)
{
    Integer r;
    mpz_add(r.get(), a.get(), b.get());
    return r;
}
Integer Minus(const Integer& a, const Integer& b)
{
    Integer r;
    mpz_sub(r.get(), a.get(), b.get());
    return r;
}
int Compare(const Integer& a, const Integer& b) { return mpz_cmp(a.get(), b.get()); }

// floor(a / b) and ceil(a / b), b not 0, of either sign.
Integer FloorDivide(Integer a, Integer b)
{
    if (mpz_sgn(b.get()) < 0) {
        mpz_neg(a.get(), a.get());
        mpz_neg(b.get(), b.get());
    }
    Integer r;
    mpz_fdiv_q(r.get(), a.get(), b.get());
    return r;
}
Integer CeilDivide(Integer a, Integer b)
{
    if (mpz_sgn(b.get()) < 0) {
        mpz_neg(a.get(), a.get());
        mpz_neg(b.get(), b.get());
    }
    Integer r;
    mpz_cdiv_q(r.get(), a.get(), b.get());
    return r;
}

struct Vector {
    Integer x, y;
};

Integer Dot(const Vector& a, const Vector& b) { return Plus(Times(a.x, b.x), Times(a.y, b.y)); }

// Lagrange-Gauss reduction: |u| <= |v| and |u.v| <= |u|^2 / 2.
void Reduce(Vector& u, Vector& v)
{
    for (;;) {
        if (Compare(Dot(u, u), Dot(v, v)) > 0)
            std::swap(u, v);
        // m = round(u.v / u.u)
        Integer twice = Times(Dot(u, v), Integer(2));
        Integer m = FloorDivide(Plus(twice, Dot(u, u)), Times(Dot(u, u), Integer(2)));
        if (mpz_sgn(m.get()) == 0)
            return;
        v = {Minus(v.x, Times(m, u.x)), Minus(v.y, Times(m, u.y))};
        if (Compare(Dot(v, v), Dot(u, u)) >= 0)
            return;
    }
}

// The range of k with low <= k * step + offset <= high, or false for none.
bool Range(const Integer& low, const Integer& high, const Integer& offset, const Integer& step, Integer& first,
           Integer& last)
{
    if (mpz_sgn(step.get()) == 0)
        return Compare(low, offset) <= 0 && Compare(offset, high) <= 0;
    Integer a = Minus(low, offset);
    Integer b = Minus(high, offset);
    if (mpz_sgn(step.get()) < 0)
        std::swap(a, b);
    Integer from = CeilDivide(a, step);
    Integer to = FloorDivide(b, step);
    if (Compare(from, first) > 0)
        first = from;
    if (Compare(to, last) < 0)
        last = to;
    return true;
}

// All lattice points i u + k v in [x0, x1] x [y0, y1], as their x.
std::vector<Integer> PointsInBox(const Vector& u, const Vector& v, const Integer& x0, const Integer& x1,
                                 const Integer& y0, const Integer& y1)
{
    const Integer det = Minus(Times(u.x, v.y), Times(u.y, v.x));
    // i = (x v.y - y v.x) / det over the corners
    Integer iLow, iHigh;
    bool first = true;
    for (const Integer* x : {&x0, &x1}) {
        for (const Integer* y : {&y0, &y1}) {
            const Integer numerator = Minus(Times(*x, v.y), Times(*y, v.x));
            const Integer low = FloorDivide(numerator, det);
            const Integer high = CeilDivide(numerator, det);
            if (first || Compare(low, iLow) < 0)
                iLow = low;
            if (first || Compare(high, iHigh) > 0)
                iHigh = high;
            first = false;
        }
    }
    std::vector<Integer> points;
    for (Integer i = iLow; Compare(i, iHigh) <= 0; mpz_add_ui(i.get(), i.get(), 1)) {
        Integer kFirst(-(1L << 62)), kLast(1L << 62);
        const bool xOk = Range(x0, x1, Times(i, u.x), v.x, kFirst, kLast);
        const bool yOk = Range(y0, y1, Times(i, u.y), v.y, kFirst, kLast);
        if (!xOk || !yOk)
            continue;
        for (Integer k = kFirst; Compare(k, kLast) <= 0; mpz_add_ui(k.get(), k.get(), 1))
            points.push_back(Plus(Times(i, u.x), Times(k, v.x)));
    }
    return points;
}

// c 2^shift as an integer, rounded to nearest, for c = pi / 1024.
Integer ScaledStep(int shift)
{
    Mpfr value(kPrecision);
    mpfr_const_pi(value.get(), MPFR_RNDN);
    mpfr_mul_2si(value.get(), value.get(), shift - 10, MPFR_RNDN);
    Integer result;
    mpfr_get_z(result.get(), value.get(), MPFR_RNDN);
    return result;
}

// log2 of the distance from M 2^(b-52) to n c.
double Log2Distance(std::uint64_t mantissa, int b, const Integer& n)
{
    Mpfr difference(kPrecision + 80);
    mpfr_const_pi(difference.get(), MPFR_RNDN);
    mpfr_mul_z(difference.get(), difference.get(), n.get(), MPFR_RNDN);
    mpfr_div_2ui(difference.get(), difference.get(), 10, MPFR_RNDN);
    mpfr_d_sub(difference.get(), std::ldexp(static_cast<double>(mantissa), b - 52), difference.get(), MPFR_RNDN);
    return std::log2(std::fabs(mpfr_get_d(difference.get(), MPFR_RNDN)));
}

struct Hit {
    double x;
    long n512;  // n mod 512: 0 for a multiple of pi/2
    double log2Distance;

    friend bool operator<(const Hit& a, const Hit& b) { return a.x < b.x; }
};

// Appends the doubles of binade b within 2^-56 of n c, for the n given.
void CollectFor(int b, const Integer& n, std::set<Hit>& hits)
{
    // n a = n c 2^(52-b); candidates M within d = 2^(-4-b) of it.
    Mpfr na(kPrecision + 80);
    mpfr_const_pi(na.get(), MPFR_RNDN);
    mpfr_mul_z(na.get(), na.get(), n.get(), MPFR_RNDN);
    mpfr_mul_2si(na.get(), na.get(), 52 - b - 10, MPFR_RNDN);
    const double d = std::ldexp(1.0, -4 - b);
    Mpfr bound(kPrecision + 80);
    mpfr_sub_d(bound.get(), na.get(), d, MPFR_RNDN);
    Integer low;
    mpfr_get_z(low.get(), bound.get(), MPFR_RNDU);
    mpfr_add_d(bound.get(), na.get(), d, MPFR_RNDN);
    Integer high;
    mpfr_get_z(high.get(), bound.get(), MPFR_RNDD);
    for (Integer m = low; Compare(m, high) <= 0; mpz_add_ui(m.get(), m.get(), 1)) {
        if (mpz_sizeinbase(m.get(), 2) != 53)
            continue;  // another binade
        const std::uint64_t mantissa = mpz_get_ui(m.get());
        const double distance = Log2Distance(mantissa, b, n);
        if (distance >= -56)
            continue;  // at the bound's edge: 2^-56 is not within
        hits.insert({std::ldexp(static_cast<double>(mantissa), b - 52), static_cast<long>(mpz_fdiv_ui(n.get(), 512)),
                     distance});
    }
}

// The n of binade b: n c within 2^-56 of [2^b, 2^(b+1)).
void NodeRange(int b, Integer& first, Integer& last)
{
    // n from floor(2^b / c) - 1 to ceil(2^(b+1) / c) + 1: a margin both ways.
    Mpfr value(kPrecision);
    mpfr_const_pi(value.get(), MPFR_RNDN);
    mpfr_ui_div(value.get(), 1024, value.get(), MPFR_RNDN);
    mpfr_mul_2si(value.get(), value.get(), b, MPFR_RNDN);
    mpfr_get_z(first.get(), value.get(), MPFR_RNDD);
    mpz_sub_ui(first.get(), first.get(), 1);
    if (mpz_sgn(first.get()) < 1)
        mpz_set_ui(first.get(), 1);
    mpfr_mul_2ui(value.get(), value.get(), 1, MPFR_RNDN);
    mpfr_get_z(last.get(), value.get(), MPFR_RNDU);
    mpz_add_ui(last.get(), last.get(), 1);
}

std::set<Hit> SearchOneByOne(int b)
{
    std::set<Hit> hits;
    Integer first, last;
    NodeRange(b, first, last);
    for (Integer n = first; Compare(n, last) <= 0; mpz_add_ui(n.get(), n.get(), 1))
        CollectFor(b, n, hits);
    return hits;
}

std::set<Hit> SearchLattice(int b)
{
    std::set<Hit> hits;
    Integer first, last;
    NodeRange(b, first, last);
    // |n A - M 2^P| < D, with A = a 2^P and D = d 2^P (d = 2^(-4-b)) plus
    // room for n times A's rounding: the box is a little larger than needed,
    // and every point in it is checked exactly.
    constexpr int kP = 400;
    const Integer a = ScaledStep(52 - b + kP);
    Integer d;
    mpz_setbit(d.get(), static_cast<mp_bitcnt_t>(kP - 4 - b));
    mpz_setbit(d.get(), 80);  // n times A's rounding, n < 2^72
    const Integer width = Minus(last, first);
    const Integer s1 = Times(d, Integer(2));  // x = n S1, y = (n A - M 2^P) S2, a square box
    const Integer& s2 = width;
    Integer twoP;
    mpz_setbit(twoP.get(), kP);
    Vector u{s1, Times(a, s2)};
    Vector v{Integer(0), Times(twoP, s2)};
    Reduce(u, v);
    const Integer x0 = Times(first, s1);
    const Integer x1 = Times(last, s1);
    Integer y1 = Times(d, s2);
    Integer y0;
    mpz_neg(y0.get(), y1.get());
    for (const Integer& x : PointsInBox(u, v, x0, x1, y0, y1)) {
        Integer n;
        mpz_divexact(n.get(), x.get(), s1.get());
        CollectFor(b, n, hits);
    }
    return hits;
}

std::vector<Hit> AllHits()
{
    std::vector<Hit> hits;
    for (int b = -9; b <= 62; ++b) {
        const std::set<Hit> found = b <= -3 ? SearchOneByOne(b) : SearchLattice(b);
        hits.insert(hits.end(), found.begin(), found.end());
    }
    return hits;
}

TEST(SineCosineLatticeTest, TheLatticeSearchFindsWhatTryingEveryMultipleFinds)
{
    for (int b = -2; b <= 9; ++b) {
        const std::set<Hit> slow = SearchOneByOne(b);
        const std::set<Hit> fast = SearchLattice(b);
        ASSERT_EQ(slow.size(), fast.size()) << "binade " << b;
        EXPECT_TRUE(
            std::equal(slow.begin(), slow.end(), fast.begin(), [](const Hit& p, const Hit& q) { return p.x == q.x; }))
            << "binade " << b;
    }
}

TEST(SineCosineLatticeTest, EveryDoubleNearAMultipleOfPiOver1024)
{
    const std::vector<Hit> hits = AllHits();
    // About 20 a binade at each parity of n; fewer below 2^-7, where pi/1024
    // has few multiples.
    EXPECT_GT(hits.size(), 2500u);
    Mismatches mismatches;
    int atNodes = 0, halfway = 0, atQuarterTurns = 0;
    double closestToQuarterTurn = 0;
    for (const Hit& hit : hits) {
        for (const double x : {hit.x, -hit.x}) {
            mismatches.Check(x, true, Sin(x));
            mismatches.Check(x, false, Cos(x));
        }
        if (hit.n512 == 0) {
            ++atQuarterTurns;
            closestToQuarterTurn = std::min(closestToQuarterTurn, hit.log2Distance);
        } else if (hit.n512 % 2 == 0) {
            ++atNodes;
        } else {
            ++halfway;
        }
    }
    EXPECT_EQ(mismatches.count, 0);
    EXPECT_GT(atNodes, 1000);
    EXPECT_GT(halfway, 1000);
    EXPECT_GT(atQuarterTurns, 0);
    // The exact path's error bounds rest on this: no double below 2^63 comes
    // within 2^-60.49 rad of a multiple of pi/2 (docs/sine-cosine.md,
    // section 7), and one comes as close as 2^-60.487.
    EXPECT_GT(closestToQuarterTurn, -60.49);
    EXPECT_LT(closestToQuarterTurn, -60.48);
    RecordProperty("hits", static_cast<int>(hits.size()));
    RecordProperty("closest_to_a_quarter_turn_log2", std::to_string(closestToQuarterTurn));
}

}  // namespace
}  // namespace pendulum
