#pragma once

#include "console/number_reader.h"
#include "runtime/extended_real.h"

#include <optional>
#include <string>
#include <string_view>

// A figure of the command line as it was typed, for the arithmetic, and its
// value as the report prints it: 2.2 mAh has no binary value, and a
// single's rounding of it would move the battery's life in the last digit.
struct TypedFigure {
    WrittenDecimal exact;
    ExtendedReal shown;
};

// A whole number as typed, for a figure not typed.
TypedFigure typedWhole(unsigned value);

// A number as the reader writes it down, in the syntax of every number on
// the command line; the text is wholly one, with at most
// WrittenDecimal::keptDigits significant digits.
TypedFigure typedFigure(std::string_view number);

// A cell and what else it feeds, as the command line gives them.
struct Battery {
    TypedFigure capacity;                             // mAh
    TypedFigure boardCurrent = typedWhole(0);         // mA drawn by the rest of the board
    TypedFigure selfDischargePercent = typedWhole(0); // of the capacity, lost a year on the shelf
    // The share of the capacity the cell gives before its voltage falls
    // below the part's least supply: less at a low cut-off or a heavy load.
    // None when not asked: all of it.
    std::optional<TypedFigure> usablePercent = std::nullopt;
};

// Each figure is the exact one rounded once to the digits a number is
// printed with, so that what the report prints is the exact figure's
// nearest.
struct BatteryLife {
    ExtendedReal usableCapacity; // mAh
    ExtendedReal hours;
    ExtendedReal days;
};

// life = U / (I + s x C / 8760) hours, with C the capacity, U = C x u / 100
// the usable capacity, I the processor's current plus the board's and s the
// self-discharge as a fraction, the per cent / 100, of the whole capacity,
// as a cell's is given. The days are the hours / 24. Worked as exact
// fractions from the figures as typed and the processor's current at its
// binary value: no rounding on the way, one at the end.
BatteryLife batteryLife(const Battery& battery, SingleReal processorCurrent);

// The same life in days, rounded once from the exact one to `decimals`
// places, to nearest with ties to even, and written as fixed() writes a
// number: "2.48"; "no end" where nothing is drawn. Rounding batteryLife's
// days again would round twice.
std::string batteryDays(const Battery& battery, SingleReal processorCurrent, int decimals);
