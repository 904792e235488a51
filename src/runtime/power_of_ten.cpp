#include "runtime/power_of_ten.h"

#include "runtime/real_arithmetic.h"

ExtendedReal extendedPowerOfTen(int exponent) {
    static const ExtendedReal exactPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // Nearest extended values of 10^(8 * 2^i), as the fields of the 80-bit
    // format, so that every host starts from the same constants.
    static const ExtendedReal binaryPowers[] = {
        ExtendedReal::fromBits({0xBEBC200000000000u, 0x4019}), // 10^8
        ExtendedReal::fromBits({0x8E1BC9BF04000000u, 0x4034}), // 10^16
        ExtendedReal::fromBits({0x9DC5ADA82B70B59Eu, 0x4069}), // 10^32
        ExtendedReal::fromBits({0xC2781F49FFCFA6D5u, 0x40D3}), // 10^64
        ExtendedReal::fromBits({0x93BA47C980E98CE0u, 0x41A8}), // 10^128
        ExtendedReal::fromBits({0xAA7EEBFB9DF9DE8Eu, 0x4351}), // 10^256
        ExtendedReal::fromBits({0xE319A0AEA60E91C7u, 0x46A3}), // 10^512
        ExtendedReal::fromBits({0xC976758681750C17u, 0x4D48}), // 10^1024
        ExtendedReal::fromBits({0x9E8B3B5DC53D5DE5u, 0x5A92}), // 10^2048
        ExtendedReal::fromBits({0xC46052028A20979Bu, 0x7525}), // 10^4096
    };
    // The exponent stays below 8192, so 10^4096, the last factor taken, is
    // the highest the table needs.
    ExtendedReal power = exactPowers[exponent % 8];
    for (int i = 0, bits = exponent / 8; bits != 0; ++i, bits >>= 1)
        if (bits & 1)
            power = multiply(power, binaryPowers[i]);
    return power;
}
