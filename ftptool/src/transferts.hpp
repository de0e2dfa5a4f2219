// The data transfers: a listing, a download or an upload at a time, each on a passive data
// connection of its own (Winsock2 for listings and downloads, Winsock3 for uploads), with
// the watches on its silence and its speed, the wait for its end reply, and its abort. A
// download goes to its file as it comes and is put in place only whole; an upload goes
// under a temporary name that becomes its own once the server has it whole. What follows a
// transfer's end, or its failure, is the window's.
#pragma once
#include <QAbstractSocket>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "outils.hpp"
#include "veille.hpp"

class QFile;
class QTcpSocket;

namespace ruvo {

class Controle;
class GardeSockets;
class Listage;

class Transferts {
public:
    // What the window does at a transfer's steps.
    class Suites {
    public:
        virtual void ADD_DBG(bool recu, const std::string& texte) = 0;
        // The size the chosen list item shows, which a download's progress is measured
        // against, and that progress.
        virtual int32_t SIZE_SEL() = 0;
        virtual void montrer_reception() = 0;
        virtual void montrer_envoi(double parti, double total) = 0;
        // The data connection closed and the server's end reply says the data are whole.
        virtual void donnees_finies() = 0;
        virtual void liste_recue() = 0;   // the listing's bytes are in BUF_DW
        virtual void fichier_recu() = 0;  // a download whole and in place
        virtual void fichier_vide() = 0;  // a download that brought nothing
        virtual void envoi_fini() = 0;    // an upload the server has whole, under its name
        // The running data command ends as failed; true when the user was told.
        virtual bool echec_transfert(const std::string& raison, bool dire) = 0;
        // The running transfer is stopped (ABOR) and told as failed.
        virtual void couper_transfert(const std::string& raison) = 0;
        virtual void liste_trop_longue() = 0;

    protected:
        ~Suites() = default;
    };
    // What a failed transfer moved.
    struct Bilan {
        std::string nom;  // "" for a listing
        bool envoi = false;
    };

    Transferts(Controle& controle, GardeSockets& garde, Suites& suites);
    ~Transferts();
    Transferts(const Transferts&) = delete;
    Transferts& operator=(const Transferts&) = delete;

    // A data command starts: nothing of the last one may end it.
    void debut_transfert(const std::string& nom, bool envoi);
    int numero() const { return transfert_no_; }
    bool actif() const { return transfert_actif_; }
    const std::string& nom() const { return transfert_nom_; }
    // The data command went and its end reply is awaited: no keep-alive meanwhile.
    bool commande_en_cours() const { return commande_data_; }
    // The transfer ends before any data connection was asked for.
    void sans_donnees() { compte_ = true; }

    void lister();
    // Asks the server the file's size, which the download must bring (the listing's where
    // it gives none; a ticket's archive must have one), then the file, saved in the folder
    // under `nom_local`. `numero` is the transfer's: ended meanwhile, nothing is asked.
    void recevoir(const Entree& fichier, const std::string& nom_local, const fs::path& dossier,
                  const Listage& listage, bool ticket, int numero);
    // Opens the file to upload: it is sent from the disk as the server takes it.
    void LOAD_DATA(const fs::path& chemin);
    bool a_envoyer() const { return source_up_ && taille_up_ > 0; }
    void envoyer(const std::string& nom);
    // Removes the temporary files that this user's uploads left on the server.
    void nettoyer_envois();

    // A line of the server's that names a passive port opens the data connection.
    void passif(const std::string& ligne);
    // The last line of a reply, as far as the data command goes: true when it ends there.
    bool reponse(int code, const std::string& ligne);
    // A PASV whose answer is not awaited any more (a new connection).
    void oublier_pasv() { pasv_attendu_ = false; }

    // Closes the data connections and sends ABOR, reading the server's answers to it;
    // false when a connected server said nothing to it.
    bool abor();
    // A failed transfer, in two steps around the control connection's close: it stops
    // (nothing of it may end it any more), then what it left goes (the data connections,
    // the partial download, the upload's temporary file on a server that still listens).
    void arreter();
    Bilan nettoyer();
    // Nothing under way.
    void repos();

    std::string CMD_DATA;  // the pending data command, "" when none
    std::string BUF_DW;    // a listing's bytes; a download goes to its file as it comes
    int32_t RECU = 0;      // bytes received by the running transfer
    int32_t TAILLE = 0;    // size of the current transfer (upload, or a bank archive)
    bool TRANSFERT_EN_COURS = false;
    int transferts_finis = 0;  // data transfers of any kind ended (tests wait on them)
    Veille& veille() { return veille_; }

private:
    void demander_passif();
    QTcpSocket* nouveau_data(bool envoi);
    void data_connecte();
    void data_arrivee();
    // Bytes of a download or a listing; false when the transfer was stopped.
    bool garder(const QByteArray& d);
    void data_fermee();
    void fin_reception();
    void envoi_connecte();
    void envoi_progres();
    void fin_envoi();
    // After the server's 226: the upload's temporary name becomes the real one.
    bool renommer_envoi();
    void supprimer_temporaire();
    // Waits, letting events run, for the data command's end reply: true for a 2xx.
    bool attendre_fin_data(int numero);
    void fin_compte();
    // False when the announced download cannot fit: it was refused, and the user told.
    bool place_suffisante();

    Controle& controle_;
    GardeSockets& garde_;
    Suites& suites_;
    QTcpSocket* Winsock2 = nullptr;
    QTcpSocket* Winsock3 = nullptr;
    std::string octets_data_;  // CMD_DATA as it goes to the server
    // The running data command: its number, whether it was sent and its end reply awaited,
    // that reply, and what it moves.
    bool transfert_actif_ = false;
    int transfert_no_ = 0;
    bool commande_data_ = false;
    int fin_data_ = 0;
    std::string fin_texte_;
    std::string transfert_nom_;
    bool transfert_envoi_ = false;
    bool compte_ = false;
    bool pasv_attendu_ = false;  // a PASV went, its answer not yet here
    // ABOR sent: its replies (426, 225, 226) end the transfer, not the connection.
    bool abandon_ = false, abandon_fini_ = false, abandon_repondu_ = false;
    // The download: its size announced (-1 unknown), where it goes, its file in the target
    // folder under a temporary name until it is whole, and the bytes past which it stops.
    int64_t taille_attendue_ = -1;
    fs::path dossier_dw_;
    std::string nom_dw_;
    std::unique_ptr<FichierRecu> cible_dw_;
    int64_t recu_dw_ = 0;
    int64_t limite_dw_ = 0;
    int64_t lignes_liste_ = 0;  // lines of the listing under way
    // The upload's source, read as the server takes it, and the name it travels under.
    std::unique_ptr<QFile> source_up_;
    int64_t taille_up_ = 0, envoye_ = 0;
    bool envoi_termine_ = false;
    std::string nom_temporaire_;
    std::string envoi_note_;  // the upload under way, as noted in the user's files
    Veille veille_;
    int64_t dernier_affichage_ms_ = -1000;
};

}  // namespace ruvo
