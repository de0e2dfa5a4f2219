// The window headless: start in both modes, local files, enable rules, keys, and the
// report and local-bank actions that need no server.
#include <gtest/gtest.h>

#include <zip.h>

#include "archive.hpp"
#include "commun.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

using namespace ruvo;
using namespace suite::forms;

namespace {
class Fenetre : public ::testing::Test {
protected:
    void SetUp() override { prev = suite::set_host(&host); }
    void TearDown() override {
        r.reset();
        suite::set_host(prev);
    }
    Ruvo& demarrer() {
        r = std::make_unique<Ruvo>(inst.lieux);
        r->maintenant = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)); };
        r->form().load();
        // The refused connection comes back as an error event.
        attendre([&] { return r->form().button("BT_CONNECT").caption() == "Connection"; }, 3000);
        return *r;
    }
    Installation inst;
    suite::HeadlessHost host;
    suite::HostServices* prev = nullptr;
    std::unique_ptr<Ruvo> r;
};
}  // namespace

TEST_F(Fenetre, CustomerStartWithNoLocalFiles) {
    Ruvo& v = demarrer();
    Form& f = v.form();
    EXPECT_FALSE(v.EXPERT);
    EXPECT_EQ(f.caption(), kTitre);
    EXPECT_EQ(f.tab("TABS").tabs(), 2);
    EXPECT_EQ(f.tab("TABS").tab(), 1);  // "UpDate"
    EXPECT_EQ(v.ONGLET, 2);
    EXPECT_FALSE(f.frame("CADRE", 3).visible());
    EXPECT_FALSE(f.list("LST_USERS").visible());
    EXPECT_EQ(f.file_list("File_UP").pattern(), "*.ZIP;DEBUG_V10*.TXT");
    // The user file is made from the system's user name; the label shows it in capitals.
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "RUVO_USER.TXT"), "atelier\r\n");
    EXPECT_EQ(f.label("NOM_USER").caption(), "ATELIER");
    EXPECT_TRUE(fs::is_directory(inst.lieux.bureau / "RAPPORT DIAG" / "_UPDATE_BANK"));
    // Not connected: the cross shows and the lists are locked; the failure was told.
    EXPECT_FALSE(v.CONNECTE);
    EXPECT_TRUE(f.line("Line1").visible());
    // The cross spans the logo, corner to corner.
    const PixelRect logo = f.control("Picture1").pixel_rect();
    for (const char* l : {"Line1", "Line2"}) {
        EXPECT_EQ(f.line(l).pixel_rect().w, logo.w) << l;
        EXPECT_EQ(f.line(l).pixel_rect().h, logo.h) << l;
    }
    EXPECT_FALSE(f.list("LST_DW").enabled());
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
    ASSERT_EQ(host.messages().size(), 1u);
    // In the user's language: nothing listens on that port.
    EXPECT_EQ(host.messages()[0], "Connexion impossible (le serveur refuse la connexion).");
    // The design position stays when there is no settings file.
    EXPECT_EQ(f.top(), 0);
    // Exit writes the position and the tab.
    f.set_top(1500);
    f.set_left(2250);
    f.unload();
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "RUVO_USER.SET"), "1500\r\n2250\r\n2\r\n");
}

TEST_F(Fenetre, SettingsFileTabsAndPositions) {
    struct Cas {
        bool expert;
        std::string reglages;
        int onglet;
        double top, left;
    };
    const Cas cas[] = {
        {false, "100\r\n200\r\n4\r\n", 2, 100, 200},  // staff tabs are not for customers
        {true, "100\r\n200\r\n4\r\n", 4, 100, 200},
        {true, "  90000\r\n90000x\r\n9\r\n", 4, 1024 * 15 - 3000, 1280 * 15 - 3000},  // pulled back
        {false, "-50\r\n\r\n0\r\n", 1, 0, 0},  // clamped up to the first tab
    };
    for (const Cas& c : cas) {
        Installation i2;
        inst.lieux = i2.lieux;
        if (c.expert) i2.expert();
        Installation::ecrire(i2.lieux.programme / "RUVO_USER.SET", c.reglages);
        Ruvo& v = demarrer();
        EXPECT_EQ(v.ONGLET, c.onglet) << c.reglages;
        EXPECT_EQ(v.form().tab("TABS").tab(), c.onglet - 1);
        EXPECT_EQ(v.form().top(), c.top);
        EXPECT_EQ(v.form().left(), c.left);
        EXPECT_EQ(v.form().text("DBG").visible(), c.onglet == 4);
        r.reset();
    }
}

