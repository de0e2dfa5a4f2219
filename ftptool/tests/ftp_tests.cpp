// The FTP client and the tabs' flows against a real FTP server on the loopback address.
#include <gtest/gtest.h>

#include <zip.h>

#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <iostream>
#include <csignal>
#include <cstdio>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "archive.hpp"
#include "commun.hpp"
#include "serveurs.hpp"
#include "vsftpd.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

using namespace ruvo;
using namespace suite::forms;

namespace {
const char* kUtilisateur = "kretmol-vasenil";
const char* kMotDePasse = "Gv8rTn3xLp6K";

// This folder's server scripts.
fs::path scripts() { return fs::path(SUITE_TESTDATA).parent_path() / "tests"; }

// pyftpdlib serving a folder on 127.0.0.1, on a port the system picks; stopped and
// waited for when the test ends.
class ServeurFtp : public ServeurScript {
public:
    explicit ServeurFtp(const fs::path& racine, const std::string& panne = "")
        : ServeurScript(scripts() / "serveur_ftp.py",
                        {racine.string(), kUtilisateur, kMotDePasse, panne}) {}
};

void zip_de(const fs::path& p, const std::vector<std::pair<std::string, std::string>>& entrees) {
    fs::create_directories(p.parent_path());
    int err = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [nom, contenu] : entrees) {
        char* copie = static_cast<char*>(malloc(contenu.size() + 1));
        memcpy(copie, contenu.data(), contenu.size());
        zip_file_add(z, nom.c_str(), zip_source_buffer(z, copie, contenu.size(), 1),
                     ZIP_FL_ENC_RAW);
    }
    zip_close(z);
}

std::string catalogue(const std::string& langue, const std::string& marque) {
    std::string o(3105 * 80, ' ');
    o.replace(0, langue.size(), langue);
    o.replace(3104 * 80, marque.size(), marque);
    return o;
}

class Ftp : public ::testing::Test {
protected:
    void SetUp() override {
        prev = suite::set_host(&host);
        serveur_racine = inst.racine / "serveur";
        fs::create_directories(serveur_racine / "CLIENTS" / "ATELIER");
        fs::create_directories(serveur_racine / "CLIENTS" / "_UPDATE_BANK");
    }
    void TearDown() override {
        if (r) r->form().unload();
        r.reset();
        serveur.reset();
        suite::set_host(prev);
    }
    fs::path client(const std::string& nom = "ATELIER") { return serveur_racine / "CLIENTS" / nom; }
    fs::path banque() { return serveur_racine / "CLIENTS" / "_UPDATE_BANK"; }

    // Starts the server (with a fault, if any), then the window.
    Ruvo& lancer(const std::string& panne = "") {
        serveur = std::make_unique<ServeurFtp>(serveur_racine, panne);
        EXPECT_GT(serveur->port(), 0);
        inst.serveur("127.0.0.1", serveur->port());
        return ouvrir();
    }
    // The window, on the server the installation names; `avant` sets it up before it loads
    // (and connects).
    Ruvo& ouvrir(const std::function<void(Ruvo&)>& avant = {}) {
        r = std::make_unique<Ruvo>(inst.lieux);
        r->transferts().veille().delai_inactivite_ms = inactivite_ms;
        r->maintenant = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)); };
        r->processus_actif = [this](const std::string& n) { return n == processus; };
        r->ouvrir_journal = [this](const fs::path& p) { journaux_ouverts.push_back(p); };
        if (avant) avant(*r);
        r->form().load();
        return *r;
    }
    // Starts the server and the window, and waits for the start-up listings.
    Ruvo& demarrer(int listings = 1, const std::string& panne = "") {
        lancer(panne);
        EXPECT_TRUE(attendre([&] {
            return r->listage().listings_finis >= listings && r->CONNECTE;
        })) << ::testing::PrintToString(r->controle().commandes)
            << r->listage().listings_finis;
        EXPECT_TRUE(repos()) << ::testing::PrintToString(r->controle().commandes)
                             << r->transferts().transferts_finis;
        return *r;
    }
    // Idle, with every data command asked for (each one PASV) carried out.
    ::testing::AssertionResult repos() {
        if (attendre([&] {
                return r->CONNECTE && !r->transferts().TRANSFERT_EN_COURS &&
                       !r->RAFRAICHIR_APRES_ENVOI &&
                       std::count(r->controle().commandes.begin(), r->controle().commandes.end(),
                                  "PASV") == r->transferts().transferts_finis;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << ::testing::PrintToString(r->controle().commandes) << " finis "
               << r->transferts().transferts_finis << " connecte " << r->CONNECTE << " transfert "
               << r->transferts().TRANSFERT_EN_COURS << " rafraichir " << r->RAFRAICHIR_APRES_ENVOI;
    }
    std::vector<std::string> commandes_depuis(std::size_t n) {
        return {r->controle().commandes.begin() + long(std::min(n, r->controle().commandes.size())),
                r->controle().commandes.end()};
    }

    Installation inst;
    fs::path serveur_racine;
    std::unique_ptr<ServeurFtp> serveur;
    suite::HeadlessHost host;
    suite::HostServices* prev = nullptr;
    std::unique_ptr<Ruvo> r;
    std::string processus;
    std::vector<fs::path> journaux_ouverts;
    int inactivite_ms = 30000;
};

bool contient(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

TEST_F(Ftp, CustomerLogsInAndListsOwnFolder) {
    Installation::ecrire(client() / "update_2024.txt", "update_2024.zip\r\n");
    Installation::ecrire(client() / "prog.exe", std::string(5000, 'p'));
    Installation::ecrire(client() / "JOURNAL.TXT", "j");
    Installation::ecrire(client() / "autre.zip", "z");
    Installation::ecrire(client() / "update_vieux.txt", "v");
    const auto vieux = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(client() / "update_vieux.txt", vieux);  // listed with its year: no time
    Ruvo& v = demarrer();
    Form& f = v.form();
    const std::vector<std::string> debut(v.controle().commandes.begin(),
                                         v.controle().commandes.begin() + 10);
    EXPECT_EQ(debut, (std::vector<std::string>{"User kretmol-vasenil", "Pass ********", "FEAT",
                                               "OPTS UTF8 ON", "Type L 8", "PWD", "CWD CLIENTS",
                                               "CWD ATELIER", "PASV", "LIST -a"}));
    ASSERT_EQ(f.list("LST_DW").items(), (std::vector<std::string>{"prog.exe", "update_2024.txt"}));
    EXPECT_EQ(f.list("LST_DW").item_data(0), 5);  // 5000 bytes: 5 KiB
    EXPECT_EQ(f.list("LST_DW").list_index(), 0);  // brought up by the listing
    EXPECT_FALSE(f.line("Line1").visible());
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Connecté");
    EXPECT_EQ(f.button("BT_CONNECT").caption(), "Déconnection");
    EXPECT_TRUE(f.timer("Timer1").enabled());

    // A 550 (the file is not there) changes nothing.
    f.list("LST_DW").add_item("fantome.exe");
    f.list("LST_DW").set_list_index(2);
    host.answers.push_back(suite::MsgAnswer::Yes);
    const int listes = v.listage().listings_finis;
    f.list("LST_DW").set_focus();
    f.type_key(key::Delete);
    EXPECT_TRUE(attendre([&] { return v.listage().listings_finis > listes; }));
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_EQ(f.list("LST_DW").list_count(), 2);

    // The keep-alive's NOOP draws a 421 here: the tool disconnects.
    f.timer("Timer1").tick();
    EXPECT_TRUE(attendre([&] { return f.button("BT_CONNECT").caption() == "Connection"; }));
    EXPECT_FALSE(v.CONNECTE);
    EXPECT_TRUE(f.line("Line1").visible());
}

TEST_F(Ftp, ReportsAreSentOneByOneOrPacked) {
    const fs::path rapports = inst.lieux.bureau / "RAPPORT DIAG";
    Installation::ecrire(rapports / "a.zip", std::string(200000, 'a'));
    Installation::ecrire(rapports / "DEBUG_V10_b.TXT", "trace b");
    Installation::ecrire(rapports / "vide.zip", "");
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n1\r\n");
    Ruvo& v = demarrer();
    Form& f = v.form();
    FileListBox& up = f.file_list("File_UP");
    ASSERT_EQ(up.items(), (std::vector<std::string>{"a.zip", "DEBUG_V10_b.TXT", "vide.zip"}));

    up.set_selected(0, true);
    f.button("BT_UP").user_click();
    EXPECT_TRUE(attendre([&] {
        return fs::exists(client() / "a.zip") && fs::file_size(client() / "a.zip") == 200000;
    }));
    EXPECT_TRUE(repos());

    up.set_selected(1, true);
    ASSERT_EQ(up.selected_count(), 2);
    f.button("BT_UP").user_click();
    const fs::path multi = client() / "DIAGS MULTI 2024_03_05 (14_07).ZIP";
    EXPECT_TRUE(attendre([&] {
        return fs::exists(multi) && fs::exists(rapports / multi.filename()) &&
               fs::file_size(multi) == fs::file_size(rapports / multi.filename());
    })) << ::testing::PrintToString(v.controle().commandes)
        << ::testing::PrintToString(up.items());
    EXPECT_TRUE(repos());
    ArchiveReader lecteur;
    lecteur.set_path(multi);
    lecteur.set_destination(inst.racine / "multi");
    ASSERT_EQ(lecteur.extract(), 0);
    EXPECT_EQ(*suite::read_file(inst.racine / "multi" / "DEBUG_V10_b.TXT"), "trace b");
    EXPECT_EQ(fs::file_size(inst.racine / "multi" / "a.zip"), 200000u);

    // An empty report issues no command at all.
    up.refresh();
    for (int k = 0; k < up.list_count(); ++k) up.set_selected(k, up.list(k) == "vide.zip");
    const auto n = v.controle().commandes.size();
    f.button("BT_UP").user_click();
    laisser(200);
    EXPECT_EQ(v.controle().commandes.size(), n);
    EXPECT_FALSE(fs::exists(client() / "vide.zip"));

    // A file dropped on the server list is sent as it is; an .exe is refused.
    Installation::ecrire(inst.racine / "ailleurs" / "DEPOSE.TXT", "depose");
    Installation::ecrire(inst.racine / "ailleurs" / "x.exe", "x");
    v.ENAB(true);
    f.list("LST_DW").user_drop_files({(inst.racine / "ailleurs" / "x.exe").string()});
    EXPECT_EQ(v.controle().commandes.size(), n);
    f.list("LST_DW").user_drop_files({(inst.racine / "ailleurs" / "DEPOSE.TXT").string(),
                                      (inst.racine / "ailleurs" / "x.exe").string()});
    EXPECT_TRUE(attendre([&] { return fs::exists(client() / "DEPOSE.TXT"); }));
    EXPECT_TRUE(repos());
    EXPECT_FALSE(fs::exists(client() / "x.exe"));
}

TEST_F(Ftp, UpdateTicketFetchesTheBankArchiveAndInstallsIt) {
    Installation::ecrire(client() / "update_2024.txt", "update_2024.zip\r\n");
    Installation::ecrire(client() / "JOURNAL.TXT", "ancien");
    zip_de(banque() / "update_2024.zip", {{"OMBRIX.EXE", "nouveau"},
                                          {"SYSTEM/MACRO_BMP/m.bmp", "BM"},
                                          {"textes.frn", catalogue("FRANCE", "ZIVIVIRARE")}});
    Installation::ecrire(inst.lieux.programme / "OMBRIX.EXE", "ancien");
    Installation::ecrire(inst.lieux.programme / "PILOTES" / "SET" / "DRIVER.SET",
                         "PILOTE V10\r\nx\r\n");
    Installation::ecrire(inst.lieux.programme / "PILOTES" / "SET" / "VERSION.SET", "MILVAN 5\r\n");
    Ruvo& v = demarrer();
    Form& f = v.form();
    ASSERT_EQ(f.tab("TABS").tab(), 1);
    f.list("LST_DW").set_list_index(0);
    ASSERT_EQ(f.list("LST_DW").text(), "update_2024.txt");
    const auto n = v.controle().commandes.size();
    f.button("BT_DW").user_click();
    // Downloaded, listed, installed: the journal's upload waits for its timer.
    ASSERT_TRUE(attendre([&] { return f.timer("Timer2").enabled(); }));
    const auto envoyees = commandes_depuis(n);
    EXPECT_TRUE(contient(envoyees, "CWD _UPDATE_BANK"));
    EXPECT_TRUE(contient(envoyees, "SIZE update_2024.zip"));
    // The server's old journal goes only once the update is here whole.
    const auto retr = std::find(envoyees.begin(), envoyees.end(), "RETR update_2024.zip");
    ASSERT_NE(retr, envoyees.end());
    EXPECT_NE(std::find(retr, envoyees.end(), "DELE JOURNAL.TXT"), envoyees.end())
        << ::testing::PrintToString(envoyees);
    EXPECT_FALSE(fs::exists(client() / "JOURNAL.TXT"));
    const fs::path prog = inst.lieux.programme;
    EXPECT_TRUE(fs::exists(prog / "update_2024.zip"));
    EXPECT_EQ(*suite::read_file(prog / "OMBRIX.EXE"), "nouveau");
    EXPECT_TRUE(fs::exists(prog / "SYSTEM" / "MACRO_BMP" / "m.bmp"));
    EXPECT_EQ(fs::file_size(prog / "SYSTEM" / "textes.frn"), 3105u * 80);
    EXPECT_TRUE(fs::exists(prog / "SYSTEM" / "FRN" / "FRANCE" / "textes.frn"));
    auto journal = suite::read_text_lines(prog / "JOURNAL.TXT");
    ASSERT_TRUE(journal && journal->size() == 10u);
    EXPECT_EQ((*journal)[0], std::string(54, '='));
    EXPECT_EQ((*journal)[1], "USER   : ATELIER");
    EXPECT_EQ((*journal)[5], "ZIP    : update_2024.zip");
    EXPECT_EQ((*journal)[6], "PILOTE : PILOTE V10");
    EXPECT_EQ((*journal)[7], "DESSOR : ");  // no GRAVURE.SET
    EXPECT_EQ((*journal)[8], "MILVAN : MILVAN 5");
    EXPECT_TRUE(host.messages().empty());
    EXPECT_TRUE(v.ZIP_UPDATE.empty());

    // One second later the journal goes to the customer's folder; then the result.
    f.timer("Timer2").tick();
    ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }));
    EXPECT_EQ(host.messages().back(), "UpDate ZivivirAre installé...");
    EXPECT_EQ(*suite::read_file(client() / "JOURNAL.TXT"), *suite::read_file(prog / "JOURNAL.TXT"));
    EXPECT_TRUE(repos());
    EXPECT_TRUE(contient(f.list("LST_DW").items(), "update_2024.txt"));
}

