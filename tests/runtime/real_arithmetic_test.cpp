/*
 * Exercises the arithmetic on 80-bit values, the store into a 32-bit single, and the fault that
 * either may leave pending. An operation returns its value and records a fault on the side, in
 * state that outlives the call. The first fault stays until it is cleared, so a loop over faulting
 * cases clears it before each one. Expected values are bit patterns or exact literals, which keeps
 * the host's own rounding out of the comparison.
 */
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"
#include "support/extended_values.h"
#include "support/single_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Cleared on both sides: a fault left by an earlier test would hide the first one here, and one
// left here would reach the next.
struct RealArithmeticTest : ::testing::Test {
    void SetUp() override { clearPendingFault(); }
    void TearDown() override { clearPendingFault(); }
};

std::string hex(SingleReal value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", singleBits(value));
    return text;
}

TEST_F(RealArithmeticTest, ConstantsAreTheNearestSinglesWidenedExactly) {
    struct Case {
        float constant;
        std::uint32_t bits;
        ExtendedReal exact;
    };
    // For example 0x3DCCCCCD is 13421773 x 2^-27, which is exactly the long decimal beside 0.1f.
    // Widening adds no digits and restores none.
    const Case cases[] = {
        {1.005f, 0x3F80A3D7, 1.00499999523162841796875_x},
        {0.1f, 0x3DCCCCCD, 0.100000001490116119384765625_x},
        {1.2f, 0x3F99999A, 1.2000000476837158203125_x},
        {0.43f, 0x3EDC28F6, 0.430000007152557373046875_x},
        {0.06f, 0x3D75C28F, 0.0599999986588954925537109375_x},
        {0.25f, 0x3E800000, 0.25_x},
        {0.21f, 0x3E570A3D, 0.20999999344348907470703125_x},
        {1.9f, 0x3FF33333, 1.89999997615814208984375_x},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(singleBits(c.constant), c.bits) << hex(c.constant);
        EXPECT_EQ(static_cast<ExtendedReal>(c.constant), c.exact) << hex(c.constant);
    }
}

TEST_F(RealArithmeticTest, ProductIsRoundedToExtendedThenToSingleOnStore) {
    // The single 1.005f is 8430551 x 2^-23, so the product 50583306 x 2^-23 is exact in 64 bits.
    // Singles near 6 lie 2^-21 apart, which puts it at 12645826.5 units: a tie, stored as the even
    // 12645826, or 0xC0F5C2.
    const ExtendedReal product = multiply(1.005f, 6);
    EXPECT_EQ(product, 6.0299999713897705078125_x);
    SingleReal field = 0;
    storeSingle(field, product);
    EXPECT_EQ(singleBits(field), 0x40C0F5C2u) << hex(field);
    EXPECT_EQ(field, 6.02999973297119140625f);
    EXPECT_EQ(pendingFault(), RunError::None);
}

TEST_F(RealArithmeticTest, StoreRoundsOnceAtTheEdgesOfTheSingleRange) {
    struct Case {
        ExtendedReal value;
        std::uint32_t bits;
    };
    // The last case, 1e-40, is about 71362.4 units of 2^-149 and is stored as 71362, or 0x116C2.
    // Results that become subnormal or zero leave no fault.
    const Case cases[] = {
        {3.4028235e38_x, 0x7F7FFFFF},
        {0x1.fffffefffffffffep+127_x, 0x7F7FFFFF}, // just under the overflow threshold
        {-0x1.fffffefffffffffep+127_x, 0xFF7FFFFF},
        {0x1p-149_x, 0x00000001},
        {0x1.8p-149_x, 0x00000002}, // a tie between 1 and 2 units goes to even
        {0x1p-150_x, 0x00000000},   // half the least subnormal: a zero
        {-0x1p-150_x, 0x80000000},  // of the same sign
        {0x1.000002p-150_x, 0x00000001},
        {-0.0_x, 0x80000000},
        {1e-40_x, 0x000116C2},
    };
    for (const Case& c : cases) {
        // No case expects 7, so a store that wrote nothing would show.
        SingleReal field = 7;
        storeSingle(field, c.value);
        EXPECT_EQ(singleBits(field), c.bits) << c.value;
        EXPECT_EQ(pendingFault(), RunError::None);
    }
}

