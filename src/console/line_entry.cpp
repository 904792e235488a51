/*
 * Keeps the entry and the screen in step key by key: a character is echoed only if it was stored,
 * and erased from both together. Output is flushed before each wait, so the user sees the last
 * key's effect.
 */
#include "console/line_entry.h"

namespace {

// Erased across row boundaries if the entry wrapped; the prompt before it
// is never touched, as erasing stops at an empty entry.
void eraseLast(Screen& screen, std::string& entry) {
    if (entry.empty())
        return;
    entry.pop_back();
    // Writing the blank moves the cursor on again, hence the second step back.
    screen.cursorBack();
    screen.putChars(" ");
    screen.cursorBack();
}

} // namespace

std::optional<std::string> editLine(Screen& screen, Keyboard& keyboard) {
    std::string entry;
    screen.beginEntry();
    for (;;) {
        screen.flush();
        const Key key = keyboard.nextKey();
        switch (key.kind) {
        case Key::Kind::Backspace:
        case Key::Kind::Left: eraseLast(screen, entry); break;
        case Key::Kind::Escape:
            while (!entry.empty())
                eraseLast(screen, entry);
            break;
        case Key::Kind::Enter: screen.endEntry(entry, true); return entry;
        case Key::Kind::EndOfInput:
            screen.endEntry(entry, false);
            // Text already typed is returned first; the keyboard repeats EndOfInput, so the next
            // call gives nothing.
            if (entry.empty())
                return std::nullopt;
            return entry;
        case Key::Kind::Character:
            if (entry.size() < maxEntryLength) {
                entry.push_back(static_cast<char>(key.code));
                screen.putChars(std::string_view(&entry.back(), 1));
            }
            break;
        }
    }
}
