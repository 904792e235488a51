/*
 * Works out which crystals suit a design and picks the one of least current. Named crystals are
 * read to an exact count of hertz and merged with the standard ones; each that is fast enough
 * becomes a row, evaluated on its own copy of the searched state and judged against what was
 * asked. The picks are then indexes into those rows, one among all that qualify and one within the
 * supply's rating. The exact hertz serve the timers, the UART and comparisons between crystals,
 * while the model works on the frequency stored as a single. requireNamedRows needs the finished
 * choice, since it looks for named crystals that got no row.
 */
#include "commands/crystal_choice.h"

#include "commands/command_runner.h"
#include "console/number_reader.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/exact_integer.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// ---- The crystals listed ----------------------------------------------------

namespace {

constexpr int hertzDigits = 6; // of a megahertz
constexpr long hertzPerMegahertz = 1'000'000;
// The part's limit is whole megahertz.
constexpr auto mostHertz = static_cast<long>(design::maximumMegahertz) * hertzPerMegahertz;

} // namespace

Crystal readCrystal(std::string_view argument) {
    const DecimalRead number = readDecimalNumber(argument);
    if (number.length == 0 || number.length != argument.size())
        throw UsageError{"the crystal is not a number: " + quoted(argument)};
    const WrittenDecimal& written = number.written;
    const UsageError outOfRange{"the crystal must be more than 0 MHz and at most " +
                                figure(design::maximumMegahertz) + " MHz: " + quoted(argument)};
    // 0.d1 d2 ... x 10^digits hertz: at least 10^(digits - 1), below
    // 10^digits; the part's limit has 8 digits.
    const std::int64_t digits = written.exponent + hertzDigits;
    const std::int64_t mostDigits = std::to_string(mostHertz).size();
    // Judged on the count of digits alone, so that a huge exponent never reaches wholeUnits.
    // "11.0592" has exponent 2, which makes 8 digits of hertz, and goes on; "100" has exponent 3,
    // makes 9 and is refused.
    if (written.sign() <= 0 || digits > mostDigits)
        throw outOfRange;
    const UsageError finerThanAHertz{"the crystal is held to a hertz, 6 decimals of a MHz: " +
                                     quoted(argument)};
    // "0.0000001" has exponent -6 and so 0 digits: a tenth of a hertz, above zero but with no
    // whole hertz to return.
    if (digits < 1)
        throw finerThanAHertz;
    const auto [hertz, fraction] = written.wholeUnits(hertzDigits);
    // The range comes before the fineness, so "24.0000001" is refused as beyond a limit of 24 MHz,
    // not as too fine.
    if (hertz > mostHertz || (hertz == mostHertz && fraction))
        throw outOfRange;
    if (fraction)
        throw finerThanAHertz;
    return {argument, static_cast<long>(hertz)};
}

std::vector<Crystal> crystalsListed(const std::vector<Crystal>& given) {
    std::vector<Crystal> listed(standardCrystals.begin(), standardCrystals.end());
    for (const Crystal& crystal : given) {
        // The search needs the list in rising order, and inserting at the place it finds keeps it
        // so. Equal hertz count as the same crystal however they are written: "12.0" adds nothing
        // beside the standard "12", whose text stays.
        const auto at =
            std::lower_bound(listed.begin(), listed.end(), crystal,
                             [](const Crystal& a, const Crystal& b) { return a.hertz < b.hertz; });
        if (at == listed.end() || at->hertz != crystal.hertz)
            listed.insert(at, crystal);
    }
    return listed;
}

// ---- Rows -------------------------------------------------------------------

bool uartBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    // With a rate asked, row.uart must already hold a setting, since it is dereferenced here.
    // Without one it may hold the fastest standard rate, which is not judged.
    return asked.baud && !withinBaudError(*row.uart, asked.baudErrorPercent.exact);
}

bool frameBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    return asked.frame && !withinFrameError(*row.frame, asked.frameErrorPpm.exact);
}

namespace {

// A positive single as a 24-bit significand and a power of 2.
struct BinaryValue {
    std::uint64_t significand;
    int exponent;
};

// frexp gives a fraction from 0.5 up to 1, which 2^24 turns into a whole number without loss, as a
// single has 24 significant bits: 12 is 0.75 x 2^4, so 12582912 x 2^-20.
BinaryValue binaryValue(SingleReal value) {
    constexpr int significandBits = 24;
    int exponent = 0;
    const float significand = std::frexp(value, &exponent);
    return {static_cast<std::uint64_t>(std::ldexp(significand, significandBits)),
            exponent - significandBits};
}

} // namespace

