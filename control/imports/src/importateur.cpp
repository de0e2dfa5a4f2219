#include "mervelt/importateur.hpp"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <unistd.h>

#include <cmath>
#include <limits>

#include "bezier.hpp"
#include "dxfpath/contours.hpp"
#include "suite/textfile.hpp"

#if MERVELT_IMPORTS_GEOMETRIE
#include "mervelt/simplification.hpp"
#endif

int32_t tronquer(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

namespace {

// The file opened for reading when it is a regular file; false otherwise.
bool ouvrir_regulier(const std::string& nom, QFile& fichier) {
    if (nom.empty()) return false;
    const int fd = suite::open_regular(nom);
    if (fd < 0) return false;
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QImage> image_presse_papiers_qt() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m) return std::nullopt;
    return image_des_donnees(*m);
}

}  // namespace

std::optional<QByteArray> lire_fichier(const std::string& nom, qint64 maximum) {
    QFile fichier;
    if (!ouvrir_regulier(nom, fichier) || fichier.size() > maximum) return std::nullopt;
    // What the file holds, bounded: asking for the whole limit would reserve it for any file.
    QByteArray octets = fichier.read(std::min(fichier.size(), maximum));
    if (fichier.error() != QFileDevice::NoError) return std::nullopt;
    return octets;
}

// An uncompressed BMP shorter than the rows its header announces: its pixels are not in the
// file, and decoding it would allocate and trace the whole announced picture (a 205-byte
// file can announce 3,276,833 x 9 pixels). `t` holds its first 54 bytes, `taille` is the
// size of the whole.
bool bmp_tronque(const QByteArray& t, qint64 taille) {
    if (t.size() < 54 || !t.startsWith("BM")) return false;
    auto u32 = [&](int k) {
        return quint32(uchar(t[k])) | quint32(uchar(t[k + 1])) << 8 |
               quint32(uchar(t[k + 2])) << 16 | quint32(uchar(t[k + 3])) << 24;
    };
    const quint32 entete = u32(14);
    if (entete < 40) return false;  // the old OS/2 header: left to the reader
    const qint64 debut = u32(10), w = qint32(u32(18)), h = qint32(u32(22));
    const int bits = uchar(t[28]) | uchar(t[29]) << 8;
    const quint32 compression = u32(30);
    // Only plain rows (BI_RGB, BI_BITFIELDS) have a size the header fixes.
    if ((compression != 0 && compression != 3) || w <= 0 || bits <= 0) return false;
    const qint64 lignes = h < 0 ? -h : h;
    if (lignes == 0) return false;
    const qint64 rang = (w * bits + 31) / 32 * 4;
    const qint64 derniere = (w * bits + 7) / 8;  // the last row may go without its padding
    // Measured against what is there, so that no product of the header's numbers can
    // overflow (a header may announce 2^31 - 1 pixels each way).
    const qint64 apres = taille - debut - derniere;
    return apres < 0 || (lignes - 1) > apres / rang;
}

std::optional<QImage> image_des_donnees(const QMimeData& donnees) {
    if (!donnees.hasImage()) return std::nullopt;
    // A bitmap is looked at before it is decoded, as a file is.
    for (const char* type : {"image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/x-win-bitmap"})
        if (donnees.hasFormat(type)) {
            const QByteArray b = donnees.data(type);
            if (bmp_tronque(b.left(54), b.size())) return QImage();
        }
    return qvariant_cast<QImage>(donnees.imageData());
}

namespace {

// The content decides the format; the suffix serves formats without a signature of their
// own, as it does for a picture opened by name.
template <typename Lire>
auto avec_lecteur(const std::string& nom, Lire lire)
    -> decltype(lire(std::declval<QImageReader&>())) {
    QFile fichier;
    if (!ouvrir_regulier(nom, fichier)) return {};
    {
        QImageReader lecteur(&fichier);
        lecteur.setDecideFormatFromContent(true);
        if (lecteur.canRead()) return lire(lecteur);
    }
    if (!fichier.seek(0)) return {};
    QImageReader lecteur(&fichier,
                         QFileInfo(QString::fromStdString(nom)).suffix().toLower().toLatin1());
    return lire(lecteur);
}
}  // namespace

QImage lire_image(const std::string& nom) {
    return avec_lecteur(nom, [](QImageReader& l) {
        // The reader judges a picture at four bytes a pixel whatever its depth: left at its
        // default, a 1-bit scan of an A4 page at 600 dpi would not open. The pictures the
        // tracing takes, and no larger, are decoded.
        constexpr int64_t kMio = 1 << 20;
        l.setAllocationLimit(static_cast<int>((Importateur::PixelsMax * 4 + kMio - 1) / kMio));
        auto* f = qobject_cast<QFile*>(l.device());
        return f && bmp_tronque(f->peek(54), f->size()) ? QImage() : l.read();
    });
}

QSize taille_image(const std::string& nom) {
    return avec_lecteur(nom, [](QImageReader& l) {
        const QSize taille = l.size();
        return taille.isValid() ? taille : QSize();
    });
}

Importateur::Importateur(CChemin& segments, bool& contourExterieur)
    : PressePapiers(image_presse_papiers_qt),
      m_Segments(segments),
      m_ContourExterieur(contourExterieur) {}

void Importateur::Ajouter(double x, double y, double z, uint8_t premier, int32_t rang,
                          int32_t couleur) {
    if (m_Limite <= 0) {
        m_PointsLaisses = true;
        return;
    }
    --m_Limite;
    PointChemin p;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Premier = premier;
    p.Rang = rang;
    p.Couleur = couleur;
    m_Segments.Ajouter(p);
}

void Importateur::AjouterPointContour(uint8_t premier, float x, float y) {
    if (m_ContourExterieur)
        Ajouter(x, y, 1, premier, 1, 255);
    else
        Ajouter(x, y, 1, premier, 2, 0xFF0000);
}

float LongueurBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                     float y3) {
    return bezier::longueur(x0, y0, x1, y1, x2, y2, x3, y3);
}

void Importateur::AjouterCourbeBezier(float x1, float y1, float x2, float y2, float x3, float y3,
                                      float pas, float x0, float y0) {
    bezier::aplatir(x1, y1, x2, y2, x3, y3, pas, x0, y0,
                    [&](float x, float y) { AjouterPointContour(0, x, y); });
}

void Importateur::echelonner(float fx, float fy) {
    for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
        m_Segments.Points[i].X *= fx;
        m_Segments.Points[i].Y *= fy;
    }
}

void Importateur::espacer(float RF) {
    const int32_t n = m_Segments.Nombre;
    if (n == 0) return;
    CChemin sortie;
    sortie.Reserver(n);
    const PointChemin* p = m_Segments.Points;
    int32_t dernier = -1;
    for (int32_t i = 0; i < n; ++i) {
        const PointChemin& suivant = p[i + 1 < n ? i + 1 : 0];
        bool garder = p[i].Premier == 1 || suivant.Premier == 1 || dernier < 0;
        if (!garder) {
            const double dx = p[i].X - p[dernier].X, dy = p[i].Y - p[dernier].Y;
            garder = static_cast<float>(std::sqrt(dx * dx + dy * dy)) >= RF;
        }
        if (garder) {
            sortie.Ajouter(p[i]);
            dernier = i;
        }
    }
    m_Segments.Copier(sortie);
}

void Importateur::Simplifier(double tolerance) {
#if MERVELT_IMPORTS_GEOMETRIE
    SimplifierChemin(m_Segments, tolerance);
#else
    (void)tolerance;  // the geometry library is not part of this build
#endif
}
