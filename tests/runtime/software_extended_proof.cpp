// The software extended arithmetic against the x87 unit's on tens of
// millions of random operands drawn where the rounding is hard, and the time
// each takes. A benchmark-style run (scripts/bench_arithmetic.sh), not a
// test. Both are timed on the same operands, chunk by chunk in turn, so that
// their ratio holds on a shared machine.
//
//   kmitocet_arithmetic_proof [--count N] [--seed S]
//
// Prints for each operation the operands checked, the differences from the
// unit (which must be none), the nanoseconds per operation of each and
// their ratio; exits 1 on any difference.

#include "runtime/software_extended.h"

#include "runtime/extended_operands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if !KMITOCET_HOST_HAS_80_BIT
// The status 2 is shared with the usage errors and differs from the 1 of a found difference, so a
// calling script can tell that nothing was compared.
int main() {
    std::fprintf(stderr, "long double is not the x87 80-bit format here: nothing to compare\n");
    return 2;
}
#else

namespace {

using Clock = std::chrono::steady_clock;
using extended_operands::Operation;
using extended_operands::text;

// Operands and results are buffered in this number, so the clock is read around 65536 operations
// at a time and its own cost hardly counts in the time of one.
constexpr std::size_t chunk = 1 << 16;

struct Tally {
    std::uint64_t checked = 0;
    // Counts each difference, including those past the tenth, which are no longer printed.
    std::uint64_t differences = 0;
    double softwareSeconds = 0;
    double nativeSeconds = 0;
};

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* name, const Tally& tally) {
    // The count is a divisor here, so it must not be zero; main refuses a count of 0. For example,
    // 0.5 seconds over 10000000 operands come out as 50 ns.
    const double software = tally.softwareSeconds * 1e9 / static_cast<double>(tally.checked);
    const double native = tally.nativeSeconds * 1e9 / static_cast<double>(tally.checked);
    // The last column is the sum of the two timed loops; drawing, converting and comparing the
    // operands are not in it.
    std::printf("%-10s %10llu %11llu %9.2f %9.2f %8.1f %8.2f\n", name,
                static_cast<unsigned long long>(tally.checked),
                static_cast<unsigned long long>(tally.differences), software, native,
                software / native, tally.softwareSeconds + tally.nativeSeconds);
    // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

// The callables are template parameters so that the compiler can inline the lambdas for the unit
// and the loop times the instruction rather than a call through a pointer.
template <typename Software, typename Native>
Tally operation(extended_operands::Source& source, Operation which, std::uint64_t count,
                Software software, Native native) {
    std::vector<ExtendedBits> left(chunk), right(chunk), softwareResult(chunk);
    std::vector<long double> nativeLeft(chunk), nativeRight(chunk), nativeResult(chunk);
    Tally tally;
    while (tally.checked < count) {
        // The last chunk is cut to what is left, so exactly count operands are checked: 100000 are
        // done as 65536 and 34464.
        const std::size_t size =
            static_cast<std::size_t>(count - tally.checked < chunk ? count - tally.checked : chunk);
        for (std::size_t i = 0; i < size; ++i) {
            source.pair(which, left[i], right[i]);
            // The unit's operands are made from the same bits ahead of the timed loops, so that
            // the conversion is not charged to either side.
            nativeLeft[i] = extended_operands::native(left[i]);
            nativeRight[i] = extended_operands::native(right[i]);
        }
        Clock::time_point start = Clock::now();
        // The results are stored and compared further down, which keeps the compiler from dropping
        // the timed work as unused.
        for (std::size_t i = 0; i < size; ++i)
            softwareResult[i] = software(left[i], right[i]);
        tally.softwareSeconds += seconds(start);
        start = Clock::now();
        for (std::size_t i = 0; i < size; ++i)
            nativeResult[i] = native(nativeLeft[i], nativeRight[i]);
        tally.nativeSeconds += seconds(start);
        for (std::size_t i = 0; i < size; ++i) {
            // Compared as bits, because == on long double takes +0 and -0 as equal and a NaN as
            // different even from itself.
            const ExtendedBits expected = extended_operands::bitsOf(nativeResult[i]);
            // The counter is raised only when the bits differ, since && evaluates its right side
            // last; the first ten differences are printed and the rest are just counted.
            if (softwareResult[i] != expected && ++tally.differences <= 10)
                std::printf("difference: %s, %s: %s, the unit %s\n", text(left[i]).c_str(),
                            text(right[i]).c_str(), text(softwareResult[i]).c_str(),
                            text(expected).c_str());
        }
        tally.checked += size;
    }
    return tally;
}

// Values around the single's range, its subnormals and beyond both ends.
Tally conversions(extended_operands::Source& source, std::uint64_t count) {
    std::vector<ExtendedBits> values(chunk);
    std::vector<long double> nativeValues(chunk);
    std::vector<std::uint32_t> softwareResult(chunk);
    std::vector<float> nativeResult(chunk);
    Tally tally;
    while (tally.checked < count) {
        const std::size_t size =
            static_cast<std::size_t>(count - tally.checked < chunk ? count - tally.checked : chunk);
        for (std::size_t i = 0; i < size; ++i) {
            // Draws of 0 to 299 give exponents of -170 to 129. Single values lie between 2^-149
            // and just under 2^128, so both ends are passed.
            const int exponent = static_cast<int>(source.below(300)) - 170;
            // One value in 64, the first of each chunk included, comes from the general operand
            // source instead of the range above.
            values[i] = i % 64 == 0
                            ? source.operand()
                            : source.scaled(source.below(2) != 0, exponent, source.significand());
            nativeValues[i] = extended_operands::native(values[i]);
        }
        Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < size; ++i)
            softwareResult[i] = software_extended::roundToSingle(values[i]);
        tally.softwareSeconds += seconds(start);
        start = Clock::now();
        for (std::size_t i = 0; i < size; ++i)
            nativeResult[i] = static_cast<float>(nativeValues[i]);
        tally.nativeSeconds += seconds(start);
        for (std::size_t i = 0; i < size; ++i) {
            // The floats too are compared by their bits, so the sign of a zero and the payload of
            // a NaN count.
            const std::uint32_t expected = extended_operands::bitsOf(nativeResult[i]);
            if (softwareResult[i] != expected && ++tally.differences <= 10)
                std::printf("difference: %s to single: 0x%08X, the unit 0x%08X\n",
                            text(values[i]).c_str(), softwareResult[i], expected);
        }
        tally.checked += size;
    }
    return tally;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t count = 10000000;
    std::uint64_t seed = 0x6B6D69746F636574;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without a value, fails the i + 1 < argc test and ends in the usage
        // message.
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            // Base 0 takes decimal, 0x and leading-zero octal forms, so the seed can be given back
            // just as it is printed. Text that is no number gives 0, which is refused below for
            // the count.
            count = std::strtoull(argv[++i], nullptr, 0);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 0);
        } else {
            std::fprintf(stderr, "usage: kmitocet_arithmetic_proof [--count N] [--seed S]\n");
            return 2;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "--count must be positive\n");
        return 2;
    }
    std::printf("seed 0x%llX, %llu operands each\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(count));
    std::printf("%-10s %10s %11s %9s %9s %8s %8s\n", "operation", "operands", "differences",
                "software", "unit", "ratio", "seconds");
    std::printf("%-10s %10s %11s %9s %9s %8s %8s\n", "", "", "", "ns/op", "ns/op", "", "");
    // One source serves all the runs in turn, so the operands of a run depend on the seed, the
    // count and the runs before it. Changing the order of the runs changes what each one draws.
    extended_operands::Source source(seed);
    std::uint64_t differences = 0;
    // The tally is an argument, so the measuring is finished before this is entered; it prints the
    // row and adds to the total that decides the exit status.
    const auto run = [&](const char* name, const Tally& tally) {
        report(name, tally);
        differences += tally.differences;
    };
    run("add", operation(source, Operation::Add, count, software_extended::add,
                         [](long double a, long double b) { return a + b; }));
    run("subtract", operation(source, Operation::Subtract, count, software_extended::subtract,
                              [](long double a, long double b) { return a - b; }));
    run("multiply", operation(source, Operation::Multiply, count, software_extended::multiply,
                              [](long double a, long double b) { return a * b; }));
    run("divide", operation(source, Operation::Divide, count, software_extended::divide,
                            [](long double a, long double b) { return a / b; }));
    run("to single", conversions(source, count));
    std::printf("%s\n", differences == 0 ? "no differences" : "DIFFERENCES FOUND");
    return differences == 0 ? 0 : 1;
}

#endif
