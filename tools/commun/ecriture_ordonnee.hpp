// Text made from pieces of work by several threads and written out in the order the
// pieces were given: the tools' one way to write on several threads.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace outils {

// Threads this process may run at once: the CPUs of its affinity (1 when it cannot be
// told).
unsigned processeurs_permis();

// Threads for writing: one a CPU the process may use, up to a few (beyond, writing the
// output itself is what they wait for).
inline unsigned fils_ecriture() {
    const unsigned n = processeurs_permis();
    return n < 8 ? n : 8;
}

// The caller fills a piece's input (entree(), then confier()); a piece is made into text
// by `fabrique(input, room)`, which writes at most `capacite` bytes at `room` and returns
// how many, on whichever thread is free; the texts go to `sortie` one at a time in the
// order the pieces were given. With one thread in all, each piece is made and written at
// once by the caller, and no thread is started.
template <class Entree>
class EcritureOrdonnee {
public:
    using Fabrique = std::function<std::size_t(const Entree&, char*)>;
    using Sortie = std::function<bool(const char*, std::size_t)>;  // false: output failed

    // Up to `fils` threads in all, the caller's included; the others start as pieces wait.
    EcritureOrdonnee(unsigned fils, std::size_t capacite, Fabrique fabrique, Sortie sortie)
        : fabrique_(std::move(fabrique)),
          sortie_(std::move(sortie)),
          aides_max_(fils < 1 ? 0 : fils - 1),
          capacite_(capacite),
          pieces_(2 * std::size_t(aides_max_ + 1) + 1) {}
    EcritureOrdonnee(const EcritureOrdonnee&) = delete;
    EcritureOrdonnee& operator=(const EcritureOrdonnee&) = delete;
    ~EcritureOrdonnee() { finir(); }

    // The next piece's input: the caller's until confier(), holding what it held when
    // that piece's place was last used. Waits (making pieces meanwhile) while every
    // place is taken.
    Entree& entree() {
        std::unique_lock l(m_);
        while (donnes_ - sortis_ == pieces_.size()) {
            if (!faire_un(l)) cv_.wait(l);
        }
        return pieces_[donnes_ % pieces_.size()].entree;
    }

    // Hands over the piece whose input entree() gave.
    void confier() {
        std::unique_lock l(m_);
        pieces_[donnes_ % pieces_.size()].etat = Etat::AFaire;
        ++donnes_;
        // One more thread a piece from the second on, while it may: a text of one piece
        // starts none.
        if (donnes_ > 1 && aides_.size() < aides_max_ && !refus_) {
            try {
                aides_.emplace_back([this] { aider(); });
            } catch (const std::system_error&) {
                refus_ = true;  // fewer threads: the others, the caller's included, share the work
            }
        }
        if (aides_.empty())
            faire_un(l);
        else
            cv_.notify_all();
    }

    // Waits until every piece is written (making pieces meanwhile); false if the output
    // failed (nothing more is written after a failure).
    bool finir() {
        {
            std::unique_lock l(m_);
            while (sortis_ < donnes_) {
                if (!faire_un(l)) cv_.wait(l);
            }
            arret_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : aides_) t.join();
        aides_.clear();
        return !echec_;
    }

    // Threads started besides the caller's (they end with finir()).
    std::size_t aides() const { return aides_.size(); }

private:
    enum class Etat : uint8_t { Libre, AFaire, Faite };
    struct Piece {
        Entree entree{};
        std::unique_ptr<char[]> texte;  // given its room when first made
        std::size_t taille = 0;
        Etat etat = Etat::Libre;
    };

    // Makes the oldest piece not yet taken, if there is one, then writes out what is
    // ready in order; false if there was none. `l` holds the lock, released meanwhile.
    bool faire_un(std::unique_lock<std::mutex>& l) {
        if (pris_ == donnes_) return false;
        Piece& p = pieces_[pris_++ % pieces_.size()];
        l.unlock();
        // The piece is this thread's until it is marked made.
        if (!p.texte) p.texte.reset(new char[capacite_]);
        const std::size_t n = fabrique_(p.entree, p.texte.get());
        l.lock();
        p.taille = n;
        p.etat = Etat::Faite;
        sortir(l);
        return true;
    }

    // Writes out the oldest pieces while they are made; one thread at a time does so.
    void sortir(std::unique_lock<std::mutex>& l) {
        if (ecrivain_) return;
        ecrivain_ = true;
        while (sortis_ < donnes_ && pieces_[sortis_ % pieces_.size()].etat == Etat::Faite) {
            Piece& p = pieces_[sortis_ % pieces_.size()];
            const bool ecrire = !echec_;
            l.unlock();
            const bool ok = !ecrire || sortie_(p.texte.get(), p.taille);
            l.lock();
            if (!ok) echec_ = true;
            p.etat = Etat::Libre;
            ++sortis_;
            cv_.notify_all();
        }
        ecrivain_ = false;
    }

    void aider() {
        std::unique_lock l(m_);
        for (;;) {
            if (faire_un(l)) continue;
            if (arret_) return;
            cv_.wait(l);
        }
    }

    const Fabrique fabrique_;
    const Sortie sortie_;
    const unsigned aides_max_;
    const std::size_t capacite_;
    std::vector<Piece> pieces_;  // a ring: piece k at k % size
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t donnes_ = 0;  // pieces handed over
    uint64_t pris_ = 0;    // pieces taken to be made
    uint64_t sortis_ = 0;  // pieces written out (or dropped after a failure)
    bool ecrivain_ = false, echec_ = false, arret_ = false, refus_ = false;
    std::vector<std::thread> aides_;
};

}  // namespace outils
