/*
 * Tests the extraction object and the module around it. Vignette drives the Load, GetLocation,
 * Extract sequence on an Objet, and the first tests cover reader choice, failure results and the
 * remaining persist methods. The VakorModule fixture points the program folder and the XDG config
 * and data homes into a per-process temporary folder, so DllInstall, loaded with dlopen, and the
 * thumbnailer program write their registry store and freedesktop files there. TearDown releases
 * unused libraries and removes the folder. The later tests run the thumbnailer in process, as a
 * child process, and as a file manager would launch it, reading the desktop entry back with valeur
 * and arguments_exec.
 */
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "aide.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/registry.hpp"
#include "vakorviewer/programme.hpp"

using namespace vakor;
using namespace vakor_test;
using namespace suite::com;

namespace {

// Each char becomes one char16_t code unit with no UTF-8 decoding, so ASCII paths keep their
// values.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A failing step is recorded by EXPECT_EQ, but the sequence still runs on, and Extract's own
// result is returned.
HRESULT Vignette(Objet& o, const std::string& chemin, int taille, HBITMAP* image) {
    const std::u16string c = U16(chemin);
    EXPECT_EQ(o->Load(c.c_str(), 0), S_OK);
    uint32_t drapeaux = 0;
    const SIZE s{taille, taille};
    EXPECT_EQ(o->GetLocation(nullptr, 0, nullptr, &s, 32, &drapeaux), S_OK);
    // When the caller asks for no flags, only IEIFLAG_CACHE is expected back.
    EXPECT_EQ(drapeaux, IEIFLAG_CACHE);
    return o->Extract(image);
}

}  // namespace

TEST(VakorObjet, ExtractPicksTheReaderByTheLastThreeLetters) {
    // The same plot text under several names: only the plot reader draws it.
    const std::string plot = "PU0,0;PD100,0,100,100;";
    struct Cas {
        const char* nom;
        bool image;
    };
    // The reader is chosen by the last three letters regardless of case. The plot text under .txt,
    // under no extension, or sent to the DXF reader gives no image.
    for (const Cas& c : {Cas{"a.PLT", true}, Cas{"b.plt", true}, Cas{"c.Plt", true},
                         Cas{"d.txt", false}, Cas{"sansextension", false}, Cas{"e.dxf", false}}) {
        Objet o;
        HBITMAP image = nullptr;
        const HRESULT hr = Vignette(o, Ecrire(c.nom, plot), 32, &image);
        EXPECT_EQ(hr == S_OK, c.image) << c.nom;
        EXPECT_EQ(image != nullptr, c.image) << c.nom;
        if (image) {
            // The bitmap has the size that GetLocation requested.
            EXPECT_EQ(image->size(), QSize(32, 32));
        }
        delete image;
    }
    // Names ending in c3D or VC3 go to those readers, others to the profile reader.
    Objet o;
    HBITMAP image = nullptr;
    EXPECT_EQ(Vignette(o, fixture("pyramid.c3d"), 64, &image), S_OK);
    ASSERT_NE(image, nullptr);
    // A non-white centre pixel shows the model was drawn.
    EXPECT_NE(image->pixel(32, 32), qRgb(255, 255, 255));
    delete image;
    std::ifstream src(fixture("pyramid.c3d"), std::ios::binary);
    std::stringstream b;
    b << src.rdbuf();
    // The same bytes under a mixed-case .c3D name still go to the C3D reader.
    EXPECT_EQ(Vignette(o, Ecrire("p.c3D", b.str()), 64, &image), S_OK);
    delete image;
    EXPECT_EQ(Vignette(o, Ecrire("x.cor", "1 0\n0 0\n"), 64, &image), S_OK);
    delete image;
}

