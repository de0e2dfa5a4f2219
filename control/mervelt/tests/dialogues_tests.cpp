#include <sys/stat.h>

#include <QImage>

#include <clocale>
#include <filesystem>
#include <cmath>
#include <numbers>

#include "mervelt/controle.hpp"
#include "mervelt/dlg_cremaillere.hpp"
#include "mervelt/dlg_engrenage.hpp"
#include "mervelt/points.hpp"
#include "mervelt/registre.hpp"
#include "outils.hpp"
#include "suite/forms/app.hpp"
#include "suite/forms/dialogs.hpp"

using namespace suite::forms;

namespace {

class Dialogues : public DossierTemporaire {
protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        modalPrecedent = set_modal_host(&modal);
        dialoguesPrecedents = set_dialogs(&fichiers);
    }
    void TearDown() override {
        set_modal_host(modalPrecedent);
        set_dialogs(dialoguesPrecedents);
        DossierTemporaire::TearDown();
    }
    void repondre(std::function<void(Form&)> f) { modal.scripts.push_back(std::move(f)); }

    ScriptedModalHost modal;
    ModalHost* modalPrecedent = nullptr;
    ScriptedDialogs fichiers;
    DialogService* dialoguesPrecedents = nullptr;
    CMerveltCtrl c;
};

struct Boite {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
};
Boite boite_de(const CChemin& ch) {
    Boite b;
    for (int32_t i = 0; i < ch.Nombre; ++i) {
        b.xmin = std::min(b.xmin, ch.Points[i].X);
        b.xmax = std::max(b.xmax, ch.Points[i].X);
        b.ymin = std::min(b.ymin, ch.Points[i].Y);
        b.ymax = std::max(b.ymax, ch.Points[i].Y);
    }
    return b;
}

}  // namespace

TEST_F(Dialogues, GearDefaultsGiveRingBoreAndFiveOpeningsOnOk) {
    std::string exterieur, primitif, pied, entreAxes;
    repondre([&](Form& f) {
        exterieur = f.label("InfoDiametreExterieur").caption();
        primitif = f.label("InfoDiametrePrimitif").caption();
        pied = f.label("InfoDiametrePied").caption();
        entreAxes = f.label("InfoEntreAxes").caption();
        EXPECT_FALSE(f.button("Ilo").visible());
        EXPECT_FALSE(f.control("NombreCliquets").enabled());
        EXPECT_TRUE(f.control("Module").enabled());
        f.button("Ok").user_click();
    });
    const int32_t n = c.Engrenage();
    EXPECT_EQ(exterieur, "80.00 mm");
    EXPECT_EQ(primitif, "72.00 mm");
    EXPECT_EQ(pied, "62.00 mm");
    EXPECT_EQ(entreAxes, "42.00 mm");  // the mating gear's teeth are clamped to 3
    ASSERT_GT(n, 0);
    ASSERT_EQ(n, c.LireNombreSegments());
    EXPECT_EQ(nombre_polylignes(c.m_Segments), 7);  // ring, bore, five openings
    const Boite b = boite_de(c.m_Segments);
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.ymin, 0);
    EXPECT_NEAR(b.xmax, 80, 0.5);
    EXPECT_EQ(c.LireRGB(0), 0xFF0000);
    // The settings were saved on closing.
    CRegistre r;
    r.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OuvrirCle("Software\\Mervelt\\Settings", false));
    EXPECT_EQ(r.LireReel("Module", 0), 4.0);
    EXPECT_EQ(r.LireEntier("NombreDentsPignon", -1), 3);
    EXPECT_EQ(r.LireReel("DiametreExterieurCliquet", 0), 120.0);
}

TEST_F(Dialogues, CancelledGearEmptiesTheImportAndStillSavesTheFields) {
    c.AjouterPoint(1, 1, 0, 1);
    repondre([](Form& f) {
        f.text("NombreDents").set_text("30");
        f.button("Appliquer").user_click();
        f.button("Annuler").user_click();
    });
    EXPECT_EQ(c.Engrenage(), 0);
    EXPECT_EQ(c.LireNombreSegments(), 0);
    // No script: the dialog is left open, then closed as cancelled.
    EXPECT_EQ(c.Engrenage(), 0);
    CDlgEngrenage relu;
    EXPECT_EQ(relu.NombreDents, 30);
}

