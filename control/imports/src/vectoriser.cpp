// Tracing an image chosen by the user in the vectorisation dialog.
#include "mervelt/dlg_vectoriser.hpp"
#include "mervelt/importateur.hpp"

#include <suite/guard.hpp>

int32_t Importateur::VectoriserPressePapiers(float RV, float RF, float X) {
    // RV only feeds TracerContours: a NaN (the only value for which RV == RV is false) or a value
    // outside 0.01 to 1 becomes 0.1, so 0 or 5 are both traced with 0.1.
    if (RV < 0.01f || RV > 1.0f || !(RV == RV)) RV = 0.1f;
    CDlgVectoriser dlg(Reglages, PressePapiers);
    dlg.m_XInitial = X;
    dlg.m_Coller = 1;
    // A cancelled dialog traces nothing and returns the count already held: with one point added
    // before, the clipboard test gets 1.
    if (dlg.do_modal() != CDlgVectoriser::IDOK) return m_Segments.Nombre;

    QImage image;
    if (dlg.m_Coller) {
        // The clipboard may have changed since the dialog read it: nothing there, nothing traced.
        std::optional<QImage> pris;
        if (PressePapiers) suite::step([&] { pris = PressePapiers(); });
        if (pris) image = *pris;
    } else {
        image = lire_image(dlg.m_CheminImage);
    }
    // The dialog's processing choices, levels, palette, ticked colours and channel factors are
    // copied into the pixel selection that both tracings read.
    SelectionPixels s;
    s.contraste = dlg.m_ChoixTraitement != 0;
    s.gris = dlg.m_NiveauxGris != 0;
    s.min = dlg.m_Niveau;
    s.max = dlg.m_NiveauMax;
    s.nombreCouleurs = dlg.m_NombreCouleurs;
    std::copy(std::begin(dlg.m_Palette), std::end(dlg.m_Palette), s.palette);
    std::copy(std::begin(dlg.m_Selection), std::end(dlg.m_Selection), s.selection);
    s.facteurR = dlg.m_Rouge;
    s.facteurV = dlg.m_Vert;
    s.facteurB = dlg.m_Bleu;
    const int32_t largeur = tronquer(dlg.m_X), hauteur = tronquer(dlg.m_Y);
    // m_Traits picks the centre-line tracing; otherwise the outline tracing runs with the vertex
    // tolerance RV.
    if (dlg.m_Traits)
        TracerFibreNeutre(std::move(image), largeur, largeur, hauteur, s, RF);
    else
        TracerContours(std::move(image), largeur, hauteur, s, RV, RF);
    return m_Segments.Nombre;
}