TEST_F(Ftp, NoUpdateWhileASuiteProgramRuns) {
    Installation::ecrire(client() / "update_2024.txt", "t");
    processus = "MILVAN.EXE";
    Ruvo& v = demarrer();
    v.form().list("LST_DW").set_list_index(0);
    const auto n = v.controle().commandes.size();
    v.form().button("BT_DW").user_click();
    EXPECT_EQ(host.messages(), (std::vector<std::string>{"Quitter d'abord la MILVAN ZivivirARE"}));
    laisser(100);
    EXPECT_EQ(v.controle().commandes.size(), n);
    EXPECT_TRUE(v.CONNECTE);
}

TEST_F(Ftp, HostileUpdateIsRefusedAndReported) {
    Installation::ecrire(client() / "update_x.txt", "t");
    zip_de(banque() / "update_x.zip", {{"OMBRIX.EXE", "piege"}, {"../evade.txt", "dehors"}});
    Installation::ecrire(inst.lieux.programme / "OMBRIX.EXE", "ancien");
    Ruvo& v = demarrer();
    v.form().list("LST_DW").set_list_index(0);
    v.form().button("BT_DW").user_click();
    ASSERT_TRUE(attendre([&] { return v.form().timer("Timer2").enabled(); }));
    EXPECT_TRUE(v.ERREUR_ZIP);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_NE(host.messages()[0].find("../evade.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(inst.racine / "evade.txt"));
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "OMBRIX.EXE"), "ancien");
    v.form().timer("Timer2").tick();
    ASSERT_TRUE(attendre([&] { return host.messages().size() == 2u; }));
    EXPECT_EQ(host.messages()[1], "Problème rencontré...");
    EXPECT_TRUE(repos());
}

TEST_F(Ftp, JournalIsOpenedNotInstalled) {
    // The staff see journals in the "UpDate" tab.
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n2\r\n");
    Installation::ecrire(client() / "JOURNAL.TXT", "journal du serveur");
    processus = "DESSOR.EXE";  // not asked for a journal
    Ruvo& v = demarrer(3);
    v.form().list("LST_DW").set_list_index(0);
    ASSERT_EQ(v.form().list("LST_DW").text(), "JOURNAL.TXT");
    const auto n = v.controle().commandes.size();
    v.form().button("BT_DW").user_click();
    ASSERT_TRUE(attendre([&] { return !journaux_ouverts.empty(); }));
    EXPECT_EQ(journaux_ouverts[0], inst.lieux.programme / "JOURNAL.TXT");
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "JOURNAL.TXT"), "journal du serveur");
    EXPECT_FALSE(contient(commandes_depuis(n), "DELE JOURNAL.TXT"));
    EXPECT_TRUE(repos());
    // No install result turns up at a later listing.
    v.ASK_LIST();
    laisser(300);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_FALSE(v.form().timer("Timer2").enabled());
}

TEST_F(Ftp, StaffChainBankTicketsAndCustomers) {
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "ATELIER\r\n");
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n4\r\n");
    fs::create_directories(client("GARAGE"));
    zip_de(banque() / "update_2024.zip", {{"a.txt", "a"}});
    Installation::ecrire(client("GARAGE") / "DEBUG.zip", "");
    zip_de(client("GARAGE") / "DEBUG.zip", {{"DEBUG_V10.TXT", "rapport du garage"}});
    Installation::ecrire(client() / "JOURNAL.TXT", "j");
    Ruvo& v = demarrer(3);
    Form& f = v.form();
    ASSERT_TRUE(attendre(
        [&] { return f.list("LST_USERS").list_index() >= 0 && !v.CHOIX_CLIENT && v.CONNECTE; }));
    laisser(300);
    EXPECT_EQ(f.list("LST_USERS").items(),
              (std::vector<std::string>{" ATELIER", " GARAGE", " _UPDATE_BANK"}));
    EXPECT_EQ(f.list("LST_USERS").text(), " ATELIER");
    EXPECT_EQ(f.label("LBL", 3).caption(), "Update sur FTP  (ATELIER)");
    EXPECT_EQ(f.list("LST_BANK_FTP").items(), (std::vector<std::string>{"update_2024.zip"}));
    EXPECT_EQ(f.list("LST_DW2").items(), (std::vector<std::string>{"JOURNAL.TXT"}));
    auto ticket = suite::read_text_lines(v.REP_BANQUE / "update_2024.TXT");
    ASSERT_TRUE(ticket && ticket->size() == 2u);
    EXPECT_EQ((*ticket)[0], "update_2024.zip");
    // The trace shows the exchange but never the password.
    const std::string trace = f.text("DBG").text();
    EXPECT_NE(trace.find("Pass ********"), std::string::npos);
    EXPECT_EQ(trace.find(kMotDePasse), std::string::npos);
    EXPECT_NE(trace.find("connect : 127.0.0.1"), std::string::npos);

    // Publish: the bank entry dragged on the customers sends its ticket to the shown one.
    f.tab("TABS").set_tab(2);
    ListBox& bank = f.list("LST_BANK_FTP");
    bank.set_list_index(0);
    v.depot_LST_USERS(bank);
    EXPECT_TRUE(attendre([&] { return fs::exists(client() / "update_2024.TXT"); }));
    EXPECT_TRUE(repos());

    // A local archive dropped on the server bank goes up, and its ticket is written.
    Installation::ecrire(v.REP_BANQUE / "update_2025.zip", "archive 2025");
    FileListBox& pc = f.file_list("Files_BANK_PC");
    pc.refresh();
    pc.set_list_index(0);
    ASSERT_EQ(pc.text(), "update_2025.zip");
    v.depot_LST_BANK_FTP(pc);
    EXPECT_TRUE(attendre([&] {
        return fs::exists(banque() / "update_2025.zip") &&
               fs::exists(v.REP_BANQUE / "update_2025.TXT");
    }));
    EXPECT_TRUE(repos());
    EXPECT_TRUE(attendre([&] { return f.list("LST_BANK_FTP").list_count() == 2; }));
    laisser(300);

    // Another customer: its folder is listed; its report comes down and is unpacked.
    f.list("LST_USERS").set_list_index(1);
    EXPECT_TRUE(attendre([&] {
        return f.label("NOM_USER").caption() == "GARAGE" && !v.CHOIX_CLIENT && v.CONNECTE &&
               contient(f.list("LST_DW2").items(), "DEBUG.zip");
    }));
    laisser(300);
    f.list("LST_DW2").set_list_index(0);
    ASSERT_EQ(f.list("LST_DW2").text(), "DEBUG.zip");
    f.button("BT_DW").user_click();
    EXPECT_TRUE(attendre([&] { return fs::exists(inst.lieux.bureau / "DIAG" / "DEBUG_V10.TXT"); }));
    EXPECT_EQ(*suite::read_file(inst.lieux.bureau / "DIAG" / "DEBUG_V10.TXT"), "rapport du garage");
    EXPECT_FALSE(fs::exists(inst.lieux.bureau / "DEBUG.zip"));
    EXPECT_TRUE(repos());
}

namespace {
// Bytes that are not all alike, so that a cut shows.
std::string programme(std::size_t n) {
    std::string o(n, '\0');
    for (std::size_t k = 0; k < n; ++k) o[k] = char((k * 7919) >> 3);
    return o;
}

// Files of a folder, for what a failed step may have left behind.
std::vector<std::string> noms(const fs::path& dossier) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dossier)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

