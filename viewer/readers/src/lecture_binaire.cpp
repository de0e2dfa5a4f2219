// The binary form of a UPA machining file: a 581-byte header, then typed records.
#include <cmath>
#include <cstring>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/lecture_upa.hpp"
#include "suite/etapes.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

namespace {

// Little-endian typed reads; past the end they give 0 and the file is at its end.
class FichierBinaire {
public:
    explicit FichierBinaire(std::string octets) : o_(std::move(octets)) {}
    bool eof() const { return pos_ >= o_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t reste() const { return o_.size() - pos_; }
    uint8_t octet() {
        if (pos_ >= o_.size()) return 0;
        return static_cast<uint8_t>(o_[pos_++]);
    }
    int16_t entier() { return static_cast<int16_t>(brut(2)); }
    int32_t long_() { return static_cast<int32_t>(brut(4)); }
    float simple() {
        uint32_t b = static_cast<uint32_t>(brut(4));
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    void sauter(std::size_t n) { pos_ = std::min(o_.size(), pos_ + n); }

private:
    uint64_t brut(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(octet()) << (8 * i);
        return v;
    }
    std::string o_;
    std::size_t pos_ = 0;
};

// Bytes that follow the kind of a record: the length (all kinds but 5) and the body.
std::size_t taille_apres_genre(int16_t genre) {
    switch (genre) {
        case 1: return 2 + 6;
        case 2: return 2 + 4;
        case 3: return 2 + 22;
        case 4: return 2 + 4;
        case 5: return 16;
        case 6: return 2 + 2;
        default: return 2;
    }
}

// The size of the header, before the first record.
constexpr std::size_t kTailleEntete = 581;

// The integer part of a file value as a Long; `ancien` when it does not fit.
int32_t partie_entiere(double v, int32_t ancien) {
    if (!std::isfinite(v)) return ancien;
    return detail::long_de(std::trunc(v), ancien);
}

}  // namespace

void LIRE_UPA_BINAIRE(Travail& job, const std::string& chemin, const OptionsLecture& options,
                      RapportLecture& rapport) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    detail::Seance seance(job, chemin, rapport);
    const int64_t longueur = seance.longueur();
    bool continuer = true;
    bool depart_ok = suite::step([&] {
        vider_mouvements(job);
        reserver_mouvements(job, longueur / 18 + 1);
        job.MODE_ISO = 0;
        job.MVT_DEC_Z = 0;
        job.DEC_Z = 0;
    });
    if (!depart_ok) {
        seance.echec_depart();
        return;
    }