TEST(VakorObjet, FailuresGiveNoBitmap) {
    Objet o;
    // The image starts as a non-null pointer, so the check that follows shows the failure wrote
    // nullptr.
    HBITMAP image = reinterpret_cast<HBITMAP>(&o);
    EXPECT_EQ(Vignette(o, Ecrire("vide.stl", ""), 32, &image), E_FAIL);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(Vignette(o, (Dossier() / "absent.ilo").string(), 32, &image), E_FAIL);
    // A size one above kTailleMax is refused even for a readable file.
    EXPECT_EQ(Vignette(o, fixture("square.ilo"), CVakorViewerExt::kTailleMax + 1, &image), E_FAIL);
    EXPECT_EQ(image, nullptr);
}

TEST(VakorObjet, LocationDateStampAndTheOtherPersistMethods) {
    Objet o;
    uint32_t drapeaux = IEIFLAG_ASYNC;
    const SIZE s{96, 48};
    // An asynchronous request returns E_PENDING, adds IEIFLAG_CACHE to the flags and records the
    // requested size.
    EXPECT_EQ(o->GetLocation(nullptr, 0, nullptr, &s, 32, &drapeaux), E_PENDING);
    EXPECT_EQ(drapeaux, IEIFLAG_ASYNC | IEIFLAG_CACHE);
    EXPECT_EQ(o->TailleDemandee.cx, 96);
    EXPECT_EQ(o->TailleDemandee.cy, 48);

    const std::u16string absent = U16((Dossier() / "absent.dxf").string());
    // Load accepts a missing path; only GetDateStamp then fails on it.
    ASSERT_EQ(o->Load(absent.c_str(), 0), S_OK);
    FILETIME date;
    EXPECT_EQ(o->GetDateStamp(&date), E_FAIL);
    const std::u16string present = U16(fixture("square.ilo"));
    ASSERT_EQ(o->Load(present.c_str(), 0), S_OK);
    ASSERT_EQ(o->GetDateStamp(&date), S_OK);
    EXPECT_GT(date.dwHighDateTime, 0x01D00000u);  // after 2014

    // A path longer than Linux allows is refused; the previous one stays.
    const std::u16string long_(CVakorViewerExt::kLongueurChemin, u'a');
    EXPECT_EQ(o->Load(long_.c_str(), 0), E_INVALIDARG);
    EXPECT_EQ(o->Chemin(), fixture("square.ilo"));

    // While the scoped host is active it records a message for each unimplemented method, in the
    // order called.
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    CLSID id;
    char16_t* nom = nullptr;
    EXPECT_EQ(o->GetClassID(&id), E_NOTIMPL);
    EXPECT_EQ(o->IsDirty(), E_NOTIMPL);
    EXPECT_EQ(o->Save(nullptr, false), E_NOTIMPL);
    EXPECT_EQ(o->SaveCompleted(nullptr), E_NOTIMPL);
    EXPECT_EQ(o->GetCurFile(&nom), E_NOTIMPL);
    EXPECT_EQ(hote.messages(), (std::vector<std::string>{"GetClassID", "IsDirty", "Save",
                                                         "SaveCompleted", "GetCurFile"}));

    void* p = nullptr;
    for (const IID* iid : {&IUnknown::iid(), &IPersist::iid(), &IPersistFile::iid(),
                           &IExtractImage::iid(), &IExtractImage2::iid()}) {
        ASSERT_EQ(o->QueryInterface(*iid, &p), S_OK);
        // Each successful QueryInterface is balanced by a Release.
        static_cast<IUnknown*>(p)->Release();
    }
    EXPECT_EQ(o->QueryInterface(IClassFactory::iid(), &p), E_NOINTERFACE);
}

