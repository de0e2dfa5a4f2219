// Lengths as SVG writes them on shapes and viewports: a number, then a unit (pixels at 96 an
// inch) or a percentage of the nearest viewport. The renderer reads most of them as plain
// numbers (x="10mm" as 10, x="10%" as 10) and the rest at 90 pixels an inch, so each is
// written again as the plain number of user units it stands for before it draws them.
#include <QString>

#include <charconv>
#include <cmath>
#include <string_view>

#include "svg_interne.hpp"

namespace svg {
namespace {

// Pixels in one of the absolute units, at 96 per inch, the unit written in any letter case;
// 0 for another.
double PixelsParUnite(std::string_view unite) {
    static const struct {
        std::string_view unite;
        double facteur;
    } unites[] = {{"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
                  {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    auto minuscule = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const auto& u : unites)
        if (unite.size() == 2 && minuscule(unite[0]) == u.unite[0] &&
            minuscule(unite[1]) == u.unite[1])
            return u.facteur;
    return 0;
}

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::span<const AttributLongueur> attributs_longueur(std::string_view element) {
    using S = Sens;
    static constexpr AttributLongueur rect[] = {{"x", S::Largeur},     {"y", S::Hauteur},
                                                {"width", S::Largeur}, {"height", S::Hauteur},
                                                {"rx", S::Largeur},    {"ry", S::Hauteur}};
    static constexpr AttributLongueur cercle[] = {
        {"cx", S::Largeur}, {"cy", S::Hauteur}, {"r", S::Diagonale}};
    static constexpr AttributLongueur ellipse[] = {
        {"cx", S::Largeur}, {"cy", S::Hauteur}, {"rx", S::Largeur}, {"ry", S::Hauteur}};
    static constexpr AttributLongueur ligne[] = {
        {"x1", S::Largeur}, {"y1", S::Hauteur}, {"x2", S::Largeur}, {"y2", S::Hauteur}};
    if (element == "rect") return rect;
    if (element == "circle") return cercle;
    if (element == "ellipse") return ellipse;
    if (element == "line") return ligne;
    // A use and a viewport are placed by the first four of a rect's.
    if (element == "use" || element == "svg" || element == "symbol")
        return std::span<const AttributLongueur>(rect, 4);
    return {};
}

Longueur lire_longueur(std::string_view t, QSizeF fenetre, Sens sens) {
    while (!t.empty() && blanc(t.front())) t.remove_prefix(1);
    while (!t.empty() && blanc(t.back())) t.remove_suffix(1);
    Longueur l;
    // No value, or the one that asks for the attribute's own default.
    if (t.empty() || t == "auto") return l;
    const char* fin = nullptr;
    if (!nombre(t.data(), t.data() + t.size(), l.valeur, fin)) {
        l.genre = Longueur::Illisible;
        return l;
    }
    const std::string_view unite(fin, static_cast<size_t>(t.data() + t.size() - fin));
    if (unite.empty()) {
        l.genre = Longueur::Nombre;
        return l;
    }
    l.genre = Longueur::Convertie;
    if (unite == "%") {
        const double w = fenetre.width(), h = fenetre.height();
        const double reference = sens == Sens::Largeur   ? w
                                 : sens == Sens::Hauteur ? h
                                                         : std::sqrt((w * w + h * h) / 2);
        l.valeur = l.valeur / 100 * reference;
        l.pourcentage = true;
    } else if (const double f = PixelsParUnite(unite); f > 0) {
        l.valeur *= f;
    } else {
        // A word, a unit SVG has not, or one of the font's size (em, ex), which depends on
        // styles that are not read here.
        l.genre = Longueur::Illisible;
    }
    return l;
}

QString ecrire_longueur(double v) {
    // Past the doubles: written as a number past single precision, which the renderer cannot
    // read, so that the drawing is refused where it places something, as one written so is.
    if (!std::isfinite(v)) return v < 0 ? QStringLiteral("-1e39") : QStringLiteral("1e39");
    char n[32];
    return QString::fromLatin1(n, std::to_chars(n, n + sizeof n, v).ptr - n);
}

bool longueur_a_ecrire(std::string_view valeur, bool racine) {
    const Longueur l = lire_longueur(valeur, QSizeF(1, 1), Sens::Largeur);
    // The root's size in units is read where its view box is mapped.
    return racine ? l.genre == Longueur::Illisible
                  : l.genre == Longueur::Illisible || l.genre == Longueur::Convertie;
}

int32_t SitesPourcentages::ouvrir(const QString& id, QSizeF site, bool dimensionne) {
    const int32_t parent = ouvertes_.empty() ? -1 : ouvertes_.back();
    const auto trouve = par_id_.constFind(id);
    if (trouve == par_id_.cend()) {
        par_id_.insert(id, static_cast<int32_t>(definitions_.size()));
        definitions_.push_back({site, dimensionne, false, false, parent});
        ouvertes_.push_back(static_cast<int32_t>(definitions_.size() - 1));
        return ouvertes_.back();
    }
    // The id named before: one element stands for all (the use may draw either).
    Definition& d = definitions_[static_cast<size_t>(*trouve)];
    d.sites_divers = d.sites_divers || d.site != site;
    d.dimensionne = d.dimensionne || dimensionne;
    ouvertes_.push_back(*trouve);
    return *trouve;
}

void SitesPourcentages::fermer(int32_t definition, bool relatif) {
    definitions_[definition].relatif = definitions_[definition].relatif || relatif;
    ouvertes_.pop_back();
}

void SitesPourcentages::utiliser(const QString& cible, QSizeF site, bool dimensionne) {
    utilisations_.push_back({ouvertes_.empty() ? -1 : ouvertes_.back(), cible, site, dimensionne});
}

bool SitesPourcentages::deplace() const {
    const auto n = static_cast<size_t>(definitions_.size());
    // Who draws each element through a use in it.
    std::vector<std::vector<int32_t>> utilisateurs(n);
    std::vector<int32_t> cibles;
    for (const Utilisation& u : utilisations_) {
        cibles.push_back(par_id_.value(u.cible, -1));
        if (u.englobante >= 0 && cibles.back() >= 0)
            utilisateurs[static_cast<size_t>(cibles.back())].push_back(u.englobante);
    }
    // An element moves percentages with it when it holds them (`relatif`), or when a use in it,
    // or in an element it holds, draws one that does (`par_usage`). Spread from the elements
    // that hold them, each element marked once: chains and cycles of uses cost no more.
    std::vector<char> relatif(n), par_usage(n);
    std::vector<int32_t> a_suivre;
    for (size_t k = 0; k < n; ++k)
        if ((relatif[k] = definitions_[k].relatif)) a_suivre.push_back(static_cast<int32_t>(k));
    auto marquer = [&](int32_t d) {
        if (d < 0 || par_usage[static_cast<size_t>(d)]) return;
        par_usage[static_cast<size_t>(d)] = relatif[static_cast<size_t>(d)] = 1;
        a_suivre.push_back(d);
    };
    while (!a_suivre.empty()) {
        const auto d = static_cast<size_t>(a_suivre.back());
        a_suivre.pop_back();
        if (relatif[d])
            for (const int32_t u : utilisateurs[d]) marquer(u);
        if (par_usage[d]) marquer(definitions_[d].parent);
    }
    for (size_t k = 0; k < utilisations_.size(); ++k) {
        if (cibles[k] < 0 || !relatif[static_cast<size_t>(cibles[k])]) continue;
        const Definition& d = definitions_[static_cast<size_t>(cibles[k])];
        const Utilisation& u = utilisations_[k];
        if (d.sites_divers || d.site != u.site || (d.dimensionne && u.dimensionne)) return true;
    }
    return false;
}

}  // namespace svg
