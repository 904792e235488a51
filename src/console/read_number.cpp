/*
 * Links the line editor to the parser; the line is ended before exhausted input is checked for.
 */
#include "console/read_number.h"

#include "console/line_entry.h"
#include "console/number_reader.h"
#include "runtime/run_end.h"

ExtendedReal readNumber(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
    screen.putChars(prompt);
    const auto entry = editLine(screen, keyboard);
    screen.endLine();
    if (!entry)
        throw InputEnded{};
    return parseNumber(*entry);
}
