#pragma once

#include <cstdint>

// The run-time errors this program can report; the report shows the number.
enum class RunError : std::uint16_t {
    None = 0,
    InvalidOperation = 5,
    Overflow = 6,
    DivisionByZero = 11,
};

// Arithmetic calls this at the moment a fault happens. Only the first fault
// before the next check point counts; later ones are dropped.
void recordArithmeticFault(RunError error);

RunError pendingFault();

// The program-start step, and the error report once it has taken the number.
void clearPendingFault();