    std::optional<std::string> octets;
    if (EXISTE(chemin)) octets = suite::read_file(chemin);
    if (octets) {
        FichierBinaire f(std::move(*octets));
        // A file still being written may not even hold its whole header: nothing of it
        // is taken then.
        const bool entete_entiere = f.reste() >= kTailleEntete;
        if (!entete_entiere) f.sauter(f.reste());
        // Header: the magic, the four positions of the hidden offsets, their area.
        f.sauter(35);
        uint8_t p[4];
        for (auto& x : p) x = f.octet();
        uint8_t zone[101] = {};
        for (int i = 5; i <= 100; ++i) zone[i] = f.octet();
        float h[4];
        for (int k = 0; k < 4; ++k) h[k] = (p[k] >= 5 && p[k] <= 100) ? zone[p[k]] / 100.0f : 0.0f;

        int16_t genre = entete_entiere ? f.entier() : 0;
        if (entete_entiere && (genre == 1 || genre == 2)) {
            job.LIGNE_TITRE = "[STL-3D]";
            job.MODE_REVOL = genre == 2 ? -1 : 0;
        }
        job.LIBELLE_MODE = job.MODE_REVOL ? "A/XZ" : "";
        // A binary file has no kinematics keyword: nothing carries over from the last file.
        job.MODE_PLA = 0;
        job.MODE_POLAIRE = 0;
        detail::appliquer_titre(job, job.LIGNE_TITRE, options.laser);
        if (job.MODE_TOUR || job.MODE_CUT3D) rapport.sans_degagement();
        if (entete_entiere) {
            f.entier();
            f.entier();
            job.ETENDUE_X = f.simple();
            job.ETENDUE_Y = f.simple();
            // A negative stock height would leave the 3D view empty: the last one stays.
            const float hauteur = f.simple();
            if (hauteur >= 0) job.ETENDUE_Z = hauteur;
            if (job.MODE_REVOL) job.ETENDUE_Y = static_cast<float>(job.ETENDUE_Z * PI_VB);
            job.REVOL_A = f.simple();
            job.REVOL_B = f.simple();
            job.DEC_X = f.simple();
            job.DEC_Y = f.simple();
            job.DEC_A = f.simple();
            f.simple();
            job.DEC_OP_X = 0;
            job.DEC_OP_Y = f.simple();
            f.sauter(400);
        }
        job.NB_MVT = 0;
        job.LETTRE_OUTIL.clear();
        job.REPERE_DESSIN = 0;

        int32_t type = 0, F = 0, B = 0;
        PositionCourante pos{job.DEC_X, job.DEC_Y, 0, 0};
        int64_t compte = 350;
        bool arret = false, trop_grand = false;
        while (!f.eof() && continuer) {
            if (seance.progression(compte)) {
                arret = true;
                break;
            }
            // A record cut short (the file is still being written) is not taken: the
            // file ends with the last whole record.
            const std::size_t debut_enreg = f.position();
            if (f.reste() < 2) break;
            int16_t genre_enreg = f.entier();
            if (f.reste() < taille_apres_genre(genre_enreg)) break;
            int16_t longueur_enreg = 0;
            if (genre_enreg != 5) longueur_enreg = f.entier();
            compte += genre_enreg == 5 ? 18 : longueur_enreg;
            bool outil = false;
            switch (genre_enreg) {
                case 1: {
                    int16_t e = f.entier();
                    int32_t r = f.long_();
                    rapport.vitesse_broche(r);
                    type = 95;
                    stocker_mvt(job, continuer, {.type = 95, .attrB = r / 100}, pos);
                    B = e == INT16_MIN ? 32768 : std::abs(int32_t(e));
                    break;
                }
                case 2: {
                    F = f.long_();
                    if (F > 37000) F = 37000;
                    if (F < options.vitesse_limite) F = detail::long_de(options.vitesse_limite, F);
                    break;
                }
                case 3: {
                    int16_t code = f.entier();
                    float s1 = f.simple(), s2 = f.simple();
                    f.simple();
                    f.simple();
                    f.simple();
                    type = code;
                    F = partie_entiere(double(s1) * 100, F);
                    B = partie_entiere(s2, B);
                    if (code == 18) F = 20;
                    stocker_mvt(job, continuer, {.type = type, .attrA = F, .attrB = B}, pos);
                    outil = true;
                    break;
                }
                case 4: f.simple(); break;
                case 5: {
                    type = 0;
                    float dx = f.simple() - h[0], dy = f.simple() - h[1];
                    float dz = f.simple() - h[2], da = f.simple() - h[3];
                    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz) ||
                        !std::isfinite(da)) {
                        seance.lecture_partielle(
                            chemin, "nombre trop grand à l'octet " + std::to_string(debut_enreg));
                        trop_grand = true;
                        break;
                    }
                    if (job.MODE_TOUR) {
                        dx = -dx;
                        dy = -dy;
                    }
                    stocker_mvt(job, continuer,
                                {.dX = dx, .dY = dy, .dZ = dz, .dA = da, .attrA = F, .attrB = B},
                                pos);
                    break;
                }
                case 6: {
                    int16_t n = f.entier();
                    type = 77;
                    B = n;
                    suite::step([&] {
                        job.OUTIL_TOUR_Y(job.NB_OUTILS) = 0;
                        job.OUTIL_TOUR_Z(job.NB_OUTILS) = 0;
                        job.OUTIL_TOUR_AVANCE(job.NB_OUTILS) = 0;
                        job.OUTIL_NUM(job.NB_OUTILS) = n;
                    });
                    job.DRAPEAU_OUTILS = -1;
                    stocker_mvt(job, continuer, {.type = 77, .attrB = n}, pos);
                    outil = true;
                    break;
                }
                default: break;
            }
            if (trop_grand) break;
            if (job.LETTRE_OUTIL.empty()) {
                CODE_OUTIL(job, type);
                if (type == 95) rapport.vitesse_broche(job.MODE_CUT3D ? B : B * 100);
            }
            job.LETTRE_OUTIL.clear();
            CODE_OUTIL(job, type);
            // Rows only where a tool is defined or changed: the type carries over to the
            // following records, which would otherwise add phantom tools.
            if (outil) {
                int16_t code = detail::entier_de(type, 0);
                AJOUTER_OUTIL(job, code, F, B, job.NB_MVT, true);
                type = code;
            }
        }
        if (!continuer) seance.liste_pleine(chemin);
        if (!arret) stocker_mvt(job, continuer, {}, pos);
    }
    seance.fin();
}

}  // namespace ombrix
