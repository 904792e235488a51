/*
 * Holds the software extended arithmetic to exact bit patterns: tables of chosen operands for the
 * four operations, for rounding to single, for floor and ceil and for the conversions to integers,
 * followed by random operands. The arithmetic tables go through apply and checkTable, while the
 * other tables have loops of their own. Where the host has the 80-bit format, each table is also
 * run on the unit, so a wrong expected value shows up as well as a wrong result; the random
 * comparisons are compiled only there. One test replaces GMP's global allocation functions while
 * it runs, to show that the operations do not use them.
 */
#include "runtime/software_extended.h"

#include "runtime/extended_operands.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using extended_operands::Operation;
using extended_operands::text;

// The significand comes first, with its integer bit explicit at the top, then the sign in bit 15
// over a 15-bit exponent with bias 0x3FFF. So this is 1.0 * 2^0, 0x4000 makes it 2, 0x3FFE one
// half, and 0xBFFF is 0x3FFF with the sign set.
constexpr ExtendedBits one{0x8000000000000000, 0x3FFF};
constexpr ExtendedBits negativeOne{0x8000000000000000, 0xBFFF};
constexpr ExtendedBits two{0x8000000000000000, 0x4000};
constexpr ExtendedBits half{0x8000000000000000, 0x3FFE};
constexpr ExtendedBits negativeHalf{0x8000000000000000, 0xBFFE};
// (2 - 2^-63) * 2^16383: the exponent field 0x7FFE is the last one for finite values, as 0x7FFF
// holds the infinities and NaNs.
constexpr ExtendedBits largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr ExtendedBits negativeLargest{0xFFFFFFFFFFFFFFFF, 0xFFFE};
constexpr ExtendedBits smallestNormal{0x8000000000000000, 0x0001};
constexpr ExtendedBits negativeSmallestNormal{0x8000000000000000, 0x8001};
// A zero exponent field has the scale of field 1, so one unit of the significand is 2^(-16382 -
// 63) = 2^-16445.
constexpr ExtendedBits smallestSubnormal{1, 0};
constexpr ExtendedBits negativeSmallestSubnormal{1, 0x8000};
// One unit below the smallest normal: adding 1 to the significand sets the integer bit, and the
// exponent field has to become 1 with it.
constexpr ExtendedBits largestSubnormal{0x7FFFFFFFFFFFFFFF, 0};
constexpr ExtendedBits zero{0, 0};
constexpr ExtendedBits negativeZero{0, 0x8000};
constexpr ExtendedBits infinity{0x8000000000000000, 0x7FFF};
constexpr ExtendedBits negativeInfinity{0x8000000000000000, 0xFFFF};
// The negative quiet NaN that the unit returns for an invalid operation, here the expected result
// for invalid operations and invalid operands alike.
constexpr ExtendedBits indefinite{0xC000000000000000, 0xFFFF};
constexpr ExtendedBits quietNaN{0xC000000000000001, 0x7FFF};
// Bit 62 tells quiet from signalling. Setting it here gives 0xC000000000000001, which is why
// quietNaN is the expected result wherever this one is quieted.
constexpr ExtendedBits signallingNaN{0x8000000000000001, 0x7FFF};
// A clear integer bit under a nonzero exponent field: not a value.
constexpr ExtendedBits unnormal{0x4000000000000000, 0x3FFF};
// The exponent of an infinity with the integer bit clear, which the unit takes as an invalid
// operand and not as an infinity.
constexpr ExtendedBits pseudoInfinity{0, 0x7FFF};
// A set integer bit under a zero exponent field: the smallest normal's value.
constexpr ExtendedBits pseudoDenormal{0x8000000000000000, 0};

// The single way from an Operation to the software functions, shared by the tables, the allocation
// test and the random comparison. The switch has no default, so that a compiler can warn about an
// enumerator left out.
ExtendedBits apply(Operation operation, ExtendedBits left, ExtendedBits right) {
    switch (operation) {
    case Operation::Add: return software_extended::add(left, right);
    case Operation::Subtract: return software_extended::subtract(left, right);
    case Operation::Multiply: return software_extended::multiply(left, right);
    case Operation::Divide: return software_extended::divide(left, right);
    }
    return {};
}

const char* symbol(Operation operation) {
    switch (operation) {
    case Operation::Add: return "+";
    case Operation::Subtract: return "-";
    case Operation::Multiply: return "*";
    case Operation::Divide: return "/";
    }
    return "?";
}

struct ArithmeticCase {
    const char* what;
    Operation operation;
    ExtendedBits left;
    ExtendedBits right;
    // The exact bits, so the sign of a zero and the sign and payload of a NaN are part of what is
    // checked.
    ExtendedBits expected;
};

