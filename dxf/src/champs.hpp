// The group codes of an entity kind, each declared once with the member it fills: one
// table that reading, querying and writing all go through, row by row in the order the
// kind writes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>

#include "dxf/entities.hpp"

namespace dxfdetail {

bool ecrire_xyz(dxfWriter& e, int32_t base, const dxfXYZ& p, int32_t pas = 10);
bool prendre_xyz(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p, int32_t pas = 10);
bool donner_xyz(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v, int32_t pas = 10);
float reduire_degres(float a);
float reduire_radians(float a);
bool ecrire_reel_code(dxfWriter& e, int32_t code, float v);
bool ecrire_entier16_code(dxfWriter& e, int32_t code, int16_t v);
bool ecrire_chaine_code(dxfWriter& e, int32_t code, const char* s);

// One group code of entity kind E, or the codes of one of its members: a point takes its
// codes code, code + pas, code + 2 pas; four indexes the codes code to code + 3; a
// repeated group (an array of the entity, one value a group) the codes it lists. A row is
// written at its place among what every entity writes: after the head, after the
// extrusion (39, 210), or after the stored records.
template <class E>
struct dxfChamp {
    enum class Genre { Point, Reel, Entier16, Entier32, Texte, Nom, Marque, Indices, Serie };
    // When the row is written: always, unless its value is its default, or when `si` says.
    enum class Quand { Toujours, SaufDefaut, Si };
    enum class Place { Tete, ApresExtrusion, Fin };

    int32_t code;
    Genre genre;
    dxfXYZ E::*point = nullptr;
    float E::*reel = nullptr;
    int16_t E::*entier = nullptr;
    int32_t E::*entier32 = nullptr;
    std::string E::*texte = nullptr;          // a text, read or not as `lu` says
    bool E::*lu = nullptr;                    // the text was read: it answers only then
    const char* E::*nom = nullptr;            // a name pooled in the drawing,
    void (E::*fixer)(const char*) = nullptr;  // given by its setter
    const char* marque = nullptr;  // a subclass marker: accepted when read, always written
    int16_t (E::*indices)[4] = nullptr;
    int32_t (*combien)(const E&) = nullptr;  // Indices: how many are written
    // A repeated group: its codes (0 past the last), taking a value, answering the
    // index-th, writing them all.
    int32_t codes[5] = {};
    bool (*prendre_serie)(E&, int32_t code, const dxfValeur&) = nullptr;
    bool (*donner_serie)(const E&, int32_t code, int32_t index, dxfValeur&) = nullptr;
    bool (*ecrire_serie)(const E&, dxfWriter&) = nullptr;
    int32_t pas = 10;
    Place place = Place::Tete;
    Quand quand = Quand::Toujours;
    float defaut[3] = {0, 0, 0};                // a point's three coordinates, a number's first
    bool (*si)(const E&) = nullptr;             // Quand::Si
    bool repond_si_ecrit = false;               // answers a query only when it would be written
    float (*ramener)(float) = nullptr;          // an angle brought into its range when read
    void (*apres)(E&, int32_t code) = nullptr;  // what taking the value changes besides
    int32_t (*ecrit)(const E&) = nullptr;       // an integer written instead of the member's

