// Settings lines 98 to 310 as a table of line number and text (testdata/reglages_098_310_*.txt),
// and the record filled from it. Kept apart so that the whole-file tests can use it too.
#pragma once
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "suite/numbers.hpp"

namespace plage_098_310 {

using Table = std::map<int, std::string>;

inline std::string nom_table(bool fr) {
    return fr ? "reglages_098_310_fr.txt" : "reglages_098_310_C.txt";
}

// "line<TAB>text" rows; lines starting with "#" are comments.
inline Table lire_table(const std::string& nom) {
    Table t;
    std::ifstream f(std::string(SUITE_TESTDATA) + "/" + nom, std::ios::binary);
    std::string l;
    while (std::getline(f, l)) {
        if (l.empty() || l[0] == '#') continue;
        auto tab = l.find('\t');
        t[std::stoi(l.substr(0, tab))] = l.substr(tab + 1);
    }
    return t;
}

inline Table table_locale() { return lire_table(nom_table(suite::decimal_separator() == ",")); }

// What the windows hold rather than the file: the custom texts of lines 238, 239 and 278
// (the port dialog gives them their texts when it loads) and the main window's place of
// lines 132 to 134 and 138. Gives them the table's values, as the windows would.
inline void comme_les_fenetres(const Table& t) {
    using namespace ombrix::lignes_reglages;
    const std::pair<int, const char*> boites[] = {
        {238, "persoTXT1"}, {239, "persoTXT2"}, {278, "persoTXT5"}};
    for (const auto& [n, nom] : boites)
        if (t.count(n))
            ombrix::test::formes().ecrire_texte(ctl("lptav", nom, -1, Prop::Texte), t.at(n));
    const std::pair<int, Prop> place[] = {
        {132, Prop::Largeur}, {133, Prop::Haut}, {134, Prop::Gauche}, {138, Prop::Hauteur}};
    for (const auto& [n, p] : place)
        if (t.count(n))
            ombrix::test::formes().ecrire_nombre(ctl("PRES", "", -1, p),
                                                 suite::c_strtod(t.at(n).c_str(), nullptr));
}

// The record's image (UTF-8) with the table's lines in place. Line 570 holds the field of
// line 272 again, and its later read is the one that stays: a written file has the same
// value on both.
inline std::vector<std::string> image_avec(const Table& t) {
    auto img = ombrix::image_reglages(ombrix::test::voisins_factices());
    for (const auto& [n, s] : t) img[std::size_t(n - 1)] = s;
    if (t.count(272)) img[570 - 1] = t.at(272);
    return img;
}

// Puts the table of the current locale into the record by reading it.
inline void remplir() {
    const Table t = table_locale();
    comme_les_fenetres(t);
    ombrix::lire_reglages_image(ombrix::test::voisins_factices(), image_avec(t));
}

}  // namespace plage_098_310
