// The server library's exports: class object, unload test and registration (the
// component in the registry stand-in, the freedesktop thumbnailer entry and the
// MIME types of the twelve file kinds).
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "module.hpp"
#include "suite/textfile.hpp"
#include "vignette.hpp"

namespace vakor {

using namespace suite::com;
namespace fs = std::filesystem;

namespace {

const std::string kHandler = "{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

ClassRegistration classe() {
    return {
        CLSID_VakorViewerExt(), "VakorViewerExt Class", kProgId, kProgIdIndependant, "Apartment",
        LIBID_VakorViewerLib()};
}

fs::path Module() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&Module), &info) && info.dli_fname)
        return fs::absolute(info.dli_fname);
    return "libvakorviewer.so";
}

std::string Cle(std::string_view reste) {
    return std::string(kClassesRoot) + "\\" + std::string(reste);
}

void Ecrire(suite::registry::Store& s, const fs::path& module) {
    register_class(s, classe(), module);
    const std::string clsid = to_string(CLSID_VakorViewerExt());
    for (const TypeFichier& t : kTypes)
        s.set_string(Cle(std::string(".") + t.extension + "\\shellex\\" + kHandler), "", clsid);
    const std::string appid = to_string(APPID_VakorViewer());
    s.set_string(Cle("AppID\\" + appid), "", "VakorViewer");
    s.set_string(Cle("AppID\\" + module.filename().string()), "AppID", appid);
    s.set_string(Cle("CLSID\\" + clsid), "AppID", appid);
    // The type library: one class and one empty interface, described by its keys.
    const std::string lib = Cle("TypeLib\\" + to_string(LIBID_VakorViewerLib()) + "\\1.0");
    s.set_string(lib, "", "Bibliothèque de types VakorViewer 1.0");
    s.set_string(lib + "\\0\\linux", "", module.string());
    s.set_string(lib + "\\FLAGS", "", "0");
    s.set_string(lib + "\\HELPDIR", "", module.parent_path().string());
    const std::string itf = Cle("Interface\\" + to_string(IID_IVakorViewerExt()));
    s.set_string(itf, "", "IVakorViewerExt");
    s.set_string(itf + "\\TypeLib", "", to_string(LIBID_VakorViewerLib()));
    s.set_string(itf + "\\TypeLib", "Version", "1.0");
}

// `cle` goes, then each key above it that is left with nothing: those were made to hold ours.
// A key holding anything else (another program's association for an extension, other
// classes) stays, and so does everything above it.
void Retirer(suite::registry::Store& s, std::string cle) {
    s.delete_key(cle);
    for (size_t p; (p = cle.rfind('\\')) != std::string::npos;) {
        cle.resize(p);
        if (!s.key_exists(cle) || !s.subkeys(cle).empty() || !s.value_names(cle).empty()) return;
        s.delete_key(cle);
    }
}

void Effacer(suite::registry::Store& s, const fs::path& module) {
    unregister_class(s, classe());
    const std::string clsid = to_string(CLSID_VakorViewerExt());
    for (const std::string& cle : {Cle(kProgId), Cle(kProgIdIndependant), Cle("CLSID\\" + clsid)})
        Retirer(s, cle);
    // The extension keys belong to everyone: only the handler goes, with what it leaves empty.
    for (const TypeFichier& t : kTypes)
        Retirer(s, Cle(std::string(".") + t.extension + "\\shellex\\" + kHandler));
    Retirer(s, Cle("AppID\\" + to_string(APPID_VakorViewer())));
    Retirer(s, Cle("AppID\\" + module.filename().string()));
    Retirer(s, Cle("TypeLib\\" + to_string(LIBID_VakorViewerLib())));
    Retirer(s, Cle("Interface\\" + to_string(IID_IVakorViewerExt())));
}

// `t` with each character that `echappes` lists written as its escape.
std::string echapper(std::string_view t,
                     std::initializer_list<std::pair<char, std::string_view>> echappes) {
    std::string r;
    for (char c : t) {
        const auto e = std::find_if(echappes.begin(), echappes.end(),
                                    [c](const auto& x) { return x.first == c; });
        if (e != echappes.end())
            r += e->second;
        else
            r += c;
    }
    return r;
}

std::string echapper_xml(std::string_view t) {
    return echapper(t, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}});
}

