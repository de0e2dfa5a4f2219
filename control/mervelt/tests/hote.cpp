// A small host of the server library, as the suite's programs load it: a Qt application
// that registers libmervelt.so (found beside this program), creates the control by its
// ProgID and calls one method by name. So the dialogs appear as real windows.
//
//     mervelt_hote METHODE [ARGUMENT...]
//
// Arguments that read as numbers are passed as reals, the others as strings (the control
// converts them to its parameters' kinds). Prints the result and the current segments'
// count; exit status 0 when the call succeeded.
#include <dlfcn.h>

#include <QApplication>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mervelt/automation.hpp"

using namespace mervelt;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mervelt_hote METHODE [ARGUMENT...]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const std::filesystem::path module =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "libmervelt.so";
    void* bibliotheque = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    auto enregistrer = reinterpret_cast<suite::com::DllRegisterServerFn>(
        ::dlsym(bibliotheque, "DllRegisterServer"));
    if (!enregistrer || enregistrer() != suite::com::S_OK) {
        std::fprintf(stderr, "registration failed\n");
        return 1;
    }
    int code = 1;
    {
        suite::com::Ptr<IDispatch> objet;
        if (suite::com::create_instance(kProgIdControle, IDispatch::iid(), objet.out()) !=
            suite::com::S_OK) {
            std::fprintf(stderr, "the control cannot be created\n");
            return 1;
        }
        std::vector<Variant> args;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            double v = 0;
            const auto [fin, erreur] = std::from_chars(a.data(), a.data() + a.size(), v);
            args.push_back(erreur == std::errc() && fin == a.data() + a.size() ? Variant::R8(v)
                                                                               : Variant::str(a));
        }
        Variant resultat;
        const HRESULT hr = Appeler(objet.get(), argv[1], args, &resultat);
        std::vector<Variant> rien;
        Variant nombre;
        Appeler(objet.get(), "LireNombreSegments", rien, &nombre);
        if (resultat.vt == VT::R4 || resultat.vt == VT::R8)
            std::printf("%s = %g\n", argv[1], resultat.r);
        else
            std::printf("%s = %lld\n", argv[1], static_cast<long long>(resultat.i));
        std::printf("LireNombreSegments = %lld\n", static_cast<long long>(nombre.i));
        code = hr == suite::com::S_OK ? 0 : 1;
    }
    suite::com::free_unused_libraries();
    return code;
}
