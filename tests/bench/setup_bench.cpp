// The printed set-up on the bench: each design's source compiled with SDCC
// and run in ucsim's 8051, whose clock counts the machine cycles between
// timer 0's interrupts, between the frames, and of the UART's bytes; each
// must be the figure the program gives for it, exactly.
//
// Given the built program as its argument, it also takes a few designs'
// sources from `kmitocet crystals ... --setup` itself, and checks the
// table's reload against each.
//
// Exit status 0 when every design holds, 1 when one does not (each says
// why), 77 (skipped) without sdcc or s51 on the PATH.

#include "commands/crystal_choice.h"
#include "commands/setup_source.h"
#include "commands/timers.h"
#include "runtime/real_arithmetic.h"
#include "support/file_contents.h"
#include "support/on_path.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int skipped = 77;
constexpr long periodsPerCycle = 12;
constexpr long timer0Vector = 0x0B;
constexpr long serialVector = 0x23;
constexpr int intervalsMeasured = 100;
constexpr int framesMeasured = 3;
constexpr int bytesMeasured = 10;
// The bench's serial routine writes SBUF this many cycles after TI is set:
// the interrupt's response from idle (3), the vector's LJMP and the MOV.
constexpr long serialResendCycles = 7;

void write(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Runs a program with standard input and output from and to files (the
// output's errors too), and returns whether it ended with status 0.
bool run(std::vector<std::string> arguments, const std::string& input, const std::string& output) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Design {
    Crystal crystal;
    FrameLength frame;
    long baud;
    bool measureUart; // once for each crystal and rate
};

// One compiled program's run in ucsim: the machine cycles at which each of
// `stops` breakpoint stops came, from the reset.
struct Stops {
    std::vector<long long> cycles;
    std::string problem;
};

Stops stopsAt(const std::string& folder, const std::string& program, long hertz,
              const std::string& breakpoint, int stops) {
    std::string commands = breakpoint + "\n";
    for (int i = 0; i < stops; ++i)
        commands += "run\nstate\n";
    commands += "quit\n";
    const std::string input = folder + "/" + program + ".ucsim";
    const std::string output = folder + "/" + program + ".out";
    write(input, commands);
    Stops found;
    if (!run({"s51", "-t", "C51", "-X", std::to_string(hertz), folder + "/" + program + ".ihx"},
             input, output)) {
        found.problem = "s51 failed, see " + output;
        return found;
    }
    const std::string text = contentsOf(output);
    static const std::regex total(R"(Total time since last reset= \S+ sec \((\d+) clks\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), total);
         it != std::sregex_iterator(); ++it) {
        const long long clocks = std::stoll((*it)[1]);
        if (clocks % periodsPerCycle != 0) {
            found.problem = "a stop between machine cycles, see " + output;
            return found;
        }
        found.cycles.push_back(clocks / periodsPerCycle);
    }
    if (static_cast<int>(found.cycles.size()) != stops)
        found.problem = "not every run stopped at the breakpoint, see " + output;
    return found;
}

bool compile(const std::string& folder, const std::string& program) {
    return run({"sdcc", "-mmcs51", "-o", folder + "/", folder + "/" + program + ".c"}, "/dev/null",
               folder + "/" + program + ".sdcc");
}

std::string hexAddress(long address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04lx", address);
    return text;
}

// The address SDCC's listing gives the routine's SETB, where a frame begins.
std::optional<long> frameStartAddress(const std::string& listing) {
    static const std::regex setb(R"(^\s+([0-9A-F]{6}) D2 [0-9A-F]{2} .*setb\s+_frameStarts)",
                                 std::regex::multiline | std::regex::icase);
    std::smatch match;
    if (!std::regex_search(listing, match, setb))
        return std::nullopt;
    return std::stol(match[1], nullptr, 16);
}

// The differences of consecutive stops after the first, all equal to
// `expected`; otherwise what they were.
std::string intervalsProblem(const std::vector<long long>& cycles, long long expected,
                             const char* what) {
    for (std::size_t i = 2; i < cycles.size(); ++i) {
        const long long interval = cycles[i] - cycles[i - 1];
        if (interval != expected)
            return std::string(what) + " " + std::to_string(i - 1) + " took " +
                   std::to_string(interval) + " machine cycles, not " + std::to_string(expected);
    }
    return {};
}

// The figures a source in `folder`/setup.c is measured against.
struct Expected {
    long hertz;
    long countsPerInterrupt;
    long interruptsPerFrame;
    std::optional<UartSetting> uart; // measured where given
};

// What a set-up's runs show against its figures; empty when they agree.
std::string measure(const Expected& expected, const std::string& folder) {
    const long hertz = expected.hertz;
    if (!compile(folder, "setup"))
        return "sdcc refused the set-up, see " + folder + "/setup.sdcc";

    // Timer 0: each interval, and each frame.
    const Stops interrupts =
        stopsAt(folder, "setup", hertz, "break " + hexAddress(timer0Vector), intervalsMeasured + 2);
    if (!interrupts.problem.empty())
        return interrupts.problem;
    std::string problem =
        intervalsProblem(interrupts.cycles, expected.countsPerInterrupt, "timer 0's interval");
    if (!problem.empty())
        return problem;
    const std::optional<long> frameStart = frameStartAddress(contentsOf(folder + "/setup.rst"));
    if (!frameStart)
        return "no frame start in " + folder + "/setup.rst";
    const Stops frames =
        stopsAt(folder, "setup", hertz, "break " + hexAddress(*frameStart), framesMeasured + 2);
    if (!frames.problem.empty())
        return frames.problem;
    problem = intervalsProblem(
        frames.cycles,
        static_cast<long long>(expected.interruptsPerFrame) * expected.countsPerInterrupt, "frame");
    if (!problem.empty())
        return problem;
    if (!expected.uart)
        return {};
    const UartSetting& uart = *expected.uart;

    // The UART: the set-up's own, with bytes sent back to back.
    write(folder + "/uart.c", "#define main designMain\n"
                              "#include \"setup.c\"\n"
                              "#undef main\n"
                              "void byteSent(void) __interrupt(SI0_VECTOR) __naked\n"
                              "{\n"
                              "    __asm\n"
                              "        mov _SBUF,#0x55\n"
                              "        clr _TI\n"
                              "        reti\n"
                              "    __endasm;\n"
                              "}\n"
                              "void main(void)\n"
                              "{\n"
                              "    setUp();\n"
                              "    ET0 = 0;\n"
                              "    ES = 1;\n"
                              "    SBUF = 0x55;\n"
                              "    for (;;)\n"
                              "        PCON |= IDL;\n"
                              "}\n");
    if (!compile(folder, "uart"))
        return "sdcc refused the UART's test, see " + folder + "/uart.sdcc";
    const Stops bytes =
        stopsAt(folder, "uart", hertz, "break " + hexAddress(serialVector), bytesMeasured + 2);
    if (!bytes.problem.empty())
        return bytes.problem;
    // A byte is 10 bits of 32 timer 1 overflows (16 with SMOD), each
    // 256 - TH1 cycles; the next begins at the first overflow after SBUF is
    // written, whole overflows later where the resend takes longer than one.
    const long overflow = 256 - uart.th1;
    const long long byteTime = 10LL * (uart.smod == 1 ? 16 : 32) * overflow;
    const long long spacing = byteTime + overflow * ((serialResendCycles - 1) / overflow);
    problem = intervalsProblem(bytes.cycles, spacing, "byte");
    if (!problem.empty())
        return problem;
    // The rate of that byte time is the one the table shows.
    const ExtendedReal measured = divide(10 * hertz, periodsPerCycle * byteTime);
    if (!(measured == uart.rateMade))
        return "the byte time gives another rate than the table's";
    return {};
}

// A design's source as the set-up writes it, measured against the timer's
// figures.
std::string check(const Design& design, const std::string& folder) {
    const long hertz = design.crystal.hertz;
    const FrameTimer timer = frameTimer(hertz, design.frame);
    const UartSetting uart = uartSettingFor(hertz, design.baud);
    const std::optional<SetupDesign> setup = setupDesign(timer, uart);
    if (!setup)
        return "no set-up for " + std::to_string(timer.countsPerInterrupt) + " cycles";
    write(folder + "/setup.c", setupSource(*setup));
    return measure({hertz, timer.countsPerInterrupt, timer.interruptsPerFrame,
                    design.measureUart ? std::optional<UartSetting>(uart) : std::nullopt},
                   folder);
}

// A design as the program's command line asks it, and the rate it asks.
struct ProgramDesign {
    std::vector<std::string> arguments; // after "crystals"
    std::optional<long> baud;
};

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
        fields.push_back(cell);
    return fields;
}

// The CSV's cell of `column` on the row of `crystal`; empty where none.
std::string csvCell(const std::string& csv, const std::string& crystal, const std::string& column) {
    std::stringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = fieldsOf(line);
    const auto at = std::find(header.begin(), header.end(), column);
    if (at == header.end())
        return {};
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = fieldsOf(line);
        if (!cells.empty() && cells.front() == crystal &&
            static_cast<std::size_t>(at - header.begin()) < cells.size())
            return cells[static_cast<std::size_t>(at - header.begin())];
    }
    return {};
}

