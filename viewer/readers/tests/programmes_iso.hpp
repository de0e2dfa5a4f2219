// G-code programs the tests and the benchmarks share: programs laid out as this dialect's CAM
// and shop programs are, generated at full size, and small programs whose repeats never end.
#pragma once
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace programmes_iso {

// A program file, written as it is generated.
struct Ecriture {
    std::ofstream f;
    std::string t;
    explicit Ecriture(const std::filesystem::path& p) : f(p, std::ios::binary) {}
    Ecriture& operator<<(const std::string& s) {
        t += s;
        if (t.size() > (1u << 20)) f << t, t.clear();
        return *this;
    }
    ~Ecriture() { f << t; }
};

// A whole number with `decimales` digits after the point, "12.3450" for 123450 and 4.
inline std::string nombre(int64_t v, int decimales) {
    std::string t = std::to_string(v < 0 ? -v : v);
    if (t.size() <= std::size_t(decimales)) t.insert(0, std::size_t(decimales) + 1 - t.size(), '0');
    t.insert(t.size() - std::size_t(decimales), ".");
    return (v < 0 ? "-" : "") + t;
}

// `texte` repeated `n` times, each on its own line.
inline std::string lignes(const std::string& texte, int n) {
    std::string t;
    for (int k = 0; k < n; ++k) t += texte + "\n";
    return t;
}

// A part of `n` feed moves, as a CAM program writes it.
inline void piece(Ecriture& p, int64_t n) {
    for (int64_t k = 0; k < n; ++k)
        p << "G1 X" + nombre(k * 7 % 20000 * 10, 3) + " Y" + nombre(k * 13 % 15000 * 10, 3) + "\n";
}

// How a shop writes a program: plainly; with a block number on every line; with values of
// three decimals; with a comment on every line; in lower case, a tab before and between words;
// all of these at once.
enum class Ecrit {
    Simplement,
    AvecNumeros,
    TroisDecimales,
    AvecCommentaires,
    EnMinuscules,
    ToutEnsemble
};

// What a shop writes above each line of a subprogram, as its documents lay programs out:
// nothing; a block-numbered comment ("N10 (PROFONDEUR)"); a bare block number; a G90; a starred
// line.
enum class Dessus { Rien, Commentaire, Numero, G90, Etoile };

// The lines `lignes` written as `e` says, `dessus` above each line of the subprograms (the
// values are written by the caller). A G90 above is written as `e` says, like any line.
inline std::string ecrit(const std::vector<std::string>& lignes, Ecrit e,
                         Dessus dessus = Dessus::Rien) {
    std::string t;
    int n = 0, programmes = 0;
    const auto forme = [e](std::string l, int numero) {
        const bool tout = e == Ecrit::ToutEnsemble;
        if (e == Ecrit::AvecNumeros || tout) l = "N" + std::to_string(numero) + " " + l;
        if (e == Ecrit::AvecCommentaires || tout) l += " (CALCUL " + std::to_string(numero) + ")";
        if (e == Ecrit::EnMinuscules || tout) {
            for (char& c : l)
                c = c == ' ' ? '\t' : char(std::tolower(static_cast<unsigned char>(c)));
            l = "\t" + l;
        }
        return l;
    };
    for (const std::string& l : lignes) {
        if (l.starts_with("%")) {
            ++programmes;
            t += l + "\n";
            continue;
        }
        n += 10;
        if (programmes > 1) switch (dessus) {
                case Dessus::Rien: break;
                case Dessus::Commentaire: t += "N" + std::to_string(n) + " (PROFONDEUR)\n"; break;
                case Dessus::Numero: t += "N" + std::to_string(n) + "\n"; break;
                case Dessus::G90: t += forme("G90", n) + "\n", n += 10; break;
                case Dessus::Etoile: t += "* PROFONDEUR\n"; break;
            }
        t += forme(l, n) + "\n";
    }
    return t;
}

// A subprogram setting `n` variables, then `mouvement` (its lines), called `appels` times: what
// a shop program computing its moves writes.
inline std::string calculs(int n, const std::vector<std::string>& mouvement, int appels,
                           Ecrit e = Ecrit::Simplement, Dessus dessus = Dessus::Rien) {
    std::vector<std::string> l = {"%1", "G77 H2 S" + std::to_string(appels), "M30", "%2"};
    for (int k = 0; k < n; ++k)
        l.push_back("L" + std::to_string(k % 6) + "=" +
                    (e == Ecrit::TroisDecimales || e == Ecrit::ToutEnsemble
                         ? std::to_string(k + 100) + "." + std::to_string(k * 37 % 900 + 100)
                         : std::to_string(k + 1) + "." + std::to_string(k % 10) +
                               (k < 13 || n <= 30 ? "25" : "5")));
    l.insert(l.end(), mouvement.begin(), mouvement.end());
    l.push_back("XOFF");
    return ecrit(l, e, dessus);
}
// The two moves the 50 assignments are read by.
inline const std::vector<std::string> kDeuxMouvements = {"G91 G1 XL0 YL1 ZL2", "XL3 YL4 ZL5"};
// The costliest of those programs whose records the move list holds: 499,990 calls of the
// subprogram of 50 assignments, 999,986 records.
inline std::string calculs_a_la_limite(Ecrit e = Ecrit::Simplement, Dessus dessus = Dessus::Rien) {
    return calculs(50, kDeuxMouvements, 499990, e, dessus);
}

// A program laid out as a CAM or shop program is, the records it gives, and whether the move
// list's limit cuts it.
struct Disposition {
    const char* nom;
    std::function<void(Ecriture&)> ecrire;
    int32_t mouvements;
    bool liste_pleine;
};

// After M30, %2 runs the part %3 on `montages` fixtures, a G59 shift between them.
inline std::function<void(Ecriture&)> montages(int montages, int64_t n) {
    return [=](Ecriture& p) {
        p << "%1\nG90 G1 F1500\nG77 H2\nM30\n%2\nG77 H3\n";
        for (int k = 1; k < montages; ++k) p << "G59 X" + std::to_string(300 * k) + "\nG77 H3\n";
        p << "XOFF\n%3\n";
        piece(p, n);
        p << "XOFF\n";
    };
}

inline std::function<void(Ecriture&)> texte(const std::string& t) {
    return [t](Ecriture& p) { p << t; };
}

inline std::vector<Disposition> dispositions() {
    return {
        {"APartOf40000MovesOn4FixturesAfterM30", montages(4, 40000), 160001, false},
        {"APartOf20000MovesOn10FixturesAfterM30", montages(10, 20000), 200001, false},
        {"ASubprogramAfterM30CallingOneOf300000Moves",
         [](Ecriture& p) {
             p << "%1\nG90 G1 F1500\nG77 H2\nM30\n%2\nG77 H3\nXOFF\n%3\n";
             piece(p, 300000);
             p << "XOFF\n";
         },
         300001, false},
        {"ASubprogramOf900000MovesAfterM30CalledOnce",  // 35 MB
         [](Ecriture& p) {
             p << "%1\nG90 G1 F1500\nG77 H2\nM30\n%2\n";
             for (int64_t k = 0; k < 900000; ++k)
                 p << "G1 X" + nombre(k * 7 % 20000 * 100, 4) + " Y" +
                          nombre(k * 13 % 15000 * 100, 4) + " Z-1.0000 F1500.0\n";
             p << "XOFF\n";
         },
         900001, false},
        {"FiveAxisLines560000AfterM30CalledOnce",  // 33 MB
         [](Ecriture& p) {
             p << "%1\nG90 G1 F1500\nG77 H2\nM30\n%2\n";
             for (int64_t k = 0; k < 560000; ++k)
                 p << "G01 X" + nombre(k * 7 % 20000 * 100, 4) + " Y" +
                          nombre(k * 13 % 15000 * 100, 4) + " Z" + nombre(-(k % 500) * 100, 4) +
                          " A" + nombre(k % 900 * 1000, 4) + " C" + nombre(k % 3600 * 1000, 4) +
                          " F2500.00\n";
             p << "XOFF\n";
         },
         560001, false},
        {"Calls600000OfASubprogramSetting30VariablesThenMovingOnce",
         texte(calculs(30, {"G91 G1 X0.001"}, 600000)), 600002, false},
        {"Calls300000OfASubprogramSetting50VariablesThenTwoMovesReadingThem",
         texte(calculs(50, kDeuxMouvements, 300000)), 600002, false},
        {"Calls499990OfASubprogramSetting50VariablesThenTwoMovesReadingThem",
         texte(calculs_a_la_limite()), 999982, false},
        {"The499990CallsWithABlockNumberOnEveryLine",
         texte(calculs_a_la_limite(Ecrit::AvecNumeros)), 999982, false},
        {"The499990CallsWithValuesOfThreeDecimals",
         texte(calculs_a_la_limite(Ecrit::TroisDecimales)), 999982, false},
        {"The499990CallsWithACommentOnEveryLine",
         texte(calculs_a_la_limite(Ecrit::AvecCommentaires)), 999982, false},
        {"The499990CallsInLowerCaseWithTabs", texte(calculs_a_la_limite(Ecrit::EnMinuscules)),
         999982, false},
        {"The499990CallsWrittenAllTheseWaysAtOnce", texte(calculs_a_la_limite(Ecrit::ToutEnsemble)),
         999982, false},
        // The same, laid out as shops document their programs: a line above each line of the
        // subprogram, whose values have three decimals.
        {"The499990CallsWithANumberedCommentAboveEachLine",
         texte(calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Commentaire)), 999982, false},
        {"The499990CallsWithABlockNumberAboveEachLine",
         texte(calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Numero)), 999982, false},
        {"The499990CallsWithAG90AboveEachLine",
         texte(calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::G90)), 999982, false},
        {"The499990CallsWithAStarredLineAboveEachLine",
         texte(calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Etoile)), 999982, false},
        // Twice the lines a pass of the costliest layout runs through: all these ways at once,
        // and a G90 written so above each line.
        {"The499990CallsWrittenAllTheseWaysAtOnceWithAG90AboveEachLine",
         texte(calculs_a_la_limite(Ecrit::ToutEnsemble, Dessus::G90)), 999982, false},
        {"CallsNestedFiveDeep",
         [](Ecriture& p) {
             p << "%1\nG91 G1 F800\nG77 H2 S5\nM30\n";
             for (int k = 2; k < 6; ++k)
                 p << "%" + std::to_string(k) + "\nG77 H" + std::to_string(k + 1) +
                          " S8\nG0 Z1\nG1 Z-1\nXOFF\n";
             p << "%6\nX0.5\nY0.5\nX-0.5\nY-0.5\nG0 X2\nXOFF\n";
         },
         111177, false},
        {"Passes250Of1000MovesAmong99000CommentLines",
         [](Ecriture& p) {
             p << "%1\nG77 H2 S250\nM30\n%2\nG91\n";
             for (int k = 0; k < 100000; ++k)
                 p << (k % 100 == 0 ? "G1 X0.01 Y0.01\n"
                                    : "(passe de finition " + std::to_string(k) + ")\n");
             p << "XOFF\n";
         },
         250002, false},
        {"ShortMovesOf2MBInASubprogramCalledTwice",
         [](Ecriture& p) {
             p << "%1\nG91 G1 F800\nG77 H2\nG77 H2\nM30\n%2\n";
             for (int k = 0; k < 200000; ++k) p << "X.12\nY.12\n";
             p << "XOFF\n";
         },
         800001, false},
        {"RepeatsOfRepeatsUpToTheListsLimit",
         texte("%1\nG77 H2 S1000\nM30\n%2\nG77 H3 S1000\nXOFF\n%3\nG91 G1 X1\nX-1\nXOFF\n"), 999999,
         true},
    };
}

