/*
 * Handles the group codes every entity shares: it creates an entity from its name, reads its
 * records while capturing the layer, answers queries for codes 8 and 62, and writes the common
 * header groups before the entity's own fields. Reading goes through dxfRecordHolder::Lire, which
 * passes each group to TraiterEnregistrement; the flags set there decide which stored records
 * EcrireCommun writes back and where. It also maps colour indices to RGB, reads nested entity
 * lists under a depth limit, and gives the extrusion and four-corner bases their field handling.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "champs.hpp"
#include "dxf/entities.hpp"
#include "dxf/tables.hpp"

// ---------------------------------------------------------------- helpers shared by the entity files

namespace dxfdetail {

// Writes the three groups base, base + pas and base + 2*pas. For example, base 10 with pas 10
// gives 10, 20, 30.
bool ecrire_xyz(dxfWriter& e, int32_t base, const dxfXYZ& p, int32_t pas) {
    return e.EcrireCodeGroupe(base) && e.EcrireReel(p.x) && e.EcrireCodeGroupe(base + pas) &&
           e.EcrireReel(p.y) && e.EcrireCodeGroupe(base + 2 * pas) && e.EcrireReel(p.z);
}

// Takes only the three codes of the point; returns false for any other, leaving p unchanged.
bool prendre_xyz(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p, int32_t pas) {
    if (code == base)
        p.x = v.Reel;
    else if (code == base + pas)
        p.y = v.Reel;
    else if (code == base + 2 * pas)
        p.z = v.Reel;
    else
        return false;
    return true;
}

bool donner_xyz(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v, int32_t pas) {
    if (code == base)
        v = dxfValeur::de_reel(p.x);
    else if (code == base + pas)
        v = dxfValeur::de_reel(p.y);
    else if (code == base + 2 * pas)
        v = dxfValeur::de_reel(p.z);
    else
        return false;
    return true;
}

// Angles far beyond a turn carry no more meaning than their remainder, and
// would make every later "add a turn until ordered" loop endless.
float reduire_degres(float a) { return std::fabs(a) > 3600.0f ? std::fmod(a, 360.0f) : a; }
// Reduces only beyond ten turns, so 20.0 stays 20.0. fmod keeps the sign: -70.0 gives about -7.17.
float reduire_radians(float a) {
    const float tour = 6.2831855f;
    return std::fabs(a) > 10 * tour ? std::fmod(a, tour) : a;
}

bool ecrire_reel_code(dxfWriter& e, int32_t code, float v) {
    return e.EcrireCodeGroupe(code) && e.EcrireReel(v);
}
bool ecrire_entier16_code(dxfWriter& e, int32_t code, int16_t v) {
    return e.EcrireCodeGroupe(code) && e.EcrireEntier16(v);
}
bool ecrire_chaine_code(dxfWriter& e, int32_t code, const char* s) {
    return e.EcrireCodeGroupe(code) && e.EcrireChaine(s);
}

}  // namespace dxfdetail

using namespace dxfdetail;

// ---------------------------------------------------------------- dxfEntity

dxfEntity::dxfEntity() : Calque(dxfLayerDef::CalqueParDefaut()) {}

dxfEntity::dxfEntity(dxfPlace place)
    : dxfRecordHolder(place), Calque(dxfLayerDef::CalqueParDefaut()) {}

// Dispatches on the first character, then compares whole names. Any other non-null name gives a
// dxfUnknownEntity holding that name; a null name gives null.
dxfEntity* dxfEntity::Creer(const char* nom, dxfMemoire* m) {
    if (!nom) return nullptr;
    switch (nom[0]) {
        case '3':
            if (!std::strcmp(nom, "3DFACE")) return faire<dxf3DFace>(m);
            break;
        case 'A':
            if (!std::strcmp(nom, "ARC")) return faire<dxfArc>(m);
            break;
        case 'B':
            if (!std::strcmp(nom, "BLOCK")) return faire<dxfBlock>(m);
            break;
        case 'C':
            if (!std::strcmp(nom, "CIRCLE")) return faire<dxfCircle>(m);
            break;
        case 'E':
            if (!std::strcmp(nom, "ELLIPSE")) return faire<dxfEllipse>(m);
            break;
        case 'I':
            if (!std::strcmp(nom, "INSERT")) return faire<dxfInsert>(m);
            break;
        case 'L':
            if (!std::strcmp(nom, "LINE")) return faire<dxfLine>(m);
            if (!std::strcmp(nom, "LWPOLYLINE")) return faire<dxfLWPolyline>(m);
            break;
        case 'P':
            if (!std::strcmp(nom, "POINT")) return faire<dxfPoint>(m);
            if (!std::strcmp(nom, "POLYLINE")) return faire<dxfPolyline>(m);
            break;
        case 'S':
            if (!std::strcmp(nom, "SOLID")) return faire<dxfSolid>(m);
            if (!std::strcmp(nom, "SPLINE")) return faire<dxfSpline>(m);
            break;
        case 'T':
            if (!std::strcmp(nom, "TEXT")) return faire<dxfText>(m);
            if (!std::strcmp(nom, "TRACE")) return faire<dxfTrace>(m);
            break;
        case 'V':
            if (!std::strcmp(nom, "VERTEX")) return faire<dxfVertex>(m);
            break;
        default: break;
    }
    return faire<dxfUnknownEntity>(m, nom);
}

// The layer name read as group 8 is held in capture while the records are read. It becomes a layer
// only after a successful read: the drawing registers it with colour 7, and without a name or a
// drawing the default layer is used. On failure Calque is left as it was.
bool dxfEntity::Lire(dxfReader& lecteur) {
    CaptureCalque capture;
    Drapeaux |= EN_LECTURE;
    NomCalqueLu = &capture;
    bool ok = dxfRecordHolder::Lire(lecteur);
    // The reading flag and the capture pointer are cleared before the result is checked, so
    // neither outlives this call.
    Drapeaux &= static_cast<uint16_t>(~EN_LECTURE);
    NomCalqueLu = nullptr;
    if (!ok) return false;
    if (capture.Lu && lecteur.Noms)
        Calque = lecteur.Noms->AjouterCalque(capture.Nom.c_str(), 7);
    else
        Calque = dxfLayerDef::CalqueParDefaut();
    return true;
}

// A true return means the group is taken here. Codes 5, 6, 330 and 360 return false after setting
// their flag, and EcrireCommun later looks them up among the stored records.
bool dxfEntity::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 8:
            if (NomCalqueLu) {
                NomCalqueLu->Nom = v.Chaine ? v.Chaine : "";
                NomCalqueLu->Lu = true;
            }
            return true;
        case 62:
            Couleur = v.Entier16;
            // Marks the colour as set by the file, apart from its value.
            Drapeaux |= COULEUR_PROPRE;
            return true;
        case 420: CouleurVraie = static_cast<uint32_t>(v.Entier32); return true;
        // 67 with 0 names model space: written back so, not moved to paper space.
        case 67: Drapeaux |= v.Entier16 != 0 ? ESPACE_PAPIER : ESPACE_OBJET; return true;
        case 100:
            Drapeaux |= MARQUEURS;
            // Only the AcDbEntity marker is taken; other subclass markers are left to be stored,
            // where debut_champs finds them.
            return v.Chaine && std::strcmp(v.Chaine, "AcDbEntity") == 0;
        case 102: return true;
        case 330: Drapeaux |= REACTEURS; return false;
        case 360: Drapeaux |= DICTIONNAIRE; return false;
        case 5: Drapeaux |= HANDLE; return false;
        case 6: Drapeaux |= TYPE_LIGNE; return false;
        default: return false;
    }
}

// Falls back to layer "0" when there is no layer or it has no name.
const char* dxfEntity::nom_calque() const { return (Calque && Calque->Nom) ? Calque->Nom : "0"; }

bool dxfEntity::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code == 8) {
        v = dxfValeur::de_chaine(nom_calque());
        return true;
    }
    if (code == 62) {
        v = dxfValeur::de_entier16(Couleur);
        return true;
    }
    return dxfRecordHolder::LireEnregistrement(code, v, index);
}

// These four codes are written by EcrireCommun in their own places, so the stored-record loops
// skip them.
bool dxfEntity::DoitEcrireEnregistrement(int32_t code) const {
    return code != 5 && code != 6 && code != 330 && code != 360;
}

namespace {
// Where the fields of an entity's kind stand among its stored records: after its last
// subclass marker, whose subclass they belong to (the start when there is none).
int32_t debut_champs(const dxfRecordHolder& e) {
    // Scans back for the last stored 100 group. For example, stored codes 330, 100, 39 give 2, so
    // the entity's fields start at 39.
    for (int32_t i = e.NombreEnregistrements; i > 0; --i)
        if (e.Enregistrements[i - 1]->CodeGroupe == 100) return i;
    return 0;
}
}  // namespace

// Writes the stored records from the last subclass marker on; EcrireCommun writes those before it.
bool dxfEntity::EcrireEnregistrements(dxfWriter& e) const {
    for (int32_t i = debut_champs(*this); i < NombreEnregistrements; ++i)
        if (DoitEcrireEnregistrement(Enregistrements[i]->CodeGroupe) &&
            !Enregistrements[i]->Ecrire(e))
            return false;
    return true;
}

void dxfEntity::FixerCalque(dxfLayerDef* calque) {
    // A null layer falls back to the default layer.
    Calque = calque ? calque : dxfLayerDef::CalqueParDefaut();
}

bool dxfEntity::ExtraireGeometrie(dxfList<dxfXYZ>&, dxfList<int32_t>&, dxfXYZ&, float&) const {
    return false;
}

bool dxfEntity::Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) {
    return visiteur.Visiter(parcours, this);
}

// Writes in this order: 0 with the name, the handle, the reactor and dictionary groups in braces,
// the AcDbEntity marker, 67, 8, 6, 62, 420, then the stored records before the fields.
bool dxfEntity::EcrireCommun(dxfWriter& e) const {
    if (!ecrire_chaine_code(e, 0, NomEntite())) return false;
    auto ecrireTous = [&](int32_t code) {
        for (int32_t i = 0; i < NombreEnregistrements; ++i)
            if (Enregistrements[i]->CodeGroupe == code && !Enregistrements[i]->Ecrire(e))
                return false;
        return true;
    };
    if (Drapeaux & HANDLE)
        if (dxfRecord* r = ChercherEnregistrement(5))
            if (!r->Ecrire(e)) return false;
    // Every reactor and dictionary pointer is written back, not only the first.
    if (Drapeaux & REACTEURS)
        if (!ecrire_chaine_code(e, 102, "{ACAD_REACTORS") || !ecrireTous(330) ||
            !ecrire_chaine_code(e, 102, "}"))
            return false;
    if (Drapeaux & DICTIONNAIRE)
        if (!ecrire_chaine_code(e, 102, "{ACAD_XDICTIONARY") || !ecrireTous(360) ||
            !ecrire_chaine_code(e, 102, "}"))
            return false;
    if ((Drapeaux & MARQUEURS) && !ecrire_chaine_code(e, 100, "AcDbEntity")) return false;
    // When both space flags are set, only "67 1" is written.
    if ((Drapeaux & ESPACE_PAPIER) && !ecrire_entier16_code(e, 67, 1)) return false;
    if ((Drapeaux & (ESPACE_PAPIER | ESPACE_OBJET)) == ESPACE_OBJET &&
        !ecrire_entier16_code(e, 67, 0))
        return false;
    if (!ecrire_chaine_code(e, 8, nom_calque())) return false;
    if (Drapeaux & TYPE_LIGNE)
        if (dxfRecord* r = ChercherEnregistrement(6))
            if (!r->Ecrire(e)) return false;
    // Colour 256 is the by-layer value and is not written; a true colour of all ones counts as
    // unset.
    if (Couleur != 256 && !ecrire_entier16_code(e, 62, Couleur)) return false;
    if (CouleurVraie != 0xFFFFFFFFu &&
        !(e.EcrireCodeGroupe(420) && e.EcrireEntier32(static_cast<int32_t>(CouleurVraie))))
        return false;
    // The subclass markers stay where they stood among the stored records, so that each
    // group lands in its subclass for other readers (an attribute's text in AcDbText).
    const int32_t fin = debut_champs(*this);
    for (int32_t i = 0; i < fin; ++i)
        if (DoitEcrireEnregistrement(Enregistrements[i]->CodeGroupe) &&
            !Enregistrements[i]->Ecrire(e))
            return false;
    return true;
}

namespace {
// Indices 0–9 are looked up directly and 250–255 are greys. For 10–249, the tens give a hue step h
// (0–23) around the colour wheel and the units k give a shade: an odd k blends halfway to white,
// then everything is scaled by facteurs[k/2]. For example, 15 gives h 0 and k 5, so (1, 0, 0)
// becomes (1, 0.5, 0.5), then times 0.5 gives (0.5, 0.25, 0.25).
void couleur_table(int32_t c, float rgb[3]) {
    static const float premieres[10][3] = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},          {0, 1, 1},
        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}};
    static const float gris[6] = {0.33f, 0.464f, 0.598f, 0.732f, 0.866f, 1.0f};
    if (c <= 9) {
        for (int i = 0; i < 3; ++i) rgb[i] = premieres[c][i];
        return;
    }
    if (c >= 250) {
        rgb[0] = rgb[1] = rgb[2] = gris[c - 250];
        return;
    }
    int32_t h = (c - 10) / 10, k = c % 10;
    float r, g, b;
    if (h <= 4) {
        r = 1;
        g = 0.25f * h;
        b = 0;
    } else if (h <= 8) {
        r = 1 - 0.25f * (h - 4);
        g = 1;
        b = 0;
    } else if (h <= 12) {
        r = 0;
        g = 1;
        b = 0.25f * (h - 8);
    } else if (h <= 16) {
        r = 0;
        g = 1 - 0.25f * (h - 12);
        b = 1;
    } else if (h <= 20) {
        r = 0.25f * (h - 16);
        g = 0;
        b = 1;
    } else {
        r = 1;
        g = 0;
        b = 1 - 0.25f * (h - 20);
    }
    if (k % 2) {
        r = 0.5f + 0.5f * r;
        g = 0.5f + 0.5f * g;
        b = 0.5f + 0.5f * b;
    }
    static const float facteurs[5] = {1.0f, 0.65f, 0.5f, 0.3f, 0.15f};
    float f = facteurs[k / 2];
    rgb[0] = r * f;
    rgb[1] = g * f;
    rgb[2] = b * f;
}
}  // namespace

uint32_t dxfEntity::couleur_index(int32_t c) {
    // Values outside 1–255, including 0 and 256, are shown as 7.
    if (c < 1 || c > 255) c = 7;
    float rgb[3];
    couleur_table(c, rgb);
    uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(rgb[0] * 255.0f));
    uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(rgb[1] * 255.0f));
    uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(rgb[2] * 255.0f));
    // Packs red in the low byte and blue in bits 16–23. For example, index 1 gives 0x0000FF.
    return r | (g << 8) | (b << 16);
}

uint32_t dxfEntity::CouleurRGB() const {
    // The true colour is stored with red high; it is reordered to red low. For example, 0x123456
    // gives 0x563412.
    if (CouleurVraie != 0xFFFFFFFFu) {
        uint32_t r = (CouleurVraie >> 16) & 0xFF, g = (CouleurVraie >> 8) & 0xFF,
                 b = CouleurVraie & 0xFF;
        return r | (g << 8) | (b << 16);
    }
    int32_t c = Couleur;
    // By-layer takes the layer's colour, or 7 when there is no layer.
    if (c == 256) c = Calque ? Calque->Couleur : 7;
    return couleur_index(c);
}

// Reads 0/name pairs until a name equals nomFin, which ends the list and returns true. Each other
// name becomes an entity appended to liste, made in the list's memory.
bool dxfEntity::LireEntites(dxfReader& lecteur, dxfList<dxfEntity*>& liste, const char* nomFin) {
    // Entity lists nest (blocks in blocks, inserts with attributes); a file
    // cannot make the reading recurse without end.
    if (lecteur.Profondeur >= dxfReader::ProfondeurMax) {
        std::fprintf(stderr, "Entities nested too deeply\n");
        return false;
    }
    // Raises the depth for the whole loop and lowers it again on every return.
    struct Niveau {
        dxfReader& l;
        explicit Niveau(dxfReader& r) : l(r) { ++l.Profondeur; }
        ~Niveau() { --l.Profondeur; }
    } niveau(lecteur);
    for (;;) {
        int32_t code = 0;
        // Each entity must start with group 0; any other code ends the read with an error.
        if (!lecteur.LireCodeGroupe(code) || code != 0) {
            std::fprintf(stderr, "Error reading groupcode: %d\n", code);
            return false;
        }
        const char* s = lecteur.LireChaine();
        if (!s) {
            std::fprintf(stderr, "Error reading groupcode: %d\n", code);
            return false;
        }
        if (std::strcmp(s, nomFin) == 0) return true;
        // An entity without a name, as a run of NUL bytes in a binary file reads.
        if (!*s) {
            std::fprintf(stderr, "error creating entity: %s\n", s);
            return false;
        }
        // The name is copied so it stays valid for the error message after the entity's own reads.
        std::string nom = s;
        dxfEntity* entite = Creer(nom.c_str(), liste.memoire());
        if (!entite) {
            std::fprintf(stderr, "error creating entity: %s\n", nom.c_str());
            return false;
        }
        // A failed entity stays in the list: blocks it registered remain owned.
        liste.Ajouter(entite);
        if (!entite->Lire(lecteur)) {
            std::fprintf(stderr, "error reading entity: %s.\n", nom.c_str());
            return false;
        }
    }
}

// ---------------------------------------------------------------- extrusion and face bases

namespace {
// Thickness (39) and extrusion direction (210) are described in one table, which prendre, donner
// and ecrire all use, so reading, querying and writing agree on the codes.
constexpr dxfChamp<dxfExtrusionEntity> kExtrusion[] = {
    champ(39, &dxfExtrusionEntity::Epaisseur).sauf(0),
    champ(210, &dxfExtrusionEntity::Extrusion).sauf(0, 0, 1)};
}  // namespace

bool dxfExtrusionEntity::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    // Visibility (60) is taken when read; it is neither queried nor written.
    if (code == 60) {
        // Only the low byte counts: 0 or 0x100 gives Actif 1, and 1 gives 0.
        Actif = ((v.Entier16 & 0xFF) == 0) ? 1 : 0;
        return true;
    }
    return prendre<kExtrusion>(*this, code, v) || dxfEntity::TraiterEnregistrement(code, v);
}

bool dxfExtrusionEntity::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return donner(*this, kExtrusion, code, index, v) ||
           dxfEntity::LireEnregistrement(code, v, index);
}

bool dxfExtrusionEntity::EcrireExtrusion(dxfWriter& e) const {
    return ecrire(*this, kExtrusion, e);
}

// These are the four corners' coordinate codes: 10–13, 20–23 and 30–33.
static bool code_coin(int32_t code) {
    return (code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33);
}

bool dxfFaceEntity::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code_coin(code)) {
        // The units digit picks the corner and the tens pick the axis. For example, 22 is
        // Coins[2].y and 31 is Coins[1].z.
        dxfXYZ& p = Coins[code % 10];
        (code < 20 ? p.x : (code < 30 ? p.y : p.z)) = v.Reel;
        return true;
    }
    return dxfEntity::TraiterEnregistrement(code, v);
}

bool dxfFaceEntity::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code_coin(code)) {
        const dxfXYZ& p = Coins[code % 10];
        v = dxfValeur::de_reel(code < 20 ? p.x : (code < 30 ? p.y : p.z));
        return true;
    }
    return dxfEntity::LireEnregistrement(code, v, index);
}

bool dxfFaceEntity::EcrireCoins(dxfWriter& e) const {
    // Writes all four corners, each as codes 10+i, 20+i, 30+i.
    for (int i = 0; i < 4; ++i)
        if (!ecrire_xyz(e, 10 + i, Coins[i])) return false;
    return true;
}

void dxfFaceEntity::LireSommets(dxfXYZ& p0, dxfXYZ& p1, dxfXYZ& p2, dxfXYZ& p3) const {
    p0 = Coins[0];
    p1 = Coins[1];
    p2 = Coins[2];
    p3 = Coins[3];
}