bool utilisationBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    // w / (f / 12) x 100 > p, as w x 1200 > p x f, with p as it was typed:
    // worked in integers held in place, W x 1200 x 2^a against L x 10^d x F
    // x 2^b, so that the comparison asks nothing of the heap.
    constexpr int percentPeriods = 100 * design::periodsPerMachineCycle;
    // No work exceeds no limit, and binaryValue needs a value above zero.
    if (!(row.work > 0))
        return false;
    const WrittenDecimal& percent = asked.maxUtilisationPercent.exact;
    const long decimals = static_cast<long>(percent.exponent) - percent.leadingDigits;
    // The least a positive single's work is busy on the largest single's
    // frequency is above 10^-90 %; a limit below 10^-102 % is below it.
    constexpr long leastDecimals = -120;
    // Returning here also keeps the power of five that `busy` is multiplied by below to at most
    // 120.
    if (decimals < leastDecimals)
        return true;
    const BinaryValue work = binaryValue(row.work);
    const BinaryValue frequency = binaryValue(row.frequency);
    // The typed digits times a 24-bit significand can pass 64 bits, so the product is formed in
    // 128 and handed on as its low and high halves.
    const unsigned __int128 allowedSignificand =
        static_cast<unsigned __int128>(percent.leading) * frequency.significand;
    ExactInteger busy(work.significand * percentPeriods);
    ExactInteger allowed(static_cast<std::uint64_t>(allowedSignificand),
                         static_cast<std::uint64_t>(allowedSignificand >> 64));
    // 10^d is split into 5^d and 2^d. A negative power multiplies the other side instead of
    // dividing this one, so both stay whole; the twos are settled by the shift below.
    if (decimals >= 0)
        allowed.multiplyByPowerOfFive(static_cast<int>(decimals));
    else
        busy.multiplyByPowerOfFive(static_cast<int>(-decimals));
    // For work of 0.125 on 12 MHz with a limit of 12.5 %, busy is 2^23 x 1200 x 5 and allowed 125
    // x 12582912. The twos are -26 - (-1 - 20) = -5, so allowed shifts left by 5; both are then
    // 50331648000, and a crystal exactly at its limit is not beyond it.
    const long twos = work.exponent - (decimals + frequency.exponent);
    if (twos >= 0)
        busy.shiftLeft(static_cast<int>(twos));
    else
        allowed.shiftLeft(static_cast<int>(-twos));
    return compare(busy, allowed) > 0;
}

namespace {

bool meetsAsked(const CrystalRow& row, const CrystalQuestions& asked) {
    return !uartBeyond(asked, row) && !frameBeyond(asked, row) && !utilisationBeyond(asked, row);
}

// The interrupts' work, w x k x 10^6 / T machine cycles a microsecond for
// w cycles an interrupt, k interrupts a frame of T picoseconds: worked in
// integers and rounded once.
ExtendedReal isrCyclesPerMicrosecond(long cycles, const FrameTimer& timer) {
    constexpr long picosecondsPerMicrosecond = 1'000'000;
    // 50 cycles at one interrupt in a frame of 10^10 ps, 10 ms, come to 50 x 10^6 / 10^10 = 0.005
    // cycles a microsecond. The division comes last so that the products lose nothing to it.
    return divide(multiply(multiply(cycles, timer.interruptsPerFrame), picosecondsPerMicrosecond),
                  timer.frame.picoseconds);
}

// The design point's voltage was accepted, so it has a line.
const design::SupplyLine& supplyOf(const SearchedDesign& design) {
    return *design::supplyLineAt(design.point.voltage);
}

} // namespace

std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    const CrystalQuestions& asked) {
    namespace at = positions::check;
    const design::SupplyLine& supply = supplyOf(design);
    std::vector<CrystalRow> rows;
    for (const Crystal& crystal : crystalsListed(asked.crystals)) {
        // Only the crystal is known yet. The order below matters: the frame's timer gives the
        // interrupts' work, the work goes into the model, and `meets` is judged once the others
        // are filled in.
        CrystalRow row{crystal,
                       0,
                       0,
                       0,
                       0,
                       std::nullopt,
                       0,
                       false,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       false};
        checks.store(row.frequency, parseNumber(crystal.megahertz), at::chosen);
        // A crystal exactly at the full-load frequency gets no row, one exactly at the part's
        // limit does.
        if (!(row.frequency > design.state.fullLoadFrequency &&
              row.frequency <= design::maximumMegahertz))
            continue;
        if (asked.frame) {
            row.frame = frameTimer(crystal.hertz, *asked.frame, asked.timerMode);
            // In auto-reload the timer's own value stands; otherwise the value is worked out again
            // from the counts of one interrupt, allowing for the cycles lost before the reload
            // takes effect.
            row.reload = asked.timerMode == FrameTimerMode::autoReload
                             ? row.frame->reload
                             : reloadFor(row.frame->countsPerInterrupt, asked.reloadLatency);
        }
        // A fresh copy for each row: the interrupts' work added below differs between crystals and
        // must not pile up from one row to the next.
        ModelState state = design.state;
        // The row's own interrupts add to the work asked: the speed the
        // model reads is stored again with them, as the dialogue stores it.
        if (asked.isrCycles) {
            // Interrupt cycles may be asked only together with a frame, whose timer is
            // dereferenced here.
            const ExtendedReal perMicrosecond =
                isrCyclesPerMicrosecond(*asked.isrCycles, *row.frame);
            row.isrCyclesPerMillisecond = multiply(perMicrosecond, 1000);
            storeSingle(state.cyclesPerMicrosecond,
                        add(state.cyclesPerMicrosecond, perMicrosecond));
        }
        // Taken after the addition and its rounding, so that utilisationBeyond judges the very
        // work the model reads.
        row.work = state.cyclesPerMicrosecond;
        const ChosenFrequencyFigures figures =
            SupplyCurrentModel::atChosenFrequency(state, checks, row.frequency);
        row.current = figures.current;
        row.utilisationPercent = figures.utilisationPercent;
        row.ratio = figures.ratio;
        row.rated = ratedAt(supply, row.frequency);
        row.uart = asked.baud ? uartSettingFor(crystal.hertz, *asked.baud)
                              : fastestUartRate(crystal.hertz);
        if (asked.battery)
            row.battery = batteryLife(*asked.battery, figures.current);
        row.meets = meetsAsked(row, asked);
        rows.push_back(row);
    }
    return rows;
}

