// RUVO_'s window (form FTP): diagnostic reports sent to the vendor's FTP server, updates
// fetched from it and installed, and the staff's update bank and customer folders. All
// work runs on the window's thread, driven by socket events and the forms' events. The
// window composes the control connection, the data transfers and the listing, and carries
// the chain of follow-ups that their ends set off.
#pragma once
#include <QDateTime>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client_ftp.hpp"
#include "controle.hpp"
#include "listage.hpp"
#include "outils.hpp"
#include "suite/forms/form.hpp"
#include "transferts.hpp"

namespace ruvo {

constexpr const char* kTitre = "DIAG / UpDate ZivivirAre 10.1.A.25 (11-10-2023)";

// Where the tool lives and looks: the program folder, the user's desktop, the folder of
// the staff marker QUELMAR.INI (the Windows folder's stand-in), the system's user name
// and the screen size in twips.
struct Lieux {
    fs::path programme;
    fs::path bureau;
    fs::path windows;
    std::string utilisateur;
    int32_t ecran_largeur = 1920 * 15;
    int32_t ecran_hauteur = 1080 * 15;
};
// The running system's places: program folder, XDG desktop, SUITE_WINDOWS_DIR (else the
// program folder), USERNAME (else USER).
Lieux lieux_systeme();

class Ruvo : private Controle::Ecoute, private Transferts::Suites {
public:
    explicit Ruvo(Lieux lieux);
    ~Ruvo();
    Ruvo(const Ruvo&) = delete;
    Ruvo& operator=(const Ruvo&) = delete;

    suite::forms::Form& form() { return *form_; }
    const Lieux& lieux() const { return lieux_; }
    Controle& controle() { return controle_; }
    Transferts& transferts() { return transferts_; }
    Listage& listage() { return listage_; }

    // --- window procedures ---------------------------------------------------------------
    void ENAB(bool idle);
    void SABLIER_ON();
    void SABLIER_OFF();
    void SET_LBL(const std::string& titre, suite::forms::Label& lbl, int32_t taille,
                 bool mo_seulement);
    int32_t SIZE_SEL() override;
    void BRILLE(int16_t& index, suite::forms::ListBox& liste);
    void TOP_LEFT();
    void LOAD_DragIcon(suite::forms::Control& c);
    void BART_VALUE(float valeur);
    fs::path BUREAU() const { return lieux_.bureau; }
    void charger();  // the window's load
    void quitter();  // query unload and unload: the local files
    void clic_onglet();

    // --- FTP client ----------------------------------------------------------------------
    // False when the server refused one of the changes: the user was told, and nothing is
    // to be listed, fetched or sent until a change of folder succeeds.
    bool CWD(const std::string& dossier);
    void ASK_LIST();
    void ASK_STOR(const std::string& nom);
    void ASK_RETR(const Entree& fichier);
    void RUVO_OFF();
    void T_OFF();
    void T_ON();
    void ADD_DBG(bool recu, const std::string& texte) override;
    void clic_connect();
    void abandon();  // Esc
    void keep_alive();

    // --- diagnostic reports ---------------------------------------------------------------
    void envoyer_selection();
    void ZIP_MULTI_DIAG();
    void ZIP_ALL_EXE();
    void supprimer_rapport();
    void fichiers_deposes_LST_DW(const std::vector<std::string>& fichiers);
    void UN_ZIP_DIAG();

    // --- updates ------------------------------------------------------------------------------
    bool PROCESS_ON(const std::string& nom);
    void WRITE_JOURNAL();
    void UN_ZIP_UpDate();
    void telecharger();  // BT_DW
    // Delete key on a server list: asks, then deletes the selected file on the server.
    void supprimer_sur_serveur(const std::string& liste, int16_t& index);
    void envoi_journal();  // Timer2

    // --- staff mode --------------------------------------------------------------------------
    void Init_REP_UpDate_FTP();
    void MAJ_USER();
    // Drops of one list on another: the dragged control is the source.
    void depot_LST_BANK_FTP(suite::forms::Control& source);
    void depot_LST_USERS(suite::forms::Control& source);
    void fichiers_deposes_BANK_PC(const std::vector<std::string>& fichiers);
    suite::forms::Control* glisse() const { return glisse_; }

