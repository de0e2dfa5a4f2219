/*
 * Reduces an image's colours to at most MaxCouleurs with an octree: Quantifier sends each pixel
 * down the tree through AjouterCouleur, folds leaves into their parents with Reduire under a
 * rising threshold, then gathers the leaves' average colours into Palette. Nodes live in Noeuds
 * and point to one another by index, and vivant_ marks the ones still in the tree.
 */
#include "mervelt/quantificateur.hpp"

#include <algorithm>

CQuantificateurOctree::CQuantificateurOctree() { Racine = Nouveau(); }

// Appends a live node and returns its index; a reference into Noeuds taken before the call may be
// invalid after it.
int32_t CQuantificateurOctree::Nouveau() {
    Noeuds.emplace_back();
    vivant_.push_back(1);
    return static_cast<int32_t>(Noeuds.size() - 1);
}

void CQuantificateurOctree::AjouterCouleur(uint8_t R, uint8_t G, uint8_t B) {
    int32_t n = Racine;
    for (int niveau = 0; niveau < Profondeur; ++niveau) {
        const int decalage = 7 - niveau;
        // One bit of each channel picks the child, red weighing 4: at the first level R=200,
        // G=100, B=30 give bits 1, 0, 0 and child 4.
        const int i = 4 * ((R >> decalage) & 1) + 2 * ((G >> decalage) & 1) + ((B >> decalage) & 1);
        ++Noeuds[n].Passages;
        if (Noeuds[n].Fils[i] < 0) {
            const int32_t f = Nouveau();  // may move the store: index again afterwards
            Noeuds[n].Fils[i] = f;
            ++Noeuds[n].NombreEnfants;
        }
        n = Noeuds[n].Fils[i];
    }
    NoeudOctree& feuille = Noeuds[n];
    // Passages is still zero on a leaf's first colour, so each distinct leaf is counted once.
    if (feuille.Passages == 0) ++NombreFeuilles;
    ++feuille.Passages;
    ++feuille.Pixels;
    feuille.SommeR += R;
    feuille.SommeG += G;
    feuille.SommeB += B;
}

int32_t CQuantificateurOctree::PlusPetitPassage() const {
    int32_t plusPetit = 2145630545;
    for (size_t k = 0; k < Noeuds.size(); ++k)
        if (vivant_[k] && Noeuds[k].Passages < plusPetit) plusPetit = Noeuds[k].Passages;
    return plusPetit;
}

void CQuantificateurOctree::Reduire(int32_t noeud, int64_t seuil) {
    // A subtree passed by more colours than the threshold is kept whole.
    if (Noeuds[noeud].Passages > seuil || NombreFeuilles == MaxCouleurs) return;
    for (int i = 0; i < 8; ++i) {
        const int32_t c = Noeuds[noeud].Fils[i];
        if (c < 0) continue;
        if (Noeuds[c].NombreEnfants > 0) {
            Reduire(c, seuil);
            continue;
        }
        // Taken only after the recursive call, which may grow Noeuds.
        NoeudOctree& n = Noeuds[noeud];
        n.SommeR += Noeuds[c].SommeR;
        n.SommeG += Noeuds[c].SommeG;
        n.SommeB += Noeuds[c].SommeB;
        n.Pixels += Noeuds[c].Pixels;
        vivant_[c] = 0;
        n.Fils[i] = -1;
        --n.NombreEnfants;
        --NombreFeuilles;
        // Folding stops once the count falls below MaxCouleurs: the folded sums move to a fresh
        // leaf in the same slot, so the node keeps one child.
        if (NombreFeuilles < MaxCouleurs) {
            const int32_t f = Nouveau();
            NoeudOctree& m = Noeuds[noeud];
            Noeuds[f].SommeR = m.SommeR;
            Noeuds[f].SommeG = m.SommeG;
            Noeuds[f].SommeB = m.SommeB;
            Noeuds[f].Pixels = m.Pixels;
            m.Fils[i] = f;
            ++m.NombreEnfants;
            ++NombreFeuilles;
            return;
        }
    }
    // A node whose children were all folded becomes a leaf itself.
    if (Noeuds[noeud].NombreEnfants == 0) ++NombreFeuilles;
}

void CQuantificateurOctree::CouleurMoyenne(int32_t noeud) {
    const NoeudOctree& n = Noeuds[noeud];
    // A node that no pixel reached (an empty image) has no colour to give.
    if (n.Pixels <= 0) return;
    const double p = n.Pixels;
    auto octet = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
    // Rounded to nearest and clamped: a SommeR of 511 over 2 pixels gives 256, which is kept at
    // 255.
    Palette.push_back(octet(static_cast<double>(n.SommeR) / p + 0.5));
    Palette.push_back(octet(static_cast<double>(n.SommeG) / p + 0.5));
    Palette.push_back(octet(static_cast<double>(n.SommeB) / p + 0.5));
}

void CQuantificateurOctree::ExtrairePalette(int32_t noeud) {
    if (Noeuds[noeud].NombreEnfants == 0) CouleurMoyenne(noeud);
    for (int i = 0; i < 8; ++i)
        if (Noeuds[noeud].Fils[i] >= 0) ExtrairePalette(Noeuds[noeud].Fils[i]);
}

const std::vector<uint8_t>& CQuantificateurOctree::Quantifier(const uint8_t* pixels,
                                                              int64_t taille) {
    if (pixels)
        for (int64_t k = 0; k + 2 < taille; k += 3)
            AjouterCouleur(pixels[k + 2], pixels[k + 1], pixels[k]);
    // At least 1, so that each round raises the threshold.
    PlusPetit = std::max(PlusPetitPassage(), 1);
    int64_t seuil = PlusPetit;
    // Every round lets larger subtrees fold; once the threshold passes the root's count a
    // round that folds nothing more would never end, so the rounds stop there.
    while (NombreFeuilles >= MaxCouleurs + 1) {
        const int32_t avant = NombreFeuilles;
        Reduire(Racine, seuil);
        if (seuil > Noeuds[Racine].Passages && NombreFeuilles == avant) break;
        seuil += PlusPetit;
    }
    Palette.clear();
    ExtrairePalette(Racine);
    // The palette never holds more colours than the dialog can show.
    if (Palette.size() > static_cast<size_t>(3 * MaxCouleurs)) Palette.resize(3 * MaxCouleurs);
    return Palette;
}