// ---- The choice -------------------------------------------------------------

std::optional<std::size_t> bestCrystal(const std::vector<CrystalRow>& rows, bool ratedOnly) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CrystalRow& row = rows[i];
        // A row can meet what is asked and still be beyond the rating; `meets` does not include
        // it.
        if (!row.meets || (ratedOnly && !row.rated))
            continue;
        // Rows rise in frequency: only a lower current displaces the best.
        if (!best || row.current < rows[*best].current)
            best = i;
    }
    return best;
}

bool CrystalChoice::anyBeyondRating() const {
    return std::any_of(rows.begin(), rows.end(), [](const CrystalRow& row) { return !row.rated; });
}

CrystalChoice chooseCrystals(const SearchedDesign& design, CheckPoints& checks,
                             const CrystalQuestions& asked) {
    CrystalChoice choice{asked, crystalRows(design, checks, asked), std::nullopt, std::nullopt,
                         supplyOf(design)};
    // The second pick chooses from a subset of the first's rows, so it may be missing where the
    // first is found, and its current is never lower. Both index choice.rows, whose order must not
    // change afterwards.
    choice.best = bestCrystal(choice.rows, false);
    choice.bestRated = bestCrystal(choice.rows, true);
    return choice;
}

bool utilisationLimited(const CrystalQuestions& asked) {
    // The default of 100 counts as no limit asked, though utilisationBeyond still holds every row
    // to it.
    return asked.maxUtilisationPercent.shown < 100;
}

std::string baudInWords(const CrystalQuestions& asked) {
    return std::to_string(*asked.baud) + " baud within " +
           headFigure(asked.baudErrorPercent.shown) + " %";
}

std::string frameToleranceInWords(const CrystalQuestions& asked) {
    return "within " + headFigure(asked.frameErrorPpm.shown) + " ppm";
}

std::string utilisationInWords(const CrystalQuestions& asked) {
    return "at most " + headFigure(asked.maxUtilisationPercent.shown) + " % busy";
}

bool demandsAsked(const CrystalQuestions& asked) {
    // A tolerance alone demands nothing: it matters only with the rate or frame it belongs to.
    return asked.baud || asked.frame || asked.isrCycles || utilisationLimited(asked);
}

std::string demandsInWords(const CrystalQuestions& asked) {
    std::string text;
    if (asked.baud)
        text = baudInWords(asked);
    if (asked.frame)
        text += (text.empty() ? "a " : " and a ") + frameMilliseconds(*asked.frame) + " ms frame " +
                frameToleranceInWords(asked);
    // Interrupt work brings in the limit even at its default, so a frame with it ends in "at most
    // 100 % busy". Each separator depends on the text so far, so a limit asked alone starts the
    // phrase without a comma.
    if (asked.isrCycles || utilisationLimited(asked))
        text += (text.empty() ? "" : ", ") + utilisationInWords(asked);
    return text;
}

void requireNamedRows(const CrystalChoice& choice, const SearchedDesign& design) {
    for (const Crystal& crystal : choice.asked.crystals) {
        const auto& rows = choice.rows;
        // Matched by hertz, not by text, since a named crystal equal to a standard one is listed
        // under the standard's spelling. readCrystal has already refused those above the part's
        // limit, so a missing row is put down to the full-load frequency.
        if (std::none_of(rows.begin(), rows.end(),
                         [&](const CrystalRow& row) { return row.crystal.hertz == crystal.hertz; }))
            throw UsageError{"the crystal " + quoted(crystal.megahertz) +
                             " MHz is not above the full-load frequency, " +
                             figure(design.state.fullLoadFrequency) + " MHz"};
    }
}
