// Stroke-font labels drawn from the SYSTEM polices files.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/police.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/primitives.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

namespace {

// A read that failed inside a glyph leaves a mark that makes the next glyph's opening
// fail, as the file layer of the font's origin did.
bool g_erreur_en_attente = false;

struct Segment {
    double x1, y1, x2, y2;
};

// List input over the rest of the file: values separated by commas or line ends.
class Lecteur {
public:
    explicit Lecteur(std::string texte) : texte_(std::move(texte)) {}
    // The next value; nullopt (and the error mark) for a missing or non-numeric one.
    std::optional<double> nombre() {
        while (pos_ < texte_.size() && (texte_[pos_] == ' ' || texte_[pos_] == '\t')) ++pos_;
        if (pos_ >= texte_.size()) return echec();
        size_t fin = pos_;
        while (fin < texte_.size() && texte_[fin] != ',' && texte_[fin] != '\n' &&
               texte_[fin] != '\r')
            ++fin;
        std::string champ = texte_.substr(pos_, fin - pos_);
        pos_ = fin;
        if (pos_ < texte_.size() && texte_[pos_] == ',')
            ++pos_;
        else
            skip_eol();
        while (!champ.empty() && (champ.back() == ' ' || champ.back() == '\t')) champ.pop_back();
        if (champ.empty()) return echec();
        char* fin_lu = nullptr;
        errno = 0;
        const double v = suite::c_strtod(champ.c_str(), &fin_lu);
        if (errno == ERANGE || fin_lu != champ.c_str() + champ.size()) return echec();
        return v;
    }
    void ligne_suivante() {
        while (pos_ < texte_.size() && texte_[pos_] != '\n' && texte_[pos_] != '\r') ++pos_;
        skip_eol();
    }

private:
    void skip_eol() {
        if (pos_ < texte_.size() && texte_[pos_] == '\r') ++pos_;
        if (pos_ < texte_.size() && texte_[pos_] == '\n') ++pos_;
    }
    std::optional<double> echec() {
        g_erreur_en_attente = true;
        return std::nullopt;
    }
    std::string texte_;
    size_t pos_ = 0;
};

// The segments of one glyph as its file lists them; nullopt when it cannot be opened.
std::optional<std::vector<Segment>> lire_glyphe(unsigned code) {
    if (g_erreur_en_attente) {
        g_erreur_en_attente = false;
        return std::nullopt;
    }
    char nom[32];
    std::snprintf(nom, sizeof nom, "SYSTEM\\polices\\ISO.%03u", code);
    auto contenu = suite::read_file(suite::suite_path(nom));
    if (!contenu) return std::nullopt;
    Lecteur l(*contenu);
    l.ligne_suivante();
    double n = 0;
    if (auto v = l.nombre()) n = *v;
    std::vector<Segment> segments;
    Segment s{0, 0, 0, 0};
    // A count beyond what the file could hold ends with failed reads, not a long loop.
    const long total = std::clamp<long>(long(n), 0, long(contenu->size()));
    for (long k = 0; k < total; ++k) {
        for (double* champ : {&s.x1, &s.y1, &s.x2, &s.y2})
            if (auto v = l.nombre()) *champ = *v;
        segments.push_back(s);
    }
    return segments;
}

}  // namespace

void ECRIRE_TEXTE_3D(Rendu& r, const Travail& job, float x, float y, float z,
                     const std::string& texte, bool drapeau) {
    if (x == r.etat.ANCRE_ECRITURE[0] && y == r.etat.ANCRE_ECRITURE[1] &&
        z == r.etat.ANCRE_ECRITURE[2])
        r.etat.Z_TEXTE_COURANT = r.etat.Z_TEXTE_COURANT - 1;
    else
        r.etat.Z_TEXTE_COURANT = z;
    TRACER_TEXTE(r, job, x, y, r.etat.Z_TEXTE_COURANT, texte, 3, drapeau);
    r.etat.ANCRE_ECRITURE = {x, y, z};
}

void TRACER_TEXTE(Rendu& r, const Travail& job, float x, float y, float z, const std::string& texte,
                  float hauteur_texte, bool drapeau) {
    if (r.etat.DRAPEAU_SOURIS != 0) return;
    const double b = double(hauteur_texte) * 0.8;
    const double echelle = (b / 5) / 100;
    const int16_t vues = drapeau ? -1 : 0;
    double p = 0;
    for (unsigned char ch : suite::utf8_to_cp1252(texte)) {
        const unsigned c = ch;
        if (c <= 30) continue;
        if (c == 32) {
            p += b / 2;
            p += b / 4;
            continue;
        }
        double w = 0;
        if (auto glyphe = lire_glyphe(c)) {
            for (const Segment& s : *glyphe) {
                if (s.x1 == s.x2 && s.y1 == s.y2) continue;
                w = std::max({w, s.x1 * echelle, s.x2 * echelle});
                TRAIT_3D(r, job, float(x + p + s.x1 * echelle), float(y + s.y1 * echelle), z,
                         float(x + p + s.x2 * echelle), float(y + s.y2 * echelle), z, vues);
            }
        }
        p += w + b / 4;
    }
    r.etat.ANCRE_TRACE = {x, y, z};
}

}  // namespace ombrix
