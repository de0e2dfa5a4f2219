// The server library as a host meets it: registered, created by its ProgID, driven by
// method names with variant arguments.
#include <dlfcn.h>

#include <cmath>
#include <fstream>

#include "mervelt/automation.hpp"
#include "mervelt/objet.hpp"
#include "outils.hpp"
#include "suite/registry.hpp"

using namespace mervelt;
using namespace suite::com;

namespace {

// Each test starts with the library loaded, its classes registered in the temporary registry and a
// control created by its ProgID.
class Serveur : public DossierTemporaire {
protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        // This dlopen holds its own reference to the library, which the dlclose in TearDown
        // releases.
        bibliotheque = ::dlopen(MERVELT_SERVEUR, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(bibliotheque, nullptr) << ::dlerror();
        auto enregistrer =
            reinterpret_cast<DllRegisterServerFn>(::dlsym(bibliotheque, "DllRegisterServer"));
        ASSERT_NE(enregistrer, nullptr);
        ASSERT_EQ(enregistrer(), S_OK);
        ASSERT_EQ(create_instance(kProgIdControle, IDispatch::iid(), objet.out()), S_OK);
    }
    void TearDown() override {
        // The object is released before the libraries are freed and closed, because its methods
        // live in the library being unloaded.
        objet.reset();
        free_unused_libraries();
        if (bibliotheque) ::dlclose(bibliotheque);
        DossierTemporaire::TearDown();
    }
    // A failed HRESULT is recorded as a non-fatal failure labelled with the method name, and r is
    // still returned, so the test goes on after a bad call.
    Variant Appel(const char* nom, std::vector<Variant> args = {}) {
        Variant r;
        EXPECT_EQ(Appeler(objet.get(), nom, args, &r), S_OK) << nom;
        return r;
    }

    void* bibliotheque = nullptr;
    Ptr<IDispatch> objet;
};

}  // namespace

TEST_F(Serveur, RegistrationWritesTheClassesOfTheMachine) {
    suite::registry::Store s(dossier / "registry.ini");
    const std::string clsid = to_string(CLSID_Mervelt());
    // The ProgID key must hold the same CLSID string that the class key below is named after.
    EXPECT_EQ(s.get_string("Software\\Classes\\MERVELT.MerveltCtrl.1\\CLSID", ""), clsid);
    const std::string cle = "Software\\Classes\\CLSID\\" + clsid;
    EXPECT_EQ(s.get_string(cle, ""), "Mervelt Control");
    EXPECT_EQ(s.get_string(cle + "\\InprocServer32", "ThreadingModel"), "Apartment");
    // Registration stores this value as given.
    EXPECT_EQ(s.get_string(cle + "\\MiscStatus\\1", ""), "132497");
    EXPECT_EQ(s.get_string(cle + "\\TypeLib", ""), to_string(LIBID_MerveltLib()));
    EXPECT_EQ(s.get_string("Software\\Classes\\CLSID\\" + to_string(CLSID_MerveltPropPage()), ""),
              "Mervelt Property Page");
    EXPECT_TRUE(
        s.key_exists("Software\\Classes\\TypeLib\\" + to_string(LIBID_MerveltLib()) + "\\1.0"));

    Ptr<IUnknown> page;
    // The property page can be created through IUnknown but not through IDispatch, which it does
    // not implement.
    EXPECT_EQ(create_instance(CLSID_MerveltPropPage(), IUnknown::iid(), page.out()), S_OK);
    Ptr<IDispatch> rien;
    EXPECT_EQ(create_instance(CLSID_MerveltPropPage(), IDispatch::iid(), rien.out()),
              E_NOINTERFACE);

    // DllUnregisterServer has the same signature as DllRegisterServer, so the same pointer type is
    // reused.
    auto effacer =
        reinterpret_cast<DllRegisterServerFn>(::dlsym(bibliotheque, "DllUnregisterServer"));
    ASSERT_EQ(effacer(), S_OK);
    // A new Store rereads the file after unregistration instead of relying on the earlier one's
    // contents.
    suite::registry::Store apres(dossier / "registry.ini");
    EXPECT_FALSE(apres.key_exists(cle));
    EXPECT_FALSE(apres.key_exists("Software\\Classes\\MERVELT.MerveltCtrl.1"));
    // Once the keys are gone, the ProgID no longer resolves to a CLSID.
    EXPECT_FALSE(clsid_from_progid(kProgIdControle));
}

