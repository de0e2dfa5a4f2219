#include "fixture.hpp"

#include <unistd.h>

#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/etat_gcode.hpp"
#include "suite/paths.hpp"

namespace ombrix::test {

void remettre_a_zero() {
    reset_etat_core();
    reset_etat_reglages();
    reset_etat_lecteurs();
    reset_etat_rendu();
    reset_etat_fenetre();
    FICHIER_ISO.clear();
    etat_pres = EtatPres{};
    controles::set_source(nullptr);
    controles::memoire().vider();
}

void FenetreTest::SetUp() {
    suite::forms::ensure_gui();
    ancien_dossier_ = fs::current_path();
    dossier_ = fs::temp_directory_path() / ("mainwindow " + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_ / "SYSTEM");
    fs::create_directories(dossier_ / "PILOTES" / "SET");
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn", dossier_ / "SYSTEM" / "textes.frn");
    suite::set_program_dir(dossier_);
    ::setenv("SUITE_WINDOWS_DIR", dossier_.c_str(), 1);
    remettre_a_zero();
    portee_ = std::make_unique<suite::ScopedHost>(hote_);
    suite::forms::set_modal_host(&modal_);
    suite::forms::set_dialogs(&dialogues_);
    gl_ = std::make_unique<suite::gl::OffscreenContext>(320, 240);
    PlateformePres& p = plateforme_pres();
    p = PlateformePres{};
    p.surface_vue = [this]() -> suite::gl::Surface* { return gl_->valid() ? gl_.get() : nullptr; };
    p.fin_programme = [this] { ++fins_; };
}

void FenetreTest::TearDown() {
    liberer_ombrix();
    fermer_catalogue();
    plateforme_pres() = PlateformePres{};
    suite::forms::set_modal_host(nullptr);
    suite::forms::set_dialogs(nullptr);
    portee_.reset();
    gl_.reset();
    remettre_a_zero();
    std::error_code ec;
    fs::current_path(ancien_dossier_, ec);
    suite::set_program_dir({});
    ::unsetenv("SUITE_WINDOWS_DIR");
    fs::remove_all(dossier_, ec);
}

void FenetreTest::demarrer(const std::string& ligne) {
    charger_ombrix(ligne);
    // The canvas is sized like the offscreen buffer.
    auto& f = PRES();
    f.show();
}

void FenetreTest::fermer() { PRES().user_close(); }

void FenetreTest::tic() { PRES().timer("tim").tick(); }

std::string FenetreTest::donnee(const std::string& nom) { return (fs::path(SUITE_TESTDATA) / nom).string(); }

std::string FenetreTest::echantillon() {
    return (fs::path(SUITE_TESTDATA) / ".." / ".." / ".." / "samples" / "PIECE.UPA").lexically_normal().string();
}

}  // namespace ombrix::test
