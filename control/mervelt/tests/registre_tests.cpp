#include "mervelt/registre.hpp"
#include "outils.hpp"
#include "suite/registry.hpp"

namespace {

class Registre : public DossierTemporaire {};

CRegistre Machine() {
    CRegistre r;
    r.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    return r;
}

}  // namespace

TEST_F(Registre, ValuesRoundTripWithTheirOwnWidthOnly) {
    CRegistre w = Machine();
    ASSERT_TRUE(w.OuvrirCle("Software\\Mervelt\\Settings", true));
    EXPECT_TRUE(w.EcrireReel("Module", 2.5));
    EXPECT_TRUE(w.EcrireEntier("NombreDents", -42));

    CRegistre r = Machine();
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_EQ(r.LireReel("Module", 0), 2.5);
    EXPECT_EQ(r.LireEntier("NombreDents", 7), -42);
    // 8 bytes do not fit 4, 4 bytes are not 8: the default.
    EXPECT_EQ(r.LireEntier("Module", 7), 7);
    EXPECT_EQ(r.LireReel("NombreDents", 1.5), 1.5);
    EXPECT_EQ(r.LireReel("Absent", 3.25), 3.25);

    // Stored in the machine's registry, beside the program, as binary values.
    suite::registry::Store s(dossier / "registry.ini");
    const auto v = s.get_string("Software\\Mervelt\\Settings", "NombreDents");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, "hex:d6,ff,ff,ff");
    // The user's registry is not touched.
    CRegistre u;
    EXPECT_FALSE(u.OuvrirCle("Software\\Mervelt\\Settings", false));
}

TEST_F(Registre, MissingKeyIsNotOpenedAndReadsGiveDefaults) {
    CRegistre r = Machine();
    EXPECT_FALSE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_NE(r.m_DerniereErreur, 0u);
    EXPECT_TRUE(r.m_Chemin.empty());
    EXPECT_EQ(r.LireEntier("NombreDents", 18), 18);
    EXPECT_EQ(r.LireReel("Module", 4.0), 4.0);
}

TEST_F(Registre, EmptyPathAddressesTheRootAndDamagedValuesGiveDefaults) {
    CRegistre r = Machine();
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", true));
    EXPECT_TRUE(r.OuvrirCle("", false));
    EXPECT_TRUE(r.m_Chemin.empty());
    EXPECT_TRUE(r.EcrireEntier("Racine", 5));
    EXPECT_EQ(r.LireEntier("Racine", 0), 5);

    suite::registry::Store s(dossier / "registry.ini");
    s.set_string("Software\\Mervelt\\Settings", "Texte", "pas binaire");
    s.set_string("Software\\Mervelt\\Settings", "Tronque", "hex:01,0");
    s.set_dword("Software\\Mervelt\\Settings", "Mot", 9);
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_EQ(r.LireEntier("Texte", -1), -1);
    EXPECT_EQ(r.LireEntier("Tronque", -1), -1);
    EXPECT_EQ(r.LireEntier("Mot", -1), 9);  // the stored kind is not checked
}

TEST_F(Registre, UnwritableRegistrySavesNothing) {
    // The machine's registry cannot be written where the program folder is a file.
    std::filesystem::path fichier = dossier / "pas_un_dossier";
    std::ofstream(fichier) << "x";
    suite::set_program_dir(fichier);
    CRegistre r = Machine();
    EXPECT_FALSE(r.OuvrirCle("Software\\Mervelt\\Settings", true));
    EXPECT_FALSE(r.EcrireEntier("NombreDents", 3));
}

TEST_F(Registre, VectorisationSettingsGoToTheSameMachineKey) {
    ReglagesMachine m;
    EXPECT_FALSE(m.OuvrirCle(kCleReglages, false));
    EXPECT_EQ(m.LireEntier("Niveau", 12), 12);
    ASSERT_TRUE(m.OuvrirCle(kCleReglages, true));
    EXPECT_TRUE(m.EcrireEntier("Niveau", 345));
    CRegistre r = Machine();
    ASSERT_TRUE(r.OuvrirCle(kCleReglages, false));
    EXPECT_EQ(r.LireEntier("Niveau", 0), 345);
}
