// The integer formatter against the printf-based reference on every finite
// non-negative single and on millions of random and adversarial 80-bit
// values, side by side in threads. A benchmark-style run (scripts/bench.sh
// --proof, or this program alone), not a test: it takes minutes.
//
//   kmitocet_format_proof [--threads N] [--no-singles] [--seed S] [--scale F]
//
// Prints each kind of value with its count, mismatches and time, the values
// that came closest to the rounding decision (those that needed the exact
// comparison among them), and exits 1 on any mismatch.

#include "console/decimal_scaling.h"
#include "console/number_format.h"
#include "printf_number_format.h"
#include "support/extended_values.h"
#include "support/random_extended.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Hard {
    std::uint64_t distance; // of the fraction from 1/2, in units of 2^-64
    long double value;
};

struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t exactPath = 0;
    std::vector<Hard> hardest; // the closest few
};

constexpr std::size_t hardestKept = 24;

std::mutex reportLock;

std::string hex(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%La", value);
    return text;
}

// How close the value came to its rounding decision: the distance of the
// scaled fraction from 1/2 where the eighteen digits end in 49999999999,
// the only place the decision can be in doubt.
bool critical(long double magnitude, std::uint64_t& distance) {
    using namespace decimal_scaling;
    const BinaryValue value = decompose(fromHostLongDouble(magnitude));
    int exponent = decimalExponentBound(value.exponent + 63);
    Scaled s = scale(value, 17 - exponent);
    if (s.whole < 100000000000000000u)
        s = scale(value, 17 - --exponent);
    if (s.whole % 100000000000u != 49999999999u)
        return false;
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    distance = s.fraction >= half ? s.fraction - half : half - s.fraction;
    return true;
}

void keep(std::vector<Hard>& hardest, Hard hard) {
    if (hardest.size() == hardestKept && hard.distance >= hardest.back().distance)
        return;
    hardest.push_back(hard);
    std::sort(hardest.begin(), hardest.end(),
              [](const Hard& a, const Hard& b) { return a.distance < b.distance; });
    if (hardest.size() > hardestKept)
        hardest.pop_back();
}

// A single is also formatted from its own bits; that must be the same text.
void checkSingle(float value, Tally& tally) {
    char chars[NumberText::capacity];
    const std::string_view text(
        chars,
        static_cast<std::size_t>(formatNumberInto(chars, fromHostLongDouble(value)) - chars));
    if (text != formatNumberText(fromHostLongDouble(value)).view() && ++tally.mismatches <= 10) {
        std::lock_guard<std::mutex> lock(reportLock);
        std::printf("MISMATCH single %s: \"%.*s\" from its bits\n", hex(value).c_str(),
                    static_cast<int>(text.size()), text.data());
    }
}

void check(long double value, Tally& tally) {
    ++tally.checked;
    const std::string expected = printf_reference::formatNumber(value);
    const NumberText text = formatNumberText(fromHostLongDouble(value));
    if (text.view() != expected) {
        if (++tally.mismatches <= 10) {
            std::lock_guard<std::mutex> lock(reportLock);
            std::printf("MISMATCH %s: \"%.*s\", printf \"%s\"\n", hex(value).c_str(),
                        static_cast<int>(text.view().size()), text.view().data(), expected.c_str());
        }
    }
    std::uint64_t distance = 0;
    if (value > 0 && critical(value, distance)) {
        if (distance <= decimal_scaling::fractionErrorBound)
            ++tally.exactPath;
        // Exact ties are a kind of their own, below; these are the ones
        // that only come near.
        if (distance != 0)
            keep(tally.hardest, {distance, value});
    }
}

