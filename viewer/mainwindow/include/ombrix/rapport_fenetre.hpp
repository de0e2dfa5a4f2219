// The program's own sink for a read: what RapportHote sends to the host and the settings,
// and on top what the read means for the window `fenetre` (its 20 ms timer, its progress
// gauge, its waiting events, the keys' flag, the moves shown and the redraw, which it asks
// of the window) and for its renderer's state `rendu` (the held button, the user's stop
// request, the 3D view); the settings go to the window's `controles`. `titre` sets the window's title for a program named by a
// G-code level (none: the title stays).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "ombrix/rapport_hote.hpp"
#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

class RapportFenetre : public RapportHote {
public:
    using Titre = std::function<void(const Travail& job)>;
    RapportFenetre(ServicesFenetre& fenetre, controles::Source& controles, EtatRendu& rendu,
                   Titre titre = {})
        : RapportHote(controles), fenetre_(fenetre), rendu_(rendu), titre_(std::move(titre)) {}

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
    EtatRendu& rendu_;
    Titre titre_;
};

}  // namespace ombrix
