/*
 * Watches a running transfer with two Qt timers. A single-shot silence timer is rearmed by
 * activite() each time bytes move; if it fires, it stops the transfer. A repeating speed timer
 * samples the byte count into debits_ and stops the transfer when the rate over a whole window
 * falls under the floor. demarrer() must run when a transfer starts, to arm both timers and reset
 * the samples, and arreter() stops both.
 */
#include "veille.hpp"

#include <QTimer>

#include <algorithm>

#include "client_ftp.hpp"

namespace ruvo {

Veille::Veille(std::function<int64_t()> octets, std::function<bool()> actif,
               std::function<void(const std::string&)> couper)
    : octets_(std::move(octets)), actif_(std::move(actif)), couper_(std::move(couper)) {
    silence_ = new QTimer();
    silence_->setSingleShot(true);
    // The timer itself is the context object, so the lambda's connection goes when the destructor
    // deletes it.
    QObject::connect(silence_, &QTimer::timeout, silence_, [this] { silence(); });
    debit_ = new QTimer();
    QObject::connect(debit_, &QTimer::timeout, debit_, [this] { debit(); });
}

Veille::~Veille() {
    delete silence_;
    delete debit_;
}

void Veille::demarrer() {
    // Also a server that never opens the data connection, or never answers PASV.
    activite();
    debits_.clear();
    debits_.emplace_back(horloge_ms(), 0);
    // The speed is sampled twenty times a window, never more often than every 20 ms: 60000 ms
    // gives 3000 ms.
    debit_->start(std::max(20, delai_lenteur_ms / 20));
}

// A zero or negative delay becomes 1 ms.
void Veille::activite() { silence_->start(std::max(1, delai_inactivite_ms)); }

void Veille::arreter() {
    silence_->stop();
    debit_->stop();
}

void Veille::silence() {
    if (!actif_()) return;
    // 30000 ms reads "30 s"; anything under 1000 ms still reads "1 s".
    couper_("aucune donnée depuis " + std::to_string(std::max(1, delai_inactivite_ms / 1000)) +
            " s");
}

void Veille::debit() {
    if (!actif_()) return debit_->stop();
    const int64_t t = horloge_ms(), n = octets_();
    const int64_t fenetre = std::max(1, delai_lenteur_ms);
    debits_.emplace_back(t, n);
    // The newest count at least a window old is the one compared with.
    while (debits_.size() > 1 && debits_[1].first <= t - fenetre) debits_.pop_front();
    const auto [t0, n0] = debits_.front();
    // No verdict until some sample is a full window old, so the transfer's first window is never
    // judged.
    if (t0 > t - fenetre) return;
    // Compared in integers as bytes×1000 against floor×ms: over 60000 ms at 1000 octets/s, 60000
    // bytes are needed.
    if ((n - n0) * 1000 >= int64_t(plancher_octets_s) * (t - t0)) return;
    // 1000 reads "1 Ko/s", 1500 reads "1500 octets/s".
    const std::string plancher = plancher_octets_s % 1000 == 0
                                     ? std::to_string(plancher_octets_s / 1000) + " Ko/s"
                                     : std::to_string(plancher_octets_s) + " octets/s";
    couper_("débit sous " + plancher + " depuis " + std::to_string(fenetre / 1000) + " s");
}

}  // namespace ruvo
