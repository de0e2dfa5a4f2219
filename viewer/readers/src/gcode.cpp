// The G-code converter: the conversion and its reading levels. The lines are interpreted by
// gcode_interprete, their records written by gcode_mouvements; where the levels take their lines
// is gcode_source; what the work may cost is gcode_budget.
#include "ombrix/gcode.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "gcode_conversion.hpp"
#include "gcode_source.hpp"
#include "ombrix/gcode_budget.hpp"
#include "ombrix/gcode_services.hpp"
#include "ombrix/helpers.hpp"
#include "suite/etapes.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"

namespace ombrix {

namespace detail {

void signaler(ConversionIso& cv, const std::string& texte) {
    if (cv.erreur_signalee) return;
    cv.erreur_signalee = true;
    cv.rapport->message(texte);
}

int numero_erreur(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const suite::OverflowError&) {
        return kErreurDebordement;
    } catch (...) {
        return kErreurAutre;
    }
}

namespace {

// The conversion has spent the work its file buys, more than any real program of its size
// needs: it stops there, says which limit that is, and names the line whose work ran out.
void trop_long(ConversionIso& cv, int64_t ligne) {
    abandonner(cv, "Programme ISO arrêté ligne " + std::to_string(ligne) +
                       " : limite de calcul atteinte (répétitions ou appels de "
                       "sous-programmes sans fin ?) :\n" +
                       cv.fichier);
}

// ---- Reading level -----------------------------------------------------------------

void etendues_du_brut(Travail& job, const ConversionIso& cv) {
    const double mx = cv.max_x, my = cv.max_y;
    const double m = mx > my ? mx : my;
    double marge = m > 100 ? std::nearbyint(0.1 * m) : 10;
    marge = std::nearbyint(marge + job.DIAM_OUTIL);
    if (!std::isfinite(marge)) return;
    job.ETENDUE_X = float(mx + marge);
    job.ETENDUE_Y = float(my + marge);
}

// A level's start: its state, what the main level resets once per program, the caption.
[[gnu::always_inline]] inline void commencer_niveau(ConversionIso& cv, Travail& job, Niveau& n) {
    if (n.principal) {
        // Reset once per program: subprogram levels share the tool table, DEC_Z and
        // the extents bookkeeping with their caller.
        job.NB_OUTILS = 0;
        job.LETTRE_OUTIL.clear();
        job.DEC_Z = 0;
        cv.suivi_x = job.DEC_X;
        cv.suivi_y = job.DEC_Y;
        cv.max_x = cv.max_y = 0;
        cv.z_note = false;
        cv.profondeur = 0;
        cv.abandon = false;
    }
    job.MODE_ISO = -1;
    cv.ISO_LINEAIRE = -1;
    cv.rapport->clavier_libre();
    // A subprogram's pass names the program its caller named: the caption is not made again
    // for each of a repeat's passes.
    if (n.principal || job.NOM_PROGRAMME != cv.fichier) {
        job.NOM_PROGRAMME = cv.fichier;
        cv.rapport->programme_nomme(job);
    }
}

// The file is opened once by the main level, which keeps it open for the conversion (what it
// returns), and the work the conversion may do is bought by its bytes; subprogram levels read
// it again, from `contenu`.
[[gnu::always_inline]] inline std::shared_ptr<const FichierIso> ouvrir_fichier(
    ConversionIso& cv, Niveau& n, const FichierIso*& contenu) {
    contenu = cv.contenu.get();
    if (!n.principal && contenu) return nullptr;
    std::shared_ptr<const FichierIso> ouvert = FichierIso::ouvrir(suite::from_windows(cv.fichier));
    contenu = ouvert.get();
    cv.index.reset();
    cv.passes.clear();
    cv.reserve.reset();
    cv.vaines.reset();
    cv.derniere.reset();
    if (contenu) {
        cv.contenu = ouvert;
        cv.budget_fichier = BudgetIso::pour_fichier(contenu->taille());
    } else {
        n.erreur = kErreurFichier;
    }
    return ouvert;
}

// Where a subprogram pass starts reading: at its first line in range, with the program and
// block numbers noted before it, among the lines that passes from there keep (the conversion
// owns them while its levels run).
[[gnu::always_inline]] inline LignesGardees* depart_de_passe(ConversionIso& cv, Niveau& n,
                                                             const FichierIso* contenu,
                                                             int32_t programme, int32_t debut,
                                                             int32_t fin) {
    const auto cle = std::tuple(programme, debut, fin);
    if (!cv.derniere || cv.derniere->cle != cle) {
        if (!cv.index) cv.index = std::make_shared<IndexEtiquettes>(*cv.budget, contenu);
        const auto d = cv.index->depart(programme, debut, fin);
        if (!cv.reserve) cv.reserve = std::make_shared<ReserveLignes>();
        auto& g = cv.passes[d.octet];
        if (!g) g = std::make_shared<LignesGardees>(*cv.budget, contenu, d.octet, cv.reserve);
        cv.derniere = ConversionIso::DernierePasse{cle, d, g};
    }
    const auto& d = cv.derniere->depart;
    n.numero_ligne = d.ligne;
    n.programme = d.programme;
    n.bloc = d.bloc;
    return cv.derniere->gardees.get();
}

// The work of a prepared line that holds something, read here or with its reading kept: the
// start of the line, its program and block numbers, then, when it belongs to what the level
// runs, its interpretation.
template <class Ligne>
[[gnu::always_inline]] inline void traiter_ligne(Travail& job, Niveau& n, const Ligne& c,
                                                 bool principal, int32_t programme, int32_t debut,
                                                 int32_t fin) {
    etape(n, [&] { debut_de_ligne(job, n, c); });
    if (c.a_programme())
        etape(n, [&] {
            // A new program has no block yet: the caller's last N (often on the G77 line
            // itself) must not decide the called program's range.
            n.bloc = 0;
            n.programme = entier(c.programme());
        });
    if (c.a_bloc()) etape(n, [&] { n.bloc = entier(c.bloc()); });

    const bool dans_plage = principal || (n.programme == programme &&
                                          (debut == 0 || (n.bloc >= debut && n.bloc <= fin)));
    const char premier = c.texte()[0];
    if (dans_plage && premier != '(' && premier != '*' && premier != '\'') interpreter(job, n, c);
}

// The level's end: the conversion's state let go with its last level, a failure said once
// (the rest of the program is not read, in this level nor in those that called it: a repeat
// would fail on the same line again at every pass), the stock extents.
[[gnu::always_inline]] inline void finir_niveau(ConversionIso& cv, Travail& job, Niveau& n) {
    --cv.profondeur;
    if (cv.profondeur == 0) {
        cv.contenu.reset();
        cv.index.reset();
        cv.passes.clear();
        cv.reserve.reset();
        cv.vaines.reset();
        cv.derniere.reset();
    }
    if (n.erreur != 0) {
        cv.interrompue = true;
        cv.abandon = true;
        std::string cause = n.erreur == kErreurDebordement ? "nombre trop grand"
                            : n.erreur == kErreurFichier   ? "fichier illisible"
                                                           : "erreur";
        std::string ou =
            n.numero_ligne > 0 ? " ligne " + std::to_string(n.numero_ligne) : std::string();
        signaler(cv, "Programme ISO lu en partie (" + cause + ")" + ou + " :\n" + cv.fichier +
                         (n.texte_erreur.empty() ? std::string() : "\n" + n.texte_erreur));
    }
    etendues_du_brut(job, cv);
}

}  // namespace

void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    Niveau n;
    n.conv = &cv;
    n.principal = principal;
    n.x = &x, n.y = &y, n.z = &z;
    n.debut = &debut, n.fin = &fin;
    commencer_niveau(cv, job, n);
    // The caller's line, the call this pass runs for. When the budget runs out in a pass, that
    // call is named: what runs without end is a repeat or a call, and a pass's own lines (its
    // program's "%" line among them) are only where it happened to run out.
    const int64_t appel = cv.ligne;
    const FichierIso* contenu = nullptr;
    const std::shared_ptr<const FichierIso> ouvert = ouvrir_fichier(cv, n, contenu);
    const double taille = contenu ? double(contenu->taille()) : 0;
    LignesGardees* const gardees = !principal && contenu && !ouvert
                                       ? depart_de_passe(cv, n, contenu, programme, debut, fin)
                                       : nullptr;

