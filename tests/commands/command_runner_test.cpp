#include "commands/command_runner.h"
#include "support/extended_values.h"

#include "commands/command_check_points.h"
#include "commands/usage_error.h"
#include "commands/whole_file.h"
#include "runtime/positions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <streambuf>

namespace {

// Standard output on a full disk: every write fails.
struct FullDisk : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandRunner, EachFailureIsOneLineAndItsStatusWithNothingOnStandardOutput) {
    struct Case {
        std::function<std::string()> body;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {[]() -> std::string { throw UsageError{"missing SPEED"}; }, 2,
         "kmitocet curve: missing SPEED\n"},
        {[]() -> std::string { throw FileNotWritten{"cannot write 'x'"}; }, 1,
         "kmitocet curve: cannot write 'x'\n"},
        // A fault the model meets is reported as the dialogue reports it.
        {[]() -> std::string {
             CommandCheckPoints checks;
             SingleReal field = 0;
             checks.store(field, extendedMax, positions::search::nextProbe);
             return "not reached";
         },
         6, "kmitocet curve: Error 6 at pgm-ctr: 1372\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runCommand("curve", out, err, c.body), c.status) << c.err;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandRunner, OutputThatCannotBeWrittenIsStatus3) {
    FullDisk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    EXPECT_EQ(runCommand("crystals", out, err, [] { return std::string("rows\n"); }), 3);
    EXPECT_EQ(err.str(), "kmitocet crystals: cannot write the output\n");
}

TEST(CommandRunner, AFaultLeftFromBeforeDoesNotCount) {
    SingleReal field = 0;
    storeSingle(field, extendedMax);
    std::ostringstream out;
    std::ostringstream err;
    const auto body = [] {
        CommandCheckPoints checks;
        SingleReal stored = 0;
        checks.store(stored, 5, positions::dialogue::voltage);
        return std::string("ok\n");
    };
    EXPECT_EQ(runCommand("curve", out, err, body), 0) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
}

} // namespace