    // --- the window's state --------------------------------------------------------------------
    bool EXPERT = false;
    fs::path REP_APPLI, REP_BANQUE;
    int16_t ONGLET = 2;
    fs::path FICHIER_REGLAGES;
    std::string FICHIER_UTILISATEUR = "RUVO_USER.TXT";
    bool CONNECTE = false, DIAG_CHOISI = false;
    int16_t INDEX_DIAG = 0, INDEX_DW = 0, INDEX_DW2 = 0, INDEX_BANQUE = 0;
    bool ERREUR_ZIP = false;
    std::string ZIP_UPDATE;

    // --- the server, and what the ends of its transfers set off ---------------------------------
    Serveur serveur;
    std::string HOTE_FTP;
    std::string FICHIER_UP, FICHIER_DW, ZIP_BANQUE;
    bool RAFRAICHIR_APRES_ENVOI = false, LISTES_DEMARRAGE = false, CHOIX_CLIENT = false,
         INSTALLER_APRES_LISTE = false, MESSAGE_INSTALLATION = false,
         DEPLIER_DIAG_APRES_LISTE = false;

    // --- what the desktop gives; tests replace them ---------------------------------------------
    std::function<QDateTime()> maintenant = [] { return QDateTime::currentDateTime(); };
    std::function<bool(const std::string&)> processus_actif;  // default: the /proc lookup
    std::function<void(const fs::path&)> ouvrir_journal;      // default: the text viewer
    std::function<void(int ms)> pause = [](int) {};  // BART_VALUE's and ZIP_ALL_EXE's waits

    // Names of the archives for the given time.
    std::string nom_multi(const QDateTime& t) const;
    std::string nom_exe(const QDateTime& t) const;

private:
    // The controls, then their events.
    void construire();
    void construire_onglets();
    void brancher();
    void brancher_staff();
    void supprimer_de_la_banque();
    // The file chosen in a server list (its index noted), once the user said to delete it.
    std::optional<Entree> a_supprimer(const std::string& liste, int16_t& index);

    // What the control connection tells.
    void connectee() override;
    void erreur_controle() override;
    // The control connection ends: a transfer under way fails with the reason, else the
    // user is told it (as the server's or the system's words, or, `fermee_ici`, as the
    // tool's own reason for closing).
    void connexion_perdue(const std::string& raison, bool fermee_ici) override;
    void passif(const std::string& ligne) override;
    void reponse(int code, const std::string& ligne) override;
    void echec_connexion();

    // What the data transfers' steps set off.
    void montrer_reception() override;
    void montrer_envoi(double parti, double total) override;
    void donnees_finies() override;
    void liste_recue() override;  // the listing shown, then its follow-ups
    void fichier_recu() override;
    void fichier_vide() override;
    void envoi_fini() override;
    // Ends the running data command as failed: nothing saved, the user told. Returns
    // whether the user was told.
    bool echec_transfert(const std::string& raison, bool dire) override;
    // Stops the transfer under way as failed (ABOR first); a server that does not answer
    // the ABOR is disconnected.
    void couper_transfert(const std::string& raison) override;
    void liste_trop_longue() override;
    void remettre_au_repos(bool relie);

    // Where the server stands: the account's root, the customer folders under it.
    bool aller(const std::vector<std::string>& commandes, const std::string& dossier);
    void dossier_refuse(const std::string& dossier);
    bool dossier_sur();
    // Where the download goes.
    fs::path dossier_telechargement() const;
    bool lire_compte();
    bool installation_possible() const;
    void resultat_installation();
    void rafraichir_fichiers();
    fs::path dossier_rapports() const;
    std::string nom_selon(const QDateTime& t) const;
    bool touche(int16_t code, int16_t shift);
    void plier_expert();
    std::string texte_date_systeme(const QDateTime& t) const;

    Lieux lieux_;
    std::unique_ptr<suite::forms::Form> form_;
    GardeSockets garde_;
    Controle controle_;
    Listage listage_;
    Transferts transferts_;
    bool installer_ = false;          // this download is the customer's own update
    bool supprimer_journal_ = false;  // an update: the server's journal goes once it is here
    fs::path dossier_dw_;             // where this download is saved
    bool en_connexion_ = false;       // from the connect button to the end of the login
    fs::path fichier_compte_;
    std::string drag_icon_;
    suite::forms::Control* glisse_ = nullptr;
};

}  // namespace ruvo