// A download cut by the server (426 after 64 KiB, the server dying, or the server going
// silent after 64 KiB with every connection open) never replaces the file on this PC, and
// the window says so; after a 426 or a stall the connection is still usable.
TEST_F(Ftp, InterruptedDownloadKeepsTheOldFile) {
    for (const std::string panne : {"coupure", "mort_retr", "bloque"}) {
        SCOPED_TRACE(panne);
        TearDown();
        SetUp();
        host.log.clear();
        inactivite_ms = 1000;  // the product waits 30 s
        Installation::ecrire(client() / "prog.exe", programme(200008));
        Installation::ecrire(client() / "JOURNAL.TXT", "journal du serveur");
        Installation::ecrire(inst.lieux.programme / "prog.exe", "ancien programme");
        Ruvo& v = demarrer(1, panne);
        Form& f = v.form();
        const auto avant = noms(inst.lieux.programme);
        f.list("LST_DW").set_list_index(0);
        ASSERT_EQ(f.list("LST_DW").text(), "prog.exe");
        const auto n = v.controle().commandes.size();
        f.button("BT_DW").user_click();
        ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }))
            << ::testing::PrintToString(v.controle().commandes);
        EXPECT_TRUE(contient(commandes_depuis(n), "RETR prog.exe"));
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / "prog.exe"), "ancien programme");
        EXPECT_EQ(noms(inst.lieux.programme), avant);  // no part-file left either
        ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
        EXPECT_NE(host.messages()[0].find("Téléchargement de prog.exe interrompu"),
                  std::string::npos)
            << host.messages()[0];
        if (panne == "bloque") {
            EXPECT_NE(host.messages()[0].find("aucune donnée depuis 1 s"), std::string::npos)
                << host.messages()[0];
        }
        // A program file is only saved: the server's journal is neither deleted nor replaced.
        EXPECT_FALSE(contient(commandes_depuis(n), "DELE JOURNAL.TXT"));
        EXPECT_EQ(*suite::read_file(client() / "JOURNAL.TXT"), "journal du serveur");
        EXPECT_FALSE(f.timer("Timer2").enabled());
        EXPECT_FALSE(host.busy);
        if (panne != "mort_retr") {
            EXPECT_TRUE(v.CONNECTE);
            EXPECT_EQ(f.label("Lbl_CXT").caption(), "Connecté");
            EXPECT_EQ(f.button("BT_CONNECT").caption(), "Déconnection");
            // The next command gets its own reply.
            const int listes = v.listage().listings_finis;
            v.ASK_LIST();
            EXPECT_TRUE(
                attendre([&] { return v.listage().listings_finis > listes && v.CONNECTE; }));
            EXPECT_EQ(f.list("LST_DW").items(), (std::vector<std::string>{"prog.exe"}));
        } else {
            EXPECT_TRUE(attendre([&] { return f.button("BT_CONNECT").caption() == "Connection"; }));
            EXPECT_FALSE(v.CONNECTE);
            EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
            EXPECT_TRUE(f.line("Line1").visible());
        }
    }
}

// A program file of the customer's folder is saved whole in the program folder: nothing
// is installed, no journal written or sent, no failure told.
TEST_F(Ftp, ProgramFileIsOnlySaved) {
    const std::string octets = programme(200008);
    Installation::ecrire(client() / "prog.exe", octets);
    Installation::ecrire(client() / "JOURNAL.TXT", "journal du serveur");
    Installation::ecrire(inst.lieux.programme / "prog.exe", "ancien programme");
    Ruvo& v = demarrer();
    Form& f = v.form();
    f.list("LST_DW").set_list_index(0);
    const auto n = v.controle().commandes.size();
    const int listes = v.listage().listings_finis;
    f.button("BT_DW").user_click();
    ASSERT_TRUE(
        attendre([&] { return *suite::read_file(inst.lieux.programme / "prog.exe") == octets; }));
    EXPECT_TRUE(repos());
    // The listing after the download sets off its follow-ups: an install would have begun
    // there, its journal written and the timer of its upload on.
    EXPECT_TRUE(attendre([&] { return v.listage().listings_finis > listes; }));
    laisser(300);
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
    EXPECT_FALSE(f.timer("Timer2").enabled());
    EXPECT_FALSE(fs::exists(inst.lieux.programme / "JOURNAL.TXT"));
    EXPECT_FALSE(contient(commandes_depuis(n), "DELE JOURNAL.TXT"));
    EXPECT_EQ(*suite::read_file(client() / "JOURNAL.TXT"), "journal du serveur");
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Connecté");
}

// A refused account or a server that never speaks: the refusal is shown, the tool stays
// disconnected and idle, and a report cannot be sent into the void.
TEST_F(Ftp, RefusedOrSilentLoginStaysDisconnected) {
    struct Cas {
        std::string panne, mot_de_passe, dit;
        int reponse_ms;  // the product waits 30 s; the silent server's wait is waited out
    };
    for (const Cas& c : {Cas{"", "faux", "530", 3000},
                         Cas{"muet", kMotDePasse, "pas de réponse du serveur", 1000}}) {
        SCOPED_TRACE(c.panne + c.dit);
        TearDown();
        SetUp();
        host.log.clear();
        Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_a.TXT", "trace");
        Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n1\r\n");
        serveur = std::make_unique<ServeurFtp>(serveur_racine, c.panne);
        ASSERT_GT(serveur->port(), 0);
        Installation::ecrire(inst.lieux.programme / "RUVO_FTP.SET",
                             "host=127.0.0.1\r\nport=" + std::to_string(serveur->port()) +
                                 "\r\nuser=kretmol-vasenil\r\npassword=" + c.mot_de_passe + "\r\n");
        r = std::make_unique<Ruvo>(inst.lieux);
        r->controle().delai_reponse_ms = c.reponse_ms;
        Form& f = r->form();
        f.load();
        ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }, 15000));
        ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
        EXPECT_NE(host.messages()[0].find("Connexion impossible"), std::string::npos)
            << host.messages()[0];
        EXPECT_NE(host.messages()[0].find(c.dit), std::string::npos) << host.messages()[0];
        EXPECT_FALSE(r->CONNECTE);
        EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
        EXPECT_EQ(f.button("BT_CONNECT").caption(), "Connection");
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(contient(r->controle().commandes, "PASV"));
        // The report cannot go: its button stays off and a click sends nothing.
        f.file_list("File_UP").set_selected(0, true);
        EXPECT_FALSE(f.button("BT_UP").enabled());
        const auto n = r->controle().commandes.size();
        f.button("BT_UP").user_click();
        laisser(200);
        EXPECT_EQ(r->controle().commandes.size(), n);
        EXPECT_FALSE(host.busy);
    }
}

// A slow download of prog.exe ready to start, with a report waiting beside it.
class FtpEchap : public Ftp {
protected:
    Ruvo& telechargement_lent() {
        Installation::ecrire(client() / "prog.exe", programme(2000000));
        Installation::ecrire(inst.lieux.programme / "prog.exe", "ancien programme");
        Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_a.TXT", "trace a");
        Ruvo& v = demarrer(1, "lent");
        v.form().list("LST_DW").set_list_index(0);
        return v;
    }
    // After the abort the connection carries the next report, and nothing was told.
    void rapport_suivant(Ruvo& v) {
        Form& f = v.form();
        f.tab("TABS").set_tab(0);
        f.file_list("File_UP").set_selected(0, true);
        f.file_list("File_UP").set_list_index(0);
        f.button("BT_UP").user_click();
        EXPECT_TRUE(attendre([&] {
            return fs::exists(client() / "DEBUG_V10_a.TXT") && v.CONNECTE &&
                   !v.transferts().TRANSFERT_EN_COURS;
        }));
        EXPECT_EQ(*suite::read_file(client() / "DEBUG_V10_a.TXT"), "trace a");
        EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
    }
};

// Escape in a slow download: the server's 426 and 226 end the transfer, nothing is saved,
// and the connection carries the next report.
TEST_F(FtpEchap, EscapeEndsASlowDownloadAndTheConnectionStaysUsable) {
    Ruvo& v = telechargement_lent();
    Form& f = v.form();
    f.button("BT_DW").user_click();
    ASSERT_TRUE(attendre([&] { return v.transferts().RECU > 0; }));
    const auto avant = noms(inst.lieux.programme);
    f.type_key(key::Escape, 0, 27);
    EXPECT_TRUE(contient(v.controle().commandes, "ABOR"));
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Connecté");
    EXPECT_EQ(f.button("BT_CONNECT").caption(), "Déconnection");
    EXPECT_FALSE(host.busy);
    laisser(500);
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "prog.exe"), "ancien programme");
    EXPECT_EQ(noms(inst.lieux.programme), avant);
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());

    rapport_suivant(v);
}

// Escape at once after the click, before the data connection is open: the server's answer
// to that PASV, read during the abort, opens no connection and sends no RETR; nothing is
// told, nothing replaced, and the connection carries the next report.
TEST_F(FtpEchap, EscapeBeforeTheDataConnectionAsksForNothingMore) {
    Ruvo& v = telechargement_lent();
    Form& f = v.form();
    const auto n = v.controle().commandes.size();
    f.button("BT_DW").user_click();
    EXPECT_EQ(v.transferts().RECU, 0);
    f.type_key(key::Escape, 0, 27);
    laisser(500);
    const auto depuis = commandes_depuis(n);
    EXPECT_TRUE(contient(depuis, "ABOR")) << ::testing::PrintToString(depuis);
    EXPECT_FALSE(contient(depuis, "RETR prog.exe")) << ::testing::PrintToString(depuis);
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_FALSE(v.transferts().TRANSFERT_EN_COURS);
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "prog.exe"), "ancien programme");
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());

    rapport_suivant(v);
}

// An upload is done when the server says so: a server killed during STOR, or one whose disk
// fills up, leaves the report on this PC and the user is told; nothing lands under the
// report's name, and a server still there deletes what it had received.
TEST_F(Ftp, FailedUploadIsToldAndLeavesNothingOnTheServer) {
    for (const std::string panne : {"mort_stor", "disque_plein"}) {
        SCOPED_TRACE(panne);
        TearDown();
        SetUp();
        host.log.clear();
        Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_a.TXT",
                             std::string(300000, 'a'));
        Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n1\r\n");
        Ruvo& v = demarrer(1, panne);
        Form& f = v.form();
        f.file_list("File_UP").set_selected(0, true);
        f.file_list("File_UP").set_list_index(0);
        f.button("BT_UP").user_click();
        ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }));
        laisser(300);
        ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
        EXPECT_NE(host.messages()[0].find("Envoi de DEBUG_V10_a.TXT interrompu"), std::string::npos)
            << host.messages()[0];
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(v.transferts().TRANSFERT_EN_COURS);
        EXPECT_EQ(fs::file_size(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_a.TXT"), 300000u);
        EXPECT_TRUE(f.file_list("File_UP").selected(0));
        EXPECT_FALSE(fs::exists(client() / "DEBUG_V10_a.TXT"));
        if (panne == "mort_stor") {
            EXPECT_FALSE(v.CONNECTE);
            EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
            // The dead server kept the part it had received, under a name of this upload's
            // own; the next connection removes it, and nothing that this post's uploads did
            // not make: another post's upload of a file of the same name goes on.
            std::string partiel;
            for (const std::string& n : noms(client()))
                if (n.starts_with("ruvo-envoi-") && n.ends_with("-DEBUG_V10_a.TXT.part"))
                    partiel = n;
            ASSERT_FALSE(partiel.empty()) << ::testing::PrintToString(noms(client()));
            const std::string autre = "ruvo-envoi-0123456789abcdef-DEBUG_V10_a.TXT.part";
            ASSERT_NE(partiel, autre);
            Installation::ecrire(client() / autre, "d'un autre poste");
            TearDown();
            SetUp();
            Ruvo& w = demarrer(1);
            EXPECT_TRUE(w.CONNECTE);
            EXPECT_FALSE(fs::exists(client() / partiel))
                << ::testing::PrintToString(w.controle().commandes);
            EXPECT_TRUE(fs::remove(client() / autre));
            EXPECT_FALSE(fs::exists(inst.lieux.programme / "RUVO_ENVOIS.TMP"));
        } else {
            EXPECT_TRUE(fs::is_empty(client())) << ::testing::PrintToString(noms(client()));
        }
    }
}