    ++cv.profondeur;
    BudgetIso& budget = *cv.budget;
    std::string preparee;  // a line prepared here, its memory used again
    SourceLignes lignes =
        gardees ? SourceLignes(contenu, gardees)
                : SourceLignes(contenu, 0, principal ? Lignes::kMorceau : Lignes::kPetitMorceau);
    RapportLecture& rapport = *cv.rapport;
    auto borne = [](double v) { return int32_t(std::clamp(v, 0.0, 2147483647.0)); };
    int64_t vides = 64;  // empty lines to read before events are let through
    // Kept comments, blank lines and bare block numbers run nothing: a run of them is gone over
    // at once as the line after it is taken up, its last block number noted. It costs nothing:
    // a kept line is charged for going over the run before it.
    SourceLignes::Vides vues;
    const auto passer = [&](const SourceLignes::Vides& v) {
        if (v.note_bloc) n.bloc = v.bloc;
        n.numero_ligne += v.lignes;
        if (jauge) n.octets += double(v.octets);
        if ((vides -= v.lignes) <= 0) {
            rapport.evenements();
            vides = 64;
        }
        etape(n, [&] { retour_coordonnees_programme(job, n); });
    };
    // The budget is looked at as a level starts and after each line's work: nothing else is
    // charged while a level runs.
    if (!cv.abandon && budget.epuise()) [[unlikely]]
        trop_long(cv, principal ? cv.ligne : appel);
    while (n.erreur == 0 && !rapport.arret_demande() && !cv.abandon && lignes.reste() &&
           (principal || !n.fin_sous_programme)) {
        SourceLignes::Ligne lue;
        const bool une = lignes.suivante(fin != 0, lue, vues);
        if (vues.lignes > 0) passer(vues);
        if (!une) continue;
        const std::string_view brute = lue.brute;
        cv.ligne = ++n.numero_ligne;
        if (jauge) n.octets += double(brute.size()) + 2;  // for the gauge alone

        // The line prepared, what that went over besides the prepared line the rest of the
        // work reads, and its reading when a pass keeps it.
        std::string_view ligne;
        std::size_t octets = 0;
        const LueIso* gardee = nullptr;
        etape(n, [&] {
            ligne = lignes.preparer(lue, principal && n.bloc != 0, n.variables, preparee, cv.textes,
                                    octets, gardee);
        });
        // Events are let through after every line that holds something, and after every
        // 64th empty one: a comment costs less than the window's look at its clock.
        if (!ligne.empty() || --vides == 0) {
            rapport.evenements();
            vides = 64;
        }
        if (jauge && job.NB_MVT % 100 == 0) rapport.progression(borne(n.octets), borne(taille));
        if (rapport.arret_demande()) break;

        if (ligne.empty()) {
            budget.ligne(octets, 0);
            // A comment or a blank line: it notes nothing and runs nothing.
            etape(n, [&] { retour_coordonnees_programme(job, n); });
        } else if (gardee) {
            // A kept line costs what its words cost, and what acting on them costs.
            budget.ligne_lue(gardee->nombre, gardee->sommaire.nb_sortes,
                             (gardee->sommaire.lettres & ~kLettresSansEffetIso) != 0,
                             gardee->nomme);
            traiter_ligne(job, n, LigneGardee(*gardee, ligne), principal, programme, debut, fin);
        } else {
            const CodesIso codes(ligne);
            budget.ligne(octets, ligne.size(), codes.nombre_lettres(), codes.sortes_de_lettres());
            const LigneTexte c(codes);
            traiter_ligne(job, n, c, principal, programme, debut, fin);
            // Numbers converted from all their digits.
            if (c.lents() != 0) budget.lentes(c.lents());
        }
        if (n.erreur != 0 && n.texte_erreur.empty()) n.texte_erreur = std::string(brute);
        // Said here, the stop names the line whose work spent the last of the budget.
        if (budget.epuise() && !cv.abandon) [[unlikely]] {
            trop_long(cv, principal ? cv.ligne : appel);
            break;
        }
    }
    finir_niveau(cv, job, n);
    cv.ligne = appel;
}

}  // namespace detail