// A small program whose repeats never end, the text of the message that stops it, and the
// records it keeps (from `au_moins` to `au_plus`: a pass that writes a move keeps as many as
// the budget lets it).
struct SansFin {
    const char* nom;
    std::string programme;
    const char* message;
    int32_t au_moins, au_plus;
};

inline constexpr const char* kCalcul = "limite de calcul atteinte";
inline constexpr const char* kNombre = "nombre trop grand";
inline constexpr const char* kListe = "trop long";

inline std::vector<SansFin> sans_fin() {
    const std::string variables = "L0=1.5\nL1=2.25\nL2=-3.125\nL3=4.5\nL4=0.75\nL5=2\n";
    // A shift repeated without end over blocks N1 to N3, and what follows it in the range.
    const std::string debut = "%1\nG91\nG77 H2 N1 N3 S2000000000\nM30\n%2\nN1G59X1\n";
    // A shift repeated without end, each pass setting the variables first.
    const std::string passe = "%1\nG91\nG77 H2 S2000000000\nM30\n%2\n" + variables + "G59 X1";
    std::string hors_plage = "N5G";  // 63 characters, 30 codes, out of the range N1 to N3
    for (int k = 0; k < 30; ++k) hors_plage += "1G";
    std::string etoile = "*";  // 63 characters too, never interpreted
    for (int k = 0; k < 31; ++k) etoile += "G1";
    std::string etoiles = debut + lignes(etoile, 13);
    etoiles += etoile.substr(0, 940 - etoiles.size() - 1) + "\n";
    std::string commentaires = "%1\nG91\nG77 H2 N2 N3 S2000000000\nM30\n%2\nN2G59X1\n";
    for (int k = 1; k <= 100; ++k)
        commentaires += "(PASSE DE FINITION " + std::to_string(k) + ")\n";
    // Numbers of 40 digits for every word a shift's line may hold.
    std::string quarante = passe;
    for (const char* mot : {"Y", "Z", "A", "B", "C", "I", "J", "K", "P", "Q", "R", "ER", "EF", "EB",
                            "EX", "EY", "EZ", "EP", "EQ"})
        quarante += std::string(" ") + mot + "1." + std::string(39, '7');
    const auto rempli = [](std::string t, const std::string& motif, std::size_t taille) {
        while (t.size() + motif.size() < taille) t += motif;
        return t;
    };
    const std::string debut_court = "%1\nG91\nG77 H2 S2000000000\nM30\n%2\n";
    const std::string trop_grand =
        "%1\nG91\nG77 H2 N1 N1 S2000000000\nM30\n%2\nN1 G59 X1 Y" + std::string(40, '9') + "\n";
    std::string codes = "%1\nG91\nG77 H2 S2000000000\nM30\n%2\nG59 X1";
    // A shift of 22 words whose values of 20 digits lie half-way between two doubles (2^64 to
    // 2^65, where doubles are 4,096 apart): their first 19 digits cannot tell how they round.
    std::string moities = "G59";
    unsigned __int128 v = (unsigned __int128)8402555701765486u * 4096u + 2048u;
    for (const char* mot : {"X", "Y",  "Z",  "A",  "B",  "C",  "I",  "J",  "K",  "P",  "Q",
                            "R", "ER", "EF", "EB", "EX", "EY", "EZ", "EP", "EQ", "EI", "EJ"}) {
        std::string chiffres;
        for (unsigned __int128 w = v; w > 0; w /= 10)
            chiffres.insert(0, 1, char('0' + int(w % 10)));
        moities += std::string(" ") + mot + chiffres;
        v += (unsigned __int128)1000003u * 4096u;
    }
    // One value of 831 digits just above half-way between 1 and the next double.
    const std::string au_dessus = "G59 X1.00000000000000011102230246251565404236316680908203125" +
                                  std::string(776, '0') + "1";
    // Each in a shift repeated without end, alone or after comment lines in the subprogram
    // that fill 10 KB, 100 KB or 1 MB.
    const auto decalage = [&](const std::string& ligne, std::size_t taille) {
        std::string t = "%1\nG91\nG77 H2 S2000000000\nM30\n%2\n";
        if (taille > 0) t = rempli(t, "(COMMENTAIRE DE REMPLISSAGE)\n", taille - ligne.size() - 6);
        return t + ligne + "\nXOFF\n";
    };
    std::vector<SansFin> t = {
        {"AOneLineShift", "%1\nG91\nG77 H2 N1 N1 S2000000000\nM30\n%2\nN1G59X1\n", kCalcul, 0, 0},
        {"AMoveAfter40PassesOfAShift",
         "%1\nG91 G1 F1000\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S40\nX0.001\nXOFF\n"
         "%3\nG59 X1\nXOFF\n",
         kCalcul, 1, 999998},
        {"AMoveAfter13PassesOfAShiftNaming18Variables",
         "%1\nG91 G1\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S13\nX0.001\nXOFF\n%3\n" + variables +
             "G59 XL0L1L2 YL3L4L5 ZL0L1L2 PL3L4L5 QL0L1L2 RL3L4L5\nXOFF\n",
         kCalcul, 1, 999998},
        {"CallsWithinCallsAnd36Variables",
         "%1\nG91 G1\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S11\nX0.001\nXOFF\n%3\n"
         "G77 H4 S11\nG59 Y0.25\nXOFF\n%4\n" +
             variables +
             "G59 XL0L1L2L3L4L5 YL3L4L5L0L1L2 ZL0L1L2L3L4L5 PL3L4L5L0L1L2 QL0L1L2L3L4L5 "
             "RL3L4L5L0L1L2\nXOFF\n",
         kCalcul, 1, 999998},
        {"AShiftAfter950000Chords",
         "%1\nG17 G91\nG77 H2 N1 N1 S19\nG77 H2 N2 N2 S2000000000\nM30\n%2\n"
         "N1 G02 X0 Y0 I1989.440 J0\nN2G59X1\n",
         kCalcul, 950001, 950001},
        {"ThreeLongLinesOutOfTheRange", debut + lignes(hors_plage, 3), kCalcul, 0, 0},
        {"FourteenLongLinesOutOfTheRange", debut + lignes(hors_plage, 14), kCalcul, 0, 0},
        {"StarredLines", etoiles, kCalcul, 0, 0},
        {"AShiftAmong100CommentLines", commentaires + "N3\n", kCalcul, 0, 0},
        {"CirclesRepeated", "%1\nG91\nG77 H2 S2000000000\nM30\n%2\nG2 X0 Y0 I5 J0\nXOFF\n", kListe,
         999999, 999999},
        // A number too large for a Single, in a line every pass reads, stops the program at
        // its first pass; the same after comment lines filling a kilobyte.
        {"ANumberTooLargeInAShift", trop_grand, kNombre, 0, 0},
        {"ANumberTooLargeAfterAKilobyteOfComments",
         rempli("%1\nG91\n", "(COMMENTAIRE)\n", 1000 - trop_grand.size() + 7) +
             trop_grand.substr(7),
         kNombre, 0, 0},
        {"FortyDigitNumbersOnAShift", quarante + "\nXOFF\n", kCalcul, 0, 0},
        {"NamesAfterAnLOnAShift", rempli(passe + " ", "LL0LL1LL2LL3LL4LL5", 900) + "\nXOFF\n",
         kCalcul, 0, 0},
        {"AHundredAssignmentsOnAShift", rempli(passe, " L0=1", 900) + "\nXOFF\n", kCalcul, 0, 0},
        {"FourHundredVariablesOnAShift", rempli(passe + " Y", "L0", 940) + "\nXOFF\n", kCalcul, 0,
         0},
        {"FourHundredCodesOnAShift", rempli(codes + " ", "G1", 940) + "\nXOFF\n", kCalcul, 0, 0},
        {"ANumberOfBlanksAndDigitsOnAShift", rempli(passe + " Y1", " 2", 940) + "\nXOFF\n", kCalcul,
         0, 0},
        // Passes of short lines filling a kilobyte (a shift, then G90 lines: shifts alone would
        // reach the largest offset a Single holds, and their repeats end), and each below a line
        // that does nothing in a pass (a bare block number, a comment, a starred line).
        {"G90LinesFillingAKilobyte", rempli(debut_court + "G59X1\n", "G90\n", 995) + "G91\nXOFF\n",
         kCalcul, 0, 0},
        {"BlockNumbersBetweenG90Lines",
         rempli(debut_court + "G59X1\n", "N1\nG90\n", 995) + "G91\nXOFF\n", kCalcul, 0, 0},
        {"CommentsBetweenG90Lines",
         rempli(debut_court + "G59X1\n", "(C)\nG90\n", 995) + "G91\nXOFF\n", kCalcul, 0, 0},
        {"StarredLinesBetweenG90Lines",
         rempli(debut_court + "G59X1\n", "*\nG90\n", 995) + "G91\nXOFF\n", kCalcul, 0, 0},
        // Found by fuzzing: passes of a one-line subprogram, called or repeated in a pass.
        {"ThreeCallsOfAOneLineSubprogram",
         passe + "\nG77 H3\nG77 H3\nG77 H3\nXOFF\n%3\nG59 X1\nXOFF\n", kCalcul, 0, 0},
        // Each G77 line's S word writes a record: three a pass fill the move list before the
        // work its passes do runs out.
        {"ThreeRepeatsOfAOneLineSubprogram",
         passe + "\nG77 H3 S5\nG77 H3 S5\nG77 H3 S5\nXOFF\n%3\nG59 X1\nXOFF\n", kListe, 999999,
         999999},
    };
    struct Lents {
        std::size_t taille;
        const char *moities, *au_dessus;
    };
    for (const Lents& l :
         {Lents{0, "HalfWayNumbersOnAShift", "A831DigitNumberJustAboveHalfWayOnAShift"},
          {10000, "HalfWayNumbersAfter10KB", "A831DigitNumberAfter10KB"},
          {100000, "HalfWayNumbersAfter100KB", "A831DigitNumberAfter100KB"},
          {1000000, "HalfWayNumbersAfter1MB", "A831DigitNumberAfter1MB"}}) {
        t.push_back({l.moities, decalage(moities, l.taille), kCalcul, 0, 0});
        t.push_back({l.au_dessus, decalage(au_dessus, l.taille), kCalcul, 0, 0});
    }
    return t;
}

}  // namespace programmes_iso
