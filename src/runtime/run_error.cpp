#include "runtime/run_error.h"

namespace {
// One per process, as the dialogue runs on one thread; a fault handler may
// also call recordArithmeticFault, hence the plain integer.
volatile std::uint16_t pending = 0;
} // namespace

void recordArithmeticFault(RunError error) {
    if (pending == 0)
        pending = static_cast<std::uint16_t>(error);
}

RunError pendingFault() {
    return static_cast<RunError>(pending);
}

void clearPendingFault() {
    pending = 0;
}