// On the staff page a customer's ticket only downloads: its archive is unpacked into
// Desktop\DIAG; nothing is installed on the staff's PC and the customer's journal stays.
TEST_F(Ftp, StaffTicketDownloadInstallsNothing) {
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "ATELIER\r\n");
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n3\r\n");
    Installation::ecrire(client() / "update_x.txt", "update_x.zip\r\n");
    Installation::ecrire(client() / "JOURNAL.TXT", "journal du client");
    zip_de(banque() / "update_x.zip", {{"OMBRIX.EXE", "nouveau"}});
    Installation::ecrire(inst.lieux.programme / "OMBRIX.EXE", "ancien");
    Ruvo& v = demarrer(3);
    Form& f = v.form();
    ASSERT_TRUE(attendre(
        [&] { return !v.CHOIX_CLIENT && v.CONNECTE && f.list("LST_DW2").list_count() == 2; }));
    laisser(300);
    ASSERT_EQ(f.tab("TABS").tab(), 2);
    ListBox& dw2 = f.list("LST_DW2");
    dw2.set_list_index(1);
    ASSERT_EQ(dw2.text(), "update_x.txt");
    const auto n = v.controle().commandes.size();
    f.button("BT_DW").user_click();
    // Unpacked by the listing after the download, where an install would have begun (its
    // journal written, the timer of its upload on).
    ASSERT_TRUE(attendre([&] { return fs::exists(inst.lieux.bureau / "DIAG" / "OMBRIX.EXE"); }));
    EXPECT_TRUE(repos());
    laisser(300);
    EXPECT_EQ(*suite::read_file(inst.lieux.bureau / "DIAG" / "OMBRIX.EXE"), "nouveau");
    EXPECT_EQ(*suite::read_file(inst.lieux.programme / "OMBRIX.EXE"), "ancien");
    EXPECT_FALSE(fs::exists(inst.lieux.programme / "update_x.zip"));
    EXPECT_FALSE(fs::exists(inst.lieux.programme / "JOURNAL.TXT"));
    EXPECT_FALSE(f.timer("Timer2").enabled());
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
    EXPECT_FALSE(contient(commandes_depuis(n), "DELE JOURNAL.TXT"));
    EXPECT_FALSE(contient(commandes_depuis(n), "STOR JOURNAL.TXT"));
    EXPECT_EQ(*suite::read_file(client() / "JOURNAL.TXT"), "journal du client");
}

// The enable rules, on a live connection (disconnected, nothing is enabled).
TEST_F(Ftp, EnableRulesFollowTabAndSelection) {
    Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "a.zip", "aaa");
    Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "DEBUG_V10_x.TXT",
                         std::string(3000, 'x'));
    Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "autre.doc", "non");
    Ruvo& v = demarrer();
    Form& f = v.form();
    FileListBox& up = f.file_list("File_UP");
    ASSERT_EQ(up.list_count(), 2);  // the pattern keeps the .doc out
    f.tab("TABS").set_tab(0);
    EXPECT_TRUE(v.CONNECTE);  // a tab click counts as idle
    EXPECT_FALSE(f.button("BT_UP").enabled());
    EXPECT_TRUE(f.button("BT_UP").visible());
    EXPECT_FALSE(f.button("BT_DW").visible());
    up.set_selected(0, true);
    up.set_selected(1, true);
    EXPECT_TRUE(v.DIAG_CHOISI);
    EXPECT_TRUE(f.button("BT_UP").enabled());
    EXPECT_TRUE(f.label("Lbl_DW").enabled());
    EXPECT_EQ(v.transferts().TAILLE, 3003);
    suite::set_decimal_separator_override(".");
    up.set_selected(1, false);
    EXPECT_EQ(f.label("Lbl_DW").caption(), "Envoyer (0.001 Mo)");
    suite::set_decimal_separator_override("");
    f.tab("TABS").set_tab(1);
    EXPECT_TRUE(f.button("BT_DW").visible());
    EXPECT_FALSE(f.button("BT_DW").enabled());  // nothing chosen in the server list
    f.list("LST_DW").add_item("update_2024.txt");
    f.list("LST_DW").set_item_data(0, -700);
    f.list("LST_DW").set_list_index(0);
    EXPECT_TRUE(f.button("BT_DW").enabled());
    EXPECT_EQ(v.ZIP_UPDATE, "update_2024.zip");
    EXPECT_EQ(v.SIZE_SEL(), 700);
    f.list("LST_DW").add_item("prog.exe");
    f.list("LST_DW").set_list_index(1);
    EXPECT_EQ(v.ZIP_UPDATE, "update_2024.zip");  // only update items choose the archive
    v.ENAB(false);
    EXPECT_FALSE(f.button("BT_DW").enabled());
    EXPECT_FALSE(f.list("LST_DW").enabled());
    EXPECT_TRUE(f.line("Line2").visible());
}

// An update whose archive fails (a spoilt entry after a good one) or is a compression bomb
// changes nothing in the program folder; the window tells the problem, then the result.
TEST_F(Ftp, FailingOrBombUpdateChangesNothing) {
    std::string grand(300000, '\0');
    for (std::size_t k = 0; k < grand.size(); ++k) grand[k] = char((k * 7919) >> 5);
    for (const std::string cas : {"abimee", "bombe"}) {
        SCOPED_TRACE(cas);
        TearDown();
        SetUp();
        host.log.clear();
        fs::remove_all(inst.lieux.programme);
        Installation::ecrire(client() / "update_x.txt", "update_x.zip\r\n");
        const fs::path archive = banque() / "update_x.zip";
        if (cas == "abimee") {
            zip_de(archive, {{"OMBRIX.EXE", "nouveau"}, {"DATA.BIN", grand}});
            ASSERT_TRUE(abimer_zip(archive, "DATA.BIN"));
        } else {
            ASSERT_TRUE(bombe_zip(archive, 3072));
        }
        Installation::ecrire(inst.lieux.programme / "OMBRIX.EXE", "ancien");
        Ruvo& v = demarrer();
        Form& f = v.form();
        const auto avant = noms(inst.lieux.programme);
        f.list("LST_DW").set_list_index(0);
        ASSERT_EQ(f.list("LST_DW").text(), "update_x.txt");
        f.button("BT_DW").user_click();
        ASSERT_TRUE(attendre([&] { return f.timer("Timer2").enabled(); }))
            << ::testing::PrintToString(host.messages());
        EXPECT_TRUE(v.ERREUR_ZIP);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_NE(host.messages()[0].find(cas == "bombe" ? "refusée" : "DATA.BIN"),
                  std::string::npos)
            << host.messages()[0];
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / "OMBRIX.EXE"), "ancien");
        EXPECT_FALSE(fs::exists(inst.lieux.programme / "DATA.BIN"));
        EXPECT_FALSE(fs::exists(inst.lieux.programme / "ZEROS.BIN"));
        // Only the archive itself and the install journal came.
        auto attendus = avant;
        attendus.push_back("JOURNAL.TXT");
        attendus.push_back("update_x.zip");
        std::sort(attendus.begin(), attendus.end());
        EXPECT_EQ(noms(inst.lieux.programme), attendus);
        f.timer("Timer2").tick();
        ASSERT_TRUE(attendre([&] { return host.messages().size() == 2u; }));
        EXPECT_EQ(host.messages()[1], "Problème rencontré...");
        EXPECT_TRUE(repos());
    }
}

// Installed by root and run by a user who cannot write the program folder: the account
// comes from the user's own copy of the installed template (readable by that user alone),
// everything the tool writes goes to the user's data folder, and an update that would have
// to be copied into the program folder is refused with a message before anything is sent.
// When the template cannot be read the window says so and contacts nothing. Root writes
// anywhere: the user's side runs in a child that drops to "nobody".
TEST_F(Ftp, InstalledProgramFolderReadOnlyForTheUser) {
    const bool root = geteuid() == 0;
    for (const bool lisible : {true, false}) {
        SCOPED_TRACE(lisible ? "readable template" : "unreadable template");
        TearDown();
        for (const fs::path& d : {inst.lieux.programme, inst.lieux.bureau, serveur_racine}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        SetUp();
        fs::create_directories(client());
        Installation::ecrire(client() / "prog.exe", programme(5000));
        Installation::ecrire(client() / "update_2024.txt", "update_2024.zip\r\n");
        Installation::ecrire(client() / "JOURNAL.TXT", "journal du serveur");
        serveur = std::make_unique<ServeurFtp>(serveur_racine);
        ASSERT_GT(serveur->port(), 0);
        inst.serveur("127.0.0.1", serveur->port());
        const fs::path prog = inst.lieux.programme, home = inst.racine / "home";
        const fs::path compte = prog / "RUVO_FTP.SET";
        fs::remove_all(home);
        fs::create_directories(home);
        fs::permissions(home, fs::perms::all);
        fs::permissions(inst.lieux.bureau, fs::perms::all);
        fs::permissions(compte, lisible ? fs::perms(0644) : fs::perms::none);
        fs::permissions(prog, root ? fs::perms(0755) : fs::perms(0555));
        const auto avant = noms(prog);
        const fs::path sortie = home / "sortie.txt";
        const pid_t enfant = fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            host.log.clear();
            Ruvo v(inst.lieux);
            v.processus_actif = [](const std::string&) { return false; };
            v.form().load();
            if (lisible) {
                attendre([&] { return v.listage().listings_finis >= 1 && v.CONNECTE; });
                Form& f = v.form();
                f.list("LST_DW").set_list_index(0);
                f.button("BT_DW").user_click();
                attendre([&] { return fs::exists(home / "cnc-suite" / "prog.exe") && v.CONNECTE; });
                f.list("LST_DW").set_list_index(1);
                f.button("BT_DW").user_click();
                laisser(300);
            } else {
                attendre([&] { return !host.messages().empty(); }, 3000);
            }
            v.form().unload();
            std::ofstream o(sortie);
            for (const std::string& m : host.messages()) o << "message " << m << "\n";
            for (const std::string& c : v.controle().commandes) o << "commande " << c << "\n";
            o.flush();
            _exit(0);
        }
        int etat = 0;
        waitpid(enfant, &etat, 0);
        fs::permissions(prog, fs::perms::owner_all, fs::perm_options::add);
        ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << etat;
        const auto lignes = suite::split_lines(suite::read_file(sortie).value_or(""));
        std::vector<std::string> messages, commandes;
        for (const std::string& l : lignes) {
            if (l.starts_with("message ")) messages.push_back(l.substr(8));
            if (l.starts_with("commande ")) commandes.push_back(l.substr(9));
        }
        const fs::path mien = home / "cnc-suite";
        EXPECT_EQ(noms(prog), avant);  // nothing written into the program folder
        if (lisible) {
            ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
            EXPECT_NE(messages[0].find("Mise à jour impossible : le dossier du programme " +
                                       prog.string() + " n'est pas modifiable"),
                      std::string::npos)
                << messages[0];
            EXPECT_TRUE(contient(commandes, "RETR prog.exe"));
            EXPECT_FALSE(contient(commandes, "DELE JOURNAL.TXT"));
            EXPECT_FALSE(contient(commandes, "SIZE update_2024.zip"));
            EXPECT_EQ(*suite::read_file(mien / "prog.exe"), programme(5000));
            EXPECT_EQ(fs::status(mien / "RUVO_FTP.SET").permissions() & fs::perms::all,
                      fs::perms(0600));
            EXPECT_TRUE(fs::exists(mien / "RUVO_USER.TXT"));
            EXPECT_TRUE(fs::exists(mien / "RUVO_USER.SET"));
            EXPECT_EQ(*suite::read_file(client() / "JOURNAL.TXT"), "journal du serveur");
        } else {
            EXPECT_EQ(messages,
                      (std::vector<std::string>{"Fichier de compte illisible : " + compte.string() +
                                                " (lecture refusée à cet utilisateur)."}));
            EXPECT_TRUE(commandes.empty()) << ::testing::PrintToString(commandes);
        }
    }
}

// --- against vsftpd, as customers run it -----------------------------------------------------------