namespace {

class VakorModule : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and remove_all clears anything
        // left from an earlier run.
        dir = fs::temp_directory_path() / ("vakor_module_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The program folder and the XDG variables send the registry file and the data files into
        // dir.
        suite::set_program_dir(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override {
        // Unloads libraries still held before dir and its files are removed.
        free_unused_libraries();
        suite::set_program_dir({});
        fs::remove_all(dir);
    }
    // Loads the library, calls DllInstall with oui (1 installs, 0 uninstalls) and the command
    // line, then unloads it. A missing library or symbol gives E_FAIL.
    HRESULT Installer(int oui, const std::string& ligne) {
        void* h = ::dlopen((std::string(SUITE_BIN_DIR) + "/libvakorviewer.so").c_str(),
                           RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << ::dlerror();
        if (!h) return E_FAIL;
        auto f = reinterpret_cast<DllInstallFn>(::dlsym(h, "DllInstall"));
        const HRESULT hr = f ? f(oui, ligne.c_str()) : E_FAIL;
        ::dlclose(h);
        return hr;
    }
    fs::path dir;
};

// Reads the whole file as bytes. A file that does not exist gives an empty string.
std::string Lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(VakorModule, RegistrationWritesTheClassTheTwelveHandlersAndTheFreedesktopFiles) {
    const fs::path prefixe = dir / "share";
    // A user registration under a prefix must write no machine-wide store; the check at the end of
    // this block asserts it.
    ASSERT_EQ(Installer(1, "USER prefix=" + prefixe.string()), S_OK);
    suite::registry::Store u = suite::registry::Store::open(suite::registry::Root::User);
    const std::string clsid = to_string(CLSID_VakorViewerExt());
    // The version-independent ProgID's CurVer names kProgId.
    EXPECT_EQ(u.get_string("Software\\Classes\\VakorViewer.VakorViewerExt\\CurVer", ""), kProgId);
    EXPECT_EQ(
        u.get_string("Software\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"),
        "Apartment");
    // Each of the twelve extensions gets a shellex key whose default value is the class id.
    for (const char* e : {".ilo", ".dxf", ".cor", ".dat", ".plt", ".stl", ".c3d", ".upa", ".grv",
                          ".vc3", ".clp", ".tur"})
        EXPECT_EQ(u.get_string(std::string("Software\\Classes\\") + e +
                                   "\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}",
                               ""),
                  clsid)
            << e;
    EXPECT_FALSE(fs::exists(suite::registry::root_file(suite::registry::Root::Machine)));
    const std::string entree = Lire(prefixe / "thumbnailers" / "vakorviewer.thumbnailer");
    EXPECT_NE(entree.find("[Thumbnailer Entry]"), std::string::npos);
    // The Exec line passes -s with the size, then the input and output field codes.
    EXPECT_NE(entree.find("vakorviewer-thumbnailer\" -s %s %i %o"), std::string::npos);
    EXPECT_NE(entree.find("application/x-vakor-ilo;"), std::string::npos);
    const std::string mime = Lire(prefixe / "mime" / "packages" / "vakorviewer.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.tur\"/>"), std::string::npos);

    // Created by its ProgID from the registration, through the library.
    Ptr<IExtractImage> e;
    // The instance is created through the ProgID, and its reference is released before
    // uninstalling.
    ASSERT_EQ(create_instance(kProgIdIndependant, IExtractImage::iid(), e.out()), S_OK);
    e.reset();

    // An extension key with something else of its own keeps it after unregistering.
    u.set_string("Software\\Classes\\.dxf", "", "dxffile");
    ASSERT_TRUE(u.save());
    // The lowercase keyword is accepted as well.
    ASSERT_EQ(Installer(0, "user prefix=" + prefixe.string()), S_OK);
    suite::registry::Store apres = suite::registry::Store::open(suite::registry::Root::User);
    EXPECT_FALSE(apres.key_exists("Software\\Classes\\CLSID\\" + clsid));
    EXPECT_FALSE(apres.key_exists("Software\\Classes\\.ilo\\shellex"));
    EXPECT_EQ(apres.get_string("Software\\Classes\\.dxf", ""), "dxffile");
    EXPECT_FALSE(fs::exists(prefixe / "thumbnailers" / "vakorviewer.thumbnailer"));
}

TEST_F(VakorModule, ThumbnailerWritesAPngAndLeavesTheOutputAloneOnFailure) {
    const std::string programme = std::string(SUITE_BIN_DIR) + "/vakorviewer-thumbnailer";
    const fs::path png = dir / "sortie.png";
    auto lancer = [&](const std::string& args) {
        // std::system returns a wait status, so the exit code is read with WEXITSTATUS.
        return std::system((programme + " " + args + " 2>/dev/null").c_str());
    };
    ASSERT_EQ(lancer("-s 128 '" + fixture("drawing.dxf") + "' '" + png.string() + "'"), 0);
    QImage image(QString::fromStdString(png.string()));
    ASSERT_EQ(image.size(), QSize(128, 128));
    { std::ofstream(png, std::ios::binary) << "ancien"; }
    EXPECT_NE(lancer("-s 128 '" + Ecrire("vide.stl", "") + "' '" + png.string() + "'"), 0);
    EXPECT_EQ(Lire(png), "ancien");
    // A size of zero, or no -s at all, gives exit status 2.
    EXPECT_EQ(WEXITSTATUS(lancer("-s 0 a b")), 2);
    EXPECT_EQ(WEXITSTATUS(lancer("a b")), 2);
}

namespace {

// The thumbnailer as it runs, its program folder the build's.
int thumbnailer(std::vector<std::string> arguments) {
    // Runs the program's entry point in this process with the build's folder as its program
    // folder, then clears that setting. The argument strings live in `arguments` for the whole
    // call.
    suite::set_program_dir(SUITE_BIN_DIR);
    arguments.insert(arguments.begin(), "vakorviewer-thumbnailer");
    std::vector<char*> argv;
    // Pointers to each string's own buffer, ending with the null that argv needs.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int statut = vakor::programme(static_cast<int>(arguments.size()), argv.data());
    suite::set_program_dir({});
    return statut;
}

// Every entry below d, recursively. An empty result means d holds nothing.
std::vector<fs::path> Contenu(const fs::path& d) {
    std::vector<fs::path> r;
    for (const auto& e : fs::recursive_directory_iterator(d)) r.push_back(e.path());
    return r;
}

}  // namespace

TEST_F(VakorModule, ThumbnailerTakesNamesAsBytesAndLongPaths) {
    // A Latin-1 name as Windows machines write them on shares, and a 600-character path.
    fs::path profond = dir;
    // Six components of 99 characters push the path past 600 bytes.
    for (int i = 0; i < 6; ++i) profond /= std::string(99, static_cast<char>('a' + i));
    fs::create_directories(profond);
    const fs::path latin1 = dir /
                            "pi\xE8"
                            "ce.plt";
    fs::copy_file(fixture("square.plt"), latin1);
    const fs::path long_ = profond / "square.ilo";
    fs::copy_file(fixture("square.ilo"), long_);
    ASSERT_GT(long_.string().size(), 600u);
    for (const fs::path& entree : {latin1, long_}) {
        // The output name also carries non-UTF-8 bytes and a blank. It must be written under
        // exactly those bytes.
        const fs::path sortie = entree.parent_path() / "vignette \xE9t\xE9.png";
        ASSERT_EQ(thumbnailer({"-s", "64", entree.string(), sortie.string()}), 0) << entree;
        ASSERT_TRUE(fs::exists(sortie)) << "written under its own bytes";
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(Lire(sortie)), "PNG"));
        EXPECT_EQ(image.size(), QSize(64, 64));
        int sombres = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) sombres += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(sombres, 20) << entree;
    }
    // A malformed size or an unknown option gives exit status 2.
    EXPECT_EQ(thumbnailer({"-s", "12x", "a", "b"}), 2);
    EXPECT_EQ(thumbnailer({"--register", "--bogus"}), 2);
}

