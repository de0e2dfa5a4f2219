// RUVO_'s window (form FTP): diagnostic reports sent to the vendor's FTP server, updates
// fetched from it and installed, and the staff's update bank and customer folders. All
// work runs on the window's thread, driven by socket events and the forms' events.
#pragma once
#include <QDateTime>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "outils.hpp"
#include "suite/forms/form.hpp"

class QFile;
class QTcpSocket;
class QTimer;

namespace ruvo {

constexpr const char* kTitre = "DIAG / UpDate ZivivirAre 10.1.A.25 (11-10-2023)";
constexpr const char* kTitreMessages = "RUVO_";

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

class Ruvo {
public:
    explicit Ruvo(Lieux lieux);
    ~Ruvo();
    Ruvo(const Ruvo&) = delete;
    Ruvo& operator=(const Ruvo&) = delete;

    suite::forms::Form& form() { return *form_; }
    const Lieux& lieux() const { return lieux_; }

    // --- window procedures ---------------------------------------------------------------
    void ENAB(bool idle);
    void SABLIER_ON();
    void SABLIER_OFF();
    void SET_LBL(const std::string& titre, suite::forms::Label& lbl, int32_t taille,
                 bool mo_seulement);
    int32_t SIZE_SEL();
    void BRILLE(int16_t& index, suite::forms::ListBox& liste);
    void TOP_LEFT();
    void LOAD_DragIcon(suite::forms::Control& c);
    void BART_VALUE(float valeur);
    fs::path BUREAU() const { return lieux_.bureau; }
    void charger();  // the window's load
    void quitter();  // query unload and unload: the local files
    void clic_onglet();

    // --- FTP client ----------------------------------------------------------------------
    void SEND_FTP(const std::string& commande);
    // A command that names a listed file: the name goes in the bytes the server listed.
    void SEND_FTP(const std::string& verbe, const Entree& fichier);
    void WAIT_REPLY();
    // False when the server refused one of the changes: the user was told, and nothing is
    // to be listed, fetched or sent until a change of folder succeeds.
    bool CWD(const std::string& dossier);
    void ASK_LIST();
    void ASK_STOR(const std::string& nom);
    void ASK_RETR(const Entree& fichier);
    // Opens the file to upload: it is sent from the disk as the server takes it.
    void LOAD_DATA(const fs::path& chemin);
    void RUVO_OFF();
    void T_OFF();
    void T_ON();
    void ADD_DBG(bool recu, const std::string& texte);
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
    // The file an item of a server list stands for; an item the tool did not list is taken
    // as a name of this PC's.
    Entree fichier_liste(const std::string& liste, int index) const;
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

    // --- the connection's state ----------------------------------------------------------------
    Serveur serveur;
    std::string HOTE_FTP, REPONSE, CMD_DATA;
    std::string BUF_DW;  // a listing's bytes; a download goes to its file as it comes
    int32_t RECU = 0;
    int32_t TAILLE = 0;
    std::string FICHIER_UP, FICHIER_DW, ZIP_BANQUE;
    ModeListe MODE_LISTE = ModeListe::Utilisateur;
    bool RAFRAICHIR_APRES_ENVOI = false, TRANSFERT_EN_COURS = false, LISTES_DEMARRAGE = false,
         CHOIX_CLIENT = false, INSTALLER_APRES_LISTE = false, MESSAGE_INSTALLATION = false,
         DEPLIER_DIAG_APRES_LISTE = false;

    // --- what the desktop gives; tests replace them ---------------------------------------------
    std::function<QDateTime()> maintenant = [] { return QDateTime::currentDateTime(); };
    std::function<bool(const std::string&)> processus_actif;  // default: the /proc lookup
    std::function<void(const fs::path&)> ouvrir_journal;      // default: the text viewer
    std::function<void(int ms)> pause = [](int) {};  // BART_VALUE's and ZIP_ALL_EXE's waits
    // How long a reply may take (login, commands, a transfer's end), and how long a
    // transfer may go without moving a byte before it counts as failed.
    int delai_reponse_ms = 30000;
    int delai_inactivite_ms = 30000;
    // A transfer that moves fewer than `plancher_octets_s` bytes a second over a whole
    // `delai_lenteur_ms` is stopped.
    int plancher_octets_s = 1000;
    int delai_lenteur_ms = 60000;
    // Commands sent on the control connection, in order, the password masked.
    std::vector<std::string> commandes;
    // Listings finished so far, and data transfers of any kind ended (tests wait on them).
    int listings_finis = 0;
    int transferts_finis = 0;
    int64_t octets_controle = 0;  // bytes read on the control connection since it was opened

