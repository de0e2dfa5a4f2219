// TrueType text outlined into closed polylines through the glyph-outline layer.
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>

#include "dxfpath/contours.hpp"
#include "mervelt/importateur.hpp"

namespace {

bool MemeNom(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == 0;
}

// Whether `famille` names a font of the system (or one that the font configuration
// treats as the same, such as Arial met by Liberation Sans): an unknown family must
// give no outline rather than the configuration's last-resort font.
bool PoliceConnue(const std::string& famille) {
  if (famille.empty()) return false;
  const std::string fichier = FichierPolice(famille.c_str());
  if (fichier.empty()) return false;
  if (fichier != FichierPolice("\x01\x02 famille absente")) return true;
  // The fallback font itself is known by its own names.
  int nombre = 0;
  FcPattern* motif = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(fichier.c_str()), 0, nullptr, &nombre);
  if (!motif) return false;
  bool connue = false;
  FcChar8* nom = nullptr;
  for (int k = 0; !connue && FcPatternGetString(motif, FC_FAMILY, k, &nom) == FcResultMatch; ++k)
    connue = nom && MemeNom(famille, reinterpret_cast<const char*>(nom));
  FcPatternDestroy(motif);
  return connue;
}

}  // namespace

int32_t Importateur::VectoriserTexte(float Precision, const std::string& Texte, const std::string& Police,
                                     int32_t Style, float Taille) {
  (void)Style;  // the outline layer gives the regular face only
  m_Limite = PointsMax;
  const float h = std::fabs(Taille);
  const bool redresser = !(Taille < 0);
  m_Segments.Vider();
  m_ContourExterieur = true;
  // No size, or no number at all, lays out nothing.
  if (!(h > 0) || !std::isfinite(h) || Texte.empty() || !PoliceConnue(Police)) return m_Segments.Nombre;

  CheminGraphique chemin;
  if (!chemin.AjouterChaine(PointsCodeTexte(Texte), Police.c_str(), h, 0, 0)) return m_Segments.Nombre;

  const int32_t n = chemin.NombrePoints();
  bool ouverte = false;
  CheminGraphique::Sommet premier, courant;
  for (int32_t i = 0; i < n; ++i) {
    const CheminGraphique::Sommet p = chemin.Points[i];
    const uint8_t type = chemin.Types[i] & 0xCF;
    switch (type) {
      case CheminGraphique::DEBUT:
        if (ouverte && i > 0) AjouterPointContour(0, premier.X, premier.Y);
        AjouterPointContour(1, p.X, p.Y);
        premier = courant = p;
        ouverte = true;
        break;
      case CheminGraphique::LIGNE:
        AjouterPointContour(0, p.X, p.Y);
        courant = p;
        break;
      case CheminGraphique::LIGNE | CheminGraphique::FERMETURE:
        AjouterPointContour(0, p.X, p.Y);
        courant = p;
        if (ouverte) {
          AjouterPointContour(0, premier.X, premier.Y);
          courant = premier;
        }
        ouverte = false;
        break;
      case CheminGraphique::BEZIER:
      case CheminGraphique::BEZIER | CheminGraphique::FERMETURE: {
        if (i + 2 >= n) {  // a piece cut short ends the walk
          i = n;
          break;
        }
        const CheminGraphique::Sommet q = chemin.Points[i + 1], r = chemin.Points[i + 2];
        AjouterCourbeBezier(p.X, p.Y, q.X, q.Y, r.X, r.Y, Precision, courant.X, courant.Y);
        courant = r;
        // The closing flag sits on the piece's last point.
        const bool ferme = ((chemin.Types[i] | chemin.Types[i + 2]) & CheminGraphique::FERMETURE) != 0;
        i += 2;
        if (ferme) {
          if (ouverte) {
            AjouterPointContour(0, premier.X, premier.Y);
            courant = premier;
          }
          ouverte = false;
        }
        break;
      }
      default:
        break;
    }
  }
  if (ouverte && n >= 2) AjouterPointContour(0, premier.X, premier.Y);

  // Upright and to size: the lowest point goes to 0, the top of the em box to h.
  float maxY = -999999.0f;
  for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
    const float y = static_cast<float>(m_Segments.Points[i].Y);
    if (y > maxY) maxY = y;
  }
  // Glyphs lying wholly above the line box would divide by zero or turn the text over.
  const float k = maxY > 0 ? h / maxY : 1.0f;
  for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
    PointChemin& p = m_Segments.Points[i];
    if (redresser) p.Y = maxY - p.Y;
    p.X = p.X * k;
    p.Y = p.Y * k;
  }
  Simplifier(Precision);
  return m_Segments.Nombre;
}
