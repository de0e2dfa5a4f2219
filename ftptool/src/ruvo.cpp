// The window: controls, start and exit, the enable rules, the keys and the small
// procedures the other parts call.
#include "ruvo.hpp"

#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/processes.hpp"
#include "suite/textfile.hpp"

using namespace suite::forms;

namespace ruvo {

namespace {
// The lists' colours: light green for this PC's files, light cyan for what comes from the server.
// The logo's cross is drawn in red.
constexpr Color kNoir = rgb(0, 0, 0);
constexpr Color kVertClair = rgb(128, 255, 128);
constexpr Color kCyanClair = rgb(128, 255, 255);
constexpr Color kRouge = rgb(255, 0, 0);
// File_UP's filter for a customer: archives and the debug texts. The expert filter adds
// executables and journal texts.
constexpr const char* kMotifClient = "*.ZIP;DEBUG_V10*.TXT";
constexpr const char* kMotifExpert = "*.ZIP;DEBUG_V10*.TXT;*.EXE;JOURNAL*.TXT";

// Every list in the tabs goes through here: black background, with the given text colour.
void liste_noire(ListBox& l, Color texte) {
    l.set_back_color(kNoir);
    l.set_fore_color(texte);
}
}  // namespace

// Each place falls back when the system gives nothing. An empty Qt desktop path gives the suite's
// data folder. An unset or empty SUITE_WINDOWS_DIR gives the program folder. USERNAME falls back
// to USER, then to an empty name. The screen size keeps the struct's defaults.
Lieux lieux_systeme() {
    Lieux l;
    l.programme = suite::program_dir();
    QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    l.bureau = bureau.isEmpty() ? suite::data_dir() : fs::path(bureau.toStdString());
    const char* win = std::getenv("SUITE_WINDOWS_DIR");
    l.windows = win && *win ? fs::path(win) : l.programme;
    const char* u = std::getenv("USERNAME");
    if (!u || !*u) u = std::getenv("USER");
    l.utilisateur = u ? u : "";
    return l;
}

// Members are built in declaration order, so garde_ exists before controle_ takes it, and
// controle_ exists before listage_ and transferts_ take it. The destructor runs in reverse order.
Ruvo::Ruvo(Lieux lieux)
    : lieux_(std::move(lieux)),
      controle_(garde_, *this),
      listage_(controle_),
      transferts_(controle_, garde_, *this) {
    // Default hooks: a process counts as running when suite::find_processes finds at least one.
    // The journal opens in the text viewer.
    processus_actif = [](const std::string& nom) { return !suite::find_processes(nom).empty(); };
    ouvrir_journal = [](const fs::path& p) { ouvrir_texte(p); };
    // The controls must exist before brancher and brancher_staff look them up by name to attach
    // their events.
    construire();
    construire_onglets();
    brancher();
    brancher_staff();
}

// The connection's objects go first, their sockets with them, and with them anything they
// could still tell the window.
Ruvo::~Ruvo() = default;

void Ruvo::construire() {
    form_ = std::make_unique<Form>("FTP");
    Form& f = *form_;
    f.set_caption(kTitre);
    f.border_style = 3;
    f.min_button = f.max_button = false;
    f.show_in_taskbar = false;
    // With key_preview the form sees key_down before the focused control, so touche catches F5 and
    // Ctrl+Shift+Alt+E whatever has the focus.
    f.key_preview = true;
    f.set_width(14970);
    f.set_height(10350);
    f.set_scale_mode(ScaleMode::Pixels);

    PictureBox& logo = f.add<PictureBox>("Picture1");
    logo.move(8, 8, 150, 100);
    // The cross spans the logo: its lines are in the logo's pixels.
    logo.set_scale_mode(ScaleMode::Pixels);
    // Two red lines are added inside the logo and then set as its diagonals, corner to corner of
    // its 150 by 100 pixels.
    for (int k = 1; k <= 2; ++k) {
        LineControl& l = logo.add<LineControl>(k == 1 ? "Line1" : "Line2");
        l.border_color = kRouge;
        l.border_width = 3;
    }
    f.line("Line1").set_points(0, 0, 150, 100);
    f.line("Line2").set_points(0, 100, 150, 0);
    f.add<CommandButton>("BT_CONNECT").set_caption("Connection");
    f.button("BT_CONNECT").move(8, 115, 150, 30);
    f.add<Label>("Lbl_CXT").set_caption("Non connecté !");
    f.label("Lbl_CXT").move(8, 150, 150, 20);
    Label& nom = f.add<Label>("NOM_USER");
    nom.move(8, 175, 150, 30);
    Font arial;
    arial.name = "Arial";
    arial.size = 14.25f;
    nom.set_font(arial);
    // BT_UP and BT_DW get the same rectangle. ENAB decides which one is visible.
    CommandButton& up = f.add<CommandButton>("BT_UP");
    CommandButton& dw = f.add<CommandButton>("BT_DW");
    // The two arrows of a symbol font, as plain characters.
    up.set_caption("↑");
    dw.set_caption("↓");
    up.move(8, 220, 150, 60);
    dw.move(8, 220, 150, 60);
    up.set_tool_tip("Envoyer");
    dw.set_tool_tip("Charger");
    ProgressBar& bar = f.add<ProgressBar>("BAR_UP_DOWN");
    // With a maximum of 1, the value BART_VALUE sets is a fraction: 0.5 fills half the bar.
    bar.set_max(1);
    bar.move(8, 290, 150, 20);
    f.add<Label>("Lbl_DW").set_caption("UpDate");
    f.label("Lbl_DW").move(8, 315, 150, 40);
    // Timer1 drives keep_alive and Timer2 drives envoi_journal, at intervals of 15000 and 1000.
    // Both stay off until something enables them.
    f.add<Timer>("Timer1").set_interval(15000);
    f.timer("Timer1").set_enabled(false);
    f.add<Timer>("Timer2").set_interval(1000);
    f.timer("Timer2").set_enabled(false);
}

void Ruvo::construire_onglets() {
    Form& f = *form_;
    TabControl& tabs = f.add<TabControl>("TABS");
    tabs.move(170, 8, 820, 674);
    tabs.set_tabs(4);
    const char* onglets[] = {"Envoyer DIAG", "UpDate", "Expert", "COM"};
    for (int k = 0; k < 4; ++k) tabs.set_tab_caption(k, onglets[k]);

    const char* cadres[] = {"Local (Rapports DIAG sur le bureau de ce PC)",
                            "Serveur Quelmar-CNC (espace client)", "", ""};
    for (int k = 1; k <= 4; ++k) {
        // Frames are numbered from 1 and pages from 0, so frame k sits on page k-1. Later code
        // reaches them as f.frame("CADRE", k).
        Frame& c = tabs.page(k - 1).add<Frame>("CADRE", k);
        c.set_caption(cadres[k - 1]);
        c.move(8, 32, 804, 634);
    }
    Frame& c1 = f.frame("CADRE", 1);
    FileListBox& file_up = c1.add<FileListBox>("File_UP");
    file_up.move(10, 20, 784, 550);
    file_up.multi_select = 2;
    // File_UP starts disabled. ENAB(true) opens it once the window is idle.
    file_up.set_enabled(false);
    liste_noire(file_up, kVertClair);
    c1.add<CommandButton>("BT_ZIP_EXE").set_caption("ZIP EXE complet");
    f.button("BT_ZIP_EXE").move(10, 580, 200, 40);

    ListBox& lst_dw = f.frame("CADRE", 2).add<ListBox>("LST_DW");
    lst_dw.move(10, 20, 784, 600);
    liste_noire(lst_dw, kCyanClair);

    Frame& c3 = f.frame("CADRE", 3);
    const char* lbl[] = {"UpDates sur FTP (/CLIENTS/_UPDATE_BANK/)",
                         "UpDates PC  (bureau\\rapport diag\\_update_bank)",
                         "Liste des clients sur FTP", "Update sur FTP"};
    // Label k goes to column x and row y: the PC bank top left, the server's bank top right, the
    // customers bottom left and the server's updates bottom right. Each label sits above its list.
    const int lx[] = {410, 10, 10, 410}, ly[] = {15, 15, 320, 320};
    for (int k = 0; k < 4; ++k) {
        Label& l = c3.add<Label>("LBL", k);
        l.set_caption(lbl[k]);
        l.move(lx[k], ly[k], 384, 18);
    }
    FileListBox& bank_pc = c3.add<FileListBox>("Files_BANK_PC");
    bank_pc.move(10, 35, 384, 280);
    bank_pc.set_pattern("*.zip");
    liste_noire(bank_pc, kVertClair);
    ListBox& bank_ftp = c3.add<ListBox>("LST_BANK_FTP");
    bank_ftp.move(410, 35, 384, 280);
    liste_noire(bank_ftp, kCyanClair);
    ListBox& users = c3.add<ListBox>("LST_USERS");
    users.move(10, 340, 384, 285);
    users.columns = 6;
    users.style = 1;
    liste_noire(users, kCyanClair);
    ListBox& dw2 = c3.add<ListBox>("LST_DW2");
    dw2.move(410, 340, 384, 285);
    liste_noire(dw2, kCyanClair);

    TextBox& dbg = f.frame("CADRE", 4).add<TextBox>("DBG");
    dbg.move(10, 20, 784, 600);
    dbg.set_multi_line(true);
    dbg.scroll_bars = 2;
    Font consolas;
    consolas.name = "Consolas";
    consolas.size = 8.25f;
    dbg.set_font(consolas);
    // The trace stays hidden until the COM tab is first chosen.
    dbg.set_visible(false);
    // The trace keeps its newest lines, as a log view does: what a verbose server sends
    // costs its own length to show, never the length of all that came before.
    dbg.tail_limit = 512 * 1024;
}

// --- events -----------------------------------------------------------------------------------------

void Ruvo::brancher() {
    Form& f = *form_;
    f.on.load = [this] { charger(); };
    // The cancel argument is never changed, so closing the window is never refused. quitter only
    // saves the local files.
    f.on.query_unload = [this](int16_t&, int16_t) { quitter(); };
    f.on.key_down = [this](int16_t& code, int16_t shift) {
        // Zeroing the code after touche handles a key stops it from going further.
        if (touche(code, shift)) code = 0;
    };
    f.on.key_press = [this](int16_t& ascii) {
        if (ascii == key::Escape) abandon();
    };
    f.tab("TABS").on.click = [this] { clic_onglet(); };
    f.button("BT_CONNECT").on.click = [this] { clic_connect(); };
    f.button("BT_UP").on.click = [this] { envoyer_selection(); };
    f.button("BT_DW").on.click = [this] { telecharger(); };
    f.button("BT_ZIP_EXE").on.click = [this] { ZIP_ALL_EXE(); };
    f.timer("Timer1").on.timer = [this] { keep_alive(); };
    f.timer("Timer2").on.timer = [this] { envoi_journal(); };

    FileListBox& file_up = f.file_list("File_UP");
    // A click notes the current row's index and name, then sums the sizes of all selected reports
    // into transferts_.TAILLE. It shows that total on Lbl_DW and reruns the enable rules.
    file_up.on.click = [this] {
        FileListBox& l = form_->file_list("File_UP");
        INDEX_DIAG = int16_t(l.list_index());
        suite::step([&] { FICHIER_UP = l.list(l.list_index()); });
        int32_t& taille = transferts_.TAILLE;
        taille = 0;
        for (int k = 0; k < l.list_count(); ++k)
            if (l.selected(k)) {
                std::error_code ec;
                // An unreadable file adds nothing. The sum saturates at 2147483647, so
                // 2,000,000,000 + 500,000,000 stays at 2147483647 instead of overflowing int32_t.
                auto t = fs::file_size(fs::path(l.path()) / l.list(k), ec);
                if (!ec) taille = int32_t(std::min<uintmax_t>(uintmax_t(taille) + t, 2147483647u));
            }
        SET_LBL("Envoyer", form_->label("Lbl_DW"), taille, false);
        ENAB(true);
    };
    file_up.on.dbl_click = [this] { envoyer_selection(); };
    file_up.on.key_up = [this](int16_t& code, int16_t) {
        if (code == key::F(5)) suite::step([&] { form_->file_list("File_UP").refresh(); });
        if (code == key::Delete) supprimer_rapport();
    };

    // The lists of the server's files, the customer's page and the staff's.
    ListBox& lst_dw = f.list("LST_DW");
    lst_dw.on.click = [this] {
        ListBox& l = form_->list("LST_DW");
        SET_LBL("Charger", form_->label("Lbl_DW"), SIZE_SEL(), false);
        std::string item = l.text();
        // Only items starting with "update" set ZIP_UPDATE; others leave it as it was. A text item
        // names its archive: "update_a.txt" drops its last 4 characters and becomes
        // "update_a.zip".
        if (commence_par(item, "update")) {
            ZIP_UPDATE = item;
            if (finit_par(item, ".txt")) ZIP_UPDATE = item.substr(0, item.size() - 4) + ".zip";
        }
        ENAB(true);
    };
    lst_dw.on.dbl_click = [this] { telecharger(); };
    lst_dw.on.key_up = [this](int16_t& code, int16_t) {
        // Delete asks first, then removes the selected file on the server. INDEX_DW receives the
        // row's index.
        if (code == key::Delete) supprimer_sur_serveur("LST_DW", INDEX_DW);
    };
    lst_dw.on.files_dropped = [this](const std::vector<std::string>& fichiers) {
        fichiers_deposes_LST_DW(fichiers);
    };
    ListBox& dw2 = f.list("LST_DW2");
    dw2.on.click = [this] {
        SET_LBL("Charger", form_->label("Lbl_DW"), SIZE_SEL(), false);
        // A click here clears ZIP_UPDATE, so no update archive chosen earlier in LST_DW stays
        // attached to this download.
        ZIP_UPDATE.clear();
        ENAB(true);
    };
    dw2.on.dbl_click = [this] { telecharger(); };
    dw2.on.key_up = [this](int16_t& code, int16_t) {
        if (code == key::Delete) supprimer_sur_serveur("LST_DW2", INDEX_DW2);
    };
}

// The staff's page: the customers, the server's bank and this PC's.
void Ruvo::brancher_staff() {
    Form& f = *form_;
    f.list("LST_USERS").on.click = [this] {
        // Clicks are ignored while the startup lists load and while a customer choice is under
        // way. CHOIX_CLIENT stays set after ASK_LIST and is reset only when CWD fails.
        if (LISTES_DEMARRAGE || CHOIX_CLIENT) return;
        ENAB(true);
        listage_.MODE_LISTE = ModeListe::Utilisateur;
        CHOIX_CLIENT = true;
        ListBox& l = form_->list("LST_USERS");
        // With no row selected the name is empty, and CWD gets an empty folder.
        std::string nom = trim(l.list_index() >= 0 ? l.list(l.list_index()) : "");
        suite::step([&] { form_->label("NOM_USER").set_caption(nom); });
        if (!CWD(nom)) {
            // The lists would show another customer's files.
            CHOIX_CLIENT = false;
            suite::step([&] { form_->list("LST_DW").clear(); });
            suite::step([&] { form_->list("LST_DW2").clear(); });
            ENAB(true);
            return;
        }
        ASK_LIST();
    };
    ListBox& bank_ftp = f.list("LST_BANK_FTP");
    bank_ftp.on.click = [this] {
        if (LISTES_DEMARRAGE) return;
        ENAB(true);
    };
    // A left press starts a drag: the icon is chosen and glisse_ records the source that the
    // depot_ procedures read.
    bank_ftp.on.mouse_down = [this](int16_t b, int16_t, float, float) {
        if (b != button::Left) return;
        LOAD_DragIcon(form_->list("LST_BANK_FTP"));
        glisse_ = &form_->list("LST_BANK_FTP");
    };
    bank_ftp.on.key_up = [this](int16_t& code, int16_t) {
        if (code == key::Delete) supprimer_de_la_banque();
    };
    FileListBox& bank_pc = f.file_list("Files_BANK_PC");
    bank_pc.on.mouse_down = [this](int16_t b, int16_t, float, float) {
        if (b != button::Left) return;
        LOAD_DragIcon(form_->file_list("Files_BANK_PC"));
        glisse_ = &form_->file_list("Files_BANK_PC");
    };
    bank_pc.on.key_up = [this](int16_t& code, int16_t) {
        FileListBox& l = form_->file_list("Files_BANK_PC");
        if (code == key::F(5)) suite::step([&] { l.refresh(); });
        // F5 rereads the folder. Delete without a selected row does nothing. Otherwise the user is
        // asked, the file is deleted from the list's folder, and BRILLE rereads the list and
        // reselects near the same index.
        if (code != key::Delete || l.list_index() < 0) return;
        int16_t index = int16_t(l.list_index());
        std::string item = l.text();
        if (suite::host().message_box("Delete file " + item + " ?", suite::MsgButtons::YesNo,
                                      kTitreMessages) != suite::MsgAnswer::Yes)
            return;
        KILLER(fs::path(l.path()) / item);
        BRILLE(index, l);
    };
    bank_pc.on.files_dropped = [this](const std::vector<std::string>& fichiers) {
        fichiers_deposes_BANK_PC(fichiers);
    };
}

// Delete key on the server's bank: asks, then deletes the chosen archive there.
void Ruvo::supprimer_de_la_banque() {
    // The DELE is sent only after the user confirmed and the change to _UPDATE_BANK succeeded.
    // Afterwards the window returns to the customer folder named on NOM_USER and to listing that
    // user.
    const std::optional<Entree> fichier = a_supprimer("LST_BANK_FTP", INDEX_BANQUE);
    if (!fichier || !CWD("_UPDATE_BANK")) return;
    controle_.SEND_FTP("DELE", *fichier);
    controle_.WAIT_REPLY();
    listage_.retirer_de_la_banque(form_->list("LST_BANK_FTP"), *fichier);
    CWD(trim(form_->label("NOM_USER").caption()));
    listage_.MODE_LISTE = ModeListe::Utilisateur;
}

// --- small procedures ---------------------------------------------------------------------------

void Ruvo::SABLIER_ON() {
    // The pointer and the host's busy state go together. SABLIER_OFF, which ENAB(true) calls,
    // undoes both.
    suite::step([&] { form_->set_mouse_pointer(MousePointer::Hourglass); });
    suite::host().set_busy(true);
}

void Ruvo::SABLIER_OFF() {
    suite::step([&] { form_->set_mouse_pointer(MousePointer::Default); });
    suite::host().set_busy(false);
}

void Ruvo::SET_LBL(const std::string& titre, Label& lbl, int32_t taille, bool mo_seulement) {
    // texte_lbl builds the caption from the title and the byte count; mo_seulement is passed on to
    // it.
    suite::step([&] { lbl.set_caption(texte_lbl(titre, taille, mo_seulement)); });
}

// Tab index 1 (UpDate) reads LST_DW, any other tab LST_DW2. The result is 0 for an empty list or
// no selection. Otherwise it is the byte count octets_du_code reads from the row's item data.
int32_t Ruvo::SIZE_SEL() {
    int32_t r = 0;
    suite::step([&] {
        ListBox& l = form_->tab("TABS").tab() == 1 ? form_->list("LST_DW") : form_->list("LST_DW2");
        if (l.list_count() == 0 || l.list_index() < 0) return;
        r = octets_du_code(l.item_data(l.list_index()));
    });
    return r;
}

// A file list is reread first, so the count matches the disk. The index is clamped to the last row
// and written back: index 5 with 3 rows becomes 2. An empty list gives -1, and nothing is
// selected.
void Ruvo::BRILLE(int16_t& index, ListBox& liste) {
    suite::step([&] {
        if (auto* fl = dynamic_cast<FileListBox*>(&liste)) fl->refresh();
    });
    if (index > liste.list_count() - 1) index = int16_t(liste.list_count() - 1);
    if (index >= 0) {
        suite::step([&] {
            // Multi-select lists have the other rows cleared, so only the kept row stays selected.
            if (liste.multi_select != 0) {
                for (int k = 0; k < liste.list_count(); ++k)
                    if (k != index) liste.set_selected(k, false);
                liste.set_selected(index, true);
            }
            liste.set_list_index(index);
        });
    }
}

// Only a window in its normal state is moved. Top and left are held between 0 and the screen size
// minus 3000. On the default 28800-wide screen a left of 30000 becomes 25800.
void Ruvo::TOP_LEFT() {
    Form& f = *form_;
    if (f.window_state() != 0) return;
    suite::step([&] {
        double top = f.top(), left = f.left();
        if (top < 0) top = 0;
        if (left < 0) left = 0;
        if (top > lieux_.ecran_hauteur - 3000) top = lieux_.ecran_hauteur - 3000;
        if (left > lieux_.ecran_largeur - 3000) left = lieux_.ecran_largeur - 3000;
        f.set_top(top);
        f.set_left(left);
    });
}

void Ruvo::LOAD_DragIcon(Control&) {
    std::error_code ec;
    // The icon is searched under the program folder's system\icones first, then the program folder
    // itself. If neither exists the name is empty.
    fs::path p = suite::suite_path(REP_APPLI, "system\\icones\\drag.ico");
    if (fs::is_regular_file(p, ec)) {
        drag_icon_ = p.string();
        return;
    }
    p = suite::suite_path(REP_APPLI, "drag.ico");
    drag_icon_ = fs::is_regular_file(p, ec) ? p.string() : std::string();
}

void Ruvo::BART_VALUE(float valeur) {
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(valeur); });
    // Events are pumped so the bar repaints during a transfer. pause does nothing by default; a
    // caller or test can make it wait 100 ms.
    pomper();
    pause(100);
}