namespace {
class Vsftpd : public Ftp {
protected:
    void TearDown() override {
        Ftp::TearDown();
        vsftpd.reset();
    }
    // Starts vsftpd; false (and the reason in `pourquoi_pas`) when it cannot run here.
    bool servir(const OptionsVsftpd& o) {
        vsftpd = std::make_unique<ServeurVsftpd>(serveur_racine, inst.racine, o);
        pourquoi_pas = vsftpd->pourquoi_pas;
        if (!pourquoi_pas.empty()) return false;
        Installation::ecrire(inst.lieux.programme / "RUVO_FTP.SET",
                             "host=127.0.0.1\r\nport=" + std::to_string(vsftpd->port()) +
                                 "\r\nuser=anonymous\r\npassword=ruvo@atelier\r\n");
        return true;
    }
    Ruvo& demarrer_ici(int listings) {
        ouvrir();
        EXPECT_TRUE(
            attendre([&] { return r->listage().listings_finis >= listings && r->CONNECTE; }, 20000))
            << ::testing::PrintToString(r->controle().commandes)
            << ::testing::PrintToString(host.messages());
        EXPECT_TRUE(repos());
        return *r;
    }
    std::unique_ptr<ServeurVsftpd> vsftpd;
    std::string pourquoi_pas;
};
}  // namespace

// The customer's and the staff's flows on vsftpd, whether it shuts the account in its root
// or not: sizes read from its listing, UTF-8 names both ways, uploads put in place whole,
// the update fetched from the bank and installed, the staff's bank, tickets and customers.
TEST_F(Vsftpd, CustomerAndStaffFlowsJailedOrNot) {
    int joues = 0;
    for (const bool prison : {true, false}) {
        SCOPED_TRACE(prison ? "jailed" : "not jailed");
        TearDown();
        // A fresh installation and server tree for each server.
        for (const fs::path& d :
             {inst.lieux.programme, inst.lieux.bureau, inst.lieux.windows, serveur_racine}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        SetUp();
        host.log.clear();
        const std::string gros = programme(300000);
        const std::string accent = "outil à jour v2.exe";
        Installation::ecrire(client() / "prog.exe", gros);
        Installation::ecrire(client() / accent, "nouvel outil");
        // Larger than the socket's read buffer: it must keep flowing while progress shows.
        const std::string tres_gros = programme(8 << 20);
        Installation::ecrire(client() / "gros.exe", tres_gros);
        Installation::ecrire(client() / "update_2024.txt", "update_2024.zip\r\n");
        zip_de(banque() / "update_2024.zip", {{"OMBRIX.EXE", "nouveau"}});
        fs::create_directories(client("GARAGE"));
        const std::string rapport = "DEBUG_V10_été ☺.TXT";
        Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / rapport, "trace d'été");
        if (!servir({prison, 0, !prison, ""})) {
            std::cout << "[ SKIPPED  ] " << pourquoi_pas << "\n";
            continue;
        }
        ++joues;

        // The customer.
        Ruvo& v = demarrer_ici(1);
        Form& f = v.form();
        ASSERT_EQ(f.list("LST_DW").items(),
                  (std::vector<std::string>{"gros.exe", accent, "prog.exe", "update_2024.txt"}));
        EXPECT_EQ(f.list("LST_DW").item_data(2), 293);  // 300000 bytes, not the group's digits
        for (int k : {2, 0, 1}) {
            const std::string nom = f.list("LST_DW").list(k);
            f.list("LST_DW").set_list_index(k);
            f.button("BT_DW").user_click();
            ASSERT_TRUE(attendre([&] { return fs::exists(inst.lieux.programme / nom); }))
                << nom << ::testing::PrintToString(host.messages());
            EXPECT_TRUE(repos());
        }
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / "prog.exe"), gros);
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / accent), "nouvel outil");
        EXPECT_TRUE(*suite::read_file(inst.lieux.programme / "gros.exe") == tres_gros);
        f.tab("TABS").set_tab(0);
        f.file_list("File_UP").set_selected(0, true);
        f.file_list("File_UP").set_list_index(0);
        f.button("BT_UP").user_click();
        ASSERT_TRUE(attendre([&] { return fs::exists(client() / rapport) && v.CONNECTE; }));
        EXPECT_TRUE(repos());
        EXPECT_EQ(*suite::read_file(client() / rapport), "trace d'été");
        f.tab("TABS").set_tab(1);
        f.list("LST_DW").set_list_index(3);
        f.button("BT_DW").user_click();
        ASSERT_TRUE(attendre([&] { return f.timer("Timer2").enabled(); }))
            << ::testing::PrintToString(host.messages());
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / "OMBRIX.EXE"), "nouveau");
        f.timer("Timer2").tick();
        ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }));
        EXPECT_EQ(host.messages(), (std::vector<std::string>{"UpDate ZivivirAre installé..."}));
        EXPECT_TRUE(attendre([&] { return fs::exists(client() / "JOURNAL.TXT"); }));
        EXPECT_TRUE(repos());
        // Nothing was left under a temporary name.
        for (const fs::path& d : {client(), banque()})
            for (const auto& e : fs::directory_iterator(d))
                EXPECT_FALSE(e.path().filename().string().starts_with("ruvo-envoi-"))
                    << e.path().filename();
        r->form().unload();
        r.reset();

        // The staff: customers, bank and tickets, another customer, a ticket published.
        inst.expert();
        Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "ATELIER\r\n");
        Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n3\r\n");
        Ruvo& s = demarrer_ici(3);
        Form& g = s.form();
        ASSERT_TRUE(attendre([&] { return !s.CHOIX_CLIENT && s.CONNECTE; }));
        laisser(300);
        EXPECT_EQ(g.list("LST_USERS").items(),
                  (std::vector<std::string>{" ATELIER", " GARAGE", " _UPDATE_BANK"}));
        EXPECT_EQ(g.list("LST_BANK_FTP").items(), (std::vector<std::string>{"update_2024.zip"}));
        EXPECT_TRUE(fs::exists(s.REP_BANQUE / "update_2024.TXT"));
        EXPECT_TRUE(contient(g.list("LST_DW2").items(), "JOURNAL.TXT"));
        g.list("LST_USERS").set_list_index(1);
        ASSERT_TRUE(attendre([&] {
            return g.label("NOM_USER").caption() == "GARAGE" && !s.CHOIX_CLIENT && s.CONNECTE;
        }));
        EXPECT_TRUE(repos());
        EXPECT_EQ(g.list("LST_DW2").list_count(), 0);
        g.list("LST_BANK_FTP").set_list_index(0);
        s.depot_LST_USERS(g.list("LST_BANK_FTP"));
        EXPECT_TRUE(attendre([&] { return fs::exists(client("GARAGE") / "update_2024.TXT"); }));
        EXPECT_TRUE(repos());
        EXPECT_TRUE(host.messages().size() == 1u) << ::testing::PrintToString(host.messages());
    }
    if (joues == 0) GTEST_SKIP() << pourquoi_pas;
}

// A folder holding one Latin-1 name among UTF-8 names, on a server that announces UTF-8
// and on the stock setup that does not: each name is read in its own encoding, and each is
// downloaded under its own bytes.
TEST_F(Vsftpd, EachNameIsReadInItsOwnEncoding) {
    for (const bool annonce : {true, false}) {
        SCOPED_TRACE(annonce ? "UTF-8 announced" : "stock setup");
        TearDown();
        SetUp();
        host.log.clear();
        Installation::ecrire(client() / "outil à jour v2.exe", "nouvel outil");
        Installation::ecrire(client() / "\xe9t\xe9 v3.exe", "outil d'été");
        Installation::ecrire(client() / "prog.exe", "p");
        OptionsVsftpd o{false, 0, false, ""};
        o.utf8 = annonce;
        if (!servir(o)) GTEST_SKIP() << pourquoi_pas;
        Ruvo& v = demarrer_ici(1);
        Form& f = v.form();
        ASSERT_EQ(f.list("LST_DW").items(),
                  (std::vector<std::string>{"outil à jour v2.exe", "prog.exe", "été v3.exe"}));
        const std::pair<int, std::string> fichiers[] = {{0, "nouvel outil"}, {2, "outil d'été"}};
        for (const auto& [i, contenu] : fichiers) {
            f.list("LST_DW").set_list_index(i);
            const std::string nom = f.list("LST_DW").text();
            f.button("BT_DW").user_click();
            ASSERT_TRUE(attendre([&] { return fs::exists(inst.lieux.programme / nom); }))
                << nom << ::testing::PrintToString(host.messages());
            EXPECT_TRUE(repos());
            EXPECT_EQ(*suite::read_file(inst.lieux.programme / nom), contenu);
        }
        EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
        fs::remove(inst.lieux.programme / "outil à jour v2.exe");
        fs::remove(inst.lieux.programme / "été v3.exe");
    }
}

// A server that keeps the login waiting 6 s is waited for, the window running meanwhile.
TEST_F(Vsftpd, SlowLoginIsWaitedFor) {
    Installation::ecrire(client() / "prog.exe", "p");
    if (!servir({false, 6, false, ""})) GTEST_SKIP() << pourquoi_pas;
    bool tic = false, connecte_alors = true;
    QTimer::singleShot(2000, [&] {
        tic = true;
        connecte_alors = r && r->CONNECTE;
    });
    Ruvo& v = demarrer_ici(1);
    EXPECT_TRUE(tic);
    EXPECT_FALSE(connecte_alors);
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_EQ(v.form().list("LST_DW").items(), (std::vector<std::string>{"prog.exe"}));
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
}

// Staff mode on a server with no update bank: the refused folder change stops the step
// with a message; the folder the tool is in is not listed as the bank, no ticket is
// written, and the customers stay reachable.
TEST_F(Vsftpd, RefusedFolderStopsTheStaffStep) {
    fs::remove_all(banque());
    fs::create_directories(client("GARAGE"));
    Installation::ecrire(client("GARAGE") / "JOURNAL.TXT", "j");
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "ATELIER\r\n");
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n3\r\n");
    if (!servir({false, 0, false, ""})) GTEST_SKIP() << pourquoi_pas;
    Ruvo& v = ouvrir();
    Form& f = v.form();
    ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }, 20000));
    EXPECT_TRUE(repos());
    ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
    EXPECT_NE(host.messages()[0].find("CLIENTS/_UPDATE_BANK"), std::string::npos)
        << host.messages()[0];
    const auto cwd =
        std::find(v.controle().commandes.begin(), v.controle().commandes.end(), "CWD _UPDATE_BANK");
    ASSERT_NE(cwd, v.controle().commandes.end());
    EXPECT_EQ(std::count(cwd, v.controle().commandes.end(), "LIST -a"), 0);
    EXPECT_EQ(f.list("LST_BANK_FTP").list_count(), 0);
    EXPECT_TRUE(fs::is_empty(v.REP_BANQUE));
    EXPECT_FALSE(v.LISTES_DEMARRAGE);
    f.list("LST_USERS").set_list_index(1);
    ASSERT_EQ(f.list("LST_USERS").text(), " GARAGE");
    EXPECT_TRUE(attendre([&] { return contient(f.list("LST_DW2").items(), "JOURNAL.TXT"); }));
    EXPECT_TRUE(repos());
}

