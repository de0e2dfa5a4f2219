// What a drawing's uses unfold into. The renderer draws a use by drawing what it names in
// place, so a few hundred bytes of uses of uses can ask for 1e8 copies or more; and it leaves
// out, without a word, a use nested under four others once it has drawn a few hundred under
// the same outer use, which cuts a legitimate sheet of 10,000 holes placed four uses deep.
// Here each use the drawing draws is weighed first, by what its unfolding would write out in
// full; uses are kept whole while what one import may unfold allows, and the definitions they
// draw are written so that no use lies under more than three others: a use that would is
// replaced by what it names, inside a group that places it as the use did.
#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "svg_interne.hpp"

namespace svg {
namespace {

// Uses the renderer draws under a use, at most, without leaving any out.
constexpr int kHauteurMax = 3;
// Uses drawn through more uses than this are left out: legitimate drawings nest a few.
constexpr int kProfondeurMax = 32;
// The renderer reads no document nested deeper than about this; neither is it read here.
constexpr size_t kImbricationMax = 2048;
constexpr int64_t kSature = int64_t{1} << 60;

int64_t somme(int64_t a, int64_t b) { return std::min(a + b, kSature); }

enum class Genre : uint8_t { Autre, Utilisation, Definitions };

struct Element {
    int32_t debut = 0;      // its '<' in the text
    int32_t ouverture = 0;  // after its start tag
    int32_t fin = 0;        // after its end tag
    int32_t apres = 0;      // the first element after its content
    int32_t cible = -1;     // a use: the element the renderer draws for it
    int32_t groupe = -1;    // a use: the elements bearing the id it names
    Genre genre = Genre::Autre;
    uint8_t etat = 0;       // its unfolding: 0 not weighed, 1 being weighed, 2 weighed
    int8_t hauteur = 0;     // uses under it once written out; a use: the most of what it names
    int8_t chaine = 0;      // uses under it, written out or not; a use: the most of what it names
    bool cyclique = false;  // a use that draws what holds it
    bool dessine = false;   // drawn whole by a use kept, as written again where it stands
    bool parcouru = false;  // its uses looked through for what they draw
    bool garde = false;     // a use drawn in place and kept
    int64_t poids = 0;      // what it unfolds into; a use: the most of what it names
};

// A use's start tag taken apart: the prefix of its name and its attributes as written.
struct Balise {
    std::string_view prefixe;
    std::vector<std::pair<std::string_view, std::string_view>> attributs;  // name, quoted value
};

Balise analyser(std::string_view t) {
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    Balise b;
    size_t i = 1;  // after '<'
    while (i < t.size() && !blanc(t[i]) && t[i] != '/' && t[i] != '>') ++i;
    const std::string_view nom = t.substr(1, i - 1);
    b.prefixe = nom.substr(0, nom.rfind(':') + 1);
    while (i < t.size()) {
        while (i < t.size() && blanc(t[i])) ++i;
        if (i >= t.size() || t[i] == '/' || t[i] == '>') break;
        const size_t n = i;
        while (i < t.size() && t[i] != '=' && !blanc(t[i])) ++i;
        const std::string_view attribut = t.substr(n, i - n);
        while (i < t.size() && (blanc(t[i]) || t[i] == '=')) ++i;
        if (i >= t.size()) break;
        const size_t v = i;
        const size_t fin = t.find(t[i], i + 1);
        if (fin == std::string_view::npos) break;
        b.attributs.emplace_back(attribut, t.substr(v, fin + 1 - v));
        i = fin + 1;
    }
    return b;
}

// A use's x or y as the renderer reads it: its units at 90 pixels an inch, a percentage
// as a plain number.
double longueur_utilisation(std::string_view guillemets) {
    std::string_view t =
        guillemets.size() >= 2 ? guillemets.substr(1, guillemets.size() - 2) : std::string_view();
    auto rogner = [&] {
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
            t.remove_prefix(1);
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    };
    rogner();
    double facteur = 1;
    static const struct {
        std::string_view unite;
        double facteur;
    } unites[] = {{"%", 1},         {"px", 1},        {"pc", 1}, {"pt", 1.25},
                  {"mm", 3.543307}, {"cm", 35.43307}, {"in", 90}};
    for (const auto& u : unites)
        if (t.ends_with(u.unite)) {
            t.remove_suffix(u.unite.size());
            facteur = u.facteur;
            break;
        }
    rogner();
    double v = 0;
    const char* fin = nullptr;
    if (!nombre(t.data(), t.data() + t.size(), v, fin) || !std::isfinite(v)) return 0;
    return v * facteur;
}

class Deplieur {
public:
    explicit Deplieur(const QByteArray& texte) : t_(texte) {}