// The program's own --setup output compiled and timed, with the crystal
// and the counts its comment names, and the table's reload and interrupts
// for that crystal what the routine writes and counts.
std::string checkProgram(const std::string& program, const ProgramDesign& design,
                         const std::string& folder) {
    std::vector<std::string> command{program, "crystals"};
    command.insert(command.end(), design.arguments.begin(), design.arguments.end());
    command.push_back("--setup");
    if (!run(command, "/dev/null", folder + "/setup.c"))
        return "the program printed no set-up, see " + folder + "/setup.c";
    const std::string source = contentsOf(folder + "/setup.c");
    static const std::regex named(
        R"(Crystal (\S+) MHz; frame \S+ ms, (\d+) x (\d+) machine cycles of timer 0)");
    std::smatch match;
    if (!std::regex_search(source, match, named))
        return "the set-up names no crystal and counts, see " + folder + "/setup.c";
    const std::string megahertz = match[1];
    const long interrupts = std::stol(match[2]);
    const long counts = std::stol(match[3]);
    const long hertz = readCrystal(megahertz).hertz;

    command.back() = "--csv";
    if (!run(command, "/dev/null", folder + "/table.csv"))
        return "the program printed no table, see " + folder + "/table.csv";
    const std::string csv = contentsOf(folder + "/table.csv");
    const std::string reload = std::to_string(65'536 - counts + setupReloadLatency);
    if (csvCell(csv, megahertz, "frame_reload") != reload)
        return "the table's reload for " + megahertz + " MHz is not the routine's " + reload;
    if (csvCell(csv, megahertz, "interrupts_per_frame") != std::to_string(interrupts))
        return "the table's interrupts for " + megahertz + " MHz are not the routine's";

    std::optional<UartSetting> uart;
    if (design.baud)
        uart = uartSettingFor(hertz, *design.baud);
    return measure({hertz, counts, interrupts, uart}, folder);
}

std::string frameName(FrameLength frame) {
    return std::to_string(frame.picoseconds / picosecondsPerMillisecond) + " ms";
}

} // namespace

