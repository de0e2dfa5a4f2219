/*
 * Tests for suite::registry::Store: values saved and reread by a fresh Store from the same file,
 * with key and value names matched regardless of case. Also covers deleting a key with its
 * subtree, reading a damaged or missing file, and where the machine and user root files lie. Each
 * test works in its own folder made by the RegistryTest fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "suite/paths.hpp"
#include "suite/registry.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace suite::registry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test's name, so concurrent runs and
        // different tests never share files; removing it first clears what an interrupted earlier
        // run left.
        dir = fs::temp_directory_path() /
              ("registry_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripThroughTheFileWithCaseIgnoredAndTextEscaped) {
    // Only dir exists, so a successful save here requires the store to create the "sub" folder
    // itself.
    const fs::path file = dir / "sub" / "reg.ini";
    {
        Store s(file);
        // The default value (empty name) holds quotes, a backslash, a newline and non-ASCII
        // letters, all of which must survive the file's escaping.
        s.set_string("Software\\Classes\\CLSID\\{1}", "", "Bibliothèque \"de\" types\\1.0\nsuite");
        s.set_string("Software\\Classes\\CLSID\\{1}\\InprocServer32", "ThreadingModel",
                     "Apartment");
        s.set_dword("Software\\Mervelt\\Settings", "Seuil", 0xFFFFFFFFu);
        ASSERT_TRUE(s.save());
    }
    // A second Store over the same file, so every value below comes from disk.
    Store r(file);
    EXPECT_EQ(r.get_string("software\\classes\\clsid\\{1}", ""),
              "Bibliothèque \"de\" types\\1.0\nsuite");
    EXPECT_EQ(r.get_string("SOFTWARE\\Classes\\CLSID\\{1}\\InprocServer32", "threadingmodel"),
              "Apartment");
    EXPECT_EQ(r.get_dword("Software\\Mervelt\\Settings", "Seuil"), 0xFFFFFFFFu);
    EXPECT_FALSE(r.get_string("Software\\Mervelt\\Settings", "Seuil"));  // a number is not a text
    EXPECT_TRUE(r.key_exists("Software\\Classes"));                      // parents exist
    // Only direct children are listed, in the case they were written with.
    EXPECT_EQ(r.subkeys("Software\\Classes\\CLSID\\{1}"),
              std::vector<std::string>{"InprocServer32"});
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeysButNotItsNeighbours) {
    Store s(dir / "r.ini");
    s.set_string("A\\B", "x", "1");
    s.set_string("A\\B\\C\\D", "y", "2");
    s.set_string("A\\B C", "z", "3");  // sorts between "a\b" and its children
    s.set_string("A\\BB", "w", "4");
    EXPECT_TRUE(s.delete_key("a\\b"));
    EXPECT_FALSE(s.key_exists("A\\B\\C\\D"));
    EXPECT_FALSE(s.key_exists("A\\B"));
    EXPECT_EQ(s.get_string("A\\B C", "z"), "3");
    EXPECT_EQ(s.get_string("A\\BB", "w"), "4");
    EXPECT_FALSE(s.delete_key("A\\B"));
    EXPECT_TRUE(s.delete_value("A\\BB", "W"));
    EXPECT_FALSE(s.get("A\\BB", "w"));
}

TEST_F(RegistryTest, DamagedFileLinesAreSkippedAndAMissingFileIsEmpty) {
    const fs::path file = dir / "bad.ini";
    // Bad lines in turn: a value before any section, an unclosed name quote, a non-hex dword, a
    // dword wider than 32 bits and two unclosed section headers; only "ok" and the "@" default
    // survive.
    ASSERT_TRUE(
        suite::write_file_atomic(file,
                                 "\"orphan\"=\"x\"\n[K]\n\"ok\"=\"1\"\n\"open=\"2\n\"n\"=dword:zz\n"
                                 "\"big\"=dword:1ffffffff\n@=\"d\"\n[\n[K2"));
    Store s(file);
    EXPECT_EQ(s.get_string("K", "ok"), "1");
    EXPECT_EQ(s.get_string("K", ""), "d");
    // Names come in file order, the default value as an empty name.
    EXPECT_EQ(s.value_names("K"), (std::vector<std::string>{"ok", ""}));
    Store empty(dir / "none.ini");
    EXPECT_TRUE(empty.subkeys("").empty());
}

TEST_F(RegistryTest, RootsLieBesideTheProgramAndUnderTheUserConfigFolder) {
    suite::set_program_dir(dir);
    ::setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
    EXPECT_EQ(root_file(Root::Machine), dir / "registry.ini");
    EXPECT_EQ(root_file(Root::User), dir / "cfg" / "cncsuite" / "registry.ini");
    suite::set_program_dir({});
}