    // Takes the document apart; false when it does not read, or lies nested deeper than the
    // renderer reads (`profond`).
    bool indexer();
    bool profond = false;
    // Weighs the uses drawn in place and keeps those that fit; true when the document must
    // be written again.
    bool peser();
    QByteArray ecrire();
    bool coupe() const { return coupe_; }

private:
    enum class Decision { Garder, Supprimer, Deplier };
    struct Contexte {
        int32_t apres;
        bool retenu;      // inside a definition a use kept draws
        bool definition;  // inside definitions, not drawn there
    };

    int32_t taille(int32_t i) const { return e_[i].fin - e_[i].debut; }
    int32_t groupe(const std::string& id);
    void utilisation(int32_t u, int profondeur);
    void evaluer(int32_t c, int profondeur);
    void retenir(int32_t u);
    void parcourir(int32_t c);
    Decision decision(const Element& x, const Contexte& c) const;
    Contexte entrer(int32_t i, const Contexte& c) const;
    void emettre(int32_t i, const Contexte& parent, QByteArray& sortie, int profondeur);
    void deplier(int32_t u, QByteArray& sortie, int profondeur);

    QByteArray t_;
    std::vector<Element> e_;
    std::vector<std::vector<int32_t>> groupes_;
    std::unordered_map<std::string, int32_t> ids_;
    int64_t travail_ = 0, travailMax_ = 0;
    bool abandon_ = false, coupe_ = false, reecrire_ = false;
    // The document written again holds at most this much more than the document read.
    qsizetype limite_ = 0;
    bool trop_ = false;
};

int32_t Deplieur::groupe(const std::string& id) {
    const auto [it, nouveau] = ids_.try_emplace(id, static_cast<int32_t>(groupes_.size()));
    if (nouveau) groupes_.emplace_back();
    return it->second;
}

namespace {

// From `p`, after the first `motif` in [p, f); f when there is none.
const char* apres_motif(const char* p, const char* f, std::string_view motif) {
    const std::string_view reste(p, static_cast<size_t>(f - p));
    const size_t k = reste.find(motif);
    return k == std::string_view::npos ? f : p + k + motif.size();
}

// After a document type declaration starting at `p`, its internal subset included.
const char* apres_dtd(const char* p, const char* f) {
    bool sousEnsemble = false;
    while (p < f) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            const char* fin = static_cast<const char*>(std::memchr(p + 1, c, size_t(f - p - 1)));
            p = fin ? fin + 1 : f;
        } else if (sousEnsemble && c == '<' &&
                   std::string_view(p, size_t(f - p)).starts_with("<!--")) {
            p = apres_motif(p + 4, f, "-->");
        } else {
            if (c == '[') sousEnsemble = true;
            if (c == ']') sousEnsemble = false;
            ++p;
            if (c == '>' && !sousEnsemble) break;
        }
    }
    return p;
}

// An attribute's value as the renderer reads it: the five entities and character references
// written as what they stand for.
std::string valeur(std::string_view v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            s += v[i];
            continue;
        }
        const size_t fin = v.find(';', i);
        if (fin == std::string_view::npos) {
            s += v.substr(i);
            break;
        }
        const std::string_view e = v.substr(i + 1, fin - i - 1);
        static const std::pair<std::string_view, char> noms[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool lu = false;
        for (const auto& [nom, c] : noms)
            if (e == nom) {
                s += c;
                lu = true;
            }
        if (!lu && e.starts_with('#')) {
            const bool hexa = e.size() > 1 && (e[1] == 'x' || e[1] == 'X');
            uint32_t c = 0;
            const char* d = e.data() + (hexa ? 2 : 1);
            if (std::from_chars(d, e.data() + e.size(), c, hexa ? 16 : 10).ec == std::errc()) {
                const char32_t u = c;
                s += QString::fromUcs4(&u, 1).toStdString();
                lu = true;
            }
        }
        if (!lu) s += v.substr(i, fin - i + 1);
        i = fin;
    }
    return s;
}

}  // namespace

