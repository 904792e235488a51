// Any bytes from a terminal, with pauses anywhere, decoded into keys and
// typed into entries on a screen shown by the terminal back end; the bytes
// the back end sends are read by a terminal that knows only what the back
// end may send.
//
// Input: a flags byte (bit 0: the terminal takes UTF-8), the terminal's
// width less 40, then chunks. A chunk is a header byte h, with h & 0x80 a
// byte w meaning the terminal was resized to w + 1 columns (and is repainted
// once the next key is awaited), then h & 0x7F bytes that arrive together;
// between chunks the escape timeout passes.

#include "console/glyphs.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/number_reader.h"
#include "console/output_sink.h"
#include "console/print_statement.h"
#include "console/screen.h"
#include "console/terminal_backend.h"
#include "fuzz_check.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A cell's glyph as its UTF-8 bytes packed into one integer, so that
// comparing a whole screen stays cheap; 0 for a cell nothing was shown in.
using Glyph = std::uint32_t;

Glyph packed(std::string_view text) {
    Glyph glyph = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        glyph |= Glyph{static_cast<unsigned char>(text[i])} << (8 * i);
    return glyph;
}

constexpr Glyph blank = ' ';

// How each byte shows, without and with UTF-8; each multi-byte glyph is
// checked to be one code point that is no control character.
struct GlyphTables {
    std::array<Glyph, 256> shown[2];
    std::set<Glyph> multiByte;

    GlyphTables() {
        for (int utf8 = 0; utf8 < 2; ++utf8) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text;
                appendGlyph(text, static_cast<std::uint8_t>(byte), utf8 != 0);
                check(text, utf8 != 0);
                shown[utf8][static_cast<std::size_t>(byte)] = packed(text);
                if (text.size() > 1)
                    multiByte.insert(packed(text));
            }
        }
    }

    static void check(const std::string& text, bool utf8) {
        const auto lead = static_cast<unsigned char>(text[0]);
        if (text.size() == 1) {
            require(lead >= 32 && lead <= 126, "a one-byte glyph is printable ASCII");
            return;
        }
        require(utf8, "without UTF-8 every glyph is one byte");
        require((text.size() == 2 && (lead & 0xE0) == 0xC0) ||
                    (text.size() == 3 && (lead & 0xF0) == 0xE0),
                "a glyph is one UTF-8 code point of two or three bytes");
        char32_t codePoint = text.size() == 2 ? lead & 0x1Fu : lead & 0x0Fu;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const auto next = static_cast<unsigned char>(text[i]);
            require((next & 0xC0) == 0x80, "a glyph's later bytes continue it");
            codePoint = codePoint << 6 | (next & 0x3Fu);
        }
        require(text.size() == 2 ? codePoint >= 0xA0 : codePoint >= 0x800,
                "a glyph is in its shortest form and past the controls");
    }
};

const GlyphTables& glyphs() {
    static const GlyphTables tables;
    return tables;
}

// A terminal that accepts only the back end's own sequences and refuses to
// print where terminals disagree on the cursor's column (after the last
// column, after a line feed that was not at column 1, at a clamped column).
class StrictTerminal {
public:
    static constexpr int rows = 25;

    StrictTerminal(int columns, int lineWidth, bool utf8) : lineWidth_(lineWidth), utf8_(utf8) {
        resize(columns);
        std::fill(cells_.begin(), cells_.end(), blank);
    }

    // What was shown is gone until repainted: no cell holds a glyph.
    void resize(int columns) {
        columns_ = columns;
        cells_.assign(static_cast<std::size_t>(rows * columns), 0);
        column_ = std::min(column_, columns_);
        known_ = false;
        changedAll();
    }

    void feed(std::string_view bytes) {
        buffer_ += bytes;
        std::size_t used = 0;
        while (used < buffer_.size()) {
            const std::size_t length = take(std::string_view(buffer_).substr(used));
            if (length == 0)
                break;
            used += length;
        }
        buffer_.erase(0, used);
    }

