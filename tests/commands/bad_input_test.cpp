/*
 * Checks what the crystals and curve commands do with arguments at and beyond the edges of what
 * they take. Each test hands argument lists to runCommandLine, which returns the exit status and
 * the text of the two output streams, and compares these with expected text, mostly to the last
 * character. Most tests are driven by a local table whose rows hold the arguments and the expected
 * wording, so a new case is usually a new row. Numbers too small for single precision get tests of
 * their own, in which "@" in a row is replaced by each number in turn. The tests share no state
 * and can run in any order.
 */
#include "commands/command_run.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A refusal has three parts, checked together: exit status 2, an empty standard output, and a
// standard error equal to the expected line. Since the whole of standard error is compared, a
// second message, a missing newline or a changed quote fails the row as surely as a wrong text
// does.
TEST(BadInput, OneLineOnStandardErrorStatus2AndNothingOnStandardOutput) {
    // A row owns no text: the arguments are views and the message is a bare pointer. Whatever they
    // refer to has to live until the loop at the end has run, which literals do and which the
    // longer strings built below do by being locals of this test.
    struct Case {
        // Held by address because the loop tells the two commands apart by comparing this pointer
        // with &crystalsCommand.
        const Command* command;
        std::vector<std::string_view> arguments;
        // The expected line without its ending. The loop adds either the pointer to the help or a
        // plain newline, so a message that carried its own newline here would never match.
        const char* message;
        // In these rows it is set where the command line itself is wrongly put together: a missing
        // or extra operand, an unknown option, an option without its value or without the one it
        // depends on, or two that exclude each other. It stays false where a value was read and
        // refused, as for '5V', and where no set-up can be made.
        bool withUsage = false; // the pointer to the command's help follows
    };
    // Starts with a semicolon and ends with the newline because it continues the message on the
    // same line: "kmitocet crystals: missing SPEED" becomes "kmitocet crystals: missing SPEED; try
    // 'kmitocet crystals --help'".
    const std::string crystalsUsage = "; try 'kmitocet crystals --help'\n";
    const std::string curveUsage = "; try 'kmitocet curve --help'\n";
    // Rows are independent, and each pins the one complaint that wins when several are possible.
    // Some figures follow from a machine cycle being 12 clocks: 2000 cycles/ms is 24 MHz, and 500
    // cycles/ms is 6 MHz, so a 5 MHz crystal is too slow for it although 7.3728 MHz, given first,
    // is not. Others sit just past a rounding step of single precision: near 3 the steps are about
    // 0.00000024 apart, so 3.0000002 is stored as the step above 3 and refused. A newline in an
    // argument is quoted as '?', which keeps the message to one line.
    const Case cases[] = {
        {&crystalsCommand, {}, "kmitocet crystals: missing SPEED", true},
        {&crystalsCommand, {"500"}, "kmitocet crystals: missing VOLTAGE", true},
        {&crystalsCommand, {"500", "5", "7"}, "kmitocet crystals: unexpected argument '7'", true},
        {&crystalsCommand,
         {"500", "5", "--svg", "x"},
         "kmitocet crystals: unknown option '--svg'",
         true},
        {&crystalsCommand, {"500", "5", "-x"}, "kmitocet crystals: unknown option '-x'", true},
        {&crystalsCommand, {"500", "5", "-X"}, "kmitocet crystals: unknown option '-X'", true},
        // After "--" everything is an operand, a second "--" too.
        {&crystalsCommand,
         {"500", "5", "--", "--csv"},
         "kmitocet crystals: unexpected argument '--csv'",
         true},
        {&crystalsCommand, {"--", "-x", "5"}, "kmitocet crystals: the speed is not a number: '-x'"},
        {&crystalsCommand, {"--", "--", "5"}, "kmitocet crystals: the speed is not a number: '--'"},
        {&crystalsCommand,
         {"--", "-5", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '-5'"},
        {&crystalsCommand,
         {"500", "5", "--battery"},
         "kmitocet crystals: --battery needs a value",
         true},
        // A value joined by "=" is read as one that follows; an option
        // without a value takes none that way either, and no value is empty.
        {&crystalsCommand,
         {"500", "5", "--csv=1"},
         "kmitocet crystals: --csv takes no value: '--csv=1'",
         true},
        {&crystalsCommand,
         {"500", "5", "--bogus=1"},
         "kmitocet crystals: unknown option '--bogus=1'",
         true},
        {&crystalsCommand,
         {"500", "5", "--battery=-220"},
         "kmitocet crystals: the battery capacity must be more than 0 mAh: '-220'"},
        {&crystalsCommand,
         {"500", "5", "--battery=", "--csv"},
         "kmitocet crystals: --battery has an empty value",
         true},
        {&curveCommand, {"500", "5", "--svg="}, "kmitocet curve: --svg has an empty value", true},
        {&curveCommand,
         {"500", "5", "--svg", ""},
         "kmitocet curve: --svg has an empty value",
         true},
        {&curveCommand,
         {"500", "5", "--help=1"},
         "kmitocet curve: --help takes no value: '--help=1'",
         true},
        // Options are read in order, as getopt reads them: a refusal before
        // --help stands, and the value of an option is never an option.
        {&crystalsCommand,
         {"500", "5", "--bogus", "--help"},
         "kmitocet crystals: unknown option '--bogus'",
         true},
        {&crystalsCommand,
         {"500", "5", "--battery", "--help"},
         "kmitocet crystals: the battery capacity is not a number: '--help'"},
        {&curveCommand, {"500"}, "kmitocet curve: missing VOLTAGE", true},
        {&curveCommand, {"500", "5", "--csv"}, "kmitocet curve: unknown option '--csv'", true},
        {&curveCommand, {"500", "5", "--svg"}, "kmitocet curve: --svg needs a value", true},
        // Read strictly: the dialogue would take "11,0592" as 11.
        {&crystalsCommand,
         {"11,0592", "5"},
         "kmitocet crystals: the speed is not a number: '11,0592'"},
        {&crystalsCommand, {"500 ", "5"}, "kmitocet crystals: the speed is not a number: '500 '"},
        {&crystalsCommand, {"", "5"}, "kmitocet crystals: the speed is not a number: ''"},
        {&curveCommand, {"fast\n", "5"}, "kmitocet curve: the speed is not a number: 'fast?'"},
        {&crystalsCommand,
         {"0", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '0'"},
        {&crystalsCommand,
         {"-500", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '-500'"},
        // A negative number is refused as the number it is, never as an
        // option, and so is a word that could be meant as one.
        {&crystalsCommand,
         {"-.5", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '-.5'"},
        {&crystalsCommand,
         {"-1E3", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '-1E3'"},
        {&crystalsCommand,
         {"-0", "5"},
         "kmitocet crystals: the speed must be more than 0 cycles/ms: '-0'"},
        {&crystalsCommand, {"-inf", "5"}, "kmitocet crystals: the speed is not a number: '-inf'"},
        {&curveCommand,
         {"-Infinity", "5"},
         "kmitocet curve: the speed is not a number: '-Infinity'"},
        {&crystalsCommand,
         {"500", "-NaN"},
         "kmitocet crystals: the voltage is not a number: '-NaN'"},
        {&crystalsCommand, {"-5x", "5"}, "kmitocet crystals: the speed is not a number: '-5x'"},
        {&crystalsCommand, {"-info", "5"}, "kmitocet crystals: unknown option '-info'", true},
        {&curveCommand,
         {"2000.001", "5"},
         "kmitocet curve: the speed must be at most 2000 cycles/ms (24 MHz): '2000.001'"},
        {&crystalsCommand, {"1E39", "5"}, "kmitocet crystals: the speed is too large: '1E39'"},
        {&crystalsCommand, {"500", "4"}, "kmitocet crystals: the voltage must be 3 or 5 (V): '4'"},
        {&curveCommand,
         {"500", "3.0000002"},
         "kmitocet curve: the voltage must be 3 or 5 (V): '3.0000002'"},
        {&crystalsCommand, {"500", "5V"}, "kmitocet crystals: the voltage is not a number: '5V'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "0"},
         "kmitocet crystals: the battery capacity must be more than 0 mAh: '0'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "-220"},
         "kmitocet crystals: the battery capacity must be more than 0 mAh: '-220'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220mAh"},
         "kmitocet crystals: the battery capacity is not a number: '220mAh'"},
        // What the crystal is asked to do.
        {&crystalsCommand, {"500", "5", "--baud"}, "kmitocet crystals: --baud needs a value", true},
        {&crystalsCommand,
         {"500", "5", "--baud", "fast"},
         "kmitocet crystals: the UART rate is not a number: 'fast'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "0"},
         "kmitocet crystals: the UART rate must be a whole number from 1 to 1000000000 baud: '0'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "-9600"},
         "kmitocet crystals: the UART rate must be a whole number from 1 to 1000000000 baud: "
         "'-9600'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "9600.5"},
         "kmitocet crystals: the UART rate must be a whole number from 1 to 1000000000 baud: "
         "'9600.5'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "1E10"},
         "kmitocet crystals: the UART rate must be a whole number from 1 to 1000000000 baud: "
         "'1E10'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "9600", "--baud-error"},
         "kmitocet crystals: --baud-error needs a value",
         true},
        {&crystalsCommand,
         {"500", "5", "--baud", "9600", "--baud-error", "1%"},
         "kmitocet crystals: the UART error is not a number: '1%'"},
        {&crystalsCommand,
         {"500", "5", "--baud", "9600", "--baud-error", "-1"},
         "kmitocet crystals: the UART error must be 0 % or more: '-1'"},
        {&crystalsCommand,
         {"500", "5", "--baud-error", "2"},
         "kmitocet crystals: --baud-error needs --baud",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame"},
         "kmitocet crystals: --frame needs a value",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "10ms"},
         "kmitocet crystals: the frame is not a number: '10ms'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "0"},
         "kmitocet crystals: the frame must be from 0.01 ms to 10000 ms: '0'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "-10"},
         "kmitocet crystals: the frame must be from 0.01 ms to 10000 ms: '-10'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "0.009"},
         "kmitocet crystals: the frame must be from 0.01 ms to 10000 ms: '0.009'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10000.1"},
         "kmitocet crystals: the frame must be from 0.01 ms to 10000 ms: '10000.1'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--frame-error", "x"},
         "kmitocet crystals: the frame error is not a number: 'x'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--frame-error", "-50"},
         "kmitocet crystals: the frame error must be 0 ppm or more: '-50'"},
        {&crystalsCommand,
         {"500", "5", "--frame-error", "50"},
         "kmitocet crystals: --frame-error needs --frame",
         true},
        {&crystalsCommand,
         {"500", "5", "--crystal", "16", "--crystal"},
         "kmitocet crystals: --crystal needs a value",
         true},
        {&crystalsCommand,
         {"500", "5", "--crystal", "16MHz"},
         "kmitocet crystals: the crystal is not a number: '16MHz'"},
        {&crystalsCommand,
         {"500", "5", "--crystal", "25"},
         "kmitocet crystals: the crystal must be more than 0 MHz and at most 24 MHz: '25'"},
        {&crystalsCommand,
         {"500", "5", "--crystal", "7.3728", "--crystal", "5"},
         "kmitocet crystals: the crystal '5' MHz is not above the full-load frequency, 6 MHz"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--board-ma"},
         "kmitocet crystals: --board-ma needs a value",
         true},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--board-ma", "1mA"},
         "kmitocet crystals: the board current is not a number: '1mA'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--board-ma", "-1"},
         "kmitocet crystals: the board current must be 0 mA or more: '-1'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--self-discharge", "-3"},
         "kmitocet crystals: the self-discharge must be 0 % or more: '-3'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--self-discharge", "101"},
         "kmitocet crystals: the self-discharge must be at most 100 % a year: '101'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--self-discharge", "3%"},
         "kmitocet crystals: the self-discharge is not a number: '3%'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--usable", "0"},
         "kmitocet crystals: the usable capacity must be more than 0 % and at most 100 %: '0'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--usable", "100.0001"},
         "kmitocet crystals: the usable capacity must be more than 0 % and at most 100 %: "
         "'100.0001'"},
        {&crystalsCommand,
         {"500", "5", "--battery", "220", "--usable", "80%"},
         "kmitocet crystals: the usable capacity is not a number: '80%'"},
        {&crystalsCommand,
         {"500", "5", "--isr-cycles", "20"},
         "kmitocet crystals: --isr-cycles needs --frame",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--isr-cycles", "2.5"},
         "kmitocet crystals: the interrupt's cycles must be a whole number from 0 to 1000000: "
         "'2.5'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--isr-cycles", "-1"},
         "kmitocet crystals: the interrupt's cycles must be a whole number from 0 to 1000000: "
         "'-1'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--isr-cycles", "20x"},
         "kmitocet crystals: the interrupt's cycles are not a number: '20x'"},
        {&crystalsCommand,
         {"500", "5", "--max-utilisation", "0"},
         "kmitocet crystals: the utilisation must be more than 0 % and at most 100 %: '0'"},
        {&crystalsCommand,
         {"500", "5", "--max-utilisation", "101"},
         "kmitocet crystals: the utilisation must be more than 0 % and at most 100 %: '101'"},
        {&crystalsCommand,
         {"500", "5", "--setup"},
         "kmitocet crystals: --setup needs --frame",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--crystal", "12", "--crystal", "16", "--setup"},
         "kmitocet crystals: --setup prints one crystal's set-up: give --crystal once",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--setup", "--csv"},
         "kmitocet crystals: --setup and --csv each print the whole output: give one",
         true},
        // At 3 V a board runs within its rating, and no crystal within it
        // makes 115200 baud exactly.
        {&crystalsCommand,
         {"500", "3", "--frame", "10", "--baud", "115200", "--baud-error", "0", "--setup"},
         "kmitocet crystals: no set-up: no crystal listed within its rating meets what is "
         "asked"},
        // 0.01 ms at 1 MHz is under a machine cycle, which becomes 1.
        {&crystalsCommand,
         {"1", "5", "--frame", "0.01", "--crystal", "1", "--setup"},
         "kmitocet crystals: no set-up for 1 MHz: timer 0's interval, 1 machine cycles, is not "
         "longer than the 8 its reload takes"},
        // A tolerance is compared as written: a digit past those kept
        // would be lost.
        {&crystalsCommand,
         {"500", "5", "--baud", "9600", "--baud-error", "1.0000000000000000001"},
         "kmitocet crystals: the UART error is taken to 18 significant digits: "
         "'1.0000000000000000001'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--frame-error", "50.000000000000000001"},
         "kmitocet crystals: the frame error is taken to 18 significant digits: "
         "'50.000000000000000001'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--frame-error", "1E39"},
         "kmitocet crystals: the frame error is too large: '1E39'"},
        {&crystalsCommand,
         {"500", "5", "--timer-mode", "2"},
         "kmitocet crystals: --timer-mode needs --frame",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--timer-mode", "0"},
         "kmitocet crystals: the timer mode must be 1 or 2: '0'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--timer-mode", "2.0"},
         "kmitocet crystals: the timer mode must be 1 or 2: '2.0'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--timer-mode", "2", "--setup"},
         "kmitocet crystals: the set-up is printed for mode 1: --setup takes no --timer-mode 2",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "1", "--timer-mode", "2", "--reload-latency", "3"},
         "kmitocet crystals: --reload-latency counts a mode 1 routine's cycles: mode 2 reloads "
         "by itself",
         true},
        {&crystalsCommand,
         {"500", "5", "--reload-latency", "3"},
         "kmitocet crystals: --reload-latency needs --frame",
         true},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--reload-latency", "1.5"},
         "kmitocet crystals: the reload's latency must be a whole number of machine cycles from 0 "
         "to 60000: '1.5'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--reload-latency", "-1"},
         "kmitocet crystals: the reload's latency must be a whole number of machine cycles from 0 "
         "to 60000: '-1'"},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--reload-latency", "8 cycles"},
         "kmitocet crystals: the reload's latency is not a number: '8 cycles'"},
        {&crystalsCommand,
         {"500", "5", "--usable", "80"},
         "kmitocet crystals: --usable needs --battery",
         true},
        {&crystalsCommand,
         {"500", "5", "--board-ma", "1"},
         "kmitocet crystals: --board-ma needs --battery",
         true},
        {&crystalsCommand,
         {"500", "5", "--self-discharge", "3", "--csv"},
         "kmitocet crystals: --self-discharge needs --battery",
         true},
    };
    // A long argument is quoted by its start and its length, so the line
    // stays short.
    const std::string digits(100000, '1');
    // Two dashes and 60 letters make the 62 characters that the expected message counts; change
    // the 60 and that count has to change with it.
    const std::string option = "--" + std::string(60, 'x');
    // The part of a long argument that is still quoted: its first 40 characters. For the option
    // those are the two dashes and 38 letters, which is why its message takes substr(0, 40) of the
    // whole and not 40 letters.
    const std::string start(40, '1');
    // The closing quote comes right after the 40 characters, before the dots, so the dots and the
    // length are not mistaken for part of the argument. The length given is that of the full
    // argument, not of what was cut off.
    const std::string quotedDigits = "'" + start + "'... (100000 characters)";
    // These strings have to be named locals: the rows below keep only c_str() pointers into them,
    // which would dangle if the strings were temporaries. Being built at run time, they could not
    // stand in the first table as literals do.
    const std::string longMessages[] = {
        "kmitocet crystals: the speed must be at most 2000 cycles/ms (24 MHz): " + quotedDigits,
        "kmitocet curve: the voltage must be 3 or 5 (V): " + quotedDigits,
        "kmitocet crystals: unknown option '" + option.substr(0, 40) + "'... (62 characters)",
    };
    // Covers the three places where a long text can be quoted: a speed over its limit, a voltage
    // that is neither 3 nor 5, and an option that is not known. The order matches longMessages, as
    // rows pick their message by index.
    const Case longCases[] = {
        {&crystalsCommand, {digits, "5"}, longMessages[0].c_str()},
        {&curveCommand, {"500", digits}, longMessages[1].c_str()},
        {&crystalsCommand, {"500", "5", option}, longMessages[2].c_str(), true},
    };
    // Copies the rows into one list so that both tables go through the same checks. Only pointers
    // and views are copied with them; the text stays in the literals and in digits, option and
    // longMessages, which are declared earlier and so outlive the list.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(longCases), std::end(longCases));
    for (const Case& c : all) {
        // Each row is a run of its own, with only the arguments after the command's name; the
        // "kmitocet crystals: " in front of the message comes from the command and not from the
        // row.
        const CommandRun run = runCommandLine(*c.command, c.arguments);
        // The expectations do not stop the loop, so one run of the test shows every row that
        // fails. The message is added to the output because status and stream alone would not tell
        // which row it was.
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        // Anything that is not crystalsCommand is taken as curve, so a row for a third command
        // would need its own usage text here.
        const std::string usage = c.command == &crystalsCommand ? crystalsUsage : curveUsage;
        // The conditional yields a std::string in both cases, as usage is one and "\n" is
        // converted to match it. That makes the plus a concatenation; with two literals it would
        // be an attempt to add pointers.
        EXPECT_EQ(run.err, c.message + (c.withUsage ? usage : "\n"));
    }
}

