// A temporary program folder, the built catalogue, a recording host and fresh shared
// state for every test of the readers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "etat_propre.hpp"
#include "rapport_note.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/rapport_fenetre.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

namespace fs = std::filesystem;

struct Mvt {
    int32_t type;
    float x, y, z, a;
    int32_t fa, fb;
};

inline std::ostream& operator<<(std::ostream& o, const Mvt& m) {
    return o << "{" << m.type << ", " << m.x << ", " << m.y << ", " << m.z << ", " << m.a << ", "
             << m.fa << ", " << m.fb << "}";
}

class LecteursTest : public ::testing::Test {
protected:
    void SetUp() override {
        ombrix::ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn");
        ombrix::test::etat_propre();
        // Clearance height 10 mm under a 200 mm Z travel.
        ombrix::test::formes().set_texte("config", "param", 7, "10");
        ombrix::reglages.COURSE_Z = 200;
    }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
    }
    static std::string donnee(const std::string& nom) {
        return (fs::path(SUITE_TESTDATA) / nom).string();
    }
    void lire(const std::string& chemin, bool hauteur = true) {
        etat_fenetre.FICHIER_TRAVAIL =
            ombrix::OUVRIR_USINAGE(job, chemin, hauteur ? -1 : 0,
                                   ombrix::options_lecture(ombrix::test::formes()), rapport_);
    }
    Mvt mvt(int32_t i) const {
        return {job.MVT.TYPE(i), job.MVT.X(i),      job.MVT.Y(i),     job.MVT.Z(i),
                job.MVT.A(i),    job.MVT.ATTR_A(i), job.MVT.ATTR_B(i)};
    }
    void attendre(const std::vector<Mvt>& attendus) {
        ASSERT_EQ(job.NB_MVT, int32_t(attendus.size()));
        for (std::size_t k = 0; k < attendus.size(); ++k) {
            const Mvt m = mvt(int32_t(k + 1));
            const Mvt& e = attendus[k];
            EXPECT_TRUE(m.type == e.type && m.x == e.x && m.y == e.y && m.z == e.z && m.a == e.a &&
                        m.fa == e.fa && m.fb == e.fb)
                << "move " << k + 1 << ": " << m << " expected " << e;
            EXPECT_EQ(job.MVT.C(int32_t(k + 1)), 0.f);
            EXPECT_EQ(job.MVT.ATTR_C(int32_t(k + 1)), 0);
        }
    }

    // The job every read of the test fills.
    ombrix::Travail job;
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
    ombrix::test::DossierProgramme programme_;
    fs::path dossier_ = programme_.chemin();
    suite::HeadlessHost hote_;
    suite::ScopedHost portee_{hote_};
    // The window's own, on the tests' fake window: the tests see its effects on the host,
    // the settings controls and the window's state.
    ombrix::RapportFenetre rapport_{ombrix::test::voisins_factices(), ombrix::test::formes(),
                                    ombrix::test::voisins_factices().rendu_etat};
    ombrix::EtatFenetre& etat_fenetre = ombrix::test::voisins_factices().etat_fenetre;
};