    bool idle() const { return buffer_.empty(); }
    int columns() const { return columns_; }
    int row() const { return row_; }
    int column() const { return column_; }
    bool columnKnown() const { return known_; }
    int regionBottom() const { return bottom_; }
    Glyph cell(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }
    // Rows whose cells changed since they were last compared.
    std::bitset<rows + 1>& changed() { return changed_; }

private:
    Glyph& at(int row, int column) {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }
    void changedAll() { changed_.set(); }

    // Acts on the token at the front; its length, or 0 when it is not
    // complete yet.
    std::size_t take(std::string_view rest) {
        const auto byte = static_cast<unsigned char>(rest[0]);
        if (byte == 0x1b)
            return escape(rest);
        if (byte == '\r') {
            column_ = 1;
            known_ = true;
        } else if (byte == '\n') {
            lineFeed();
        } else if (byte == '\b') {
            require(known_ && column_ > 1, "BS only where the column is known");
            --column_;
        } else if (byte >= 32 && byte <= 126) {
            print(rest.substr(0, 1));
        } else {
            const std::size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : 0;
            require(utf8_ && length > 0, "no control byte and no stray byte is sent");
            if (rest.size() < length)
                return 0;
            require(glyphs().multiByte.count(packed(rest.substr(0, length))) == 1,
                    "a multi-byte character is one of the glyphs");
            print(rest.substr(0, length));
            return length;
        }
        return 1;
    }

    std::size_t escape(std::string_view rest) {
        if (rest.size() < 2)
            return 0;
        if (rest[1] == '7') {
            saved_ = {row_, column_, known_};
            return 2;
        }
        if (rest[1] == '8') {
            require(saved_.has_value(), "ESC 8 after ESC 7");
            row_ = saved_->row;
            column_ = saved_->column;
            known_ = saved_->known;
            return 2;
        }
        require(rest[1] == '[', "only ESC 7, ESC 8 and ESC [ are sent");
        // Bracketed paste off: no cell or cursor changes.
        constexpr std::string_view pasteOff = "\x1b[?2004l";
        if (rest.size() > 2 && rest[2] == '?') {
            if (rest.size() < pasteOff.size())
                return 0;
            require(rest.substr(0, pasteOff.size()) == pasteOff, "ESC [ ? 2004 l is the only mode");
            return pasteOff.size();
        }
        std::size_t end = 2;
        while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == ';'))
            ++end;
        if (end == rest.size())
            return 0;
        const std::string_view parameters = rest.substr(2, end - 2);
        const char last = rest[end];
        if (last == 'r') {
            require(parameters.empty() || parameters == "1;24", "ESC [ 1 ; 24 r or ESC [ r");
            top_ = 1;
            bottom_ = parameters.empty() ? rows : 24;
            moveTo(1, 1);
        } else if (last == 'J') {
            require(parameters == "2", "ESC [ 2 J is the only erase");
            std::fill(cells_.begin(), cells_.end(), blank);
            changedAll();
        } else {
            require(last == 'H', "a listed sequence");
            int row = 1;
            int column = 1;
            if (!parameters.empty())
                cursorPosition(parameters, row, column);
            moveTo(row, column);
        }
        return end + 1;
    }

    void cursorPosition(std::string_view parameters, int& row, int& column) {
        const std::size_t semicolon = parameters.find(';');
        require(semicolon != std::string_view::npos && semicolon > 0 &&
                    semicolon + 1 < parameters.size() &&
                    parameters.find(';', semicolon + 1) == std::string_view::npos &&
                    parameters[0] != '0' && parameters[semicolon + 1] != '0',
                "ESC [ row ; col H");
        require(semicolon <= 2 && parameters.size() - semicolon - 1 <= 3,
                "a cell's row and column are short numbers");
        row = std::stoi(std::string(parameters.substr(0, semicolon)));
        column = std::stoi(std::string(parameters.substr(semicolon + 1)));
        require(row >= 1 && row <= 24, "the cursor goes to rows 1 to 24 only");
        require(column >= 1 && column <= lineWidth_, "the cursor goes to the screen's columns");
    }

    void moveTo(int row, int column) {
        row_ = row;
        column_ = std::min(column, columns_);
        known_ = column <= columns_;
    }

    void lineFeed() {
        require(row_ <= 24, "a line feed from the window only");
        // With or without the tty's CR before it, the column stays 1.
        known_ = known_ && column_ == 1;
        if (row_ == bottom_) {
            for (int row = top_; row < bottom_; ++row)
                for (int column = 1; column <= columns_; ++column)
                    at(row, column) = at(row + 1, column);
            for (int column = 1; column <= columns_; ++column)
                at(bottom_, column) = blank;
            changedAll();
        } else {
            ++row_;
        }
        require(row_ <= 24, "a line feed never reaches row 25");
    }

    void print(std::string_view glyph) {
        require(known_, "a character only where the column is known");
        require(row_ <= 24, "nothing is printed on row 25");
        at(row_, column_) = packed(glyph);
        changed_.set(static_cast<std::size_t>(row_));
        if (column_ == columns_)
            known_ = false;
        else
            ++column_;
    }

    struct Saved {
        int row;
        int column;
        bool known;
    };

    int lineWidth_;
    bool utf8_;
    int columns_ = 0;
    std::vector<Glyph> cells_;
    std::bitset<rows + 1> changed_;
    int row_ = 1;
    int column_ = 1;
    bool known_ = false;
    int top_ = 1;
    int bottom_ = rows;
    std::optional<Saved> saved_;
    std::string buffer_;
};

