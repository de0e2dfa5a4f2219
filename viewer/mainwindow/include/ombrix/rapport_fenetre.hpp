// The program's own sink for a read: what RapportHote sends to the host and the settings,
// and the window's own state on top: its 20 ms timer, its progress gauge, its waiting
// events and the held button and key, the user's stop request, the moves shown, the 3D
// view and the redraw, of `fenetre`. `titre` sets the window's title for a program named
// by a G-code level (none: the title stays).
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/rapport_hote.hpp"
#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

class RapportFenetre : public RapportHote {
public:
    using Titre = void(const Travail& job);
    explicit RapportFenetre(ServicesFenetre& fenetre, Titre* titre = nullptr)
        : fenetre_(fenetre), titre_(titre) {}

    void minuterie(bool active) override;
    void evenements() override;
    void lecture_longue() override;
    void clavier_libre() override;
    void progression(int32_t fait, int32_t total) override;
    void fin_progression() override;
    bool arret_demande() override;
    void oublier_arret() override;
    void programme_nomme(const Travail& job) override;
    void redessiner() override;
    void programme_lu(const Travail& job, bool listes) override;

private:
    ServicesFenetre& fenetre_;
    Titre* titre_;
};

}  // namespace ombrix
