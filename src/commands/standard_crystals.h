#pragma once

#include <array>
#include <string_view>

// A crystal one can buy: its frequency as a designer writes it, which is
// read as the dialogue reads an entry, and the same frequency exactly, for
// the UART's divisions, which a single's rounding would put off by a hair.
struct StandardCrystal {
    std::string_view megahertz;
    long hertz;
};

inline constexpr std::array<StandardCrystal, 27> standardCrystals{{
    {"1.8432", 1843200},   {"2", 2000000},        {"2.4576", 2457600},   {"3.579545", 3579545},
    {"3.6864", 3686400},   {"4", 4000000},        {"4.194304", 4194304}, {"4.433619", 4433619},
    {"4.9152", 4915200},   {"5", 5000000},        {"6", 6000000},        {"6.144", 6144000},
    {"7.3728", 7372800},   {"8", 8000000},        {"9.8304", 9830400},   {"10", 10000000},
    {"11.0592", 11059200}, {"12", 12000000},      {"12.288", 12288000},  {"14.31818", 14318180},
    {"14.7456", 14745600}, {"16", 16000000},      {"18.432", 18432000},  {"19.6608", 19660800},
    {"20", 20000000},      {"22.1184", 22118400}, {"24", 24000000},
}};