TEST_F(VakorModule, RegisteringUnderAPrefixUpdatesTheMimeDatabaseAndUnregisteringLeavesNothing) {
    // A prefix with a non-UTF-8 byte and blanks must reach both the written files and the database
    // update.
    const fs::path prefixe = dir /
                             "pr\xE9"
                             "fixe avec blancs";
    fs::create_directories(prefixe);
    ASSERT_EQ(thumbnailer({"--register", "--user", "--prefix", prefixe.string()}), 0);
    EXPECT_TRUE(fs::exists(prefixe / "thumbnailers" / "vakorviewer.thumbnailer"));
    const std::string paquet = Lire(prefixe / "mime" / "packages" / "vakorviewer.xml");
    // Text kinds stay text files; common extensions are not taken from other programs.
    EXPECT_NE(
        paquet.find(
            "<mime-type type=\"application/x-vakor-dat\">\n    <comment>Profil DAT</comment>\n"
            "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.dat\" weight=\"10\"/>"),
        std::string::npos);
    // The binary C3D type must not be declared a subclass of text/plain.
    EXPECT_EQ(paquet.find("<mime-type type=\"application/x-vakor-c3d\">\n    <comment>Modèle de "
                          "découpe 3D C3D</comment>\n"
                          "    <sub-class-of"),
              std::string::npos);
    // The generated database is checked only when the updater is installed.
    if (fs::exists("/usr/bin/update-mime-database")) {
        EXPECT_NE(Lire(prefixe / "mime" / "subclasses").find("application/x-vakor-cor text/plain"),
                  std::string::npos);
        EXPECT_NE(Lire(prefixe / "mime" / "globs2").find("10:application/x-vakor-dat:*.dat"),
                  std::string::npos);
    }
    suite::registry::Store u = suite::registry::Store::open(suite::registry::Root::User);
    EXPECT_TRUE(u.key_exists("Software\\Classes\\CLSID\\" + to_string(CLSID_VakorViewerExt())));

    ASSERT_EQ(thumbnailer({"--unregister", "--user", "--prefix", prefixe.string()}), 0);
    // Unregistering leaves the prefix empty, generated database files included.
    EXPECT_EQ(Contenu(prefixe), std::vector<fs::path>{});
    suite::registry::Store apres = suite::registry::Store::open(suite::registry::Root::User);
    EXPECT_FALSE(
        apres.key_exists("Software\\Classes\\CLSID\\" + to_string(CLSID_VakorViewerExt())));
}

