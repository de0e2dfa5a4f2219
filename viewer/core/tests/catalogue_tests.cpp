// Every record the viewer's code reads holds a text in the catalogue the build generates:
// a blank record leaves a window title, a button or a message empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ombrix/catalogue.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

namespace {

// Record numbers named in one source text, with the ways the code names them: a literal
// argument, a choice between two literals, the caption helpers and the caption tables.
std::set<int> numeros_lus(const std::string& s) {
    static const std::regex formes[] = {
        std::regex(R"(\bTXT\((\d+)\))"),
        std::regex(R"(\bTXT\(\w+ \? (\d+) : (\d+)\))"),
        std::regex(R"(\btxt\((\d+)[,)])"),
        std::regex(R"(\btxt\("\w+", -?\w+, (\d+)\))"),
        std::regex(R"(\{"\w+", -?\d+, (\d+), "[^"]*"\})"),
    };
    std::set<int> r;
    for (const std::regex& re : formes)
        for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator();
             ++it)
            for (std::size_t g = 1; g < it->size(); ++g)
                if ((*it)[g].matched) r.insert(std::stoi((*it)[g].str()));
    // Tables of page captions: `pages[] = {3073, 2624, ...}`.
    static const std::regex table(R"(pages\[\] = \{([\d, ]+)\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), table); it != std::sregex_iterator();
         ++it) {
        std::istringstream l((*it)[1].str());
        for (std::string n; std::getline(l, n, ',');) r.insert(std::stoi(n));
    }
    return r;
}

// Record number -> the source files that read it, over every part of the viewer.
std::map<int, std::set<std::string>> numeros_du_viewer() {
    const fs::path viewer = fs::path(SUITE_TESTDATA).parent_path().parent_path();
    std::map<int, std::set<std::string>> r;
    for (const auto& partie : fs::directory_iterator(viewer)) {
        const fs::path src = partie.path() / "src";
        if (!fs::is_directory(src)) continue;
        for (const auto& e : fs::directory_iterator(src)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".hpp") continue;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            for (int n : numeros_lus(ss.str()))
                r[n].insert(fs::relative(e.path(), viewer).string());
        }
    }
    return r;
}

}  // namespace

TEST(Catalogue, EveryFormOfReadingIsFound) {
    const std::string code = R"code(
        f.set_caption(TXT(347));
        l.set_caption(TXT(C ? 3348 : 2690));
        remplir("list_pm", {txt(3116, "(palpeur mobile)")});
        txt("out_etic", 10, 2746);
        const Texte textes[] = {{"OPT", 1, 3416, ""}, {"limiteur_0", -1, 2338, " --> 0"}};
        const int pages[] = {3073, 2624, 2170};
        std::string t = TXT(n);  // a variable: not a record number
    )code";
    EXPECT_EQ(numeros_lus(code),
              (std::set<int>{347, 3348, 2690, 3116, 2746, 3416, 2338, 3073, 2624, 2170}));
}

TEST(Catalogue, EveryRecordTheViewerReadsHoldsAText) {
    const auto lus = numeros_du_viewer();
    // The scan must see the viewer's windows at all: a handful of well-known readers.
    for (int n : {12, 347, 1706, 2067, 2298, 3073, 220, 2802})
        EXPECT_TRUE(lus.count(n)) << "record " << n << " is no longer found in the viewer's code";
    EXPECT_GE(lus.size(), 150u);

    ASSERT_TRUE(ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn"));
    for (const auto& [n, ou] : lus) {
        std::string lecteurs;
        for (const auto& f : ou) lecteurs += " " + f;
        EXPECT_FALSE(TXT(n).empty()) << "record " << n << " is blank; read by" << lecteurs;
    }
    // The records an update's catalogue is checked by stay as they are.
    EXPECT_EQ(TXT(1), "FRN");
    EXPECT_EQ(TXT(3105), "ZIVIVIRARE");
    fermer_catalogue();
}