// Checks each case, its mirror image where the operation commutes, and,
// where the unit is at hand, that the unit gives the same bits: the table's
// expected values are the unit's.
void checkTable(const ArithmeticCase* begin, const ArithmeticCase* end) {
    for (const ArithmeticCase* c = begin; c != end; ++c) {
        const std::string where = std::string(c->what) + ": " + text(c->left) + " " +
                                  symbol(c->operation) + " " + text(c->right);
        // The text forms are compared so that a failure prints both values readably.
        EXPECT_EQ(text(apply(c->operation, c->left, c->right)), text(c->expected)) << where;
        // The swap holds for NaN operands as well, because which NaN survives depends on the NaNs
        // themselves and not on their side.
        if (c->operation == Operation::Add || c->operation == Operation::Multiply) {
            EXPECT_EQ(text(apply(c->operation, c->right, c->left)), text(c->expected))
                << where << " (operands swapped)";
        }
#if KMITOCET_HOST_HAS_80_BIT
        // Checks the table itself: if this fails while the software passes, both the expected
        // value and the software are off from the unit.
        EXPECT_EQ(text(extended_operands::nativeResult(c->operation, c->left, c->right)),
                  text(c->expected))
            << where << " (the unit)";
#endif
    }
}

// Takes the array by reference so that its length is deduced and a table can grow without a count
// to keep in step.
template <std::size_t size> void checkTable(const ArithmeticCase (&cases)[size]) {
    checkTable(cases, cases + size);
}

TEST(SoftwareExtendedArithmetic, SumsRoundOnceToNearestEven) {
    // The last place of 1 is worth 2^-63, so the term with exponent field 0x3FBF, which is 2^-64,
    // is half of it. 1 + 2^-64 goes back to the even 1, while a significand ending in 1 goes up to
    // 2. Below 1 the places are half as wide, which makes 1 - 2^-65 the tie there.
    const ArithmeticCase cases[] = {
        {"a tie goes down to even", Operation::Add, one, {0x8000000000000000, 0x3FBF}, one},
        {"a tie goes up to even",
         Operation::Add,
         {0x8000000000000001, 0x3FFF},
         {0x8000000000000000, 0x3FBF},
         {0x8000000000000002, 0x3FFF}},
        {"just above a tie goes up",
         Operation::Add,
         one,
         {0x8000000000000001, 0x3FBF},
         {0x8000000000000001, 0x3FFF}},
        {"just below a tie goes down",
         Operation::Add,
         {0x8000000000000001, 0x3FFF},
         {0xFFFFFFFFFFFFFFFF, 0x3FBE},
         {0x8000000000000001, 0x3FFF}},
        {"a far smaller term still decides nothing", Operation::Subtract, one, smallestSubnormal,
         one},
        {"a tie below one, in the finer binade",
         Operation::Subtract,
         one,
         {0x8000000000000000, 0x3FBE},
         one},
        {"cancellation is exact",
         Operation::Subtract,
         {0x8000000000000001, 0x3FFF},
         one,
         {0x8000000000000000, 0x3FC0}},
        {"rounding carries into the next binade",
         Operation::Add,
         {0xFFFFFFFFFFFFFFFF, 0x3FFF},
         {0x8000000000000000, 0x3FBF},
         two},
        {"the largest doubled overflows", Operation::Add, largest, largest, infinity},
        {"a tie above the largest overflows",
         Operation::Add,
         largest,
         {0x8000000000000000, 0x7FBE},
         infinity},
        {"just below that tie stays finite",
         Operation::Add,
         largest,
         {0xFFFFFFFFFFFFFFFF, 0x7FBD},
         largest},
        {"negative overflow", Operation::Subtract, negativeLargest, largest, negativeInfinity},
        {"subnormals add exactly", Operation::Add, smallestSubnormal, smallestSubnormal, {2, 0}},
        {"the largest subnormal grows into the normals", Operation::Add, largestSubnormal,
         smallestSubnormal, smallestNormal},
        {"the smallest normal shrinks into the subnormals", Operation::Subtract, smallestNormal,
         smallestSubnormal, largestSubnormal},
        {"a pseudo-denormal is taken at its value", Operation::Add, pseudoDenormal, zero,
         smallestNormal},
        {"a pseudo-denormal plus a subnormal",
         Operation::Add,
         pseudoDenormal,
         smallestSubnormal,
         {0x8000000000000001, 0x0001}},
    };
    // For the overflow cases, the last place of the largest value is worth 2^16320. Adding half of
    // that, 2^16319 with exponent field 0x7FBE, is a tie that goes up to infinity; the next
    // smaller term leaves the largest value unchanged.
    checkTable(cases);
}

