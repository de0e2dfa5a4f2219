/*
 * Provides the general containers and geometry that the reader builds on. There is a chained hash
 * table from C strings to untyped pointers that owns copies of its keys and doubles its bucket
 * array as keys arrive. There are 3D vectors, 4×4 row-major float transforms, the
 * object-coordinate basis built from a normal, and an axis-aligned box. The point tree keeps every
 * point in one list and stores only indices in its leaves; a full leaf splits at the midpoint of
 * its widest axis, and AjouterPoint returns the earlier index when an equal point is added again.
 */
#include "dxf/containers.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

// The bucket divisor is kept at 1 or more because Localiser divides by it. The table starts with
// 16 null chain heads, zeroed by calloc.
dxfNameTable::dxfNameTable(int32_t seaux) : Seaux(seaux < 1 ? 1 : seaux) {
    Tenus = 16;
    Tetes = static_cast<Noeud**>(std::calloc(Tenus, sizeof(Noeud*)));
    if (!Tetes) throw std::bad_alloc();
}

// Frees each node and its copied key; the stored values are not freed here.
dxfNameTable::~dxfNameTable() {
    for (uint32_t i = 0; i < Tenus; ++i) {
        Noeud* n = Tetes[i];
        while (n) {
            Noeud* suivant = n->Suivant;
            delete[] n->Cle;
            delete n;
            n = suivant;
        }
    }
    std::free(Tetes);
}

void dxfNameTable::doubler() {
    // The bucket count starts at 16 and only doubles, so it stays a power of two. A chain at
    // bucket i can therefore only land at i or i + Tenus in the new array.
    const uint32_t tenus = 2 * Tenus;
    auto** tetes = static_cast<Noeud**>(std::calloc(tenus, sizeof(Noeud*)));
    if (!tetes) throw std::bad_alloc();
    // Each chain keeps its order: the keys of one bucket of Localiser's stay in the order
    // they came.
    for (uint32_t i = 0; i < Tenus; ++i) {
        // These are the tail links of the low and high destination chains; each node is appended
        // at a tail, so relative order is kept.
        Noeud** fins[2] = {&tetes[i], &tetes[i + Tenus]};
        for (Noeud* n = Tetes[i]; n;) {
            Noeud* suivant = n->Suivant;
            // A key stays at i when its hash masked by the new size still gives i, and otherwise
            // moves to i + Tenus. For example, with Tenus 16, a hash of 37 masked by 31 gives 5,
            // so a key from bucket 5 stays at 5; a hash of 53 gives 21 and moves to 21.
            Noeud**& fin = fins[(Localiser(n->Cle) & (tenus - 1)) == i ? 0 : 1];
            n->Suivant = nullptr;
            *fin = n;
            // The tail now points at this node's link, so the next node of the same half goes
            // after it.
            fin = &n->Suivant;
            n = suivant;
        }
    }
    std::free(Tetes);
    Tetes = tetes;
    Tenus = tenus;
}

// XORs each byte in at a rotating shift. For "AB": 'A' (65) at shift 0 gives 65, then 'B' (66) at
// shift 5 gives 2112, and 65 ^ 2112 = 2177.
uint32_t dxfNameTable::Localiser(const char* cle) const {
    uint32_t h = 0, s = 0;
    for (const char* c = cle; *c; ++c) {
        // Bytes are taken as signed chars, so those above 127 are sign-extended.
        uint32_t octet = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        h ^= octet << s;
        // The shift runs 0, 5, 10, 15, 20, then wraps to 1, 6, …, 21, then to 2, and so on, so it
        // never passes 24 and byte bits stay inside 32 bits.
        if (s + 5 > 24)
            s -= 19;
        else
            s += 5;
    }
    // Reduced by Seaux, which the constructor keeps at 1 or more.
    return h % static_cast<uint32_t>(Seaux);
}

