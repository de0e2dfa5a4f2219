// What the two UPA readers share: the text file reads, the title rules, progress and
// the end of a read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"
#include "suite/textfile.hpp"

namespace ombrix::detail {

// The open text file of a reader: line reads and comma-separated field reads over
// the file's bytes (Windows-1252 turned into UTF-8 per read). Reads at the end of the
// file give "" and note the failure instead of throwing.
class FichierTexte {
public:
    bool ouvrir(const std::string& chemin);
    bool eof() const { return pos_ >= octets_.size(); }
    std::size_t taille() const { return octets_.size(); }
    // The rest of the current line; moves to the next line.
    bool ligne(std::string& out);
    std::string ligne();
    // One field: leading blanks skipped, a quoted field may hold commas; a field that
    // ends its line moves to the next line.
    std::string champ();
    // Runs a skip procedure of the core on the next `au_plus` lines at most, then moves
    // past the lines it consumed. A skip that fails at the end of the file is ignored.
    void sauter_lignes(int au_plus, const std::function<void(suite::LineReader&)>& sauter);
    // Whether the last field read ended its line.
    bool fin_de_ligne() const { return fin_ligne_; }
    std::size_t position() const { return pos_; }
    // The line (from 1) that holds the byte at `pos`.
    int64_t numero_ligne(std::size_t pos) const;

private:
    void sauter_fin_de_ligne();
    std::string octets_;
    std::size_t pos_ = 0;
    bool fin_ligne_ = false;
};

std::string trim(std::string_view s);

// A whole number from a file: rounded half to even; `ancien` when it does not fit.
int32_t long_de(double v, int32_t ancien);
int16_t entier_de(double v, int16_t ancien);

// The title rules: sets MODE_TOUR, MODE_CUT, MODE_CUT3D (and the laser mode) from the
// title; says whether the records carry a fourth field A and whether the cutter rules
// apply.
struct ReglesTitre {
    bool lire_a = false;
    bool cutter = false;
    bool laser = false;
};
bool titre_tour(const std::string& titre);
ReglesTitre appliquer_titre(Travail& job, const std::string& titre, bool option_laser);

// One read of a UPA file, from its start to its end; what the two readers share of it.
// The start forgets the previous tool, empties the tool table, stops the window's timer
// and forgets a stop request; for a file of more than 10000 bytes it also lets the window
// catch up and shows the busy pointer.
class Seance {
public:
    Seance(Travail& job, const std::string& chemin, RapportLecture& rapport);
    // The length of the file read (0 when it cannot be read).
    int64_t longueur() const { return longueur_; }
    // Every 100 stored moves of a large file: events, gauge and status line, `octets`
    // read so far. Returns true when the user asked to stop.
    bool progression(int64_t octets);
    // The end of every read (tool lookup, stop request, pointer, timer, gauge).
    void fin();
    // A read that stops before what it cannot take (a number too large, a full move list):
    // the user is told where (`fichier`, the file the window shows as open), once, and the
    // load is marked interrupted as a stop request does.
    void lecture_partielle(const std::string& fichier, const std::string& cause);
    // The full move list, said the same way by both readers.
    void liste_pleine(const std::string& fichier);
    // The start-step failure message.
    void echec_depart();

    RapportLecture& rapport;

private:
    Travail& job_;
    int64_t longueur_ = 0;
    bool grand_ = false;
    int32_t dernier_cent_ = 0;
    bool partielle_ = false;
};

}  // namespace ombrix::detail
