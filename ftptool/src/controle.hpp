// The control connection to the vendor's server (Winsock1): commands sent, the server's
// replies read line by line within their bounds, the waits for them, the login, and where
// the tool stands on the server. What the replies set off is its listener's.
#pragma once
#include <QAbstractSocket>
#include <QHostAddress>

#include <cstdint>
#include <string>
#include <vector>

#include "outils.hpp"

class QTcpSocket;

namespace ruvo {

class GardeSockets;

class Controle {
public:
    // What the connection tells the one who drives it.
    class Ecoute {
    public:
        // The trace of what goes and comes.
        virtual void ADD_DBG(bool recu, const std::string& texte) = 0;
        virtual void connectee() = 0;
        // The socket failed (a short wait that ends with nothing while connected is no failure).
        virtual void erreur_controle() = 0;
        // The connection cannot go on: `fermee_ici` when the tool closes it for that reason.
        virtual void connexion_perdue(const std::string& raison, bool fermee_ici) = 0;
        // A line that names a passive data port, whatever reply it is part of.
        virtual void passif(const std::string& ligne) = 0;
        // The last line of a reply, its code read.
        virtual void reponse(int code, const std::string& ligne) = 0;

    protected:
        ~Ecoute() = default;
    };
    // How a login ended: the server's words are in ligne() when it refused.
    enum class Session { Ouverte, Refusee, Perdue };

    Controle(GardeSockets& garde, Ecoute& ecoute);
    ~Controle();
    Controle(const Controle&) = delete;
    Controle& operator=(const Controle&) = delete;

    // A new connection to the host: what the last one left is forgotten. The attempt is
    // given the reply's delay.
    void ouvrir(const std::string& hote, uint16_t port);
    // The greeting, the account, the server's features, the transfer type and the root.
    Session ouvrir_session(const Serveur& compte);
    // Says "quit" to a connected server, and closes the connection.
    void fermer();
    // The socket's signals cut: nothing of this connection is told any more.
    void couper_signaux();
    bool ouverte() const;
    bool existe() const { return Winsock1 != nullptr; }
    QHostAddress pair() const;
    // The socket's reason for its end, as the user reads it; "" without a socket.
    std::string raison_socket() const;
    // What the server said before it went: its last refusal, kept in refus().
    void lire_derniers_mots();

    void SEND_FTP(const std::string& commande);
    // A command that names a listed file: the name goes in the bytes the server listed.
    void SEND_FTP(const std::string& verbe, const Entree& fichier);
    // A command as it is shown, and the bytes it goes in.
    void envoyer(const std::string& commande, const std::string& octets);
    // Waits for the reply to the last command: one already here counts, and a reply cut in
    // pieces counts once its last line has come. A server that says nothing in the delay, or
    // begins a reply and never ends it, is gone: the connection is lost.
    void WAIT_REPLY();
    // Reads what the server sent, line by line.
    void lire();
    void lire_si_arrive();
    // Waits at most `ms` for the server's bytes, inside another socket's handler too.
    void attendre_octets(int ms);
    // A command had no answer, or only the start of one: the connection ends, and the user
    // is told which.
    void serveur_muet(bool reponse_commencee = false);

    // The last complete reply: its code (0 when none came), its line, and a SIZE's count.
    int code() const { return code_reponse_; }
    const std::string& ligne() const { return ligne_reponse_; }
    int64_t taille_213() const { return taille_213_; }
    int64_t lignes_recues() const { return lignes_recues_; }
    // The server's last word when it was a refusal (4xx, 5xx) not yet told to the user.
    const std::string& refus() const { return refus_serveur_; }
    void oublier_refus() { refus_serveur_.clear(); }
    // Replies being waited for: no keep-alive meanwhile.
    bool attend() const { return attentes_ > 0; }

    // A command's text, names of this PC included: UTF-8 where the server said so or lists
    // its names so, else the suite's code page. A listed name goes in its own bytes.
    std::string vers_serveur(const std::string& utf8) const;
    std::string depuis_serveur(const std::string& octets) const;
    void noms_utf8_vus() { utf8_vu_ = true; }

    // Where the server stands: the account's root as PWD gave it, and the folder the tool
    // is in from there. False when the server refused one of the changes (ligne() says
    // why) or the connection went; nothing is to be listed, fetched or sent until a change
    // of folder succeeds.
    bool aller(const std::vector<std::string>& commandes, const std::string& dossier);
    const std::string& racine() const { return racine_; }
    const std::string& dossier() const { return dossier_; }
    bool dossier_ok() const { return dossier_ok_; }

    std::string REPONSE;  // reply text received since the last command was sent
    // Commands sent, in order, the password masked.
    std::vector<std::string> commandes;
    int64_t octets_controle = 0;  // bytes read since the connection was opened
    // How long a reply may take (login, commands, a transfer's end).
    int delai_reponse_ms = 30000;

private:
    void traiter_ligne(const std::string& ligne);

    GardeSockets& garde_;
    Ecoute& ecoute_;
    QTcpSocket* Winsock1 = nullptr;
    LecteurReponses lecteur_;
    int64_t lignes_recues_ = 0;
    // Lines received when the last command went (or the connection began): the reply to it
    // may be read before its wait starts.
    int64_t lignes_commande_ = 0;
    bool reponse_complete_ = false;
    int code_reponse_ = 0;
    std::string ligne_reponse_;
    int multiligne_ = 0;  // code of the multi-line reply being read, 0 outside one
    std::string refus_serveur_;
    int64_t taille_213_ = -1;  // the last SIZE answer
    int attentes_ = 0;
    bool utf8_ = false;     // the server said it takes and gives UTF-8 names
    bool utf8_vu_ = false;  // it listed UTF-8 names without saying so
    std::string racine_;
    std::string dossier_;
    bool dossier_ok_ = true;  // the last change of folder reached its folder
};

}  // namespace ruvo
