#pragma once

#include <array>
#include <cstdint>

// The number of bits up to the highest set one: 0 for 0.
constexpr int bitLength(unsigned __int128 value) {
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// A non-negative integer of up to `capacityBits` bits, held in place: the
// exact comparisons of decimal printing need at most about 11,610 bits, at
// the exponent extremes of the 80-bit format (5^4969 times a 64-bit
// significand against a 128-bit number times 2^11476), and must not
// allocate.
class ExactInteger {
public:
    static constexpr int capacityBits = 12288;

    // high * 2^64 + low.
    explicit ExactInteger(std::uint64_t low, std::uint64_t high = 0);

    void multiplyBy(std::uint32_t factor);
    void multiplyByPowerOfFive(int exponent);
    void shiftLeft(int bits);

    // Negative, zero or positive as left is less than, equal to or greater
    // than right.
    friend int compare(const ExactInteger& left, const ExactInteger& right);

private:
    static constexpr int capacityLimbs = capacityBits / 32;
    // Growing past the capacity is a fault in the caller's bound, not a
    // value to round: it stops the program rather than give a wrong digit.
    void grow();

    // Least significant first; limbs_[size_ - 1] is not zero unless the
    // value is zero and size_ is 1.
    std::array<std::uint32_t, capacityLimbs> limbs_;
    int size_;
};
