// Any entry line, read as a number and stored as a single the way the
// dialogue stores what it reads.

#include "console/number_reader.h"
#include "fuzz_check.h"
#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"
#include "support/extended_values.h"
#include "support/single_bits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// What the entry says, scanned without the reader: the sign, whether a
// significant digit is there, and the decimal exponent d of 0.d1d2... x 10^d
// with the written exponent held at four nines; and for the number as
// written, the digits from the first that is not 0 and d with the written
// exponent held only at the reader's limit.
struct Scanned {
    bool based = false;
    bool negative = false;
    bool significant = false;
    long long decimalExponent = 0;
    std::string digits;
    long long writtenExponent = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

Scanned scan(std::string_view entry) {
    Scanned s;
    std::size_t i = 0;
    while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t' || entry[i] == '\n'))
        ++i;
    if (i < entry.size() && entry[i] == '&') {
        s.based = true;
        return s;
    }
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-'))
        s.negative = entry[i++] == '-';
    bool point = false;
    long long beforePoint = 0;
    long long zerosAfterPoint = 0;
    for (; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '.' && !point) {
            point = true;
        } else if (!isDigit(c)) {
            break;
        } else if (!s.significant && c == '0') {
            zerosAfterPoint += point ? 1 : 0;
        } else {
            s.significant = true;
            beforePoint += point ? 0 : 1;
            s.digits += c;
        }
    }
    if (!s.significant)
        return s;
    s.decimalExponent = beforePoint > 0 ? beforePoint : -zerosAfterPoint;
    if (i < entry.size() && std::string_view("EeDd").find(entry[i]) != std::string_view::npos) {
        ++i;
        bool negativeExponent = false;
        if (i < entry.size() && (entry[i] == '+' || entry[i] == '-'))
            negativeExponent = entry[i++] == '-';
        long long held = 0;
        long long heldAtLimit = 0;
        for (; i < entry.size() && isDigit(entry[i]); ++i) {
            held = std::min(held * 10 + (entry[i] - '0'), 9999LL);
            heldAtLimit = std::min<long long>(heldAtLimit * 10 + (entry[i] - '0'),
                                              WrittenDecimal::exponentLimit);
        }
        s.writtenExponent = s.decimalExponent + (negativeExponent ? -heldAtLimit : heldAtLimit);
        s.decimalExponent += negativeExponent ? -held : held;
    } else {
        s.writtenExponent = s.decimalExponent;
    }
    return s;
}

void checkReading(std::string_view entry, ExtendedReal read) {
    const long double value = hostLongDouble(read);
    const Scanned s = scan(entry);
    if (s.based) {
        require(value == std::trunc(value) && value >= -32768 && value <= 32767,
                "a based entry reads as a 16-bit integer");
        require(!(value == 0 && std::signbit(value)), "a based entry has no negative zero");
        return;
    }
    require(std::signbit(value) == s.negative, "the value has the sign of the entry");
    const long double magnitude = std::fabs(value);
    if (!s.significant) {
        require(value == 0, "an entry without a significant digit reads as zero");
        return;
    }
    const long long d = s.decimalExponent;
    require((magnitude == 0x1p127L) == (d > 4932),
            "exactly the entries from 10^4932 up read as 2^127");
    if (d < -4932)
        require(value == 0, "an entry below 10^-4933 reads as zero");
    // Eighteen kept digits still divide by at most 10^4932 here, and powers
    // of ten built from rounded constants are off by far less than 1e-15.
    if (d >= -4914 && d <= 4932) {
        const long double lower = std::pow(10.0L, static_cast<long double>(d - 1));
        const long double upper = std::pow(10.0L, static_cast<long double>(d));
        require(magnitude >= lower * (1 - 1e-15L) && magnitude <= upper * (1 + 1e-15L),
                "the value lies between 10^(d-1) and 10^d");
    }
}

// The count: the number is the first `length` characters, which read
// alone give the same length and the same value, so that a caller who
// asks for the whole text to be a number can trust the comparison.
void checkLength(std::string_view entry, ExtendedReal value) {
    const NumberRead read = readLeadingNumber(entry);
    require(read.length <= entry.size(), "the count stays within the entry");
    require(read.value.bits() == value.bits(), "the count comes with the value parseNumber gives");
    const NumberRead alone = readLeadingNumber(entry.substr(0, read.length));
    require(alone.length == read.length, "the counted characters read alone are all taken");
    if (read.length > 0)
        require(alone.value.bits() == value.bits(), "the counted characters hold the whole value");
    const bool decimalFromTheStart =
        !entry.empty() && std::string_view(" \t\n&").find(entry.front()) == std::string_view::npos;
    if (decimalFromTheStart) {
        const NumberRead decimal = readDecimalNumber(entry);
        require(decimal.length == read.length && decimal.value.bits() == value.bits(),
                "a decimal number from the first character reads alike either way");
    }
}