// The document is as the view box and symbol rewriting wrote it: each element's start tag,
// its attributes quoted with '"', and its end are found from the bytes.
bool Deplieur::indexer() {
    const char* const d = t_.constData();
    const char* const f = d + t_.size();
    std::vector<int32_t> pile, differes;
    std::vector<int32_t> dernier;  // for each id, the last element bearing it so far
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (const char* p = d; (p = static_cast<const char*>(std::memchr(p, '<', size_t(f - p))));) {
        const std::string_view reste(p, size_t(f - p));
        if (reste.starts_with("<?")) {
            p = apres_motif(p + 2, f, "?>");
        } else if (reste.starts_with("<!--")) {
            p = apres_motif(p + 4, f, "-->");
        } else if (reste.starts_with("<![CDATA[")) {
            p = apres_motif(p + 9, f, "]]>");
        } else if (reste.starts_with("<!")) {
            p = apres_dtd(p + 2, f);
        } else if (reste.starts_with("</")) {
            if (pile.empty()) return false;
            const char* fin = static_cast<const char*>(std::memchr(p, '>', size_t(f - p)));
            if (!fin) return false;
            p = fin + 1;
            Element& x = e_[pile.back()];
            x.fin = static_cast<int32_t>(p - d);
            x.apres = static_cast<int32_t>(e_.size());
            pile.pop_back();
        } else {
            if (pile.size() >= kImbricationMax || e_.size() >= size_t{INT32_MAX / 2}) {
                profond = true;
                return false;
            }
            Element x;
            x.debut = static_cast<int32_t>(p - d);
            const char* n = ++p;
            while (p < f && !blanc(*p) && *p != '/' && *p != '>') ++p;
            std::string_view nom(n, size_t(p - n));
            if (const size_t deux = nom.rfind(':'); deux != std::string_view::npos)
                nom.remove_prefix(deux + 1);
            if (nom == "use") x.genre = Genre::Utilisation;
            if (nom == "defs") x.genre = Genre::Definitions;
            std::string_view id, idXml, href, lienXml;
            bool vide = false;
            while (true) {
                while (p < f && blanc(*p)) ++p;
                if (p >= f) return false;
                if (*p == '>' || *p == '/') {
                    vide = *p == '/';
                    p = std::min(f, p + (vide ? 2 : 1));
                    break;
                }
                const char* a = p;
                while (p < f && *p != '=' && !blanc(*p)) ++p;
                const std::string_view attribut(a, size_t(p - a));
                while (p < f && (blanc(*p) || *p == '=')) ++p;
                if (p >= f || (*p != '"' && *p != '\'')) return false;
                const char* v = p + 1;
                const char* fin = static_cast<const char*>(std::memchr(v, *p, size_t(f - v)));
                if (!fin) return false;
                const std::string_view texte(v, size_t(fin - v));
                if (attribut == "id") id = texte;
                if (attribut == "xml:id") idXml = texte;
                if (attribut == "href") href = texte;
                if (attribut == "xlink:href") lienXml = texte;
                p = fin + 1;
            }
            x.ouverture = static_cast<int32_t>(p - d);
            const int32_t i = static_cast<int32_t>(e_.size());
            // The names the renderer gives its elements, and finds uses' targets by: the
            // last element so named before the use, else the last of all.
            const std::string nomme = valeur(id.empty() ? idXml : id);
            if (!nomme.empty()) {
                const int32_t g = groupe(nomme);
                dernier.resize(groupes_.size(), -1);
                groupes_[g].push_back(i);
                dernier[g] = i;
            }
            if (x.genre == Genre::Utilisation) {
                const std::string lien = valeur(lienXml.empty() ? href : lienXml);
                if (!lien.empty()) {
                    // The renderer drops the first character, whatever it is.
                    x.groupe = groupe(QString::fromStdString(lien).mid(1).toStdString());
                    dernier.resize(groupes_.size(), -1);
                    x.cible = dernier[x.groupe];
                    if (x.cible < 0) differes.push_back(i);
                }
            }
            if (vide) {
                x.fin = x.ouverture;
                x.apres = i + 1;
            } else {
                pile.push_back(i);
            }
            e_.push_back(x);
        }
    }
    if (!pile.empty() || e_.empty()) return false;
    for (const int32_t u : differes)
        if (!groupes_[e_[u].groupe].empty()) e_[u].cible = groupes_[e_[u].groupe].back();
    return true;
}

// What a use unfolds into: the most of the elements its id names (which one the renderer
// takes may depend on where they stand). One that draws what holds it draws nothing.
void Deplieur::utilisation(int32_t u, int profondeur) {
    int64_t poids = 0;
    int hauteur = 0, chaine = 0;
    for (const int32_t c : groupes_[e_[u].groupe]) {
        if (e_[c].etat == 1) e_[u].cyclique = true;
        evaluer(c, profondeur + 1);
        poids = std::max(poids, e_[c].poids);
        hauteur = std::max<int>(hauteur, e_[c].hauteur);
        chaine = std::max<int>(chaine, e_[c].chaine);
    }
    // Uses drawn through more than kProfondeurMax others never fit, however they were first
    // reached.
    if (chaine >= kProfondeurMax) poids = kSature;
    e_[u].poids = e_[u].cyclique ? 0 : poids;
    e_[u].hauteur = static_cast<int8_t>(e_[u].cyclique ? 0 : hauteur);
    e_[u].chaine = static_cast<int8_t>(e_[u].cyclique ? 0 : std::min(chaine, kProfondeurMax));
}