TEST_F(RealArithmeticTest, StoreBeyondTheSingleRangeIsAnOverflowAndLeavesTheField) {
    // The first two values lie exactly halfway between the largest single and 2^128. The tie goes
    // to even, which is 2^128, so they already overflow.
    for (const ExtendedReal value :
         {0x1.ffffffp+127_x, -0x1.ffffffp+127_x, 3.4028236e38_x, 1e39_x}) {
        clearPendingFault();
        SingleReal field = 5;
        storeSingle(field, value);
        EXPECT_EQ(field, 5);
        EXPECT_EQ(pendingFault(), RunError::Overflow) << value;
    }
}

TEST_F(RealArithmeticTest, FaultsAreRecordedAtTheOperation) {
    const ExtendedReal huge = extendedMax;
    const ExtendedReal infinity = extendedInfinity;
    struct Case {
        const char* name;
        ExtendedReal (*operation)(ExtendedReal, ExtendedReal);
        ExtendedReal left, right;
        RunError fault;
    };
    // A zero divisor counts as a division by zero even under a zero dividend, and so does infinity
    // over infinity; the other undefined forms are invalid operations. Inexact and underflowing
    // results record nothing.
    const Case cases[] = {
        {"0 / 0", divide, 0, 0, RunError::DivisionByZero},
        {"1 / 0", divide, 1, 0, RunError::DivisionByZero},
        {"-1 / -0", divide, -1, -0.0_x, RunError::DivisionByZero},
        {"inf / inf", divide, infinity, infinity, RunError::DivisionByZero},
        {"max * 2", multiply, huge, 2, RunError::Overflow},
        {"max + max", add, huge, huge, RunError::Overflow},
        {"-max - max", subtract, -huge, huge, RunError::Overflow},
        {"max / tiny", divide, huge, 0x1p-16000_x, RunError::Overflow},
        {"inf - inf", subtract, infinity, infinity, RunError::InvalidOperation},
        {"0 * inf", multiply, 0, infinity, RunError::InvalidOperation},
        {"1 / 3", divide, 1, 3, RunError::None},
        {"tiny * tiny underflows quietly", multiply, 0x1p-16000_x, 0x1p-16000_x, RunError::None},
    };
    for (const Case& c : cases) {
        clearPendingFault();
        // The result is dropped on purpose: the fault has to be there without any store.
        c.operation(c.left, c.right);
        EXPECT_EQ(pendingFault(), c.fault) << c.name;
    }
}

TEST_F(RealArithmeticTest, OnlyTheFirstFaultBeforeACheckCounts) {
    divide(1, 0);
    multiply(extendedMax, 4);
    SingleReal field = 1;
    // This store overflows too, yet it neither replaces the division's fault nor changes the
    // field.
    storeSingle(field, 1e39_x);
    EXPECT_EQ(pendingFault(), RunError::DivisionByZero);
    EXPECT_EQ(field, 1);
}

// The quotient a division fault gives is one NaN, the unit's, on either
// arithmetic, so a run that carries it on prints and compares alike.
TEST_F(RealArithmeticTest, AQuotientWithNoValueIsTheQuietNaN) {
    // Compared as bits, because a NaN is unequal even to itself. The sign of the zero must not
    // show in the result.
    for (const ExtendedReal divisor : {ExtendedReal(0), -0.0_x})
        EXPECT_EQ(divide(1, divisor).bits(), extendedNaN.bits()) << divisor;
    EXPECT_EQ(divide(extendedInfinity, -extendedInfinity).bits(), extendedNaN.bits());
}

TEST_F(RealArithmeticTest, AFaultedQuotientIsNeverStored) {
    SingleReal field = 3;
    storeSingle(field, divide(0, 0));
    EXPECT_EQ(field, 3);
    EXPECT_EQ(pendingFault(), RunError::DivisionByZero);
}

} // namespace
