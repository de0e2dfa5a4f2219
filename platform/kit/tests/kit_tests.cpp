#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "suite/etapes.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/large_pages.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/test_locale.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace suite;

namespace {
// Runs a test body with LC_ALL set to `loc`, restoring the environment afterwards.
struct LocaleEnv {
    explicit LocaleEnv(const char* loc) {
        if (const char* old = std::getenv("LC_ALL")) saved_ = old, had_ = true;
        setenv("LC_ALL", loc, 1);
        reset_locale_cache();
    }
    ~LocaleEnv() {
        if (had_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
        reset_locale_cache();
    }
    std::string saved_;
    bool had_ = false;
};

fs::path temp_dir(const char* name) {
    fs::path d =
        fs::temp_directory_path() / (std::string("kit_") + name + "_" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(Rounding, HalfToEvenAndOverflow) {
    struct Case {
        double in;
        int32_t out;
    };
    for (auto c :
         {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {-0.4, 0}, {32767.4, 32767}})
        EXPECT_EQ(to_int16(c.in), c.out) << c.in;
    EXPECT_THROW(to_int16(40000), OverflowError);
    EXPECT_THROW(to_int16(32767.5), OverflowError);  // rounds to 32768
    EXPECT_EQ(to_int16(-32768.4), -32768);
    EXPECT_THROW(to_int16(std::nan("")), OverflowError);
    EXPECT_EQ(to_int32(2147483647.0), 2147483647);
    EXPECT_THROW(to_int32(2147483648.0), OverflowError);
    EXPECT_THROW(to_int32(1e300), OverflowError);
}

TEST(Val, ClassicParse) {
    struct Case {
        const char* in;
        double out;
    };
    for (auto c : {Case{"12.5", 12.5},
                   {"12,5", 12},
                   {" 1 2 ", 12},
                   {"-3", -3},
                   {"+4", 4},
                   {"", 0},
                   {"abc", 0},
                   {"1e3", 1000},
                   {"1.5D2", 150},
                   {"2E", 2},
                   {".5", 0.5},
                   {"&HFF", 255},
                   {"&HFFFF", -1},
                   {"&O17", 15},
                   {"7x", 7},
                   {"-", 0}})
        EXPECT_DOUBLE_EQ(val(c.in), c.out) << c.in;
}

// The program runs in the user's locale (QApplication sets it from the environment):
// numbers read and written by the kit must not follow its decimal comma.
TEST(Val, SameUnderAFrenchProcessLocale) {
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    struct Case {
        const char* in;
        double out;
    };
    for (auto c : {Case{"62.5", 62.5},
                   {"0.02", 0.02},
                   {"2500.7", 2500.7},
                   {"-0.45", -0.45},
                   {"1.5D2", 150},
                   {"12,5", 12}})
        EXPECT_DOUBLE_EQ(val(c.in), c.out) << c.in;
    char* end = nullptr;
    const char* t = "1.25x";
    EXPECT_DOUBLE_EQ(c_strtod(t, &end), 1.25);
    EXPECT_EQ(end, t + 4);
    // Number text takes the user's separator from the locale, and its digits all the same.
    EXPECT_EQ(number_text(62.5, 7), "62,5");
    EXPECT_EQ(number_text(1.5e-5, 7), "0,000015");
    EXPECT_EQ(number_text(123456789, 7), "123456800");
    set_decimal_separator_override(".");
    EXPECT_EQ(number_text(0.45f, 7), "0.45");
    set_decimal_separator_override("");
}

TEST(NumberText, SignificantDigitsNoExponent) {
    set_decimal_separator_override(".");
    struct Case {
        double in;
        int sig;
        const char* out;
    };
    for (auto c : {Case{2.5, 7, "2.5"},
                   {-40, 7, "-40"},
                   {0, 7, "0"},
                   {0.1f, 7, "0.1"},
                   {1e7, 7, "10000000"},
                   {1.5e-5, 7, "0.000015"},
                   {123456789, 7, "123456800"},
                   {9999999.5, 7, "10000000"},
                   {1.0 / 3, 15, "0.333333333333333"}})
        EXPECT_EQ(number_text(c.in, c.sig), c.out) << c.in;
    EXPECT_EQ(print_single(2.5f), " 2.5 ");
    EXPECT_EQ(print_single(-40.f), "-40 ");
    EXPECT_EQ(print_single(0.f), " 0 ");
    set_decimal_separator_override("");
}

TEST(NumberText, UserLocaleSeparator) {
    const std::string process_locale = std::setlocale(LC_ALL, nullptr);
    {
        LocaleEnv env("C");
        EXPECT_EQ(decimal_separator(), ".");
        EXPECT_EQ(print_single(2.5f), " 2.5 ");
    }
    {
        LocaleEnv env("fr_FR.UTF-8");
        EXPECT_EQ(decimal_separator(), ",");
        EXPECT_EQ(print_single(2.5f), " 2,5 ");
        EXPECT_EQ(format_mask(1.25, "0.00"), "1,25");
        // The process's own C locale is untouched.
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), process_locale);
    }
}

TEST(FormatMask, Masks) {
    set_decimal_separator_override(".");
    struct Case {
        double in;
        const char* mask;
        const char* out;
    };
    for (auto c : {Case{2.5, "0", "3"},
                   {2.4, "0", "2"},
                   {-2.5, "0", "-3"},
                   {1.25, "0.0", "1.3"},
                   {2, "0.00", "2.00"},
                   {2, "0.0#", "2.0"},
                   {2.345, "0.0#", "2.35"},
                   {0.5, "0.0###", "0.5"},
                   {0.12345, "0.0###", "0.1235"},
                   {12.34, "###0.0", "12.3"},
                   {0.04, "###0.0", "0.0"},
                   {-0.001, "0.00", "0.00"},
                   {9.999, "0.00", "10.00"},
                   {2.675, "0.00", "2.68"},
                   // No mask at all is the general format, never an empty text.
                   {0, "", "0"},
                   {10, "", "10"},
                   {1024.5, "", "1024.5"},
                   {-0.25, "", "-0.25"}})
        EXPECT_EQ(format_mask(c.in, c.mask), c.out) << c.in << " " << c.mask;
    set_decimal_separator_override("");
}

TEST(Guard, FailedStepIsSkipped) {
    Array1<int> a(3);
    a(1) = 10;
    int reached = 0;
    EXPECT_FALSE(step([&] { a(4) = 1; }));
    EXPECT_NE(last_step_error().find("index 4"), std::string::npos);
    EXPECT_TRUE(step([&] { reached = a(1); }));
    EXPECT_EQ(reached, 10);
    EXPECT_THROW(a(0), StepError);
    a.redim_preserve(5);
    EXPECT_EQ(a(1), 10);
    EXPECT_EQ(a.ubound(), 5);
}

TEST(Guard, FailedStepsAreRecordedAndTracedOnRequest) {
    clear_failed_steps();
    Array1<int> a(2);
    const unsigned line = __LINE__ + 1;
    EXPECT_FALSE(step([&] { a(3) = 1; }));
    EXPECT_TRUE(step([] {}));
    EXPECT_FALSE(step([] { throw 7; }));
    ASSERT_EQ(failed_steps().size(), 2u);
    EXPECT_EQ(failed_steps()[0].file, "kit_tests.cpp");
    EXPECT_EQ(failed_steps()[0].line, line);
    EXPECT_NE(failed_steps()[0].function.find("FailedStepsAreRecorded"), std::string::npos);
    EXPECT_EQ(failed_steps()[0].what, "index 3 outside 1..2");
    EXPECT_EQ(failed_steps()[1].what, "unknown failure");
    EXPECT_EQ(last_step_error(), "unknown failure");

    // Nothing is printed unless asked; with SUITE_TRACE_STEPS each failure is printed as it happens.
    ::testing::internal::CaptureStderr();
    step([] { throw StepError("quiet"); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    setenv("SUITE_TRACE_STEPS", "1", 1);
    ::testing::internal::CaptureStderr();
    step([] { throw StepError("font size 0"); });
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.rfind("failed step: kit_tests.cpp:", 0), 0u) << trace;
    EXPECT_NE(trace.find(": font size 0\n"), std::string::npos) << trace;

    // A step failing at every tick of a timer keeps a bounded record.
    unsetenv("SUITE_TRACE_STEPS");
    for (int i = 0; i < 1500; ++i) step([] { throw StepError("again"); });
    EXPECT_EQ(failed_steps().size(), 1000u);
    EXPECT_EQ(failed_steps_dropped(), 504u);
    clear_failed_steps();
    EXPECT_TRUE(failed_steps().empty());
}

TEST(Text, Cp1252RoundTripIsByteExact) {
    std::string utf8 = "Pièce brute";
    std::string cp = utf8_to_cp1252(utf8);
    EXPECT_EQ(cp,
              "Pi\xE8"
              "ce brute");
    EXPECT_EQ(cp1252_to_utf8(cp), utf8);
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
    EXPECT_EQ(cp1252_to_utf8("\x80"), "€");
    EXPECT_EQ(utf8_to_cp1252("日"), "?");
}

TEST(Text, LineEnds) {
    // CR LF, lone CR and lone LF all end lines; a BOM is dropped; no empty last line.
    auto lines = split_lines(
        "\xEF\xBB\xBF"
        "a\r\nb\rc\nd\r\n\r\ne");
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(split_lines("x\r\n"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(split_lines("").empty());
    EXPECT_EQ(join_crlf({"a", "b"}), "a\r\nb\r\n");
}

TEST(Text, AtomicReplaceKeepsOldFileOnFailure) {
    fs::path d = temp_dir("atomic");
    fs::path f = d / "PARLO.SET";
    ASSERT_TRUE(write_file_atomic(f, "old contents\r\n"));
    simulate_write_failure_after(4);
    EXPECT_FALSE(write_file_atomic(f, "new contents that do not fit\r\n"));
    simulate_write_failure_after(-1);
    EXPECT_EQ(read_file(f).value(), "old contents\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()),
              1);  // no temp left
    ASSERT_TRUE(write_text_lines(f, {"Pièce", "2"}));
    EXPECT_EQ(read_file(f).value(),
              "Pi\xE8"
              "ce\r\n2\r\n");
    EXPECT_EQ(read_text_lines(f).value(), (std::vector<std::string>{"Pièce", "2"}));
    EXPECT_FALSE(write_file_atomic(d / "missing" / "x", "y"));
    EXPECT_FALSE(read_file(d / "missing").has_value());
    fs::remove_all(d);
}

// A settings file kept elsewhere through a symbolic link: the target gets the new
// contents and the link stays, also when the link is relative or its target missing.
TEST(Text, AtomicReplaceWritesThroughSymbolicLinks) {
    fs::path d = temp_dir("symlink");
    fs::create_directories(d / "shared");
    std::ofstream(d / "shared" / "PARLO.SET") << "old";
    fs::create_symlink(fs::path("shared") / "PARLO.SET", d / "PARLO.SET");
    fs::create_symlink(d / "PARLO.SET", d / "CHAIN.SET");
    fs::create_symlink(d / "shared" / "NEW.SET", d / "DANGLING.SET");
    ASSERT_TRUE(write_file_atomic(d / "CHAIN.SET", "new"));
    EXPECT_TRUE(fs::is_symlink(d / "PARLO.SET"));
    EXPECT_TRUE(fs::is_symlink(d / "CHAIN.SET"));
    EXPECT_EQ(read_file(d / "shared" / "PARLO.SET").value(), "new");
    ASSERT_TRUE(write_file_atomic(d / "DANGLING.SET", "made"));
    EXPECT_TRUE(fs::is_symlink(d / "DANGLING.SET"));
    EXPECT_EQ(read_file(d / "shared" / "NEW.SET").value(), "made");
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()),
              4);  // no temp left
    fs::remove_all(d);
}

// Written in place: longer and shorter contents both end whole, with no temporary file,
// through a link; a missing file or a folder is refused and nothing is made.
TEST(Text, InPlaceReplaceLeavesTheWholeNewFile) {
    fs::path d = temp_dir("inplace");
    fs::path f = d / "PARLO.SET";
    std::ofstream(f) << "old contents";
    fs::create_symlink(f, d / "LIEN.SET");
    ASSERT_TRUE(write_file_in_place(d / "LIEN.SET", "much longer new contents\r\n"));
    EXPECT_EQ(read_file(f).value(), "much longer new contents\r\n");
    ASSERT_TRUE(write_text_lines_in_place(f, {"Pièce"}));
    EXPECT_EQ(read_file(f).value(),
              "Pi\xE8"
              "ce\r\n");
    EXPECT_TRUE(fs::is_symlink(d / "LIEN.SET"));
    EXPECT_FALSE(write_file_in_place(d / "missing", "y"));
    EXPECT_FALSE(fs::exists(d / "missing"));
    EXPECT_FALSE(write_file_in_place(d, "y"));
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 2);
    fs::remove_all(d);
}
// Outside input that is not a regular file ends at once as a failed read: a FIFO with no
// writer would block the open, /dev/zero never ends, a folder has no bytes.
TEST(Text, OnlyRegularFilesAreRead) {
    fs::path d = temp_dir("regular");
    const fs::path fifo = d / "pipe.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(d / "plain.txt") << "abc";
    for (const fs::path& p : {fifo, fs::path("/dev/zero"), d, d / "missing"}) {
        SCOPED_TRACE(p.string());
        EXPECT_FALSE(read_file(p).has_value());
        EXPECT_EQ(open_regular(p), -1);
        EXPECT_EQ(fopen_regular(p), nullptr);
    }
    EXPECT_EQ(read_file(d / "plain.txt").value(), "abc");
    std::FILE* f = fopen_regular(d / "plain.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'a');
    std::fclose(f);
    fs::remove_all(d);
}

TEST(Paths, WindowsNamesUnderProgramFolder) {
    fs::path d = temp_dir("paths");
    fs::create_directories(d / "PILOTES" / "SET");
    std::ofstream(d / "PARLO.UPA") << "x";
    set_program_dir(d);
    EXPECT_EQ(program_dir(), d);
    EXPECT_EQ(suite_path("PILOTES\\SET\\PARLO.SET"), d / "PILOTES" / "SET" / "PARLO.SET");
    EXPECT_EQ(suite_path("parlo.upa"), d / "PARLO.UPA");
    EXPECT_EQ(suite_path("pilotes\\set\\new.txt"), d / "PILOTES" / "SET" / "new.txt");
    EXPECT_EQ(suite_path("\\SYSTEM\\textes.frn"), d / "SYSTEM" / "textes.frn");
    set_program_dir({});
    fs::remove_all(d);
}

// A program folder as a fresh build leaves it, writable and with none of the suite's own
// folders: they are made for the files written there; the files themselves are not.
TEST(Paths, UserFilesMakeTheirFoldersInAFreshProgramFolder) {
    const fs::path prog = temp_dir("fresh");
    set_program_dir(prog);
    EXPECT_EQ(data_dir(), prog);
    const fs::path set = user_path("PILOTES\\SET\\PARLO.SET");
    EXPECT_EQ(set, prog / "PILOTES" / "SET" / "PARLO.SET");
    EXPECT_TRUE(fs::is_directory(prog / "PILOTES" / "SET"));
    EXPECT_FALSE(fs::exists(set));
    EXPECT_TRUE(write_text_lines(set, {"383"}));
    EXPECT_EQ(user_path("QR-CODE.OK"), prog / "QR-CODE.OK");
    set_program_dir({});
    fs::remove_all(prog);
}

// An installed program folder that the user cannot write: what the suite writes goes to the
// user's data folder, seeded once from the installed copy; a writable folder is used as is.
// Root writes anywhere, so the read-only case runs in a child that drops to "nobody".
TEST(Paths, UserFilesLeaveAReadOnlyProgramFolder) {
    fs::path d = temp_dir("userpath");
    fs::path prog = d / "prog", home = d / "home";
    fs::create_directories(prog / "PILOTES" / "SET");
    fs::create_directories(home);
    std::ofstream(prog / "PILOTES" / "SET" / "PARLO.SET") << "installed";

    set_program_dir(prog);
    EXPECT_EQ(data_dir(), prog);
    EXPECT_EQ(user_path("PILOTES\\SET\\PARLO.SET"), prog / "PILOTES" / "SET" / "PARLO.SET");
    set_program_dir({});

    fs::permissions(d, fs::perms::all);
    fs::permissions(home, fs::perms::all);
    fs::permissions(prog, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(prog / "PILOTES", fs::perms::all);
    fs::permissions(prog / "PILOTES" / "SET", fs::perms::all);
    fs::permissions(prog / "PILOTES" / "SET" / "PARLO.SET", fs::perms::all);
    const bool root = geteuid() == 0;
    if (!root) fs::permissions(prog, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int bad = 0;
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        set_program_dir(prog);
        const fs::path mine = home / "cnc-suite" / "PILOTES" / "SET" / "PARLO.SET";
        if (data_dir() != home / "cnc-suite") bad |= 1;
        if (user_path("PILOTES\\SET\\PARLO.SET") != mine) bad |= 2;
        if (read_file(mine).value_or("") != "installed") bad |= 4;
        // Seeded once: the user's own changes are not overwritten by the installed copy.
        std::ofstream(mine) << "mine";
        if (read_file(user_path("PILOTES\\SET\\PARLO.SET")).value_or("") != "mine") bad |= 8;
        // A file with no installed copy: its folder is made, nothing else.
        const fs::path ok = user_path("QR-CODE.OK");
        if (ok != home / "cnc-suite" / "QR-CODE.OK" || fs::exists(ok)) bad |= 16;
        _exit(bad);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(prog / "PILOTES" / "SET" / "PARLO.SET").value(), "installed");
    fs::permissions(prog, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(d);
}

TEST(Host, HeadlessRecordsAndAnswers) {
    HeadlessHost h;
    ScopedHost scope(h);
    h.answers.push_back(MsgAnswer::No);
    h.inputs.push_back(std::nullopt);
    EXPECT_EQ(host().message_box("Continuer ?", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(host().message_box("Fin", MsgButtons::Ok), MsgAnswer::Ok);
    EXPECT_FALSE(host().input_box("Hauteur ?", "", "10").has_value());
    EXPECT_EQ(host().input_box("Hauteur ?", "", "10").value(), "10");
    host().set_busy(true);
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Continuer ?", "Fin"}));
    EXPECT_TRUE(h.busy);
}

// A long array on huge pages behaves as any vector: it grows keeping its contents, a
// large block starts on a huge-page boundary (outside the sanitizer) and both sizes of
// block are given back.
TEST(LargePages, ArrayGrowsKeepingItsContents) {
    Array1<float, LargePageAllocator<float>> a(0, 0);
    for (int32_t n : {10, 1'000'000, 3'000'000}) {
        const int32_t avant = a.ubound();
        a.redim_preserve(n);
        for (int32_t i = avant + 1; i <= n; ++i) {
            ASSERT_EQ(a(i), 0.0f) << i;
            a(i) = float(i);
        }
    }
    for (int32_t i : {0, 10, 11, 999'999, 1'000'000, 3'000'000}) EXPECT_EQ(a(i), float(i));
    a.redim_preserve(5);
    EXPECT_EQ(a(5), 5.0f);
    EXPECT_THROW(a(6), StepError);

#if !defined(__SANITIZE_ADDRESS__)
    void* p = large_pages_allocate(3 * kLargePageBytes + 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kLargePageBytes, 0u);
    static_cast<char*>(p)[3 * kLargePageBytes] = 1;  // the last byte asked for
    large_pages_free(p, 3 * kLargePageBytes + 1);
#endif
    void* q = large_pages_allocate(100);
    large_pages_free(q, 100);

    // Resized up and down, across the size where memory is mapped: the bytes held stay.
    std::size_t taille = 1000;
    auto* b = static_cast<unsigned char*>(large_pages_allocate(taille));
    for (std::size_t i = 0; i < taille; ++i) b[i] = static_cast<unsigned char>(i * 7);
    for (std::size_t nouvelle : {5 * kLargePageBytes, 9 * kLargePageBytes + 3, 2 * kLargePageBytes,
                                 std::size_t(500), 3 * kLargePageBytes}) {
        b = static_cast<unsigned char*>(large_pages_resize(b, taille, nouvelle));
        const std::size_t gardes = std::min(taille, nouvelle);
        for (std::size_t i : {std::size_t(0), gardes / 2, gardes - 1})
            ASSERT_EQ(b[i], static_cast<unsigned char>(i * 7)) << nouvelle << " " << i;
        for (std::size_t i = gardes; i < nouvelle; ++i) b[i] = static_cast<unsigned char>(i * 7);
        taille = nouvelle;
    }
    large_pages_free(b, taille);
    large_pages_free(nullptr, 0);

    // Reserved space far beyond the memory at hand: only the bytes written take any.
    const std::size_t vaste = std::size_t(1) << 36;
    auto* r = static_cast<char*>(reserve_address_space(vaste));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % kLargePageBytes, 0u);
    r[0] = 1;
    r[vaste - 1] = 2;
    EXPECT_EQ(r[0] + r[vaste - 1] + r[vaste / 2], 3);
    release_reserved(r, vaste);
}

// Arena blocks double up to the largest size, never move while later ones come, and a
// rewind hands the same blocks out again in their order; a huge-page hint (also on a
// range that starts and ends inside pages) keeps what they hold.
TEST(LargePages, ArenaBlocksStayPutAndKeepTheirContents) {
    BlockArena arena(1000, 3 * kLargePageBytes);
    std::vector<std::pair<std::byte*, std::size_t>> vus;
    for (int k = 0; k < 16; ++k) {
        const std::span<std::byte> b = arena.next();
        vus.emplace_back(b.data(), b.size());
        std::memset(b.data(), k + 1, b.size());
    }
    std::size_t attendu = 1000;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(vus[k].second, attendu) << k;
        attendu = std::min<std::size_t>(2 * attendu, 3 * kLargePageBytes);
        const std::byte* d = vus[k].first;
        for (std::size_t i : {std::size_t(0), vus[k].second / 2, vus[k].second - 1})
            ASSERT_EQ(int(d[i]), k + 1) << k << " " << i;
    }
    EXPECT_EQ(arena.blocks(), 16u);
    const std::span<std::byte> grand = arena.block(15);
    advise_large_pages(grand.data() + 3, grand.size() - 7);
    EXPECT_EQ(int(grand.data()[0]), 16);
    EXPECT_EQ(int(grand.data()[grand.size() - 1]), 16);
    arena.rewind();
    EXPECT_EQ(arena.blocks(), 0u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(arena.next().data(), vus[k].first);
}

TEST(Etapes, EachChronoCountsOnlyTheStagesHandedIt) {
    suite::ChronoEtapes a, b;
    {
        suite::Etape lecture(&a, "lecture");
        suite::Etape dessin(&a, "dessin");
    }
    { suite::Etape lecture(&a, "lecture"); }
    { suite::Etape autre(&b, "maillage"); }
    { suite::Etape rien(nullptr, "lecture"); }
    ASSERT_EQ(a.mesurees().size(), 2u);
    EXPECT_EQ(a.mesurees()[0].nom, "dessin") << "the inner stage ends first";
    EXPECT_EQ(a.mesurees()[1].nom, "lecture");
    EXPECT_EQ(a.mesurees()[1].fois, 2);
    EXPECT_GE(a.mesurees()[1].secondes, a.mesurees()[0].secondes);
    ASSERT_EQ(b.mesurees().size(), 1u);
    EXPECT_EQ(b.mesurees()[0].fois, 1);
}
