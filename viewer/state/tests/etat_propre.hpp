// Helpers that every viewer test fixture shares: a clean start of the shared state and a
// program folder of the test's own.
#pragma once
#include <filesystem>

#include "voisins_factices.hpp"

namespace ombrix::test {

// Every module's shared state at its start values and the settings store emptied (the
// controls' memory, the settings fields and the raw lines), as a new start of the
// program has them; the hooks stay as they are bound.
void etat_neuf();

// etat_neuf(), and besides the main window's stand-in state cleared and the core given
// the tests' fakes of its neighbours (voisins_factices.hpp), with no action set.
void etat_propre();

// A program folder under the temporary folder, named after the running test, laid out as
// a fresh build leaves it (SYSTEM; the program makes PILOTES/SET itself) and installed as
// the program folder while it lives; removed with everything in it at the end.
class DossierProgramme {
public:
    enum class Catalogue { aucun, construit };
    // With Catalogue::construit the text catalogue of the build goes into SYSTEM.
    explicit DossierProgramme(Catalogue c = Catalogue::aucun);
    ~DossierProgramme();
    DossierProgramme(const DossierProgramme&) = delete;
    DossierProgramme& operator=(const DossierProgramme&) = delete;

    const std::filesystem::path& chemin() const { return chemin_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return chemin_ / p; }

private:
    std::filesystem::path chemin_;
};

}  // namespace ombrix::test