TEST_F(Fenetre, SettingsLiveBesideTheSuiteSettingsWhenThereAreAny) {
    Installation::ecrire(inst.lieux.programme / "PILOTES" / "SET" / "VAKOR.SET", "x");
    Installation::ecrire(inst.lieux.programme / "PILOTES" / "SET" / "RUVO_USER.SET",
                         "0\r\n0\r\n1\r\n");
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "  client7 \r\n");
    Ruvo& v = demarrer();
    EXPECT_TRUE(v.EXPERT);
    EXPECT_EQ(v.ONGLET, 1);
    EXPECT_EQ(v.form().label("NOM_USER").caption(), "CLIENT7");
    EXPECT_EQ(v.form().file_list("File_UP").pattern(), "*.ZIP;DEBUG_V10*.TXT;*.EXE;JOURNAL*.TXT");
    v.form().label("NOM_USER").set_caption("GARAGE");
    v.form().unload();
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "RUVO_USER_EXPERT.TXT"), "GARAGE\r\n");
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "PILOTES" / "SET" / "RUVO_USER.SET"),
              "0\r\n0\r\n1\r\n");
}

// An account file that names no server, or is missing, is told as such: nothing is
// contacted and no socket error stands in for the reason.
TEST_F(Fenetre, AccountFileThatCannotServeIsTold) {
    const fs::path compte = inst.lieux.programme / "RUVO_FTP.SET";
    struct Cas {
        std::string contenu;  // empty: no file
        std::string raison;
    };
    for (const Cas& c : {Cas{"", "fichier absent"}, Cas{"; rien\r\nuser=kretmol-vasenil\r\n",
                                                        "aucun serveur indiqué (host=)"}}) {
        SCOPED_TRACE(c.raison);
        host.log.clear();
        fs::remove(compte);
        if (!c.contenu.empty()) Installation::ecrire(compte, c.contenu);
        Ruvo& v = demarrer();
        EXPECT_EQ(host.messages(),
                  (std::vector<std::string>{"Fichier de compte illisible : " + compte.string() +
                                            " (" + c.raison + ")."}));
        EXPECT_TRUE(v.controle().commandes.empty());
        EXPECT_EQ(v.form().button("BT_CONNECT").caption(), "Connection");
        EXPECT_EQ(v.form().label("Lbl_CXT").caption(), "Non connecté !");
        r.reset();
    }
}

TEST_F(Fenetre, FoldKeyHidesTheStaffPanelAndDisconnects) {
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n3\r\n");
    Ruvo& v = demarrer();
    Form& f = v.form();
    ASSERT_EQ(f.tab("TABS").tabs(), 4);
    f.button("BT_CONNECT").set_caption("Déconnection");  // as when connected
    f.type_key('E', mask::Shift | mask::Ctrl | mask::Alt);
    EXPECT_EQ(f.tab("TABS").tabs(), 2);
    EXPECT_EQ(v.ONGLET, 2);
    EXPECT_EQ(f.tab("TABS").tab(), 1);
    EXPECT_FALSE(f.frame("CADRE", 3).visible());
    EXPECT_EQ(f.file_list("File_UP").pattern(), "*.ZIP;DEBUG_V10*.TXT");
    EXPECT_EQ(f.button("BT_CONNECT").caption(), "Connection");
    EXPECT_TRUE(v.EXPERT);
    // In customer layout the key changes nothing but the connection.
    f.button("BT_CONNECT").set_caption("Déconnection");
    f.type_key('E', mask::Shift | mask::Ctrl | mask::Alt);
    EXPECT_EQ(f.tab("TABS").tabs(), 2);
    EXPECT_EQ(f.button("BT_CONNECT").caption(), "Connection");
}

// Disconnected, a click on a tab or a report is no reason to say "Connecté" nor to open
// the transfer buttons onto no connection.
TEST_F(Fenetre, ClicksWhileDisconnectedKeepTheToolDisconnected) {
    Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_x.TXT", "x");
    Ruvo& v = demarrer();
    Form& f = v.form();
    f.tab("TABS").set_tab(0);
    f.file_list("File_UP").set_selected(0, true);
    EXPECT_TRUE(v.DIAG_CHOISI);
    EXPECT_FALSE(v.CONNECTE);
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
    EXPECT_TRUE(f.line("Line1").visible());
    EXPECT_FALSE(f.button("BT_UP").enabled());
    const auto n = v.controle().commandes.size();
    f.file_list("File_UP").user_dbl_click();
    EXPECT_EQ(v.controle().commandes.size(), n);
    EXPECT_FALSE(host.busy);
}