TEST(SoftwareExtendedArithmetic, SignedZerosAndInfinitiesOfSums) {
    // An exact zero sum is +0 when rounding to nearest, unless both terms are -0. A subtraction
    // follows the same rule with the right sign turned: -0 - +0 is -0 + -0, hence -0. Equal
    // infinities therefore cancel, and are invalid, only when their signs differ after that turn.
    const ArithmeticCase cases[] = {
        {"x + (-x) is +0", Operation::Add, one, negativeOne, zero},
        {"-x + x is +0", Operation::Add, negativeSmallestSubnormal, smallestSubnormal, zero},
        {"x - x is +0", Operation::Subtract, negativeLargest, negativeLargest, zero},
        {"-0 + -0 is -0", Operation::Add, negativeZero, negativeZero, negativeZero},
        {"+0 + -0 is +0", Operation::Add, zero, negativeZero, zero},
        {"-0 - +0 is -0", Operation::Subtract, negativeZero, zero, negativeZero},
        {"+0 - +0 is +0", Operation::Subtract, zero, zero, zero},
        {"a zero term keeps the other's sign", Operation::Add, negativeZero,
         negativeSmallestSubnormal, negativeSmallestSubnormal},
        {"inf + -inf is invalid", Operation::Add, infinity, negativeInfinity, indefinite},
        {"inf - inf is invalid", Operation::Subtract, infinity, infinity, indefinite},
        {"-inf - -inf is invalid", Operation::Subtract, negativeInfinity, negativeInfinity,
         indefinite},
        {"inf + inf", Operation::Add, infinity, infinity, infinity},
        {"-inf - inf", Operation::Subtract, negativeInfinity, infinity, negativeInfinity},
        {"inf beyond the largest", Operation::Add, infinity, negativeLargest, infinity},
        {"one minus inf", Operation::Subtract, one, infinity, negativeInfinity},
    };
    checkTable(cases);
}

TEST(SoftwareExtendedArithmetic, ProductsRoundOnceIntoTheSubnormals) {
    // In units of the smallest subnormal, {3, 0} halved is 1.5 and goes to 2, {5, 0} is 2.5 and
    // also goes to 2, and {7, 0} is 3.5 and goes to 4. A product has to be rounded once at the
    // place where the subnormal ends, not at 64 bits and then again.
    const ArithmeticCase cases[] = {
        {"a normal halved exactly",
         Operation::Multiply,
         smallestNormal,
         half,
         {0x4000000000000000, 0}},
        {"half the smallest subnormal is a tie to +0", Operation::Multiply, smallestSubnormal, half,
         zero},
        {"and to -0", Operation::Multiply, smallestSubnormal, negativeHalf, negativeZero},
        {"three quarters of it rounds up",
         Operation::Multiply,
         smallestSubnormal,
         {0xC000000000000000, 0x3FFE},
         smallestSubnormal},
        {"1.5 subnormals, a tie up to even", Operation::Multiply, {3, 0}, half, {2, 0}},
        {"2.5 subnormals, a tie down to even", Operation::Multiply, {5, 0}, half, {2, 0}},
        {"3.5 subnormals, a tie up to even", Operation::Multiply, {7, 0}, half, {4, 0}},
        // Rounded to 64 bits first, these would look like ties and go to
        // even; the exact products are just off the tie.
        {"just above a subnormal tie",
         Operation::Multiply,
         {0x4000000000000002, 0},
         {0x8000000000000001, 0x3FFF},
         {0x4000000000000003, 0}},
        {"just below a subnormal tie",
         Operation::Multiply,
         {0x4000000000000002, 0},
         {0xFFFFFFFFFFFFFFFE, 0x3FFE},
         {0x4000000000000001, 0}},
        {"a tie up from the subnormals to the smallest normal",
         Operation::Multiply,
         {0xFFFFFFFFFFFFFFFF, 0x0001},
         half,
         smallestNormal},
        // The exact product is 2^-16446 (1 + 2^-64 - 2^-127): just above half
        // the smallest subnormal, though it is that half when rounded to 64
        // bits.
        {"just above half the smallest subnormal",
         Operation::Multiply,
         {0xFFFFFFFFFFFFFFFF, 0x0001},
         {0x8000000000000001, 0x3FBE},
         smallestSubnormal},
        {"and negative",
         Operation::Multiply,
         {0xFFFFFFFFFFFFFFFF, 0x8001},
         {0x8000000000000001, 0x3FBE},
         negativeSmallestSubnormal},
        {"the largest subnormal rounds up to the smallest normal",
         Operation::Multiply,
         largestSubnormal,
         {0x8000000000000001, 0x3FFF},
         smallestNormal},
        {"the smallest normals' product is +0", Operation::Multiply, smallestNormal, smallestNormal,
         zero},
        {"or -0", Operation::Multiply, negativeSmallestNormal, smallestNormal, negativeZero},
        {"the square of the largest below two",
         Operation::Multiply,
         {0xFFFFFFFFFFFFFFFF, 0x3FFF},
         {0xFFFFFFFFFFFFFFFF, 0x3FFF},
         {0xFFFFFFFFFFFFFFFE, 0x4000}},
        {"the largest doubled", Operation::Multiply, largest, two, infinity},
        {"the largest squared, negative", Operation::Multiply, largest, negativeLargest,
         negativeInfinity},
        {"0 * inf is invalid", Operation::Multiply, zero, infinity, indefinite},
        {"-0 * -inf is invalid", Operation::Multiply, negativeZero, negativeInfinity, indefinite},
        {"-0 * 1 is -0", Operation::Multiply, negativeZero, one, negativeZero},
        {"-0 * -0 is +0", Operation::Multiply, negativeZero, negativeZero, zero},
        {"inf * -2", Operation::Multiply, infinity, {0x8000000000000000, 0xC000}, negativeInfinity},
        {"inf * the smallest subnormal", Operation::Multiply, negativeInfinity, smallestSubnormal,
         negativeInfinity},
    };
    // Traced for the case just above a tie: (2^62 + 2)(1 + 2^-63) is 2^62 + 2.5 + 2^-62 units.
    // Rounded to 64 bits it loses the 2^-62, and the tie left over would go to the even ...02; the
    // exact value goes to ...03. The case below it is 2^62 + 1.5 - 2^-62, which must go down to
    // ...01 and not to ...02.
    checkTable(cases);
}

