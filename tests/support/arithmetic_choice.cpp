#include "host/switches.h"

extern char** environ;

// The unit tests take "87" from their environment as the program does, so
// that the whole suite also runs under the software arithmetic ("87=N").
namespace {
const bool applied = [] {
    applySwitches(readSwitches(environ));
    return true;
}();
} // namespace
