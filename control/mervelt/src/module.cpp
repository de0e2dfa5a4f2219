// The server library's exports: class objects of the control and of its property page,
// the unload test, and self-registration in the local machine's classes.
#include <dlfcn.h>

#include <QApplication>
#include <filesystem>

#include "mervelt/objet.hpp"
#include "suite/qtforms/qtforms.hpp"
#include "suite/registry.hpp"

namespace {

using namespace suite::com;
using namespace mervelt;
namespace fs = std::filesystem;

// This code is returned when the type library entries cannot be saved. SELFREG_E_CLASS is returned
// when the class entries fail or when anything throws.
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

// Control class: set client site first, invisible at run time, activate when visible,
// inside out, can't link inside, recompose on resize.
constexpr uint32_t kMiscStatus = 0x20591;

// Finds the loaded library's own file by asking dladdr about a function inside it. The path is
// made absolute so the registry records a full path. If dladdr fails, the bare file name is
// returned.
fs::path Module() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&Module), &info) && info.dli_fname)
        return fs::absolute(info.dli_fname);
    return "libmervelt.so";
}

// Builds a key under kClassesRoot, with path parts joined by backslashes.
std::string Cle(const std::string& reste) { return std::string(kClassesRoot) + "\\" + reste; }

// The control registers with its ProgID and its type library. The property page has neither; both
// classes use the apartment model.
ClassRegistration classe_controle() {
    return {CLSID_Mervelt(), "Mervelt Control", kProgIdControle, "",
            "Apartment",     LIBID_MerveltLib()};
}
ClassRegistration classe_page() {
    return {CLSID_MerveltPropPage(), "Mervelt Property Page", "", "", "Apartment", {}};
}

std::string cle_type_lib() { return Cle("TypeLib\\" + to_string(LIBID_MerveltLib())); }

// Writes version 1.0 of the type library, with its module path under "0\linux". Each of the two
// dispatch interfaces also gets a key that points back to the library's id and version.
void ecrire_type_lib(suite::registry::Store& s, const fs::path& module) {
    const std::string lib = cle_type_lib() + "\\1.0";
    s.set_string(lib, "", "Module de contrôle ActiveX Mervelt");
    s.set_string(lib + "\\0\\linux", "", module.string());
    s.set_string(lib + "\\FLAGS", "", "0");
    s.set_string(lib + "\\HELPDIR", "", module.parent_path().string());
    const struct {
        const IID& iid;
        const char* nom;
    } interfaces[] = {{DIID__DMervelt(), "_DMervelt"}, {DIID__DMerveltEvents(), "_DMerveltEvents"}};
    for (const auto& i : interfaces) {
        const std::string itf = Cle("Interface\\" + to_string(i.iid));
        s.set_string(itf, "", i.nom);
        s.set_string(itf + "\\TypeLib", "", to_string(LIBID_MerveltLib()));
        s.set_string(itf + "\\TypeLib", "Version", "1.0");
    }
}

// Removes the three keys that ecrire_type_lib writes.
void effacer_type_lib(suite::registry::Store& s) {
    s.delete_key(cle_type_lib());
    s.delete_key(Cle("Interface\\" + to_string(DIID__DMervelt())));
    s.delete_key(Cle("Interface\\" + to_string(DIID__DMerveltEvents())));
}

void ecrire_classes(suite::registry::Store& s, const fs::path& module) {
    register_class(s, classe_controle(), module);
    const std::string cle = Cle("CLSID\\" + to_string(CLSID_Mervelt()));
    // An empty "Control" subkey marks the class as a control. MiscStatus\1 holds the status flags
    // for aspect 1 as decimal text.
    s.create_key(cle + "\\Control");
    s.set_string(cle + "\\ToolboxBitmap32", "", module.string() + ", 1");
    s.set_string(cle + "\\MiscStatus", "", "0");
    s.set_string(cle + "\\MiscStatus\\1", "", std::to_string(kMiscStatus));
    s.set_string(cle + "\\Version", "", "1.0");
    register_class(s, classe_page(), module);
}

// Dialogs and message boxes of this module appear as windows when the host runs a Qt
// application; otherwise they stay headless.
void PreparerAffichage() {
    // The flag makes install run only once per process. Before a QApplication exists, the call
    // returns without setting the flag, so a later call can still install.
    static bool fait = false;
    if (fait || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    fait = true;
    suite::qtforms::install();
}

}  // namespace

#define MERVELT_EXPORT extern "C" __attribute__((visibility("default")))

MERVELT_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    // The hook is set on every class-object request, before any control exists, so controls made
    // from these class objects can call it.
    CMerveltCtrl::PreparerAffichage = &PreparerAffichage;
    try {
        if (*clsid == CLSID_Mervelt()) return class_object<CObjetMervelt>(*iid, out);
        if (*clsid == CLSID_MerveltPropPage()) return class_object<CPageMervelt>(*iid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

MERVELT_EXPORT HRESULT DllCanUnloadNow() { return can_unload_now(); }

MERVELT_EXPORT HRESULT DllRegisterServer() {
    try {
        const fs::path module = Module();
        suite::registry::Store s = suite::registry::Store::open(suite::registry::Root::Machine);
        ecrire_type_lib(s, module);
        // The store is saved between the two stages so each failure gets its own code. If the
        // second save fails, the type library entries are already saved.
        if (!s.save()) return SELFREG_E_TYPELIB;
        ecrire_classes(s, module);
        if (!s.save()) return SELFREG_E_CLASS;
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

MERVELT_EXPORT HRESULT DllUnregisterServer() {
    try {
        suite::registry::Store s = suite::registry::Store::open(suite::registry::Root::Machine);
        // Unregistration runs in the same order as registration: the type library first, then both
        // classes. Each stage has its own save and error code.
        effacer_type_lib(s);
        if (!s.save()) return SELFREG_E_TYPELIB;
        unregister_class(s, classe_controle());
        unregister_class(s, classe_page());
        if (!s.save()) return SELFREG_E_CLASS;
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}
