// The FTP client's commands and the server's replies on the control connection: sending,
// waiting, reading each line within its bounds, what each reply code sets off, the trace,
// and the changes of folder on the server.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <string>
#include <vector>

#include "client_ftp.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/textfile.hpp"

using namespace suite::forms;

namespace ruvo {

void Ruvo::SEND_FTP(const std::string& commande) { envoyer(commande, vers_serveur(commande)); }

void Ruvo::SEND_FTP(const std::string& verbe, const Entree& fichier) {
    envoyer(verbe + " " + fichier.nom, vers_serveur(verbe + " ") + fichier.brut);
}

void Ruvo::envoyer(const std::string& commande, const std::string& octets) {
    REPONSE.clear();
    refus_serveur_.clear();
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
    const bool mot_de_passe = commence_par(commande, "Pass ");
    const std::string visible = mot_de_passe ? "Pass ********" : commande;
    commandes.push_back(visible);
    lecteur_.commande();
    lignes_commande_ = lignes_recues_;
    if (Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState) {
        Winsock1->write(QByteArray::fromStdString(octets + "\r\n"));
        Winsock1->flush();
    }
    pomper();
    ADD_DBG(false, visible);
}

void Ruvo::WAIT_REPLY() {
    // Waits for the reply to the last command: one already here counts, and a reply cut
    // in pieces counts once its last line has come. A busy server may take as long as FTP
    // clients wait; the window keeps running meanwhile, and a lost connection ends the wait.
    ++attentes_;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (Winsock1 && Winsock1->bytesAvailable() > 0) lire_controle();
        if (reponse_complete_ || !connexion_ouverte() || t.elapsed() >= delai_reponse_ms) break;
        pomper();
        if (reponse_complete_) break;
        QThread::msleep(1);
    }
    --attentes_;
    // A server that said nothing to a command, or began a reply and never ended it, is gone:
    // each later command would wait as long again while the window says "Connecté" (after
    // an unended multi-line reply, every later reply would be taken for part of it).
    if (!reponse_complete_ && connexion_ouverte()) serveur_muet(lignes_recues_ != lignes_commande_);
}

void Ruvo::serveur_muet(bool reponse_commencee) {
    perdre_connexion(std::string(reponse_commencee ? "réponse du serveur inachevée en "
                                                   : "pas de réponse du serveur en ") +
                         std::to_string(std::max(1, delai_reponse_ms / 1000)) + " s",
                     true);
}

void Ruvo::lire_controle() {
    if (!Winsock1) return;
    QTcpSocket* s = Winsock1;
    // Replies that come while a handler below lets events run raise no new signal: they
    // are read here before returning. A line cut between two arrivals waits for its end (a
    // UTF-8 name may be cut in the middle of a character); each line is taken off before it
    // is handled, so a handler that lets events run never sees it twice.
    for (;;) {
        for (std::string brute; lecteur_.ligne(brute);) {
            ++lignes_recues_;
            const std::string ligne = depuis_serveur(brute);
            REPONSE += ligne + "\n";
            traiter_ligne(ligne);
            if (Winsock1 != s) return;  // disconnected meanwhile
        }
        // A line without end, or a reply without end, is no reply: the connection ends as
        // soon as it passes its bound rather than fill the memory (or the trace) waiting.
        if (lecteur_.exces() != LecteurReponses::Exces::Aucun) {
            const bool ligne = lecteur_.exces() == LecteurReponses::Exces::Ligne;
            lecteur_.vider();
            return perdre_connexion(
                ligne ? "réponse du serveur trop longue, plus de " +
                            std::to_string(LecteurReponses::kLigneMax / 1024) +
                            " Kio sans fin de ligne"
                      : "réponse du serveur trop longue, plus de " +
                            std::to_string(LecteurReponses::kReponseMaxOctets / 1024 / 1024) +
                            " Mio ou de " + std::to_string(LecteurReponses::kReponseMaxLignes) +
                            " lignes",
                true);
        }
        if (Winsock1 != s || s->bytesAvailable() <= 0) return;
        const QByteArray d = s->read(qint64(LecteurReponses::kLigneMax));
        octets_controle += d.size();
        lecteur_.ajouter(std::string_view(d.constData(), std::size_t(d.size())));
    }
}

