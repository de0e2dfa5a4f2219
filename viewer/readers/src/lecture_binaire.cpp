// The binary form of a UPA machining file: a 581-byte header, then typed records.
#include <array>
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

// The header: the magic, the four positions of the hidden offsets and their area (the offsets
// each move's values are given beyond, returned), the kind of job, the stock, the origins. A
// file still being written may not even hold its whole header: nothing of it is taken then.
std::array<float, 4> lire_entete(Travail& job, FichierBinaire& f, const OptionsLecture& options,
                                 RapportLecture& rapport) {
    const bool entete_entiere = f.reste() >= kTailleEntete;
    if (!entete_entiere) f.sauter(f.reste());
    f.sauter(35);
    uint8_t p[4];
    for (auto& x : p) x = f.octet();
    uint8_t zone[101] = {};
    for (int i = 5; i <= 100; ++i) zone[i] = f.octet();
    std::array<float, 4> h;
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
    return h;
}

// The typed records after the header, each stored as it is read; the type, feed and second
// attribute carry over from record to record.
class Enregistrements {
public:
    Enregistrements(Travail& job, FichierBinaire& f, const std::string& chemin,
                    const OptionsLecture& options, RapportLecture& rapport,
                    const std::array<float, 4>& h)
        : job_(job),
          f_(f),
          chemin_(chemin),
          options_(options),
          rapport_(rapport),
          h_(h),
          pos_{job.DEC_X, job.DEC_Y, 0, 0} {}

    // Reads them to the end of the file, a record cut short (the file is still being
    // written: it ends with the last whole record), a number too large or a full list; stores
    // the closing move unless the user stopped the read.
    void lire(detail::Seance& seance) {
        bool arret = false;
        while (!f_.eof() && continuer_) {
            if (seance.progression(compte_)) {
                arret = true;
                break;
            }
            const std::size_t debut_enreg = f_.position();
            if (f_.reste() < 2) break;
            const int16_t genre = f_.entier();
            if (f_.reste() < taille_apres_genre(genre)) break;
            int16_t longueur = 0;
            if (genre != 5) longueur = f_.entier();
            compte_ += genre == 5 ? 18 : longueur;
            bool outil = false, trop_grand = false;
            switch (genre) {
                case 1: broche(); break;
                case 2: avance(); break;
                case 3: outil = code(); break;
                case 4: f_.simple(); break;
                case 5: trop_grand = !mouvement(); break;
                case 6: outil = changement(); break;
                default: break;
            }
            if (trop_grand) {
                seance.lecture_partielle(
                    chemin_, "nombre trop grand à l'octet " + std::to_string(debut_enreg));
                break;
            }
            outils(outil);
        }
        if (!continuer_) seance.liste_pleine(chemin_);
        if (!arret) stocker_mvt(job_, continuer_, {}, pos_);
    }

private:
    // The spindle's speed.
    void broche() {
        int16_t e = f_.entier();
        int32_t r = f_.long_();
        rapport_.vitesse_broche(r);
        type_ = 95;
        stocker_mvt(job_, continuer_, {.type = 95, .attrB = r / 100}, pos_);
        B_ = e == INT16_MIN ? 32768 : std::abs(int32_t(e));
    }
    // The feed, within the settings' limit.
    void avance() {
        F_ = f_.long_();
        if (F_ > 37000) F_ = 37000;
        if (F_ < options_.vitesse_limite) F_ = detail::long_de(options_.vitesse_limite, F_);
    }
    // A code and its two values, a tool's definition: true.
    bool code() {
        int16_t code = f_.entier();
        float s1 = f_.simple(), s2 = f_.simple();
        f_.simple();
        f_.simple();
        f_.simple();
        type_ = code;
        F_ = partie_entiere(double(s1) * 100, F_);
        B_ = partie_entiere(s2, B_);
        if (code == 18) F_ = 20;
        stocker_mvt(job_, continuer_, {.type = type_, .attrA = F_, .attrB = B_}, pos_);
        return true;
    }
    // A move, beyond the hidden offsets (a lathe's X and Y turned over); false when one of its
    // values is too large.
    bool mouvement() {
        type_ = 0;
        float dx = f_.simple() - h_[0], dy = f_.simple() - h_[1];
        float dz = f_.simple() - h_[2], da = f_.simple() - h_[3];
        if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz) || !std::isfinite(da))
            return false;
        if (job_.MODE_TOUR) {
            dx = -dx;
            dy = -dy;
        }
        stocker_mvt(job_, continuer_,
                    {.dX = dx, .dY = dy, .dZ = dz, .dA = da, .attrA = F_, .attrB = B_}, pos_);
        return true;
    }
    // A tool change: true.
    bool changement() {
        int16_t n = f_.entier();
        type_ = 77;
        B_ = n;
        suite::step([&] {
            job_.OUTIL_TOUR_Y(job_.NB_OUTILS) = 0;
            job_.OUTIL_TOUR_Z(job_.NB_OUTILS) = 0;
            job_.OUTIL_TOUR_AVANCE(job_.NB_OUTILS) = 0;
            job_.OUTIL_NUM(job_.NB_OUTILS) = n;
        });
        job_.DRAPEAU_OUTILS = -1;
        stocker_mvt(job_, continuer_, {.type = 77, .attrB = n}, pos_);
        return true;
    }
    // The tool the type names; a row only where a tool is defined or changed (`outil`): the
    // type carries over to the following records, which would otherwise add phantom tools.
    void outils(bool outil) {
        if (job_.LETTRE_OUTIL.empty()) {
            CODE_OUTIL(job_, type_);
            if (type_ == 95) rapport_.vitesse_broche(job_.MODE_CUT3D ? B_ : B_ * 100);
        }
        job_.LETTRE_OUTIL.clear();
        CODE_OUTIL(job_, type_);
        if (outil) {
            int16_t code = detail::entier_de(type_, 0);
            AJOUTER_OUTIL(job_, code, F_, B_, job_.NB_MVT, true);
            type_ = code;
        }
    }

    Travail& job_;
    FichierBinaire& f_;
    const std::string& chemin_;
    const OptionsLecture& options_;
    RapportLecture& rapport_;
    const std::array<float, 4>& h_;
    PositionCourante pos_;
    bool continuer_ = true;
    int32_t type_ = 0, F_ = 0, B_ = 0;
    int64_t compte_ = 350;
};

}  // namespace

void LIRE_UPA_BINAIRE(Travail& job, const std::string& chemin, const OptionsLecture& options,
                      RapportLecture& rapport) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    detail::Seance seance(job, chemin, rapport);
    const int64_t longueur = seance.longueur();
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
        const std::array<float, 4> h = lire_entete(job, f, options, rapport);
        job.NB_MVT = 0;
        job.LETTRE_OUTIL.clear();
        job.REPERE_DESSIN = 0;
        Enregistrements(job, f, chemin, options, rapport, h).lire(seance);
    }
    seance.fin();
}

}  // namespace ombrix