// The reports live in RAPPORT DIAG on the desktop. The PC's update bank is its _UPDATE_BANK
// subfolder.
fs::path Ruvo::dossier_rapports() const { return BUREAU() / "RAPPORT DIAG"; }

void Ruvo::rafraichir_fichiers() {
    suite::step([&] { form_->file_list("File_UP").refresh(); });
}

// --- enable rules -----------------------------------------------------------------------------------

void Ruvo::ENAB(bool idle) {
    Form& f = *form_;
    // Only idle restores the pointer. ENAB(false) leaves a busy hourglass in place.
    if (idle) SABLIER_OFF();
    // The local lists follow the call; what speaks of the server needs a live connection:
    // a click on a tab or a report while disconnected must not show "Connecté" nor open
    // the transfer buttons onto no connection.
    const bool relie = idle && controle_.ouverte();
    suite::step([&] { f.label("Lbl_CXT").set_caption(relie ? "Connecté" : "Non connecté !"); });
    // DIAG_CHOISI is recomputed on every call from File_UP's selection.
    suite::step([&] { DIAG_CHOISI = f.file_list("File_UP").selected_count() > 0; });
    for (const char* n :
         {"File_UP", "LST_DW", "LST_DW2", "LST_BANK_FTP", "LST_USERS", "NOM_USER", "Files_BANK_PC"})
        suite::step([&] { f.control(n).set_enabled(idle); });
    for (int k = 1; k <= 3; ++k) suite::step([&] { f.frame("CADRE", k).set_enabled(idle); });
    // onglet counts from 1. Example: connected, on tab 3, with LST_DW2 row 0 selected, dw is true,
    // so BT_DW is shown, enabled and labelled.
    const int onglet = f.tab("TABS").tab() + 1;
    const bool up = relie && DIAG_CHOISI;
    bool dw = false;
    suite::step([&] {
        dw = relie && ((onglet == 2 && f.list("LST_DW").list_index() >= 0) ||
                       (onglet == 3 && f.list("LST_DW2").list_index() >= 0));
    });
    suite::step([&] { f.button("BT_UP").set_enabled(up); });
    suite::step([&] { f.button("BT_DW").set_enabled(dw); });
    suite::step([&] {
        // Lbl_DW follows the button of its tab and stays disabled on tab 4.
        f.label("Lbl_DW").set_enabled(onglet == 1 ? up : onglet == 2 ? dw : false);
    });
    suite::step([&] {
        f.line("Line1").set_visible(!relie);
        f.line("Line2").set_visible(!relie);
    });
    CONNECTE = relie;
    // The two buttons share one place: the one in front is the one shown.
    if (onglet == 1) {
        suite::step([&] {
            f.button("BT_UP").set_visible(true);
            f.button("BT_DW").set_visible(false);
        });
    } else if (onglet == 2 || onglet == 3) {
        suite::step([&] {
            f.button("BT_DW").set_visible(true);
            f.button("BT_UP").set_visible(false);
        });
    }
}