TEST_F(Fenetre, DeletingAReportKeepsThePosition) {
    for (const char* n : {"a.zip", "b.zip", "c.zip"})
        Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / n, "z");
    Ruvo& v = demarrer();
    FileListBox& up = v.form().file_list("File_UP");
    up.set_list_index(1);
    host.answers.push_back(suite::MsgAnswer::No);
    up.set_focus();
    v.form().type_key(key::Delete);
    EXPECT_TRUE(fs::exists(inst.lieux.bureau / "RAPPORT DIAG" / "b.zip"));
    host.answers.push_back(suite::MsgAnswer::Yes);
    v.form().type_key(key::Delete);
    EXPECT_EQ(host.messages().back(), "Delete file b.zip ?");
    EXPECT_FALSE(fs::exists(inst.lieux.bureau / "RAPPORT DIAG" / "b.zip"));
    ASSERT_EQ(up.list_count(), 2);
    EXPECT_EQ(up.list_index(), 1);
    EXPECT_EQ(up.text(), "c.zip");
}

TEST_F(Fenetre, WholeInstallationArchive) {
    Installation::ecrire(inst.lieux.programme / "OMBRIX.EXE", "MZ");
    // Installed programs and libraries as they are on Linux: no ".exe" ending.
    for (const char* n : {"ombrix", "ruvo", "libmervelt.so", "libsuite.so.1"}) {
        Installation::ecrire(inst.lieux.programme / n, "ELF");
        fs::permissions(inst.lieux.programme / n, fs::perms(0755));
    }
    fs::permissions(inst.lieux.programme / "libsuite.so.1", fs::perms(0644));
    Installation::ecrire(inst.lieux.programme / "notes.txt", "pas un programme");
    Installation::ecrire(inst.lieux.programme / "PILOTES" / "SET" / "DRIVER.SET", "V10");
    Installation::ecrire(inst.lieux.programme / "MAGASIN" / "T1.SET", "t");
    Ruvo& v = demarrer();
    host.log.clear();
    v.form().button("BT_ZIP_EXE").user_click();
    const std::string nom = "@EXE_ATELIER 2024_03_05 (14_07).ZIP";
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back(), nom + " pret pour envoi (onglet DIAG).");
    ArchiveReader r;
    r.set_path(inst.lieux.bureau / "RAPPORT DIAG" / nom);
    r.set_destination(inst.racine / "x");
    ASSERT_EQ(r.extract(), 0);
    EXPECT_TRUE(fs::exists(inst.racine / "x" / "PILOTES" / "SET" / "DRIVER.SET"));
    for (const char* n : {"OMBRIX.EXE", "ombrix", "ruvo", "libmervelt.so", "libsuite.so.1"})
        EXPECT_TRUE(fs::exists(inst.racine / "x" / n)) << n;
    EXPECT_FALSE(fs::exists(inst.racine / "x" / "notes.txt"));
    EXPECT_FALSE(fs::exists(inst.racine / "x" / "RUVO_FTP.SET"));  // the account stays here
    EXPECT_EQ(v.form().progress("BAR_UP_DOWN").max(), 1);
    // The archive shows in the report list.
    const auto& items = v.form().file_list("File_UP").items();
    EXPECT_NE(std::find(items.begin(), items.end(), nom), items.end());
}

TEST_F(Fenetre, LocalBankTakesDroppedArchivesOnly) {
    inst.expert();
    Installation::ecrire(inst.racine / "dl" / "update_1.ZIP", "1");
    Installation::ecrire(inst.racine / "dl" / "lisez.txt", "2");
    Installation::ecrire(inst.racine / "dl" / "update_2.zip", "3");
    Ruvo& v = demarrer();
    v.form()
        .file_list("Files_BANK_PC")
        .user_drop_files({(inst.racine / "dl" / "update_1.ZIP").string(),
                          (inst.racine / "dl" / "lisez.txt").string(),
                          (inst.racine / "dl" / "update_2.zip").string()});
    EXPECT_EQ(v.form().file_list("Files_BANK_PC").items(),
              (std::vector<std::string>{"update_1.ZIP", "update_2.zip"}));
    EXPECT_FALSE(fs::exists(v.REP_BANQUE / "lisez.txt"));
    // Publishing a bank entry whose ticket is not on this computer sends nothing.
    ListBox& bank = v.form().list("LST_BANK_FTP");
    bank.add_item("update_9.zip");
    bank.set_list_index(0);
    const auto avant = v.controle().commandes.size();
    v.depot_LST_USERS(bank);
    EXPECT_EQ(host.messages().back(), "Copie du fichier absent du PC !");
    EXPECT_EQ(v.controle().commandes.size(), avant);
}