// The element c as a use draws it: its own text, and what the uses it draws unfold into.
void Deplieur::evaluer(int32_t c, int profondeur) {
    Element& x = e_[c];
    if (x.etat != 0) return;
    if (profondeur > kProfondeurMax) {  // never fits, and is never weighed further
        x.poids = kSature;
        x.hauteur = kHauteurMax;
        x.chaine = kProfondeurMax;
        x.etat = 2;
        return;
    }
    x.etat = 1;
    int64_t poids = taille(c);
    int hauteur = 0, chaine = 0;
    for (int32_t j = c; j < x.apres && x.genre != Genre::Definitions;) {
        if (++travail_ > travailMax_) {
            abandon_ = true;
            break;
        }
        const Element& y = e_[j];
        if (j != c && y.genre == Genre::Definitions) {
            j = y.apres;
            continue;
        }
        if (y.genre == Genre::Utilisation) {
            if (y.groupe >= 0 && !y.cyclique) utilisation(j, profondeur);
            if (y.groupe >= 0 && !y.cyclique) {
                poids = somme(poids, y.poids);
                // A use under which three are drawn is written out here: no deeper then.
                hauteur = std::max(hauteur, std::min(y.hauteur + 1, kHauteurMax));
                chaine = std::max(chaine, std::min(y.chaine + 1, kProfondeurMax));
            }
            j = y.apres;
            continue;
        }
        ++j;
    }
    x.poids = poids;
    x.hauteur = static_cast<int8_t>(hauteur);
    x.chaine = static_cast<int8_t>(chaine);
    x.etat = 2;
}

// The elements a kept use names are drawn whole, as written again where they stand.
void Deplieur::retenir(int32_t u) {
    for (const int32_t c : groupes_[e_[u].groupe]) {
        if (e_[c].dessine) continue;
        e_[c].dessine = true;
        parcourir(c);
    }
}

// What the uses of an element drawn whole draw: what a use kept names is drawn whole (retenir);
// what a use written out names is written inside it, and only looked through.
void Deplieur::parcourir(int32_t c) {
    Element& x = e_[c];
    if (x.parcouru) return;
    x.parcouru = true;
    for (int32_t j = c; j < x.apres && x.genre != Genre::Definitions;) {
        const Element& y = e_[j];
        if (j != c && y.genre == Genre::Definitions) {
            j = y.apres;
            continue;
        }
        if (y.genre == Genre::Utilisation) {
            if (y.groupe >= 0) {
                reecrire_ = reecrire_ || y.cyclique || y.hauteur >= kHauteurMax;
                if (!y.cyclique && y.hauteur >= kHauteurMax && y.cible >= 0)
                    parcourir(y.cible);
                else if (!y.cyclique)
                    retenir(j);
            }
            j = y.apres;
            continue;
        }
        ++j;
    }
}

bool Deplieur::peser() {
    travailMax_ = 32 * static_cast<int64_t>(e_.size()) + 1'000'000;
    int64_t reste = kDepliageMax;
    for (int32_t j = 0; j < static_cast<int32_t>(e_.size());) {
        Element& x = e_[j];
        if (x.genre == Genre::Definitions) {
            j = x.apres;
            continue;
        }
        if (x.genre == Genre::Utilisation && x.groupe >= 0) {
            utilisation(j, 0);
            if (abandon_) break;
            if (x.cyclique) {
                reecrire_ = true;
            } else if (x.poids <= reste) {
                reste -= x.poids;
                x.garde = true;
                retenir(j);
            } else {
                coupe_ = reecrire_ = true;
            }
            j = x.apres;
            continue;
        }
        ++j;
    }
    if (abandon_) coupe_ = reecrire_ = true;
    return reecrire_;
}

Deplieur::Contexte Deplieur::entrer(int32_t i, const Contexte& c) const {
    const Element& x = e_[i];
    Contexte d{x.apres, c.retenu || x.dessine, x.dessine ? false : c.definition};
    if (x.genre == Genre::Definitions) d.definition = true;
    return d;
}