// --- start and exit ------------------------------------------------------------------------------------

void Ruvo::charger() {
    Form& f = *form_;
    REP_APPLI = lieux_.programme;
    // The window is in expert mode exactly when QUELMAR.INI exists in the windows folder. Failures
    // to create the folders are ignored through ec.
    EXPERT = EXISTE(suite::suite_path(lieux_.windows, "QUELMAR.INI"));
    REP_BANQUE = dossier_rapports() / "_UPDATE_BANK";
    std::error_code ec;
    if (!DIR_EXIST(dossier_rapports())) fs::create_directories(dossier_rapports(), ec);
    if (!DIR_EXIST(REP_BANQUE)) fs::create_directories(REP_BANQUE, ec);
    suite::step([&] { f.file_list("Files_BANK_PC").set_path(REP_BANQUE.string()); });
    FICHIER_UTILISATEUR = EXPERT ? "RUVO_USER_EXPERT.TXT" : "RUVO_USER.TXT";

    // In customer mode tab 3 is removed before tab 2, so removing one does not shift the index of
    // the other.
    if (EXPERT) {
        suite::step([&] { f.file_list("File_UP").set_pattern(kMotifExpert); });
    } else {
        suite::step([&] { f.file_list("File_UP").set_pattern(kMotifClient); });
        for (const char* n : {"LST_BANK_FTP", "LST_USERS"})
            suite::step([&] { f.control(n).set_visible(false); });
        for (int k : {3, 4}) suite::step([&] { f.frame("CADRE", k).set_visible(false); });
        suite::step([&] { f.tab("TABS").remove_tab(3); });
        suite::step([&] { f.tab("TABS").remove_tab(2); });
    }

    // The settings file holds top, left and tab, one per line. A missing line reads as 0. The tab
    // is clamped to 1..4: 7 becomes 4, and 0 becomes 1. A customer is held at 2. An unreadable
    // file keeps the default tab 2.
    ONGLET = 2;
    // The suite's settings may already live in the user's data folder.
    const bool suite_reglages =
        EXISTE(suite::suite_path(REP_APPLI, "PILOTES\\SET\\VAKOR.SET")) ||
        EXISTE(suite::suite_path(suite::data_dir(), "PILOTES\\SET\\VAKOR.SET"));
    FICHIER_REGLAGES =
        suite::user_path(suite_reglages ? "PILOTES\\SET\\RUVO_USER.SET" : "RUVO_USER.SET");
    if (EXISTE(FICHIER_REGLAGES)) {
        auto lignes = suite::read_text_lines(FICHIER_REGLAGES);
        if (lignes) {
            auto ligne = [&](std::size_t i) {
                return i < lignes->size() ? nombre_tolerant((*lignes)[i]) : 0.0;
            };
            suite::step([&] { f.set_top(ligne(0)); });
            suite::step([&] { f.set_left(ligne(1)); });
            double o = ligne(2);
            ONGLET = int16_t(std::clamp(o, 1.0, 4.0));
        }
        if (!EXPERT && ONGLET > 2) ONGLET = 2;
    }
    TOP_LEFT();

    // LISTES_DEMARRAGE is set before the tab changes, so the staff lists ignore clicks while the
    // startup listing runs. ENAB(false) keeps everything disabled until the connection is made.
    LISTES_DEMARRAGE = true;
    suite::step([&] { f.tab("TABS").set_tab(ONGLET - 1); });
    ENAB(false);

    const fs::path fichier_user = suite::user_path(FICHIER_UTILISATEUR);
    std::string nom;
    // The saved name is the first line of the user file; an empty file gives an empty name. An
    // unreadable file takes the system user's name and writes it there.
    if (auto lignes = suite::read_text_lines(fichier_user)) {
        if (!lignes->empty()) nom = lignes->front();
    } else {
        nom = lieux_.utilisateur;
        suite::write_text_lines(fichier_user, {nom});
    }
    suite::step([&] { f.label("NOM_USER").set_caption(majuscules(trim(nom))); });

    suite::step([&] { f.file_list("File_UP").set_path(dossier_rapports().string()); });
    rafraichir_fichiers();
    // The system timer's 1 ms resolution is the default here.
    pomper();
    // Startup ends by pressing the connect button, just as the user would.
    suite::step([&] { f.button("BT_CONNECT").user_click(); });
}

