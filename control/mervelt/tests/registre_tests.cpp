/*
 * Tests CRegistre against the suite's file-backed registry, inside the temporary folder each test
 * gets from DossierTemporaire. Values written under the machine root read back only at their own
 * byte width. Missing keys and damaged values give the caller's default, an unwritable registry
 * refuses to open for writing, and ReglagesMachine shares the machine key. The last test forks a
 * child, which drops to another user when running as root, with a read-only program folder; the
 * child loads the server library, registers it and runs a dialog. The parent then checks that the
 * installed registry file is unchanged.
 */
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>

#include "mervelt/automation.hpp"
#include "mervelt/registre.hpp"
#include "outils.hpp"
#include "suite/registry.hpp"

namespace {

// Adds nothing, so each test gets the fresh folder, environment and headless host set up by
// DossierTemporaire.
class Registre : public DossierTemporaire {};

// Builds a CRegistre on the machine root. Tests call it once per writer and once per reader, so
// each read goes through its own OuvrirCle rather than reusing the writer's open key.
CRegistre Machine() {
    CRegistre r;
    r.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    return r;
}

}  // namespace

TEST_F(Registre, ValuesRoundTripWithTheirOwnWidthOnly) {
    CRegistre w = Machine();
    // Opening with true creates the key when it is absent; in a fresh folder it always is.
    ASSERT_TRUE(w.OuvrirCle("Software\\Mervelt\\Settings", true));
    EXPECT_TRUE(w.EcrireReel("Module", 2.5));
    EXPECT_TRUE(w.EcrireEntier("NombreDents", -42));

    CRegistre r = Machine();
    // Opening without create succeeds only because the writer above left the key in the store.
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_EQ(r.LireReel("Module", 0), 2.5);
    EXPECT_EQ(r.LireEntier("NombreDents", 7), -42);
    // 8 bytes do not fit 4, 4 bytes are not 8: the default.
    EXPECT_EQ(r.LireEntier("Module", 7), 7);
    // A 4-byte integer value read as a real also falls back, here to 1.5, and an absent name does
    // the same.
    EXPECT_EQ(r.LireReel("NombreDents", 1.5), 1.5);
    EXPECT_EQ(r.LireReel("Absent", 3.25), 3.25);

    // Stored in the machine's registry, beside the program, as binary values.
    suite::registry::Store s(dossier / "registry.ini");
    // The store is read straight from the file to see the raw form that CRegistre wrote.
    const auto v = s.get_string("Software\\Mervelt\\Settings", "NombreDents");
    ASSERT_TRUE(v);
    // -42 as a 32-bit two's-complement integer is 0xFFFFFFD6, kept as its four little-endian bytes
    // d6,ff,ff,ff.
    EXPECT_EQ(*v, "hex:d6,ff,ff,ff");
    // The user's registry is not touched.
    CRegistre u;
    // A default-constructed CRegistre does not find the key the machine writer created, so it
    // addresses another root.
    EXPECT_FALSE(u.OuvrirCle("Software\\Mervelt\\Settings", false));
}

TEST_F(Registre, MissingKeyIsNotOpenedAndReadsGiveDefaults) {
    CRegistre r = Machine();
    EXPECT_FALSE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    // A failed open leaves a nonzero last error and an empty path; the reads that follow return
    // their defaults without touching the store.
    EXPECT_NE(r.m_DerniereErreur, 0u);
    EXPECT_TRUE(r.m_Chemin.empty());
    EXPECT_EQ(r.LireEntier("NombreDents", 18), 18);
    EXPECT_EQ(r.LireReel("Module", 4.0), 4.0);
}

TEST_F(Registre, EmptyPathAddressesTheRootAndDamagedValuesGiveDefaults) {
    CRegistre r = Machine();
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", true));
    // An empty path opens even without create and clears m_Chemin, so the next value lands at the
    // root itself.
    EXPECT_TRUE(r.OuvrirCle("", false));
    EXPECT_TRUE(r.m_Chemin.empty());
    EXPECT_TRUE(r.EcrireEntier("Racine", 5));
    EXPECT_EQ(r.LireEntier("Racine", 0), 5);

    suite::registry::Store s(dossier / "registry.ini");
    // These values are written through the Store behind CRegistre's back: text that is not a hex
    // list, a hex list with a truncated byte, and a dword.
    s.set_string("Software\\Mervelt\\Settings", "Texte", "pas binaire");
    s.set_string("Software\\Mervelt\\Settings", "Tronque", "hex:01,0");
    s.set_dword("Software\\Mervelt\\Settings", "Mot", 9);
    // The store must be saved before r reopens the key, or r would read the file without these
    // values.
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_EQ(r.LireEntier("Texte", -1), -1);
    // The truncated list parses to no valid 4-byte value, so the default comes back.
    EXPECT_EQ(r.LireEntier("Tronque", -1), -1);
    EXPECT_EQ(r.LireEntier("Mot", -1), 9);  // the stored kind is not checked
}