// A desktop-entry value: a backslash and the line ends written as escapes, and a leading
// blank as \s, which readers would otherwise drop.
std::string valeur_entree(std::string_view t) {
    const bool blanc = !t.empty() && t.front() == ' ';
    return (blanc ? "\\s" : "") +
           echapper(t.substr(blanc ? 1 : 0),
                    {{'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}});
}

// A program's path as the first argument of an Exec line: quoted, with the characters that
// quoting reserves (", `, $ and \) escaped inside the quotes and % doubled; the whole is then
// a value like any other.
std::string argument_exec(std::string_view t) {
    return valeur_entree(
        "\"" +
        echapper(t, {{'"', "\\\""}, {'`', "\\`"}, {'$', "\\$"}, {'\\', "\\\\"}, {'%', "%%"}}) +
        "\"");
}

// File managers read the compiled database, not the packages: rebuild it where the tool exists.
void mettre_a_jour_mime(const fs::path& donnees) {
    const std::string dossier = (donnees / "mime").string();
    char nom[] = "update-mime-database";
    char* argv[] = {nom, const_cast<char*>(dossier.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, nom, &actions, nullptr, argv, environ) == 0) {
        int statut = 0;
        while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

std::string entree_thumbnailer(const fs::path& programme) {
    std::string types;
    for (const TypeFichier& t : kTypes) types += std::string(t.mime) + ";";
    return "[Thumbnailer Entry]\nTryExec=" + valeur_entree(programme.string()) +
           "\nExec=" + argument_exec(programme.string()) + " -s %s %i %o\nMimeType=" + types + "\n";
}

std::string paquet_mime() {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TypeFichier& t : kTypes) {
        o << "  <mime-type type=\"" << t.mime << "\">\n    <comment>" << echapper_xml(t.description)
          << "</comment>\n";
        if (t.texte) o << "    <sub-class-of type=\"text/plain\"/>\n";
        o << "    <glob pattern=\"*." << t.extension << "\"";
        if (t.poids != 50) o << " weight=\"" << t.poids << "\"";
        o << "/>\n  </mime-type>\n";
    }
    o << "</mime-info>\n";
    return o.str();
}

fs::path dossier_donnees_par_defaut(bool utilisateur) {
    if (!utilisateur) return "/usr/local/share";
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
        return x;
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share";
    return fs::temp_directory_path();
}

HRESULT Enregistrer(bool installer, bool utilisateur, const fs::path& donnees) {
    const fs::path module = Module();
    suite::registry::Store s = suite::registry::Store::open(
        utilisateur ? suite::registry::Root::User : suite::registry::Root::Machine);
    const fs::path entree = donnees / "thumbnailers" / "vakorviewer.thumbnailer";
    const fs::path mime = donnees / "mime" / "packages" / "vakorviewer.xml";
    if (!installer) {
        Effacer(s, module);
        std::error_code ec;
        fs::remove(entree, ec);
        fs::remove(entree.parent_path(), ec);  // only when empty
        const bool avait = fs::remove(mime, ec);
        fs::remove(mime.parent_path(), ec);  // only when empty
        if (!fs::exists(mime.parent_path(), ec)) {
            // No package left: the database files there derive from nothing and would keep
            // resolving the suite's extensions.
            if (avait) fs::remove_all(donnees / "mime", ec);
        } else if (avait) {
            mettre_a_jour_mime(donnees);
        }
        return s.save() ? S_OK : E_FAIL;
    }
    Ecrire(s, module);
    if (!s.save()) return E_FAIL;
    std::error_code ec;
    fs::create_directories(entree.parent_path(), ec);
    fs::create_directories(mime.parent_path(), ec);
    const fs::path programme = module.parent_path() / "vakorviewer-thumbnailer";
    if (!suite::write_file_atomic(entree, entree_thumbnailer(programme))) return E_FAIL;
    if (!suite::write_file_atomic(mime, paquet_mime())) return E_FAIL;
    mettre_a_jour_mime(donnees);
    return S_OK;
}

}  // namespace vakor

// ---------------------------------------------------------------- exports

using namespace vakor;

#define VAKOR_EXPORT extern "C" __attribute__((visibility("default")))

VAKOR_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!(*clsid == CLSID_VakorViewerExt())) return CLASS_E_CLASSNOTAVAILABLE;
    try {
        return class_object<CVakorViewerExt>(*iid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

VAKOR_EXPORT HRESULT DllCanUnloadNow() { return can_unload_now(); }

VAKOR_EXPORT HRESULT DllRegisterServer() {
    return Enregistrer(true, false, dossier_donnees_par_defaut(false));
}

VAKOR_EXPORT HRESULT DllUnregisterServer() {
    return Enregistrer(false, false, dossier_donnees_par_defaut(false));
}

// The command line: "user" (any case) registers for the current user; "prefix=FOLDER"
// puts the thumbnailer entry and the MIME types under FOLDER instead of the data
// folder of the machine or of the user. FOLDER runs to the end of the line, so that a
// folder with blanks stays whole.
VAKOR_EXPORT HRESULT DllInstall(int installer, const char* ligne) {
    bool utilisateur = false;
    fs::path donnees;
    if (ligne) {
        const std::string texte(ligne);
        for (size_t i = 0; i < texte.size();) {
            if (std::isspace(static_cast<unsigned char>(texte[i]))) {
                ++i;
                continue;
            }
            size_t fin = i;
            while (fin < texte.size() && !std::isspace(static_cast<unsigned char>(texte[fin])))
                ++fin;
            std::string bas = texte.substr(i, fin - i);
            for (char& c : bas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (bas.rfind("prefix=", 0) == 0) {
                donnees = texte.substr(i + 7);
                break;
            }
            if (bas == "user") utilisateur = true;
            i = fin;
        }
    }
    if (donnees.empty()) donnees = dossier_donnees_par_defaut(utilisateur);
    try {
        if (!installer) return Enregistrer(false, utilisateur, donnees);
        const HRESULT hr = Enregistrer(true, utilisateur, donnees);
        if (FAILED(hr)) Enregistrer(false, utilisateur, donnees);
        return hr;
    } catch (...) {
        return E_FAIL;
    }
}
