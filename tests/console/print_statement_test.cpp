#include "console/print_statement.h"

#include "console/number_format.h"
#include "support/extended_values.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

// The report a number without a printed form asks for, caught so the test
// can look at the screen afterwards.
struct Raised {
    RunError error;
    int position;
};

struct RecordedErrors : RunErrorSink {
    [[noreturn]] void raiseRunError(RunError error, int position) override {
        throw Raised{error, position};
    }
};

std::string trimmed(const Screen& screen, int row) {
    const std::string text(screen.rowText(row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct PrintStatementTest : ::testing::Test {
    ScreenBackend nothingShown;
    Screen screen{80, nothingShown};
    RecordedErrors errors;

    std::string row(int r) const { return trimmed(screen, r); }
    void expectCursor(int r, int c) const {
        EXPECT_EQ(screen.cursorRow(), r);
        EXPECT_EQ(screen.cursorColumn(), c);
    }
};

TEST_F(PrintStatementTest, SixtyCharacterTextThenZonePutsTheNextItemOnANewLine) {
    PrintStatement(screen, errors, 0)
        .text("Pro 100% vyuziti vypocetni rychlosti by mel krystal kmitocet")
        .zone()
        .number(ExtendedReal(6))
        .zone()
        .text("MHz")
        .end();
    EXPECT_EQ(row(1), "Pro 100% vyuziti vypocetni rychlosti by mel krystal kmitocet");
    EXPECT_EQ(row(2), " 6            MHz");
    expectCursor(3, 1);
}

TEST_F(PrintStatementTest, NumberItemsKeepTheirSignPositionAndTrailingBlank) {
    PrintStatement(screen, errors, 0)
        .text(" f ")
        .zone()
        .number(SingleReal(6))
        .zone()
        .text(" I ")
        .zone()
        .number(-8.58f)
        .end();
    EXPECT_EQ(row(1), placed({{1, " f"}, {15, " 6"}, {29, " I"}, {43, "-8.58"}}));
    EXPECT_EQ(screen.cell(1, 48), ' ');
}

TEST_F(PrintStatementTest, AFourteenCharacterNumberPushesTheNextZonePastTheLine) {
    PrintStatement(screen, errors, 0)
        .text(std::string(40, 'L'))
        .zone()
        .number(1.234567e10f)
        .zone()
        .text("unit")
        .end();
    EXPECT_EQ(row(1), std::string(40, 'L') + "   1.234567E+10");
    EXPECT_EQ(row(2), "unit");
}

// What came before the number is shown, the number is not, and the report
// names the statement's position.
TEST_F(PrintStatementTest, ANumberWithoutAPrintedFormIsReportedAfterWhatCameBefore) {
    const ExtendedReal extendedValues[] = {extendedInfinity, -extendedInfinity, extendedNaN};
    const SingleReal singleValues[] = {std::numeric_limits<SingleReal>::infinity(),
                                       std::numeric_limits<SingleReal>::quiet_NaN()};
    std::vector<std::variant<ExtendedReal, SingleReal>> values(std::begin(extendedValues),
                                                               std::end(extendedValues));
    values.insert(values.end(), std::begin(singleValues), std::end(singleValues));
    for (const auto& value : values) {
        screen.clearScreen();
        PrintStatement statement(screen, errors, 1220);
        statement.text("spotreba je").zone();
        try {
            std::visit([&](auto v) { statement.number(v); }, value);
            ADD_FAILURE() << "no report";
        } catch (const Raised& raised) {
            EXPECT_EQ(raised.error, RunError::Overflow);
            EXPECT_EQ(raised.position, 1220);
        }
        EXPECT_EQ(screen.rowText(1), "spotreba je" + std::string(69, ' '));
        expectCursor(1, 15);
    }
}

TEST(ScreenPrintedForm, OnlyAFiniteValueHasOne) {
    char text[NumberText::capacity];
    EXPECT_EQ(Screen::printedForm(text, extendedInfinity), nullptr);
    EXPECT_EQ(Screen::printedForm(text, extendedNaN), nullptr);
    EXPECT_EQ(Screen::printedForm(text, std::numeric_limits<SingleReal>::infinity()), nullptr);
    EXPECT_EQ(Screen::printedForm(text, -std::numeric_limits<SingleReal>::quiet_NaN()), nullptr);
    const char* end = Screen::printedForm(text, -1.224181e-2_x);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(text), end), "-1.224181E-2 ");
    end = Screen::printedForm(text, std::numeric_limits<SingleReal>::max());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(text), end), " 3.402823E+38 ");
}

// The statement gathers what fits into one span; it must place everything
// where the screen's own steps would, from any column, on a narrow screen,
// and with the bottom row's scroll pending.
TEST(PrintStatementPlacing, GatheredItemsLandWhereTheScreensStepsPutThem) {
    struct Item {
        enum { Text, Zone, Number } kind;
        std::string text;
        SingleReal number = 0;
    };
    const std::vector<std::vector<Item>> statements{
        {{Item::Text, " f "},
         {Item::Zone, ""},
         {Item::Number, "", 6.03f},
         {Item::Zone, ""},
         {Item::Text, " I "},
         {Item::Zone, ""},
         {Item::Number, "", 8.559119f}},
        {{Item::Text, "spotreba je"},
         {Item::Zone, ""},
         {Item::Number, "", -1.234567e-20f},
         {Item::Zone, ""},
         {Item::Text, " [ mA ]"}},
        {{Item::Text, std::string(30, 'w')}, {Item::Zone, ""}, {Item::Text, std::string(50, 'v')}},
        {{Item::Zone, ""}, {Item::Zone, ""}, {Item::Number, "", 0.0f}},
    };
    for (const int width : {80, 40, 17}) {
        for (int column = 1; column <= width; ++column) {
            for (const bool pending : {false, true}) {
                for (std::size_t s = 0; s < statements.size(); ++s) {
                    SCOPED_TRACE(::testing::Message()
                                 << "statement " << s << " from column " << column << " of "
                                 << width << (pending ? ", scroll pending" : ""));
                    ScreenBackend nothingShown;
                    RecordedErrors errors;
                    Screen gathered(width, nothingShown);
                    Screen stepped(width, nothingShown);
                    for (Screen* screen : {&gathered, &stepped}) {
                        for (int r = 1; r < 24; ++r)
                            screen->endLine();
                        if (pending)
                            screen->putChars(std::string(static_cast<std::size_t>(width), 'p'));
                        screen->putChars(std::string(static_cast<std::size_t>(column - 1), 'x'));
                    }
                    PrintStatement statement(gathered, errors, 0);
                    for (const Item& item : statements[s]) {
                        switch (item.kind) {
                        case Item::Text:
                            statement.text(item.text);
                            stepped.printText(item.text);
                            break;
                        case Item::Zone:
                            statement.zone();
                            stepped.nextZone();
                            break;
                        case Item::Number:
                            statement.number(item.number);
                            stepped.printText(formatNumber(item.number));
                            break;
                        }
                    }
                    statement.end();
                    stepped.endLine();
                    for (int r = 1; r <= 25; ++r)
                        EXPECT_EQ(gathered.rowText(r), stepped.rowText(r)) << "row " << r;
                    EXPECT_EQ(gathered.cursorRow(), stepped.cursorRow());
                    EXPECT_EQ(gathered.cursorColumn(), stepped.cursorColumn());
                }
            }
        }
    }
}

} // namespace
