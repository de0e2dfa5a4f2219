/*
 * Tests the process lookup (name matching, finding the test process itself, leaving out ended but
 * unreaped children, refusing bad pids) and the decoder of scrambled fields. The decoder is
 * checked against a local scrambler that runs its steps in reverse, and with values loaded from a
 * settings file in the program folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/processes.hpp"
#include "suite/textfile.hpp"
#include "suite/upa_code.hpp"

namespace fs = std::filesystem;
using namespace suite;

TEST(Processes, NameMatchesIgnoringCaseAndWindowsSuffix) {
    struct Case {
        const char* name;
        bool match;
    };
    // Whole names are compared, so "tornik2" or "xtornik" never match, and only a full ".exe" is
    // dropped, so "tornik.ex" fails.
    for (auto c : {Case{"tornik.exe", true},
                   {"TORNIK.EXE", true},
                   {"tornik", true},
                   {"Tornik", true},
                   {"C:\\Suite\\tornik.exe", true},
                   {"/opt/suite/tornik", true},
                   {"tornik2.exe", false},
                   {"xtornik.exe", false},
                   {"tornik.ex", false},
                   {"", false},
                   {".exe", false}})
        EXPECT_EQ(process_name_matches(c.name, "tornik.exe"), c.match) << c.name;
}

TEST(Processes, FindsItselfAndFailsQuietlyOnAMissingProcess) {
    auto self = list_processes();
    auto me = std::find_if(self.begin(), self.end(),
                           [](const ProcessInfo& p) { return p.pid == getpid(); });
    ASSERT_NE(me, self.end());
    // The name comes from the listing, so the test holds whatever the test binary is called.
    auto pids = find_processes(me->name);
    EXPECT_NE(std::find(pids.begin(), pids.end(), getpid()), pids.end());
    EXPECT_TRUE(find_processes("no-such-program-here.exe").empty());
    EXPECT_FALSE(raise_priority(0));
    EXPECT_FALSE(raise_priority(-1));
    EXPECT_FALSE(raise_priority(0x3fffffff));  // no such process
}

// A program that has ended but whose parent has not reaped it yet no longer runs: it must
// not block what waits for the program to be closed.
TEST(Processes, AnEndedProcessNotYetReapedIsNotRunning) {
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    // _exit ends the child without running the parent's exit handlers or test teardown a second
    // time.
    if (enfant == 0) _exit(0);
    // Wait until the kernel shows it ended, without reaping it.
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so /proc still shows it in state Z while the listing is
    // taken.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(enfant), &info, WEXITED | WNOWAIT), 0);
    auto tous = list_processes();
    EXPECT_EQ(std::find_if(tous.begin(), tous.end(),
                           [&](const ProcessInfo& p) { return p.pid == enfant; }),
              tous.end());
    // Reaps the child so no zombie outlives the test.
    waitpid(enfant, nullptr, 0);
}

namespace {
// The scrambling the suite's writer performs, written here to check the reader.
std::string scramble(int32_t value, int key, char unused, const UpaCode& code) {
    // The absolute value is scrambled and the sign goes in the last character, '-' or '0';
    // "%09lld" pads the magnitude to nine digits, giving 12 characters while it is non-negative
    // and below a billion.
    int64_t v = value < 0 ? -int64_t(value) : value;
    uint32_t d = static_cast<uint32_t>(int32_t(v + code.constant)) ^ code.mask;
    int64_t magnitude = int64_t(int32_t(d)) + int64_t(key) * code.multiplier;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d%c%09lld%c", key, unused, static_cast<long long>(magnitude),
                  value < 0 ? '-' : '0');
    return buf;
}
}  // namespace

TEST(UpaCode, RoundTripsThroughTheScrambler) {
    const UpaCode code = upa_code_builtin();
    for (int32_t v : {0, 1, 10000, 123456, -123456, 99999999, -99999999, 7})
        for (int key : {0, 3, 9}) {
            std::string field = scramble(v, key, 'x', code);
            ASSERT_EQ(field.size(), 12u);
            EXPECT_EQ(decode_upa_number(field, code), v) << field;
        }
}

TEST(UpaCode, SignKeyAndBadMagnitudes) {
    const UpaCode code = upa_code_builtin();
    std::string plus = scramble(4242, 5, 'A', code);
    std::string minus = plus;
    minus.back() = '-';
    EXPECT_EQ(decode_upa_number(minus, code), -decode_upa_number(plus, code));
    // A key that is not a digit counts as 0.
    std::string k0 = scramble(777, 0, 'A', code);
    std::string kx = k0;
    // 'Z' is not a digit, so the key reads as 0, exactly as in the field scrambled with key 0.
    kx[0] = 'Z';
    EXPECT_EQ(decode_upa_number(kx, code), 777);
    // A magnitude that is not a number is an error for the reader to handle.
    std::string bad = plus;
    // Index 5 lies inside the magnitude, characters 2 to 10.
    bad[5] = 'Q';
    EXPECT_THROW(decode_upa_number(bad, code), StepError);
    EXPECT_THROW(decode_upa_number("", code), StepError);
    // "1x" has nothing after its first two characters, so no magnitude.
    EXPECT_THROW(decode_upa_number("1x", code), StepError);
    // A result beyond 32 bits.
    UpaCode wide{1, 0u, -2147483647};
    EXPECT_THROW(decode_upa_number("0x999999999A", wide), OverflowError);
}

TEST(UpaCode, UsersValuesComeFromTheSettingsFile) {
    fs::path dir = fs::temp_directory_path() / ("system_upa_" + std::to_string(getpid()));
    fs::create_directories(dir / "SYSTEM");
    set_program_dir(dir);
    // Drops values cached by earlier tests, so the missing file is really looked for.
    reload_upa_code();
    EXPECT_EQ(upa_code().multiplier, upa_code_builtin().multiplier);  // no file: built-in
    // Holds a comment, spaces around "=", a hex mask and an unreadable constant, under a lowercase
    // name while the code asks for SYSTEM\CODE_UPA.SET.
    write_text_lines(dir / "SYSTEM" / "code_upa.set",
                     {"; the suite's own values", "multiplier = 11", "mask=0x10", "constant=abc"});
    reload_upa_code();
    EXPECT_EQ(upa_code().multiplier, 11);
    EXPECT_EQ(upa_code().mask, 0x10u);
    EXPECT_EQ(upa_code().constant, upa_code_builtin().constant);  // unreadable: built-in kept
    UpaCode custom = upa_code();
    EXPECT_EQ(decode_upa_number(scramble(-31415, 2, '.', custom)), -31415);
    // Restores the program folder and empties the cache so later tests get the built-in values.
    set_program_dir({});
    reload_upa_code();
    fs::remove_all(dir);
}