struct TerminalSink : OutputSink {
    explicit TerminalSink(StrictTerminal& terminal) : terminal(terminal) {}
    void write(std::string_view bytes) override { terminal.feed(bytes); }
    StrictTerminal& terminal;
};

void requireCursorOnScreen(const Screen& screen) {
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::windowRows &&
                screen.cursorColumn() >= 1 && screen.cursorColumn() <= screen.lineWidth(),
            "the screen's cursor stays in rows 1 to 24 and its columns");
}

// Once flushed, the terminal shows the screen's cells where it has room for
// them, blanks beyond, an untouched row 25, and the cursor where the
// screen's is. Only rows that changed on either side since they last
// matched are compared.
void requireShown(StrictTerminal& terminal, const Screen& screen, bool utf8,
                  std::bitset<StrictTerminal::rows + 1>& screenChanged) {
    require(terminal.idle(), "a flush sends whole sequences");
    const std::array<Glyph, 256>& shown = glyphs().shown[utf8 ? 1 : 0];
    const std::bitset<StrictTerminal::rows + 1> rows = terminal.changed() | screenChanged;
    for (int row = 1; row <= StrictTerminal::rows; ++row) {
        if (!rows.test(static_cast<std::size_t>(row)))
            continue;
        for (int column = 1; column <= terminal.columns(); ++column) {
            const bool held = row <= Screen::windowRows && column <= screen.lineWidth();
            const Glyph expected = held ? shown[screen.cell(row, column)] : blank;
            require(terminal.cell(row, column) == expected, "the terminal shows the screen");
        }
    }
    terminal.changed().reset();
    screenChanged.reset();
    require(screen.rowText(Screen::screenRows).find_first_not_of(' ') == std::string_view::npos,
            "row 25 of the screen stays blank");
    if (screen.scrollPending())
        return;
    require(terminal.row() == screen.cursorRow(), "the terminal's cursor is on the screen's row");
    if (screen.cursorColumn() <= terminal.columns())
        require(terminal.columnKnown() && terminal.column() == screen.cursorColumn(),
                "the terminal's cursor is in the screen's column");
}