// The server's own refusals are shown in its words, not as a lost connection; a data
// connection refused is told as soon as the server says so, and the connection stays.
TEST_F(Vsftpd, ServerRefusalsAreShownInItsOwnWords) {
    struct Cas {
        OptionsVsftpd options;
        bool occuper;  // a first session takes the only place
        std::string dit;
        bool connecte = false;
    };
    const Cas cas[] = {
        {{false, 0, false, "max_clients=1\n"},
         true,
         "Connexion impossible (421 There are too many connected users"},
        // Jailed in a root the session may write: vsftpd refuses the anonymous login with a
        // 500 OOPS.
        {{true, 0, false, ""}, false, "Connexion impossible (500 OOPS"},
        {{false, 0, false, "pasv_enable=NO\n"},
         false,
         "Liste du dossier interrompue (550 Permission denied.) : les listes gardent ce "
         "qu'elles montraient.",
         true},
    };
    int joues = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.dit);
        TearDown();
        SetUp();
        host.log.clear();
        OptionsVsftpd o = c.options;
        o.racine_ouverte = o.prison;
        if (!servir(o)) {
            std::cout << "[ SKIPPED  ] " << pourquoi_pas << "\n";
            continue;
        }
        ++joues;
        // The first session, once the server has greeted it (the start-up probe's session may
        // still hold the place for a moment).
        int premier = -1;
        for (int essai = 0; c.occuper && essai < 20; ++essai) {
            premier = connecter(vsftpd->port());
            char accueil[64] = {};
            if (premier >= 0 && read(premier, accueil, 3) == 3 && std::string(accueil, 3) == "220")
                break;
            if (premier >= 0) close(premier);
            premier = -1;
            laisser(100);
        }
        if (c.occuper) {
            ASSERT_GE(premier, 0);
        }
        Ruvo& v = ouvrir();
        ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }))
            << ::testing::PrintToString(v.controle().commandes)
            << v.form().button("BT_CONNECT").caption();
        laisser(200);
        ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
        EXPECT_TRUE(host.messages()[0].starts_with(c.dit)) << host.messages()[0];
        EXPECT_EQ(v.CONNECTE, c.connecte);
        EXPECT_EQ(v.form().button("BT_CONNECT").caption(),
                  c.connecte ? "Déconnection" : "Connection");
        if (premier >= 0) close(premier);
    }
    if (joues == 0) GTEST_SKIP() << pourquoi_pas;
}

// A refusal, then the server's end: the refusal is told once, as the failure of what it
// refused, and the end after it with its own reason, not as that refusal again. A download
// refused (the file denied), then the server stopped, as a restart does; a listing refused
// (no passive mode), then the server's idle close.
TEST_F(Vsftpd, RefusalAndEndAreEachToldOnce) {
    struct Cas {
        std::string en_plus;
        std::string a_choisir;  // the file to download, "" for the start's listing
        std::string refus, fin;
        bool inactivite = false;  // the end is the server's idle timeout
    };
    const Cas cas[] = {
        {"deny_file={secret.exe}\n", "secret.exe",
         "Téléchargement de secret.exe interrompu (550 Permission denied.)",
         "le serveur a fermé la connexion"},
        {"pasv_enable=NO\n", "", "Liste du dossier interrompue (550 Permission denied.)",
         "le serveur a fermé la connexion : 421 Timeout.", true},
    };
    for (const Cas& c : cas) {
        // The idle timeout must fall after the refusal: a short one keeps the test short, but
        // on a loaded machine the login alone may outlast it, and the session ends before the
        // refusal is made. The case is then run again with a longer one.
        for (const int inactivite : {2, 10, 60}) {
            const std::string en_plus =
                c.en_plus +
                (c.inactivite ? "idle_session_timeout=" + std::to_string(inactivite) + "\n" : "");
            SCOPED_TRACE(en_plus);
            TearDown();
            SetUp();
            host.log.clear();
            Installation::ecrire(client() / "prog.exe", "p");
            Installation::ecrire(client() / "secret.exe", "s");
            if (!servir({false, 0, false, en_plus})) GTEST_SKIP() << pourquoi_pas;
            Ruvo& v = ouvrir();
            Form& f = v.form();
            if (!c.a_choisir.empty()) {
                ASSERT_TRUE(
                    attendre([&] { return v.listage().listings_finis >= 1 && v.CONNECTE; }, 20000))
                    << ::testing::PrintToString(host.messages());
                f.list("LST_DW").set_list_index(1);
                ASSERT_EQ(f.list("LST_DW").text(), c.a_choisir);
                f.button("BT_DW").user_click();
            }
            ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }, 70000));
            if (c.inactivite && inactivite != 60 && !host.messages()[0].starts_with(c.refus))
                continue;
            EXPECT_TRUE(host.messages()[0].starts_with(c.refus)) << host.messages()[0];
            EXPECT_TRUE(v.CONNECTE);
            if (!c.a_choisir.empty()) vsftpd.reset();
            ASSERT_TRUE(attendre([&] { return !v.CONNECTE && host.messages().size() > 1; }, 70000))
                << ::testing::PrintToString(host.messages());
            laisser(300);
            ASSERT_EQ(host.messages().size(), 2u) << ::testing::PrintToString(host.messages());
            EXPECT_TRUE(host.messages()[1].starts_with(c.fin)) << host.messages()[1];
            EXPECT_EQ(f.label("Lbl_CXT").caption(), "Non connecté !");
            break;
        }
    }
}