TEST_F(Dialogues, GearFieldsAreClampedAndRatchetEmptiesTheInformation) {
    CDlgEngrenage d;
    repondre([&](Form& f) {
        f.text("Module").set_text("1000");
        f.text("NombreDents").set_text("2");
        f.text("DiametreAlesage").set_text("-4");
        f.text("LimiteNombreDents").set_text("99");
        f.button("Appliquer").user_click();
        EXPECT_EQ(f.text("Module").text(), "100");
        EXPECT_EQ(f.text("NombreDents").text(), "3");
        EXPECT_EQ(f.text("DiametreAlesage").text(), "0");
        EXPECT_EQ(f.text("LimiteNombreDents").text(), "3");
        f.check("ChkCliquet").user_click();
        EXPECT_EQ(f.label("InfoDiametreExterieur").caption(), "");
        EXPECT_EQ(f.label("InfoEntreAxes").caption(), "");
        EXPECT_TRUE(f.control("NombreCliquets").enabled());
        EXPECT_FALSE(f.control("Module").enabled());
        f.button("Ok").user_click();
    });
    ASSERT_EQ(d.do_modal(), CDlgEngrenage::IDOK);
    EXPECT_EQ(d.ChkCliquet, 1);
    const Boite b = boite_de(d.m_Contour);
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.ymin, 0);
    EXPECT_NEAR(b.xmax, 120, 0.5);  // the ratchet's tip diameter
}

TEST_F(Dialogues, UnparsableFieldIsReportedOnceAndKeepsItsValue) {
    CDlgEngrenage d;
    repondre([](Form& f) {
        f.text("Module").set_text("abc");
        f.text("NombreDents").set_text("1e999");
        f.text("AnglePression").set_text(" 15 ");
        f.button("Ok").user_click();
    });
    ASSERT_EQ(d.do_modal(), CDlgEngrenage::IDOK);
    EXPECT_EQ(d.Module, 4.0);
    EXPECT_EQ(d.NombreDents, 18);
    EXPECT_EQ(d.AnglePression, 15.0);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_EQ(hote.messages()[0], "Entrez un nombre.");
}

TEST_F(Dialogues, HostileSavedSettingsAreClamped) {
    {
        CRegistre w;
        w.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(w.OuvrirCle("Software\\Mervelt\\Settings", true));
        w.EcrireReel("Module", std::nan(""));
        w.EcrireEntier("NombreDents", INT32_MAX);
        w.EcrireReel("ProportionRayon", -INFINITY);
        w.EcrireReel("CreEpaisseur", INFINITY);
        w.EcrireEntier("CreNombreDents", -7);
    }
    repondre([](Form& f) { f.button("Ok").user_click(); });
    EXPECT_GT(c.Engrenage(), 0);
    CDlgEngrenage relu;
    EXPECT_EQ(relu.Module, 0.5);
    EXPECT_EQ(relu.NombreDents, 500);
    EXPECT_EQ(relu.ProportionRayon, 0);
    repondre([](Form& f) { f.button("Ok").user_click(); });
    EXPECT_GT(c.Cremaillere(), 0);
    for (int32_t i = 0; i < c.LireNombreSegments(); ++i) ASSERT_TRUE(std::isfinite(c.LireY(i)));
}

TEST_F(Dialogues, HiddenIloButtonWritesTheOutlineAndReadsBack) {
    CDlgEngrenage d;
    const auto fichier = dossier / "roue";
    fichier.string();
    repondre([&](Form& f) {
        fichiers.files.push_back(std::nullopt);  // cancelled: nothing written
        f.button("Ilo").user_click();
        fichiers.files.push_back(FileDialogAnswer{fichier.string(), 1});
        f.button("Ilo").user_click();
        f.button("Annuler").user_click();
    });
    d.do_modal();
    ASSERT_EQ(fichiers.file_requests.size(), 2u);
    EXPECT_EQ(fichiers.file_requests[0].default_ext, "ilo");
    EXPECT_TRUE(fichiers.file_requests[0].save);
    const std::string t = Lire(dossier / "roue.ilo");
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.rfind("Partie de GRAVURE\r\n", 0), 0u);
    // The count line: every point but the polyline starts.
    const int32_t segments = d.m_Contour.Nombre - nombre_polylignes(d.m_Contour);
    EXPECT_NE(t.find("\r\n " + std::to_string(segments) + "\r\n"), std::string::npos);
    size_t lignes = 0;
    for (size_t p = t.find("11001270500110"); p != std::string::npos;
         p = t.find("11001270500110", p + 1))
        ++lignes;
    EXPECT_EQ(lignes, size_t(segments));
    // First segment: from the first point of the ring to the second, in thousandths.
    const auto& a = d.m_Contour.Points[0];
    const auto& b = d.m_Contour.Points[1];
    char attendu[64];
    std::snprintf(attendu, sizeof attendu, "%06.0f,%06.0f,%06.0f,%06.0f,", std::round(a.X * 1000),
                  std::round(a.Y * 1000), std::round(b.X * 1000), std::round(b.Y * 1000));
    EXPECT_NE(t.find(attendu), std::string::npos) << attendu;
}

