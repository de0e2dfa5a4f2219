#pragma once
// Octree colour quantiser: reduces an image to at most 16 colours.

#include <cstdint>
#include <vector>

class CQuantificateurOctree;

struct NoeudOctree {
    int32_t Fils[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // indexes in the quantiser's node store
    int32_t NombreEnfants = 0;
    int64_t SommeR = 0, SommeG = 0, SommeB = 0;
    int32_t Passages = 0;  // pixels that went through the node
    int32_t Pixels = 0;    // pixels counted at the node
};

class CQuantificateurOctree {
public:
    static constexpr int32_t MaxCouleurs = 16;
    static constexpr int32_t Profondeur = 7;

    CQuantificateurOctree();
    // `pixels` holds `taille` bytes, three per pixel in the order blue, green, red. The
    // result is the palette: three bytes red, green, blue per colour.
    const std::vector<uint8_t>& Quantifier(const uint8_t* pixels, int64_t taille);
    int32_t nombre_couleurs() const { return static_cast<int32_t>(Palette.size() / 3); }

    void AjouterCouleur(uint8_t R, uint8_t G, uint8_t B);
    void Reduire(int32_t noeud, int64_t seuil);
    int32_t PlusPetitPassage() const;
    void ExtrairePalette(int32_t noeud);
    void CouleurMoyenne(int32_t noeud);

    // Nodes live in one store; a folded node is left there unused. Index 0 is the root.
    std::vector<NoeudOctree> Noeuds;
    int32_t Racine = 0;
    int32_t NombreFeuilles = 0;
    int32_t PlusPetit = 0;
    std::vector<uint8_t> Palette;

private:
    int32_t Nouveau();
    std::vector<uint8_t> vivant_;  // 1 while a node is part of the tree
};