// Runs `count` items, item i checked by `each(i, tally)`, over the threads.
Tally runParallel(std::uint64_t count, int threads,
                  const std::function<void(std::uint64_t, Tally&)>& each) {
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::atomic<std::uint64_t> next{0};
    constexpr std::uint64_t chunk = 1 << 16;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            Tally& tally = tallies[static_cast<std::size_t>(t)];
            for (;;) {
                const std::uint64_t from = next.fetch_add(chunk);
                if (from >= count)
                    return;
                const std::uint64_t to = std::min(count, from + chunk);
                for (std::uint64_t i = from; i < to; ++i)
                    each(i, tally);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    Tally total;
    for (const Tally& t : tallies) {
        total.checked += t.checked;
        total.mismatches += t.mismatches;
        total.exactPath += t.exactPath;
        for (const Hard& h : t.hardest)
            keep(total.hardest, h);
    }
    return total;
}

Tally grand;

void report(const char* what, const Tally& tally, Clock::duration took) {
    std::printf("%-44s %12llu values %6llu mismatches %8llu exact %9.1f s\n", what,
                static_cast<unsigned long long>(tally.checked),
                static_cast<unsigned long long>(tally.mismatches),
                static_cast<unsigned long long>(tally.exactPath),
                std::chrono::duration<double>(took).count());
    std::fflush(stdout);
}

void phase(const char* what, std::uint64_t count, int threads,
           const std::function<void(std::uint64_t, Tally&)>& each) {
    const Clock::time_point start = Clock::now();
    const Tally tally = runParallel(count, threads, each);
    report(what, tally, Clock::now() - start);
    grand.checked += tally.checked;
    grand.mismatches += tally.mismatches;
    grand.exactPath += tally.exactPath;
    for (const Hard& h : tally.hardest)
        keep(grand.hardest, h);
}

long double fromBits(std::uint64_t significand, unsigned biasedExponent) {
    return hostLongDouble(ExtendedBits{significand, static_cast<std::uint16_t>(biasedExponent)});
}

// The value and its neighbours up to `ulps` away on either side.
void withNeighbours(long double value, int ulps, Tally& tally) {
    check(value, tally);
    long double up = value;
    long double down = value;
    for (int i = 0; i < ulps; ++i) {
        up = std::nextafter(up, __builtin_infl());
        down = std::nextafter(down, 0.0L);
        if (std::isfinite(up))
            check(up, tally);
        if (down > 0)
            check(down, tally);
    }
}

long double decimal(const char* text) {
    return std::strtold(text, nullptr);
}

// A random decimal exponent for which the 80-bit format holds the value.
int randomDecimalExponent(std::mt19937_64& random) {
    return static_cast<int>(random() % (4932 + 4950)) - 4950;
}

} // namespace

