#pragma once
// The control object: its four point lists and its triangle store, and the automation
// methods that fill, transform and read them. A host reaches these methods by name
// through the dispatch interface (automation.hpp); this class is their body.

#include <cstdint>
#include <string>

#include "dxfpath/chemin.hpp"
#include "mervelt/registre.hpp"
#include "mervelt/triangulation.hpp"

// Where the reading of a list's polyline numbers stands: the numbers up to `Indice` are
// counted, so that a host reading the points one after the other counts each start once.
struct CurseurPolylignes {
    const PointChemin* Points = nullptr;  // the list counted
    int32_t Indice = -1;                  // the last point counted; -1: none yet
    int32_t Compte = 0;                   // points from 0 to Indice that start a polyline
};

class CMerveltCtrl {
public:
    CMerveltCtrl();
    virtual ~CMerveltCtrl();
    CMerveltCtrl(const CMerveltCtrl&) = delete;
    CMerveltCtrl& operator=(const CMerveltCtrl&) = delete;

    // The points LireDxf keeps at most, whatever the drawing: one ceiling, set by what they cost
    // (a PointChemin each) and the memory they may take, 1.12 GB: 28 million, those of the
    // densest legitimate drawing (a grid of 45,000 inserted parts keeps 22 million) with a margin.
    static constexpr int64_t MemoireDxf = 1'120'000'000;
    static constexpr int64_t PointsDxfMax = MemoireDxf / static_cast<int64_t>(sizeof(PointChemin));

    // Imports and exports.
    int32_t LireDxf(const std::string& NomFichier, float Precision);
    int32_t EcrireDxf(const std::string& NomDeFichier);
    int32_t LireWmf(const std::string& NomDeFichier, float Precision);
    int32_t LireSvg(const std::string& NomFichier, float Precision);
    int32_t VectoriserImage(float RV, float RF, float X);
    int32_t VectoriserPressePapiers(float RV, float RF, float X);
    int32_t VectoriserTexte(float Precision, const std::string& Texte, const std::string& Police,
                            int32_t Style, float Taille);

    // Reading the current segments.
    float LireX(int32_t Indice);
    float LireY(int32_t Indice);
    float LireZ(int32_t Indice);
    int16_t LireSiPremier(int32_t Indice);
    int32_t LireNombreSegments();
    int32_t LireCalque(int32_t Indice);
    int16_t LirePoint(int32_t Indice, float& X, float& Y, float& Z, int16_t& Premier,
                      int32_t& Calque);
    int32_t LireCouleur(int32_t Indice, uint16_t& r, uint16_t& g, uint16_t& b);
    int32_t LireRGB(int32_t Indice);

    // Reading the inner and outer results.
    int32_t LireNombreSegmentsInt();
    int32_t LireNombreSegmentsExt();
    float LireXInt(int32_t Indice);
    float LireXExt(int32_t Indice);
    float LireYInt(int32_t Indice);
    float LireYExt(int32_t Indice);
    int16_t LireSiPremierInt(int32_t Indice);
    int16_t LireSiPremierExt(int32_t Indice);
    int16_t LirePointInterieur(int32_t Indice, float& X, float& Y, float& Z, int16_t& Premier);
    int16_t LirePointExterieur(int32_t Indice, float& X, float& Y, float& Z, int16_t& Premier);

    // Appending and copying.
    int32_t AjouterPoint(float X, float Y, float Z, int16_t Premier);
    int32_t AjouterPointExclusion(float X, float Y, float Z, int16_t Premier);
    int32_t AjouterPointColore(float X, float Y, float Z, int16_t Premier, int16_t Rang,
                               int16_t IdxCol);
    void Liberer();
    void CopierExterieur();
    void CopierInterieur();

    // Offsets, booleans, simplification.
    void Detourer(float Diametre, float Precision);
    int32_t Detourage(float Offset, float Resolution, int16_t TypePassageAngle, float Limite);
    int32_t Offset(float Longueur, float Resolution, int16_t TypePassageAngle, float Limite);
    int32_t Union();
    int32_t Difference();
    int32_t Intersection();
    int32_t Xor();
    int32_t Simplifier(float Precision);
    int32_t SimplifierInterieur(float Precision);
    int32_t SimplifierExterieur(float Precision);
    int32_t Optimisation();

    // Triangles and centre lines.
    int32_t Trianguler();
    float LireXTriangle(int32_t Indice, int32_t sommet);
    float LireYTriangle(int32_t Indice, int32_t sommet);
    void Mediane(float Precision);

    // Generator dialogs.
    int32_t Engrenage();
    int32_t Cremaillere();

    CTriangles m_Triangles;
    CChemin m_Segments;
    CChemin m_Interieur;
    CChemin m_Exterieur;
    CChemin m_Exclusion;
    bool m_ContourExterieur = false;

    // Where the dialogs keep their settings: the local machine's key.
    ReglagesMachine m_Reglages;

    // Set by the module that holds the control: prepares the dialogs and message boxes
    // of the module for the host's windows (once a control is created).
    static void (*PreparerAffichage)();

    // Every method that may change a list forgets where the reading of polyline numbers
    // stood (appending leaves what was counted); so must any code that changes one directly.
    void OublierCurseurs();

private:
    // One for each list the host reads numbers from: the segments, inner and outer results.
    CurseurPolylignes m_Curseurs[3];
};
