// What the two UPA readers share: text reads, title rules, progress, the end of a read.
#include "lecture_commune.hpp"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <vector>

#include "ombrix/catalogue.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/lecture_upa.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ombrix::detail {

// Loads the whole file into memory and rewinds to its first byte. When the read fails, the bytes
// and position already held are kept, so a second call on the same path restarts the read from the
// top.
bool FichierTexte::ouvrir(const std::string& chemin) {
    auto b = suite::read_file(chemin);
    if (!b) return false;
    octets_ = std::move(*b);
    pos_ = 0;
    return true;
}

// Takes one line end as CR LF, a lone CR or a lone LF. At "\r\nX" it moves 2 bytes, at "\rX" or
// "\nX" it moves 1, and anywhere else it does not move.
void FichierTexte::sauter_fin_de_ligne() {
    if (pos_ < octets_.size() && octets_[pos_] == '\r') {
        ++pos_;
        if (pos_ < octets_.size() && octets_[pos_] == '\n') ++pos_;
    } else if (pos_ < octets_.size() && octets_[pos_] == '\n') {
        ++pos_;
    }
}

bool FichierTexte::ligne(std::string& out) {
    out.clear();
    if (eof()) return false;
    // The line stops at the first CR or LF. A last line with no line end runs to the end of the
    // file. An empty line still returns true with an empty `out`; only the end of the file returns
    // false.
    std::size_t fin = octets_.find_first_of("\r\n", pos_);
    if (fin == std::string::npos) fin = octets_.size();
    out = suite::cp1252_to_utf8(std::string_view(octets_).substr(pos_, fin - pos_));
    pos_ = fin;
    sauter_fin_de_ligne();
    return true;
}

std::string FichierTexte::ligne() {
    std::string l;
    ligne(l);
    return l;
}

void FichierTexte::sauter_lignes(int au_plus,
                                 const std::function<void(suite::LineReader&)>& sauter) {
    // The window of the next lines, line ends included.
    std::vector<std::size_t> debuts;
    // Records where each of the next `au_plus` lines starts and leaves `p` just past the last one.
    // A CR LF pair counts as a single line end.
    std::size_t p = pos_;
    for (int i = 0; i < au_plus && p < octets_.size(); ++i) {
        debuts.push_back(p);
        std::size_t fin = octets_.find_first_of("\r\n", p);
        if (fin == std::string::npos) {
            p = octets_.size();
            break;
        }
        p = fin + 1;
        if (octets_[fin] == '\r' && p < octets_.size() && octets_[p] == '\n') ++p;
    }
    // The skip procedure only sees a copy of the window, so it can never read past `au_plus`
    // lines.
    suite::LineReader fenetre(octets_.substr(pos_, p - pos_));
    suite::step([&] { sauter(fenetre); });
    std::size_t restantes = 0;
    std::string l;
    while (fenetre.next(l)) ++restantes;
    // Lines consumed are the window's lines minus those the procedure left unread. For example,
    // with 5 lines in the window and 2 left unread, `lues` is 3 and the position moves to the
    // start of the fourth line. When every line was consumed, it moves to `p`.
    std::size_t lues = debuts.size() - std::min(restantes, debuts.size());
    pos_ = lues < debuts.size() ? debuts[lues] : p;
}

// The field stops at a comma, a line end or the end of the file.
std::string FichierTexte::champ() {
    fin_ligne_ = false;
    if (eof()) {
        fin_ligne_ = true;
        return {};
    }
    while (pos_ < octets_.size() && (octets_[pos_] == ' ' || octets_[pos_] == '\t')) ++pos_;
    std::string brut;
    if (pos_ < octets_.size() && octets_[pos_] == '"') {
        // The closing quote is searched across line ends, and there is no escape for a quote
        // inside a field. An unclosed quote takes the rest of the file.
        std::size_t fin = octets_.find('"', pos_ + 1);
        if (fin == std::string::npos) fin = octets_.size();
        brut = octets_.substr(pos_ + 1, fin - pos_ - 1);
        pos_ = fin < octets_.size() ? fin + 1 : fin;
        // Whatever follows the closing quote up to the separator is dropped.
        while (pos_ < octets_.size() && octets_[pos_] != ',' && octets_[pos_] != '\r' &&
               octets_[pos_] != '\n')
            ++pos_;
    } else {
        // For an unquoted field, `  12 ,x` gives "12" and leaves the position on the comma.
        std::size_t fin = octets_.find_first_of(",\r\n", pos_);
        if (fin == std::string::npos) fin = octets_.size();
        brut = octets_.substr(pos_, fin - pos_);
        pos_ = fin;
        while (!brut.empty() && (brut.back() == ' ' || brut.back() == '\t')) brut.pop_back();
    }
    // A comma is consumed and the read stays on the line. Otherwise the field ended its line, or
    // the file, and the line end is consumed as well.
    if (pos_ < octets_.size() && octets_[pos_] == ',') {
        ++pos_;
    } else {
        fin_ligne_ = true;
        sauter_fin_de_ligne();
    }
    return suite::cp1252_to_utf8(brut);
}

int64_t FichierTexte::numero_ligne(std::size_t pos) const {
    int64_t n = 1;
    const std::size_t fin = std::min(pos, octets_.size());
    for (std::size_t i = 0; i < fin; ++i)
        if (octets_[i] == '\n' ||
            (octets_[i] == '\r' && (i + 1 >= octets_.size() || octets_[i + 1] != '\n')))
            ++n;
    return n;
}