TEST_F(Serveur, MethodsAreFoundByNameInAnyCase) {
    const auto m = methodes();
    // The method table has 49 entries, and each name must map to its own dispid.
    EXPECT_EQ(m.size(), 49u);
    for (const auto& d : m) {
        int32_t id = 0;
        EXPECT_EQ(objet->GetIDsOfNames(d.nom, &id), S_OK);
        EXPECT_EQ(id, d.dispid);
    }
    int32_t id = 0;
    // A lowercase name finds the same method, with dispid 6.
    EXPECT_EQ(objet->GetIDsOfNames("lirenombresegments", &id), S_OK);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(objet->GetIDsOfNames("Inconnue", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(objet->GetIDsOfNames(nullptr, &id), E_POINTER);
    // No method has dispid 8, so Invoke reports member-not-found before it looks at the null
    // arguments.
    EXPECT_EQ(objet->Invoke(8, nullptr, 0, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Serveur, DxfImportReadsBackPointByPointAndExportRoundTrips) {
    Variant n =
        Appel("LireDxf", {Variant::str(Donnee("ligne_pouces.dxf").string()), Variant::R4(0.1f)});
    EXPECT_EQ(n.vt, VT::I4);
    EXPECT_EQ(n.i, 2);
    Variant x = Appel("LireX", {Variant::I4(1)});
    EXPECT_EQ(x.vt, VT::R4);
    EXPECT_FLOAT_EQ(float(x.r), 25.4f);
    // Out parameters come back in their own kinds, whatever the host passed in.
    std::vector<Variant> args = {Variant::I2(1), Variant(), Variant::str("?"),
                                 Variant::R8(9), Variant(), Variant()};
    Variant r;
    // The host passes empty, string and R8 values in the out positions. The server replaces
    // positions 1, 4 and 5 with R4, I2 and I4 values.
    ASSERT_EQ(Appeler(objet.get(), "LirePoint", args, &r), S_OK);
    EXPECT_EQ(r.vt, VT::I2);
    EXPECT_EQ(r.i, 1);
    EXPECT_EQ(args[1].vt, VT::R4);
    EXPECT_FLOAT_EQ(float(args[1].r), 25.4f);
    EXPECT_EQ(args[4].vt, VT::I2);
    EXPECT_EQ(args[4].i, 0);
    EXPECT_EQ(args[5].vt, VT::I4);
    EXPECT_EQ(args[5].i, 1);
    std::vector<Variant> couleur = {Variant::I4(0), Variant(), Variant(), Variant()};
    ASSERT_EQ(Appeler(objet.get(), "LireCouleur", couleur, &r), S_OK);
    // The colour's first out component comes back as an unsigned 16-bit value.
    EXPECT_EQ(couleur[1].vt, VT::UI2);

    const std::string sortie = (dossier / "sortie.dxf").string();
    // After the export, Liberer empties the list. Reimporting the exported file then gives the
    // same two points and the same coordinate.
    EXPECT_EQ(Appel("EcrireDxf", {Variant::str(sortie)}).i, 1);
    Appel("Liberer");
    EXPECT_EQ(Appel("LireNombreSegments").i, 0);
    EXPECT_EQ(Appel("LireDxf", {Variant::str(sortie), Variant::R4(0.1f)}).i, 2);
    EXPECT_FLOAT_EQ(float(Appel("LireX", {Variant::I4(1)}).r), 25.4f);
}

TEST_F(Serveur, HostileArgumentsFailTheCallOrGiveMinusOne) {
    Variant r;
    uint32_t erreur = 99;
    std::vector<Variant> a = {Variant::str("douze")};
    int32_t id = 0;
    ASSERT_EQ(objet->GetIDsOfNames("LireX", &id), S_OK);
    // Invoke is called directly so that the index of the argument that failed to convert can be
    // read; it is 0.
    EXPECT_EQ(objet->Invoke(id, a.data(), 1, &r, &erreur), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(erreur, 0u);
    std::vector<Variant> rien;
    // LireX takes exactly one argument, so both zero and two arguments are refused.
    EXPECT_EQ(Appeler(objet.get(), "LireX", rien, &r), DISP_E_BADPARAMCOUNT);
    std::vector<Variant> trop = {Variant::I4(0), Variant::I4(0)};
    EXPECT_EQ(Appeler(objet.get(), "LireX", trop, &r), DISP_E_BADPARAMCOUNT);
    // A null argument array with a count of 1 is refused outright.
    EXPECT_EQ(objet->Invoke(id, nullptr, 1, &r, nullptr), E_INVALIDARG);
    std::vector<Variant> grand = {Variant::R4(0), Variant::R4(0), Variant::R4(0),
                                  Variant::I4(70000)};
    // 70000 does not fit in the 16-bit flag parameter, and 1e300 below does not fit in a float.
    EXPECT_EQ(Appeler(objet.get(), "AjouterPoint", grand, &r), DISP_E_OVERFLOW);
    std::vector<Variant> enorme = {Variant::R8(1e300), Variant::R4(0), Variant::R4(0),
                                   Variant::I2(1)};
    EXPECT_EQ(Appeler(objet.get(), "AjouterPoint", enorme, &r), DISP_E_OVERFLOW);
    std::vector<Variant> fichier = {Variant::I4(3), Variant::R4(0.1f)};
    // An integer where a file name is expected cannot convert.
    EXPECT_EQ(Appeler(objet.get(), "LireDxf", fichier, &r), DISP_E_TYPEMISMATCH);

    // Numeric strings and reals convert; reals round half to even.
    EXPECT_EQ(Appel("AjouterPoint",
                    {Variant::str(" 1.5 "), Variant::I2(2), Variant::Bool(true), Variant::R8(2.5)})
                  .i,
              1);
    // 0.4 rounds to index 0, and the x coordinate came from the string " 1.5 ", surrounding spaces
    // included.
    EXPECT_FLOAT_EQ(float(Appel("LireX", {Variant::R8(0.4)}).r), 1.5f);
    // The Bool true reached the z coordinate as -1.0, the automation value of true.
    EXPECT_FLOAT_EQ(float(Appel("LireZ", {Variant::I4(0)}).r), -1.0f);
    EXPECT_EQ(Appel("LireSiPremier", {Variant::I4(0)}).i, 1);
    // An index of -1, or a triangle index outside its range, gives -1 instead of failing the call.
    EXPECT_EQ(Appel("LireX", {Variant::I4(-1)}).r, -1);
    EXPECT_EQ(Appel("LireXTriangle", {Variant::I4(0), Variant::I4(3)}).r, -1);
    // A missing file reads as 0 points. An empty path and a NaN precision still return an I4
    // result rather than an error.
    EXPECT_EQ(
        Appel("LireDxf", {Variant::str((dossier / "absent.dxf").string()), Variant::R4(0.1f)}).i,
        0);
    EXPECT_EQ(
        Appel("LireSvg", {Variant::str((dossier / "absent.svg").string()), Variant::R4(0.1f)}).vt,
        VT::I4);
    EXPECT_EQ(Appel("LireWmf", {Variant::str(""), Variant::R4(NAN)}).vt, VT::I4);
    // An out-of-range point leaves the out parameters as they were.
    std::vector<Variant> sorties = {Variant::I4(50), Variant::str("x"), Variant(),
                                    Variant(),       Variant(),         Variant()};
    // Index 50 lies beyond the single point, so the result is -1 and the string and empty out
    // values are left as the host passed them.
    ASSERT_EQ(Appeler(objet.get(), "LirePoint", sorties, &r), S_OK);
    EXPECT_EQ(r.i, -1);
    EXPECT_EQ(sorties[1].vt, VT::BSTR);
    EXPECT_EQ(sorties[1].s, "x");
    // With no window to show them on, the dialogs close as cancelled.
    EXPECT_EQ(Appel("Engrenage").i, 0);
    EXPECT_EQ(Appel("Cremaillere").i, 0);
    EXPECT_EQ(Appel("Detourage",
                    {Variant::R4(NAN), Variant::R4(-1), Variant::I2(99), Variant::R4(INFINITY)})
                  .vt,
              VT::I4);
    // Mediane returns no value, so its result stays EMPTY.
    EXPECT_EQ(Appel("Mediane", {Variant::R4(0.1f)}).vt, VT::EMPTY);
}

// Every real argument of every method, set to NaN or an infinity in turn: a method that
// works with it refuses the call with -1 (the void ones leave their result lists empty)
// and changes nothing; the two imports whose precision is unused read as usual.
TEST_F(Serveur, NanAndInfinityInAnyRealArgumentAreRefused) {
    const auto svg = dossier / "carre.svg";
    // A single 5 by 5 rectangle gives LireSvg something to read, so that its result can exceed the
    // square's five segments.
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                          "<rect x=\"2\" y=\"2\" width=\"5\" height=\"5\" stroke=\"red\"/></svg>";
    // 0.5 is the ordinary real each case passes where it is not testing a bad value.
    const Variant R = Variant::R4(0.5f);
    // Refus expects -1 with all three lists unchanged. ListesVides expects an empty result and
    // both side lists cleared. Lu expects the import to go ahead.
    enum class Attendu { Refus, ListesVides, Lu };
    const struct {
        const char* methode;
        std::vector<Variant> args;
        std::vector<int> reels;  // positions of the real arguments
        Attendu attendu;
        float decalage = 0;  // a cut-out first fills the inner (< 0) or outer (> 0) list
    } cas[] = {
        {"LireDxf", {Variant::str(Donnee("ligne_mm.dxf").string()), R}, {1}, Attendu::Refus},
        {"VectoriserImage", {R, R, Variant::R4(20)}, {1, 2}, Attendu::Refus},
        {"VectoriserPressePapiers", {R, R, Variant::R4(20)}, {1, 2}, Attendu::Refus},
        {"VectoriserTexte",
         {R, Variant::str("A"), Variant::str("Arial"), Variant::I4(0), Variant::R4(10)},
         {0, 4},
         Attendu::Refus},
        {"AjouterPoint", {R, R, R, Variant::I2(1)}, {0, 1, 2}, Attendu::Refus},
        {"AjouterPointExclusion", {R, R, R, Variant::I2(1)}, {0, 1, 2}, Attendu::Refus},
        {"AjouterPointColore",
         {R, R, R, Variant::I2(1), Variant::I2(1), Variant::I2(7)},
         {0, 1, 2},
         Attendu::Refus},
        {"Detourage",
         {Variant::R4(-1), R, Variant::I2(0), Variant::R4(2)},
         {0, 1, 3},
         Attendu::Refus},
        {"Offset", {Variant::R4(1), R, Variant::I2(0), Variant::R4(2)}, {0, 1, 3}, Attendu::Refus},
        {"Simplifier", {R}, {0}, Attendu::Refus},
        {"SimplifierInterieur", {R}, {0}, Attendu::Refus, -1},
        {"SimplifierExterieur", {R}, {0}, Attendu::Refus, 1},
        {"Detourer", {Variant::R4(2), R}, {0, 1}, Attendu::ListesVides, -1},
        {"Mediane", {R}, {0}, Attendu::ListesVides, -1},
        {"LireSvg", {Variant::str(svg.string()), R}, {1}, Attendu::Lu},
        {"LireWmf", {Variant::str(Donnee("absent.wmf").string()), R}, {1}, Attendu::Lu},
    };
    // The loop runs once for each case, each real position and each of NaN, +∞ and −∞. Every run
    // starts from the same state, so one case cannot affect the next.
    for (const auto& k : cas) {
        for (int position : k.reels) {
            for (float mauvais : {NAN, INFINITY, -INFINITY}) {
                const std::string nom = std::string(k.methode) + " argument " +
                                        std::to_string(position) + " " + std::to_string(mauvais);
                Appel("Liberer");
                // The five points close a 10 by 4 square. Only the first point is flagged, so
                // point 1 is (10, 0).
                const float carre[5][2] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}};
                for (int p = 0; p < 5; ++p)
                    Appel("AjouterPoint", {Variant::R4(carre[p][0]), Variant::R4(carre[p][1]),
                                           Variant::R4(0), Variant::I2(p == 0)});
                // Only cases with a nonzero decalage build the inner or outer list first, so a
                // refused call can be seen to leave that list alone.
                if (k.decalage != 0)
                    Appel("Detourage",
                          {Variant::R4(k.decalage), R, Variant::I2(0), Variant::R4(2)});
                const int64_t segments = Appel("LireNombreSegments").i;
                const int64_t interieur = Appel("LireNombreSegmentsInt").i;
                const int64_t exterieur = Appel("LireNombreSegmentsExt").i;
                ASSERT_EQ(segments, 5) << nom;
                // The side lists are filled exactly when decalage is nonzero; this confirms the
                // setup before any check relies on it.
                ASSERT_EQ(interieur + exterieur > 0, k.decalage != 0) << nom;
                std::vector<Variant> args = k.args;
                // Only the one position under test gets the bad value; every other argument stays
                // valid.
                args[size_t(position)] = Variant::R4(mauvais);
                const Variant r = Appel(k.methode, args);
                switch (k.attendu) {
                    case Attendu::Refus:
                        EXPECT_EQ(r.i, -1) << nom;
                        EXPECT_EQ(Appel("LireNombreSegments").i, segments) << nom;
                        EXPECT_EQ(Appel("LireNombreSegmentsInt").i, interieur) << nom;
                        EXPECT_EQ(Appel("LireNombreSegmentsExt").i, exterieur) << nom;
                        break;
                    case Attendu::ListesVides:
                        EXPECT_EQ(r.vt, VT::EMPTY) << nom;
                        EXPECT_EQ(Appel("LireNombreSegmentsInt").i, 0) << nom;
                        EXPECT_EQ(Appel("LireNombreSegmentsExt").i, 0) << nom;
                        // The void methods clear both side lists but leave the main five segments
                        // in place.
                        EXPECT_EQ(Appel("LireNombreSegments").i, segments) << nom;
                        break;
                    // An import appends, so the count can only grow from the square's five
                    // segments.
                    case Attendu::Lu: EXPECT_GE(r.i, segments) << nom; break;
                }
                // In every case, point 1 still reads x = 10, so the square itself was never
                // changed.
                EXPECT_FLOAT_EQ(float(Appel("LireX", {Variant::I4(1)}).r), 10) << nom;
            }
        }
    }
    // The same calls with numbers do fill what they were refused to.
    Appel("Mediane", {R});
    // With 0.5 instead of a bad value, Mediane does fill the inner list.
    EXPECT_GT(Appel("LireNombreSegmentsInt").i, 0);
    // LireSvg ignores its precision, so even NaN reads the rectangle on top of the square.
    EXPECT_GT(Appel("LireSvg", {Variant::str(svg.string()), Variant::R4(NAN)}).i, 5);
}

TEST_F(Serveur, LibraryUnloadsOnlyWhenNoObjectRemains) {
    auto pret = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(bibliotheque, "DllCanUnloadNow"));
    ASSERT_NE(pret, nullptr);
    // While the fixture's object lives, the library reports that it cannot unload. It reports that
    // it can as soon as the object is released.
    EXPECT_EQ(pret(), S_FALSE);
    objet.reset();
    EXPECT_EQ(pret(), S_OK);
}