class CheckedBackend : public TerminalBackend {
public:
    CheckedBackend(TerminalSink& sink, bool utf8, int columns)
        : TerminalBackend(sink, utf8, columns), terminal_(sink.terminal), utf8_(utf8) {}

    void written(const Screen& screen, int row, int column, std::string_view bytes) override {
        require(row >= 1 && row <= Screen::windowRows, "nothing is written to row 25");
        require(!bytes.empty() && column >= 1 &&
                    column + static_cast<int>(bytes.size()) - 1 <= screen.lineWidth(),
                "a write lands in the columns of its row");
        for (std::size_t i = 0; i < bytes.size(); ++i)
            require(screen.cell(row, column + static_cast<int>(i)) ==
                        static_cast<std::uint8_t>(bytes[i]),
                    "the screen holds what it reports written");
        TerminalBackend::written(screen, row, column, bytes);
        changed_.set(static_cast<std::size_t>(row));
        requireCursorOnScreen(screen);
    }
    void lineAdvanced(const Screen& screen) override {
        TerminalBackend::lineAdvanced(screen);
        requireCursorOnScreen(screen);
    }
    void scrolled(const Screen& screen) override {
        TerminalBackend::scrolled(screen);
        changed_.set();
        requireCursorOnScreen(screen);
    }
    void cleared(const Screen& screen) override {
        TerminalBackend::cleared(screen);
        changed_.set();
    }
    void flush(const Screen& screen) override {
        TerminalBackend::flush(screen);
        requireCursorOnScreen(screen);
        requireShown(screen);
    }
    void requireShown(const Screen& screen) { ::requireShown(terminal_, screen, utf8_, changed_); }

private:
    StrictTerminal& terminal_;
    bool utf8_;
    // Rows of the screen written, scrolled or cleared since last compared.
    std::bitset<StrictTerminal::rows + 1> changed_;
};

// Keys decoded from the chunks as they are asked for, and the entry they
// should make, worked out from the keys alone.
class ChunkKeyboard : public Keyboard {
public:
    ChunkKeyboard(std::string_view input, Screen& screen, CheckedBackend& backend,
                  StrictTerminal& terminal)
        : input_(input), screen_(screen), backend_(backend), terminal_(terminal) {}

    Key nextKey() override {
        while (next_ == keys_.size()) {
            // Every chunk ends at rest, so no key of a sequence is lost here.
            keys_.clear();
            next_ = 0;
            keysAtIdle_ = 0;
            if (input_.empty()) {
                // The end of input settles a sequence as the timeout would.
                timeout();
                if (keys_.empty()) {
                    require(++endsGiven_ <= 2, "the end of input is not asked for again and again");
                    lastWasEnd_ = true;
                    return Key::of(Key::Kind::EndOfInput);
                }
            } else {
                nextChunk();
            }
        }
        const Key key = keys_[next_++];
        lastWasEnd_ = false;
        apply(key);
        return key;
    }

    void startEntry() { expected_.clear(); }
    const std::string& expectedEntry() const { return expected_; }
    bool lastWasEnd() const { return lastWasEnd_; }

private:
    void nextChunk() {
        const auto header = static_cast<std::uint8_t>(input_[0]);
        input_.remove_prefix(1);
        if ((header & 0x80) != 0 && !input_.empty()) {
            const int columns = static_cast<std::uint8_t>(input_[0]) + 1;
            input_.remove_prefix(1);
            terminal_.resize(columns);
            backend_.repaint(screen_, columns);
        }
        const std::size_t length = std::min<std::size_t>(header & 0x7F, input_.size());
        for (const char c : input_.substr(0, length)) {
            const std::size_t before = keys_.size();
            decoder_.feed(static_cast<std::uint8_t>(c), keys_);
            sinceIdle_.push_back(c);
            require(keys_.size() - before <= 2, "a byte gives at most two keys");
            settled();
        }
        input_.remove_prefix(length);
        timeout();
    }