TEST_F(VakorModule, UnregisteringKeepsOtherPackagesAndTheirDatabase) {
    const fs::path prefixe = dir / "share";
    fs::create_directories(prefixe / "mime" / "packages");
    const std::string autre =
        "<?xml version=\"1.0\"?>\n<mime-info "
        "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-autre\"><glob "
        "pattern=\"*.autre\"/></mime-type>\n</mime-info>\n";
    std::ofstream(prefixe / "mime" / "packages" / "autre.xml") << autre;
    ASSERT_EQ(thumbnailer({"--register", "--user", "--prefix", prefixe.string()}), 0);
    ASSERT_EQ(thumbnailer({"--unregister", "--user", "--prefix", prefixe.string()}), 0);
    // The other package's file must stay byte for byte, and the rebuilt globs must still resolve
    // its type.
    EXPECT_EQ(Lire(prefixe / "mime" / "packages" / "autre.xml"), autre);
    EXPECT_FALSE(fs::exists(prefixe / "mime" / "packages" / "vakorviewer.xml"));
    if (fs::exists("/usr/bin/update-mime-database")) {
        const std::string globs = Lire(prefixe / "mime" / "globs2");
        EXPECT_NE(globs.find("application/x-autre:*.autre"), std::string::npos);
        EXPECT_EQ(globs.find("vakor"), std::string::npos)
            << "the suite's extensions no longer resolve";
    }
}