Deplieur::Decision Deplieur::decision(const Element& x, const Contexte& c) const {
    if (c.definition || x.groupe < 0 || groupes_[x.groupe].empty()) return Decision::Garder;
    if (x.cyclique || abandon_) return Decision::Supprimer;
    if (c.retenu) return x.hauteur >= kHauteurMax ? Decision::Deplier : Decision::Garder;
    return x.garde ? Decision::Garder : Decision::Supprimer;
}

// The text of element i with the uses it holds decided: kept, left out or written out.
void Deplieur::emettre(int32_t i, const Contexte& parent, QByteArray& sortie, int profondeur) {
    trop_ = trop_ || sortie.size() > limite_;
    if (trop_) return;
    const char* const d = t_.constData();
    if (e_[i].genre == Genre::Utilisation) {
        switch (decision(e_[i], parent)) {
            case Decision::Garder: sortie.append(d + e_[i].debut, taille(i)); break;
            case Decision::Deplier: deplier(i, sortie, profondeur); break;
            case Decision::Supprimer: break;
        }
        return;
    }
    std::vector<Contexte> pile{entrer(i, parent)};
    int32_t copie = e_[i].debut;
    for (int32_t j = i + 1; j < e_[i].apres;) {
        while (j >= pile.back().apres) pile.pop_back();
        const Element& x = e_[j];
        if (x.genre == Genre::Utilisation) {
            const Decision decide = decision(x, pile.back());
            if (decide != Decision::Garder) {
                sortie.append(d + copie, x.debut - copie);
                if (decide == Decision::Deplier) deplier(j, sortie, profondeur);
                copie = x.fin;
            }
            j = x.apres;
            continue;
        }
        if (x.apres > j + 1) pile.push_back(entrer(j, pile.back()));
        ++j;
    }
    sortie.append(d + copie, e_[i].fin - copie);
}

// A use written out: a group with its attributes but those that name or place what it draws,
// a group that moves it by the use's x and y, and what it names.
void Deplieur::deplier(int32_t u, QByteArray& sortie, int profondeur) {
    const Element& x = e_[u];
    const Balise b =
        analyser(std::string_view(t_.constData() + x.debut, size_t(x.ouverture - x.debut)));
    std::string_view dx, dy;
    auto groupe = [&](std::string_view suite) {
        sortie += '<';
        sortie.append(b.prefixe.data(), qsizetype(b.prefixe.size()));
        sortie += 'g';
        sortie.append(suite.data(), qsizetype(suite.size()));
    };
    groupe({});
    for (const auto& [nom, valeur] : b.attributs) {
        if (nom == "x") dx = valeur;
        if (nom == "y") dy = valeur;
        if (nom == "x" || nom == "y" || nom == "width" || nom == "height" || nom == "href" ||
            nom == "xlink:href")
            continue;
        sortie += ' ';
        sortie.append(nom.data(), qsizetype(nom.size()));
        sortie += '=';
        sortie.append(valeur.data(), qsizetype(valeur.size()));
    }
    sortie += '>';
    const double tx = longueur_utilisation(dx), ty = longueur_utilisation(dy);
    const bool decale = tx != 0 || ty != 0;
    if (decale) {
        char n[80] = " transform=\"translate(";
        char* p = n + std::strlen(n);
        p = std::to_chars(p, n + 50, tx).ptr;
        *p++ = ' ';
        p = std::to_chars(p, n + 76, ty).ptr;
        std::memcpy(p, ")\">", 3);
        groupe({n, size_t(p + 3 - n)});
    }
    emettre(x.cible, Contexte{0, true, false}, sortie, profondeur + 1);
    const std::string fin = "</" + std::string(b.prefixe) + "g>";
    if (decale) sortie += fin;
    sortie += fin;
}

QByteArray Deplieur::ecrire() {
    limite_ = t_.size() + 2 * kDepliageMax;
    QByteArray sortie;
    sortie.reserve(t_.size());
    sortie.append(t_.constData(), e_[0].debut);
    emettre(0, Contexte{0, false, false}, sortie, 0);
    sortie.append(t_.constData() + e_[0].fin, t_.size() - e_[0].fin);
    if (trop_) {  // never met by what the weighing keeps; left out whole if ever it is
        coupe_ = true;
        return {};
    }
    return sortie;
}

}  // namespace

Depliage deplier(const QByteArray& document) {
    Deplieur d(document);
    // A document the renderer cannot read either is left as it is; one nested too deep is not
    // drawn at all, whatever it unfolds into.
    if (!d.indexer()) return {d.profond ? QByteArray() : document, false};
    if (!d.peser()) return {document, false};
    return {d.ecrire(), d.coupe()};
}

}  // namespace svg
