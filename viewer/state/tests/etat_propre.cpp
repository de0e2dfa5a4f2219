// A clean start of the shared state and a program folder for every viewer test fixture.
#include "etat_propre.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ombrix/brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "voisins_factices.hpp"
#include "suite/paths.hpp"

namespace fs = std::filesystem;

namespace ombrix::test {

void etat_neuf() {
    reset_etat();
    formes().memoire.vider();
}

// The static instance is assigned, not replaced, so references to it taken earlier stay valid.
void etat_propre() {
    etat_neuf();
    VoisinsFactices& v = voisins_factices();
    v = VoisinsFactices{};
}

// A test that sets sur_appliquer_brut takes the place of the real APPLIQUER_BRUT on the window's
// shapes and the job.
void VoisinsFactices::appliquer_brut() {
    if (sur_appliquer_brut)
        sur_appliquer_brut();
    else
        APPLIQUER_BRUT(formes_fenetre, job);
}

void VoisinsFactices::touche_relachee(int16_t code, int16_t maj) {
    RAZ_TOUCHES(etat_fenetre, code, maj);
}
double VoisinsFactices::saisie_valeur(const std::string& a, const std::string& b,
                                      const std::string& c) {
    return SAISIE_VALEUR(etat_fenetre, a, b, c);
}
void VoisinsFactices::progression(int32_t fait, int32_t total) {
    JAUGE_PROGRES(*this, etat_fenetre, fait, total);
}
void VoisinsFactices::fin_progression() { RAZ_JAUGE(*this, etat_fenetre); }

// A function-local static: one instance, made at the first call and shared by every test in the
// process.
VoisinsFactices& voisins_factices() {
    static VoisinsFactices v;
    return v;
}

// The name holds the process id and the test's suite and name, e.g. ombrix_1234_Lecture_Vide. A
// '/' is replaced with '_' because it would otherwise open subfolders. remove_all clears what an
// earlier run with the same name left behind.
DossierProgramme::DossierProgramme(Catalogue c) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nom = std::string("ombrix_") + std::to_string(::getpid());
    if (info) nom += std::string("_") + info->test_suite_name() + "_" + info->name();
    for (char& ch : nom)
        if (ch == '/') ch = '_';
    chemin_ = fs::temp_directory_path() / nom;
    fs::remove_all(chemin_);
    fs::create_directories(chemin_ / "SYSTEM");
    if (c == Catalogue::construit)
        fs::copy_file(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn",
                      chemin_ / "SYSTEM" / "textes.frn");
    suite::set_program_dir(chemin_);
}

// The program folder is unset before removal. The error_code form of remove_all keeps a failed
// removal from throwing out of the destructor.
DossierProgramme::~DossierProgramme() {
    suite::set_program_dir({});
    std::error_code ec;
    fs::remove_all(chemin_, ec);
}

}  // namespace ombrix::test
