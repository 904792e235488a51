#include "console/number_reader.h"
#include "support/extended_values.h"
#include "support/single_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace {

struct Reading {
    std::string_view entry;
    ExtendedReal value;
};

std::string hex(ExtendedReal value) {
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

// Compares the sign as well, since negative zero equals zero.
void expectReads(std::initializer_list<Reading> readings) {
    for (const Reading& reading : readings) {
        const ExtendedReal actual = parseNumber(reading.entry);
        EXPECT_EQ(actual, reading.value) << '"' << reading.entry << "\" read " << hex(actual)
                                         << ", expected " << hex(reading.value);
        EXPECT_EQ(actual.bits().negative(), reading.value.bits().negative())
            << '"' << reading.entry << "\" read " << hex(actual) << ", expected "
            << hex(reading.value);
    }
}

TEST(ParseNumber, ReadsOnlyTheNumberAtTheStartOfTheLine) {
    expectReads({
        {"", 0},
        {"   ", 0},
        {" \t\n7", 7},
        {"  500  ", 500},
        {"500abc", 500},
        {"abc500", 0},
        {"12!", 12},
        {"12#", 12},
        {"12%", 12},
        {"12&", 12},
        {"2,5", 2},
        {"1 500", 1},
        {"1.5.3", 1.5_x},
        {"\t5", 5},
        {std::string_view("\0"
                          "5",
                          2),
         0}, // code 0 is not a blank
    });
}

TEST(ParseNumber, PlacesThePointAmongTheSignificantDigits) {
    expectReads({
        {".5", 0.5_x},
        {"5.", 5},
        {"+5", 5},
        {"-.5", -0.5_x},
        {"007", 7},
        {"1200", 1200},
        {"123.456", 123.456_x},
        {"0.0012", 0.0012_x},
        {"00.05", 0.05_x},
        {"0.000000000000000000001", 1e-21_x},
    });
}

TEST(ParseNumber, ReadsTheExponentRightAfterTheMantissa) {
    expectReads({
        {"1e3", 1000},
        {"1E+3", 1000},
        {"1D3", 1000},
        {"1d3", 1000},
        {"1E0003", 1000},
        {"1E-3", 0.001_x},
        {"1E", 1},
        {"1E+", 1},
        {"1E 3", 1},
        {"1E+-3", 1},
        {"2.5e1x", 25},
        {"0.00123E5", 123},
        {"123E-2", 1.23_x},
        {"E3", 0},
        {".E3", 0},
    });
}

TEST(ParseNumber, ZeroKeepsTheSignOfTheEntry) {
    expectReads({
        {"-", -0.0_x},
        {"- 5", -0.0_x},
        {"-0", -0.0_x},
        {"-0.000E5", -0.0_x},
        {"-E5", -0.0_x},
        {"-&H10", -0.0_x},
        {"-1E-99999", -0.0_x},
        {"+", 0},
        {"+&H10", 0},
        {"000.000", 0},
        {"0E9999", 0},
    });
}

TEST(ParseNumber, ReadsBasedIntegersAsSixteenBitTwosComplement) {
    expectReads({
        {"&H10", 16},   {"&h1f", 31},    {"&H1Fx", 31},  {"&17", 15},       {"&O17", 15},
        {"&o17", 15},   {"&Q17", 15},    {"&q17", 15},   {"&B101", 5},      {"&b102", 2},
        {"&18", 1},     {"&", 0},        {"&H", 0},      {"&HG", 0},        {"&E7", 0},
        {"& 5", 0},     {"  &H10", 16},  {"&H0010", 16}, {"&H7FFF", 32767}, {"&H8000", -32768},
        {"&HFFFF", -1}, {"&177777", -1}, {"&H10000", 0}, {"&HFFFFF", 0},    {"&200000", 0},
    });
    // Just past 16 bits, where a wider limit would leave the low bits, and
    // so far past that an unsigned accumulator wraps back to them.
    expectReads({
        {"&H10001", 0},
        {"&200001", 0},
        {"&H10000000000000001", 0},
    });
}

TEST(ParseNumber, KeepsEighteenDigitsUnroundedAtTheirPlaceValue) {
    expectReads({
        // Rounding the dropped digit would give ...790.
        {"1234567890123456789", 1234567890123456780.0_x},
        {"999999999999999999.9", 999999999999999999.0_x},
        // Leading zeros are not among the eighteen.
        {"0000000000123456789012345678", 123456789012345678.0_x},
        {"12345678901234567890E-20", 0.123456789012345678_x},
        // 123456789012345678 * 10^6; the nearest value to all the digits
        // would be 0x1.a249b1f10a06c96ap76.
        {"123456789012345678901234", 0x1.a249b1f10a06c88ep76_x},
    });
}

// Each expected value is worked out with exact arithmetic, rounding to 64
// bits after every multiplication and the final division.
TEST(ParseNumber, BuildsPowersOfTenFromRoundedConstantsLowestBitFirst) {
    expectReads({
        // Nearest; multiplying the highest bit first would give ...ba58.
        {"1E300", 0x1.7e43c8800759ba5ap996_x},
        // Nearest would be ...18c2, highest bit first ...18c6.
        {"1E4000", 0x1.a3750647fcab18c4p13287_x},
        // Nearest would be ...4982, highest bit first ...4984.
        {"1E4900", 0x1.5d24084eb26f4980p16277_x},
        // Nearest would be ...0b80.
        {"1E-4000", 0x1.387ae70c9e700b7ep-13288_x},
        // Nearest; multiplying by the reciprocal instead of dividing would
        // give ...0a0e.
        {"7E-4000", 0x1.116b8a2b0aa20a10p-13285_x},
        // Beyond 10^4096; nearest would be ...32fe.
        {"1E-4097", 0x1.0afb3adaeae432fcp-13610_x},
    });
}

// Each constant the powers are built from, read alone, is the nearest
// extended value of its power of ten.
TEST(ParseNumber, StartsFromTheNearestValuesOfItsPowersOfTen) {
    expectReads({
        {"1E7", 1e7_x},
        {"1E8", 1e8_x},
        {"1E16", 1e16_x},
        {"1E32", 1e32_x},
        {"1E64", 1e64_x},
        {"1E128", 1e128_x},
        {"1E256", 1e256_x},
        {"1E512", 1e512_x},
        {"1E1024", 1e1024_x},
        {"1E2048", 1e2048_x},
        {"1E4096", 1e4096_x},
    });
}

TEST(ParseNumber, ClampsTheDecimalExponentAtTheExtendedRange) {
    expectReads({
        // The largest power still computed, however the exponent is split.
        {"1E4931", 0x1.584784422d97f148p16380_x},
        {"0.01E4933", 0x1.584784422d97f148p16380_x},
        // One place further, the value becomes 2^127 though 1E4932 would fit.
        {"1E4932", 0x1p127_x},
        {"0.1E4933", 0x1p127_x},
        {"123E4931", 0x1p127_x},
        {"-1E5000", -0x1p127_x},
        // 10^4932 is the largest divisor; the quotient is subnormal.
        {"1E-4932", 0x0.4c248f91e526afep-16382_x},
        {"1E-4933", 0},
        // Eighteen digits need a divisor of 10^4940, beyond the range,
        // although the value itself is a normal extended number.
        {"1E-4923", 0x1.1ba7729d6dce29fp-16354_x},
        {"1.00000000000000000E-4923", 0},
    });
}

TEST(ParseNumber, HoldsTheExponentAtFourNines) {
    // More digits than an entry line holds, so that the point's place can
    // offset an exponent that was held: 9999 - 9998 leaves 10^1.
    const std::string heldAtOne = "." + std::string(9998, '0') + "1E12345";
    expectReads({
        {heldAtOne, 1},
        {"1E99999", 0x1p127_x},
        {"1E99999999999999999999", 0x1p127_x},
        {"1E-99999", 0},
        {"-1E-99999999999999999999", -0.0_x},
    });
}

struct StoredReading {
    std::string_view entry;
    ExtendedReal value;
    std::uint32_t storedBits; // 0x7F800000 where storing it overflows
};

TEST(ParseNumber, EntriesRoundToTheSinglesTheDialogueStores) {
    const StoredReading readings[] = {
        {"3.4028235E38", 0x1.fffffe54daff837ep127_x, 0x7F7FFFFF},
        {"3.4028236E38", 0x1.ffffff514a7bc3c2p127_x, 0x7F800000},
        {"3.4E38", 3.4e38_x, 0x7F7FC99E},
        {"3.5E38", 3.5e38_x, 0x7F800000},
        {"1E39", 1e39_x, 0x7F800000},
        {"1E4932", 0x1p127_x, 0x7F000000},
        {"2000", 2000, 0x44FA0000},
        {"2000.00006", 2000.00006_x, 0x44FA0000},
        {"2000.00007", 2000.00007_x, 0x44FA0001}, // 2000.0001220703125
        {"3.0000001", 3.0000001_x, 0x40400000},
        {"3.0000002", 3.0000002_x, 0x40400001}, // 3.0000002384185791015625
        {"1E-40", 1e-40_x, 0x000116C2},
        {"1E-50", 0x1.dee7a4ad4b81eef8p-167_x, 0x00000000},
        {"-1E-50", -0x1.dee7a4ad4b81eef8p-167_x, 0x80000000},
        {"-", -0.0_x, 0x80000000},
    };
    for (const StoredReading& reading : readings) {
        const ExtendedReal actual = parseNumber(reading.entry);
        EXPECT_EQ(actual, reading.value) << '"' << reading.entry << "\" read " << hex(actual)
                                         << ", expected " << hex(reading.value);
        const std::uint32_t bits = singleBits(roundedToSingle(actual));
        EXPECT_EQ(bits, reading.storedBits) << '"' << reading.entry << "\" stored as 0x" << std::hex
                                            << bits << ", expected 0x" << reading.storedBits;
    }
}

struct Length {
    std::string_view text;
    std::size_t length;
};

// The count is where a strict caller looks, so each way a number can end
// has a row, and so does each text that holds no number.
TEST(ReadLeadingNumber, CountsTheCharactersTheNumberTook) {
    const Length lengths[] = {
        {"", 0},
        {"   ", 0},
        {"abc500", 0},
        {"-", 0},
        {"+.", 0},
        {".", 0},
        {"E3", 0},
        {"- 5", 0},
        {"-&H10", 0},
        {"&", 0},
        {"&H", 0},
        {"&9", 0},
        {"&HG", 0},
        {"500", 3},
        {"  500  ", 5},
        {" \t\n7", 4},
        {"500abc", 3},
        {"2,5", 1},
        {"1 500", 1},
        {"1.5.3", 3},
        {".5", 2},
        {"5.", 2},
        {"-.5", 3},
        {"007", 3},
        {"1E3", 3},
        {"1D3", 3},
        {"1e-3x", 4},
        {"1E+3", 4},
        {"1E", 1},
        {"1E+", 1},
        {"1E-x", 1},
        {"1EE3", 1},
        {"0E5", 3},
        {"-0.000E5", 8},
        {"1E99999", 7},
        {"12!", 2},
        {"&H10", 4},
        {"&h1fz", 4},
        {"&17", 3},
        {"&18", 2},
        {"&B102", 4},
        {" &O17 ", 5},
        {"&H10000", 7},
        {"&HFFFFF", 7},
        {"&H10000000000000001", 19},
        {"1234567890123456789012", 22},
        {std::string_view("\0"
                          "5",
                          2),
         0},
    };
    for (const Length& row : lengths)
        EXPECT_EQ(readLeadingNumber(row.text).length, row.length) << '"' << row.text << '"';
}

// What the command line reads: the decimal form from the first character.
TEST(ReadDecimalNumber, TakesNeitherBlanksNorBasedIntegers) {
    const Length lengths[] = {
        {" 5", 0}, {"\t5", 0},   {"&H1F4", 0}, {"&17", 0},
        {"5", 1},  {"-5E2 ", 4}, {"5E", 1},    {"5 ", 1},
    };
    for (const Length& row : lengths)
        EXPECT_EQ(readDecimalNumber(row.text).length, row.length) << '"' << row.text << '"';
    // With no number read, a sign still gives its zero.
    const NumberRead sign = readDecimalNumber("-");
    EXPECT_EQ(sign.value, 0);
    EXPECT_TRUE(sign.value.bits().negative());
    EXPECT_EQ(readDecimalNumber("-5E2").value, -500);
}

struct Written {
    std::string text;
    bool negative;
    std::uint64_t leading;
    int leadingDigits;
    bool restZero;
    std::int64_t exponent;
};

// What an exact reader (a frame length, a sign) takes from the number: the
// digits without the 0s around them, whether any digit past the kept ones
// counts, and the place of the point, all as written, however the value
// rounds or saturates.
TEST(ReadDecimalNumber, HandsOutTheNumberAsWritten) {
    constexpr std::int64_t limit = WrittenDecimal::exponentLimit;
    const Written rows[] = {
        {"0", false, 0, 0, true, 0},
        {"-0.000E5", true, 0, 0, true, 0},
        {"-", true, 0, 0, true, 0},
        {"&H10", false, 0, 0, true, 0},
        {"007", false, 7, 1, true, 1},
        {"1000", false, 1, 1, true, 4},
        {"0.00125", false, 125, 3, true, -2},
        {"-12.50", true, 125, 3, true, 2},
        {"+.5", false, 5, 1, true, 0},
        {"5.", false, 5, 1, true, 1},
        {"1.5E3", false, 15, 2, true, 4},
        {"1.5d-3", false, 15, 2, true, -2},
        {"2e+2", false, 2, 1, true, 3},
        {"1E", false, 1, 1, true, 1},
        {"123456789012345678", false, 123456789012345678, 18, true, 18},
        {"1234567890123456789", false, 123456789012345678, 18, false, 19},
        {"12345678901234567800000", false, 123456789012345678, 18, true, 23},
        {"100000000000000000000000000001", false, 1, 1, false, 30},
        {"0.000000000000000000001000000000000000000000", false, 1, 1, true, -20},
        {"1E99999", false, 1, 1, true, 100000},
        {"-1D-99999", true, 1, 1, true, -99998},
        {"1E99999999999999999999999", false, 1, 1, true, limit},
        {"1E-99999999999999999999999", false, 1, 1, true, 1 - limit},
        // 5 x 10^-20001 x 10^20001: the value is worked from an exponent
        // held at 9999 and so is zero, yet the number written is 5.
        {"0." + std::string(20000, '0') + "5E20001", false, 5, 1, true, 1},
        {std::string(30000, '9') + "E-99999999999999999999", false, 999999999999999999, 18, false,
         30000 - limit},
    };
    for (const Written& row : rows) {
        const WrittenDecimal written = readDecimalNumber(row.text).written;
        const std::string shown = row.text.size() > 40 ? row.text.substr(0, 40) + "..." : row.text;
        EXPECT_EQ(written.negative, row.negative) << shown;
        EXPECT_EQ(written.leading, row.leading) << shown;
        EXPECT_EQ(written.leadingDigits, row.leadingDigits) << shown;
        EXPECT_EQ(written.restZero, row.restZero) << shown;
        EXPECT_EQ(written.exponent, row.exponent) << shown;
    }
    EXPECT_EQ(readDecimalNumber("0." + std::string(20000, '0') + "5E20001").value, 0);
}

// The sign a command weighs: zero of either sign is neither, however small
// a number's value reads.
TEST(ReadDecimalNumber, GivesTheSignOfTheNumberWritten) {
    const std::pair<std::string_view, int> rows[] = {
        {"5", 1}, {"-5", -1}, {"+0.0", 0}, {"-0", 0}, {"-", 0}, {"-1E-99999", -1}, {"1E-99999", 1},
    };
    for (const auto& [text, sign] : rows)
        EXPECT_EQ(readDecimalNumber(text).written.sign(), sign) << text;
}

// Whole units of 10^-digits: a frame in picoseconds of a millisecond, a
// crystal in hertz of a megahertz.
TEST(ReadDecimalNumber, GivesTheWholeUnitsAndWhetherAFractionWasDropped) {
    struct Row {
        std::string_view text;
        int unitDigits;
        std::int64_t units;
        bool fraction;
    };
    const Row rows[] = {
        {"10", 9, 10'000'000'000, false},
        {"0.01", 9, 10'000'000, false},
        {"1.0000000001", 9, 1'000'000'000, true},
        {"1.0000000010", 9, 1'000'000'001, false},
        {"11.0592", 6, 11'059'200, false},
        {"7.159090", 6, 7'159'090, false},
        {"7.1590901", 6, 7'159'090, true},
        {"25E-1", 0, 2, true},
        {"123456789012345678.0000000000000000001", 0, 123'456'789'012'345'678, true},
        {"-3", 0, 3, false},
    };
    for (const Row& row : rows) {
        const WrittenDecimal::Whole whole =
            readDecimalNumber(row.text).written.wholeUnits(row.unitDigits);
        EXPECT_EQ(whole.units, row.units) << row.text;
        EXPECT_EQ(whole.fraction, row.fraction) << row.text;
    }
}

} // namespace