    void timeout() {
        decoder_.timeout(keys_);
        require(!decoder_.waiting(), "the timeout settles every sequence");
        settled();
    }

    // Bytes that brought the decoder back to rest gave at least one key,
    // unless they were a bracketed paste's marker.
    void settled() {
        if (decoder_.waiting())
            return;
        const bool marker = sinceIdle_ == "\x1b[200~" || sinceIdle_ == "\x1b[201~";
        require(sinceIdle_.empty() || marker || keys_.size() > keysAtIdle_, "no key is lost");
        require(!marker || keys_.size() == keysAtIdle_, "a paste marker gives no key");
        sinceIdle_.clear();
        keysAtIdle_ = keys_.size();
    }

    void apply(const Key& key) {
        switch (key.kind) {
        case Key::Kind::Character:
            if (expected_.size() < maxEntryLength)
                expected_.push_back(static_cast<char>(key.code));
            break;
        case Key::Kind::Backspace:
        case Key::Kind::Left:
            if (!expected_.empty())
                expected_.pop_back();
            break;
        case Key::Kind::Escape: expected_.clear(); break;
        case Key::Kind::Enter:
        case Key::Kind::EndOfInput: break;
        }
    }

    std::string_view input_;
    Screen& screen_;
    CheckedBackend& backend_;
    StrictTerminal& terminal_;
    KeyDecoder decoder_;
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    std::string sinceIdle_;
    std::size_t keysAtIdle_ = 0;
    int endsGiven_ = 0;
    bool lastWasEnd_ = false;
    std::string expected_;
};

// Prompts of the dialogue's lengths: none, short, and long enough that an
// entry starts near the end of the row.
constexpr std::string_view prompts[] = {
    "",
    "znovu      (2)",
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    ",
    "zadej napajeci napeti (3 nebo 5V)                    ",
    "zadej pozadovanou prumernou vypocetni rychlost procesoru v strojovych cyklech",
};

// An entry's value always has a printed form: nothing is to be reported.
struct NoReport : RunErrorSink {
    [[noreturn]] void raiseRunError(RunError, int) override {
        require(false, "an entry's value prints");
        std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const bool utf8 = (data[0] & 1) != 0;
    const int columns = 40 + data[1];
    const int lineWidth = columns >= 80 ? 80 : 40;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    StrictTerminal terminal(columns, lineWidth, utf8);
    TerminalSink sink(terminal);
    CheckedBackend backend(sink, utf8, columns);
    Screen screen(lineWidth, backend);
    ChunkKeyboard keyboard(input, screen, backend, terminal);
    NoReport noReport;

    backend.takeOver();
    screen.clearScreen();
    for (std::size_t entries = 0;; ++entries) {
        screen.putChars(prompts[entries % std::size(prompts)]);
        keyboard.startEntry();
        const std::optional<std::string> entry = editLine(screen, keyboard);
        require(entry.has_value() == !(keyboard.lastWasEnd() && keyboard.expectedEntry().empty()),
                "no entry only when the keys ran out before a character stood");
        screen.endLine();
        if (!entry)
            break;
        require(entry->size() <= maxEntryLength, "an entry holds at most 255 characters");
        require(*entry == keyboard.expectedEntry(), "the entry is what the keys typed");
        // What the dialogue prints after an entry: text, zones, numbers, and
        // empty lines, which move the cursor with nothing written.
        PrintStatement(screen, noReport, 0)
            .text(*entry)
            .zone()
            .number(parseNumber(*entry))
            .zone()
            .text("MHz")
            .end();
        for (std::size_t blank = 0; blank < entries % 3; ++blank)
            screen.endLine();
        if (entries % 8 == 7)
            screen.clearScreen();
    }
    backend.giveBack(screen);
    require(terminal.regionBottom() == StrictTerminal::rows,
            "the terminal is given back with its whole screen to scroll");
    // The screen stays on the terminal, the cursor where it was.
    backend.requireShown(screen);
    return 0;
}
