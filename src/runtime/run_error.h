#pragma once

#include <cstdint>
#include <string>

// The run-time errors this program can report; the report shows the number.
enum class RunError : std::uint16_t {
    None = 0,
    InvalidOperation = 5,
    Overflow = 6,
    DivisionByZero = 11,
};

namespace run_error {
// One per process, as the dialogue runs on one thread; a fault handler may
// also call recordArithmeticFault, hence the plain integer. Inline, as every
// check point reads it.
inline volatile std::uint16_t pending = 0;
} // namespace run_error

// Arithmetic calls this at the moment a fault happens. Only the first fault
// before the next check point counts; later ones are dropped.
void recordArithmeticFault(RunError error);

inline RunError pendingFault() {
    return static_cast<RunError>(run_error::pending);
}

// The program-start step, and the error report once it has taken the number.
inline void clearPendingFault() {
    run_error::pending = 0;
}

// The report of a run-time error, "Error 11 at pgm-ctr: 991": the number
// and the position the fault was met at, with nothing after the last digit.
std::string runErrorReport(RunError error, int position);