    // Names of the archives for the given time.
    std::string nom_multi(const QDateTime& t) const;
    std::string nom_exe(const QDateTime& t) const;

private:
    void construire();
    void pomper();
    void lire_controle();
    void traiter_ligne(const std::string& ligne);
    void envoyer(const std::string& commande, const std::string& octets);
    // A data connection asked for, for the data command in CMD_DATA.
    void demander_passif();
    void passif(const std::string& ligne);
    QTcpSocket* nouveau_data(bool envoi);
    // The data connection could not be opened: the transfer fails with that reason.
    void data_impossible(QAbstractSocket::SocketError erreur, const std::string& texte);
    // A socket's handler, counted: a socket done with is deleted only once none runs (a
    // handler may show a message box, inside which its own socket's connection ends).
    template <class F>
    auto gere(F f);
    // Cuts the socket's signals, closes it, and hands it to enterrer(); the pointer is emptied.
    void retirer(QTcpSocket*& s);
    void enterrer(QTcpSocket* s);
    void purger_plus_tard();
    void data_connecte();
    void data_arrivee();
    void data_fermee();
    void envoi_connecte();
    void envoi_progres();
    void fin_de_liste();
    void connecte();
    void erreur_controle();
    // The control connection ends: a transfer under way fails with the reason, else the
    // user is told it (as the server's or the system's words, or, `fermee_ici`, as the
    // tool's own reason for closing).
    void perdre_connexion(const std::string& raison, bool fermee_ici = false);
    // Stops the transfer under way as failed (ABOR first); a server that does not answer
    // the ABOR is disconnected.
    void couper_transfert(const std::string& raison);
    void liste_trop_longue();
    void retirer_de_la_banque(const Entree& fichier);
    void echec_connexion();
    // A data command starts: nothing of the last one may end it.
    void debut_transfert(const std::string& nom, bool envoi);
    bool connexion_ouverte() const;
    // Waits, letting events run, for the data command's end reply: true for a 2xx.
    bool attendre_fin_data(int numero);
    void fin_envoi();
    // After the server's 226: the upload's temporary name becomes the real one.
    bool renommer_envoi();
    // Closes the data connections and sends ABOR, reading the server's answers to it;
    // false when a connected server said nothing to it.
    bool abor();
    void inactivite();
    void veille();  // a byte moved: the inactivity count starts again
    void arreter_veilles();
    // The slow-transfer rule, counted a few times a window: the bytes moved since the
    // newest count a window old.
    void controle_debit();
    int64_t octets_transferes() const;
    // A command had no answer, or only the start of one: the connection ends, and the user
    // is told which.
    void serveur_muet(bool reponse_commencee = false);
    // Where the download goes, and what its disk can take, a reserve left to the others.
    fs::path dossier_telechargement() const;
    int64_t place_utilisable(const fs::path& dossier) const;
    // False when the announced download cannot fit: it was refused, and the user told.
    bool place_suffisante();
    // Where the server stands: the account's root, the customer folders under it.
    bool aller(const std::vector<std::string>& commandes, const std::string& dossier);
    void dossier_refuse(const std::string& dossier, const std::string& reponse);
    bool dossier_sur();
    std::string vers_serveur(const std::string& utf8) const;
    std::string depuis_serveur(const std::string& octets) const;
    // Removes the temporary files that this user's uploads left on the server.
    void nettoyer_envois();
    bool lire_compte();
    bool installation_possible() const;
    // Ends the running data command as failed: nothing saved, the user told. Returns
    // whether the user was told.
    bool echec_transfert(const std::string& raison, bool dire = true);
    void fin_compte();
    void remettre_au_repos(bool relie);
    void resultat_installation();
    void rafraichir_fichiers();
    fs::path dossier_rapports() const;
    std::string nom_selon(const QDateTime& t) const;
    bool touche(int16_t code, int16_t shift);
    void plier_expert();
    std::string texte_date_systeme(const QDateTime& t) const;