// For a key already present, the value is replaced and the result is {false, the stored copy}.
// Otherwise a private copy is appended at the chain's end and the result is {true, that copy}. The
// returned pointer stays valid while the table lives, because doubler relinks nodes without moving
// keys.
std::pair<bool, const char*> dxfNameTable::Inserer(const char* cle, void* valeur) {
    Noeud** lien = &tete(cle);
    while (*lien) {
        if (std::strcmp((*lien)->Cle, cle) == 0) {
            (*lien)->Valeur = valeur;
            return {false, (*lien)->Cle};
        }
        lien = &(*lien)->Suivant;
    }
    size_t n = std::strlen(cle);
    char* copie = new char[n + 1];
    std::memcpy(copie, cle, n + 1);
    *lien = new Noeud{nullptr, copie, valeur};
    ++Cles;
    // Grows once there are more keys than buckets. Growth stops at 2^30 buckets so that 2 * Tenus
    // cannot overflow.
    if (Cles > Tenus && Tenus < static_cast<uint32_t>(1) << 30) doubler();
    return {true, copie};
}

// On a miss, valeur is set to null and false is returned.
bool dxfNameTable::Chercher(const char* cle, void*& valeur) const {
    for (Noeud* n = tete(cle); n; n = n->Suivant) {
        if (std::strcmp(n->Cle, cle) == 0) {
            valeur = n->Valeur;
            return true;
        }
    }
    valeur = nullptr;
    return false;
}

// Returns the table's own copy of the key, or null on a miss. Callers can hold that one pointer
// per distinct name.
const char* dxfNameTable::chercher_cle(const char* cle, void*& valeur) const {
    for (Noeud* n = tete(cle); n; n = n->Suivant) {
        if (std::strcmp(n->Cle, cle) == 0) {
            valeur = n->Valeur;
            return n->Cle;
        }
    }
    valeur = nullptr;
    return nullptr;
}

// A zero-length vector is left unchanged; so is a NaN length, since NaN > 0 is false.
void dxfXYZ::Normaliser() {
    float carre = x * x + y * y + z * z;
    if (carre > 0) {
        float inverse = static_cast<float>(1.0 / std::sqrt(static_cast<double>(carre)));
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
}

// Returns the angle in radians, in [0, π]. It is 0 when either vector has zero length. The cosine
// is clamped because rounding can push it slightly past ±1, where acos would give NaN.
float dxfXYZ::Angle(const dxfXYZ& autre) const {
    double l1 = std::sqrt(static_cast<double>(x * x + y * y + z * z));
    double l2 =
        std::sqrt(static_cast<double>(autre.x * autre.x + autre.y * autre.y + autre.z * autre.z));
    float produit = static_cast<float>(l1 * l2);
    if (produit == 0) return 0;
    float c = (x * autre.x + y * autre.y + z * autre.z) / produit;
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    return std::acos(c);
}

// Replaces m with m × autre (row-major). Applied to a point afterwards, autre acts first and the
// old m second. The product is built in r because m is read while it is computed.
void dxfTransform::Multiplier(const dxfTransform& autre) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[4 * i + k] * autre.m[4 * k + j];
            r[4 * i + j] = s;
        }
    std::memcpy(m, r, sizeof m);
}

