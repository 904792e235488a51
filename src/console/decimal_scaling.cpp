#include "console/decimal_scaling.h"

#include "runtime/exact_integer.h"

#include <array>

namespace decimal_scaling {

namespace {

using Wide = unsigned __int128;
using decimal_powers::Power128;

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

// Outside the direct table: a coarse power times an exact fine one.
Power128 composedPowerOfTen(int power) {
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

} // namespace decimal_scaling