// "--" may stand before the operands, between them or after the last one with nothing left to end,
// and in each place it must vanish without a trace: the output has to equal that of the same
// command without it. The option is put ahead of "--" in every list, since after it "--csv" would
// be an operand.
TEST(BadInput, DoubleDashEndsTheOptionsAnywhere) {
    // The reference the other runs are held against. Comparing with a fresh run instead of a fixed
    // text keeps this test free of what the CSV itself contains.
    const CommandRun plain = runCommandLine(crystalsCommand, {"500", "5", "--csv"});
    // An assertion and not an expectation: if the reference run fails, its output is no measure
    // for the others, and going on would only add misleading failures.
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The range is a temporary vector that the loop itself keeps alive until it ends, and the
    // views inside point at literals, so the reference to each list stays valid in the body.
    for (const std::vector<std::string_view>& arguments :
         std::vector<std::vector<std::string_view>>{{"--csv", "--", "500", "5"},
                                                    {"500", "--csv", "--", "5"},
                                                    {"500", "5", "--csv", "--"}}) {
        // The status is checked besides the output so that a refusal shows its message, which a
        // mere difference in the output would hide.
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, plain.out);
    }
}

// A number too small for the format it is kept in still has its sign: a
// negative one is refused as negative, and a positive one below the least
// an argument takes is refused naming that least; where 0 is taken, a
// positive one kept as 0 is 0. The battery's figures are below.
TEST(BadInput, TinyNumbersAreRefusedByTheirSignOrTheLeastTaken) {
    // 1E-5000 is below even the least extended value the number is read into.
    const char* positives[] = {"1E-300", "1e-46", "1E-5000"};
    // The same idea on the negative side, spread over the formats: -1E-300 is lost in a single but
    // not in a double, -5e-324 is at the very bottom of a double, -1e-4000 needs the extended
    // format, and -1E-5000 is below that too. The sign must survive in each, though the stored
    // value may be a zero.
    const char* negatives[] = {"-1E-300", "-5e-324", "-1e-4000", "-1E-5000"};
    struct Case {
        const Command* command;
        std::vector<std::string_view> arguments; // "@" stands for the tiny number
        // The message with the number's quotes in place of "@"; none when
        // the command takes the number as 0.
        const char* positive;
        // Has no null case, unlike positive: a negative number is refused in every row, even where
        // 0 itself would be taken.
        const char* negative;
        // A tolerance is taken as written, not as the 0 a single stores:
        // the report names it, and only what is exactly 0 is within it.
        bool tolerance = false;
    };
    // Names the least speed taken so that the user learns what to type instead. The figure is
    // spelled exactly as the message prints it and is tried from both sides in the next test.
    const char* speedTooSmall = "the speed is too small: @ cycles/ms is below 7.020505E-43, the "
                                "least that is not 0 cycles/us in single precision";
    // Differs from the positive message because the reason differs: -1E-300 is wrong by its sign,
    // whatever the precision, while 1E-300 would be a speed if it did not become 0.
    const char* speedNotPositive = "the speed must be more than 0 cycles/ms: @";
    const char* voltage = "the voltage must be 3 or 5 (V): @";
    const char* baud = "the UART rate must be a whole number from 1 to 1000000000 baud: @";
    const char* frame = "the frame must be from 0.01 ms to 10000 ms: @";
    // Voltage, UART rate and frame use one text for both signs, as a tiny number of either sign
    // falls outside what they take. The two tolerances take 0, so a tiny positive one succeeds and
    // only the negative one has a message.
    const Case cases[] = {
        {&crystalsCommand, {"@", "5"}, speedTooSmall, speedNotPositive},
        {&curveCommand, {"@", "3"}, speedTooSmall, speedNotPositive},
        {&crystalsCommand, {"500", "@"}, voltage, voltage},
        {&curveCommand, {"500", "@"}, voltage, voltage},
        {&crystalsCommand, {"500", "5", "--baud", "@"}, baud, baud},
        {&crystalsCommand,
         {"500", "5", "--baud", "9600", "--baud-error", "@"},
         nullptr,
         "the UART error must be 0 % or more: @",
         true},
        {&crystalsCommand, {"500", "5", "--frame", "@"}, frame, frame},
        {&crystalsCommand,
         {"500", "5", "--frame", "10", "--frame-error", "@"},
         nullptr,
         "the frame error must be 0 ppm or more: @",
         true},
    };
    // Puts the number where "@" stands, as in "must be more than 0 cycles/ms: @" with '-1E-300'
    // for the mark. The text must hold an "@": without one, find gives npos and replace throws
    // std::out_of_range. Only the first is replaced. Text is taken by value so that the row's
    // template is left as it was for the next number.
    const auto with = [](std::string text, std::string_view number) {
        const std::size_t at = text.find('@');
        return text.replace(at, 1, number);
    };
    // Only an argument that is "@" as a whole is replaced. The result owns its strings, so it does
    // not depend on how long the number's text lives.
    const auto withNumber = [&](const Case& c, std::string_view number) {
        std::vector<std::string> arguments;
        for (const std::string_view argument : c.arguments)
            arguments.push_back(argument == "@" ? std::string(number) : std::string(argument));
        return arguments;
    };
    // Makes the views that runCommandLine wants from owned strings. The views are valid only while
    // the vector is, which holds in the calls below: the temporary passed in lives until the full
    // expression with the call has ended.
    const auto run = [](const Command& command, const std::vector<std::string>& arguments) {
        return runCommandLine(command,
                              std::vector<std::string_view>(arguments.begin(), arguments.end()));
    };
    // Each row is tried with each of the positive and negative numbers, so a row stands for seven
    // runs, and the two tolerance rows need further ones with "0" to compare with.
    for (const Case& c : cases) {
        const std::string name = c.command == &crystalsCommand ? "crystals" : "curve";
        // Checks one number in one row. A null message means that the command must succeed and
        // print what it prints for 0, apart from the tolerance it names; otherwise the run must be
        // refused with exactly that message.
        const auto check = [&](const char* number, const char* message) {
            const CommandRun tiny = run(*c.command, withNumber(c, number));
            if (message == nullptr) {
                EXPECT_EQ(tiny.status, 0) << number << ": " << tiny.err;
                // The expected output is made by running the same row with a plain "0", so the
                // test does not spell out a whole report that may change for other reasons.
                std::string asZero = run(*c.command, withNumber(c, "0")).out;
                // The report names the tolerance that was typed, so the zeros that stand for it in
                // the reference have to be turned into the number first. The number's spelling may
                // differ from the report's: 1e-46 comes back with a capital E. Comparing with a
                // string_view compares the characters, where two plain pointers would be compared
                // by address.
                if (c.tolerance) {
                    // As the report prints it: below the least extended
                    // value, 1E-5000 prints as 0.
                    const std::string shown = number == std::string_view("1e-46")     ? "1E-46"
                                              : number == std::string_view("1E-5000") ? "0"
                                                                                      : number;
                    // The word in front picks out the zeros that are the tolerance, and the blank
                    // behind keeps 0.5 or 0.01 from matching. Only the word and the 0 are
                    // replaced, so "within 0 ppm" becomes "within 1E-46 ppm" with its blank kept.
                    // The search goes on one character further because for 1E-5000 the new text is
                    // the old one and would be found again for ever.
                    for (const std::string word : {"within ", "the "})
                        for (std::size_t at = asZero.find(word + "0 "); at != std::string::npos;
                             at = asZero.find(word + "0 ", at + 1))
                            asZero.replace(at, word.size() + 1, word + shown);
                }
                EXPECT_EQ(tiny.out, asZero) << number;
                // Leaves the lambda only, so the loop goes on with the next number; the checks
                // below are for refusals and would use the null message.
                return;
            }
            EXPECT_EQ(tiny.status, 2) << number;
            EXPECT_EQ(tiny.out, "") << number;
            // The number goes in with its quotes, spelled as it was typed: -5e-324 keeps its small
            // e here, whereas a report prints a capital one. No pointer to the help follows, as
            // the form of the command line is right and only the value is not.
            EXPECT_EQ(tiny.err, "kmitocet " + name + ": " +
                                    with(message, "'" + std::string(number) + "'") + "\n");
        };
        // The sign decides which message is expected, so the two lists must not be mixed: a
        // negative number among the positives would be held against the text about size.
        for (const char* number : positives)
            check(number, c.positive);
        for (const char* number : negatives)
            check(number, c.negative);
    }
}