    Lieux lieux_;
    std::unique_ptr<suite::forms::Form> form_;
    QTcpSocket* Winsock1 = nullptr;
    QTcpSocket* Winsock2 = nullptr;
    QTcpSocket* Winsock3 = nullptr;
    std::vector<QTcpSocket*> retires_;  // sockets done with, not yet deleted
    int gestions_ = 0;                  // socket handlers running, nested
    LecteurReponses lecteur_;           // the control connection's lines
    int64_t lignes_recues_ = 0;
    // Lines received when the last command went (or the connection began): the reply to it
    // may be read before its wait starts.
    int64_t lignes_commande_ = 0;
    bool reponse_complete_ = false;
    int code_reponse_ = 0;       // code of the last complete reply, 0 when none came
    std::string ligne_reponse_;  // and its line
    bool envoi_termine_ = false;
    // The running data command (listing, download, upload): its number, whether it was
    // sent and its end reply awaited, that reply, and what it moves.
    bool transfert_actif_ = false;
    int transfert_no_ = 0;
    bool commande_data_ = false;
    int fin_data_ = 0;
    std::string fin_texte_;
    std::string transfert_nom_;
    bool transfert_envoi_ = false;
    bool compte_ = false;
    bool taille_recue_ = false;
    int64_t taille_attendue_ = -1;            // bytes announced for the download, -1 unknown
    bool installer_ = false;                  // this download is the customer's own update
    fs::path dossier_dw_;                     // where this download is saved
    std::map<std::string, int64_t> tailles_;  // exact sizes of the last listing, by bytes
    // The files shown in the server lists, item by item: the folder's (LST_DW and LST_DW2)
    // and the bank's.
    std::vector<Entree> fichiers_listes_, banque_listee_;
    std::string cmd_data_octets_;  // CMD_DATA as it goes to the server
    // ABOR sent: its replies (426, 225, 226) end the transfer, not the connection.
    bool abandon_ = false, abandon_fini_ = false, abandon_repondu_ = false;
    // The upload's source, read as the server takes it, and the name it travels under.
    std::unique_ptr<QFile> source_up_;
    int64_t taille_up_ = 0, envoye_ = 0;
    std::string nom_temporaire_;
    // The download's file, in its target folder under a temporary name until it is whole.
    std::unique_ptr<FichierRecu> cible_dw_;
    int64_t recu_dw_ = 0;
    int64_t limite_dw_ = 0;           // bytes past which the download is stopped
    int64_t lignes_liste_ = 0;        // lines of the listing under way
    int multiligne_ = 0;              // code of the multi-line reply being read, 0 outside one
    bool supprimer_journal_ = false;  // an update: the server's journal goes once it is here
    QTimer* veille_ = nullptr;
    QTimer* lenteur_ = nullptr;
    std::deque<std::pair<int64_t, int64_t>> debits_;  // (ms, bytes moved) of the transfer
    int64_t dernier_affichage_ms_ = -1000;
    int attentes_ = 0;           // replies being waited for: no keep-alive meanwhile
    bool utf8_ = false;          // the server said it takes and gives UTF-8 names
    bool utf8_vu_ = false;       // it listed UTF-8 names without saying so
    std::string racine_;         // the account's root, as PWD gave it
    std::string dossier_;        // the folder the tool is in, from the root
    std::string envoi_note_;     // the upload under way, as noted in the user's files
    bool dossier_ok_ = true;     // the last change of folder reached its folder
    bool en_connexion_ = false;  // from the connect button to the end of the login
    // The server's last word when it was a refusal (4xx, 5xx) not yet told to the user.
    std::string refus_serveur_;
    bool pasv_attendu_ = false;  // a PASV went, its answer not yet here
    int64_t taille_213_ = -1;    // the last SIZE answer
    fs::path fichier_compte_;
    std::string drag_icon_;
    suite::forms::Control* glisse_ = nullptr;
};

}  // namespace ruvo
