#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// Runs the command `name`: `body` returns its whole standard output, which
// is written only once all of it is there, so a failure leaves nothing on
// `out`. Each way it fails is one line on `err` and an exit status: 2 for
// bad input, 1 for a file not written, the error's number for a fault the
// model met (as the dialogue's report), 3 when `out` cannot be written,
// with the reason errno gives; a closed pipe on `out` is a quiet end.
int runCommand(std::string_view name, std::ostream& out, std::ostream& err,
               const std::function<std::string()>& body);
