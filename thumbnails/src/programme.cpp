// Drives the thumbnail provider as a file manager's shell would: the provider's library
// beside this program gives a class object, the object receives the path, then the size,
// then the bitmap request; the bitmap is saved as PNG. The same program registers the
// provider through the library's own DllInstall.
#include "vakorviewer/programme.hpp"

#include <QBuffer>
#include <QImage>
#include <dlfcn.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "suite/paths.hpp"
#include "suite/textfile.hpp"
#include "vakorviewer/chemin.hpp"
#include "vakorviewer/shell.hpp"

using namespace suite::com;

namespace vakor {

namespace {

namespace fs = std::filesystem;

// Prints both command forms to standard error and returns 2, the status that every malformed
// command line ends with.
int usage() {
    std::fprintf(
        stderr,
        "usage: vakorviewer-thumbnailer -s SIZE INPUT OUTPUT.png\n"
        "       vakorviewer-thumbnailer --register|--unregister [--user] [--prefix FOLDER]\n");
    return 2;
}

// The provider library is always taken from the running program's own folder, for both the
// thumbnail and the registration paths.
fs::path bibliotheque() { return suite::program_dir() / "libvakorviewer.so"; }

// Follows the shell's order: class object, then an IPersistFile instance given the path in UTF-16,
// then IExtractImage queried from that same object, then GetLocation with a square size, then
// Extract. Any failed step returns 1.
int vignette(int taille, const char* entree, const char* sortie) {
    Ptr<IClassFactory> fabrique;
    if (FAILED(get_class_object(bibliotheque(), CLSID_VakorViewerExt(), IClassFactory::iid(),
                                fabrique.out()))) {
        std::fprintf(stderr, "vakorviewer-thumbnailer: cannot load %s\n", bibliotheque().c_str());
        return 1;
    }
    Ptr<IPersistFile> fichier;
    if (FAILED(fabrique->CreateInstance(nullptr, IPersistFile::iid(), fichier.out()))) return 1;
    const std::u16string chemin = chemin_utf16(entree);
    if (FAILED(fichier->Load(chemin.c_str(), 0))) return 1;
    Ptr<IExtractImage> extraction;
    if (FAILED(fichier->QueryInterface(IExtractImage::iid(), extraction.out()))) return 1;
    uint32_t priorite = 0, drapeaux = 0;
    const SIZE dimension{taille, taille};
    // The flags start at zero, so no asynchronous request is made and GetLocation answers S_OK
    // rather than E_PENDING.
    if (FAILED(extraction->GetLocation(nullptr, 0, &priorite, &dimension, 32, &drapeaux))) return 1;
    HBITMAP image = nullptr;
    if (FAILED(extraction->Extract(&image)) || !image) return 1;
    QByteArray png;
    QBuffer tampon(&png);
    // The PNG is encoded in memory first; because of the short-circuit, the output file is written
    // only when encoding succeeded.
    const bool code = tampon.open(QIODevice::WriteOnly) && image->save(&tampon, "PNG");
    // Extract allocated the bitmap with new, so the caller owns it and must delete it.
    delete image;
    // The output name is written as given, byte for byte.
    return code && suite::write_file_atomic(fs::path(sortie),
                                            std::string_view(png.constData(), png.size()))
               ? 0
               : 1;
}

// The arguments after the command word build the line passed to DllInstall: "user", then "prefix="
// with an absolute folder, joined by a blank. For example, "--user --prefix /opt" gives "user
// prefix=/opt". An unknown argument, or "--prefix" with no value, gives the usage.
int enregistrer(bool installer, int argc, char** argv) {
    std::string ligne;
    fs::path prefixe;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--user") == 0)
            ligne = "user";
        else if (std::strcmp(argv[i], "--prefix") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            prefixe = argv[++i];
        else
            return usage();
    }
    // The prefix comes last: it runs to the end of the line, blanks included.
    if (!prefixe.empty())
        ligne += (ligne.empty() ? "" : " ") + ("prefix=" + fs::absolute(prefixe).string());
    // With RTLD_NOW, an unresolved symbol makes the load fail here rather than later inside
    // DllInstall.
    void* module = ::dlopen(bibliotheque().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vakorviewer-thumbnailer: cannot load %s\n", bibliotheque().c_str());
        return 1;
    }
    using DllInstallFn = HRESULT (*)(int, const char*);
    auto dll_install = reinterpret_cast<DllInstallFn>(::dlsym(module, "DllInstall"));
    // A library without the DllInstall export counts as a failure; the first argument is 1 to
    // install and 0 to remove.
    const HRESULT hr = dll_install ? dll_install(installer ? 1 : 0, ligne.c_str()) : E_FAIL;
    ::dlclose(module);
    if (FAILED(hr))
        std::fprintf(stderr, "vakorviewer-thumbnailer: %s failed\n",
                     installer ? "registering" : "unregistering");
    return FAILED(hr) ? 1 : 0;
}

}  // namespace

int programme(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--register") == 0) return enregistrer(true, argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--unregister") == 0)
        return enregistrer(false, argc, argv);
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0) return usage();
    int taille = 0;
    const char* fin = argv[2] + std::strlen(argv[2]);
    // SIZE must be decimal digits only, from 1 to 2048. "64px" stops short of the end and "0" is
    // out of range, so both give the usage.
    const auto r = std::from_chars(argv[2], fin, taille);
    if (r.ec != std::errc() || r.ptr != fin || taille < 1 || taille > 2048) return usage();
    const int statut = vignette(taille, argv[3], argv[4]);
    // Called after vignette has returned, once its interface holders have been destroyed.
    free_unused_libraries();
    return statut;
}

}  // namespace vakor