// Row-major: the translation sits in m[3], m[7] and m[11]. The result is divided by the fourth
// row's dot product with (p, 1).
dxfXYZ dxfTransform::TransformerPoint(const dxfXYZ& p) const {
    float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    return dxfXYZ((m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w,
                  (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w,
                  (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) / w);
}

dxfTransform dxfTransform::translation(float x, float y, float z) {
    dxfTransform t;
    t.m[3] = x;
    t.m[7] = y;
    t.m[11] = z;
    return t;
}

dxfTransform dxfTransform::rotation_z(double radians) {
    dxfTransform t;
    float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    t.m[0] = c;
    t.m[1] = -s;
    t.m[4] = s;
    t.m[5] = c;
    return t;
}

dxfTransform dxfTransform::Echelle(float x, float y, float z) {
    dxfTransform t;
    t.m[0] = x;
    t.m[5] = y;
    t.m[10] = z;
    return t;
}

// Builds the rotation whose columns are the x axis, the y axis and n. When both n.x and n.y are
// under 0.015625, x comes from the Y axis crossed with n; otherwise it comes from the Z axis
// crossed with n.
dxfTransform CalculerMatriceOcs(const dxfXYZ& n) {
    dxfXYZ ax;
    if (std::fabs(static_cast<double>(n.x)) < 0.015625 &&
        std::fabs(static_cast<double>(n.y)) < 0.015625)
        ax = dxfXYZ(n.z, 0, -n.x);  // (0, 1, 0) x N
    else
        ax = dxfXYZ(-n.y, n.x, 0);  // (0, 0, 1) x N
    ax.Normaliser();
    // ay is n × ax, giving a right-handed basis (ax, ay, n).
    dxfXYZ ay(n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x);
    ay.Normaliser();
    dxfTransform t;
    t.m[0] = ax.x;
    t.m[1] = ay.x;
    t.m[2] = n.x;
    t.m[4] = ax.y;
    t.m[5] = ay.y;
    t.m[6] = n.y;
    t.m[8] = ax.z;
    t.m[9] = ay.z;
    t.m[10] = n.z;
    return t;
}

// Widens Min and Max per axis. A NaN coordinate fails every comparison and leaves the box
// unchanged.
void dxfBox::Ajouter(const dxfXYZ& p) {
    if (p.x < Min.x) Min.x = p.x;
    if (p.y < Min.y) Min.y = p.y;
    if (p.z < Min.z) Min.z = p.z;
    if (p.x > Max.x) Max.x = p.x;
    if (p.y > Max.y) Max.y = p.y;
    if (p.z > Max.z) Max.z = p.z;
}

// Deletes the whole subtree under this node recursively.
dxfPointTreeNode::~dxfPointTreeNode() {
    delete Gauche;
    delete Droite;
}

dxfPointTree::dxfPointTree() : Racine(new dxfPointTreeNode(this)) {}

dxfPointTree::~dxfPointTree() { delete Racine; }

int32_t dxfPointTree::AjouterPoint(const dxfXYZ& p) { return Inserer(Racine, p); }

static float coordonnee(const dxfXYZ& p, int32_t axe) {
    return axe == 0 ? p.x : (axe == 1 ? p.y : p.z);
}

// Descends through inner nodes, which are the ones that have children, down to a leaf. A full leaf
// that splits is then descended again from the same node.
int32_t dxfPointTree::Inserer(dxfPointTreeNode* noeud, const dxfXYZ& p) {
    for (;;) {
        if (noeud->Gauche) {
            // A coordinate equal to the split value goes right, which is the same test Partager
            // uses to distribute the points.
            noeud = (noeud->Valeur > coordonnee(p, noeud->Axe)) ? noeud->Gauche : noeud->Droite;
            continue;
        }
        if (noeud->Indices.Nombre() >= LimiteFeuille && !noeud->Insecable && Partager(noeud))
            continue;
        // Equal points share one index; equality is exact, and it is tested only within the leaf
        // the point reaches.
        for (int32_t i : noeud->Indices)
            if (Points[i] == p) return i;
        int32_t index = Points.Nombre();
        Points.Ajouter(p);
        noeud->Indices.Ajouter(index);
        return index;
    }
}

// Splits a full leaf on the axis of its widest extent, at the midpoint of its box. It returns
// false and marks the leaf unsplittable when every point would fall on one side.
bool dxfPointTree::Partager(dxfPointTreeNode* feuille) {
    dxfBox boite;
    for (int32_t i : feuille->Indices) boite.Ajouter(Points[i]);
    float dx = boite.Max.x - boite.Min.x, dy = boite.Max.y - boite.Min.y,
          dz = boite.Max.z - boite.Min.z;
    // Ties go toward y, then z. For example, dx = dy = 3 and dz = 1 gives axis 1; dx = dy = dz
    // gives axis 2.
    int32_t axe = (dx > dy && dx > dz) ? 0 : ((dx <= dy && dy > dz) ? 1 : 2);
    double milieu =
        (static_cast<double>(coordonnee(boite.Min, axe)) + coordonnee(boite.Max, axe)) * 0.5;
    int32_t aGauche = 0;
    for (int32_t i : feuille->Indices)
        if (milieu > coordonnee(Points[i], axe)) ++aGauche;
    // Points that one split cannot separate (NaN or infinite coordinates) stay
    // in this leaf for good, so that adding them never loops.
    if (aGauche == 0 || aGauche == feuille->Indices.Nombre()) {
        feuille->Insecable = true;
        return false;
    }
    feuille->Gauche = new dxfPointTreeNode(this);
    feuille->Droite = new dxfPointTreeNode(this);
    feuille->Axe = axe;
    feuille->Valeur = milieu;
    for (int32_t i : feuille->Indices)
        (milieu > coordonnee(Points[i], axe) ? feuille->Gauche : feuille->Droite)
            ->Indices.Ajouter(i);
    // The leaf's index list is no longer used once it has children, so it is shrunk.
    feuille->Indices.Reallouer(1);
    return true;
}