namespace {
// The process's peak resident memory in KiB since the last remettre_pic().
long pic_ko() {
    std::ifstream s("/proc/self/status");
    for (std::string l; std::getline(s, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
    return -1;
}
void remettre_pic() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A small memory file system mounted on a folder, in a mount namespace of the test's own
// thread (root only): nothing else sees it fill, and it goes with the test.
class PetitDisque {
public:
    PetitDisque(const fs::path& dossier, const std::string& taille) : dossier_(dossier) {
        if (geteuid() != 0) {
            pourquoi_pas = "mounting a small file system needs root";
            return;
        }
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            pourquoi_pas = std::string("no mount namespace here: ") + std::strerror(errno);
            return;
        }
        if (mount("tmpfs", dossier.c_str(), "tmpfs", 0, ("size=" + taille).c_str()) != 0) {
            pourquoi_pas = std::string("no tmpfs here: ") + std::strerror(errno);
            return;
        }
        monte_ = true;
    }
    ~PetitDisque() {
        if (monte_) umount2(dossier_.c_str(), MNT_DETACH);
    }
    PetitDisque(const PetitDisque&) = delete;
    PetitDisque& operator=(const PetitDisque&) = delete;
    std::string pourquoi_pas;

private:
    fs::path dossier_;
    bool monte_ = false;
};

// A network of the test's own thread (root only) whose routes say that one address cannot
// be reached and that another is forbidden; the thread goes back to the machine's network
// when it goes. What the thread connects meanwhile stays in it.
class ReseauIsole {
public:
    static constexpr const char* kInjoignable = "192.0.2.1";
    static constexpr const char* kInterdit = "192.0.2.2";
    ReseauIsole() {
        if (geteuid() != 0) {
            pourquoi_pas = "a network of the test's own needs root";
            return;
        }
        retour_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (retour_ < 0 || unshare(CLONE_NEWNET) != 0) {
            pourquoi_pas = std::string("no network namespace here: ") + std::strerror(errno);
            return;
        }
        isole_ = true;
        if (!route(kInjoignable, RTN_UNREACHABLE) || !route(kInterdit, RTN_PROHIBIT))
            pourquoi_pas = std::string("no route made: ") + std::strerror(errno);
    }
    ~ReseauIsole() {
        if (isole_) setns(retour_, CLONE_NEWNET);
        if (retour_ >= 0) close(retour_);
    }
    ReseauIsole(const ReseauIsole&) = delete;
    ReseauIsole& operator=(const ReseauIsole&) = delete;
    std::string pourquoi_pas;

private:
    // As "ip route add TYPE ADDRESS" does it: one route message, its answer read.
    static bool route(const char* adresse, unsigned char type) {
        const int s = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (s < 0) return false;
        struct {
            nlmsghdr n;
            rtmsg r;
            rtattr a;
            in_addr destination;
        } m{};
        m.n.nlmsg_len = sizeof m;
        m.n.nlmsg_type = RTM_NEWROUTE;
        m.n.nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL | NLM_F_ACK;
        m.r.rtm_family = AF_INET;
        m.r.rtm_dst_len = 32;
        m.r.rtm_table = RT_TABLE_MAIN;
        m.r.rtm_protocol = RTPROT_STATIC;
        m.r.rtm_scope = RT_SCOPE_UNIVERSE;
        m.r.rtm_type = type;
        m.a.rta_len = RTA_LENGTH(sizeof(in_addr));
        m.a.rta_type = RTA_DST;
        inet_pton(AF_INET, adresse, &m.destination);
        struct {
            nlmsghdr n;
            nlmsgerr e;
        } reponse{};
        const bool ok = send(s, &m, sizeof m, 0) == ssize_t(sizeof m) &&
                        recv(s, &reponse, sizeof reponse, 0) >= ssize_t(sizeof reponse) &&
                        reponse.n.nlmsg_type == NLMSG_ERROR && reponse.e.error == 0;
        if (!ok && reponse.n.nlmsg_type == NLMSG_ERROR) errno = -reponse.e.error;
        close(s);
        return ok;
    }
    int retour_ = -1;
    bool isole_ = false;
};
}  // namespace

// Servers that misbehave: a download without end, a listing without end, a reply line without
// end (in the greeting, or later), a multi-line reply without end or of 1 MB, a reply code
// that is no code, an empty update, a server frozen in a transfer or silent after the
// features, one that never ends its features' reply yet answers what follows, one that drips
// its bytes (a download, or a listing), one that announces more than the disk can take, one
// that closes during an upload, or while a listing comes, or resets the connection then; one
// whose last refusal was long before it goes; one that refuses a download or a listing and
// goes a moment later, or answers PASV with "500 OOPS" and goes; one that refuses the data
// connection, or whose passive port refuses it (a listing, a download); a listener that never
// answers, an address that cannot be reached and one this PC forbids. Each ends within
// seconds with one message in French (a refusal and then the end: each once, with its own
// reason), the memory bounded, the control connection read within its bounds, the trace too,
// nothing left on this PC, and the server's journal untouched before an update is here whole.
// A long reply within the bounds logs in; a size that is no number leaves the listing's size
// to the download; names holding a CR or a TAB are shown, and fetched by their own bytes.
namespace {

// A misbehaving server's scenario and what the tool must do with it.
struct ServeurHostileCas {
    std::string scenario;
    std::string a_choisir;  // the item to download, "" for none
    std::string dit;        // "" for a login that must go through
    bool reste_connecte;
    bool trace = false;                    // the trace shown, as on the staff's "COM" tab
    bool petit_disque = false;             // the program folder on a 4 MiB disk
    std::string a_envoyer = {};            // a report of 300,000 bytes to upload, "" for none
    bool garde = false;                    // the download comes whole: its 1,000 bytes are kept
    std::string puis = {};                 // what is told next, the connection's end
    std::vector<std::string> montre = {};  // the customer's list, when it is checked
    // How long a reply may take: short where the scenario is a server's silence, which the
    // test waits out; longer elsewhere, where a long reply must be read whole in time.
    int reponse_ms = 3000;
};

void PrintTo(const ServeurHostileCas& c, std::ostream* o) { *o << c.scenario; }

const ServeurHostileCas kServeursHostiles[] = {
    {"sans_fin", "prog.exe",
     "Téléchargement de prog.exe interrompu (le serveur envoie plus que les 1000 octets "
     "annoncés)",
     true},
    {"liste_sans_fin", "", "Liste du dossier trop longue", true},
    {"ligne_sans_fin", "", "Connexion impossible (réponse du serveur trop longue", false},
    {"code_flottant", "", "Connexion impossible (réponse illisible du serveur : 5E9 ok)", false},
    {"maj_vide", "update_1.txt",
     "La mise à jour update_1.zip est vide sur le serveur : rien n'a été installé.", true},
    {.scenario = "gel",
     .a_choisir = "prog.exe",
     .dit = "Téléchargement de prog.exe interrompu (aucune donnée depuis 1 s ; le serveur ne "
            "répond plus, connexion fermée)",
     .reste_connecte = false,
     .reponse_ms = 1000},
    {"accueil_sans_fin", "",
     "Connexion impossible (réponse du serveur trop longue, plus de 64 Kio sans fin de "
     "ligne).",
     false, true},
    {"feat_sans_fin", "",
     "Connexion impossible (réponse du serveur trop longue, plus de 1 Mio ou de 10000 "
     "lignes).",
     false, true},
    {"feat_long", "",
     "Connexion impossible (réponse du serveur trop longue, plus de 1 Mio ou de 10000 "
     "lignes).",
     false, true},
    {"feat_9000", "", "", true, true},
    {.scenario = "muet_apres_feat",
     .a_choisir = "",
     .dit = "Connexion impossible (pas de réponse du serveur en 1 s).",
     .reste_connecte = false,
     .trace = true,
     .reponse_ms = 1000},
    {.scenario = "feat_inacheve",
     .a_choisir = "",
     .dit = "Connexion impossible (réponse du serveur inachevée en 1 s).",
     .reste_connecte = false,
     .trace = true,
     .reponse_ms = 1000},
    {"goutte", "prog.exe",
     "Téléchargement de prog.exe interrompu (débit sous 1 Ko/s depuis 2 s) : rien n'a été "
     "remplacé sur ce PC.",
     true},
    {"sans_place", "prog.exe",
     "Téléchargement de prog.exe refusé : pas assez de place sur le disque", true, false, true},
    {"maj_sans_place", "update_1.txt",
     "Téléchargement de update_1.zip refusé : pas assez de place sur le disque", true, false, true},
    {"liste_goutte", "",
     "Liste du dossier interrompue (débit sous 1 Ko/s depuis 2 s) : les listes gardent ce "
     "qu'elles montraient.",
     true},
    {"ferme_stor", "",
     "Envoi de gros.zip interrompu (le serveur a fermé la connexion) : le fichier reste sur "
     "ce PC, à envoyer de nouveau.",
     false, false, false, "gros.zip"},
    {"taille_moins_un", "prog.exe", "", true, false, false, "", true},
    {"taille_abc", "prog.exe", "", true, false, false, "", true},
    {"taille_abc_sans_fin", "prog.exe",
     "Téléchargement de prog.exe interrompu (le serveur envoie plus que les 1000 octets "
     "annoncés)",
     true},
    // The listing cut is the connection's end: told once, as that.
    {"liste_ferme", "", "le serveur a fermé la connexion", false},
    {"liste_reset", "", "le serveur a fermé la connexion", false},
    // "501 Invalid argument." to OPTS UTF8 ON, answered long before, is not the reason.
    {"refus_perime", "", "le serveur a fermé la connexion", false},
    {"pasv_refuse", "",
     "Liste du dossier interrompue (500 Mode passif refusé.) : les listes gardent ce "
     "qu'elles montraient.",
     true},
    // A refusal told, then the server's end a moment later: each told once, with its
    // own reason.
    {.scenario = "refus_ferme",
     .a_choisir = "prog.exe",
     .dit = "Téléchargement de prog.exe interrompu (550 Failed to open file.) : rien n'a été "
            "remplacé sur ce PC.",
     .reste_connecte = false,
     .puis = "le serveur a fermé la connexion"},
    {.scenario = "liste_refus_ferme",
     .a_choisir = "",
     .dit = "Liste du dossier interrompue (550 Permission denied.) : les listes gardent ce "
            "qu'elles montraient.",
     .reste_connecte = false,
     .puis = "le serveur a fermé la connexion"},
    {.scenario = "oops_ferme",
     .a_choisir = "",
     .dit = "Liste du dossier interrompue (500 OOPS: vsf_sysutil_bind) : les listes gardent "
            "ce qu'elles montraient.",
     .reste_connecte = false,
     .puis = "le serveur a fermé la connexion"},
    // A data port that refuses: told at once, in its own words; the connection stays.
    {"port_ferme", "",
     "Liste du dossier interrompue (le serveur refuse la connexion de données) : les listes "
     "gardent ce qu'elles montraient.",
     true},
    {"port_ferme_retr", "prog.exe",
     "Téléchargement de prog.exe interrompu (le serveur refuse la connexion de données) : "
     "rien n'a été remplacé sur ce PC.",
     true},
    // Names with a CR or a TAB are shown, the character in caret notation, and fetched by
    // their own bytes.
    {.scenario = "noms_controle",
     .a_choisir = "a^Mb.exe",
     .dit = "",
     .reste_connecte = true,
     .garde = true,
     .montre = {"a^Mb.exe", "prog.exe", "tab^Ic.exe"}},
    {.scenario = "sourd",
     .a_choisir = "",
     .dit = "Connexion impossible (délai dépassé, le serveur ne répond pas).",
     .reste_connecte = false,
     .reponse_ms = 1000},
    {"injoignable", "", "Connexion impossible (serveur injoignable).", false},
    {"interdit", "", "Connexion impossible (connexion interdite sur ce PC).", false},
};

}  // namespace

// Each scenario a test of its own, so that the table's waits run side by side.
class FtpHostile : public Ftp, public ::testing::WithParamInterface<ServeurHostileCas> {
protected:
    // What the scenario told the user: its message, then the connection's end where one
    // follows it.
    void messages_dits(const ServeurHostileCas& c) {
        if (!c.puis.empty()) {
            EXPECT_TRUE(attendre([&] { return host.messages().size() > 1; }, 5000));
        }
        if (c.dit.empty()) {
            EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
        } else {
            ASSERT_EQ(host.messages().size(), c.puis.empty() ? 1u : 2u)
                << ::testing::PrintToString(host.messages());
            EXPECT_TRUE(host.messages()[0].starts_with(c.dit)) << host.messages()[0];
            if (!c.puis.empty()) {
                EXPECT_TRUE(host.messages()[1].starts_with(c.puis)) << host.messages()[1];
            }
        }
    }
    // What the scenario left: the trace, the lists, the download kept whole, the report to
    // send again and what the next connection removes of it.
    void restes(const ServeurHostileCas& c, const fs::path& journal, const fs::path& rapport) {
        if (c.trace) {
            const std::string& trace = r->form().text("DBG").text();
            EXPECT_LE(trace.size(), 512u * 1024) << trace.size();
            EXPECT_TRUE(trace.ends_with("\r\n"));
            if (c.dit.empty()) {
                EXPECT_NE(trace.find("  211 End"), std::string::npos);
            }
        }
        if (c.scenario == "liste_goutte") {
            // The server was told to stop, and the lists show no part of its listing.
            EXPECT_NE(suite::read_file(journal).value_or("").find("ABOR"), std::string::npos);
            EXPECT_EQ(r->form().list("LST_DW").list_count(), 0);
        }
        if (c.garde) {
            // The listing's 1,000 bytes were the size the download had to bring.
            const fs::path garde = inst.lieux.programme / c.a_choisir;
            EXPECT_EQ(suite::read_file(garde), std::string(1000, 'p'));
            fs::remove(garde);
        }
        if (!c.a_envoyer.empty()) {
            // The report stays whole on this PC; the next connection removes what the server
            // kept of it, and with it the tool's note of the upload.
            EXPECT_EQ(suite::read_file(rapport), programme(300000));
            r->form().button("BT_CONNECT").user_click();
            EXPECT_TRUE(attendre(
                [&] { return r->CONNECTE && !fs::exists(suite::user_path("RUVO_ENVOIS.TMP")); }));
            EXPECT_TRUE(repos());
            EXPECT_NE(
                suite::read_file(journal).value_or("").find("DELE /CLIENTS/ATELIER/ruvo-envoi-"),
                std::string::npos);
            fs::remove(rapport);
        }
    }
};

TEST_P(FtpHostile, MisbehavingServersAreStoppedAndTold) {
    const ServeurHostileCas& c = GetParam();
    host.log.clear();
    std::optional<PetitDisque> disque;
    int64_t libre_avant = -1, libre_min = -1;
    if (c.petit_disque) {
        disque.emplace(inst.lieux.programme, "4m");
        if (!disque->pourquoi_pas.empty()) {
            GTEST_SKIP() << "the small disk: " << disque->pourquoi_pas;
        }
        libre_avant = libre_min = place_libre(inst.lieux.programme);
    }
    const fs::path journal = inst.racine / ("journal_" + c.scenario);
    fs::remove(journal);
    // An upload starts on the reports' tab; the others on the updates' tab, where a
    // download is saved in the program folder.
    const fs::path rapport = inst.lieux.bureau / "RAPPORT DIAG" / c.a_envoyer;
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET",
                         c.a_envoyer.empty() ? "0\r\n0\r\n2\r\n" : "0\r\n0\r\n1\r\n");
    if (!c.a_envoyer.empty()) Installation::ecrire(rapport, programme(300000));
    // The unreachable and forbidden addresses are routes of a network of the test's own.
    std::optional<ServeurHostile> s;
    std::optional<ReseauIsole> reseau;
    if (c.scenario == "injoignable" || c.scenario == "interdit") {
        reseau.emplace();
        if (!reseau->pourquoi_pas.empty()) {
            GTEST_SKIP() << "the unreachable addresses: " << reseau->pourquoi_pas;
        }
        inst.serveur(
            c.scenario == "injoignable" ? ReseauIsole::kInjoignable : ReseauIsole::kInterdit, 21);
    } else {
        s.emplace(scripts(), c.scenario, journal);
        ASSERT_GT(s->port(), 0);
        inst.serveur("127.0.0.1", s->port());
    }
    // The tool's own settings files come and go; nothing else may.
    auto sans_reglages = [](std::vector<std::string> v) {
        std::erase_if(v, [](const std::string& n) { return n.starts_with("RUVO_USER"); });
        return v;
    };
    const auto avant = sans_reglages(noms(inst.lieux.programme));
    remettre_pic();
    const long base = pic_ko();
    QElapsedTimer t;
    t.start();
    ouvrir([&](Ruvo& v) {
        v.controle().delai_reponse_ms = c.reponse_ms;
        v.transferts().veille().delai_inactivite_ms = 1000;
        v.transferts().veille().delai_lenteur_ms = 2000;
        if (c.trace) v.form().text("DBG").set_visible(true);
    });
    Form& f = r->form();
    auto suivre = [&] {
        if (libre_min >= 0) libre_min = std::min(libre_min, place_libre(inst.lieux.programme));
    };
    if (!c.a_choisir.empty() || !c.a_envoyer.empty() || c.dit.empty()) {
        ASSERT_TRUE(attendre([&] { return r->listage().listings_finis >= 1 && r->CONNECTE; }))
            << ::testing::PrintToString(host.messages());
    }
    if (!c.a_choisir.empty()) {
        f.list("LST_DW").set_list_index(0);
        ASSERT_EQ(f.list("LST_DW").text(), c.a_choisir);
        f.button("BT_DW").user_click();
    }
    if (!c.a_envoyer.empty()) {
        f.file_list("File_UP").set_selected(0, true);
        f.file_list("File_UP").set_list_index(0);
        ASSERT_EQ(f.file_list("File_UP").text(), c.a_envoyer);
        f.button("BT_UP").user_click();
    }
    if (c.garde) {
        ASSERT_TRUE(attendre([&] { return fs::exists(inst.lieux.programme / c.a_choisir); }))
            << ::testing::PrintToString(host.messages());
        EXPECT_TRUE(repos());
    }
    if (!c.dit.empty()) {
        ASSERT_TRUE(attendre(
            [&] {
                suivre();
                return !host.messages().empty();
            },
            20000))
            << ::testing::PrintToString(r->controle().commandes);
    }
    laisser(300);
    suivre();
    EXPECT_LT(t.elapsed(), 15000);
    messages_dits(c);
    if (HasFatalFailure()) return;
    if (!c.montre.empty()) {
        EXPECT_EQ(f.list("LST_DW").items(), c.montre);
    }
    EXPECT_EQ(r->CONNECTE, c.reste_connecte);
    EXPECT_EQ(f.label("Lbl_CXT").caption(), c.reste_connecte ? "Connecté" : "Non connecté !");
    EXPECT_FALSE(host.busy);
#if !defined(__SANITIZE_ADDRESS__)
    // What the scenario adds to the process (the address sanitizer keeps freed memory).
    EXPECT_LT(pic_ko() - base, 64 * 1024);
#endif
    // The control connection is read no further than its bounds, whatever the server
    // sends; the trace keeps its newest lines only.
    EXPECT_LT(r->controle().octets_controle, 1000000);
    restes(c, journal, rapport);
    // Nothing kept on this PC: no file, no temporary file, nothing installed.
    EXPECT_EQ(sans_reglages(noms(inst.lieux.programme)), avant);
    const std::string recu = suite::read_file(journal).value_or("");
    // The server's journal is deleted only with an update that came whole.
    EXPECT_EQ(recu.find("DELE JOURNAL"), std::string::npos) << recu;
    if (c.petit_disque) {
        // Refused before it began: nothing asked, and the free space never went under
        // the reserve left to the other programs.
        EXPECT_EQ(recu.find("RETR"), std::string::npos) << recu;
        const int64_t reserve = std::min<int64_t>(libre_avant / 10, 64 << 20);
        EXPECT_GE(libre_min, reserve) << libre_avant;
    }
}

