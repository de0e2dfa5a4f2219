#pragma once
// Closed curves of the plane and their nesting: which curve lies inside which, and
// whether a curve bounds material (outer boundary, island) or a hole.

#include <cstdint>
#include <vector>

class CChemin;

struct PointCourbe {
    double X = 0;
    double Y = 0;
};

class CCourbe {
public:
    static constexpr int32_t Bloc = 4096;

    CCourbe() = default;
    virtual ~CCourbe();
    CCourbe(const CCourbe&) = delete;
    CCourbe& operator=(const CCourbe&) = delete;

    void Ajouter(const PointCourbe& point);
    void Vider();
    void CalculerBoite();
    bool Contient(double x, double y);
    bool ContientCourbe(CCourbe& autre);
    bool EstPositive() const;
    void Orienter();
    void ChercherParent(class CListeCourbes& liste);
    void FixerParite(uint8_t valeur);

    // Crossing-parity test against the box as it stands (no recomputation).
    bool contient_selon_boite(double x, double y) const;
    // Every vertex of `autre` inside, with both boxes taken as they stand.
    bool contient_courbe_selon_boites(const CCourbe& autre) const;

    PointCourbe* Points = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;
    double XMin = 999999, XMax = -999999, YMax = -999999, YMin = 999999;
    CCourbe* Parent = nullptr;
    std::vector<CCourbe*> Enfants;
    uint8_t Exterieur = 1;

private:
    // What the block really holds: Capacite moves by 4096, the block geometrically, so
    // that a curve of a million vertices is not copied a quarter of a thousand times.
    int32_t CapaciteBloc = 0;
};

struct EntreeCourbe {
    CCourbe* Courbe = nullptr;
    int32_t PremierSegment = 0;
    int32_t FinSegments = 0;
};

class CListeCourbes {
public:
    static constexpr int32_t Bloc = 4096;

    CListeCourbes() = default;
    virtual ~CListeCourbes();
    CListeCourbes(const CListeCourbes&) = delete;
    CListeCourbes& operator=(const CListeCourbes&) = delete;

    EntreeCourbe& NouvelleCourbe();
    void DepuisChemin(const CChemin& chemin);
    void CalculerImbrication();
    void Vider();

    // Number of Parent links above a curve; -1 when they loop (never after CalculerImbrication).
    int32_t Profondeur(const CCourbe& courbe) const;

    EntreeCourbe* Courbes = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;

private:
    int32_t CapaciteBloc = 0;
};