TEST(SoftwareExtendedArithmetic, QuotientsAndZeroDivisors) {
    // One third has the significand 0xAAAAAAAAAAAAAAAA and two thirds of a unit, so it goes up to
    // ...AB. A third of the smallest normal is 2^63 / 3 units, again with two thirds left over,
    // and is rounded at the subnormal's last place.
    const ArithmeticCase cases[] = {
        {"one third rounds up",
         Operation::Divide,
         one,
         {0xC000000000000000, 0x4000},
         {0xAAAAAAAAAAAAAAAB, 0x3FFD}},
        {"two thirds",
         Operation::Divide,
         two,
         {0xC000000000000000, 0x4000},
         {0xAAAAAAAAAAAAAAAB, 0x3FFE}},
        {"a third of the smallest normal, subnormal",
         Operation::Divide,
         smallestNormal,
         {0xC000000000000000, 0x4000},
         {0x2AAAAAAAAAAAAAAB, 0}},
        {"half the smallest subnormal", Operation::Divide, smallestSubnormal, two, zero},
        {"the smallest over the largest", Operation::Divide, negativeSmallestSubnormal, largest,
         negativeZero},
        {"the largest over one half", Operation::Divide, largest, half, infinity},
        {"1 / 0", Operation::Divide, one, zero, infinity},
        {"-1 / 0", Operation::Divide, negativeOne, zero, negativeInfinity},
        {"1 / -0", Operation::Divide, one, negativeZero, negativeInfinity},
        {"a subnormal over -0", Operation::Divide, negativeSmallestSubnormal, negativeZero,
         infinity},
        {"0 / 0 is invalid", Operation::Divide, zero, zero, indefinite},
        {"-0 / 0 is invalid", Operation::Divide, negativeZero, zero, indefinite},
        {"inf / -inf is invalid", Operation::Divide, infinity, negativeInfinity, indefinite},
        {"0 / 5", Operation::Divide, zero, {0xA000000000000000, 0x4001}, zero},
        {"-0 / 5", Operation::Divide, negativeZero, {0xA000000000000000, 0x4001}, negativeZero},
        {"0 / -inf", Operation::Divide, zero, negativeInfinity, negativeZero},
        {"5 / -inf",
         Operation::Divide,
         {0xA000000000000000, 0x4001},
         negativeInfinity,
         negativeZero},
        {"inf / 0", Operation::Divide, infinity, zero, infinity},
        {"-inf / the largest", Operation::Divide, negativeInfinity, largest, negativeInfinity},
    };
    // A zero divisor gives an infinity signed by both operands, even for an infinite dividend;
    // just 0 / 0 is invalid. The subnormal over -0 shows that a subnormal dividend must not be
    // taken for a zero.
    checkTable(cases);
}

