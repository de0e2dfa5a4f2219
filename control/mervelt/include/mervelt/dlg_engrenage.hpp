#pragma once
// The gear dialog: the dimensions of a spur gear (or of a ratchet wheel), its bore and
// keyway, hub circle and spokes; it generates the flat outline in millimetres, shows it,
// and keeps its settings in the local machine's key between sessions. Built on the
// forms layer, so that it runs (and is tested) with no window at all.

#include <cstdint>
#include <memory>
#include <string>

#include "dxfpath/chemin.hpp"
#include "mervelt/primitives.hpp"
#include "suite/forms/form.hpp"

class CDlgEngrenage {
public:
    static constexpr int IDOK = 1, IDCANCEL = 2;

    // Defaults, then the saved settings when the key exists.
    CDlgEngrenage();
    // Saves the settings, whatever button closed the dialog.
    ~CDlgEngrenage();
    CDlgEngrenage(const CDlgEngrenage&) = delete;
    CDlgEngrenage& operator=(const CDlgEngrenage&) = delete;

    // Shows the fields, generates once, then runs the dialog through the forms layer's
    // modal host; IDOK when "Ok" closed it.
    int do_modal();

    // "Appliquer": fields in, clamping, outline, fields out, preview.
    // False when the spoke rule stopped the generation (the outline is then unfinished).
    bool generer();
    void fixer_etats();
    // The hidden "Ilo" button: asks for a file and writes the outline as an ILO file.
    void exporter_ilo();
    // Data exchange: true reads the fields into the members, false shows the members.
    void mettre_a_jour_donnees(bool lire);

    suite::forms::Form& form() { return *m_Form; }

    CChemin m_Contour;
    CListeVecteurs m_Liste;
    double Module = 4.0;
    double AnglePression = 20.0;
    int32_t NombreDents = 18;
    std::string m_DiametreExterieur;
    double DiametreAlesage = 8.0;
    double DiametreInterieurRayons = 30.0;
    double DiametreExterieurRayons = 50.0;
    int32_t NombreRayons = 5;
    double LargeurClavette = 0;
    double EpaisseurClavette = 0;
    double DiametreMoyeu = 0;
    std::string m_DiametrePrimitif;
    std::string m_DiametrePied;
    int32_t ChkAngulaire = 0;
    double ProportionRayon = 50.0;
    double DiametrePercageExterieur = 0;
    std::string m_LargeurRayon;
    int32_t NombreDentsPignon = 0;
    std::string m_EntreAxes;
    int32_t LimiteNombreDents = 0;
    double DiametrePercageInterieur = 0;
    int32_t ChkCliquet = 0;
    float DiametreInterieurCliquet = 100.0f;
    float DiametreExterieurCliquet = 120.0f;
    int32_t NombreCliquets = 8;
    float AngleRetrait = 0;

private:
    void Construire();
    void clamper();

    std::unique_ptr<suite::forms::Form> m_Form;
    int m_Resultat = IDCANCEL;
    bool m_Silence = false;
};
