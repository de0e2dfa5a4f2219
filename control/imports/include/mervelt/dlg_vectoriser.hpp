#pragma once
// The vectorisation dialog: takes an image from the clipboard or a file, shows a
// preview, and lets the user choose the contrast or colour processing, the size of the
// result and outline or centre-line tracing. Built on the forms layer, so it runs (and
// is tested) with no window at all.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "mervelt/quantificateur.hpp"
#include "suite/forms/form.hpp"

class MagasinReglages;

// A colour swatch: a bordered box filled with m_Couleur (red in the lowest byte).
struct CCouleur {
    suite::forms::Label* Controle = nullptr;
    uint32_t m_Couleur = 255;
    void definir(uint32_t couleur);
};

class CDlgVectoriser {
public:
    static constexpr int IDOK = 1, IDCANCEL = 2;
    // The preview: its frame's corner, the picture's corner and its largest side, in pixels.
    static constexpr int kCadreX = 8, kCadreY = 48, kCadreCote = 402, kApercuX = 10, kApercuY = 50,
                         kApercuMax = 400;

    // Reads the settings from `reglages` (the in-memory store when null). `pressePapiers`
    // gives the clipboard's picture.
    CDlgVectoriser(MagasinReglages* reglages, std::function<std::optional<QImage>()> pressePapiers);
    // Writes the settings back.
    ~CDlgVectoriser();
    CDlgVectoriser(const CDlgVectoriser&) = delete;
    CDlgVectoriser& operator=(const CDlgVectoriser&) = delete;

    // Shows the dialog modally (through the forms layer's modal host); IDOK when it was
    // closed with "Vectoriser", IDCANCEL otherwise.
    int do_modal();

    void OnOuvrir();
    void RendreApercu();
    void Quantifier();
    void MettreAJourCouleurs();
    // Data exchange: true reads the controls into the members, false shows the members.
    void mettre_a_jour_donnees(bool lire);
    // Step buttons: -1 or +1 on m_Niveau (maximum false) or m_NiveauMax (maximum true).
    void Pas(bool maximum, int sens);
    // Composes the preview area (the picture and its sunken frame) into the preview box.
    void peindre();

    suite::forms::Form& form() { return *m_Form; }

    // Members read by the tracing after OK.
    std::string m_CheminImage;
    QImage m_Image;
    QImage m_Apercu;
    std::unique_ptr<CQuantificateurOctree> m_Quantificateur;
    int32_t m_NombreCouleurs = 0;
    uint8_t m_Selection[16] = {};
    uint8_t m_Palette[16 * 3] = {};
    int32_t m_LargeurApercu = 0, m_HauteurApercu = 0;
    float m_XInitial = 0;
    int32_t m_Coller = 0;
    float m_X = 0, m_Y = 0;
    int32_t m_ConserverProportions = 1;
    int32_t m_Traits = 0;
    int32_t m_ChoixTraitement = 1;
    int32_t m_Niveau = 0, m_NiveauMax = 1000;
    int32_t m_NiveauxGris = 0;
    int32_t m_Rouge = 1000, m_Vert = 1000, m_Bleu = 1000;
    std::string m_Dimensions;
    CCouleur m_Couleurs[16];

private:
    // The dialog's form and its controls, then what they do.
    void Construire();
    void Relier();
    template <class F>
    void sans_evenements(F f);

    MagasinReglages* m_Reglages;
    std::function<std::optional<QImage>()> m_PressePapiers;
    std::unique_ptr<suite::forms::Form> m_Form;
    int m_Resultat = IDCANCEL;
    bool m_Silence = false;  // members are being shown: the controls' events are ours
    bool m_Ouvert = false;   // the first activation opens the image
};