// The number as written, against the scan: the kept digits without their
// closing 0s, whether a digit past them is not 0, the sign and the point.
void checkWritten(std::string_view entry) {
    const Scanned s = scan(entry);
    if (s.based || entry.empty() ||
        std::string_view(" \t\n").find(entry.front()) != std::string_view::npos)
        return;
    const WrittenDecimal written = readDecimalNumber(entry).written;
    require(written.negative == s.negative, "the written sign is the entry's");
    if (!s.significant) {
        require(written.leading == 0 && written.leadingDigits == 0 && written.restZero &&
                    written.exponent == 0 && written.sign() == 0,
                "a number without a significant digit is written as zero");
        return;
    }
    const std::size_t keptCount =
        std::min(s.digits.size(), static_cast<std::size_t>(WrittenDecimal::keptDigits));
    std::string kept = s.digits.substr(0, keptCount);
    while (kept.back() == '0')
        kept.pop_back();
    require(written.leadingDigits == static_cast<int>(kept.size()) &&
                written.leading == std::stoull(kept),
            "the kept digits are the first ones, without the 0s that end them");
    require(written.restZero == (s.digits.find_first_not_of('0', keptCount) == std::string::npos),
            "the rest is zero exactly when no digit past the kept ones is");
    require(written.exponent == std::clamp<long long>(s.writtenExponent,
                                                      -WrittenDecimal::exponentLimit,
                                                      WrittenDecimal::exponentLimit),
            "the written exponent places the point");
    require(written.sign() == (s.negative ? -1 : 1), "a significant digit gives the sign");
}

// The single nearest to the value, ties to even, subnormals kept, worked out
// on the bits with integers alone; nothing where it rounds past the largest
// single.
std::optional<std::uint32_t> nearestSingleBits(long double value) {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &value, sizeof raw);
    std::uint64_t significand;
    std::memcpy(&significand, raw, sizeof significand);
    const int signAndExponent = raw[8] | raw[9] << 8;
    const std::uint32_t sign = (signAndExponent & 0x8000) != 0 ? 0x80000000u : 0;
    const int biased = signAndExponent & 0x7FFF;
    if (significand == 0)
        return sign;
    // value = significand * 2^scale, its leading bit worth 2^(scale + top).
    const int scale = std::max(biased, 1) - 16383 - 63;
    const int top = 63 - __builtin_clzll(significand);
    const int quantum = std::max(scale + top - 23, -149);
    const int shift = quantum - scale;
    require(shift > 0, "a single never holds all 64 bits");
    std::uint64_t kept = 0;
    bool up = false;
    if (shift < 64) {
        kept = significand >> shift;
        const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        up = rest > half || (rest == half && (kept & 1) != 0);
    } else if (shift == 64) {
        up = significand > (std::uint64_t{1} << 63); // a tie goes to the even zero
    }
    kept += up ? 1 : 0;
    int exponent = quantum;
    if (kept == (std::uint64_t{1} << 24)) {
        kept >>= 1;
        ++exponent;
    }
    if (kept < (std::uint64_t{1} << 23))
        return sign | static_cast<std::uint32_t>(kept); // subnormal, or zero
    const int biasedSingle = exponent + 150;
    if (biasedSingle >= 255)
        return std::nullopt;
    return sign | static_cast<std::uint32_t>(biasedSingle) << 23 |
           static_cast<std::uint32_t>(kept - (std::uint64_t{1} << 23));
}

void checkStored(ExtendedReal value) {
    const std::optional<std::uint32_t> expected = nearestSingleBits(hostLongDouble(value));
    require(!expected == (std::fabs(hostLongDouble(value)) >= 0x1p128L - 0x1p103L),
            "the overflow threshold is 2^128 - 2^103");
    // A NaN that no rounding can give, to see the field left alone.
    constexpr std::uint32_t untouched = 0x7FC5A5A5;
    SingleReal field = singleFromBits(untouched);
    clearPendingFault();
    storeSingle(field, value);
    if (expected) {
        require(pendingFault() == RunError::None, "a value that fits stores without a fault");
        require(singleBits(field) == *expected, "the stored single is the nearest, ties to even");
    } else {
        require(pendingFault() == RunError::Overflow, "a value past the singles is error 6");
        require(singleBits(field) == untouched, "an overflowing store leaves the field");
    }
    clearPendingFault();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly as long as the entry, so reading one byte past it is caught.
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    const std::string_view entry(copy.get(), size);

    const ExtendedReal value = parseNumber(entry);
    require(isFinite(value), "an entry reads as a finite value");
    checkReading(entry, value);
    checkLength(entry, value);
    checkWritten(entry);
    checkStored(value);
    return 0;
}