std::string trim(std::string_view s) { return SANS_BLANCS(s); }

int32_t long_de(double v, int32_t ancien) {
    // Any std::exception from the conversion, such as a value out of range, gives back `ancien`
    // unchanged.
    try {
        return suite::to_int32(v);
    } catch (const std::exception&) {
        return ancien;
    }
}

int16_t entier_de(double v, int16_t ancien) {
    try {
        return suite::to_int16(v);
    } catch (const std::exception&) {
        return ancien;
    }
}

// The match is exact and case-sensitive: "tour 2d" or "TOUR 2D " is not a lathe title.
bool titre_tour(const std::string& titre) {
    return titre == "TOUR 2D" || titre == "TOUR 2D+" || titre == "TOUR 2D++";
}

ReglesTitre appliquer_titre(Travail& job, const std::string& titre, bool option_laser) {
    ReglesTitre r;
    job.MODE_TOUR = suite::vb_bool(titre_tour(titre));
    // Both cutter modes are reset on each call, so only this title can set them.
    job.MODE_CUT = 0;
    job.MODE_CUT3D = 0;
    if (titre == "[CUT]" || titre == "[CUT3D]") {
        r.lire_a = true;
        r.cutter = true;
    }
    if (titre == "[CUT3D]") {
        job.MODE_CUT3D = -1;
        job.TYPE_PREMIER_OUTIL = 0;
    }
    // An unworded catalogue record must not make every untitled file a cutter file.
    const std::string t2802 = TXT(2802);
    if (!t2802.empty()) {
        if (titre == t2802 + "+" || titre == t2802 + "+-") {
            job.MODE_CUT = -1;
            r.lire_a = true;
        }
        if (titre == t2802) r.lire_a = true;
    }
    if (titre == "[GRV]") r.lire_a = true;
    if (option_laser && (titre == "[GRV]" || titre == "[Gravure]") && !job.MODE_CUT) {
        job.MODE_CUT = -1;
        r.laser = true;
    }
    // `cutter` follows MODE_CUT last. This way "[GRV]" under the laser option comes out with
    // lire_a, laser and cutter all true, while without the option it only reads A.
    if (job.MODE_CUT) r.cutter = true;
    return r;
}

Seance::Seance(Travail& job, const std::string& chemin, RapportLecture& rapport)
    : rapport(rapport), job_(job) {
    int16_t moins_un = -1;
    int32_t zero = 0, zero2 = 0;
    // Adds the tool code -1 before emptying the table, which clears the tool that the last read
    // left current.
    AJOUTER_OUTIL(job, moins_un, zero, zero2, 0, false);
    job.NB_OUTILS = 0;
    rapport.minuterie(false);
    job.NB_MVT_LU = 0;
    rapport.oublier_arret();
    std::error_code ec;
    // Uses the error_code overload so that a missing or unreadable file gives a length of 0
    // instead of throwing.
    const auto taille = std::filesystem::file_size(chemin, ec);
    longueur_ = ec ? 0 : static_cast<int64_t>(taille);
    grand_ = longueur_ > 10000;
    if (grand_) {
        rapport.lecture_longue();
        rapport.evenements();
        rapport.occupe(true);
    }
}

bool Seance::progression(int64_t octets) {
    if (!grand_) return false;
    // Runs at most once each time NB_MVT crosses into a new hundred, whatever `octets` says. At
    // 250 moves `cent` is 2, and calls up to 299 moves return false at once.
    int32_t cent = job_.NB_MVT / 100;
    if (cent == dernier_cent_) return false;
    dernier_cent_ = cent;
    rapport.evenements();
    if (octets < longueur_)
        rapport.progression(static_cast<int32_t>(octets), static_cast<int32_t>(longueur_));
    std::string t;
    // Under a million bytes the status is in whole kilobytes, rounded up: 2500 bytes shows "3
    // ko...". Above that it shows tenths of a megabyte, truncated: 2,567,000 bytes shows 2.5.
    if (octets < 1000000)
        t = std::to_string(octets / 1000 + 1) + " ko...";
    else
        t = suite::number_text(static_cast<double>(octets / 100000) / 10) + " Mo...";
    rapport.etat(t);
    return rapport.arret_demande();
}

void Seance::fin() {
    rapport.outils_lus(job_);
    // The stop request has to be read before oublier_arret clears it, or a load the user stopped
    // would not be marked as interrupted.
    job_.CHARGEMENT_INTERROMPU = (rapport.arret_demande() || partielle_) ? -1 : 0;
    rapport.oublier_arret();
    rapport.occupe(false);
    rapport.reglages_apres_lecture();
    rapport.minuterie(true);
    rapport.fin_progression();
}

void Seance::lecture_partielle(const std::string& fichier, const std::string& cause) {
    // Only the first cause is reported; later calls within the same read are ignored.
    if (partielle_) return;
    partielle_ = true;
    rapport.message("Fichier lu en partie (" + cause + ") :\n" + fichier);
}

void Seance::liste_pleine(const std::string& fichier) {
    lecture_partielle(fichier, "trop de mouvements : lecture arrêtée à " +
                                   std::to_string(job_.NB_MVT) + " mouvements");
}

void Seance::echec_depart() {
    rapport.message(TXT(758), TXT(604), RapportLecture::Gravite::Alerte);
}

}  // namespace ombrix::detail
