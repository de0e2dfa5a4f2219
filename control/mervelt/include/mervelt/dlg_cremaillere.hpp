#pragma once
// The rack dialog and its generator: a straight gear rack with end extensions, a body
// below the teeth, and ends that may be cut for joining racks end to end.

#include <cstdint>
#include <memory>

#include "dxfpath/chemin.hpp"
#include "mervelt/primitives.hpp"
#include "suite/forms/form.hpp"

// The rack dialog's values, after its clamping.
struct ParametresCremaillere {
    double Module = 4.0;
    double AnglePression = 20.0;
    int32_t CreNombreDents = 18;
    double CreRetraitGauche = 10.0;
    double CreRetraitDroite = 10.0;
    double CreEpaisseur = 20.0;
    int32_t CreChkAssGauche = 0;
    int32_t CreChkAssDroite = 0;
};

// Offset of the fillet centres from the middle of a space: the first multiple of 0.01
// that brings the fillet within reach of the flank.
double decalage_conge(double module, double anglePression);
// The closed outline into the (emptied) working list, as the generation assembles it.
void couronne_cremaillere(const ParametresCremaillere& p, CListeVecteurs& liste);
// Working list, outline (one polyline) and finishing: the outline touches both axes.
void construire_contour_cremaillere(const ParametresCremaillere& p, CListeVecteurs& liste,
                                    CChemin& contour);

class CDlgCremaillere {
public:
    static constexpr int IDOK = 1, IDCANCEL = 2;

    CDlgCremaillere();
    ~CDlgCremaillere();
    CDlgCremaillere(const CDlgCremaillere&) = delete;
    CDlgCremaillere& operator=(const CDlgCremaillere&) = delete;

    int do_modal();
    void generer();
    void fixer_etats();
    void mettre_a_jour_donnees(bool lire);

    suite::forms::Form& form() { return *m_Form; }

    CChemin m_Contour;
    CListeVecteurs m_Liste;
    double Module = 4.0;
    double AnglePression = 20.0;
    int32_t CreNombreDents = 18;
    double CreRetraitGauche = 10.0;
    double CreRetraitDroite = 10.0;
    double CreEpaisseur = 20.0;
    int32_t CreChkAssGauche = 0;
    int32_t CreChkAssDroite = 0;

private:
    void Construire();

    std::unique_ptr<suite::forms::Form> m_Form;
    int m_Resultat = IDCANCEL;
    bool m_Silence = false;
};
