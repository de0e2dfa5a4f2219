// The G-code converter's block interpreter: the words of an executed line, its codes, and the
// subprogram calls it makes.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "gcode_conversion.hpp"
#include "ombrix/gcode_services.hpp"

namespace ombrix::detail {

namespace {

template <class Ligne>
void lire_mots(Travail& job, Niveau& n, const Ligne& c) {
    Mots& m = n.mots;
    // Most words are not in a line: its letters say so before any search.
    auto mot = [&](Codes::Texte t, float& place) __attribute__((always_inline)) {
        if (!c.contient(t)) return false;
        bool lu = false;
        etape(n, [&] { lu = c.lire(t, place); });
        return lu;
    };
    // A one-letter word the line's letters hold, found where they say it is.
    auto lettre = [&](char nom, float& place) __attribute__((always_inline)) {
        bool lu = false;
        etape(n, [&] { lu = c.lire(nom, place); });
        return lu;
    };
    if (c.lettre('X') && !c.contient(Codes::XOFF) && !c.contient(Codes::XBRUT) &&
        !c.contient(Codes::XDEC))
        lettre('X', m.X);
    if (c.lettre('Y') && !c.contient(Codes::YBRUT) && !c.contient(Codes::YDEC)) lettre('Y', m.Y);
    if (c.lettre('Z') && !c.contient(Codes::ZBRUT) && !c.contient(Codes::ZDEC)) lettre('Z', m.Z);
    if (c.lettre('A') && !c.contient(Codes::ADEC)) lettre('A', m.A);
    if (c.lettre('C')) lettre('C', m.C);
    if (c.lettre('B')) lettre('B', m.B);
    // The first "L0=" ... "L5=" of the line, each read as its own word, in the order of the
    // variables.
    c.affectations(
        [&](unsigned k, double v) { etape(n, [&] { n.variables[k] = simple_iso(v); }); });
    if (c.lettre('I')) lettre('I', m.I);
    if (c.lettre('J')) lettre('J', m.J);
    if (c.lettre('K')) lettre('K', m.K);
    if (c.lettre('P')) lettre('P', m.P);
    if (c.lettre('Q')) lettre('Q', m.Q);
    // R belongs to its own line: an R left from an earlier arc decides nothing.
    n.r_ligne = c.lettre('R') && lettre('R', m.R) && m.R != 0;
    if (c.lettre('S')) etape(n, [&] { c.lire('S', n.dernier_s); });
    if (c.lettre('E')) {
        mot(Codes::ER, m.ER);
        mot(Codes::EF, m.EF);
        mot(Codes::EB, m.EB);
        mot(Codes::EX, m.EX);
        mot(Codes::EY, m.EY);
        mot(Codes::EZ, m.EZ);
        mot(Codes::EP, m.EP);
        mot(Codes::EQ, m.EQ);
        mot(Codes::EI, m.EI);
        mot(Codes::EJ, m.EJ);
    }
    if (c.lettre('B')) {
        mot(Codes::XBRUT, job.ETENDUE_X);
        mot(Codes::YBRUT, job.ETENDUE_Y);
        // A negative stock height would leave the 3D view empty: refused, as 0 is by the
        // stock question.
        float hauteur = job.ETENDUE_Z;
        if (mot(Codes::ZBRUT, hauteur) && hauteur >= 0) job.ETENDUE_Z = hauteur;
    }
    if (c.lettre('D')) {
        if (c.contient(Codes::XDEC))
            etape(n, [&] {
                c.lire(Codes::XDEC, job.DEC_X);
                n.conv->suivi_x = job.DEC_X;
                *n.x = 0;
            });
        if (c.contient(Codes::YDEC))
            etape(n, [&] {
                c.lire(Codes::YDEC, job.DEC_Y);
                n.conv->suivi_y = job.DEC_Y;
                *n.y = 0;
            });
        mot(Codes::ZDEC, job.DEC_Z);
    }
}

}  // namespace

// Everything a pass of a subprogram may change, bit for bit, and so everything the next
// pass starts from (a level's own memory starts afresh at every pass): the position, the
// range, the list's counts, the converter's modes and offsets, the extents and their
// bookkeeping, and what was said or stopped; then the tool table's state that decides what the
// next tool rows are.
struct EtatPasse {
    static constexpr std::size_t kEtat = 35, kOutils = 4;
    std::array<uint32_t, kEtat + kOutils> valeurs;
    std::string lettre_outil;
    // The same state, tools aside.
    bool meme_etat(const EtatPasse& o) const {
        return std::equal(valeurs.begin(), valeurs.begin() + kEtat, o.valeurs.begin()) &&
               lettre_outil == o.lettre_outil;
    }
    bool operator==(const EtatPasse&) const = default;
};

void etat_passe(Travail& job, const Niveau& n, EtatPasse& e) {
    auto b = [](float v) { return std::bit_cast<uint32_t>(v); };
    auto u = [](auto v) { return uint32_t(v); };
    const ConversionIso& cv = *n.conv;
    e.valeurs = std::array<uint32_t, EtatPasse::kEtat + EtatPasse::kOutils>{
        b(*n.x), b(*n.y), b(*n.z), u(*n.debut), u(*n.fin), u(job.NB_MVT), u(job.NB_OUTILS),
        u(cv.ISO_ABSOLU), u(cv.ISO_LINEAIRE), u(cv.ISO_HORAIRE), u(cv.ISO_ANTIHORAIRE),
        u(cv.ISO_FIN), b(cv.ISO_G59_X), b(cv.ISO_G59_Y), b(cv.ISO_G59_Z), b(job.DEC_X),
        b(job.DEC_Y), b(job.DEC_Z), b(job.ETENDUE_X), b(job.ETENDUE_Y), b(job.ETENDUE_Z),
        u(job.MVT_DEC_Z), u(job.MODE_ISO), u(cv.centres), u(cv.plan), u(cv.interrompue),
        u(cv.abandon), u(cv.erreur_signalee), u(cv.rayon_signale), u(cv.profondeur), b(cv.suivi_x),
        b(cv.suivi_y), b(cv.max_x), b(cv.max_y), u(cv.z_note),
        // The tools.
        u(job.outil_precedent.code), u(job.outil_precedent.taille), u(job.outil_precedent.angle),
        u(job.NB_OUTILS)};
    if (e.lettre_outil != job.LETTRE_OUTIL) e.lettre_outil = job.LETTRE_OUTIL;
}

// A pass depends on the file, on what it starts from (the state above and the last tool) and
// on the program and range it runs: a call made from where an earlier call of the same program
// and range started, which changed nothing, would change nothing either, and is not made. So a
// tree of calls after the program's end, each writing nothing, costs its depth, not its leaves.
class PassesVaines {
public:
    using Cle = std::tuple<int32_t, int32_t, int32_t>;
    bool vaine(const Cle& c, const EtatPasse& e) const {
        const auto v = vues_.find(c);
        return v != vues_.end() && v->second == e;
    }
    void noter(const Cle& c, const EtatPasse& e) { vues_[c] = e; }

private:
    std::map<Cle, EtatPasse> vues_;
};

namespace {

template <class Ligne>
void appel_sous_programme(Travail& job, Niveau& n, const Ligne& c) {
    int32_t programme = n.programme;
    int32_t repetitions = 1;
    etape(n, [&] {
        *n.debut = 0;
        *n.fin = 0;
    });
    if (c.lettre('H')) etape(n, [&] { c.lire('H', programme); });
    if (c.lettre('S'))
        etape(n, [&] {
            c.lire('S', repetitions);
            n.dernier_s = repetitions;
        });
    etape(n, [&] {
        // The blocks named by the first N after G77 and the next N.
        double debut, fin;
        if (!c.plage_appel(debut, fin)) return;
        *n.debut = entier(debut);
        *n.fin = entier(fin);
    });
    if (*n.fin < *n.debut) std::swap(*n.debut, *n.fin);
    if (repetitions < 1) repetitions = 1;
    EtatPasse etats[2];
    EtatPasse *avant_p = &etats[0], *apres_p = &etats[1];
    for (int32_t k = 0; k < repetitions; ++k) {
        EtatPasse &avant = *avant_p, &apres = *apres_p;
        if (n.conv->abandon || n.conv->rapport->arret_demande()) break;
        if (n.conv->profondeur >= kIsoProfondeurMax) {
            abandonner(*n.conv, "Sous-programmes imbriqués sur plus de " +
                                    std::to_string(kIsoProfondeurMax) +
                                    " niveaux : lecture arrêtée ligne " +
                                    std::to_string(n.numero_ligne) + "\n" + std::string(c.texte()));
            break;
        }
        // What the call looks at to know whether the pass may change anything.
        n.conv->budget->passe();
        // Each pass starts from the state the one before left.
        if (k == 0) etat_passe(job, n, avant);
        if (!n.conv->vaines) n.conv->vaines = std::make_shared<PassesVaines>();
        const PassesVaines::Cle cle{programme, *n.debut, *n.fin};
        if (n.conv->vaines->vaine(cle, avant)) break;
        lire_niveau(*n.conv, job, false, false, *n.x, *n.y, *n.z, programme, *n.debut, *n.fin);
        etat_passe(job, n, apres);
        if (apres == avant) n.conv->vaines->noter(cle, avant);
        // A pass that changed nothing (no record, no mode, no position; a program that is
        // not in the file among them) would be followed by passes that change nothing
        // either: a count of two thousand million of them would take hours.
        if (apres.meme_etat(avant)) break;
        // Once the program has ended a pass writes no record: what it may still do is add
        // tool rows. A pass that added none, from the same last tool, is followed by passes
        // that add none either.
        if (n.conv->ISO_FIN != 0 &&
            std::equal(apres.valeurs.begin() + EtatPasse::kEtat, apres.valeurs.end(),
                       avant.valeurs.begin() + EtatPasse::kEtat) &&
            apres.lettre_outil == avant.lettre_outil)
            break;
        std::swap(avant_p, apres_p);
    }
}

}  // namespace

template <class Ligne>
void interpreter(Travail& job, Niveau& n, const Ligne& c) {
    // What a line without words may still do: end a subprogram's range. Block numbers (N) and
    // the letters that only count with others (D of XDEC, H of a G77 line) or never (O, U, V, W)
    // do nothing alone.
    if (c.sans_lettre() || (c.lettres() & ~kLettresSansEffetIso) == 0) {
        if (!n.principal && *n.fin != 0 && n.bloc >= *n.fin) n.fin_sous_programme = true;
        return;
    }
    lire_mots(job, n, c);
    // The codes are looked at only in a line that holds their letter.
    const bool g = c.lettre('G'), m = c.lettre('M');

    if (g && c.a(kG77)) appel_sous_programme(job, n, c);

    if (!n.principal && (c.contient(Codes::XOFF) || (*n.fin != 0 && n.bloc >= *n.fin)))
        n.fin_sous_programme = true;

    if (g) {
        if (c.a(kG41) || c.a(kG42))
            etape(n, [&] { ecrire(job, n, c.a(kG42) ? 142 : 141, 0, 0, 0, 0, 0); });

        if (c.a(kG90)) n.conv->ISO_ABSOLU = -1;
        if (c.a(kG91)) n.conv->ISO_ABSOLU = 0;
        // Arc centres absolute (G90.1) or offsets from the start (G91.1), whatever G90 or
        // G91 says of the positions.
        if (c.g90_1()) n.conv->centres = Centres::Absolus;
        if (c.g91_1()) n.conv->centres = Centres::Relatifs;
        // The arc plane.
        if (c.a(kG17)) n.conv->plan = 0;
        if (c.a(kG18)) n.conv->plan = 1;
        if (c.a(kG19)) n.conv->plan = 2;
    }

    if (c.lettre('F') && !c.a(kG4) && !c.contient(Codes::XOFF))
        etape(n, [&] { c.lire('F', n.avance); });

    if (c.lettre('S') && !c.contient(Codes::RESOL) && !c.a(kM104) && !c.a(kM140))
        etape(n, [&] {
            float s = float(n.registre);
            if (c.lire('S', s)) n.registre = s;
            if (n.registre > 37000) n.registre = 37000;
            ecrire(job, n, 39, 0, 0, 0, entier(n.registre), 0);
        });

    if (c.lettre('T') && !c.contient(Codes::BRUT))
        etape(n, [&] {
            float t = float(n.registre);
            if (c.lire('T', t)) n.registre = t;
            const int32_t outil = entier(n.registre);
            ecrire(job, n, 38, 0, 0, 0, outil, 0);
            ajouter_outil_iso(job, outil);
            ecrire(job, n, 35, 0, 0, 0, outil, 0);
            n.registre = 6;
        });

    // M codes, in the order of the code table.
    if (m) {
        if (c.a(kM3) || c.a(kM4))
            etape(n, [&] {
                n.broche = 1;
                ecrire_code_m(job, n, 3, n.attente_b);
            });
        if (c.a(kM5))
            etape(n, [&] {
                n.broche = 0;
                ecrire_code_m(job, n, 5, n.attente_b);
            });
        if (c.a(kM0)) etape(n, [&] { ecrire_code_m(job, n, 0, n.attente_b); });
        if (c.a(kM9) || c.a(kM107)) {
            etape(n, [&] { ecrire_code_m(job, n, 9, n.attente_b); });
        } else if (c.a(kM7) || c.a(kM8) || c.a(kM106)) {
            etape(n, [&] { ecrire_code_m(job, n, 7, n.attente_b); });
        } else if (c.a(kM1) || c.a(kM104) || c.a(kM140)) {
            etape(n, [&] {
                if (c.a(kM140))
                    ecrire_code_m(job, n, 140, n.dernier_s);
                else if (c.a(kM104))
                    ecrire_code_m(job, n, 104, n.dernier_s);
                else
                    ecrire_code_m(job, n, 1, n.attente_b);
            });
        }
        if (n.principal && (c.a(kM2) || c.a(kM30)))
            etape(n, [&] {
                ecrire_code_m(job, n, 2, n.attente_b);
                n.conv->ISO_FIN = -1;
            });
    }

    if (g && c.a(kG4))
        etape(n, [&] {
            if (c.lettre('F')) {
                float f = float(n.registre);
                if (c.lire('F', f)) n.registre = f;
            }
            // In single precision: F0.29 is 29 hundredths, not 28.
            const float centiemes = 100.0f * float(n.registre);
            ecrire(job, n, 30, 0, 0, 0, entier(std::floor(double(centiemes))), 0);
        });

    etape(n, [&] { modes_et_arc(job, n, c); });

    if (g && c.a(kG52))
        etape(n, [&] {
            n.coordonnees_machine = true;
            *n.x += job.DEC_X + n.conv->ISO_G59_X;
            *n.y += job.DEC_Y + n.conv->ISO_G59_Y;
            *n.z += n.conv->ISO_G59_Z;
        });

    if (g && c.a(kG59))
        etape(n, [&] {
            float* decalage[3] = {&n.conv->ISO_G59_X, &n.conv->ISO_G59_Y, &n.conv->ISO_G59_Z};
            float* pos[3] = {n.x, n.y, n.z};
            const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
            const char axes[3] = {'X', 'Y', 'Z'};
            for (int a = 0; a < 3; ++a) {
                if (!c.lettre(axes[a])) continue;
                if (n.conv->ISO_ABSOLU != 0) {
                    const float t = mem[a] - *decalage[a];
                    *decalage[a] = mem[a];
                    *pos[a] -= t;
                } else {
                    *decalage[a] += mem[a];
                    *pos[a] -= mem[a];
                }
            }
        });

    etape(n, [&] { ligne_droite(job, n, c); });

    if (g && c.a(kG40)) etape(n, [&] { ecrire(job, n, 140, 0, 0, 0, 0, 0); });
}

template void interpreter<LigneTexte>(Travail&, Niveau&, const LigneTexte&);
template void interpreter<LigneGardee>(Travail&, Niveau&, const LigneGardee&);

}  // namespace ombrix::detail