INSTANTIATE_TEST_SUITE_P(Serveurs, FtpHostile, ::testing::ValuesIn(kServeursHostiles),
                         [](const auto& i) { return i.param.scenario; });

namespace {
// A user who reads each message a while, the window's events running meanwhile as under a
// modal box: the first box is read until a box shown over it has been closed (or for ten
// seconds at most), a box over it for a fifth of a second.
class HoteLecteur : public suite::HeadlessHost {
public:
    suite::MsgAnswer message_box(const std::string& texte, suite::MsgButtons boutons,
                                 const std::string& titre, suite::MsgIcon icone) override {
        const suite::MsgAnswer r = HeadlessHost::message_box(texte, boutons, titre, icone);
        QEventLoop boucle;
        const bool dessous = ouvertes_ == 0;
        QTimer::singleShot(dessous ? 10000 : 200, &boucle, &QEventLoop::quit);
        if (dessous) {
            fermees_dessus_ = 0;
            dessous_ = &boucle;
        }
        ++ouvertes_;
        boucle.exec();
        --ouvertes_;
        if (dessous) {
            dessous_ = nullptr;
        } else if (++fermees_dessus_ == 1 && dessous_) {
            QTimer::singleShot(0, dessous_, &QEventLoop::quit);
        }
        return r;
    }

private:
    int ouvertes_ = 0;
    int fermees_dessus_ = 0;
    QEventLoop* dessous_ = nullptr;
};
}  // namespace

// The server ends the connection while the box that tells its refusal is read: the end is
// told once more, with its own reason, and the sockets whose signals led to the first box
// outlive it (going back into a deleted one crashes the program).
TEST_F(Ftp, ServerEndsWhileItsRefusalIsRead) {
    HoteLecteur lecteur;
    suite::set_host(&lecteur);
    for (const std::string scenario : {"refus_ferme", "liste_refus_ferme", "oops_ferme"}) {
        SCOPED_TRACE(scenario);
        if (r) r->form().unload();
        r.reset();
        lecteur.log.clear();
        ServeurHostile s(scripts(), scenario, inst.racine / ("journal_" + scenario));
        ASSERT_GT(s.port(), 0);
        inst.serveur("127.0.0.1", s.port());
        ouvrir();
        if (scenario == "refus_ferme") {
            ASSERT_TRUE(attendre([&] { return r->listage().listings_finis >= 1 && r->CONNECTE; }));
            r->form().list("LST_DW").set_list_index(0);
            r->form().button("BT_DW").user_click();
        }
        ASSERT_TRUE(attendre([&] { return lecteur.messages().size() >= 2 && !r->CONNECTE; }));
        laisser(300);
        const auto dits = lecteur.messages();
        ASSERT_EQ(dits.size(), 2u) << ::testing::PrintToString(dits);
        EXPECT_TRUE(dits[1].starts_with("le serveur a fermé la connexion")) << dits[1];
        EXPECT_EQ(r->form().label("Lbl_CXT").caption(), "Non connecté !");
    }
}

// A server that sends UTF-8 names without announcing UTF-8 (stock vsftpd does not): they
// are listed as UTF-8 and go back in their own bytes; a Windows-1252 name among them goes
// back in its own bytes too, and each download lands under its right name.
TEST_F(Ftp, UnannouncedUtf8NamesAreReadAsUtf8) {
    const fs::path journal = inst.racine / "journal_utf8";
    ServeurHostile s(scripts(), "utf8_muet", journal);
    ASSERT_GT(s.port(), 0);
    inst.serveur("127.0.0.1", s.port());
    ouvrir();
    ASSERT_TRUE(attendre([&] { return r->listage().listings_finis >= 1 && r->CONNECTE; }));
    Form& f = r->form();
    ASSERT_EQ(f.list("LST_DW").items(),
              (std::vector<std::string>{"outil à jour v2.exe", "日本語 v3.exe", "été v4.exe"}));
    const std::pair<int, std::string> fichiers[] = {{0, "nouvel outil"}, {1, "kanji"}, {2, "ete"}};
    for (const auto& [i, contenu] : fichiers) {
        f.list("LST_DW").set_list_index(i);
        const std::string nom = f.list("LST_DW").text();
        f.button("BT_DW").user_click();
        ASSERT_TRUE(attendre([&] { return fs::exists(inst.lieux.programme / nom); })) << nom;
        EXPECT_TRUE(repos());
        EXPECT_EQ(*suite::read_file(inst.lieux.programme / nom), contenu);
    }
    EXPECT_TRUE(host.messages().empty()) << ::testing::PrintToString(host.messages());
    const std::string recu = *suite::read_file(journal);
    EXPECT_NE(recu.find("RETR outil à jour v2.exe\n"), std::string::npos) << recu;
    EXPECT_NE(recu.find("RETR 日本語 v3.exe\n"), std::string::npos) << recu;
    EXPECT_NE(recu.find("RETR \xe9t\xe9 v4.exe\n"), std::string::npos) << recu;
}

// Two files that show alike, one name holding a CR (shown "^M") beside one truly written so:
// each item is fetched, and deleted, by its own bytes, and a report of this PC named like
// them goes up under its own name.
TEST_F(Ftp, EachListedFileIsFetchedByItsOwnBytes) {
    inst.expert();
    Installation::ecrire(inst.lieux.programme / "RUVO_USER_EXPERT.TXT", "ATELIER\r\n");
    Installation::ecrire(inst.lieux.programme / "RUVO_USER.SET", "0\r\n0\r\n2\r\n");
    Installation::ecrire(inst.lieux.bureau / "RAPPORT DIAG" / "a^Mb.exe", "rapport");
    const fs::path journal = inst.racine / "journal_jumeaux";
    ServeurHostile s(scripts(), "noms_jumeaux", journal);
    ASSERT_GT(s.port(), 0);
    inst.serveur("127.0.0.1", s.port());
    ouvrir();
    ASSERT_TRUE(attendre([&] { return r->listage().listings_finis >= 3 && r->CONNECTE; }));
    EXPECT_TRUE(repos());
    Form& f = r->form();
    ASSERT_EQ(f.list("LST_DW").items(),
              (std::vector<std::string>{"a^Mb.exe", "a^Mb.exe", "prog.exe"}));
    const fs::path recu = inst.lieux.programme / "a^Mb.exe";
    for (const auto& [i, contenu] :
         {std::pair{0, std::string(300, 'r')}, std::pair{1, std::string(500, 'c')}}) {
        f.list("LST_DW").set_list_index(i);
        f.button("BT_DW").user_click();
        ASSERT_TRUE(attendre([&] { return suite::read_file(recu) == contenu; }))
            << i << ::testing::PrintToString(host.messages());
        EXPECT_TRUE(repos());
    }
    f.tab("TABS").set_tab(0);
    FileListBox& up = f.file_list("File_UP");
    ASSERT_EQ(up.items(), (std::vector<std::string>{"a^Mb.exe"}));
    up.set_selected(0, true);
    up.set_list_index(0);
    f.button("BT_UP").user_click();
    ASSERT_TRUE(attendre(
        [&] { return suite::read_file(journal).value_or("").find("RNTO ") != std::string::npos; }));
    EXPECT_TRUE(repos());
    f.tab("TABS").set_tab(1);
    f.list("LST_DW").set_list_index(0);
    host.answers.push_back(suite::MsgAnswer::Yes);
    const int listes = r->listage().listings_finis;
    f.list("LST_DW").set_focus();
    f.type_key(key::Delete);
    EXPECT_TRUE(attendre([&] { return r->listage().listings_finis > listes; }));
    EXPECT_TRUE(repos());
    EXPECT_EQ(host.messages(), (std::vector<std::string>{"Delete FTP a^Mb.exe ?"}));
    const std::string commandes = suite::read_file(journal).value_or("");
    for (const char* c : {"SIZE a\rb.exe\n", "RETR a\rb.exe\n", "SIZE a^Mb.exe\n",
                          "RETR a^Mb.exe\n", "RNTO a^Mb.exe\n", "DELE a\rb.exe\n"})
        EXPECT_NE(commandes.find(c), std::string::npos) << c << "\n" << commandes;
    EXPECT_EQ(commandes.find("RNTO a\rb.exe"), std::string::npos) << commandes;
    EXPECT_EQ(commandes.find("DELE a^Mb.exe"), std::string::npos) << commandes;
}

// A disk that fills up during a download (another program takes the space meanwhile): the
// user is told the disk is full in the system's words, nothing is left on it, and the
// connection stays for the next command. The program folder is a small memory file system
// of its own (root only).
TEST_F(Ftp, FullDiskIsToldAndTheConnectionStays) {
    const fs::path prog = inst.lieux.programme;
    PetitDisque disque(prog, "4m");
    if (!disque.pourquoi_pas.empty()) GTEST_SKIP() << disque.pourquoi_pas;
    Installation::ecrire(client() / "prog.exe", programme(1000000));
    Ruvo& v = demarrer(1, "lent");
    ASSERT_TRUE(v.CONNECTE) << ::testing::PrintToString(host.messages());
    Form& f = v.form();
    const auto avant = noms(prog);
    f.list("LST_DW").set_list_index(0);
    ASSERT_EQ(f.list("LST_DW").text(), "prog.exe");
    f.button("BT_DW").user_click();
    ASSERT_TRUE(attendre([&] { return v.transferts().RECU > 0; }));
    // Filled to the last byte by someone else.
    const fs::path autre = prog / "AUTRE.BIN";
    {
        std::ofstream o(autre, std::ios::binary);
        const std::string bloc(4096, 'x');
        while (o.write(bloc.data(), std::streamsize(bloc.size())) && o.flush()) {}
    }
    ASSERT_TRUE(attendre([&] { return !host.messages().empty(); }))
        << ::testing::PrintToString(v.controle().commandes);
    laisser(300);
    fs::remove(autre);
    ASSERT_EQ(host.messages().size(), 1u) << ::testing::PrintToString(host.messages());
    EXPECT_NE(host.messages()[0].find("Téléchargement de prog.exe interrompu (écriture "
                                      "impossible : disque plein ("),
              std::string::npos)
        << host.messages()[0];
    EXPECT_EQ(noms(prog), avant);
    EXPECT_TRUE(v.CONNECTE);
    EXPECT_EQ(f.label("Lbl_CXT").caption(), "Connecté");
    const int listes = v.listage().listings_finis;
    v.ASK_LIST();
    EXPECT_TRUE(attendre([&] { return v.listage().listings_finis > listes && v.CONNECTE; }));
    EXPECT_EQ(f.list("LST_DW").items(), (std::vector<std::string>{"prog.exe"}));
}