// The cases fix an order of checks: an invalid encoding comes first and gives the indefinite even
// beside a NaN, then a NaN operand goes through, and after that come the invalid operations such
// as 0 * inf.
TEST(SoftwareExtendedArithmetic, NaNsAsTheUnitPropagatesThem) {
    const ExtendedBits negativeQuietTwo{0xC000000000000002, 0xFFFF};
    // Below any quiet NaN's significand as it stands, but 0xFFFFFFFFFFFFFFFF once bit 62 is set.
    // So two NaNs have to be compared before they are quieted, or this one would win over
    // negativeQuietTwo.
    const ExtendedBits bigSignalling{0xBFFFFFFFFFFFFFFF, 0x7FFF};
    const ExtendedBits negativeQuietFive{0xC000000000000005, 0xFFFF};
    const ExtendedBits quietFive{0xC000000000000005, 0x7FFF};
    // Subtraction keeps the sign of a NaN on the right: 1 - quietNaN is quietNaN. A subtraction
    // done by turning the right operand's sign and adding has to leave NaNs out of that turn.
    const ArithmeticCase cases[] = {
        {"a quiet NaN goes through", Operation::Add, quietNaN, one, quietNaN},
        {"on the right too", Operation::Subtract, one, quietNaN, quietNaN},
        {"a signalling NaN comes out quiet", Operation::Multiply, signallingNaN, one, quietNaN},
        {"with its sign",
         Operation::Divide,
         {0x8000000000000001, 0xFFFF},
         zero,
         {0xC000000000000001, 0xFFFF}},
        {"a NaN, not invalid, with an infinity", Operation::Subtract, infinity, quietNaN, quietNaN},
        {"a NaN, not invalid, with 0 * NaN", Operation::Multiply, zero, quietNaN, quietNaN},
        {"a NaN over zero", Operation::Divide, quietNaN, zero, quietNaN},
        {"zero over a NaN", Operation::Divide, zero, signallingNaN, quietNaN},
        {"the larger significand of two", Operation::Add, quietNaN, negativeQuietTwo,
         negativeQuietTwo},
        {"the larger significand, on the left", Operation::Subtract, negativeQuietTwo, quietNaN,
         negativeQuietTwo},
        {"the larger significand, divided", Operation::Divide, quietNaN, negativeQuietTwo,
         negativeQuietTwo},
        {"a quiet one over a larger signalling one", Operation::Subtract, bigSignalling,
         negativeQuietTwo, negativeQuietTwo},
        {"two signalling ones: the larger, quieted",
         Operation::Multiply,
         signallingNaN,
         bigSignalling,
         {0xFFFFFFFFFFFFFFFF, 0x7FFF}},
        {"equal significands: the positive one", Operation::Multiply, negativeQuietFive, quietFive,
         quietFive},
        {"equal significands, divided", Operation::Divide, negativeQuietFive, quietFive, quietFive},
        {"equal significands, divided the other way", Operation::Divide, quietFive,
         negativeQuietFive, quietFive},
        {"equal significands, subtracted", Operation::Subtract, negativeQuietFive, quietFive,
         quietFive},
        {"an unnormal is invalid", Operation::Add, unnormal, one, indefinite},
        {"even beside a NaN", Operation::Multiply, unnormal, quietNaN, indefinite},
        {"a pseudo-infinity is invalid", Operation::Divide, one, pseudoInfinity, indefinite},
        {"a pseudo-NaN is invalid",
         Operation::Subtract,
         {0x0000000000000001, 0x7FFF},
         zero,
         indefinite},
    };
    checkTable(cases);
}

// GMP's allocations (MPFR makes its own through GMP) while one is alive.
class CountedAllocations {
public:
    CountedAllocations() {
        // The functions in force are saved first, because the counting ones call them. The release
        // function is put back in as it is: only allocations and reallocations are counted.
        mp_get_memory_functions(&allocate_, &reallocate_, &release_);
        // The count is static and outlives the object, so each new object starts it again from
        // zero.
        count_ = 0;
        mp_set_memory_functions(countedAllocate, countedReallocate, release_);
    }
    // Puts the saved functions back, also when a test returns early. Blocks handed out meanwhile
    // can still be released, since they came from those same functions.
    ~CountedAllocations() { mp_set_memory_functions(allocate_, reallocate_, release_); }
    std::size_t count() const { return count_; }

private:
    static void* countedAllocate(std::size_t size) {
        ++count_;
        return allocate_(size);
    }
    static void* countedReallocate(void* old, std::size_t oldSize, std::size_t newSize) {
        // Counts a reallocation even when the block stays where it is, so growing a number counts
        // as going to the heap.
        ++count_;
        return reallocate_(old, oldSize, newSize);
    }

    // GMP takes plain function pointers without a context argument, so the state has to be static.
    // For the same reason one object at a time may be alive: a second one would save the counting
    // functions as the originals, and they would then call themselves.
    static inline void* (*allocate_)(std::size_t) = nullptr;
    static inline void* (*reallocate_)(void*, std::size_t, std::size_t) = nullptr;
    static inline void (*release_)(void*, std::size_t) = nullptr;
    static inline std::size_t count_ = 0;
};

