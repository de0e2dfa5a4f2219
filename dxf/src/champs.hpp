// The group codes of an entity kind, each declared once with the member it fills: one
// table that reading, querying and writing all go through.
#pragma once
#include <cstdint>
#include <cstring>
#include <cstddef>

#include "dxf/entities.hpp"

namespace dxfdetail {

bool ecrire_xyz(dxfWriter& e, int32_t base, const dxfXYZ& p);
bool prendre_xyz(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p);
bool donner_xyz(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v);
float reduire_degres(float a);
float reduire_radians(float a);
bool ecrire_reel_code(dxfWriter& e, int32_t code, float v);
bool ecrire_entier16_code(dxfWriter& e, int32_t code, int16_t v);
bool ecrire_chaine_code(dxfWriter& e, int32_t code, const char* s);

// One group code of entity kind E (a point takes its codes base, base + 10, base + 20).
template <class E>
struct dxfChamp {
    enum class Genre { Point, Reel, Entier16, Marque };
    int32_t code;
    Genre genre;
    dxfXYZ E::*point = nullptr;
    float E::*reel = nullptr;
    int16_t E::*entier = nullptr;
    const char* marque = nullptr;       // a subclass marker: accepted when read, always written
    float (*ramener)(float) = nullptr;  // an angle brought into its range when read
    bool si_non_nul = false;            // written only when not 0 (a point: not the Z axis)
};

template <class E>
constexpr dxfChamp<E> point(int32_t code, dxfXYZ E::*m, bool si_non_nul = false) {
    return {code, dxfChamp<E>::Genre::Point, m, nullptr, nullptr, nullptr, nullptr, si_non_nul};
}
template <class E>
constexpr dxfChamp<E> reel(int32_t code, float E::*m, bool si_non_nul = false,
                           float (*ramener)(float) = nullptr) {
    return {code, dxfChamp<E>::Genre::Reel, nullptr, m, nullptr, nullptr, ramener, si_non_nul};
}
template <class E>
constexpr dxfChamp<E> entier16(int32_t code, int16_t E::*m, bool si_non_nul = false) {
    return {code, dxfChamp<E>::Genre::Entier16, nullptr, nullptr, m, nullptr, nullptr, si_non_nul};
}
template <class E>
constexpr dxfChamp<E> marque(int32_t code, const char* texte) {
    return {code, dxfChamp<E>::Genre::Marque, nullptr, nullptr, nullptr, texte, nullptr, false};
}

// Takes a record read from the file into its member; false when no row has its code.
template <class E, std::size_t N>
bool prendre(E& e, const dxfChamp<E> (&t)[N], int32_t code, const dxfValeur& v) {
    using G = typename dxfChamp<E>::Genre;
    for (const auto& c : t) {
        switch (c.genre) {
            case G::Point:
                if (prendre_xyz(code, c.code, v, e.*c.point)) return true;
                break;
            case G::Reel:
                if (code != c.code) break;
                e.*c.reel = c.ramener ? c.ramener(v.Reel) : v.Reel;
                return true;
            case G::Entier16:
                if (code != c.code) break;
                e.*c.entier = v.Entier16;
                return true;
            case G::Marque:
                if (code == c.code && v.Chaine && std::strcmp(v.Chaine, c.marque) == 0) return true;
                break;
        }
    }
    return false;
}

// The value a code holds, for a query; markers are not queried.
template <class E, std::size_t N>
bool donner(const E& e, const dxfChamp<E> (&t)[N], int32_t code, dxfValeur& v) {
    using G = typename dxfChamp<E>::Genre;
    for (const auto& c : t) {
        switch (c.genre) {
            case G::Point:
                if (donner_xyz(code, c.code, e.*c.point, v)) return true;
                break;
            case G::Reel:
                if (code != c.code) break;
                v = dxfValeur::de_reel(e.*c.reel);
                return true;
            case G::Entier16:
                if (code != c.code) break;
                v = dxfValeur::de_entier16(e.*c.entier);
                return true;
            case G::Marque: break;
        }
    }
    return false;
}

// Writes the rows in their order.
template <class E, std::size_t N>
bool ecrire(const E& e, const dxfChamp<E> (&t)[N], dxfWriter& w) {
    using G = typename dxfChamp<E>::Genre;
    for (const auto& c : t) {
        bool ok = true;
        switch (c.genre) {
            case G::Point:
                if (!(c.si_non_nul && (e.*c.point).est_axe_z()))
                    ok = ecrire_xyz(w, c.code, e.*c.point);
                break;
            case G::Reel:
                if (!(c.si_non_nul && e.*c.reel == 0)) ok = ecrire_reel_code(w, c.code, e.*c.reel);
                break;
            case G::Entier16:
                if (!(c.si_non_nul && e.*c.entier == 0))
                    ok = ecrire_entier16_code(w, c.code, e.*c.entier);
                break;
            case G::Marque: ok = ecrire_chaine_code(w, c.code, c.marque); break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace dxfdetail
