// The helpers that need neither window nor connection: labels, size codes, the listing
// parser, passive replies, the trace, archives, the catalogue and the text viewer.
#include <gtest/gtest.h>

#include <clocale>

#include <zip.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <thread>
#include <unistd.h>

#include "archive.hpp"
#include "commun.hpp"
#include "outils.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ruvo;

namespace {
struct Dossier {
    Dossier() {
        dir = fs::temp_directory_path() /
              ("ruvo_o_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Dossier() { fs::remove_all(dir); }
    fs::path dir;
    static inline int n = 0;
};

void ecrire(const fs::path& p, const std::string& octets) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << octets;
}

// A zip holding the given entries with raw names (libzip stores what it is given).
void zip_brut(const fs::path& p, const std::vector<std::pair<std::string, std::string>>& entrees) {
    int err = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [nom, contenu] : entrees) {
        char* copie = static_cast<char*>(malloc(contenu.size() + 1));
        memcpy(copie, contenu.data(), contenu.size());
        zip_source_t* s = zip_source_buffer(z, copie, contenu.size(), 1);
        ASSERT_GE(zip_file_add(z, nom.c_str(), s, ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}
}  // namespace

TEST(RuvoOutils, TransferLabelAndSizeCodes) {
    suite::set_decimal_separator_override(".");
    EXPECT_EQ(texte_lbl("Envoyer", 3000, false), "Envoyer (0.003 Mo)");
    EXPECT_EQ(texte_lbl("Envoyer", 10, false), "Envoyer (0.001 Mo)");  // raised to 1024 bytes
    EXPECT_EQ(texte_lbl("Charger", 3000, true), "Charger (0.0 Mo)");
    EXPECT_EQ(texte_lbl("Charger", 5 * 1048576, false), "Charger (5.0 Mo)");
    suite::set_decimal_separator_override(",");
    EXPECT_EQ(texte_lbl("Envoyer", 3000, false), "Envoyer (0,003 Mo)");
    suite::set_decimal_separator_override("");

    struct Cas {
        double octets;
        int32_t code;
    };
    for (Cas c :
         {Cas{0, 0}, {1023, -1023}, {1024, 1}, {1536, 2}, {2560, 2}, {3584, 4}, {1048576, 1024}}) {
        EXPECT_EQ(code_taille(c.octets), c.code) << c.octets;
    }
    EXPECT_EQ(octets_du_code(-700), 700);
    EXPECT_EQ(octets_du_code(3), 3072);
}

TEST(RuvoOutils, TextHelpers) {
    EXPECT_EQ(Remplace("a        b", "    ", " "), "a  b");  // searched again from the start
    EXPECT_EQ(Remplace("x---------y", "---", "-"), "x-y");
    EXPECT_EQ(Remplace("abc", "", "x"), "abc");
    EXPECT_EQ(Remplace("a.b.c", ".", ".."), "a..b..c");  // would never end: one pass
    // The replacement rebuilds the searched text across its edges: still one pass.
    EXPECT_EQ(Remplace("xxa", "xa", "aaxxx"), "xaaxxx");
    // Replacements that rebuild what is searched, before and across the replaced text.
    EXPECT_EQ(Remplace("aaabbb", "ab", "b"), "bbb");
    EXPECT_EQ(Remplace("xaabb", "ab", "a"), "xaa");
    EXPECT_EQ(Remplace(std::string(65536, ' ') + "x", "    ", " "), " x");
    EXPECT_EQ(extract_REP("C:\\Users\\op\\Bureau\\x.zip"), "C:\\Users\\op\\Bureau\\");
    EXPECT_EQ(extract_NAME("/home/op/Bureau/x.zip"), "x.zip");
    EXPECT_EQ(extract_NAME("  x.zip "), "x.zip");
    EXPECT_EQ(extract_REP(" x "), "x");
    for (const char* bon : {"update_2024.txt", "ATELIER", "a b.zip"})
        EXPECT_TRUE(nom_sur(bon)) << bon;
    for (const char* mauvais : {"", ".", "..", "../x", "a/b", "a\\b", "x\r\nDELE y", "\t"})
        EXPECT_FALSE(nom_sur(mauvais)) << mauvais;
    EXPECT_TRUE(motif_correspond("DEBUG_V10*.TXT", "debug_v10_2.txt"));
    EXPECT_TRUE(motif_correspond("*.*", "LISEZMOI"));
    EXPECT_FALSE(motif_correspond("*.zip", "a.zip.txt"));
    EXPECT_TRUE(motif_correspond("a*b*c", "axxbyyc"));
}

// The settings and listings hold numbers with a point whatever the desktop's language.
TEST(RuvoOutils, NumbersIgnoreTheDesktopLocale) {
    const std::string avant = std::setlocale(LC_ALL, nullptr);
    const bool francais = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    struct Cas {
        const char* texte;
        double valeur;
    };
    for (Cas c : {Cas{"  1500\r", 1500},
                  {"12.5", 12.5},
                  {" - 1 2.25x", -12.25},
                  {"90000x", 90000},
                  {"", 0},
                  {"abc", 0},
                  {".5", 0.5},
                  {"1e3", 1000},
                  {"7e", 7},
                  {"12,5", 12}})
        EXPECT_EQ(nombre_tolerant(c.texte), c.valeur) << c.texte;
    std::setlocale(LC_ALL, avant.c_str());
    if (!francais) GTEST_SKIP() << "no fr_FR.UTF-8 locale on this machine";
}

TEST(RuvoOutils, ListingParserByMode) {
    const std::string listing =
        "drwxr-xr-x   2 1004     ftp          4096 Mar 05 14:07 ATELIER\r\n"
        "drwxr-xr-x   2 1004     ftp          4096 Mar 05 14:07 .\r\n"
        "drwxr-xr-x   2 1004     ftp          4096 Mar 05 14:07 _UPDATE_BANK\r\n"
        "-rw-r--r--   1 1004     ftp         12345 Mar 05 14:07 update_2024.txt\r\n"
        "-rw-r--r--   1 1004     ftp           700 Mar 05 14:07 JOURNAL.TXT\r\n"
        "-rw-r--r--   1 1004     ftp       5000000 Mar 05 14:07 client.zip\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 outil.EXE\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05  2021 update_old.txt\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 notes.md\r\n"
        "\n\n";
    // The customer sees programs and updates; a line with a year has no time: not listed.
    Listing c = analyser_liste(listing, ModeListe::Utilisateur, false);
    ASSERT_EQ(c.fichiers.size(), 2u);
    EXPECT_EQ(c.fichiers[0].nom, "update_2024.txt");
    EXPECT_EQ(c.fichiers[0].code, 12);  // 12345 / 1024 = 12.06
    EXPECT_EQ(c.fichiers[1].nom, "outil.EXE");
    // The staff also see journals and archives.
    Listing s = analyser_liste(listing, ModeListe::Utilisateur, true);
    ASSERT_EQ(s.fichiers.size(), 4u);
    EXPECT_EQ(s.fichiers[1].nom, "JOURNAL.TXT");
    EXPECT_EQ(s.fichiers[1].code, -700);
    EXPECT_EQ(s.fichiers[2].code, 4883);
    // Customer folders: directories, not the dot entries.
    Listing d = analyser_liste(listing, ModeListe::Clients, true);
    EXPECT_EQ(d.clients, (std::vector<std::string>{" ATELIER", " _UPDATE_BANK"}));
    // The bank takes every name with a three-letter extension, dated by a year or not.
    Listing b = analyser_liste(listing, ModeListe::Banque, true);
    ASSERT_EQ(b.banque.size(), 5u);
    EXPECT_EQ(b.banque[4].nom, "update_old.txt");  // dated by its year: read by columns
    EXPECT_EQ(b.banque[4].code, 2);
}

// The size is the field before the date, whatever the widths of the owner and group columns
// of each server's listing; UTF-8 names stay as they are once the server speaks UTF-8.
TEST(RuvoOutils, ListingSizeWhateverTheColumns) {
    const char* lignes[] = {
        "-rw-r--r--    1 0        0          300000 Dec 13 22:50 prog.exe",        // numeric group
        "-rw-r--r--    1 ftp      ftp        300000 Dec 13 22:50 prog.exe",        // named group
        "-rw-r--r--    1 1000       1000           300000 Dec 13 22:50 prog.exe",  // wider
        "-rw-r--r--   1 1004     ftp        300000 Dec 13 22:50 prog.exe",         // short group
        "-rw-r--r-- 1 u g 300000 Dec  3 09:05 prog.exe",                           // no padding
        "-rw-r--r--    1 utilisateur-tres-long groupe-tres-long 300000 Dec 13 22:50 prog.exe",
    };
    for (const char* l : lignes) {
        Listing c = analyser_liste(l, ModeListe::Utilisateur, false);
        ASSERT_EQ(c.fichiers.size(), 1u) << l;
        EXPECT_EQ(c.fichiers[0].nom, "prog.exe") << l;
        EXPECT_EQ(c.fichiers[0].octets, 300000) << l;
        EXPECT_EQ(c.fichiers[0].code, 293) << l;
    }
    // Each line in its own encoding, whatever the server announced: UTF-8 names as they
    // are, one Windows-1252 name among them as Windows-1252, kept with its own bytes.
    const std::string utf8 =
        "-rw-r--r--    1 0        0              12 Dec 13 22:50 outil à jour v2.exe";
    const Listing melange = analyser_liste(
        utf8 + "\r\n-rw-r--r--    1 0        0              12 Dec 13 22:50 \xe9t\xe9 v3.exe\r\n" +
            "-rw-r--r--    1 0        0              12 Dec 13 22:50 update été 2024.TXT\r\n" +
            "-rw-r--r--    1 0        0              12 Dec 13 22:50 日本語 v3.exe\r\n",
        ModeListe::Utilisateur, false);
    ASSERT_EQ(melange.fichiers.size(), 4u);
    EXPECT_EQ(melange.fichiers[0].nom, "outil à jour v2.exe");
    EXPECT_EQ(melange.fichiers[1].nom, "été v3.exe");
    EXPECT_EQ(melange.fichiers[2].nom, "update été 2024.TXT");
    EXPECT_EQ(melange.fichiers[3].nom, "日本語 v3.exe");
    EXPECT_EQ(melange.fichiers[0].brut, "outil à jour v2.exe");
    EXPECT_EQ(melange.fichiers[1].brut, "\xe9t\xe9 v3.exe");
    EXPECT_EQ(melange.fichiers[2].brut, "update été 2024.TXT");
    EXPECT_EQ(melange.fichiers[3].brut, "日本語 v3.exe");
    EXPECT_EQ(texte_serveur("à\n\xe0\n"), "à\nà\n");
}

// A reply's code is its first three characters, all digits; anything else is no code.
TEST(RuvoOutils, ReplyCodeIsThreeDigits) {
    const std::pair<const char*, int> cas[] = {
        {"226 Fin", 226}, {"230-Bienvenue", 230}, {"421", 421}, {"5E9 ok", 0},
        {"1e3 x", 0},     {" 226 Fin", 0},        {"22", 0},    {"", 0},
        {"-226", 0},      {"099 x", 0},           {"600 x", 0}, {"2.5 x", 0},
        {"+26 x", 0},
    };
    for (const auto& [ligne, code] : cas) EXPECT_EQ(code_reponse(ligne), code) << ligne;
}

// A SIZE reply's count is its digits alone: a sign, a letter, a decimal point or nothing
// makes it no size (-1), never a size of 0.
TEST(RuvoOutils, SizeReplyIsDigitsOrUnknown) {
    const std::pair<const char*, int64_t> cas[] = {
        {"213 1000", 1000},
        {"213 0", 0},
        {"213  42 ", 42},
        {"213 -1", -1},
        {"213 abc", -1},
        {"213 1e3", -1},
        {"213 12.5", -1},
        {"213 +5", -1},
        {"213", -1},
        {"213 ", -1},
        {"213 10 20", -1},
        {"213 1000000000000", 1000000000000},
        {"213 9999999999999999999", -1},
    };
    for (const auto& [ligne, taille] : cas) EXPECT_EQ(taille_annoncee(ligne), taille) << ligne;
}

// The network's reasons users meet read in French inside the messages; the socket's words
// tell apart what one code covers, in English or as Qt's French catalogue gives them; any
// other reason comes as the socket gave it.
TEST(RuvoOutils, NetworkReasonsInFrench) {
    using E = QAbstractSocket::SocketError;
    const struct {
        E erreur;
        const char* texte;
        const char* dit;
    } cas[] = {
        {E::RemoteHostClosedError, "The remote host closed the connection",
         "le serveur a fermé la connexion"},
        {E::ConnectionRefusedError, "Connection refused", "le serveur refuse la connexion"},
        {E::HostNotFoundError, "Host not found", "serveur introuvable"},
        {E::SocketTimeoutError, "Connection timed out", "délai dépassé, le serveur ne répond pas"},
        {E::NetworkError, "Connection timed out", "délai dépassé, le serveur ne répond pas"},
        {E::NetworkError, "Network unreachable", "réseau inaccessible"},
        {E::NetworkError, "Host unreachable", "serveur injoignable"},
        {E::SocketAccessError, "Permission denied", "connexion interdite sur ce PC"},
        {E::UnknownSocketError, "Unknown error", "Unknown error"},
    };
    for (const auto& c : cas) EXPECT_EQ(raison_reseau(c.erreur, c.texte), c.dit) << c.texte;
    // The program in French has Qt's catalogue: the socket's words come translated.
    suite::forms::ensure_gui();
    QTranslator francais;
    if (!francais.load(QLocale(QLocale::French), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "no French catalogue of Qt here";
    QCoreApplication::installTranslator(&francais);
    for (const auto& c : cas) {
        if (c.erreur != E::NetworkError) continue;
        const std::string texte =
            QCoreApplication::translate("QNativeSocketEngine", c.texte).toStdString();
        EXPECT_NE(texte, c.texte);
        EXPECT_EQ(raison_reseau(c.erreur, texte), c.dit) << texte;
    }
    QCoreApplication::removeTranslator(&francais);
}

// The control connection's reader: lines however the bytes are cut, a CR before the LF
// dropped; a line past 64 KiB (its CR counted), with or without its end, and a reply past
// 10,000 lines or 1 MiB after one command, stop it; a command starts a reply's count again.
TEST(RuvoOutils, ReplyReaderCutsLinesWithinBounds) {
    using L = LecteurReponses;
    const std::string k64(L::kLigneMax, 'A');
    const std::string ligne63 = " " + std::string(60, 'F') + "\r\n";
    struct Cas {
        const char* quoi;
        std::vector<std::string> morceaux;  // "|" alone: a command is sent there
        std::size_t lignes;                 // lines handed out
        L::Exces exces;
    };
    auto fois = [](const std::string& s, std::size_t n) {
        std::string r;
        for (std::size_t k = 0; k < n; ++k) r += s;
        return r;
    };
    const Cas cas[] = {
        {"cut anywhere", {"22", "0-a\r", "\n220", " b\n\n", "x"}, 3, L::Exces::Aucun},
        {"64 KiB line", {k64, "\n"}, 1, L::Exces::Aucun},
        {"64 KiB + 1, its end with it", {k64 + "\r\n"}, 0, L::Exces::Ligne},
        {"64 KiB + 1 without end", {"220-", k64}, 0, L::Exces::Ligne},
        {"10,000 lines", {fois(ligne63, 5000), fois(ligne63, 5000)}, 10000, L::Exces::Aucun},
        {"10,001 lines", {fois(ligne63, 10001), "226 x\r\n"}, 10000, L::Exces::Reponse},
        {"a command between",
         {fois(ligne63, 9000), "|", fois(ligne63, 9000)},
         18000,
         L::Exces::Aucun},
        {"1 MiB", {fois(std::string(1023, 'B') + "\n", 1025)}, 1024, L::Exces::Reponse},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        L l;
        std::vector<std::string> lignes;
        for (const std::string& m : c.morceaux) {
            if (m == "|") {
                l.commande();
                continue;
            }
            l.ajouter(m);
            for (std::string x; l.ligne(x);) lignes.push_back(x);
            EXPECT_LE(l.en_attente(), L::kLigneMax + m.size());
        }
        EXPECT_EQ(lignes.size(), c.lignes);
        EXPECT_EQ(l.exces(), c.exces);
        for (const std::string& x : lignes) EXPECT_EQ(x.find_first_of("\r\n"), std::string::npos);
        if (c.exces != L::Exces::Aucun) {
            // Nothing more once a bound was passed, until a new connection.
            l.ajouter("226 x\r\n");
            std::string x;
            EXPECT_FALSE(l.ligne(x));
            l.vider();
            l.ajouter("226 x\r\n");
            EXPECT_TRUE(l.ligne(x));
            EXPECT_EQ(x, "226 x");
        }
    }
    L l;
    l.ajouter("220-a\r\n220 b\n\nx");
    std::vector<std::string> lignes;
    for (std::string x; l.ligne(x);) lignes.push_back(x);
    EXPECT_EQ(lignes, (std::vector<std::string>{"220-a", "220 b", ""}));
}

// Names that could leave the folder are refused; a control character in a name is shown
// in caret notation, the name's own bytes kept for the server.
TEST(RuvoOutils, ListingRefusesNamesThatLeaveTheFolder) {
    const std::string listing =
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update..\\..\\x.zip\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update\x01.zip\r\n"
        "drwxr-xr-x   2 1004     ftp          4096 Mar 05 14:07 ..\r\n"
        "drwxr-xr-x   2 1004     ftp          4096 Mar 05 14:07 a\\b\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update\rété\t.zip\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update_ok.zip\r\n";
    Listing c = analyser_liste(listing, ModeListe::Utilisateur, false);
    ASSERT_EQ(c.fichiers.size(), 3u);
    EXPECT_EQ(c.fichiers[0].nom, "update^A.zip");
    EXPECT_EQ(c.fichiers[0].brut, "update\x01.zip");
    EXPECT_EQ(c.fichiers[1].nom, "update^M\u00e9t\u00e9^I.zip");
    EXPECT_EQ(c.fichiers[1].brut, "update\r\u00e9t\u00e9\t.zip");
    EXPECT_EQ(c.fichiers[2].nom, "update_ok.zip");
    EXPECT_EQ(c.fichiers[2].brut, "update_ok.zip");
    EXPECT_TRUE(analyser_liste(listing, ModeListe::Clients, true).clients.empty());
    // Names that show alike keep each its own bytes: a CR beside a caret and an M, one
    // name in Windows-1252 (its owner too) beside the same in UTF-8.
    const Listing jumeaux = analyser_liste(
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 a\rb.exe\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 a^Mb.exe\r\n"
        "-rw-r--r--   1 \xe9lo      ftp          2048 Mar 05 14:07 \xe9t\xe9\x81.exe\r\n"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 \u00e9t\u00e9\u0081.exe\r\n",
        ModeListe::Utilisateur, false);
    ASSERT_EQ(jumeaux.fichiers.size(), 4u);
    const std::pair<const char*, const char*> attendus[] = {
        {"a^Mb.exe", "a\rb.exe"},
        {"a^Mb.exe", "a^Mb.exe"},
        {"\u00e9t\u00e9\u0081.exe", "\xe9t\xe9\x81.exe"},
        {"\u00e9t\u00e9\u0081.exe", "\u00e9t\u00e9\u0081.exe"},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(jumeaux.fichiers[k].nom, attendus[k].first) << k;
        EXPECT_EQ(jumeaux.fichiers[k].brut, attendus[k].second) << k;
    }
    // A listing whose lines end at CR alone.
    const Listing cr = analyser_liste(
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update_1.zip\r"
        "-rw-r--r--   1 1004     ftp          2048 Mar 05 14:07 update_2.zip\r",
        ModeListe::Utilisateur, false);
    ASSERT_EQ(cr.fichiers.size(), 2u);
    EXPECT_EQ(cr.fichiers[1].nom, "update_2.zip");
}

TEST(RuvoOutils, PassivePortAndTrace) {
    EXPECT_EQ(port_passif("227 Entering Passive Mode (192,168,1,2,19,137)"), 5001);
    EXPECT_EQ(port_passif("227 Entering Passive Mode (127,0,0,1,200,1)."), 51201);
    EXPECT_EQ(port_passif("227 Entering Passive Mode"), -1);
    EXPECT_EQ(port_passif("227 Passive Mode (1,2,3,4,999,1)"), -1);

    EXPECT_EQ(texte_trace("  User kretmol  ", false, "1004"), "User kretmol");
    EXPECT_EQ(
        texte_trace("drwx-r-x   2 1004     users        4096 Mar 05 14:07 ATELIER", true, "1004"),
        "  drw   2    ¤ 4096 Mar 05 14:07 ATELIER");
    EXPECT_EQ(texte_trace("a\nb", true, "1004"), "  a\n    b");
}

TEST(RuvoOutils, ServerSettingsFile) {
    Dossier d;
    fs::path f = d.dir / "RUVO_FTP.SET";
    EXPECT_TRUE(lire_serveur(f).hote.empty());
    ecrire(
        f,
        "; vendor\r\nhost = "
        "127.0.0.1\r\nport=2121\r\nuser=kretmol-vasenil\r\npassword=Gv8rTn3xLp6K\r\nport=abc\r\n");
    Serveur s = lire_serveur(f);
    EXPECT_EQ(s.hote, "127.0.0.1");
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.utilisateur, "kretmol-vasenil");
    EXPECT_EQ(s.mot_de_passe, "Gv8rTn3xLp6K");
    // The settings file shipped with the program holds the vendor's account.
    Serveur livre = lire_serveur(fs::path(SUITE_BIN_DIR) / kFichierServeur);
    EXPECT_EQ(livre.utilisateur, "kretmol-vasenil");
    EXPECT_EQ(livre.port, 21);
    EXPECT_FALSE(livre.hote.empty());
    // It holds the password: no one but its owner reads it.
    const fs::perms droits = fs::status(fs::path(SUITE_BIN_DIR) / kFichierServeur).permissions();
    EXPECT_EQ(droits & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(RuvoOutils, CatalogueRecords) {
    Dossier d;
    std::string octets(3105 * 80, ' ');
    octets.replace(0, 6, "FRANCE");
    octets.replace(3104 * 80 + 3, 10, "ZIVIVIRARE");
    ecrire(d.dir / "textes.frn", octets);
    EXPECT_EQ(article_catalogue(d.dir / "textes.frn", 1), "FRANCE");
    EXPECT_EQ(article_catalogue(d.dir / "textes.frn", 3105), "ZIVIVIRARE");
    EXPECT_EQ(article_catalogue(d.dir / "textes.frn", 3106), "");
    EXPECT_EQ(article_catalogue(d.dir / "textes.frn", 0), "");
    EXPECT_EQ(article_catalogue(d.dir / "absent.frn", 1), "");
    ecrire(d.dir / "court.frn", "ABC");  // a truncated last record reads what is there
    EXPECT_EQ(article_catalogue(d.dir / "court.frn", 1), "ABC");
}

TEST(RuvoOutils, ArchiveRoundTripKeepsFoldersRelativeToTheBase) {
    Dossier d;
    const fs::path prog = d.dir / "prog";
    ecrire(prog / "OMBRIX.EXE", "MZ1");
    ecrire(prog / "lisezmoi.txt", "non");
    ecrire(prog / "PILOTES" / "SET" / "DRIVER.SET", "V10\r\n");
    ecrire(prog / "MAGASIN_USER" / "T1.SET", "outil");
    ArchiveWriter w;
    w.set_path(d.dir / "a.zip");
    w.add("*.exe", prog);
    w.add("PILOTES\\SET\\*.*", prog);
    w.add("magasin_user\\*.*", prog);       // folders found whatever their letter case
    w.add("SYSTEM\\MACRO_BMP\\*.*", prog);  // nothing there: nothing added
    EXPECT_EQ(w.count(), 3u);
    ASSERT_EQ(w.write(), 0) << w.error();

    ArchiveReader r;
    r.set_path(d.dir / "a.zip");
    r.set_destination(d.dir / "sortie");
    ASSERT_EQ(r.extract(), 0) << r.error();
    EXPECT_EQ(*suite::read_file(d.dir / "sortie" / "OMBRIX.EXE"), "MZ1");
    EXPECT_EQ(*suite::read_file(d.dir / "sortie" / "PILOTES" / "SET" / "DRIVER.SET"), "V10\r\n");
    EXPECT_TRUE(fs::exists(d.dir / "sortie" / "MAGASIN_USER" / "T1.SET"));
    EXPECT_FALSE(fs::exists(d.dir / "sortie" / "lisezmoi.txt"));
}

TEST(RuvoOutils, ArchiveWithAnEscapingEntryIsRefusedWhole) {
    Dossier d;
    for (const std::string mauvais : {"../evade.txt", "/tmp/absolu.txt", "a/../../evade.txt",
                                      "..\\evade.txt", "C:\\Windows\\evade.txt"}) {
        zip_brut(d.dir / "m.zip", {{"bon.txt", "ok"}, {mauvais, "non"}});
        ArchiveReader r;
        r.set_path(d.dir / "m.zip");
        r.set_destination(d.dir / "dest");
        EXPECT_NE(r.extract(), 0) << mauvais;
        EXPECT_NE(r.error().find("refusée"), std::string::npos);
        EXPECT_FALSE(fs::exists(d.dir / "dest" / "bon.txt"))
            << "nothing is written before the check";
        EXPECT_FALSE(fs::exists(d.dir / "evade.txt"));
    }
    // A symbolic link inside the destination must not carry an entry out of it.
    fs::create_directories(d.dir / "dest");
    fs::create_directories(d.dir / "dehors");
    fs::create_directory_symlink(d.dir / "dehors", d.dir / "dest" / "lien");
    zip_brut(d.dir / "l.zip", {{"lien/x.txt", "non"}});
    ArchiveReader r;
    r.set_path(d.dir / "l.zip");
    r.set_destination(d.dir / "dest");
    EXPECT_NE(r.extract(), 0);
    EXPECT_FALSE(fs::exists(d.dir / "dehors" / "x.txt"));
    // Not an archive: an error text.
    ecrire(d.dir / "faux.zip", "pas une archive");
    r.set_path(d.dir / "faux.zip");
    EXPECT_NE(r.extract(), 0);
    EXPECT_FALSE(r.error().empty());
}

namespace {
// Every file under a folder with its bytes.
std::map<std::string, std::string> contenu(const fs::path& dossier) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(dossier))
        m[fs::relative(e.path(), dossier).string()] =
            e.is_regular_file() ? *suite::read_file(e.path()) : "<dossier>";
    return m;
}
}  // namespace

// An archive that fails anywhere (a spoilt entry after a good one, a compression bomb
// declared or hidden, a file over a folder) leaves the destination exactly as it was.
TEST(RuvoOutils, FailingArchiveLeavesTheDestinationAsItWas) {
    Dossier d;
    std::string grand(300000, '\0');
    for (std::size_t k = 0; k < grand.size(); ++k) grand[k] = char((k * 7919) >> 5);
    struct Cas {
        const char* nom;
        std::function<void(const fs::path&)> faire;
        const char* erreur;
    };
    const Cas cas[] = {
        {"abimee",
         [&](const fs::path& p) {
             zip_brut(p, {{"OMBRIX.EXE", "nouveau"}, {"DATA.BIN", grand}});
             ASSERT_TRUE(abimer_zip(p, "DATA.BIN"));
         },
         "DATA.BIN"},
        {"bombe", [](const fs::path& p) { ASSERT_TRUE(bombe_zip(p, 3072)); }, "refusée"},
        {"bombe cachee", [](const fs::path& p) { ASSERT_TRUE(bombe_zip(p, 64, 1000)); },
         "ZEROS.BIN"},
        {"fichier sur dossier",
         [](const fs::path& p) {
             zip_brut(p, {{"OMBRIX.EXE", "nouveau"}, {"SYSTEM", "x"}});
         },
         "SYSTEM"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const fs::path dest = d.dir / "prog";
        fs::remove_all(dest);
        ecrire(dest / "OMBRIX.EXE", "ancien");
        ecrire(dest / "SYSTEM" / "textes.frn", "catalogue");
        const auto avant = contenu(dest);
        c.faire(d.dir / "u.zip");
        ArchiveReader r;
        r.set_path(d.dir / "u.zip");
        r.set_destination(dest);
        EXPECT_NE(r.extract(), 0);
        EXPECT_NE(r.error().find(c.erreur), std::string::npos) << r.error();
        EXPECT_EQ(contenu(dest), avant);
    }
    // A sound archive still replaces what it holds, and leaves nothing else behind.
    zip_brut(d.dir / "u.zip", {{"OMBRIX.EXE", "nouveau"}, {"SYSTEM/MACRO_BMP/m.bmp", grand}});
    ArchiveReader r;
    r.set_path(d.dir / "u.zip");
    r.set_destination(d.dir / "prog");
    ASSERT_EQ(r.extract(), 0) << r.error();
    auto apres = contenu(d.dir / "prog");
    EXPECT_EQ(apres["OMBRIX.EXE"], "nouveau");
    EXPECT_EQ(apres["SYSTEM/MACRO_BMP/m.bmp"], grand);
    EXPECT_EQ(apres["SYSTEM/textes.frn"], "catalogue");
    EXPECT_EQ(apres.size(), 5u);  // OMBRIX.EXE, SYSTEM, its catalogue, MACRO_BMP and the picture
}

TEST(RuvoOutils, TextViewerGetsThePathAsOneArgument) {
    Dossier d;
    const fs::path script = d.dir / "visionneuse.sh";
    const fs::path trace = d.dir / "arguments";
    ecrire(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + trace.string() + ".tmp\"\nmv \"" +
                       trace.string() + ".tmp\" \"" + trace.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    setenv("SUITE_TEXT_VIEWER", script.c_str(), 1);
    const fs::path journal = d.dir / "JOUR NAL; $(touch pris).TXT";
    int64_t pid = ouvrir_texte(journal);
    unsetenv("SUITE_TEXT_VIEWER");
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && !fs::exists(trace); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The child ends by itself; make sure of it before the folder goes. It is not this
    // process's: once ended it may stay a zombie until its new parent reaps it.
    auto vivant = [&] {
        std::string etat;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), etat);
        const std::size_t fin = etat.rfind(')');
        return fin != std::string::npos && fin + 2 < etat.size() && etat[fin + 2] != 'Z';
    };
    for (int i = 0; i < 200 && vivant(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (vivant()) kill(pid_t(pid), SIGKILL);
    EXPECT_EQ(*suite::read_file(trace), "1|" + journal.string() + "|");
    EXPECT_FALSE(fs::exists(d.dir / "pris"));
}
