/*
 * Keeps the first arithmetic fault and words the error report.
 */
#include "runtime/run_error.h"

void recordArithmeticFault(RunError error) {
    // After 0 / 0 has left 11 here, storing its NaN cannot replace it with 5.
    if (run_error::pending == 0)
        run_error::pending = static_cast<std::uint16_t>(error);
}

std::string runErrorReport(RunError error, int position) {
    return "Error " + std::to_string(static_cast<int>(error)) +
           " at pgm-ctr: " + std::to_string(position);
}