void Ruvo::quitter() {
    Form& f = *form_;
    if (EXPERT)
        suite::write_text_lines(suite::user_path(FICHIER_UTILISATEUR),
                                {f.label("NOM_USER").caption()});
    // Top and left are rounded to whole numbers, so 1234.6 is saved as "1235". The tab is saved as
    // the 1-based ONGLET.
    auto nombre = [](double v) { return std::to_string(int64_t(std::nearbyint(v))); };
    suite::write_text_lines(FICHIER_REGLAGES,
                            {nombre(f.top()), nombre(f.left()), std::to_string(ONGLET)});
}

bool Ruvo::lire_compte() {
    // The user's own copy, seeded from the installed one; it holds the password, so it is
    // kept readable by its owner alone.
    fichier_compte_ = suite::user_path(kFichierServeur);
    const fs::path installe = suite::suite_path(REP_APPLI, kFichierServeur);
    std::error_code ec;
    // a_soi holds when the data folder differs from the program folder. Only then is an existing
    // copy set to owner read and write, with all other bits removed.
    const bool a_soi = suite::data_dir() != suite::program_dir();
    if (a_soi && fs::is_regular_file(fichier_compte_, ec))
        fs::permissions(fichier_compte_, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
    std::string erreur;
    fs::path lu = fichier_compte_;
    // No copy of one's own because the installed file could not be read: that one is named.
    if (a_soi && !fs::exists(fichier_compte_, ec) && fs::exists(installe, ec)) lu = installe;
    serveur = lire_serveur(lu, &erreur);
    // An empty error means the account was read. Otherwise the controls are disabled, the file
    // that failed is named to the user, and false stops the connection.
    if (erreur.empty()) return true;
    ENAB(false);
    suite::host().message_box("Fichier de compte illisible : " + lu.string() + " (" + erreur + ").",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
    return false;
}

// True when this process may write to the program folder and enter it, which installing an update
// needs.
bool Ruvo::installation_possible() const { return ::access(REP_APPLI.c_str(), W_OK | X_OK) == 0; }

void Ruvo::clic_onglet() {
    Form& f = *form_;
    ONGLET = int16_t(f.tab("TABS").tab() + 1);
    // Once shown, the trace stays visible on later tab changes.
    if (ONGLET == 4) suite::step([&] { f.text("DBG").set_visible(true); });
    rafraichir_fichiers();
    ENAB(true);
}

bool Ruvo::touche(int16_t code, int16_t shift) {
    Form& f = *form_;
    // F5 refreshes both local lists but returns false, so the focused control still gets the key.
    // File_UP and Files_BANK_PC then refresh again through their own key_up.
    if (code == key::F(5)) {
        rafraichir_fichiers();
        suite::step([&] { f.file_list("Files_BANK_PC").refresh(); });
        return false;
    }
    // Only Ctrl+Shift+Alt+E, with exactly those modifiers, is swallowed: it folds expert mode for
    // this session.
    if (code == 'E' && shift == (mask::Shift | mask::Ctrl | mask::Alt)) {
        plier_expert();
        return true;
    }
    return false;
}

// The running window switches to the customer's view: it moves back to tab 2 if a staff tab was
// showing, uses the customer filter and hides the staff lists and frames.
void Ruvo::plier_expert() {
    Form& f = *form_;
    if (ONGLET > 2) {
        ONGLET = 2;
        suite::step([&] { f.tab("TABS").set_tab(1); });
    }
    suite::step([&] { f.file_list("File_UP").set_pattern(kMotifClient); });
    for (const char* n : {"LST_BANK_FTP", "LST_USERS"})
        suite::step([&] { f.control(n).set_visible(false); });
    for (int k : {3, 4}) suite::step([&] { f.frame("CADRE", k).set_visible(false); });
    // Tabs are removed only while they exist, so a second press does not remove the customer's
    // tabs.
    if (f.tab("TABS").tabs() >= 4) suite::step([&] { f.tab("TABS").remove_tab(3); });
    if (f.tab("TABS").tabs() >= 3) suite::step([&] { f.tab("TABS").remove_tab(2); });
    RUVO_OFF();
}

std::string Ruvo::nom_selon(const QDateTime& t) const {
    // Time as year_month_day (hour_minute). The separators are underscores and brackets only, so
    // the result is usable inside a file name.
    return t.toString("yyyy_MM_dd (HH_mm)").toStdString();
}

std::string Ruvo::nom_multi(const QDateTime& t) const {
    return "DIAGS MULTI " + nom_selon(t) + ".ZIP";
}

std::string Ruvo::nom_exe(const QDateTime& t) const {
    // The name includes whatever NOM_USER currently shows.
    return "@EXE_" + form_->label("NOM_USER").caption() + " " + nom_selon(t) + ".ZIP";
}

// The date uses the system locale's short format, and the time a 24-hour clock with seconds.
std::string Ruvo::texte_date_systeme(const QDateTime& t) const {
    QLocale l = QLocale::system();
    return (l.toString(t.date(), QLocale::ShortFormat) + " " + t.time().toString("HH:mm:ss"))
        .toStdString();
}

}  // namespace ruvo
