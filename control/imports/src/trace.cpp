// Raster images into polylines: the outlines of the chosen pixels traced by potrace.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <suite/host.hpp>
#include <suite/paths.hpp>

#include "bezier.hpp"
#include "mervelt/importateur.hpp"
#include "trace_interne.hpp"

using trace::kBits;
using trace::kMemoireInsuffisante;

namespace {

constexpr const char* kTailleNulle =
    "À cette taille l'image se réduit à rien : choisissez une taille plus grande.";

constexpr const char* kTropDetaillee =
    "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";

}  // namespace

bool Importateur::taille_tracable(int64_t w, int64_t h, int32_t largeur, int32_t hauteur) {
    if (w * h > PixelsMax) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return false;
    }
    // A result of no width or no height would put every point on one line.
    if (largeur == 0 || hauteur == 0) {
        suite::host().message_box(kTailleNulle, suite::MsgButtons::Ok);
        return false;
    }
    return true;
}

int32_t SelectionPixels::plus_proche(int64_t r, int64_t g, int64_t b) const {
    int64_t meilleur = 1410065407;
    int32_t indice = -1;
    const int32_t n = std::clamp(nombreCouleurs, 0, 16);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t dr = r - palette[3 * i], dg = g - palette[3 * i + 1],
                      db = b - palette[3 * i + 2];
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < meilleur) {
            meilleur = d;
            indice = i;
        }
    }
    return indice;
}

bool SelectionPixels::selectionne(uint8_t R, uint8_t G, uint8_t B) const {
    // Factors beyond the sliders' range (a damaged setting) are held to it.
    auto f = [](int32_t v) { return int64_t(std::clamp(v, 0, 1000)); };
    int64_t b = B * f(facteurB) / 1000, g = G * f(facteurV) / 1000, r = R * f(facteurR) / 1000;
    if (gris) r = g = b = (r + g + b) / 3;
    if (contraste) {
        const int64_t niveau = ((r + g + b) / 3) * 1000 / 256;
        return min <= niveau && niveau <= max;
    }
    const int32_t i = plus_proche(r, g, b);
    return i >= 0 && selection[i] == 1;
}

namespace {

// The chosen pixels of a picture set in potrace's bitmap. The pixels are read where they lie,
// or a band of rows at a time converted to 24 bits: a copy of the whole picture at 24 bits
// would cost more memory than all of potrace's work on most pictures. A picture of few
// colours (a 1-bit scan, a palette, grey levels) is judged once per colour, any other once
// per run of one colour.
class LecturePixels {
public:
    LecturePixels(const QImage& image, const SelectionPixels& selection)
        : image_(image), selection_(selection) {
        const QImage::Format format = image.format();
        mono_ = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
        lsb_ = format == QImage::Format_MonoLSB;
        indexee_ = mono_ || format == QImage::Format_Indexed8;
        grise_ = format == QImage::Format_Grayscale8;
        if (indexee_)
            for (const QRgb c : image.colorTable())
                choisie_.push_back(selection.selectionne(static_cast<uint8_t>(qRed(c)),
                                                         static_cast<uint8_t>(qGreen(c)),
                                                         static_cast<uint8_t>(qBlue(c))));
        if (grise_)
            for (int g = 0; g < 256; ++g)
                choisie_.push_back(selection.selectionne(
                    static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)));
        // An index past the colour table reads as black, as Qt converts it.
        noirChoisi_ = selection.selectionne(0, 0, 0);
    }

    // False, with the message, when the memory for a band ran out.
    bool lire(trace::Carte& carte) const {
        if (mono_)
            lire_mono(carte);
        else if (indexee_ || grise_)
            lire_indices(carte);
        else
            return lire_couleurs(carte);
        return true;
    }

private:
    bool indice_pris(size_t k) const {
        return k < choisie_.size() ? choisie_[k] != 0 : noirChoisi_;
    }
    static void allumer(potrace_word* rang, int x) {
        rang[x / kBits] |= potrace_word(1) << (kBits - 1 - x % kBits);
    }

    // Eight pixels to a byte, the leftmost in the high bit (the low one for MonoLSB): whole
    // words of potrace's bitmap at once, set where the pixel's colour is chosen.
    void lire_mono(trace::Carte& carte) const {
        const int w = image_.width(), h = image_.height();
        const bool pris0 = indice_pris(0), pris1 = indice_pris(1);
        uint8_t inverse[256];  // each byte's bits in the opposite order
        for (int o = 0; o < 256; ++o) {
            int r = 0;
            for (int b = 0; b < 8; ++b) r |= ((o >> b) & 1) << (7 - b);
            inverse[o] = static_cast<uint8_t>(r);
        }
        const size_t octets = static_cast<size_t>(w + 7) / 8;
        const int reste = w % kBits;
        for (int y = 0; y < h && (pris0 || pris1); ++y) {
            const uchar* ligne = image_.constScanLine(y);
            potrace_word* rang = carte.ligne(h - 1 - y);
            for (int k = 0; k < carte.dy; ++k) {
                potrace_word v = 0;
                for (size_t i = static_cast<size_t>(k) * sizeof v;
                     i < static_cast<size_t>(k + 1) * sizeof v; ++i) {
                    const uint8_t o = i < octets ? ligne[i] : 0;
                    v = v << 8 | (lsb_ ? inverse[o] : o);
                }
                rang[k] = (pris1 ? v : 0) | (pris0 ? ~v : 0);
            }
            if (reste) rang[carte.dy - 1] &= ~potrace_word(0) << (kBits - reste);
        }
    }

