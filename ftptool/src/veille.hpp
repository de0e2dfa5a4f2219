// The watches on a running transfer: its silence (not a byte moved for a while) and its speed
// (a floor over a whole window, as download tools stop a server that drips its bytes). Either
// stops the transfer, with its reason.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

class QTimer;

namespace ruvo {

class Veille {
public:
    // `octets`: the bytes the transfer moved so far; `actif`: whether one runs; `couper`:
    // stops it, with the reason.
    Veille(std::function<int64_t()> octets, std::function<bool()> actif,
           std::function<void(const std::string&)> couper);
    ~Veille();
    Veille(const Veille&) = delete;
    Veille& operator=(const Veille&) = delete;

    void demarrer();  // a transfer starts: both watches on
    void activite();  // a byte moved: the silence counts from now
    void arreter();

    // A transfer that goes `delai_inactivite_ms` without moving a byte counts as failed, and
    // one that moves fewer than `plancher_octets_s` bytes a second over a whole
    // `delai_lenteur_ms` is stopped.
    int delai_inactivite_ms = 30000;
    int plancher_octets_s = 1000;
    int delai_lenteur_ms = 60000;

private:
    void silence();
    // The speed, counted a few times a window: the bytes moved since the newest count a
    // window old.
    void debit();

    std::function<int64_t()> octets_;
    std::function<bool()> actif_;
    std::function<void(const std::string&)> couper_;
    QTimer* silence_ = nullptr;
    QTimer* debit_ = nullptr;
    std::deque<std::pair<int64_t, int64_t>> debits_;  // (ms, bytes moved) of the transfer
};

}  // namespace ruvo
