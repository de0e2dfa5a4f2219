// Windows metafiles: their rectangles and polygons become closed polylines.
#include <cstdio>
#include <cstring>
#include <vector>

#include <suite/host.hpp>

#include "dxfpath/contours.hpp"
#include "mervelt/importateur.hpp"

extern "C" {
#include <uwmf.h>
}

namespace {

int16_t Valeur(const uint8_t* donnees, uint32_t taille, uint32_t k) {
    if (!donnees || (k + 1) * 2 > taille) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(donnees[2 * k] | (donnees[2 * k + 1] << 8)));
}

void Message(const char* format, uint32_t taille) {
    char texte[64];
    std::snprintf(texte, sizeof texte, format, static_cast<int>(taille));
    suite::host().message_box(texte, suite::MsgButtons::Ok);
}

// Files larger than this are not metafiles anyone draws by hand; reading stops there.
constexpr qint64 kTailleMax = 256 * 1024 * 1024;

}  // namespace

bool EnumererEnregistrementWmf(uint32_t type, uint32_t drapeaux, uint32_t taille,
                               const uint8_t* donnees, CheminGraphique& chemin) {
    (void)drapeaux;
    switch (type) {
        case 0x10213: Message("LineTo : %d", taille); break;
        case 0x10214: Message("MoveTo : %d", taille); break;
        case 0x10817: Message("Arc : %d", taille); break;
        case 0x10418: Message("Ellipse : %d", taille); break;
        case 0x1081A: Message("Pie : %d", taille); break;
        case 0x1061C: Message("RoundRect : %d", taille); break;
        case 0x10325: Message("Polyline : %d", taille); break;
        case 0x10538: Message("PolyPolygon : %d", taille); break;
        case 0x1041B: {
            const int bas = Valeur(donnees, taille, 0), droite = Valeur(donnees, taille, 1);
            const int haut = Valeur(donnees, taille, 2), gauche = Valeur(donnees, taille, 3);
            if (taille >= 8) {
                const float l = static_cast<float>(gauche), t = static_cast<float>(haut);
                const float r = static_cast<float>(droite), b = static_cast<float>(bas);
                chemin.debuter_figure(l, t);
                chemin.AjouterLigne(r, t);
                chemin.AjouterLigne(r, b);
                chemin.AjouterLigne(l, b);
                chemin.fermer_figure();
            }
            char texte[96];
            std::snprintf(texte, sizeof texte, "Rectangle : %d %d %d %d %d",
                          static_cast<int>(taille), gauche, droite, haut, bas);
            suite::host().message_box(texte, suite::MsgButtons::Ok);
            break;
        }
        case 0x10324: {
            const int c = Valeur(donnees, taille, 0);
            // A count that the record cannot hold, or too few points for an area, adds nothing.
            if (c >= 3 && static_cast<uint32_t>(2 + 4 * c) <= taille) {
                for (int k = 0; k < c; ++k) {
                    const float x = Valeur(donnees, taille, 1 + 2 * k),
                                y = Valeur(donnees, taille, 2 + 2 * k);
                    if (k == 0)
                        chemin.debuter_figure(x, y);
                    else
                        chemin.AjouterLigne(x, y);
                }
                chemin.fermer_figure();
            }
            break;
        }
        default: break;
    }
    return true;
}

int32_t Importateur::LireWmf(const std::string& NomDeFichier, float Precision) {
    (void)Precision;
    m_Limite = PointsMax;
    const std::optional<QByteArray> lu = lire_fichier(NomDeFichier, kTailleMax);
    if (!lu || lu->isEmpty()) return m_Segments.Nombre;
    std::vector<char> contenu(lu->begin(), lu->end());
    const size_t lus = contenu.size();
    // The header reader wants room for a whole placeable header and header after the
    // start even in the smallest files: zeros past the end give it that, while the
    // records are read only up to the real end.
    contenu.resize(lus + 128, 0);
    const char* debut = contenu.data();
    const char* limite = debut + lus;

    // Enhanced metafiles hold other record kinds: they open and give nothing.
    U_WMRPLACEABLE entete{};
    U_WMRHEADER tete{};
    const int longueur = wmfheader_get(debut, debut + contenu.size(), &entete, &tete);
    if (longueur <= 0 || static_cast<size_t>(longueur) > lus) return m_Segments.Nombre;

    CheminGraphique chemin;
    const char* p = debut + longueur;
    while (p < limite) {
        const size_t taille = U_WMRRECSAFE_get(p, limite);
        if (taille < 6 || static_cast<size_t>(limite - p) < taille) break;
        const uint16_t fonction =
            static_cast<uint16_t>(static_cast<uint8_t>(p[4]) | (static_cast<uint8_t>(p[5]) << 8));
        if (fonction == 0) break;  // end of file record
        EnumererEnregistrementWmf(0x10000u | fonction, 0, static_cast<uint32_t>(taille - 6),
                                  reinterpret_cast<const uint8_t*>(p + 6), chemin);
        p += taille;
    }
    CChemin ajout;
    ajout.AjouterGraphicsPath(chemin);
    for (int32_t i = 0; i < ajout.Nombre && m_Limite > 0; ++i) {
        --m_Limite;
        m_Segments.Ajouter(ajout.Points[i]);
    }
    return m_Segments.Nombre;
}
