/*
 * Carries words from client processes to one listening server over a local socket. Serveur::Impl
 * owns the QLocalServer; each newConnection signal drains pending connections, and each socket
 * gets its own buffer that both its readyRead and its disconnected handlers share. lire splits
 * that buffer at line feeds, and livrer strips a trailing carriage return, cuts the word to
 * kMotMax bytes and passes it to recu. poke is the blocking client side and needs no event loop.
 * ecouter takes over a name only when no server answers on it.
 */
#include "suite/ddelink.hpp"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <cstdlib>
#include <vector>

namespace suite::ddelink {

std::string nom_lien(const std::string& application, const std::string& sujet) {
    std::string p;
    if (const char* e = std::getenv("SUITE_DDE_PREFIX")) p = e;
    return p + application + "-" + sujet;
}

struct Serveur::Impl {
    QLocalServer serveur;
    Serveur* proprietaire = nullptr;

    void nouvelle_connexion() {
        while (QLocalSocket* s = serveur.nextPendingConnection()) {
            // The buffer is shared by both lambdas, so bytes left after one read stay for the
            // next.
            auto tampon = std::make_shared<QByteArray>();
            QObject::connect(s, &QLocalSocket::readyRead, s,
                             [this, s, tampon] { lire(s, *tampon); });
            QObject::connect(s, &QLocalSocket::disconnected, s, [this, s, tampon] {
                lire(s, *tampon);
                // A last word without its line feed still counts.
                if (!tampon->isEmpty()) livrer(*tampon);
                tampon->clear();
                s->deleteLater();
            });
            // Reads at once any data that arrived before the handlers were connected.
            lire(s, *tampon);
        }
    }

    void lire(QLocalSocket* s, QByteArray& tampon) {
        tampon += s->readAll();
        std::vector<QByteArray> mots;
        // Example: "ab\ncd" delivers "ab" and keeps "cd" until its line feed or the disconnect.
        for (qsizetype i; (i = tampon.indexOf('\n')) >= 0;) {
            mots.push_back(tampon.left(i));
            tampon.remove(0, i + 1);
        }
        // A sender that never ends its word must not grow the buffer without limit.
        if (std::size_t(tampon.size()) > kMotMax) {
            mots.push_back(tampon.left(qsizetype(kMotMax)));
            tampon.clear();
        }
        for (QByteArray& m : mots) livrer(m);
    }

    void livrer(QByteArray m) {
        // Removes the carriage return of a CRLF line ending.
        if (m.endsWith('\r')) m.chop(1);
        if (std::size_t(m.size()) > kMotMax) m.truncate(qsizetype(kMotMax));
        if (proprietaire && proprietaire->recu) proprietaire->recu(m.toStdString());
    }
};

Serveur::Serveur() : impl_(std::make_unique<Impl>()) {
    impl_->proprietaire = this;
    // With the server as context, the connection ends when the server is destroyed.
    QObject::connect(&impl_->serveur, &QLocalServer::newConnection, &impl_->serveur,
                     [this] { impl_->nouvelle_connexion(); });
}

Serveur::~Serveur() { fermer(); }

bool Serveur::ecouter(const std::string& nom) {
    fermer();
    const QString n = QString::fromStdString(nom);
    if (impl_->serveur.listen(n)) return true;
    // A socket file left by a program that ended without closing: take the name over
    // only when nobody answers on it.
    QLocalSocket essai;
    essai.connectToServer(n);
    // A server that answers within 200 ms still owns the name.
    if (essai.waitForConnected(200)) return false;
    QLocalServer::removeServer(n);
    return impl_->serveur.listen(n);
}

void Serveur::fermer() {
    if (impl_->serveur.isListening()) impl_->serveur.close();
}

bool Serveur::actif() const { return impl_->serveur.isListening(); }

bool poke(const std::string& nom, const std::string& mot, int delai_ms) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(nom));
    if (!s.waitForConnected(delai_ms)) return false;
    // Cuts at the first carriage return or line feed, so "a\rb" is sent as "a\n".
    QByteArray donnees = QByteArray::fromStdString(mot.substr(0, mot.find_first_of("\r\n")));
    donnees.append('\n');
    if (s.write(donnees) != donnees.size()) return false;
    // A failed wait still counts as success when nothing is left to write.
    if (!s.waitForBytesWritten(delai_ms) && s.bytesToWrite() > 0) return false;
    s.disconnectFromServer();
    if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(delai_ms);
    return true;
}

}  // namespace suite::ddelink