// The operations run in every formula: none may go to the heap, whatever
// the result (a subnormal one included).
TEST(SoftwareExtendedArithmetic, AllocatesNothing) {
    const Operation operations[] = {Operation::Add, Operation::Subtract, Operation::Multiply,
                                    Operation::Divide};
    // A fixed seed, so each run draws the same operands and reaches the same number of subnormal
    // results.
    extended_operands::Source source(1);
    int subnormals = 0;
    // Made after the source, so whatever that allocates while being built is not counted. The
    // draws in the loop are, so pair must not allocate through GMP either.
    CountedAllocations allocations;
    for (int i = 0; i < 4000; ++i) {
        // Takes the operations in turn, 1000 pairs for each.
        const Operation operation = operations[i % 4];
        ExtendedBits left;
        ExtendedBits right;
        source.pair(operation, left, right);
        const ExtendedBits result = apply(operation, left, right);
        // A zero exponent field with a nonzero significand is a subnormal; the second test leaves
        // out the zeros, which have the same field.
        if (result.biasedExponent() == 0 && result.significand != 0)
            ++subnormals;
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Guards the test itself: a count of zero would say little about the subnormal results if
    // hardly any of the operands produced one.
    EXPECT_GT(subnormals, 100);
}

TEST(SoftwareExtendedSingle, RoundsAsTheConversionOfTheUnit) {
    struct Case {
        const char* what;
        ExtendedBits value;
        std::uint32_t expected;
    };
    // A single keeps 24 of the 64 significand bits, so the low 40 decide and 0x8000000000 is their
    // tie. 0x8000008000000000 is 1 and half a unit and goes to the even 0x3F800000;
    // 0x8000018000000000 is one and a half units and goes to 0x3F800002. At exponent field 0x407E,
    // 2^127, the same tie above the largest single carries into infinity.
    const Case cases[] = {
        {"the tie above the largest single overflows", {0xFFFFFF8000000000, 0x407E}, 0x7F800000},
        {"and negative", {0xFFFFFF8000000000, 0xC07E}, 0xFF800000},
        {"just below that tie is the largest", {0xFFFFFF7FFFFFFFFF, 0x407E}, 0x7F7FFFFF},
        {"the largest single", {0xFFFFFF0000000000, 0x407E}, 0x7F7FFFFF},
        {"2^128", {0x8000000000000000, 0x407F}, 0x7F800000},
        {"the largest extended", largest, 0x7F800000},
        {"a tie goes down to even", {0x8000008000000000, 0x3FFF}, 0x3F800000},
        {"a tie goes up to even", {0x8000018000000000, 0x3FFF}, 0x3F800002},
        {"just above a tie", {0x8000008000000001, 0x3FFF}, 0x3F800001},
        {"just below a tie", {0x800000FFFFFFFFFF, 0x3FFF}, 0x3F800001},
        {"rounding carries into the exponent", {0xFFFFFF8000000000, 0x3FFF}, 0x40000000},
        {"2^-150, a tie to +0", {0x8000000000000000, 0x3F69}, 0x00000000},
        {"-2^-150, a tie to -0", {0x8000000000000000, 0xBF69}, 0x80000000},
        {"just above 2^-150", {0x8000000000000001, 0x3F69}, 0x00000001},
        {"just below 2^-150", {0xFFFFFFFFFFFFFFFF, 0x3F68}, 0x00000000},
        {"2^-149, the smallest single", {0x8000000000000000, 0x3F6A}, 0x00000001},
        {"1.5 * 2^-149, a tie up to even", {0xC000000000000000, 0x3F6A}, 0x00000002},
        {"2.5 * 2^-149, a tie down to even", {0xA000000000000000, 0x3F6B}, 0x00000002},
        {"a subnormal single rounded down", {0xAAAAAAAAAAAAAAAA, 0x3F7A}, 0x00015555},
        {"the largest subnormal's tie up to the smallest normal",
         {0xFFFFFF0000000000, 0x3F80},
         0x00800000},
        {"the smallest normal single", {0x8000000000000000, 0x3F81}, 0x00800000},
        {"an extended subnormal is +0", smallestSubnormal, 0x00000000},
        {"the smallest normal extended, negative", negativeSmallestNormal, 0x80000000},
        {"-0", negativeZero, 0x80000000},
        {"-inf", negativeInfinity, 0xFF800000},
        {"the indefinite NaN", indefinite, 0xFFC00000},
        {"a quiet NaN keeps the top of its payload", {0xC123456789ABCDEF, 0x7FFF}, 0x7FC12345},
        {"a signalling NaN comes out quiet", {0x8123456789ABCDEF, 0xFFFF}, 0xFFC12345},
        {"a payload below the single's bits is lost", signallingNaN, 0x7FC00000},
        {"an unnormal is invalid", unnormal, 0xFFC00000},
    };
    // For a NaN the top 24 bits are kept without the integer bit, and the quiet bit is set:
    // 0x8123456789ABCDEF gives 0x812345, then 0x012345, then 0x412345, which under a negative sign
    // is 0xFFC12345. A subnormal keeps fewer bits: 0xAAAAAAAAAAAAAAAA at 2^-133 is 87381.33 units
    // of 2^-149, hence 0x15555.
    for (const Case& c : cases) {
        EXPECT_EQ(software_extended::roundToSingle(c.value), c.expected)
            << c.what << ": " << text(c.value);
#if KMITOCET_HOST_HAS_80_BIT
        // Volatile, so that the compiler cannot work out the conversion itself and the unit has to
        // do it at run time.
        volatile long double native = extended_operands::native(c.value);
        EXPECT_EQ(extended_operands::bitsOf(static_cast<float>(native)), c.expected)
            << c.what << ": " << text(c.value) << " (the unit)";
#endif
    }
}

TEST(SoftwareExtendedIntegral, FloorAndCeilAreExact) {
    struct Case {
        const char* what;
        ExtendedBits value;
        ExtendedBits floor;
        ExtendedBits ceil;
    };
    const ExtendedBits three{0xC000000000000000, 0x4000};
    const ExtendedBits negativeTwo{0x8000000000000000, 0xC000};
    const ExtendedBits negativeThree{0xC000000000000000, 0xC000};
    // With exponent 62 the lowest significand bit is worth one half, so 2^62 + 0.5 has just that
    // bit to clear or to round up. For 2^63 - 0.5 the ceiling overflows the significand, which
    // becomes 0x8000000000000000 with the exponent raised by one. From 2^63 on there are no
    // fraction bits and the value is returned as it is.
    const Case cases[] = {
        {"2.5", {0xA000000000000000, 0x4000}, two, three},
        {"-2.5", {0xA000000000000000, 0xC000}, negativeThree, negativeTwo},
        {"0.5", half, zero, one},
        {"-0.5: its ceiling is -0", negativeHalf, negativeOne, negativeZero},
        {"just below 0.5", {0xFFFFFFFFFFFFFFFF, 0x3FFD}, zero, one},
        {"-0 stays -0", negativeZero, negativeZero, negativeZero},
        {"+0 stays +0", zero, zero, zero},
        {"a negative subnormal", negativeSmallestSubnormal, negativeOne, negativeZero},
        {"a pseudo-denormal", pseudoDenormal, zero, one},
        {"one stays", one, one, one},
        {"2^62 + 0.5",
         {0x8000000000000001, 0x403D},
         {0x8000000000000000, 0x403D},
         {0x8000000000000002, 0x403D}},
        {"2^63 - 0.5 carries into 2^63",
         {0xFFFFFFFFFFFFFFFF, 0x403D},
         {0xFFFFFFFFFFFFFFFE, 0x403D},
         {0x8000000000000000, 0x403E}},
        {"-(2^63 - 0.5)",
         {0xFFFFFFFFFFFFFFFF, 0xC03D},
         {0x8000000000000000, 0xC03E},
         {0xFFFFFFFFFFFFFFFE, 0xC03D}},
        {"1 - 2^-64 below one", {0xFFFFFFFFFFFFFFFF, 0x3FFE}, zero, one},
        {"2^64 - 1 is integral",
         {0xFFFFFFFFFFFFFFFF, 0x403E},
         {0xFFFFFFFFFFFFFFFF, 0x403E},
         {0xFFFFFFFFFFFFFFFF, 0x403E}},
        {"the largest", negativeLargest, negativeLargest, negativeLargest},
        {"inf", negativeInfinity, negativeInfinity, negativeInfinity},
        {"a signalling NaN comes out quiet", signallingNaN, quietNaN, quietNaN},
    };
    for (const Case& c : cases) {
        // The results are compared with their signs: the ceiling of -0.5 must be -0, which a
        // comparison by value would not tell from +0.
        EXPECT_EQ(text(software_extended::floor(c.value)), text(c.floor)) << c.what;
        EXPECT_EQ(text(software_extended::ceil(c.value)), text(c.ceil)) << c.what;
#if KMITOCET_HOST_HAS_80_BIT
        volatile long double native = extended_operands::native(c.value);
        // The long double argument selects the long double overload, so the value is not narrowed
        // to double before the floor is taken.
        EXPECT_EQ(text(extended_operands::bitsOf(std::floor(native))), text(c.floor))
            << c.what << " (the unit)";
        EXPECT_EQ(text(extended_operands::bitsOf(std::ceil(native))), text(c.ceil))
            << c.what << " (the unit)";
#endif
    }
}

TEST(SoftwareExtendedIntegral, TruncatedAndRoundedHalfAwayFromZero) {
    struct Case {
        const char* what;
        ExtendedBits value;
        long long truncated;
        long long rounded;
    };
    // Adding 0.5 and truncating would not do for the rounded column. Just below 0.5 is 0.5 -
    // 2^-65; the sum 1 - 2^-65 is a tie in 64 bits and goes to 1, where the expected result is 0.
    const Case cases[] = {
        {"2.5", {0xA000000000000000, 0x4000}, 2, 3},
        {"-2.5", {0xA000000000000000, 0xC000}, -2, -3},
        {"1.5", {0xC000000000000000, 0x3FFF}, 1, 2},
        {"just below 1.5", {0xBFFFFFFFFFFFFFFF, 0x3FFF}, 1, 1},
        {"0.5", half, 0, 1},
        {"-0.5", negativeHalf, 0, -1},
        {"just below 0.5", {0xFFFFFFFFFFFFFFFF, 0x3FFD}, 0, 0},
        {"just above -0.5", {0xFFFFFFFFFFFFFFFF, 0xBFFD}, 0, 0},
        {"-0", negativeZero, 0, 0},
        {"a subnormal", negativeSmallestSubnormal, 0, 0},
        {"2^62 + 0.5", {0x8000000000000001, 0x403D}, 4611686018427387904LL, 4611686018427387905LL},
        {"-(2^63 - 0.5)", {0xFFFFFFFFFFFFFFFF, 0xC03D}, -9223372036854775807LL, LLONG_MIN},
        {"2^63 - 1", {0xFFFFFFFFFFFFFFFE, 0x403D}, 9223372036854775807LL, 9223372036854775807LL},
        {"-2^63", {0x8000000000000000, 0xC03E}, LLONG_MIN, LLONG_MIN},
        // Beyond the range, the unit's integer indefinite.
        {"2^63 - 0.5 rounds out of range",
         {0xFFFFFFFFFFFFFFFF, 0x403D},
         9223372036854775807LL,
         LLONG_MIN},
        {"2^63", {0x8000000000000000, 0x403E}, LLONG_MIN, LLONG_MIN},
        {"-2^63 - 1", {0x8000000000000001, 0xC03E}, LLONG_MIN, LLONG_MIN},
        {"inf", infinity, LLONG_MIN, LLONG_MIN},
        {"a NaN", quietNaN, LLONG_MIN, LLONG_MIN},
    };
    // LLONG_MIN stands both for the real result -2^63 and for out of range. The two functions
    // leave the range at different points: 2^63 - 0.5 still truncates to 2^63 - 1 but rounds to
    // 2^63, which does not fit, while its negative rounds to -2^63, which does.
    for (const Case& c : cases) {
        EXPECT_EQ(software_extended::truncated(c.value), c.truncated) << c.what;
        EXPECT_EQ(software_extended::roundedHalfAway(c.value), c.rounded) << c.what;
#if KMITOCET_HOST_HAS_80_BIT
        // Read at run time through the volatile, so that the values out of range go through the
        // unit's own conversion instead of being folded by the compiler.
        volatile long double native = extended_operands::native(c.value);
        EXPECT_EQ(static_cast<long long>(native), c.truncated) << c.what << " (the unit)";
        EXPECT_EQ(std::llround(native), c.rounded) << c.what << " (the unit)";
#endif
    }
}

#if KMITOCET_HOST_HAS_80_BIT

// Random operands drawn where the rounding is hard, each result against the
// unit's.
TEST(SoftwareExtendedAgainstTheUnit, RandomOperandsOfEachOperation) {
    constexpr int pairs = 100000;
    const Operation operations[] = {Operation::Add, Operation::Subtract, Operation::Multiply,
                                    Operation::Divide};
    for (const Operation operation : operations) {
        // Each operation has its own fixed seed, so its operands repeat from run to run and do not
        // depend on which operations were tested before it.
        extended_operands::Source source(0x6B6D69746F636574 + static_cast<int>(operation));
        int mismatches = 0;
        for (int i = 0; i < pairs; ++i) {
            ExtendedBits left;
            ExtendedBits right;
            source.pair(operation, left, right);
            const ExtendedBits expected = extended_operands::nativeResult(operation, left, right);
            const ExtendedBits actual = apply(operation, left, right);
            // Prints the first ten mismatches and goes on counting, so that a broad failure does
            // not flood the log.
            if (actual != expected && ++mismatches <= 10)
                ADD_FAILURE() << text(left) << " " << symbol(operation) << " " << text(right)
                              << ": " << text(actual) << ", the unit " << text(expected);
        }
        // Gives the total, including the mismatches that were not printed.
        EXPECT_EQ(mismatches, 0) << symbol(operation);
    }
}

TEST(SoftwareExtendedAgainstTheUnit, RandomConversionsToSingleAndToIntegers) {
    extended_operands::Source source(0x73696E676C65);
    int mismatches = 0;
    for (int i = 0; i < 100000; ++i) {
        // Around the single's range and its subnormals, and around the
        // fractions of the integers.
        const std::uint64_t significand = source.significand();
        // Each draw is a statement of its own, which fixes their order; as arguments of one call
        // they could be evaluated in any order and the same seed could give other values.
        const bool negative = source.below(2) != 0;
        // Half of the draws use exponents of -170 to 129, across the range of the single, and half
        // use -4 to 65, from fractions below one to beyond the 2^63 limit of the integers.
        const int exponent = source.below(2) != 0 ? static_cast<int>(source.below(300)) - 170
                                                  : static_cast<int>(source.below(70)) - 4;
        // Every fiftieth value is a general operand. The three draws above are made for it too and
        // are then left unused.
        const ExtendedBits value =
            i % 50 == 0 ? source.operand() : source.scaled(negative, exponent, significand);
        volatile long double nativeValue = extended_operands::native(value);
        // The volatile is read once, and all five conversions below work on that one value.
        const long double native = nativeValue;
        // One flag for all five functions: && stops at the first that differs, so a failure names
        // the operand but not the function.
        const bool same =
            software_extended::roundToSingle(value) ==
                extended_operands::bitsOf(static_cast<float>(native)) &&
            software_extended::floor(value) == extended_operands::bitsOf(std::floor(native)) &&
            software_extended::ceil(value) == extended_operands::bitsOf(std::ceil(native)) &&
            software_extended::truncated(value) == static_cast<long long>(native) &&
            software_extended::roundedHalfAway(value) == std::llround(native);
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << text(value);
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

} // namespace