// The least speed named is taken, and the next single below it is
// refused: 501 of the least single, 2^-149, is the first whose
// thousandth rounds to it and not to 0 (500 of them are the tie, which goes
// to the even 0).
TEST(BadInput, TheLeastSpeedNamedIsTaken) {
    // Both commands are tried, each at a different voltage, because each has to take the speed
    // that its own refusal names as the least. Only the status matters here.
    EXPECT_EQ(runCommandLine(crystalsCommand, {"7.020505E-43", "5"}).status, 0);
    EXPECT_EQ(runCommandLine(curveCommand, {"7.020505E-43", "3"}).status, 0);
    // In units of the least single, about 1.4013E-45, this is 500 and the speed above is 501, so
    // the two are neighbours and no value between them is left untried.
    EXPECT_EQ(runCommandLine(crystalsCommand, {"7.006492E-43", "5"}).err,
              "kmitocet crystals: the speed is too small: '7.006492E-43' cycles/ms is below "
              "7.020505E-43, the least that is not 0 cycles/us in single precision\n");
}

// The battery's figures are taken as typed, so one far below a single's
// range is that figure, in the head and the arithmetic; only one the
// reader takes as 0, whose power of 10 could be too large to work with, is
// refused, and a negative one as negative.
TEST(BadInput, TinyBatteryFiguresAreTakenAsTyped) {
    // The rows go with crystals alone, as the battery is an option of that command. Each describes
    // a figure three ways: how the head shows it when taken, how it is named when too small, and
    // how it is refused when negative.
    struct Case {
        std::vector<std::string_view> arguments; // "@" stands for the tiny number
        // Only what comes after the "battery" label, which the check puts in front. A newline
        // inside it is part of the expected output.
        const char* head;                        // with the number in place of "@"
        // Joined with unit to build the message for 1E-5000, as in "the battery capacity is too
        // small: '1E-5000' mAh is below the least number the program reads".
        const char* what;
        const char* unit;
        const char* negative;
    };
    // One figure at a time is tiny while the others keep ordinary values or go unmentioned, so the
    // head also shows that the defaults are untouched. The options that describe the battery come
    // after "--battery 220" because they are refused without it. With --usable the head runs on to
    // a second line, whose leading blanks count in the comparison.
    const Case cases[] = {
        {{"--battery", "@"},
         "@ mAh, board 0 mA, self-discharge 0 % a year",
         "the battery capacity",
         "mAh",
         "the battery capacity must be more than 0 mAh: @"},
        {{"--battery", "220", "--board-ma", "@"},
         "220 mAh, board @ mA, self-discharge 0 % a year",
         "the board current",
         "mA",
         "the board current must be 0 mA or more: @"},
        {{"--battery", "220", "--self-discharge", "@"},
         "220 mAh, board 0 mA, self-discharge @ % a year",
         "the self-discharge",
         "%",
         "the self-discharge must be 0 % or more: @"},
        {{"--battery", "220", "--usable", "@"},
         "220 mAh, board 0 mA, self-discharge 0 % a year,\n                      @ % usable",
         "the usable capacity",
         "%",
         "the usable capacity must be more than 0 % and at most 100 %: @"},
    };
    // Here too the text must contain an "@". The head takes the bare number and the refusals take
    // it in quotes, so the quotes are added by the caller.
    const auto with = [](std::string text, std::string_view number) {
        const std::size_t at = text.find('@');
        return text.replace(at, 1, number);
    };
    // Puts the speed and voltage first and then the row's options. The views go straight to the
    // command without a copy, which is enough because every number passed in is a literal.
    const auto run = [](const Case& c, std::string_view number) {
        std::vector<std::string_view> arguments{"500", "5"};
        for (const std::string_view argument : c.arguments)
            arguments.push_back(argument == "@" ? number : argument);
        return runCommandLine(crystalsCommand, arguments);
    };
    for (const Case& c : cases) {
        // None of these can be held in a single, and 1E-4900 not even in a double, yet each must
        // come back digit for digit. Written with a capital E, as the head prints it, so that one
        // text serves as both input and expected output.
        for (const char* number : {"1E-300", "1E-46", "1E-4900"}) {
            const CommandRun tiny = run(c, number);
            EXPECT_EQ(tiny.status, 0) << number << ": " << tiny.err;
            // The newlines at both ends make the match a whole line or pair of lines, so a figure
            // followed by further digits or an extra note would not pass. The rest of the report
            // is left out of the comparison.
            EXPECT_NE(tiny.out.find("\nbattery               " + with(c.head, number) + "\n"),
                      std::string::npos)
                << tiny.out;
        }
        // Below the least extended value, so it is read as 0. It must be refused even for the
        // board current and the self-discharge, where a typed 0 is taken: a figure that was not 0
        // may not silently become it.
        const CommandRun below = run(c, "1E-5000");
        EXPECT_EQ(below.status, 2);
        EXPECT_EQ(below.err, "kmitocet crystals: " + std::string(c.what) +
                                 " is too small: '1E-5000' " + c.unit +
                                 " is below the least number the program reads\n");
        // The pair holds one number that is kept and one that is read as 0. Both must give the
        // same complaint about the sign, so for -1E-5000 the sign has to be looked at before the
        // size.
        for (const char* number : {"-1E-300", "-1E-5000"})
            EXPECT_EQ(run(c, number).err,
                      "kmitocet crystals: " + with(c.negative, "'" + std::string(number) + "'") +
                          "\n")
                << number;
    }
}