int main(int argc, char** argv) {
    if (!onPath("sdcc") || !onPath("s51")) {
        std::printf("skipped: the bench needs sdcc and s51 on the PATH "
                    "(apt-get install sdcc sdcc-ucsim)\n");
        return skipped;
    }
    const FrameLength frames[] = {{picosecondsPerMillisecond},
                                  {10 * picosecondsPerMillisecond},
                                  {1000 * picosecondsPerMillisecond}};
    const long rates[] = {2400, 9600, 57600};
    std::vector<Design> designs;
    for (const Crystal& crystal : standardCrystals)
        for (const long baud : rates)
            for (const FrameLength frame : frames)
                designs.push_back(
                    {crystal, frame, baud, frame.picoseconds == frames[0].picoseconds});
    // Frames of more than 256 interrupts, whose count takes two bytes.
    for (const Crystal& crystal : standardCrystals)
        if (crystal.hertz >= 20'000'000)
            designs.push_back({crystal, {10'000 * picosecondsPerMillisecond}, 9600, false});

    // Kept when a design fails, for its sources and ucsim's output.
    std::string bench = std::filesystem::temp_directory_path().string() + "/kmitocet-bench-XXXXXX";
    if (!::mkdtemp(bench.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The designer's designs: a 3 V clock at 2400 baud, a 5 V logger at
    // 19200 baud with a 1 ms frame, a 1500 cycles/ms controller at 57600
    // baud, a frame of 8 interrupts, and a crystal named.
    std::vector<ProgramDesign> programDesigns;
    if (argc > 1)
        programDesigns = {
            {{"5", "3", "--baud", "2400", "--frame", "1000"}, 2400},
            {{"500", "5", "--baud", "19200", "--frame", "1"}, 19200},
            {{"1500", "5", "--baud", "57600", "--frame", "100"}, 57600},
            {{"50", "5", "--frame", "1000", "--frame-error", "1"}, std::nullopt},
            {{"500", "5", "--crystal", "7.3728", "--baud", "9600", "--frame", "10"}, 9600},
        };
    const std::size_t total = designs.size() + programDesigns.size();

    std::atomic<std::size_t> next{0};
    std::mutex report;
    int failures = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < total; i = next++) {
            const std::string folder = bench + "/" + std::to_string(i);
            ::mkdir(folder.c_str(), 0700);
            std::string name;
            std::string problem;
            if (i < designs.size()) {
                const Design& design = designs[i];
                name = std::string(design.crystal.megahertz) + " MHz, " + frameName(design.frame) +
                       ", " + std::to_string(design.baud) + " baud";
                problem = check(design, folder);
            } else {
                const ProgramDesign& design = programDesigns[i - designs.size()];
                name = "kmitocet crystals";
                for (const std::string& argument : design.arguments)
                    name += " " + argument;
                problem = checkProgram(argv[1], design, folder);
            }
            if (problem.empty())
                continue;
            const std::lock_guard<std::mutex> hold(report);
            ++failures;
            std::printf("%s: %s\n", name.c_str(), problem.c_str());
        }
    };
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    std::printf("%zu designs on the bench, %zu of them the program's own set-up, %d not as the "
                "program computes them\n",
                total, programDesigns.size(), failures);
    if (failures != 0)
        return 1;
    std::filesystem::remove_all(bench);
    return 0;
}