namespace {

// A program run with its arguments as given, no shell between; its exit status.
int executer(const std::vector<std::string>& arguments) {
    // argv[0] is used as a path because posix_spawn does not search PATH. The result is -1 on a
    // failed spawn or wait, or on an abnormal exit.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int statut = 0;
    if (::waitpid(pid, &statut, 0) != pid) return -1;
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// The value of `cle` in a desktop entry, its escapes undone.
std::string valeur(const std::string& entree, const std::string& cle) {
    // Matches the key only at the start of a line after the first. The offset skips the newline,
    // the key and '='.
    const size_t debut = entree.find("\n" + cle + "=");
    if (debut == std::string::npos) return {};
    const size_t d = debut + cle.size() + 2;
    // If the value runs to the end of the text, npos - d makes substr take the rest.
    const std::string brut = entree.substr(d, entree.find('\n', d) - d);
    std::string r;
    for (size_t i = 0; i < brut.size(); ++i) {
        // A trailing lone backslash is kept as is.
        if (brut[i] != '\\' || i + 1 == brut.size()) {
            r += brut[i];
            continue;
        }
        const char c = brut[++i];
        // \s, \n, \t and \r become their characters, and any other escaped character stands for
        // itself. For example, a\sb gives "a b".
        r += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return r;
}

// An Exec value split into arguments as a file manager splits it: blanks apart, double quotes
// around an argument with \" \` \$ \\ inside, %% for % (in quotes too), and the thumbnailer's
// field codes.
std::vector<std::string> arguments_exec(const std::string& exec,
                                        const std::map<char, std::string>& codes) {
    std::vector<std::string> r;
    std::string a;
    // `dans` marks an argument in progress, so an empty quoted "" still yields an argument.
    // `guillemets` marks being inside quotes.
    bool dans = false, guillemets = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (guillemets) {
            // Inside quotes a backslash takes the next character literally, and %% gives a single
            // %.
            if (c == '\\' && i + 1 < exec.size())
                a += exec[++i];
            else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
                a += exec[++i];
            else if (c == '"')
                guillemets = false;
            else
                a += c;
        } else if (c == '"') {
            guillemets = dans = true;
        } else if (c == ' ') {
            if (dans) r.push_back(a);
            a.clear();
            dans = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            a += code == '%' ? std::string("%") : codes.at(code);
            dans = true;
        } else {
            a += c;
            dans = true;
        }
    }
    if (dans) r.push_back(a);
    return r;
}

}  // namespace

TEST_F(VakorModule, AProgramFolderWithBlanksQuotesAndBackslashesGivesAValidEntryThatRuns) {
    // The folder name holds a backslash, blanks, quotes, $, % and backticks, each of which the
    // entry must escape.
    const fs::path programmes = dir / "pro\\g ra\"m $HOME %s `x` 'q'";
    fs::create_directories(programmes);
    // The program and its library are copied side by side, so the copy runs from the odd folder.
    for (const char* nom : {"vakorviewer-thumbnailer", "libvakorviewer.so"})
        fs::copy_file(fs::path(SUITE_BIN_DIR) / nom, programmes / nom);
    const fs::path programme = programmes / "vakorviewer-thumbnailer";
    const fs::path prefixe = dir / "share";
    ASSERT_EQ(executer({programme.string(), "--register", "--user", "--prefix", prefixe.string()}),
              0);
    const std::string entree = Lire(prefixe / "thumbnailers" / "vakorviewer.thumbnailer");

    // The entry checked by the desktop-entry validator, as an application entry with the same
    // keys (the validator knows no thumbnailer group nor its field codes).
    ASSERT_TRUE(fs::exists("/usr/bin/desktop-file-validate"));
    std::string application = entree;
    // The group line becomes an application header with the two keys the validator requires.
    application.replace(0, application.find('\n'),
                        "[Desktop Entry]\nType=Application\nName=VakorViewer");
    // Replaces the 12 characters " -s %s %i %o" with " %f", a field code the validator knows.
    application.replace(application.find(" -s %s %i %o"), 12, " %f");
    const fs::path desktop = dir / "vakorviewer.desktop";
    std::ofstream(desktop, std::ios::binary) << application;
    EXPECT_EQ(executer({"/usr/bin/desktop-file-validate", desktop.string()}), 0) << entree;

    // Read back as a file manager reads it, the entry names the program and runs it.
    EXPECT_EQ(valeur(entree, "TryExec"), programme.string());
    const fs::path png = dir / "vignette.png";
    const auto arguments = arguments_exec(
        valeur(entree, "Exec"),
        {{'s', "48"}, {'i', fixture("square.plt")}, {'o', png.string()}, {'u', "file:///"}});
    // Five arguments are expected: the program, -s, the size, the input and the output.
    ASSERT_EQ(arguments.size(), 5u) << valeur(entree, "Exec");
    EXPECT_EQ(arguments[0], programme.string());
    ASSERT_EQ(executer(arguments), 0);
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(48, 48));