// Each end of a range is inside it, and the head says the value as taken.
TEST(BadInput, TheEndsOfEachRangeAreTaken) {
    // One row for each end, with just the options needed to reach it; the speed of 500 and the
    // voltage of 5 are the same for all rows and are added in the loop.
    struct Case {
        std::vector<std::string_view> options;
        const char* head; // the line the option adds to the head
    };
    // These are the neighbours of values refused in the first table: a frame of 0.01 ms is taken
    // where 0.009 is not, and 10000 where 10000.1 is not. The usable capacity has no lowest end,
    // since 0 itself is refused, so a tiny 1E-45 stands in for it. The utilisation of 100 % is
    // recognised by the best crystal line and not by a line that repeats the option. Where a
    // tolerance is not given, the line shows the default: 1 % for the UART and 50 ppm for the
    // frame.
    const Case cases[] = {
        {{"--baud", "1"}, "UART                  1 baud within 1 %"},
        {{"--baud", "1000000000"}, "UART                  1000000000 baud within 1 %"},
        {{"--baud", "9600", "--baud-error", "0"}, "UART                  9600 baud within 0 %"},
        {{"--frame", "0.01"}, "frame                 0.01 ms within 50 ppm"},
        {{"--frame", "10000"}, "frame                 10000 ms within 50 ppm"},
        {{"--frame", "10", "--frame-error", "0"}, "frame                 10 ms within 0 ppm"},
        {{"--battery", "220", "--board-ma", "0", "--self-discharge", "100"},
         "battery               220 mAh, board 0 mA, self-discharge 100 % a year"},
        {{"--battery", "220", "--usable", "1E-45"},
         "battery               220 mAh, board 0 mA, self-discharge 0 % a year,\n"
         "                      1E-45 % usable"},
        {{"--frame", "1", "--isr-cycles", "1000000"},
         "interrupt             1000000 cycles each, in the utilisation"},
        {{"--max-utilisation", "100"}, "best crystal          16.384 MHz, 6.576 mA, ratio 1.0003"},
        {{"--battery", "220", "--usable", "100"},
         "battery               220 mAh, board 0 mA, self-discharge 0 % a year,\n"
         "                      100 % usable"},
        {{"--battery", "220", "--self-discharge", "0"},
         "battery               220 mAh, board 0 mA, self-discharge 0 % a year"},
    };
    // A taken value has to do two things: leave the status at 0 and appear in the head. The status
    // alone would not show a value that was accepted but rounded or clipped to the range.
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments{"500", "5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        EXPECT_EQ(run.status, 0) << c.head << ": " << run.err;
        // Bounded by newlines for the same reason as in the battery test: "1 baud within 1 %" must
        // be the whole value, and not the tail of a longer number or the start of a longer line.
        EXPECT_NE(run.out.find("\n" + std::string(c.head) + "\n"), std::string::npos) << run.out;
    }
}

// What the dialogue accepts, the commands accept: entries compared as
// they are stored.
TEST(BadInput, EntriesAreComparedAsStored) {
    // A typed number is rounded to single precision before it is compared. Near 2000 the steps are
    // about 0.000122 apart, so 2000.00006 is less than half a step over and becomes 2000, while
    // 2000.001 in the first table is several steps over. In the same way 3.0000001 becomes 3. The
    // third list shows that an exponent and a plus sign are read, and the last that a speed far
    // below the normal range is taken while it stays above the least one.
    for (const std::vector<std::string_view>& arguments :
         std::vector<std::vector<std::string_view>>{
             {"2000.00006", "5"}, {"500", "3.0000001"}, {"5E2", "+5"}, {"1.2E-41", "5"}}) {
        // Only acceptance is checked, so the reports may differ. Both arguments are printed on
        // failure, which is why every list has to hold two.
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        EXPECT_EQ(run.status, 0) << arguments[0] << " " << arguments[1] << ": " << run.err;
    }
}

} // namespace
