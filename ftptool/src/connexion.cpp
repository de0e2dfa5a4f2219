// The window's side of the control connection: the connect button, the login and the
// listings that follow it, the keep-alive, the server's replies that reach the window, the
// changes of folder, and the connection's end, told once with its reason.
#include <QAbstractSocket>

#include <string>
#include <vector>

#include "ruvo.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

namespace ruvo {

void Ruvo::clic_connect() {
    ZIP_BANQUE.clear();
    INSTALLER_APRES_LISTE = false;
    HOTE_FTP = serveur.hote;
    if (form_->button("BT_CONNECT").caption() != "Connection") {
        RUVO_OFF();
        return;
    }
    // Without a readable account nothing is contacted: the window says why.
    if (!lire_compte()) return;
    HOTE_FTP = serveur.hote;
    transferts_.oublier_pasv();
    en_connexion_ = true;
    suite::step([&] { form_->text("DBG").set_text(""); });
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Déconnection"); });
    controle_.ouvrir(HOTE_FTP, serveur.port);
    ADD_DBG(false, "connect : " + HOTE_FTP);
}

void Ruvo::connectee() {
    SABLIER_ON();
    switch (controle_.ouvrir_session(serveur)) {
        case Controle::Session::Perdue: return SABLIER_OFF();  // the connection's end was told
        case Controle::Session::Refusee: return echec_connexion();
        case Controle::Session::Ouverte: break;
    }
    transferts_.nettoyer_envois();
    if (!controle_.existe()) return SABLIER_OFF();
    en_connexion_ = false;
    bool ok = false;
    if (EXPERT) {
        suite::step([&] { form_->list("LST_USERS").clear(); });
        listage_.MODE_LISTE = ModeListe::Clients;
        ok = aller({"CWD CLIENTS"}, "CLIENTS");
        // Nothing to list: the customer folders' clicks are not held back for ever.
        if (!ok) LISTES_DEMARRAGE = false;
    } else {
        const std::string nom = form_->label("NOM_USER").caption();
        ok = aller({"CWD CLIENTS", "CWD " + nom}, "CLIENTS/" + nom);
        listage_.MODE_LISTE = ModeListe::Utilisateur;
    }
    if (!controle_.existe()) return SABLIER_OFF();
    if (ok) ASK_LIST();
    ENAB(true);
}

void Ruvo::echec_connexion() {
    const std::string raison =
        controle_.ligne().empty() ? std::string("pas de réponse du serveur") : controle_.ligne();
    en_connexion_ = false;
    // Told here once: the server's closing the connection after its refusal is not.
    controle_.couper_signaux();
    RUVO_OFF();
    SABLIER_OFF();
    suite::host().message_box("Connexion impossible (" + raison + ").", suite::MsgButtons::Ok,
                              kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::erreur_controle() {
    // A server that says why it closes (421 too many users, 500 OOPS) is quoted in its own
    // words; the socket's text only tells that the connection went.
    std::string raison = controle_.raison_socket();
    controle_.lire_derniers_mots();
    // After the login, its words follow what happened to the connection.
    const std::string& refus = controle_.refus();
    if (!refus.empty()) raison = en_connexion_ || raison.empty() ? refus : raison + " : " + refus;
    connexion_perdue(raison, false);
}

void Ruvo::connexion_perdue(const std::string& raison, bool fermee_ici) {
    // A transfer cut with the connection is told once, as that transfer's failure (which
    // may be found while RUVO_OFF lets events run); the socket's later signals go.
    const bool transfert = transferts_.actif() && !transferts_.nom().empty();
    const bool connexion = en_connexion_;
    en_connexion_ = false;
    controle_.couper_signaux();
    // A listing under way ends with the connection, whose end is what the user is told:
    // ended first, as closing lets events run, the data connection's end among them.
    if (transferts_.actif() && !transfert) echec_transfert("", false);
    RUVO_OFF();
    SABLIER_OFF();
    if (transfert) {
        if (transferts_.actif())
            echec_transfert(fermee_ici ? raison + " ; connexion fermée" : raison, true);
        return;
    }
    suite::host().message_box(connexion    ? "Connexion impossible (" + raison + ")."
                              : fermee_ici ? "Connexion fermée (" + raison + ")."
                                           : raison,
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::RUVO_OFF() {
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Connection"); });
    controle_.fermer();
    ENAB(false);
}

void Ruvo::T_OFF() {
    suite::step([&] { form_->timer("Timer1").set_enabled(true); });
}

void Ruvo::T_ON() {
    suite::step([&] {
        form_->timer("Timer1").set_enabled(false);
        form_->timer("Timer1").set_enabled(true);
    });
}

void Ruvo::keep_alive() {
    // Not while a command waits for its reply: a NOOP's reply would take its place.
    if (CONNECTE && !transferts_.commande_en_cours() && !controle_.attend())
        controle_.SEND_FTP("NOOP");
}

void Ruvo::ADD_DBG(bool recu, const std::string& texte) {
    suite::step([&] {
        suite::forms::TextBox& dbg = form_->text("DBG");
        if (!dbg.visible()) return;
        std::string t = texte_trace(texte, recu, serveur.id_proprietaire);
        if (t.empty() || t.back() != '\n') t += "\r\n";
        // At the end, the caret with it: the cost of this line, however long the trace.
        dbg.append(t);
    });
}

void Ruvo::passif(const std::string& ligne) { transferts_.passif(ligne); }

void Ruvo::reponse(int code, const std::string& ligne) {
    if (transferts_.reponse(code, ligne)) return;
    if (code == 226) {
        if (RAFRAICHIR_APRES_ENVOI) ASK_LIST();
        RAFRAICHIR_APRES_ENVOI = false;
    } else if (code >= 400 && code <= 452) {
        // During the login its own checks tell the refusal. A server that closes the
        // connection (421) says why: told as the connection's end, unless a transfer's
        // failure told it already.
        if (en_connexion_) return;
        if (code == 421 && !controle_.refus().empty())
            return connexion_perdue(raison_reseau(QAbstractSocket::RemoteHostClosedError, "") +
                                        " : " + controle_.refus(),
                                    false);
        suite::step([&] { form_->button("BT_CONNECT").user_click(); });
    }
}

bool Ruvo::aller(const std::vector<std::string>& commandes, const std::string& dossier) {
    if (controle_.aller(commandes, dossier)) return true;
    // Refused, unless the connection went, whose end was told.
    if (controle_.ouverte()) dossier_refuse(dossier);
    return false;
}

void Ruvo::dossier_refuse(const std::string& dossier) {
    controle_.oublier_refus();  // told here, not again as the reason of a later close
    SABLIER_OFF();
    const std::string& reponse = controle_.ligne();
    suite::host().message_box("Dossier " + dossier + " inaccessible sur le serveur (" +
                                  (reponse.empty() ? "pas de réponse du serveur" : reponse) +
                                  ") : rien n'y est lu ni envoyé.",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

bool Ruvo::CWD(const std::string& dossier) {
    // Back to the account's root by its own name: two CDUPs overshoot it from CLIENTS on
    // a server that does not jail the account. Without a PWD answer, the CDUPs.
    std::vector<std::string> commandes;
    if (controle_.racine().empty()) {
        for (int k = 0; k < 2; ++k) {
            controle_.SEND_FTP("CDUP");
            controle_.WAIT_REPLY();
        }
    } else {
        commandes.push_back("CWD " + controle_.racine());
    }
    commandes.push_back("CWD CLIENTS");
    commandes.push_back("CWD " + dossier);
    const bool ok = aller(commandes, "CLIENTS/" + dossier);
    listage_.MODE_LISTE = ModeListe::Utilisateur;
    return ok;
}

bool Ruvo::dossier_sur() {
    // After a refused change of folder the tool is not where its lists say: it goes back
    // to the customer's folder before it lists, fetches or sends anything.
    if (controle_.dossier_ok()) return true;
    return CWD(form_->label("NOM_USER").caption());
}

}  // namespace ruvo
