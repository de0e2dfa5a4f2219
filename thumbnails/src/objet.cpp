// The thumbnail object: path, size, bitmap request.
#include <QPainter>
#include <QString>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

#include "suite/host.hpp"
#include "suite/textfile.hpp"
#include "vakorviewer/chemin.hpp"
#include "vignette.hpp"

namespace vakor {

using namespace suite::com;

CVakorViewerExt::CVakorViewerExt() { Budget.Points = &PointsVignette; }

void* CVakorViewerExt::find_interface(const IID& iid) {
    if (iid == IUnknown::iid() || iid == IPersist::iid() || iid == IPersistFile::iid())
        return static_cast<IPersistFile*>(this);
    if (iid == IExtractImage::iid() || iid == IExtractImage2::iid())
        return static_cast<IExtractImage2*>(this);
    return nullptr;
}

std::string CVakorViewerExt::Chemin() const {
    size_t n = 0;
    while (n < kLongueurChemin && CheminFichier[n] != 0) ++n;
    return chemin_octets(std::u16string_view(CheminFichier, n));
}

// ---------------------------------------------------------------- IPersistFile

namespace {
HRESULT non_fait(const char* nom) {
    suite::host().message_box(nom, suite::MsgButtons::Ok, "");
    return E_NOTIMPL;
}
}  // namespace

HRESULT CVakorViewerExt::GetClassID(CLSID*) { return non_fait("GetClassID"); }
HRESULT CVakorViewerExt::IsDirty() { return non_fait("IsDirty"); }
HRESULT CVakorViewerExt::Save(const char16_t*, bool) { return non_fait("Save"); }
HRESULT CVakorViewerExt::SaveCompleted(const char16_t*) { return non_fait("SaveCompleted"); }
HRESULT CVakorViewerExt::GetCurFile(char16_t**) { return non_fait("GetCurFile"); }

HRESULT CVakorViewerExt::Load(const char16_t* nom, uint32_t) {
    if (!nom) return E_POINTER;
    size_t n = 0;
    while (nom[n] != 0) {
        // A path longer than the field is refused rather than cut into another file's name.
        if (++n >= kLongueurChemin) return E_INVALIDARG;
    }
    std::copy(nom, nom + n + 1, CheminFichier);
    return S_OK;
}

// ---------------------------------------------------------------- IExtractImage

HRESULT CVakorViewerExt::GetLocation(char16_t*, uint32_t, uint32_t*, const SIZE* taille, uint32_t,
                                     uint32_t* drapeaux) {
    if (!taille || !drapeaux) return E_POINTER;
    *drapeaux |= IEIFLAG_CACHE;
    TailleDemandee = *taille;
    return (*drapeaux & IEIFLAG_ASYNC) ? E_PENDING : S_OK;
}

namespace {
// Nothing drawn: every pixel still white (the renderers never draw in white).
bool vierge(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0xFFFFFFu) != 0xFFFFFFu) return false;
    }
    return true;
}
}  // namespace

HRESULT CVakorViewerExt::Extract(HBITMAP* bitmap) {
    if (!bitmap) return E_POINTER;
    *bitmap = nullptr;
    Budget.commencer();
    try {
        const int w = TailleDemandee.cx, h = TailleDemandee.cy;
        if (w < 1 || h < 1 || w > kTailleMax || h > kTailleMax) return E_FAIL;
        const std::string chemin = Chemin();
        std::string fin = chemin.size() >= 3 ? chemin.substr(chemin.size() - 3) : chemin;
        for (char& c : fin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool lu = false, plat = false;
        std::optional<QImage> dib;
        // However large the file, the thumbnail keeps a bounded number of points.
        PointsVignette.Limite = kPointsMax;
        if (fin == "STL") {
            switch (dessiner_stl(chemin, dib)) {
                case ResultatStl::Echec: return E_FAIL;
                case ResultatStl::Dessin: lu = true; break;
                case ResultatStl::Vide:  // a model with no triangle: a white picture
                    PointsVignette.Vider();
                    lu = true;
                    break;
                case ResultatStl::Lecteur: lu = dessiner_stl_ascii(chemin, dib); break;
            }
        } else if (fin == "ILO")
            lu = ReadIlo(chemin);
        else if (fin == "DXF")
            lu = ReadDxf(chemin);
        else if (fin == "PLT")
            lu = ReadPlt(chemin);
        else if (fin == "UPA") {
            lu = ReadUpa(chemin, plat);
        } else if (fin == "GRV")
            lu = ReadGrv(chemin, false, false);
        else if (fin == "VC3")
            lu = ReadVc3(chemin);
        else if (fin == "C3D") {
            lu = dessiner_c3d(chemin, dib);
        } else if (fin == "CLP")
            lu = ReadClp(chemin);
        else if (fin == "TUR")
            lu = ReadTur(chemin);
        else
            lu = ReadProfile(chemin);
        if (!lu) return E_FAIL;
        // A model drawn straight from its file leaves no point here: when it drew nothing
        // (no triangle), the empty list gives the white picture of an empty model.
        if (!dib) dib = DrawPaths(plat);
        // The budget spent before anything was drawn is no picture of the file: a file
        // manager would keep that blank as its thumbnail. An empty model stays white.
        if (!dib || (vierge(*dib) && Budget.epuise())) return E_FAIL;
        // The picture at twice the size shrinks smoothly onto a white bitmap of the size asked.
        auto* resultat = new QImage(w, h, QImage::Format_RGB32);
        if (resultat->isNull()) {
            delete resultat;
            return E_FAIL;
        }
        resultat->fill(Qt::white);
        {
            QPainter peintre(resultat);
            peintre.setRenderHint(QPainter::SmoothPixmapTransform, true);
            peintre.drawImage(QRect(0, 0, w, h),
                              dib->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        *bitmap = resultat;
        return S_OK;
    } catch (...) {
        *bitmap = nullptr;
        return E_FAIL;
    }
}

HRESULT CVakorViewerExt::GetDateStamp(FILETIME* date) {
    if (!date) return E_POINTER;
    // Only a regular file: a FIFO would block the open.
    const int fd = suite::open_regular(Chemin());
    if (fd < 0) return E_FAIL;
    struct stat etat {};
    const bool lu = ::fstat(fd, &etat) == 0;
    ::close(fd);
    if (!lu) return E_FAIL;
    // Intervals of 100 ns since 1601-01-01, as the shell counts them.
    const int64_t unix100 = int64_t(etat.st_mtim.tv_sec) * 10000000 + etat.st_mtim.tv_nsec / 100;
    const uint64_t v = static_cast<uint64_t>(unix100 + INT64_C(116444736000000000));
    date->dwLowDateTime = static_cast<uint32_t>(v);
    date->dwHighDateTime = static_cast<uint32_t>(v >> 32);
    return S_OK;
}

}  // namespace vakor
