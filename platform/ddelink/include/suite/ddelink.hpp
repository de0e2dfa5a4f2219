// The command link of a program: other programs poke words into it, as they would poke
// a DDE item. A server listens on a local socket named after the application and the
// topic; each poked word is handed to the program's callback on its event loop. A
// client call pokes one word and returns once it has been sent.
//
// On the wire a poke is the word in UTF-8 followed by a line feed; one connection may
// carry several words. A word longer than kMotMax bytes is cut there; carriage returns
// and line feeds inside a word cannot be sent (they end it).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace suite::ddelink {

constexpr std::size_t kMotMax = 4096;

// "OMBRIX" and "DDE" give "OMBRIX-DDE"; the environment variable SUITE_DDE_PREFIX, when
// set, goes in front (tests and parallel sessions keep their links apart).
std::string nom_lien(const std::string& application, const std::string& sujet);

class Serveur {
public:
    Serveur();
    ~Serveur();
    Serveur(const Serveur&) = delete;
    Serveur& operator=(const Serveur&) = delete;

    // Starts listening (a stale socket file left by a crashed program is removed first);
    // false when the name is taken by a running server or cannot be used.
    bool ecouter(const std::string& nom);
    void fermer();
    bool actif() const;
    // Called for every word received, on the thread of the event loop.
    std::function<void(const std::string& mot)> recu;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Pokes one word into the link `nom`; false when no server answers within the time or
// the word could not be written. Needs no event loop of its own.
bool poke(const std::string& nom, const std::string& mot, int delai_ms = 2000);

}  // namespace suite::ddelink
