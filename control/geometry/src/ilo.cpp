#include "mervelt/ilo.hpp"

#include <suite/host.hpp>
#include <suite/textfile.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "dxfpath/chemin.hpp"

namespace {

const char* const Tirets = "---------------------------------------------------------------";

}  // namespace

std::string champ_ilo(double millimetres) {
    // Rounded half to even, as the number formatting always did; the sign goes in
    // front of the zero padding so that readers find each field where they expect it.
    const double v = std::nearbyint(millimetres * 1000);
    char texte[400];
    const auto fin =
        std::to_chars(texte, texte + sizeof texte, std::fabs(v), std::chars_format::fixed, 0).ptr;
    std::string chiffres(texte, fin);
    if (chiffres.size() < 6) chiffres.insert(0, 6 - chiffres.size(), '0');
    return v < 0 ? "-" + chiffres : chiffres;
}

std::string texte_ilo(const CChemin& contour, const std::tm& date) {
    std::string s;
    auto ligne = [&](const std::string& l) {
        s += l;
        s += "\r\n";
    };
    char quand[64];
    std::strftime(quand, sizeof quand, "%d/%m/%Y %H:%M:%S", &date);
    ligne("Partie de GRAVURE");
    ligne(quand);
    ligne(Tirets);
    ligne(
        "Format des donn\xE9"
        "es (segments)");
    ligne("X1,Y1,X2,Y2 (1/100),couleur RGB,profondeur(1/100)");
    ligne(Tirets);
    int32_t debuts = 0;
    for (int32_t i = 0; i < contour.Nombre; ++i) debuts += contour.Points[i].Premier == 1;
    ligne(" " + std::to_string(contour.Nombre - debuts));
    double px = 0, py = 0;
    for (int32_t i = 0; i < contour.Nombre; ++i) {
        const PointChemin& p = contour.Points[i];
        if (p.Premier != 1) {
            ligne(champ_ilo(px) + "," + champ_ilo(py) + "," + champ_ilo(p.X) + "," +
                  champ_ilo(p.Y) +
                  ",11001270500110,112060300450600,10000090,1010800100000,1,000100");
        }
        px = p.X;
        py = p.Y;
    }
    return s;
}

ResultatIlo exporter_ilo(const std::filesystem::path& fichier, const CChemin& contour,
                         bool listeVide) {
    if (listeVide) return ResultatIlo::RienAEcrire;
    for (int32_t i = 0; i < contour.Nombre; ++i)
        if (!std::isfinite(contour.Points[i].X) || !std::isfinite(contour.Points[i].Y) ||
            std::fabs(contour.Points[i].X) > 1e12 || std::fabs(contour.Points[i].Y) > 1e12) {
            // No field can hold such a coordinate: nothing is written.
            suite::host().message_box("Error during writing file header", suite::MsgButtons::Ok);
            return ResultatIlo::EchecEcriture;
        }
    const std::time_t maintenant = std::time(nullptr);
    std::tm date{};
    localtime_r(&maintenant, &date);
    const std::string texte = texte_ilo(contour, date);
    // Written beside the target and renamed over it: a failed write never leaves a
    // truncated file in place of the user's. A file that cannot be made is an open failure;
    // bytes that cannot all be written (a full disk) are a write failure.
    suite::WriteStep echec = suite::WriteStep::None;
    if (!suite::write_file_atomic(fichier, texte, &echec)) {
        if (echec == suite::WriteStep::Open) {
            suite::host().message_box("Unable to open file for writing", suite::MsgButtons::Ok);
            return ResultatIlo::EchecOuverture;
        }
        suite::host().message_box("Error during writing file header", suite::MsgButtons::Ok);
        return ResultatIlo::EchecEcriture;
    }
    return ResultatIlo::Ecrit;
}
