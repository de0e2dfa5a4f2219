// Tool files of the magazine and the removal of a file.
#include <cmath>
#include <filesystem>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

void LIRE_OUTIL_MAGASIN(Travail& job) {
    // The number is zero-padded to two digits, with the sign placed in front: 5 gives outil05, -3
    // gives outil-03, 12 gives outil12.
    std::string nn = std::to_string(std::abs(int(job.NUMERO_OUTIL_MAGASIN)));
    if (nn.size() < 2) nn.insert(0, 2 - nn.size(), '0');
    if (job.NUMERO_OUTIL_MAGASIN < 0) nn.insert(0, "-");
    const std::string chemin = suite::suite_path("MAGASIN_USER\\outil" + nn + ".SET").string();
    if (!EXISTE(chemin)) return;
    auto lignes = suite::read_text_lines(chemin);
    if (!lignes) return;
    // Line numbers are 1-based; a missing line reads as empty.
    auto ligne = [&](std::size_t k) {
        return k <= lignes->size() ? (*lignes)[k - 1] : std::string();
    };
    float diametre = static_cast<float>(NUM(ligne(2)));
    int16_t forme = detail::entier_de(suite::val(ligne(3)), 0);
    float angle = static_cast<float>(NUM(ligne(8)));
    job.DIAM_OUTIL = job.DIAM_OUTIL_2 = diametre;
    job.DEMI_ANGLE_OUTIL = static_cast<float>(angle * PI_VB / 180 / 2);
    job.LETTRE_OUTIL = "f";
    if (forme == 7) job.LETTRE_OUTIL = "g";
    if (forme == 1) job.LETTRE_OUTIL = "b";
}

void SUPPRIMER_FICHIER(const std::string& chemin) {
    std::error_code ec;
    // Failures go into ec and are ignored.
    if (EXISTE(chemin)) std::filesystem::remove(chemin, ec);
}

}  // namespace ombrix