void LIRE_BLOC_ISO(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                   float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    detail::lire_niveau(cv, job, jauge, principal, x, y, z, programme, debut, fin);
}

void LIRE_ISO(Travail& job, const std::string& chemin, RapportLecture& rapport, BudgetIso* budget) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    ConversionIso cv;
    cv.fichier = chemin;
    cv.rapport = &rapport;
    if (budget) cv.budget = budget;
    // Each step on its own; the first failure is shown, the next step runs.
    auto pas = [&cv](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            detail::signaler(cv, e.what());
        } catch (...) {
            detail::signaler(cv, "Erreur");
        }
    };
    pas([] { supprimer_fichier_travail_iso(); });
    pas([&] { rapport.minuterie(false); });

    pas([&] {
        job.MODE_ISO = -1;
        job.MODE_CUT3D = 0;
        job.MODE_POLAIRE = 0;
        job.DEC_X = job.DEC_Y = job.DEC_A = 0;
        job.DEC_OP_X = job.DEC_OP_Y = 0;
        job.ETENDUE_X = 400;
        job.ETENDUE_Y = 250;
        job.NB_MVT = 0;
        rapport.oublier_arret();
        job.LIGNE_TITRE = "[ISO G0]";
        job.MVT_DEC_Z = 0;
        job.NB_MVT_MAX = 2000;
        redim_mvt_iso(job);
        // A new program starts with no previous tool, so its first T word adds a row.
        oublier_outil_iso(job);
    });

    bool jauge = false;
    pas([&] {
        std::error_code ec;
        auto longueur = std::filesystem::file_size(suite::from_windows(chemin), ec);
        if (!ec && longueur > 10000) {
            jauge = true;
            rapport.lecture_longue();
        }
        // A program line of a few bytes gives one record or more (arcs give many).
        if (!ec) reserver_mouvements(job, int64_t(longueur / 4));
    });

    pas([&] {
        float x = 0, y = 0, z = 0;
        int32_t debut = 0, fin = 0;
        LIRE_BLOC_ISO(cv, job, jauge, true, x, y, z, 0, debut, fin);
    });

    pas([&] {
        // A negative height is refused like 0, and the question is asked again (a few
        // times: a host that answers the same forever must not hold the program).
        for (int essai = 0; essai < 5; ++essai) {
            auto reponse = rapport.hauteur_brut(format_hauteur_iso(job.ETENDUE_Z));
            if (!reponse) return;
            const double h = NUM(*reponse);
            if (h < 0) continue;
            if (h != 0) job.ETENDUE_Z = suite::to_single(h);
            return;
        }
    });
    pas([&] { rapport.appliquer_brut(job); });

    pas([&] {
        job.CHARGEMENT_INTERROMPU = (rapport.arret_demande() || cv.interrompue) ? -1 : 0;
        rapport.oublier_arret();
        job.NB_MVT_LU = job.NB_MVT;
        if (job.NB_MVT > 1000000) job.NB_MVT = 1000000;
    });
    pas([&] { rapport.fenetre_active(true); });
    pas([&] { rapport.minuterie(true); });
}

}  // namespace ombrix
