// The tabs' work: diagnostic reports, the update download and install, and the staff's
// update bank and customer folders.
#include <QDateTime>

#include <algorithm>
#include <optional>

#include "archive.hpp"
#include "ruvo.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

using namespace suite::forms;

namespace ruvo {

namespace {
int32_t taille_de(const fs::path& p) {
    std::error_code ec;
    auto t = fs::file_size(p, ec);
    return ec ? 0 : int32_t(std::min<uintmax_t>(t, 2147483647u));
}

void message(const std::string& texte, suite::MsgIcon icone = suite::MsgIcon::None) {
    suite::host().message_box(texte, suite::MsgButtons::Ok, kTitreMessages, icone);
}

bool oui(const std::string& texte) {
    return suite::host().message_box(texte, suite::MsgButtons::YesNo, kTitreMessages,
                                     suite::MsgIcon::Question) == suite::MsgAnswer::Yes;
}
}  // namespace

// --- diagnostic reports ---------------------------------------------------------------------------------

void Ruvo::envoyer_selection() {
    if (!controle_.ouverte()) return;  // the label says "Non connecté !": nothing can go
    FileListBox& l = form_->file_list("File_UP");
    if (l.selected_count() > 1) {
        FICHIER_UP = nom_multi(maintenant());
        ZIP_MULTI_DIAG();
        SABLIER_ON();
    }
    ENAB(false);
    SABLIER_ON();
    // A name that could not travel as one server name is not sent.
    transferts_.LOAD_DATA(nom_sur(FICHIER_UP) ? fs::path(l.path()) / FICHIER_UP : fs::path());
    // Set before the request: on a fast link the upload may end while it is being made.
    transferts_.TRANSFERT_EN_COURS = true;
    ASK_STOR(FICHIER_UP);
}

void Ruvo::ZIP_MULTI_DIAG() {
    SABLIER_ON();
    FileListBox& l = form_->file_list("File_UP");
    ArchiveWriter w;
    w.set_path(BUREAU() / "RAPPORT DIAG" / FICHIER_UP);
    w.set_option(0);
    transferts_.TAILLE = 0;
    for (int k = 0; k < l.list_count(); ++k) {
        if (!l.selected(k)) continue;
        fs::path p = fs::path(l.path()) / l.list(k);
        w.add(p.string());
        transferts_.TAILLE =
            int32_t(std::min<int64_t>(int64_t(transferts_.TAILLE) + taille_de(p), 2147483647));
    }
    if (w.write() != 0) message(w.error());
    SABLIER_OFF();
    rafraichir_fichiers();
}

void Ruvo::ZIP_ALL_EXE() {
    SABLIER_ON();
    const std::string nom = nom_exe(maintenant());
    ProgressBar& bar = form_->progress("BAR_UP_DOWN");
    suite::step([&] { bar.set_max(100); });
    for (float v : {10.f, 20.f, 30.f, 40.f, 50.f}) BART_VALUE(v);
    ArchiveWriter w;
    w.set_path(BUREAU() / "RAPPORT DIAG" / nom);
    w.set_option(0);
    // The installation's programs and libraries (no ".exe" ending here), then its settings
    // and tool stores; where the user has copies of their own, those are the ones packed.
    const fs::path donnees = suite::data_dir();
    const bool copies = donnees != REP_APPLI;
    w.add_programmes(REP_APPLI);
    BART_VALUE(60);
    w.add("SYSTEM\\MACRO_BMP\\*.*", REP_APPLI);
    BART_VALUE(70);
    for (const char* motif : {"PILOTES\\*.*", "PILOTES\\SET\\*.*"}) {
        w.add(motif, REP_APPLI);
        if (copies) w.add(motif, donnees);
    }
    BART_VALUE(80);
    for (const char* motif : {"MAGASIN\\*.*", "MAGASIN_USER\\*.*"}) {
        w.add(motif, REP_APPLI);
        if (copies) w.add(motif, donnees);
    }
    BART_VALUE(90);
    if (w.write() != 0) message(w.error());
    rafraichir_fichiers();
    BART_VALUE(100);
    pause(200);
    SABLIER_OFF();
    suite::step([&] {
        bar.set_value(0);
        bar.set_max(1);
    });
    if (EXISTE(fs::path(form_->file_list("File_UP").path()) / nom))
        message(nom + " pret pour envoi (onglet DIAG).");
    else
        message("Erreur !");
}

void Ruvo::supprimer_rapport() {
    FileListBox& l = form_->file_list("File_UP");
    INDEX_DIAG = int16_t(l.list_index());
    if (l.list_index() < 0) return;
    const std::string nom = l.text();
    if (!oui("Delete file " + nom + " ?")) return;
    KILLER(fs::path(l.path()) / nom);
    rafraichir_fichiers();
    BRILLE(INDEX_DIAG, l);
}

void Ruvo::fichiers_deposes_LST_DW(const std::vector<std::string>& fichiers) {
    if (!(CONNECTE || EXPERT) || fichiers.empty()) return;
    const std::string& f = fichiers.front();
    if (!finit_par(f, "zip") && !finit_par(f, "txt")) return;
    const std::string nom = extract_NAME(f);
    if (!nom_sur(nom)) return;
    ENAB(false);
    SABLIER_ON();
    FICHIER_UP = nom;
    transferts_.TAILLE = taille_de(f);
    SET_LBL("Envoyer", form_->label("Lbl_DW"), transferts_.TAILLE, false);
    transferts_.LOAD_DATA(fs::path(extract_REP(f)) / nom);
    ASK_STOR(FICHIER_UP);
}

void Ruvo::UN_ZIP_DIAG() {
    ERREUR_ZIP = false;
    const fs::path diag = BUREAU() / "DIAG";
    std::error_code ec;
    if (!DIR_EXIST(diag)) fs::create_directories(diag, ec);
    if (nom_sur(FICHIER_DW)) {
        ArchiveReader r;
        r.set_path(BUREAU() / FICHIER_DW);
        r.set_destination(diag);
        r.set_option(0);
        if (r.extract() != 0) {
            message(r.error());
            ERREUR_ZIP = true;
        }
        KILLER(BUREAU() / FICHIER_DW);
    } else {
        ERREUR_ZIP = true;
    }
    ZIP_UPDATE.clear();
    FICHIER_DW.clear();
}

// --- updates ----------------------------------------------------------------------------------------------

bool Ruvo::PROCESS_ON(const std::string& nom) {
    bool r = false;
    suite::step([&] { r = processus_actif && processus_actif(nom); });
    return r;
}

void Ruvo::WRITE_JOURNAL() {
    const std::string barre(54, '=');
    // Only read: the user's copy of the suite's setting when there is one, else the installed
    // file; no folder is made for them.
    auto reglage = [&](const char* nom) {
        fs::path p = suite::suite_path(suite::data_dir(), nom);
        if (!EXISTE(p)) p = suite::suite_path(REP_APPLI, nom);
        return premiere_ligne(p);
    };
    std::vector<std::string> lignes = {
        barre,
        "USER   : " + form_->label("NOM_USER").caption(),
        barre,
        "DATE   : " + texte_date_systeme(maintenant()),
        barre,
        "ZIP    : " + ZIP_UPDATE,
        "PILOTE : " + reglage("PILOTES\\SET\\DRIVER.SET"),
        "DESSOR : " + reglage("PILOTES\\SET\\GRAVURE.SET"),
        "MILVAN : " + reglage("PILOTES\\SET\\VERSION.SET"),
        "FOLDER : " + REP_APPLI.string() + "/",
    };
    const fs::path journal = suite::user_path("JOURNAL.TXT");
    KILLER(journal);
    suite::write_text_lines(journal, lignes);
}

void Ruvo::UN_ZIP_UpDate() {
    ERREUR_ZIP = false;
    if (FICHIER_DW.find("JOURNAL.TXT") != std::string::npos) {
        // Only a look at the journal: no install, so no install result to report.
        MESSAGE_INSTALLATION = false;
        suite::step([&] { ouvrir_journal(suite::user_path("JOURNAL.TXT")); });
        ZIP_UPDATE.clear();
        return;
    }
    const bool ok = suite::step([&] {
        WRITE_JOURNAL();
        ArchiveReader r;
        // The archive came into the user's data folder, which is the program folder itself
        // whenever the install may run at all.
        r.set_path(suite::data_dir() / (nom_sur(ZIP_UPDATE) ? ZIP_UPDATE : "?"));
        r.set_destination(REP_APPLI);
        r.set_option(0);
        if (r.extract() != 0) {
            message(r.error());
            ERREUR_ZIP = true;
        }
        const fs::path catalogue = REP_APPLI / "textes.frn";
        if (EXISTE(catalogue)) {
            const bool marque = article_catalogue(catalogue, 3105) == "ZIVIVIRARE";
            const std::string langue = article_catalogue(catalogue, 1);
            if (marque) {
                File_Copy(catalogue, suite::suite_path(REP_APPLI, "SYSTEM\\textes.frn"));
                // The language folder's name comes from the package: it must stay one
                // folder under SYSTEM\FRN.
                if (nom_sur(langue))
                    File_Copy(catalogue, suite::suite_path(
                                             REP_APPLI, "SYSTEM\\FRN\\" + langue + "\\textes.frn"));
            }
        }
        form_->timer("Timer2").set_enabled(false);
        form_->timer("Timer2").set_enabled(true);
    });
    if (!ok) ERREUR_ZIP = true;
    ZIP_UPDATE.clear();
}

std::optional<Entree> Ruvo::a_supprimer(const std::string& liste, int16_t& index) {
    ListBox& l = form_->list(liste);
    index = int16_t(l.list_index());
    if (l.list_index() < 0) return std::nullopt;
    Entree fichier = listage_.fichier(l, l.list_index());
    if (suite::host().message_box("Delete FTP " + fichier.nom + " ?", suite::MsgButtons::YesNo,
                                  kTitreMessages) != suite::MsgAnswer::Yes)
        return std::nullopt;
    return fichier;
}

void Ruvo::supprimer_sur_serveur(const std::string& liste, int16_t& index) {
    const std::optional<Entree> fichier = a_supprimer(liste, index);
    if (!fichier || !dossier_sur()) return;
    controle_.SEND_FTP("DELE", *fichier);
    controle_.WAIT_REPLY();
    ASK_LIST();
}

void Ruvo::telecharger() {
    if (!controle_.ouverte()) return;
    const bool onglet_update = form_->tab("TABS").tab() == 1;
    const char* liste = onglet_update ? "LST_DW" : "LST_DW2";
    ListBox& l = form_->list(liste);
    if (l.list_index() < 0) return;
    const Entree fichier = listage_.fichier(l, l.list_index());
    FICHIER_DW = fichier.nom;
    if (!nom_sur(FICHIER_DW)) return;
    // The archive to install is the one this item names, even when the item was already
    // the current one and no click chose it again.
    if (onglet_update && commence_par(FICHIER_DW, "update"))
        ZIP_UPDATE = finit_par(FICHIER_DW, ".txt")
                         ? FICHIER_DW.substr(0, FICHIER_DW.size() - 4) + ".zip"
                         : FICHIER_DW;
    const bool journal = FICHIER_DW == "JOURNAL.TXT";
    // Only an update (its ticket or its archive) is installed; a program file of the
    // folder is only saved, and the server's journal stays.
    const bool mise_a_jour = onglet_update && commence_par(FICHIER_DW, "update") &&
                             (finit_par(FICHIER_DW, ".txt") || finit_par(FICHIER_DW, ".zip"));
    if (onglet_update && !journal) {
        const std::pair<const char*, const char*> programmes[] = {
            {"DESSOR.EXE", "Quitter d'abord la DESSOR ZivivirARE"},
            {"MILVAN.EXE", "Quitter d'abord la MILVAN ZivivirARE"},
            {"OMBRIX.EXE", "Quitter d'abord la Parlo ZivivirARE"},
        };
        for (const auto& [programme, texte] : programmes)
            if (PROCESS_ON(programme)) {
                message(texte);
                return;
            }
        // Installing copies into the program folder: a user who cannot write it is told
        // before anything is fetched or deleted on the server.
        if (mise_a_jour && !installation_possible()) {
            message("Mise à jour impossible : le dossier du programme " + REP_APPLI.string() +
                        " n'est pas modifiable par cet utilisateur. Lancez RUVO_ depuis le compte "
                        "qui a installé la suite pour installer cette mise à jour.",
                    suite::MsgIcon::Exclamation);
            return;
        }
    }
    // The server's old journal is deleted once the update is here whole, not before: a
    // download that fails leaves the server as it was.
    supprimer_journal_ = onglet_update && mise_a_jour;
    // The follow-up is known before the transfer starts: on a fast link the whole
    // download may end while the request is still being made. The file goes where the
    // page shown now says, whatever page is shown when it arrives.
    installer_ = onglet_update && (mise_a_jour || journal);
    dossier_dw_ = onglet_update ? suite::data_dir() : BUREAU();
    INSTALLER_APRES_LISTE = false;
    DEPLIER_DIAG_APRES_LISTE = !onglet_update;
    ENAB(false);
    SABLIER_ON();
    ASK_RETR(fichier);
}

void Ruvo::envoi_journal() {
    suite::step([&] { form_->timer("Timer2").set_enabled(false); });
    transferts_.LOAD_DATA(suite::user_path("JOURNAL.TXT"));
    ASK_STOR("JOURNAL.TXT");
}

// --- staff mode --------------------------------------------------------------------------------------------

void Ruvo::Init_REP_UpDate_FTP() {
    suite::step([&] {
        ListBox& b = form_->list("LST_BANK_FTP");
        const std::string date = texte_date_systeme(maintenant());
        for (int k = 0; k < b.list_count(); ++k) {
            const std::string entree = b.list(k);
            if (!nom_sur(entree) || entree.size() < 5) continue;
            const fs::path ticket = REP_BANQUE / (entree.substr(0, entree.size() - 4) + ".TXT");
            suite::write_text_lines(ticket, {entree, date});
        }
    });
}

void Ruvo::MAJ_USER() {
    const std::string nom = form_->label("NOM_USER").caption();
    suite::step([&] {
        ListBox& u = form_->list("LST_USERS");
        int trouve = -1;
        for (int k = 0; k < u.list_count(); ++k)
            if (trim(u.list(k)) == nom) {
                trouve = k;
                break;
            }
        u.set_list_index(trouve);
    });
    suite::step([&] {
        form_->label("LBL", 3).set_caption("Update sur FTP  (" +
                                           form_->label("NOM_USER").caption() + ")");
    });
}

void Ruvo::depot_LST_BANK_FTP(Control& source) {
    glisse_ = nullptr;
    if (source.kind() == Kind::ListBox) return;
    ENAB(false);
    SABLIER_ON();
    if (!CWD("_UPDATE_BANK")) return remettre_au_repos(true);
    listage_.MODE_LISTE = ModeListe::Banque;
    FileListBox& pc = form_->file_list("Files_BANK_PC");
    FICHIER_UP = pc.text();
    transferts_.TAILLE = taille_de(REP_BANQUE / FICHIER_UP);
    SET_LBL("Envoyer", form_->label("Lbl_DW"), transferts_.TAILLE, false);
    transferts_.LOAD_DATA(nom_sur(FICHIER_UP) ? REP_BANQUE / FICHIER_UP : fs::path());
    ASK_STOR(FICHIER_UP);
}

void Ruvo::depot_LST_USERS(Control& source) {
    glisse_ = nullptr;
    if (source.kind() != Kind::ListBox) return;
    ListBox& b = form_->list("LST_BANK_FTP");
    const std::string entree = b.text();
    const std::string ticket =
        entree.size() >= 4 ? entree.substr(0, entree.size() - 4) + ".TXT" : std::string();
    const fs::path chemin = REP_BANQUE / ticket;
    if (!nom_sur(ticket) || !EXISTE(chemin)) {
        message("Copie du fichier absent du PC !");
        return;
    }
    ENAB(false);
    SABLIER_ON();
    if (!CWD(form_->label("NOM_USER").caption())) return remettre_au_repos(true);
    listage_.MODE_LISTE = ModeListe::Utilisateur;
    FICHIER_UP = ticket;
    transferts_.TAILLE = taille_de(chemin);
    SET_LBL("Envoyer", form_->label("Lbl_DW"), transferts_.TAILLE, false);
    transferts_.LOAD_DATA(chemin);
    ASK_STOR(ticket);
}

void Ruvo::fichiers_deposes_BANK_PC(const std::vector<std::string>& fichiers) {
    if (!(CONNECTE || EXPERT) || fichiers.empty()) return;
    FileListBox& l = form_->file_list("Files_BANK_PC");
    for (const std::string& f : fichiers) {
        if (!finit_par(f, "zip")) continue;
        int16_t index = int16_t(l.list_index());
        const std::string nom = extract_NAME(f);
        if (!nom_sur(nom)) continue;
        File_Copy(fs::path(extract_REP(f)) / nom, REP_BANQUE / nom);
        suite::step([&] { l.refresh(); });
        BRILLE(index, l);
    }
}

void Ruvo::resultat_installation() {
    if (ERREUR_ZIP)
        suite::host().message_box("Problème rencontré...", suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Critical);
    else
        suite::host().message_box("UpDate ZivivirAre installé...", suite::MsgButtons::Ok,
                                  kTitreMessages, suite::MsgIcon::Information);
}

}  // namespace ruvo