TEST_F(Dialogues, RackDefaultsSpanTheirLengthAndHeight) {
    repondre([](Form& f) {
        EXPECT_TRUE(f.control("CreRetraitGauche").enabled());
        f.button("Ok").user_click();
    });
    ASSERT_GT(c.Cremaillere(), 0);
    EXPECT_EQ(nombre_polylignes(c.m_Segments), 1);
    const Boite b = boite_de(c.m_Segments);
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.ymin, 0);
    EXPECT_NEAR(b.xmax, 20 + 74 * std::numbers::pi, 0.02);
    EXPECT_NEAR(b.ymax, 28, 1e-9);
    const int32_t n = c.LireNombreSegments();
    EXPECT_EQ(c.LireX(0), c.LireX(n - 1));  // closed
    EXPECT_EQ(c.LireY(0), c.LireY(n - 1));
}

TEST_F(Dialogues, RackJoiningCutsSpanWholePitchesWithVerticalEnds) {
    for (int dents : {18, 1}) {
        repondre([dents](Form& f) {
            f.check("CreChkAssGauche").set_value(1);
            f.check("CreChkAssDroite").set_value(1);
            EXPECT_FALSE(f.control("CreRetraitGauche").enabled());
            EXPECT_FALSE(f.control("CreRetraitDroite").enabled());
            f.text("CreNombreDents").set_text(std::to_string(dents));
            f.button("Ok").user_click();
        });
        ASSERT_GT(c.Cremaillere(), 0);
        const Boite b = boite_de(c.m_Segments);
        EXPECT_NEAR(b.xmax, dents * 4 * std::numbers::pi, 1e-6) << dents;
        // The left end: a vertical line at X 0 from the root line down to the body's bottom.
        bool bas = false, pied = false;
        for (int32_t i = 0; i < c.LireNombreSegments(); ++i) {
            if (c.m_Segments.Points[i].X != 0) continue;
            bas = bas || std::fabs(c.m_Segments.Points[i].Y) < 1e-9;
            pied = pied || std::fabs(c.m_Segments.Points[i].Y - (20 + 4 - 5)) < 1e-9;
        }
        EXPECT_TRUE(bas && pied) << dents;
    }
}

// The first multiple of 0.01 that brings the fillet within reach of the flank: with
// vertical flanks m (pi / 4 - 0.38) rounded up; a steep flank can be within reach at once.
TEST(Cremaillere, FilletOffsetIsTheFirstStepThatReachesTheFlank) {
    struct Cas {
        double module, angle, decalage;
    };
    for (const Cas& c :
         {Cas{1, 0, 0.41}, Cas{4, 0, 1.63}, Cas{10, 0, 4.06}, Cas{4, 20, 0.26}, Cas{2.5, 35, 0}})
        EXPECT_NEAR(decalage_conge(c.module, c.angle), c.decalage, 1e-12)
            << c.module << " " << c.angle;
}

TEST_F(Dialogues, RatchetCountsAreClampedToWhatTheRingCanDraw) {
    {
        CRegistre w;
        w.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(w.OuvrirCle("Software\\Mervelt\\Settings", true));
        w.EcrireEntier("ChkCliquet", 1);
        w.EcrireEntier("NombreCliquets", 10'000'000);
        w.EcrireReel("AngleRetrait", 1e9);
        w.EcrireReel("DiametreInterieurCliquet", 1);
        w.EcrireReel("DiametreExterieurCliquet", 2);
        w.EcrireEntier("NombreRayons", 0);
    }
    repondre([](Form& f) { f.button("Ok").user_click(); });
    const int32_t n = c.Engrenage();
    CDlgEngrenage relu;  // what was saved is clamped too, so the next opening is as quick
    EXPECT_EQ(relu.NombreCliquets, 628);                // teeth 0.01 mm wide on the 2 mm tip circle
    EXPECT_NEAR(relu.AngleRetrait, 360.0 / 628, 1e-6);  // one tooth pitch, as the field shows it
    ASSERT_GT(n, 0);
    EXPECT_EQ(nombre_polylignes(c.m_Segments), 2);      // ring and bore
    EXPECT_NEAR(boite_de(c.m_Segments).xmax, 8, 1e-6);  // the bore, wider than the ring
}

TEST_F(Dialogues, SpokesOfNoWidthGiveSectorOpeningsWithoutNaN) {
    repondre([](Form& f) {
        f.text("ProportionRayon").set_text("0");
        f.button("Ok").user_click();
    });
    const int32_t n = c.Engrenage();
    ASSERT_GT(n, 0);
    EXPECT_EQ(nombre_polylignes(c.m_Segments), 7);  // ring, bore, five openings
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(c.LireX(i))) << i;
        ASSERT_TRUE(std::isfinite(c.LireY(i))) << i;
    }
    // Each opening spans its whole spoke pitch: from the inner to the outer spoke circle.
    const Boite b = boite_de(c.m_Segments);
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.ymin, 0);
}