    // The row with one of its fields changed.
    template <class M, class V>
    constexpr dxfChamp avec(M dxfChamp::*m, V v) const {
        dxfChamp c = *this;
        c.*m = v;
        return c;
    }
    // Not written when the value is `x` (a point: when its coordinates are x, y, z).
    constexpr dxfChamp sauf(float x, float y = 0, float z = 0) const {
        dxfChamp c = avec(&dxfChamp::quand, Quand::SaufDefaut);
        c.defaut[0] = x;
        c.defaut[1] = y;
        c.defaut[2] = z;
        return c;
    }
    constexpr dxfChamp ecrit_si(bool (*f)(const E&)) const {
        return avec(&dxfChamp::quand, Quand::Si).avec(&dxfChamp::si, f);
    }
    constexpr dxfChamp repond_seulement_ecrit() const {
        return avec(&dxfChamp::repond_si_ecrit, true);
    }
    constexpr dxfChamp ramene(float (*f)(float)) const { return avec(&dxfChamp::ramener, f); }
    constexpr dxfChamp puis(void (*f)(E&, int32_t)) const { return avec(&dxfChamp::apres, f); }
    constexpr dxfChamp ecrit_valeur(int32_t (*f)(const E&)) const {
        return avec(&dxfChamp::ecrit, f);
    }
    constexpr dxfChamp de_pas(int32_t p) const { return avec(&dxfChamp::pas, p); }
    constexpr dxfChamp apres_extrusion() const {
        return avec(&dxfChamp::place, Place::ApresExtrusion);
    }
    constexpr dxfChamp a_la_fin() const { return avec(&dxfChamp::place, Place::Fin); }
};

// A point, a real or an integer: the kind of the row follows the member's type.
template <class E, class T>
constexpr dxfChamp<E> champ(int32_t code, T E::*m) {
    using G = typename dxfChamp<E>::Genre;
    dxfChamp<E> c{.code = code, .genre = G::Point};
    if constexpr (std::is_same_v<T, dxfXYZ>) {
        c.point = m;
    } else if constexpr (std::is_same_v<T, float>) {
        c.genre = G::Reel;
        c.reel = m;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        c.genre = G::Entier16;
        c.entier = m;
    } else {
        static_assert(std::is_same_v<T, int32_t>, "a point, a float or an integer");
        c.genre = G::Entier32;
        c.entier32 = m;
    }
    return c;
}
// A text and the flag saying it was read: written always, or only once read (ecrit_si).
template <class E>
constexpr dxfChamp<E> texte(int32_t code, std::string E::*m, bool E::*lu) {
    return {.code = code, .genre = dxfChamp<E>::Genre::Texte, .texte = m, .lu = lu};
}
template <class E>
constexpr dxfChamp<E> nom(int32_t code, const char* E::*m, void (E::*fixer)(const char*)) {
    return {.code = code, .genre = dxfChamp<E>::Genre::Nom, .nom = m, .fixer = fixer};
}
template <class E>
constexpr dxfChamp<E> marque(int32_t code, const char* texte) {
    return {.code = code, .genre = dxfChamp<E>::Genre::Marque, .marque = texte};
}
template <class E>
constexpr dxfChamp<E> indices(int32_t code, int16_t (E::*m)[4], int32_t (*combien)(const E&)) {
    return {.code = code, .genre = dxfChamp<E>::Genre::Indices, .indices = m, .combien = combien};
}
// A repeated group: the codes of one element, and how its values are taken, answered and
// written.
template <class E>
constexpr dxfChamp<E> serie(std::initializer_list<int32_t> codes,
                            bool (*prendre)(E&, int32_t, const dxfValeur&),
                            bool (*donner)(const E&, int32_t, int32_t, dxfValeur&),
                            bool (*ecrire)(const E&, dxfWriter&)) {
    dxfChamp<E> c{.code = *codes.begin(),
                  .genre = dxfChamp<E>::Genre::Serie,
                  .prendre_serie = prendre,
                  .donner_serie = donner,
                  .ecrire_serie = ecrire};
    int i = 0;
    for (int32_t k : codes) c.codes[i++] = k;
    return c;
}

// A group that the kind reads, answers and writes in its own way.
template <class E>
constexpr dxfChamp<E> propre(int32_t code, bool (*prendre)(E&, int32_t, const dxfValeur&),
                             bool (*donner)(const E&, int32_t, int32_t, dxfValeur&),
                             bool (*ecrire)(const E&, dxfWriter&)) {
    return serie<E>({code}, prendre, donner, ecrire);
}

template <class E>
bool est_de_la_serie(const dxfChamp<E>& c, int32_t code) {
    for (int32_t k : c.codes)
        if (k != 0 && k == code) return true;
    return false;
}

// Whether a row is written, its value considered.
template <class E>
bool a_ecrire(const E& e, const dxfChamp<E>& c) {
    using G = typename dxfChamp<E>::Genre;
    using Q = typename dxfChamp<E>::Quand;
    switch (c.quand) {
        case Q::Toujours: return true;
        case Q::Si: return c.si(e);
        case Q::SaufDefaut: break;
    }
    switch (c.genre) {
        case G::Point: {
            const dxfXYZ& p = e.*c.point;
            return p.x != c.defaut[0] || p.y != c.defaut[1] || p.z != c.defaut[2];
        }
        case G::Reel: return e.*c.reel != c.defaut[0];
        case G::Entier16: return e.*c.entier != static_cast<int16_t>(c.defaut[0]);
        case G::Entier32: return e.*c.entier32 != static_cast<int32_t>(c.defaut[0]);
        default: return true;
    }
}

// Whether a row is one for a code (a marker's text aside).
template <class E>
constexpr bool est_pour(const dxfChamp<E>& c, int32_t code) {
    using G = typename dxfChamp<E>::Genre;
    switch (c.genre) {
        case G::Point:
            return code == c.code || code == c.code + c.pas || code == c.code + 2 * c.pas;
        case G::Indices: return code >= c.code && code <= c.code + 3;
        case G::Serie:
            for (int32_t k : c.codes)
                if (k != 0 && k == code) return true;
            return false;
        default: return code == c.code;
    }
}

// The first row of a table for each group code up to the last of the binary types (the
// number of rows for a code no row is for): a value read goes straight to the rows that
// may take it, as most go to none of its kind's.
inline constexpr int32_t kCodesIndexes = 1072;
template <const auto& T>
struct PremiereLigne {
    uint8_t ligne[kCodesIndexes];
    constexpr PremiereLigne() : ligne() {
        constexpr std::size_t n = std::size(T);
        static_assert(n < 255);
        for (int32_t code = 0; code < kCodesIndexes; ++code) {
            ligne[code] = static_cast<uint8_t>(n);
            for (std::size_t i = 0; i < n; ++i)
                if (est_pour(T[i], code)) {
                    ligne[code] = static_cast<uint8_t>(i);
                    break;
                }
        }
    }
};
template <const auto& T>
inline constexpr PremiereLigne<T> kPremiereLigne;

// Takes a value read from the file into its member, trying the rows of the table from the
// first: false when no row has its code.
template <class E, std::size_t N>
bool prendre_des(E& e, const dxfChamp<E> (&t)[N], std::size_t premiere, int32_t code,
                 const dxfValeur& v) {
    using G = typename dxfChamp<E>::Genre;
    for (std::size_t i = premiere; i < N; ++i) {
        const auto& c = t[i];
        bool pris = false;
        switch (c.genre) {
            case G::Point: pris = prendre_xyz(code, c.code, v, e.*c.point, c.pas); break;
            case G::Reel:
                if (code != c.code) break;
                e.*c.reel = c.ramener ? c.ramener(v.Reel) : v.Reel;
                pris = true;
                break;
            case G::Entier16:
                if (code != c.code) break;
                e.*c.entier = v.Entier16;
                pris = true;
                break;
            case G::Entier32:
                if (code != c.code) break;
                e.*c.entier32 = v.Entier32;
                pris = true;
                break;
            case G::Texte:
                if (code != c.code) break;
                e.*c.texte = v.Chaine ? v.Chaine : "";
                e.*c.lu = true;
                pris = true;
                break;
            case G::Nom:
                if (code != c.code) break;
                (e.*c.fixer)(v.Chaine ? v.Chaine : "");
                pris = true;
                break;
            case G::Marque:
                pris = code == c.code && v.Chaine && std::strcmp(v.Chaine, c.marque) == 0;
                break;
            case G::Indices:
                if (code < c.code || code > c.code + 3) break;
                (e.*c.indices)[code - c.code] = v.Entier16;
                pris = true;
                break;
            case G::Serie:
                if (!est_de_la_serie(c, code)) break;
                return c.prendre_serie(e, code, v);
        }
        if (pris) {
            if (c.apres) c.apres(e, code);
            return true;
        }
    }
    return false;
}

// The same from the first row for the code.
template <const auto& T, class E>
bool prendre(E& e, int32_t code, const dxfValeur& v) {
    std::size_t premiere = 0;
    if (code >= 0 && code < kCodesIndexes) {
        premiere = kPremiereLigne<T>.ligne[code];
        if (premiere == std::size(T)) return false;
    }
    return prendre_des(e, T, premiere, code, v);
}

// The value a code holds (the index-th of a repeated group), for a query; markers are not
// queried.
template <class E, std::size_t N>
bool donner(const E& e, const dxfChamp<E> (&t)[N], int32_t code, int32_t index, dxfValeur& v) {
    using G = typename dxfChamp<E>::Genre;
    for (const auto& c : t) {
        if (c.genre == G::Serie) {
            if (est_de_la_serie(c, code)) return c.donner_serie(e, code, index, v);
            continue;
        }
        const bool sien = c.genre == G::Point ? code == c.code || code == c.code + c.pas ||
                                                    code == c.code + 2 * c.pas
                          : c.genre == G::Indices ? code >= c.code && code <= c.code + 3
                                                  : code == c.code;
        if (!sien || c.genre == G::Marque) continue;
        if (c.repond_si_ecrit && !a_ecrire(e, c)) return false;
        switch (c.genre) {
            case G::Point: return donner_xyz(code, c.code, e.*c.point, v, c.pas);
            case G::Reel: v = dxfValeur::de_reel(e.*c.reel); return true;
            case G::Entier16: v = dxfValeur::de_entier16(e.*c.entier); return true;
            case G::Entier32: v = dxfValeur::de_entier32(e.*c.entier32); return true;
            case G::Texte:
                if (!(e.*c.lu)) return false;
                v = dxfValeur::de_chaine((e.*c.texte).c_str());
                return true;
            case G::Nom:
                if (!(e.*c.nom)) return false;
                v = dxfValeur::de_chaine(e.*c.nom);
                return true;
            case G::Indices: v = dxfValeur::de_entier16((e.*c.indices)[code - c.code]); return true;
            default: return false;
        }
    }
    return false;
}

// Writes the rows of a place in their order.
template <class E, std::size_t N>
bool ecrire(const E& e, const dxfChamp<E> (&t)[N], dxfWriter& w,
            typename dxfChamp<E>::Place place = dxfChamp<E>::Place::Tete) {
    using G = typename dxfChamp<E>::Genre;
    for (const auto& c : t) {
        if (c.place != place || (c.genre != G::Serie && !a_ecrire(e, c))) continue;
        bool ok = true;
        switch (c.genre) {
            case G::Point: ok = ecrire_xyz(w, c.code, e.*c.point, c.pas); break;
            case G::Reel: ok = ecrire_reel_code(w, c.code, e.*c.reel); break;
            case G::Entier16:
                ok = ecrire_entier16_code(w, c.code,
                                          c.ecrit ? static_cast<int16_t>(c.ecrit(e)) : e.*c.entier);
                break;
            case G::Entier32:
                ok = w.EcrireCodeGroupe(c.code) &&
                     w.EcrireEntier32(c.ecrit ? c.ecrit(e) : e.*c.entier32);
                break;
            case G::Texte: ok = ecrire_chaine_code(w, c.code, (e.*c.texte).c_str()); break;
            case G::Nom: ok = ecrire_chaine_code(w, c.code, e.*c.nom ? e.*c.nom : ""); break;
            case G::Marque: ok = ecrire_chaine_code(w, c.code, c.marque); break;
            case G::Indices:
                for (int32_t i = 0, n = c.combien(e); ok && i < n; ++i)
                    ok = ecrire_entier16_code(w, c.code + i, (e.*c.indices)[i]);
                break;
            case G::Serie: ok = c.ecrire_serie(e, w); break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace dxfdetail

// Reading and querying an entity kind through its table, before the kind it derives from.
#define DXF_CHAMPS_PAR_TABLE(Classe, Base, table)                                                 \
    bool Classe::TraiterEnregistrement(int32_t code, const dxfValeur& v) {                        \
        return dxfdetail::prendre<table>(*this, code, v) || Base::TraiterEnregistrement(code, v); \
    }                                                                                             \
    bool Classe::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {            \
        return dxfdetail::donner(*this, table, code, index, v) ||                                 \
               Base::LireEnregistrement(code, v, index);                                          \
    }
