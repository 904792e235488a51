/*
 * Does exact unsigned arithmetic on 32-bit limbs in a fixed array, scaling values in place by
 * multiplication and left shifts and then ordering them without rounding. Comparison looks at the
 * limb counts first, so it relies on values carrying no zero limbs on top.
 */
#include "runtime/exact_integer.h"

#include <cstdlib>

ExactInteger::ExactInteger(std::uint64_t low, std::uint64_t high) {
    limbs_[0] = static_cast<std::uint32_t>(low);
    limbs_[1] = static_cast<std::uint32_t>(low >> 32);
    limbs_[2] = static_cast<std::uint32_t>(high);
    limbs_[3] = static_cast<std::uint32_t>(high >> 32);
    size_ = 4;
    // Stops at one limb, so zero keeps size 1.
    while (size_ > 1 && limbs_[static_cast<std::size_t>(size_ - 1)] == 0)
        --size_;
}

void ExactInteger::grow() {
    if (size_ == capacityLimbs)
        std::abort();
    // The constructor sets just the lowest four limbs, so a limb is cleared as it comes into use.
    limbs_[static_cast<std::size_t>(size_++)] = 0;
}

void ExactInteger::multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is 2^64 - 2^32.
        const std::uint64_t product = static_cast<std::uint64_t>(limbs_[at]) * factor + carry;
        limbs_[at] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        grow();
        limbs_[static_cast<std::size_t>(size_ - 1)] = static_cast<std::uint32_t>(carry);
    }
}

void ExactInteger::multiplyByPowerOfFive(int exponent) {
    // 5^13 is the largest power of five in 32 bits.
    constexpr std::uint32_t fiveTo13 = 1220703125;
    for (; exponent >= 13; exponent -= 13)
        multiplyBy(fiveTo13);
    // At most 5^12 is left, which fits 32 bits; exponent 30 takes 5^13 twice, then 625.
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent)
        rest *= 5;
    multiplyBy(rest);
}

void ExactInteger::shiftLeft(int bits) {
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    // Skipped at 0, where the carry's shift by 32 would be undefined. A shift of 70 is 6 bits,
    // then 2 limbs.
    if (bitShift != 0) {
        std::uint32_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const std::uint32_t limb = limbs_[at];
            limbs_[at] = (limb << bitShift) | carry;
            carry = limb >> (32 - bitShift);
        }
        if (carry != 0) {
            grow();
            limbs_[static_cast<std::size_t>(size_ - 1)] = carry;
        }
    }
    if (limbShift == 0)
        return;
    if (size_ + limbShift > capacityLimbs)
        std::abort();
    // From the top down, since going up would overwrite limbs not yet moved.
    for (int i = size_ - 1; i >= 0; --i)
        limbs_[static_cast<std::size_t>(i + limbShift)] = limbs_[static_cast<std::size_t>(i)];
    for (int i = 0; i < limbShift; ++i)
        limbs_[static_cast<std::size_t>(i)] = 0;
    size_ += limbShift;
}

int compare(const ExactInteger& left, const ExactInteger& right) {
    if (left.size_ != right.size_)
        return left.size_ < right.size_ ? -1 : 1;
    for (int i = left.size_ - 1; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        if (left.limbs_[at] != right.limbs_[at])
            return left.limbs_[at] < right.limbs_[at] ? -1 : 1;
    }
    return 0;
}