void Ruvo::traiter_ligne(const std::string& ligne) {
    ADD_DBG(true, ligne);
    if (minuscules(ligne).find("passive mode") != std::string::npos) passif(ligne);
    const int code = code_reponse(ligne);
    const char apres = ligne.size() > 3 ? ligne[3] : ' ';
    if (multiligne_ != 0) {
        // Inside a multi-line reply only its last line, its code and a blank, counts.
        if (code != multiligne_ || apres != ' ') return;
        multiligne_ = 0;
    } else if (code != 0 && apres == '-') {
        multiligne_ = code;
        return;
    } else if (code == 0 || apres != ' ') {
        // A reply code is three digits: a line that begins like a reply but has none is
        // no server to go on with. Other text outside a reply (a line end inside a
        // greeting) is passed over, as before.
        if (!ligne.empty() && ligne[0] >= '0' && ligne[0] <= '9')
            return perdre_connexion("réponse illisible du serveur : " + trim(ligne), true);
        return;
    }
    if (code >= 100) {
        reponse_complete_ = true;
        code_reponse_ = code;
        ligne_reponse_ = trim(ligne);
        // A refusal is the server's reason for closing only while it is its last word.
        refus_serveur_ = code >= 400 ? ligne_reponse_ : std::string();
    }
    if (pasv_attendu_ && code >= 200) {
        // A data connection refused is told in the server's words as soon as it says them.
        pasv_attendu_ = false;
        if (code >= 400 && transfert_actif_ && !abandon_) {
            echec_transfert(trim(ligne));
            if (code > 452) return;
        }
    }
    if (abandon_ && (code == 426 || code == 225 || code == 226)) {
        // The server's answers to ABOR: the transfer is over, the connection stays.
        abandon_repondu_ = true;
        if (code != 426) abandon_fini_ = true;
        return;
    }
    if (commande_data_ && fin_data_ == 0 && code >= 200) {
        // The end reply of the data command: only a 2xx makes the transfer count.
        commande_data_ = false;
        fin_data_ = code;
        fin_texte_ = trim(ligne);
        if (code >= 300) {
            echec_transfert(fin_texte_);
            if (code < 400 || code > 452 || code == 426) return;
        } else if (transfert_envoi_ && envoi_termine_) {
            fin_envoi();
        }
    }
    if (code == 226) {
        if (RAFRAICHIR_APRES_ENVOI) ASK_LIST();
        RAFRAICHIR_APRES_ENVOI = false;
    } else if (code >= 400 && code <= 452) {
        // During the login its own checks tell the refusal. A server that closes the
        // connection (421) says why: told as the connection's end, unless a transfer's
        // failure told it already.
        if (en_connexion_) return;
        if (code == 421 && !refus_serveur_.empty())
            return perdre_connexion(raison_reseau(QAbstractSocket::RemoteHostClosedError, "") +
                                    " : " + refus_serveur_);
        suite::step([&] { form_->button("BT_CONNECT").user_click(); });
    } else if (code == 213) {
        // The size of the file asked for: its download must bring exactly that. A size
        // that is no count of bytes is unknown, not nothing.
        taille_213_ = taille_annoncee(trim(ligne));
        taille_recue_ = true;
    }
}

std::string Ruvo::vers_serveur(const std::string& utf8) const {
    // A command's text, names of this PC included: UTF-8 where the server said so or lists
    // its names so, else the suite's code page. A listed name goes in its own bytes.
    return utf8_ || utf8_vu_ ? utf8 : suite::utf8_to_cp1252(utf8);
}

std::string Ruvo::depuis_serveur(const std::string& octets) const { return texte_serveur(octets); }

void Ruvo::ADD_DBG(bool recu, const std::string& texte) {
    suite::step([&] {
        TextBox& dbg = form_->text("DBG");
        if (!dbg.visible()) return;
        std::string t = texte_trace(texte, recu, serveur.id_proprietaire);
        if (t.empty() || t.back() != '\n') t += "\r\n";
        // At the end, the caret with it: the cost of this line, however long the trace.
        dbg.append(t);
    });
}

bool Ruvo::aller(const std::vector<std::string>& commandes, const std::string& dossier) {
    dossier_ok_ = false;
    for (const std::string& c : commandes) {
        SEND_FTP(c);
        WAIT_REPLY();
        if (!connexion_ouverte()) return false;  // the connection's end was told
        if (!succes(code_reponse_)) {
            dossier_refuse(dossier, ligne_reponse_);
            return false;
        }
    }
    dossier_ok_ = true;
    dossier_ = dossier;
    return true;
}

void Ruvo::dossier_refuse(const std::string& dossier, const std::string& reponse) {
    dossier_ok_ = false;
    refus_serveur_.clear();  // told here, not again as the reason of a later close
    SABLIER_OFF();
    suite::host().message_box("Dossier " + dossier + " inaccessible sur le serveur (" +
                                  (reponse.empty() ? "pas de réponse du serveur" : reponse) +
                                  ") : rien n'y est lu ni envoyé.",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

bool Ruvo::CWD(const std::string& dossier) {
    // Back to the account's root by its own name: two CDUPs overshoot it from CLIENTS on
    // a server that does not jail the account. Without a PWD answer, the CDUPs.
    std::vector<std::string> commandes;
    if (racine_.empty()) {
        for (int k = 0; k < 2; ++k) {
            SEND_FTP("CDUP");
            WAIT_REPLY();
        }
    } else {
        commandes.push_back("CWD " + racine_);
    }
    commandes.push_back("CWD CLIENTS");
    commandes.push_back("CWD " + dossier);
    const bool ok = aller(commandes, "CLIENTS/" + dossier);
    MODE_LISTE = ModeListe::Utilisateur;
    return ok;
}

bool Ruvo::dossier_sur() {
    // After a refused change of folder the tool is not where its lists say: it goes back
    // to the customer's folder before it lists, fetches or sends anything.
    if (dossier_ok_) return true;
    return CWD(form_->label("NOM_USER").caption());
}

}  // namespace ruvo
