#include "console/decimal_scaling.h"

#include "console/decimal_powers_table.h"
#include "console/exact_integer.h"

#include <array>
#include <cstring>

namespace decimal_scaling {

namespace {

using Wide = unsigned __int128;
using decimal_powers::Power128;

constexpr std::uint64_t tenTo11 = 100000000000;
constexpr std::uint64_t tenTo17 = 100000000000000000;
constexpr std::uint64_t half = std::uint64_t{1} << 63;

constexpr int bitLength(Wide value) {
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// 10^j = 5^j * 2^j for j below the coarse step: 5^55 still fits 128 bits,
// so every one of these is exact.
constexpr std::array<Power128, decimal_powers::coarseStep> fineTable() {
    std::array<Power128, decimal_powers::coarseStep> table{};
    Wide five = 1;
    for (int j = 0; j < decimal_powers::coarseStep; ++j) {
        const int length = bitLength(five);
        const Wide normalised = five << (128 - length);
        table[static_cast<std::size_t>(j)] = {static_cast<std::uint64_t>(normalised >> 64),
                                              static_cast<std::uint64_t>(normalised),
                                              j + length - 128};
        if (j + 1 < decimal_powers::coarseStep)
            five *= 5;
    }
    return table;
}

constexpr std::array<Power128, decimal_powers::coarseStep> fine = fineTable();

static_assert(lowestPower == decimal_powers::coarseStep * decimal_powers::coarseLowest);
static_assert(highestPower == decimal_powers::coarseStep * decimal_powers::coarseHighest +
                                  decimal_powers::coarseStep - 1);

} // namespace

BinaryValue decompose(ExtendedReal magnitude) {
    // The 80-bit layout: 64 bits of significand, its integer bit explicit,
    // then 15 bits of exponent biased by 16383 (0 for subnormals, which
    // share the exponent of the smallest normals).
    unsigned char bytes[sizeof(ExtendedReal)];
    std::memcpy(bytes, &magnitude, sizeof bytes);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, sizeof significand);
    const int biased = (bytes[8] | bytes[9] << 8) & 0x7FFF;
    int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    const int leadingZeros = __builtin_clzll(significand);
    return {significand << leadingZeros, exponent - leadingZeros};
}

int decimalExponentBound(int binaryExponent) {
    // 1292913986 / 2^32 is log10 2 to within 3.1e-11; times an exponent of
    // at most 16,500 that is under 6e-7, and no multiple of log10 2 in that
    // range comes closer than 2e-5 to an integer, so the floor is exact.
    const std::int64_t scaled = static_cast<std::int64_t>(binaryExponent + 1) * 1292913986;
    return static_cast<int>(scaled >> 32);
}

Power128 powerOfTen(int power) {
    if (power >= decimal_powers::directLowest && power <= decimal_powers::directHighest)
        return decimal_powers::direct[power - decimal_powers::directLowest];
    // power = coarseStep * i + j with 0 <= j < coarseStep.
    const int shifted = power - lowestPower;
    const int i = shifted / decimal_powers::coarseStep;
    const int j = shifted % decimal_powers::coarseStep;
    const Power128& c = decimal_powers::coarse[i];
    if (j == 0)
        return c;
    const Power128& f = fine[static_cast<std::size_t>(j)];
    // The 256-bit product of two significands of 128 bits, each at least
    // 2^127, is at least 2^254; the top 128 bits of it keep all but a part
    // below 2^-127 of it; with the coarse entry's rounding, at most 2^-128
    // of it either way, that is less than 2^-126.
    const Wide ll = static_cast<Wide>(c.low) * f.low;
    const Wide lh = static_cast<Wide>(c.low) * f.high;
    const Wide hl = static_cast<Wide>(c.high) * f.low;
    const Wide hh = static_cast<Wide>(c.high) * f.high;
    const Wide middle =
        (ll >> 64) + static_cast<std::uint64_t>(lh) + static_cast<std::uint64_t>(hl);
    const Wide upper = hh + (lh >> 64) + (hl >> 64) + (middle >> 64);
    const std::uint64_t second = static_cast<std::uint64_t>(middle);
    const int exponent = c.binaryExponent + f.binaryExponent + 128;
    if ((upper >> 127) != 0)
        return {static_cast<std::uint64_t>(upper >> 64), static_cast<std::uint64_t>(upper),
                exponent};
    const Wide top = (upper << 1) | (second >> 63);
    return {static_cast<std::uint64_t>(top >> 64), static_cast<std::uint64_t>(top), exponent - 1};
}

Scaled scale(BinaryValue value, int power) {
    const Power128 p = powerOfTen(power);
    // The 192-bit product of the 64-bit significand and the power's.
    const Wide low = static_cast<Wide>(value.significand) * p.low;
    const Wide high = static_cast<Wide>(value.significand) * p.high;
    const Wide upper = high + (low >> 64);
    // It is at least 2^190 and the result below 2^60 and at least 2^53, so
    // the point lies between bits 130 and 137: the whole part and its
    // fraction are both in the top 128 bits. Dropping what lies below adds
    // less than one unit of the fraction to the power's error, which is
    // under 2^-126 of a result below 2^60, another 2^-2 units: under two.
    const int point = -(value.exponent + p.binaryExponent) - 64;
    return {static_cast<std::uint64_t>(upper >> point),
            static_cast<std::uint64_t>(upper >> (point - 64))};
}

bool reaches(BinaryValue value, int power, std::uint64_t whole, std::uint64_t fraction) {
    // significand * 2^(exponent + 64) * 5^power * 2^power against
    // whole * 2^64 + fraction, every factor moved to the side where it
    // multiplies.
    ExactInteger left(value.significand);
    ExactInteger right(fraction, whole);
    if (power >= 0)
        left.multiplyByPowerOfFive(power);
    else
        right.multiplyByPowerOfFive(-power);
    const int twos = value.exponent + 64 + power;
    if (twos >= 0)
        left.shiftLeft(twos);
    else
        right.shiftLeft(-twos);
    return compare(left, right) >= 0;
}

SevenDigits roundToSevenDigits(ExtendedReal magnitude) {
    const BinaryValue value = decompose(magnitude);
    // Scaled so that eighteen digits stand before the point: the bound is
    // the decimal exponent or one above it.
    int exponent = decimalExponentBound(value.exponent + 63);
    Scaled scaled = scale(value, 17 - exponent);
    if (scaled.whole < tenTo17) {
        --exponent;
        scaled = scale(value, 17 - exponent);
    }
    // Rounding the 18 digits to nearest and then on the eighth digit alone
    // is rounding up exactly when the scaled value reaches
    // digits * 10^11 + 49999999999.5: a tie in the eighteenth digit there
    // goes up either way, as its lower neighbour ends in 9.
    std::uint64_t digits = scaled.whole / tenTo11;
    const std::uint64_t rest = scaled.whole % tenTo11;
    bool up = rest > tenTo11 / 2 - 1;
    if (rest == tenTo11 / 2 - 1) {
        const std::uint64_t distance =
            scaled.fraction >= half ? scaled.fraction - half : half - scaled.fraction;
        up = distance > fractionErrorBound ? scaled.fraction >= half
                                           : reaches(value, 17 - exponent, scaled.whole, half);
    }
    // Also reached without rounding up when the scaled value came out
    // just below 10^17 and, scaled again, at 10^18.
    digits += up ? 1 : 0;
    if (digits == 10000000) {
        digits = 1000000;
        ++exponent;
    }
    return {static_cast<std::uint32_t>(digits), exponent};
}

} // namespace decimal_scaling
