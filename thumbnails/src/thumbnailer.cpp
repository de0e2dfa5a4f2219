// vakorviewer-thumbnailer -s SIZE INPUT OUTPUT.png
// Drives the thumbnail provider as a file manager's shell would: the provider's
// library beside this program gives a class object, the object receives the path,
// then the size, then the bitmap request; the bitmap is saved as PNG. Exit status 0
// with a thumbnail, 1 without one (OUTPUT is then left untouched), 2 on a usage error.
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "suite/paths.hpp"
#include "vakorviewer/shell.hpp"

using namespace suite::com;
using namespace vakor;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vakorviewer-thumbnailer -s SIZE INPUT OUTPUT.png\n");
    return 2;
}

int Vignette(int taille, const char* entree, const char* sortie) {
    Ptr<IClassFactory> fabrique;
    const auto bibliotheque = suite::program_dir() / "libvakorviewer.so";
    if (FAILED(get_class_object(bibliotheque, CLSID_VakorViewerExt(), IClassFactory::iid(), fabrique.out()))) {
        std::fprintf(stderr, "vakorviewer-thumbnailer: cannot load %s\n", bibliotheque.c_str());
        return 1;
    }
    Ptr<IPersistFile> fichier;
    if (FAILED(fabrique->CreateInstance(nullptr, IPersistFile::iid(), fichier.out()))) return 1;
    const std::u16string chemin = QString::fromUtf8(entree).toStdU16String();
    if (FAILED(fichier->Load(chemin.c_str(), 0))) return 1;
    Ptr<IExtractImage> extraction;
    if (FAILED(fichier->QueryInterface(IExtractImage::iid(), extraction.out()))) return 1;
    char16_t emplacement[500] = {};
    uint32_t priorite = 0, drapeaux = 0;
    const SIZE dimension{taille, taille};
    if (FAILED(extraction->GetLocation(emplacement, 500, &priorite, &dimension, 32, &drapeaux))) return 1;
    HBITMAP image = nullptr;
    if (FAILED(extraction->Extract(&image)) || !image) return 1;
    QSaveFile png(QString::fromUtf8(sortie));
    const bool ok = png.open(QIODevice::WriteOnly) && image->save(&png, "PNG") && png.commit();
    delete image;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "-s") return Usage();
    char* fin = nullptr;
    const long taille = std::strtol(argv[2], &fin, 10);
    if (fin == argv[2] || *fin != '\0' || taille < 1 || taille > 2048) return Usage();
    const int r = Vignette(static_cast<int>(taille), argv[3], argv[4]);
    free_unused_libraries();
    return r;
}