TEST_F(Dialogues, OkRefusesAnOutlineThatTheSpokeRuleLeftUnfinished) {
    bool resteOuvert = false;
    repondre([&](Form& f) {
        // Two spokes of 99 %: their edges meet no circle inside the outer spoke circle.
        f.text("NombreRayons").set_text("2");
        f.text("ProportionRayon").set_text("99");
        f.text("DiametreExterieurRayons").set_text("50.1");
        f.button("Ok").user_click();
        resteOuvert = f.visible();
        f.text("ProportionRayon").set_text("50");
        f.button("Ok").user_click();
    });
    const int32_t n = c.Engrenage();
    EXPECT_TRUE(resteOuvert);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("rayons"), std::string::npos);
    ASSERT_GT(n, 0);
    EXPECT_EQ(nombre_polylignes(c.m_Segments), 4);  // ring, bore, two openings
    const Boite b = boite_de(c.m_Segments);
    EXPECT_EQ(b.xmin, 0);  // finished: shifted to touch both axes
    EXPECT_EQ(b.ymin, 0);
}

// The fields are read with "." alone, so they must be written that way too on a
// French desktop (the host's QApplication sets the process locale from it).
TEST_F(Dialogues, DecimalFieldsKeepTheirPointUnderAFrenchDesktop) {
    const std::string avant = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no French locale here";
    std::string module, exterieur;
    repondre([&](Form& f) {
        f.text("Module").set_text("2.5");
        f.button("Appliquer").user_click();
        module = f.text("Module").text();
        exterieur = f.label("InfoDiametreExterieur").caption();
        f.button("Ok").user_click();
    });
    c.Engrenage();
    std::setlocale(LC_ALL, avant.c_str());
    EXPECT_EQ(module, "2.5");
    EXPECT_EQ(exterieur, "50.00 mm");
    EXPECT_TRUE(hote.messages().empty());
    CDlgEngrenage relu;
    EXPECT_EQ(relu.Module, 2.5);
}

// Every import of an outside file, given a FIFO (no writer: opening it would block) and
// /dev/zero (a read that never ends), fails at once as a failed read; the same imports
// read a regular file of the same name.
TEST_F(Dialogues, EveryImportRefusesAFifoAndADeviceAtOnce) {
    const auto tube = dossier / "tube";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    const auto image = dossier / "carre.png";
    {
        QImage carre(20, 20, QImage::Format_RGB32);
        carre.fill(Qt::white);
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x) carre.setPixel(x, y, 0xFF000000u);
        ASSERT_TRUE(carre.save(QString::fromStdString(image.string())));
    }
    const auto hote_image = dossier / "quelmar_import.bmp";  // where the host leaves its picture
    // The picture chosen in the vectorisation dialog: "Coller" unticked asks for a file.
    auto choisir = [&](const std::filesystem::path& nom) {
        repondre([this, nom](Form& f) {
            fichiers.files.push_back(FileDialogAnswer{nom.string(), 1});
            f.check("Coller").user_click();
            f.button("Vectoriser").user_click();
        });
    };
    for (const std::filesystem::path& nom : {tube, std::filesystem::path("/dev/zero")}) {
        const std::string n = nom.string();
        c.Liberer();
        c.AjouterPoint(1, 2, 0, 1);  // what the appending imports keep
        EXPECT_EQ(c.LireSvg(n, 0.1f), 1) << n;
        EXPECT_EQ(c.LireWmf(n, 0.1f), 1) << n;
        const size_t messages = hote.messages().size();
        EXPECT_EQ(c.LireDxf(n, 0.1f), 0) << n;
        ASSERT_EQ(hote.messages().size(), messages + 1) << n;
        EXPECT_EQ(hote.messages().back(), "Erreur d'ouverture fichier");

        std::filesystem::remove(hote_image);
        std::filesystem::create_symlink(nom, hote_image);
        c.AjouterPoint(1, 2, 0, 1);
        EXPECT_EQ(c.VectoriserImage(0.1f, 0.1f, 20), 0) << n;
        choisir(nom);
        c.AjouterPoint(1, 2, 0, 1);
        EXPECT_EQ(c.VectoriserPressePapiers(0.1f, 0.1f, 20), 0) << n;
    }
    EXPECT_EQ(hote.messages().size(), 2u);  // the two DXF opening errors only

    std::filesystem::remove(hote_image);
    std::filesystem::copy_file(image, hote_image);
    EXPECT_GT(c.VectoriserImage(0.1f, 0.1f, 20), 0);
    choisir(image);
    EXPECT_GT(c.VectoriserPressePapiers(0.1f, 0.1f, 20), 0);
}