    void lire_indices(trace::Carte& carte) const {
        const int w = image_.width(), h = image_.height();
        for (int y = 0; y < h; ++y) {
            const uchar* ligne = image_.constScanLine(y);
            potrace_word* rang = carte.ligne(h - 1 - y);
            for (int x = 0; x < w; ++x)
                if (indice_pris(ligne[x])) allumer(rang, x);
        }
    }

    bool lire_couleurs(trace::Carte& carte) const {
        const int w = image_.width(), h = image_.height();
        constexpr int kBande = 64;
        for (int y0 = 0; y0 < h; y0 += kBande) {
            const QImage bande = image_.copy(0, y0, w, std::min(kBande, h - y0))
                                     .convertToFormat(QImage::Format_RGB888);
            if (bande.isNull()) {
                suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
                return false;
            }
            for (int y = y0; y < y0 + bande.height(); ++y) {
                const uchar* ligne = bande.constScanLine(y - y0);
                potrace_word* rang = carte.ligne(h - 1 - y);
                uint32_t derniere = 0xFFFFFFFFu;  // the colour last judged, and how
                bool choix = false;
                for (int x = 0; x < w; ++x) {
                    const uint32_t c = uint32_t(ligne[3 * x]) << 16 |
                                       uint32_t(ligne[3 * x + 1]) << 8 | ligne[3 * x + 2];
                    if (c != derniere) {
                        derniere = c;
                        choix = selection_.selectionne(ligne[3 * x], ligne[3 * x + 1],
                                                       ligne[3 * x + 2]);
                    }
                    if (choix) allumer(rang, x);
                }
            }
        }
        return true;
    }

    const QImage& image_;
    const SelectionPixels& selection_;
    bool mono_ = false, lsb_ = false, indexee_ = false, grise_ = false;
    std::vector<uint8_t> choisie_;  // per colour of the table, or per grey level
    bool noirChoisi_ = false;
};

// Each path flattened, scaled and spaced as it arrives: a point is kept when it starts or
// ends its polyline or lies at least RF from the last point kept, so that the points
// dropped are never stored. `poser` stores a point kept.
template <class Poser>
class Espacement {
public:
    struct Point {
        double x, y;
        uint8_t premier;
        bool exterieur;  // of an outer boundary, not a hole
    };

    Espacement(float fx, float fy, float RV, float RF, Poser poser)
        : fx_(fx), fy_(fy), RV_(RV), RF_(RF), poser_(poser) {}

    void chemin(const trace::CheminRecu& c) {
        exterieur_ = c.signe == '+';
        const int n = c.n;
        if (n < 1) return;
        const potrace_dpoint_t debut = c.point(3 * static_cast<int64_t>(n - 1) + 2);
        point(1, static_cast<float>(debut.x), static_cast<float>(debut.y));
        potrace_dpoint_t precedent = debut;
        for (int i = 0; i < n; ++i) {
            const potrace_dpoint_t s0 = c.point(3 * i), s1 = c.point(3 * i + 1),
                                   s2 = c.point(3 * i + 2);
            if (c.tag(i) == POTRACE_CORNER) {
                point(0, static_cast<float>(s1.x), static_cast<float>(s1.y));
                point(0, static_cast<float>(s2.x), static_cast<float>(s2.y));
            } else if (c.tag(i) == POTRACE_CURVETO) {
                bezier::aplatir(static_cast<float>(s0.x), static_cast<float>(s0.y),
                                static_cast<float>(s1.x), static_cast<float>(s1.y),
                                static_cast<float>(s2.x), static_cast<float>(s2.y), RV_,
                                static_cast<float>(precedent.x), static_cast<float>(precedent.y),
                                [&](float x, float y) { point(0, x, y); });
            }
            precedent = s2;
        }
        point(0, static_cast<float>(debut.x), static_cast<float>(debut.y));
    }

    // The very last point ends its polyline.
    void finir() {
        if (enAttente_) poser(attente_);
    }

private:
    void poser(const Point& p) {
        poser_(p);
        gx_ = p.x;
        gy_ = p.y;
        garde_ = true;
    }
    void point(uint8_t premier, float x, float y) {
        const Point p{static_cast<double>(x) * fx_, static_cast<double>(y) * fy_, premier,
                      exterieur_};
        if (enAttente_) {
            bool garder = attente_.premier == 1 || premier == 1 || !garde_;
            if (!garder) {
                const double dx = attente_.x - gx_, dy = attente_.y - gy_;
                garder = static_cast<float>(std::sqrt(dx * dx + dy * dy)) >= RF_;
            }
            if (garder) poser(attente_);
        }
        attente_ = p;
        enAttente_ = true;
    }