    EXPECT_EQ(
        executer({programme.string(), "--unregister", "--user", "--prefix", prefixe.string()}), 0);
}

TEST_F(VakorModule, RegisteringThenUnregisteringForTheUserLeavesNothingOfOursInAFreshHome) {
    // A fresh home, as the real program meets it: its registry and data folders start empty;
    // the second time another program's keys are there before, beside and above ours.
    const fs::path maison = dir / "maison";
    const fs::path donnees = maison / ".local" / "share";
    fs::create_directories(donnees);
    // HOME is saved so the test can restore it at the end.
    const std::string ancien = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", maison.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (maison / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", donnees.c_str(), 1);
    const fs::path registre = suite::registry::root_file(suite::registry::Root::User);
    // The user registry's path follows XDG_CONFIG_HOME.
    ASSERT_EQ(registre, maison / ".config" / "cncsuite" / "registry.ini");
    const std::string programme = std::string(SUITE_BIN_DIR) + "/vakorviewer-thumbnailer";
    const std::string clsid = to_string(CLSID_VakorViewerExt());
    // First an empty home, then one where another program's keys sit beside, under and above the
    // suite's.
    for (bool autres : {false, true}) {
        if (autres) {
            suite::registry::Store s(registre);
            s.set_string("Software\\Classes\\.dxf", "", "dxffile");
            s.set_string("Software\\Classes\\.stl\\shellex\\{e357fccd-a995-4576-b01f-234630154e96}",
                         "", "{00000000-0000-0000-0000-0000000000a1}");
            s.set_string("Software\\Classes\\CLSID\\{00000000-0000-0000-0000-0000000000a1}", "",
                         "Autre");
            s.set_string("Software\\Autre", "Valeur", "1");
            ASSERT_TRUE(s.save());
        }
        // A snapshot taken before registering. After unregistering, the file must match it byte
        // for byte.
        const std::string avant = Lire(registre);
        ASSERT_EQ(executer({programme, "--register", "--user"}), 0);
        EXPECT_TRUE(
            suite::registry::Store(registre).key_exists("Software\\Classes\\CLSID\\" + clsid));
        EXPECT_TRUE(fs::exists(donnees / "thumbnailers" / "vakorviewer.thumbnailer"));
        ASSERT_EQ(executer({programme, "--unregister", "--user"}), 0);
        const suite::registry::Store apres(registre);
        if (autres)
            EXPECT_EQ(Lire(registre), avant);
        else
            EXPECT_EQ(apres.subkeys(""), std::vector<std::string>{}) << Lire(registre);
        // The data folder is emptied in both rounds.
        EXPECT_EQ(Contenu(donnees), std::vector<fs::path>{});
    }
    ::setenv("HOME", ancien.c_str(), 1);
}