TEST_F(Registre, UnwritableRegistrySavesNothing) {
    // The machine's registry cannot be written where the program folder and the user's
    // data folder are files.
    std::filesystem::path fichier = dossier / "pas_un_dossier";
    // A regular file stands where a folder is expected, so no registry file can be created under
    // it.
    std::ofstream(fichier) << "x";
    suite::set_program_dir(fichier);
    ::setenv("XDG_DATA_HOME", fichier.c_str(), 1);
    CRegistre r = Machine();
    // With both the program folder and the data folder unusable, opening for write fails. The
    // write after it fails as well, instead of going to some earlier key.
    EXPECT_FALSE(r.OuvrirCle("Software\\Mervelt\\Settings", true));
    EXPECT_FALSE(r.EcrireEntier("NombreDents", 3));
}

TEST_F(Registre, VectorisationSettingsGoToTheSameMachineKey) {
    ReglagesMachine m;
    // In a fresh folder the settings key does not exist yet, so the read below gives its default
    // of 12.
    EXPECT_FALSE(m.OuvrirCle(kCleReglages, false));
    EXPECT_EQ(m.LireEntier("Niveau", 12), 12);
    ASSERT_TRUE(m.OuvrirCle(kCleReglages, true));
    EXPECT_TRUE(m.EcrireEntier("Niveau", 345));
    // A plain machine CRegistre reads 345, which shows that ReglagesMachine writes to that same
    // root and key.
    CRegistre r = Machine();
    ASSERT_TRUE(r.OuvrirCle(kCleReglages, false));
    EXPECT_EQ(r.LireEntier("Niveau", 0), 345);
}

// An installed program folder is read-only for its users: the machine's registry then
// lives in the user's data folder, seeded from the installed copy. The server library
// registers itself there, a host creates the control from there, and the dialogs keep
// their settings there; the installed copy stays as it was.
TEST_F(Registre, MachineRegistryGoesToTheUserWhenTheProgramFolderIsReadOnly) {
    namespace fs = std::filesystem;
    const fs::path prog = dossier / "prog", maison = dossier / "maison";
    fs::create_directories(prog);
    fs::create_directories(maison);
    {
        suite::registry::Store installe(prog / "registry.ini");
        installe.set_string("Software\\Suite", "Installe", "oui");
        ASSERT_TRUE(installe.save());
    }
    // Captures the installed file's bytes so the parent can compare them once the child is done.
    const std::string avant = Lire(prog / "registry.ini");
    // The temporary folder and the home folder are opened to everyone so that the child, possibly
    // running as another user, can reach them and write in the home folder.
    fs::permissions(dossier, fs::perms::all);
    fs::permissions(maison, fs::perms::all);
    const bool root = ::geteuid() == 0;
    // As root, the program folder keeps write permission for its owner only, and the child then
    // switches to a different user. Otherwise even the owner loses write permission. Either way
    // the child cannot write in it.
    fs::permissions(prog, root ? fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec
                               : fs::perms::owner_read | fs::perms::owner_exec);
    // Forking keeps the change of user, the environment and the loaded library in the child; the
    // parent's process state stays as the fixture set it.
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        // Each failed check sets its own bit, so the exit status tells which checks failed. Status
        // 90 means the user could not be changed, and 91 means the library did not load.
        int faux = 0;
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::setenv("XDG_DATA_HOME", maison.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (maison / "cfg").c_str(), 1);
        ::setenv("SUITE_PROGRAM_DIR", prog.c_str(), 1);
        suite::set_program_dir(prog);
        // This is the user's copy of the machine registry that the checks below expect to find.
        const fs::path mien = maison / "cnc-suite" / "registry.ini";
        void* bibliotheque = ::dlopen(MERVELT_SERVEUR, RTLD_NOW | RTLD_LOCAL);
        if (!bibliotheque) ::_exit(91);
        auto enregistrer = reinterpret_cast<suite::com::DllRegisterServerFn>(
            ::dlsym(bibliotheque, "DllRegisterServer"));
        if (!enregistrer || enregistrer() != suite::com::S_OK) faux |= 1;
        {
            suite::com::Ptr<mervelt::IDispatch> objet;
            if (suite::com::create_instance(mervelt::kProgIdControle, mervelt::IDispatch::iid(),
                                            objet.out()) != suite::com::S_OK)
                faux |= 2;
            std::vector<mervelt::Variant> rien;
            // No window to show it on: the gear dialog closes as cancelled and saves.
            if (objet && mervelt::Appeler(objet.get(), "Engrenage", rien) != suite::com::S_OK)
                faux |= 4;
        }
        const suite::registry::Store s(mien);
        // The value written into the installed copy must be present here, so the user's copy was
        // seeded from it.
        if (s.get_string("Software\\Suite", "Installe").value_or("") != "oui") faux |= 8;
        if (!s.key_exists("Software\\Classes\\MERVELT.MerveltCtrl.1")) faux |= 16;
        CRegistre r = Machine();
        // 4.0 is the value the test expects the gear dialog to have saved when it closed as
        // cancelled.
        if (!r.OuvrirCle("Software\\Mervelt\\Settings", false) || r.LireReel("Module", 0) != 4.0)
            faux |= 32;
        ::_exit(faux);
    }
    int etat = 0;
    ::waitpid(enfant, &etat, 0);
    // Owner write permission is given back so that TearDown can delete the folder.
    fs::permissions(prog, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 0);
    // The installed file is byte for byte what it was before the child ran.
    EXPECT_EQ(Lire(prog / "registry.ini"), avant);
    // The program folder still holds only its one registry file, so nothing was created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(prog), fs::directory_iterator()), 1);
}