    const float fx_, fy_, RV_, RF_;
    Poser poser_;
    bool exterieur_ = false;
    Point attente_{};  // the last point met, kept or not once the next one tells
    bool enAttente_ = false, garde_ = false;
    double gx_ = 0, gy_ = 0;  // the last point kept
};

}  // namespace

void Importateur::TracerContours(QImage image, int32_t largeur, int32_t hauteur,
                                 const SelectionPixels& selection, float RV, float RF) {
    m_Segments.Vider();
    m_Limite = PointsMax;
    if (image.isNull() || image.width() == 0 || image.height() == 0) return;
    if (!taille_tracable(image.width(), image.height(), largeur, hauteur)) return;
    const int w = image.width(), h = image.height();
    trace::Carte carte;
    if (!carte.allouer(w, h)) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }
    const LecturePixels pixels(image, selection);
    if (!pixels.lire(carte)) return;

    // potrace's time grows with the outlines' length and, sharply, with their staircases
    // and with shapes side by side: past the allowance the picture is refused before any
    // tracing, at the cost of a pass over its outlines. It is counted for the picture
    // whole, as potrace itself would trace it. Outlines too short to come near it are not
    // measured, nor outlines whose edges alone exceed it (a following of their nested
    // paths would take seconds). The count uses the bitmap up, and the pixels are read into
    // it again: that costs less than a copy of it.
    const trace::Bords bords = trace::compter_bords(carte);
    if (trace::travail_minimal(bords) > TravailMax) {
        suite::host().message_box(kTropDetaillee, suite::MsgButtons::Ok);
        return;
    }
    if (trace::travail_peut_depasser(bords, w, h, TravailMax)) {
        if (trace::mesurer(carte, TravailMax).cout() > TravailMax) {
            suite::host().message_box(kTropDetaillee, suite::MsgButtons::Ok);
            return;
        }
        std::fill(carte.mots.begin(), carte.mots.end(), potrace_word(0));
        if (!pixels.lire(carte)) return;
    }
    image = QImage();
    std::vector<trace::Morceau> morceaux;
    try {
        morceaux = trace::decouper(carte, bords, MorceauBords);
    } catch (const std::bad_alloc&) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }

    potrace_param_t* parametres = trace::parametres();
    if (!parametres) return;
    const float fx = static_cast<float>(largeur) / static_cast<float>(w);
    const float fy = static_cast<float>(hauteur) / static_cast<float>(h);
    auto poser = [this](const auto& p) {
        if (p.exterieur)
            Ajouter(p.x, p.y, 1, p.premier, 1, 255);
        else
            Ajouter(p.x, p.y, 1, p.premier, 2, 0xFF0000);
    };
    Espacement<decltype(poser)> espacement(fx, fy, RV, RF, poser);
    const trace::Issue issue =
        trace::tracer_en_fond(parametres, morceaux, [&](const trace::CheminRecu& c) {
            m_ContourExterieur = c.signe == '+';
            espacement.chemin(c);
        });
    potrace_param_free(parametres);
    espacement.finir();
    // A tracing stopped or failed leaves nothing of what had arrived.
    if (issue != trace::Issue::Trace) m_Segments.Vider();
}

int32_t Importateur::VectoriserImage(float RV, float RF, float X) {
    if (RV < 0.01f || RV > 1.0f || !(RV == RV)) RV = 0.1f;
    const std::filesystem::path dossier = DossierHote.empty() ? suite::program_dir() : DossierHote;
    const std::filesystem::path chemins[] = {
        suite::resolve_case_insensitive(dossier / "quelmar_import.bmp"),
        ImageSecours.empty() ? suite::from_windows("C:\\quelmar_import.bmp") : ImageSecours};
    // X millimetres high, proportionally wide, in whole millimetres.
    auto largeur_de = [&](int64_t w, int64_t h) {
        return tronquer(static_cast<float>(w) / (static_cast<float>(h) / X));
    };
    QImage image;
    for (const std::filesystem::path& chemin : chemins) {
        // What the header announces is checked before the pixels are decoded.
        const QSize taille = taille_image(chemin.string());
        if (!taille.isEmpty() &&
            !taille_tracable(taille.width(), taille.height(),
                             largeur_de(taille.width(), taille.height()), tronquer(X))) {
            m_Segments.Vider();
            return m_Segments.Nombre;
        }
        image = lire_image(chemin.string());
        if (image.width() != 0) break;
    }
    const int32_t w = image.width(), h = image.height();
    SelectionPixels s;
    s.contraste = true;
    s.gris = false;
    s.min = 0;
    s.max = 900;
    TracerContours(std::move(image), largeur_de(w, h), tronquer(X), s, RV, RF);
    return m_Segments.Nombre;
}
