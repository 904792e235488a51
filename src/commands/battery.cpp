#include "commands/battery.h"

#include "commands/figures.h"
#include "runtime/real_arithmetic.h"

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// An exact fraction, in GMP's canonical form.
class Fraction {
public:
    Fraction() { mpq_init(value_); }
    ~Fraction() { mpq_clear(value_); }
    Fraction(const Fraction&) = delete;
    Fraction& operator=(const Fraction&) = delete;

    mpq_ptr get() { return value_; }
    mpq_srcptr get() const { return value_; }

private:
    mpq_t value_;
};

// 10^exponent, or 2^exponent, times the numerator or the denominator as the
// exponent's sign says.
void scaleByPower(mpq_ptr value, unsigned long base, long exponent) {
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, base, static_cast<unsigned long>(std::labs(exponent)));
    if (exponent >= 0)
        mpz_mul(mpq_numref(value), mpq_numref(value), power);
    else
        mpz_mul(mpq_denref(value), mpq_denref(value), power);
    mpz_clear(power);
    mpq_canonicalize(value);
}

// leading x 10^(exponent - leadingDigits). The caller has refused a number
// whose exponent puts it beyond the 80-bit range, so the power is small.
void setTyped(Fraction& out, const TypedFigure& figure) {
    const WrittenDecimal& written = figure.exact;
    static_assert(sizeof(unsigned long) >= sizeof(std::uint64_t));
    mpq_set_ui(out.get(), static_cast<unsigned long>(written.leading), 1);
    if (written.leading != 0)
        scaleByPower(out.get(), 10, static_cast<long>(written.exponent - written.leadingDigits));
    if (written.negative)
        mpq_neg(out.get(), out.get());
}

// A single's binary value: a 24-bit significand times a power of 2.
void setSingle(Fraction& out, SingleReal value) {
    constexpr int significandBits = 24;
    int exponent = 0;
    const float significand = std::frexp(value, &exponent);
    const long whole = std::lround(std::ldexp(significand, significandBits));
    mpq_set_si(out.get(), whole, 1);
    if (whole != 0)
        scaleByPower(out.get(), 2, exponent - significandBits);
}

void setWhole(Fraction& out, unsigned long value) {
    mpq_set_ui(out.get(), value, 1);
}

// The value, which is more than 0, rounded once to the seven significant
// digits a number is printed with, half away from zero as the printing
// rounds; then the 80-bit number nearest those digits, which prints them.
ExtendedReal roundedToPrinted(const Fraction& value) {
    constexpr long printedDigits = 7;
    constexpr unsigned long lowest = 1'000'000; // 10^(printedDigits - 1)
    constexpr unsigned long beyond = 10'000'000;
    // The digits' count of numerator less denominator's is the power of 10
    // within one; the loops below settle it.
    long exponent = static_cast<long>(mpz_sizeinbase(mpq_numref(value.get()), 10)) -
                    static_cast<long>(mpz_sizeinbase(mpq_denref(value.get()), 10)) - printedDigits;
    Fraction scaled;
    mpz_t digits, rest;
    mpz_init(digits);
    mpz_init(rest);
    for (;;) {
        mpq_set(scaled.get(), value.get());
        scaleByPower(scaled.get(), 10, -exponent);
        mpz_fdiv_qr(digits, rest, mpq_numref(scaled.get()), mpq_denref(scaled.get()));
        if (mpz_cmp_ui(digits, beyond) >= 0)
            ++exponent;
        else if (mpz_cmp_ui(digits, lowest) < 0)
            --exponent;
        else
            break;
    }
    // Half or more of a unit left over rounds up.
    mpz_mul_2exp(rest, rest, 1);
    if (mpz_cmp(rest, mpq_denref(scaled.get())) >= 0)
        mpz_add_ui(digits, digits, 1);
    if (mpz_cmp_ui(digits, beyond) == 0) {
        mpz_set_ui(digits, lowest);
        ++exponent;
    }
    const std::string text = std::to_string(mpz_get_ui(digits)) + "E" + std::to_string(exponent);
    mpz_clear(rest);
    mpz_clear(digits);
    return readDecimalNumber(text).value;
}

} // namespace

TypedFigure typedWhole(unsigned value) {
    const std::string text = std::to_string(value);
    return typedFigure(text);
}

TypedFigure typedFigure(std::string_view number) {
    const DecimalRead read = readDecimalNumber(number);
    return {read.written, read.value};
}

namespace {

constexpr unsigned long hoursPerDay = 24;

// The exact figures of a life: the usable capacity, and the hours it lasts
// unless nothing is drawn at all (false).
bool exactLife(const Battery& battery, SingleReal processorCurrent, Fraction& usable,
               Fraction& hours) {
    constexpr unsigned long hoursPerYear = 8760; // of 365 days
    constexpr unsigned long percent = 100;
    Fraction capacity, load, shelfLoss, term;
    setTyped(capacity, battery.capacity);
    if (battery.usablePercent)
        setTyped(term, *battery.usablePercent);
    else
        setWhole(term, percent);
    mpq_mul(usable.get(), capacity.get(), term.get());
    setWhole(term, percent);
    mpq_div(usable.get(), usable.get(), term.get());

    setSingle(load, processorCurrent);
    setTyped(term, battery.boardCurrent);
    mpq_add(load.get(), load.get(), term.get());
    setTyped(shelfLoss, battery.selfDischargePercent);
    mpq_mul(shelfLoss.get(), shelfLoss.get(), capacity.get());
    setWhole(term, percent * hoursPerYear);
    mpq_div(shelfLoss.get(), shelfLoss.get(), term.get());
    mpq_add(load.get(), load.get(), shelfLoss.get());
    if (mpq_sgn(load.get()) == 0)
        return false;
    mpq_div(hours.get(), usable.get(), load.get());
    return true;
}

void toDays(Fraction& hours) {
    Fraction day;
    setWhole(day, hoursPerDay);
    mpq_div(hours.get(), hours.get(), day.get());
}

} // namespace

BatteryLife batteryLife(const Battery& battery, SingleReal processorCurrent) {
    Fraction usable, hours;
    const bool ends = exactLife(battery, processorCurrent, usable, hours);
    const ExtendedReal usableShown = roundedToPrinted(usable);
    // Nothing drawn at all: the life has no end, as the division says.
    if (!ends)
        return {usableShown, divide(usableShown, 0), divide(usableShown, 0)};
    const ExtendedReal hoursShown = roundedToPrinted(hours);
    toDays(hours);
    return {usableShown, hoursShown, roundedToPrinted(hours)};
}

std::string batteryDays(const Battery& battery, SingleReal processorCurrent, int decimals) {
    Fraction usable, days;
    if (!exactLife(battery, processorCurrent, usable, days))
        return "no end";
    toDays(days);
    return fixedQuotient(mpq_numref(days.get()), mpq_denref(days.get()), decimals);
}