int main(int argc, char** argv) {
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool singles = true;
    std::uint64_t seed = 1;
    double scale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--threads" && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (option == "--no-singles")
            singles = false;
        else if (option == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (option == "--scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--threads N] [--no-singles] [--seed S] [--scale F]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto scaled = [&](std::uint64_t count) {
        return static_cast<std::uint64_t>(static_cast<double>(count) * scale);
    };
    std::printf("%d threads, seed %llu\n", threads, static_cast<unsigned long long>(seed));
    const Clock::time_point start = Clock::now();

    if (singles)
        phase("every finite non-negative single", 0x7F800000u, threads,
              [](std::uint64_t bits, Tally& tally) {
                  float single;
                  const auto b = static_cast<std::uint32_t>(bits);
                  std::memcpy(&single, &b, sizeof single);
                  check(single, tally);
                  checkSingle(single, tally);
              });

    // Each item draws from its own generator, so the values do not depend
    // on how the items fall to the threads.
    const auto generator = [seed](std::uint64_t item, std::uint64_t kind) {
        return std::mt19937_64(seed * 0x9E3779B97F4A7C15u ^ (kind << 56) ^ item);
    };

    phase("random 80-bit patterns", scaled(2000000), threads, [&](std::uint64_t i, Tally& tally) {
        std::mt19937_64 random = generator(i, 1);
        const ExtendedBits bits = randomFiniteBits(random);
        if (bits.significand != 0)
            check(hostLongDouble(bits), tally);
    });

    // The integers 10a + 5 with a = D * 10^11 + 49999999999: exact ties of
    // the eighteenth digit where it decides the eighth, and 1 either side.
    phase("every exact tie that decides the 8th digit", 9000000, threads,
          [](std::uint64_t i, Tally& tally) {
              const std::uint64_t a = (1000000 + i) * 100000000000u + 49999999999u;
              const std::uint64_t x = 10 * a + 5;
              for (const std::uint64_t v : {x - 1, x, x + 1})
                  check(static_cast<long double>(v), tally);
          });

    phase("near 8th-digit ties, any exponent (+-2 ulps)", scaled(1000000), threads,
          [&](std::uint64_t i, Tally& tally) {
              std::mt19937_64 random = generator(i, 2);
              char text[64];
              const auto digits = static_cast<unsigned>(1000000 + random() % 9000000);
              const bool atEighteen = (random() & 1) != 0;
              std::snprintf(text, sizeof text, "%u.%06u%se%d", digits / 1000000, digits % 1000000,
                            atEighteen ? "499999999995" : "5", randomDecimalExponent(random));
              const long double v = decimal(text);
              if (std::isfinite(v) && v > 0)
                  withNeighbours(v, 2, tally);
          });

    phase("near 18th-digit ties, any exponent (+-1 ulp)", scaled(1000000), threads,
          [&](std::uint64_t i, Tally& tally) {
              std::mt19937_64 random = generator(i, 3);
              char text[64];
              const std::uint64_t digits = 100000000000000000u + random() % 900000000000000000u;
              std::snprintf(text, sizeof text, "%llu5e%d", static_cast<unsigned long long>(digits),
                            randomDecimalExponent(random) - 18);
              const long double v = decimal(text);
              if (std::isfinite(v) && v > 0)
                  withNeighbours(v, 1, tally);
          });

    // Powers of ten and the carries just below them: 9.9999995 * 10^n
    // rounds to 10^(n+1) and 9.99999949999999999 * 10^n does not.
    phase("powers of ten and carries (+-3 ulps)", 4932 + 4951 + 1, threads,
          [](std::uint64_t i, Tally& tally) {
              const int n = static_cast<int>(i) - 4951;
              char text[64];
              for (const char* form :
                   {"1e%d", "9.9999995e%d", "9.99999949999999999e%d", "9.999999999999999995e%d"}) {
                  std::snprintf(text, sizeof text, form, n);
                  const long double v = decimal(text);
                  if (std::isfinite(v) && v > 0)
                      withNeighbours(v, 3, tally);
              }
          });

    phase("exponent extremes and subnormals", scaled(500000), threads,
          [&](std::uint64_t i, Tally& tally) {
              std::mt19937_64 random = generator(i, 4);
              static constexpr unsigned extremes[] = {0, 0, 0, 1, 2, 32764, 32765, 32766};
              const unsigned biased = extremes[random() % 8];
              const std::uint64_t significand = randomSignificand(random, biased);
              if (significand != 0)
                  check(fromBits(significand, biased), tally);
              // Few significant bits: values with short expansions.
              const std::uint64_t shortOne = (random() | 1) >> (random() % 64);
              if (shortOne != 0)
                  check(fromBits(shortOne << __builtin_clzll(shortOne), biased == 0 ? 1 : biased),
                        tally);
          });

    report("all", grand, Clock::now() - start);
    std::printf("closest to the rounding decision without a tie (distance from 1/2 in "
                "2^-64):\n");
    for (const Hard& h : grand.hardest)
        std::printf("  %-32s %20llu  \"%s\"\n", hex(h.value).c_str(),
                    static_cast<unsigned long long>(h.distance),
                    printf_reference::formatNumber(h.value).c_str());
    std::printf(grand.mismatches == 0 ? "EQUAL on every value\n" : "MISMATCHES\n");
    return grand.mismatches == 0 ? 0 : 1;
}
