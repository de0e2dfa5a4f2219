// The text form of a UPA machining file.
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/lecture_upa.hpp"
#include "suite/etapes.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using detail::entier_de;
using detail::FichierTexte;
using detail::long_de;
using detail::trim;

namespace {

using Vitesses = std::array<int32_t, 10>;  // header feeds 1 to 9

// The program-name line; sets the caption.
// From there on the window shows the work file as the file open (`ouvert`).
void lire_nom_programme(Travail& job, FichierTexte& f, const std::string& chemin,
                        std::string& ouvert, std::string& ligne, bool suivante,
                        RapportLecture& rapport) {
    // Reads one line as the program name; an empty line becomes "USINAGE".
    ligne = f.ligne();
    if (ligne.empty()) ligne = "USINAGE";
    // The work-file path replaces the path the caller opened, and the caller gets it back through
    // `ouvert`.
    ouvert = chemin_fichier_travail();
    // NOM_PROGRAMME keeps the read path when the name line, blanks removed, holds "xo,yo,zo".
    job.NOM_PROGRAMME = chemin;
    const bool avec_extension = est_fichier_usinage(ligne);
    // A name that carries its extension already is not given a second one.
    if (REMPLACER(ligne, " ", "").find("xo,yo,zo") == std::string::npos)
        job.NOM_PROGRAMME = avec_extension ? ligne : ligne + ".UPA";
    // Only with `suivante` and a name that already has its extension is the next line read into
    // `ligne`. Otherwise the caller gets the name line itself.
    if (suivante && avec_extension) ligne = f.ligne();
    rapport.legende("Parlo  - " + job.NOM_PROGRAMME);
}

// Parses a milling header. It skips two lines, reads the kinematics key and the stock, re-reads
// the program name, then reads the Y shift, the engraving option, the two header heights and the
// feeds 1 to 9 into `v`, and finally computes the origin shift.
void lire_entete_upa(Travail& job, FichierTexte& f, const std::string& chemin, std::string& ouvert,
                     Vitesses& v, bool lireHauteur, const OptionsLecture& options,
                     Degagement& degagement, RapportLecture& rapport) {
    const int16_t forcage_revol = options.forcage_revol;
    f.ligne();
    f.ligne();
    std::string cle = trim(f.ligne());
    if (cle.compare(0, 5, "REVOL") == 0) {
        job.MODE_REVOL = -1;
        // Takes what follows "REVOL" and one separator, then splits it at the first blank. "REVOL
        // 12.5 40" gives A 12.5 and B 40.
        std::string reste = cle.size() > 6 ? cle.substr(6) : std::string();
        std::size_t b = reste.find(' ');
        std::string a = b == std::string::npos ? reste : reste.substr(0, b);
        std::string bb = b == std::string::npos ? std::string() : trim(reste.substr(b + 1));
        job.REVOL_A = static_cast<float>(NUM(a));
        job.REVOL_B = static_cast<float>(NUM(bb));
    } else {
        job.MODE_REVOL = 0;
    }
    // Each file's header decides its kinematics; nothing carries over from the last.
    job.MODE_PLA = suite::vb_bool(cle == "PLA");
    job.MODE_POLAIRE = suite::vb_bool(cle == "AXZ");
    job.LIBELLE_MODE = cle == "AXZ"   ? "A-XZ"
                       : cle == "CXY" ? "C-XY"
                       : cle == "PLA" ? "XY PLAT"
                                      : "";
    // The reading option overrides the key in both directions. A forced mode rebuilds the cylinder
    // from the extents the job holds at this point, before this header's own extents are read
    // below: Z is ETENDUE_Y / PI_VB, and B and A are half of Z and half of Y.
    if (forcage_revol == 1) job.MODE_REVOL = -1;
    if (forcage_revol == 2) job.MODE_REVOL = 0;
    if (forcage_revol > 0) {
        job.ETENDUE_Z = static_cast<float>(job.ETENDUE_Y / PI_VB);
        job.REVOL_B = job.ETENDUE_Z / 2;
        job.REVOL_A = job.ETENDUE_Y / 2;
    }
    job.VOLUME_ENTETE_1 = job.VOLUME_ENTETE_2 = 1;

    // The stock is given in hundredths of a millimetre and scaled per axis. A field of 25000 with
    // a scale of 1 gives 250.
    double ex = NUM(f.champ()), ey = NUM(f.champ()), ez = NUM(f.champ());
    job.ETENDUE_X = static_cast<float>(ex / 100 * options.echelles.x);
    job.ETENDUE_Y = static_cast<float>(ey / 100 * options.echelles.y);
    // A negative stock height would leave the 3D view empty: the last one stays.
    const float hauteur = static_cast<float>(ez / 100 * options.echelles.z);
    if (lireHauteur && hauteur >= 0) job.ETENDUE_Z = hauteur;
    // The clearance is computed only once the stock of this header has been set.
    degagement = rapport.degagement(job);
    f.ligne();
    job.DEC_OP_X = 0;
    std::string nom;
    lire_nom_programme(job, f, chemin, ouvert, nom, false, rapport);
    job.DEC_OP_Y = static_cast<float>(NUM(f.ligne()) * options.echelles.y);
    for (int i = 0; i < 4; ++i) f.champ();
    // Values up to 10 are taken as they are. Larger ones are divided by 100 and truncated, so 300
    // gives 3. A value that does not fit keeps the previous option.
    double opt = NUM(f.ligne());
    job.OPTION_GRAVURE = entier_de(opt <= 10 ? opt : std::trunc(opt / 100), job.OPTION_GRAVURE);
    job.COTE_ENTETE_1 = static_cast<float>(NUM(f.ligne()));
    rapport.sans_compas();
    job.COTE_ENTETE_2 = static_cast<float>(NUM(f.ligne()));
    job.BR_ON = suite::vb_bool(f.champ() == "BR-ON");
    v[1] = long_de(NUM(f.champ()), v[1]);
    f.champ();
    f.ligne();
    // Feeds 2 and 3 are not read from the file: both are fixed at 37000, the same cap the records
    // get.
    v[2] = 37000;
    f.champ();
    f.champ();
    v[3] = 37000;
    f.champ();
    std::string v4 = f.champ();
    // The raw field is kept as well, in hundredths, as VITESSE_ENTETE_4.
    job.VITESSE_ENTETE_4 = static_cast<float>(suite::val(v4) / 100);
    v[4] = long_de(NUM(v4), v[4]);
    // Each of feeds 5 to 9 is the second field of its pair. A field that does not convert keeps
    // the earlier value in `v`.
    for (int k = 5; k <= 9; ++k) {
        f.champ();
        v[std::size_t(k)] = long_de(NUM(f.champ()), v[std::size_t(k)]);
    }
    for (int i = 0; i < 3; ++i) f.ligne();
    f.champ();
    f.champ();
    // Runs the origin-shift computation inside suite::step, after the whole header has been read.
    suite::step([&] { CALCUL_DECALAGE_ORIGINE(job, options.rotation); });
}

// A lathe's block. The stock comes from the line after the name and the one after it; 21 lines are
// then skipped, and the two turning directions are read negated.
void lire_bloc_entete(Travail& job, FichierTexte& f, const std::string& chemin, std::string& ouvert,
                      RapportLecture& rapport) {
    std::string ligne;
    lire_nom_programme(job, f, chemin, ouvert, ligne, true, rapport);
    job.ETENDUE_X = static_cast<float>(NUM(ligne));
    job.ETENDUE_Y = static_cast<float>(NUM(f.ligne()));
    for (int i = 0; i < 15 + 6; ++i) f.ligne();
    job.SENS_TOUR = long_de(-NUM(f.ligne()), job.SENS_TOUR);
    // The window is given a Y direction of 1 when SENS_TOUR is 0.
    rapport.sens_y(job.SENS_TOUR != 0 ? job.SENS_TOUR : 1);
    job.SENS_TOUR_2 = static_cast<float>(-NUM(f.ligne()));
    // A lathe drops the origin shift that pass 1 read from the title block.
    job.DEC_X = job.DEC_Y = job.DEC_X_LU = job.DEC_Y_LU = 0;
}

// A record as read. Code -999 marks "no record yet". `nul` ignores the feed and `n`, so a code-0
// record with all four coordinates at zero is empty whatever its feed.
struct Enreg {
    int16_t code = -999;
    float x = 0, y = 0, z = 0, a = 0;
    int32_t f = 0, n = 0;
    bool nul() const { return code == 0 && x == 0 && y == 0 && z == 0 && a == 0; }
};

Mouvement mouvement(const Enreg& e) {
    return {.type = e.code, .dX = e.x, .dY = e.y, .dZ = e.z, .dA = e.a, .attrA = e.f, .attrB = e.n};
}

// The state shared by the stores: the running depth, the cutter rule, the stop flag raised when
// the move list is full, and the current position.
struct Lecture {
    Lecture(Travail& j, const Degagement& d) : job(j), degagement(d) {}
    Travail& job;
    // The clearance the settings give, as last computed for the job.
    Degagement degagement;
    bool cutter = false;
    bool continuer = true;
    float profondeur = 0;
    PositionCourante pos;

    void stocker(Enreg e) {
        const float dz = degagement.approche_dz;
        // The running depth follows clearance codes (40 up, 41 down) and the Z of each move.
        if (e.code == 40) profondeur += degagement.z;
        if (e.code == 41) profondeur -= degagement.z;
        if (e.code == 0) {
            if (job.MODE_TOUR) {
                e.x = -e.x;
                e.y = -e.y;
            }
            profondeur += e.z;
            // The lowest depth is kept only while its size stays under the stock height. With
            // ETENDUE_Z 20, a depth of -5 lowers Z_MINI_PROGRAMME, but -25 does not.
            if (profondeur < job.Z_MINI_PROGRAMME && std::fabs(profondeur) < job.ETENDUE_Z)
                job.Z_MINI_PROGRAMME = profondeur;
        }
        if (e.f > 37000) e.f = 37000;
        if (!cutter && !job.MODE_REVOL) {
            // This rise is split into two moves with the same total Z. With e.z -5 and an approach
            // dz of 2, it stores -3 at the record's feed, then -2 at the approach speed.
            if (e.code == 40 && e.z == -degagement.z && dz > 0) {
                stocker_mvt(
                    job, continuer,
                    {.dX = e.x, .dY = e.y, .dZ = e.z + dz, .dA = e.a, .attrA = e.f, .attrB = 1},
                    pos);
                stocker_mvt(job, continuer,
                            {.dX = e.x,
                             .dY = e.y,
                             .dZ = -dz,
                             .dA = e.a,
                             .attrA = long_de(degagement.approche_v, 0),
                             .attrB = 1},
                            pos);
            } else {
                stocker_mvt(job, continuer, mouvement(e), pos);
            }
        } else if (!cutter) {
            // The Y displacement turns the rotary axis over the circumference ETENDUE_Y.
            Mouvement m = mouvement(e);
            m.dY = 0;
            // The angle is the share of the circumference. A Y of 31.4 on an ETENDUE_Y of 314
            // gives 36 degrees, and it replaces any A the record had.
            m.dA = static_cast<float>(DIVISER(double(e.y) * 360, job.ETENDUE_Y));
            stocker_mvt(job, continuer, m, pos);
        } else {
            stocker_mvt(job, continuer, mouvement(e), pos);
        }
    }
};

// A coordinate field in mm. One that does not fit a Single sets `trop_grand` and
// gives 0: the caller stops the read there.
float nombre_champ(FichierTexte& f, bool brouille, float ancien, int64_t& octets,
                   bool& trop_grand) {
    // The field and its separator are counted in `octets` for the progress gauge.
    std::string c = f.champ();
    octets += int64_t(c.size()) + 1;
    double v = 0;
    if (!brouille) {
        // The field holds ten-thousandths of a millimetre: 125000 gives 12.5.
        v = NUM(c) / 10000;
    } else {
        try {
            v = DECODER_NOMBRE_UPA(c) / 10000.0;
        } catch (const std::exception&) {
            // A scrambled field that cannot be decoded keeps the previous value and does not stop
            // the read.
            return ancien;
        }
    }
    const float r = static_cast<float>(v);
    // A double beyond the float range turns into infinity here, which is the "too large" case.
    if (!std::isfinite(r)) {
        trop_grand = true;
        return 0;
    }
    return r;
}

}  // namespace

Degagement LIRE_CLES_ENTETE(Travail& job, std::string& titre, const OptionsLecture& options,
                            RapportLecture& rapport) {
    static const char* const cles[] = {"SYM", "ZMAR", "ZAXEA", "ZDECA", "YDECA", "ZDEG"};
    // Makes four passes over the keys. A key followed by ':' is cut off and the rest of the title
    // is kept, so "ZMAR5 : ZDEG3" gives ZMAR 5 in one pass and then ZDEG 3. A key placed earlier
    // in the list than the one just cut is only found on the next pass. A key with no ':' after it
    // stays in the title and is applied again on each pass.
    for (int tour = 0; tour < 4; ++tour) {
        for (const char* cle : cles) {
            if (titre.compare(0, std::string_view(cle).size(), cle) != 0) continue;
            std::string texte = titre;
            std::size_t p = titre.find(':');
            if (p != std::string::npos) {
                texte = titre.substr(0, p);
                titre = trim(titre.substr(p + 1));
            }
            // The value is whatever is left once the key's text is removed: "ZMAR5 " gives 5.
            float valeur = static_cast<float>(NUM(REMPLACER(texte, cle, "")));
            std::string_view k(cle);
            if (k == "SYM") {
                rapport.centrer_brut_y(job, options.decalage_sym);
            } else if (k == "ZMAR") {
                rapport.z_martyr(valeur);
            } else if (k == "ZAXEA") {
                job.ZAXEA_ACTIF = -1;
            } else if (k == "ZDECA") {
                job.ZDECA_VALEUR = valeur;
            } else if (k == "YDECA") {
                job.YDECA_VALEUR = valeur;
            } else if (k == "ZDEG") {
                rapport.z_degagement(valeur);
            }
        }
    }
    // The clearance is computed after the keys, so that ZDEG and ZMAR take part in it.
    const Degagement degagement = rapport.degagement(job);
    suite::step([&] { rapport.appliquer_brut(job); });
    return degagement;
}

namespace {

// Pass 1: the title and the programmed origin shift; the rules the title sets.
detail::ReglesTitre lire_titre(Travail& job, FichierTexte& f, const OptionsLecture& options) {
    // Pass 1 needs only the title, 30 lines further down, and the origin shift, which is in
    // thousandths: 12500 gives 12.5.
    job.LIGNE_TITRE = trim(f.ligne());
    job.MODE_TOUR = suite::vb_bool(detail::titre_tour(job.LIGNE_TITRE));
    for (int i = 0; i < 30; ++i) f.ligne();
    f.champ();
    job.DEC_X = static_cast<float>(NUM(f.champ()) / 1000);
    job.DEC_Y = static_cast<float>(NUM(f.champ()) / 1000);
    // The shift as read is kept apart; a lathe header later sets DEC_X and DEC_Y to zero.
    job.DEC_X_LU = job.DEC_X;
    job.DEC_Y_LU = job.DEC_Y;
    return detail::appliquer_titre(job, job.LIGNE_TITRE, options.laser);
}

// Pass 2's header: a lathe's block or a milling header; the header's feeds.
Vitesses lire_entete(Travail& job, FichierTexte& f, const std::string& chemin, std::string& ouvert,
                     bool lireHauteur, const OptionsLecture& options, Lecture& lu,
                     RapportLecture& rapport) {
    // The file has been rewound, so the title line is read again before the header.
    job.LIGNE_TITRE = trim(f.ligne());
    if (job.MODE_TOUR || job.MODE_CUT3D) {
        lu.degagement.z = 0;
        rapport.sans_degagement();
    }
    Vitesses v{};
    if (job.MODE_TOUR) {
        lire_bloc_entete(job, f, chemin, ouvert, rapport);
        // On a lathe, only feed 3 is set; the other header feeds stay 0.
        v[3] = 37000;
    } else {
        lire_entete_upa(job, f, chemin, ouvert, v, lireHauteur, options, lu.degagement, rapport);
        lu.pos.compas = false;  // the header turned the compass off (sans_compas)
    }
    return v;
}

// A record whose content is passed over (a message, a lathe's outline, a circle's blocks...):
// true when `code` names one, its lines then skipped.
bool sauter_enregistrement(FichierTexte& f, const std::string& code) {
    // The code field has already been read. This reads the rest of its line, or the whole next
    // line when the code field ended its own.
    if (code == "MSG" || code == "LO" || code == "RL") {
        f.ligne();
    } else if (code == "SC" || code == "CU") {
        for (int i = 0; i < 7; ++i) f.ligne();
    } else if (code == "CI") {
        // A circle's blocks are skipped by the core procedure, within at most 203 lines.
        f.sauter_lignes(202 + 1, [](suite::LineReader& r) { SAUTER_BLOCS_UPA(r); });
    } else if (code == "DB") {
        f.sauter_lignes(5, [](suite::LineReader& r) { SAUTER_5_LIGNES(r); });
    } else {
        return false;
    }
    return true;
}

// The records after the header, each read into the current one and stored one record late
// (the pending one), as what follows may fold or drop it.
class Enregistrements {
public:
    Enregistrements(Travail& job, FichierTexte& f, const OptionsLecture& options,
                    RapportLecture& rapport, Lecture& lu, const detail::ReglesTitre& regles,
                    const Vitesses& v)
        : job_(job), f_(f), options_(options), rapport_(rapport), lu_(lu), regles_(regles), v_(v) {
        const std::string t1312 = TXT(1312);
        // An untitled catalogue text must not make every untitled file count as "[GRV]".
        grv_ = job.LIGNE_TITRE == "[GRV]" || (!t1312.empty() && job.LIGNE_TITRE == t1312);
    }

    // Reads them to the end of the file or a full list; stores what is pending unless the user
    // stopped the read. A number too large ends the read before its record.
    void lire(detail::Seance& seance, const std::string& ouvert) {
        bool arret = false;
        while (!f_.eof() && lu_.continuer) {
            if (seance.progression(octets_)) {
                arret = true;
                break;
            }
            // Kept so that a record stopped on a number too large can be reported by its line
            // number.
            const std::size_t debut_enreg = f_.position();
            std::string champ_code = f_.champ();
            octets_ += int64_t(champ_code.size()) + 1;
            // A skipped record leaves the current and the pending records as they were; it is
            // neither validated nor given a tool.
            if (sauter_enregistrement(f_, champ_code)) continue;
            if (champ_code == "88") {
                operation();
            } else if (!champs(champ_code)) {
                // Nothing of that record is stored; the file is taken as ending before it.
                seance.lecture_partielle(ouvert, "nombre trop grand ligne " +
                                                     std::to_string(f_.numero_ligne(debut_enreg)));
                break;
            }
            // The pending record is stored only when the current one is valid. A folded or dropped
            // current record leaves the pending one waiting, possibly changed by validite.
            const bool valide = validite();
            outils();
            if (valide && attente_.code != -999 && !attente_.nul()) lu_.stocker(attente_);
            // The first record always becomes pending, even an invalid one. A code left at -999
            // because its field did not convert becomes 0, so -999 cannot come back.
            if (valide || attente_.code == -999) {
                attente_ = e_;
                if (attente_.code == -999) attente_.code = 0;
            }
        }
        if (!arret) {
            // The last pending record is stored, then an empty code-0 move closes the list.
            lu_.stocker(attente_);
            lu_.stocker(Enreg{0});
        }
    }

private:
    // An operation's header: its keys, and a record 88 numbering it.
    void operation() {
        // The operation record has zero coordinates, and its feed field carries the operation's
        // number from 1 upward.
        e_.code = 88;
        e_.x = e_.y = e_.z = e_.a = 0;
        e_.n = 0;
        std::string titre = f_.champ();
        octets_ += int64_t(titre.size()) + 1;
        // The blanks are removed and each ':' is spaced out so the keys can be split: "ZMAR 5:ZDEG
        // 3" becomes "ZMAR5 : ZDEG3".
        titre = REMPLACER(REMPLACER(titre, " ", ""), ":", " : ");
        // Each operation recomputes the clearance from its own keys.
        lu_.degagement = LIRE_CLES_ENTETE(job_, titre, options_, rapport_);
        ++job_.NB_OPERATIONS;
        e_.f = job_.NB_OPERATIONS;
    }

    // A move or a code: its fields (scrambled when the code reads "000"), a lathe tool's
    // definition or a tool change they make; false when a number is too large.
    bool champs(const std::string& champ_code) {
        const Echelles& ech = options_.echelles;
        bool trop_grand = false;
        const bool brouille = champ_code == "000";
        // A code field that does not convert keeps the previous code.
        e_.code = brouille ? int16_t(0) : entier_de(suite::val(champ_code), e_.code);
        e_.x = nombre_champ(f_, brouille, e_.x, octets_, trop_grand);
        e_.y = nombre_champ(f_, brouille, e_.y, octets_, trop_grand);
        e_.z = nombre_champ(f_, brouille, e_.z, octets_, trop_grand);
        // The scales apply only to code-0 moves, and only when some scale differs from 1.
        if ((ech.x != 1 || ech.y != 1 || ech.z != 1) && e_.code == 0) {
            e_.x *= ech.x;
            e_.y *= ech.y;
            e_.z *= ech.z;
        }
        const bool changement = e_.code == 77 && !job_.MODE_TOUR;
        if (changement) job_.DRAPEAU_OUTILS = -1;
        OutilTour outil;
        // Codes 301 to 304 take X, Y and Z as a tool's definition, and the coordinates are then
        // zeroed.
        if (e_.code >= 301 && e_.code <= 304) outil = outil_de_tour();
        if (regles_.lire_a) {
            e_.a = nombre_champ(f_, brouille, e_.a, octets_, trop_grand);
            if (e_.code == 0) e_.a *= ech.aux;
            if (!job_.MOUVEMENT_XY_VU && (e_.x != 0 || e_.y != 0)) job_.MOUVEMENT_XY_VU = -1;
            // The first non-zero A seen before any XY move, when the first tool is of type 23, is
            // captured once into A_CAPTURE and removed from the move.
            if (job_.A_CAPTURE == 0 && e_.a != 0 && !job_.MOUVEMENT_XY_VU &&
                job_.TYPE_PREMIER_OUTIL == 23) {
                job_.A_CAPTURE = e_.a;
                e_.a = 0;
            }
        }
        std::string cf = f_.champ();
        octets_ += int64_t(cf.size()) + 1;
        e_.f = long_de(NUM(cf), e_.f);
        if (outil.defini) {
            // The row is asked for only once the feed is known, because the feed is stored in that
            // row.
            outil.ligne = nouvelle_ligne_outil(job_);
            if (outil.ligne > 0) {
                job_.OUTIL_TOUR_Y(outil.ligne) = outil.y;
                job_.OUTIL_TOUR_Z(outil.ligne) = outil.z;
                job_.OUTIL_TOUR_AVANCE(outil.ligne) = entier_de(e_.f, 0);
                job_.OUTIL_NUM(outil.ligne) = outil.numero;
                job_.OUTIL_LETTRE(outil.ligne) = " " + std::to_string(e_.code);
            }
            // A tool definition carries the tool's number in its feed field, and it does not move
            // X.
            e_.f = outil.numero;
            e_.x = 0;
        }
        if (e_.f > 37000) e_.f = 37000;
        // Feeds -1 to -9 pick a header feed: -4 gives v[4]. A code-0 move with any other feed
        // under 1 takes feed 3.
        if (e_.f >= -9 && e_.f <= -1)
            e_.f = v_[std::size_t(-e_.f)];
        else if (e_.f < 1 && e_.code == 0)
            e_.f = v_[3];
        std::string cn = f_.champ();
        // Counts 2 bytes past this field, for the separator and the line end.
        octets_ += int64_t(cn.size()) + 2;
        e_.n = long_de(NUM(cn), e_.n);
        if (outil.defini && outil.ligne > 0) {
            job_.OUTIL_TOUR_CYCLE(outil.ligne) = entier_de(e_.n, 0);
            // Cycles 1, 2, 7 and 8 set the half-angle to 2; any other cycle sets it to 1.
            job_.OUTIL_DEMI_ANGLE(outil.ligne) =
                (e_.n == 1 || e_.n == 2 || e_.n == 7 || e_.n == 8) ? 2.0f : 1.0f;
        }
        if (changement) {
            // The tool change fills the row at NB_OUTILS inside suite::step, so a number that
            // to_int16 rejects does not end the read.
            suite::step([&] {
                job_.OUTIL_TOUR_Y(job_.NB_OUTILS) = 0;
                job_.OUTIL_TOUR_Z(job_.NB_OUTILS) = 0;
                job_.OUTIL_TOUR_AVANCE(job_.NB_OUTILS) = 0;
                job_.OUTIL_NUM(job_.NB_OUTILS) = suite::to_int16(e_.n);
            });
        }
        // Under the laser rules, A is replaced by 0.001 for a code-0 record with `n` 1, and by
        // -0.001 for any other record.
        if (regles_.laser) e_.a = (e_.code == 0 && e_.n == 1) ? 0.001f : -0.001f;
        return !trop_grand;
    }

    // A lathe tool defined by a record 301 to 304: its number, its offsets (Z along the
    // turning direction the code gives), and the row of the tool table it will take.
    struct OutilTour {
        bool defini = false;
        int16_t numero = 0;
        float y = 0, z = 0;
        int16_t ligne = 0;
    };
    OutilTour outil_de_tour() {
        OutilTour o;
        o.defini = true;
        // The tool number is stored in X in thousandths: 0.012 gives tool 12.
        o.numero = entier_de(double(e_.x) * 1000, o.numero);
        o.y = e_.y;
        switch (e_.code) {
            // Codes 301 and 304 turn Z by SENS_TOUR, in opposite senses. Code 302 negates it and
            // scales it by SENS_TOUR_2, and code 303 keeps it as read.
            case 301: o.z = -e_.z * float(job_.SENS_TOUR); break;
            case 302: o.z = -e_.z * job_.SENS_TOUR_2; break;
            case 303: o.z = e_.z; break;
            default: o.z = e_.z * float(job_.SENS_TOUR); break;
        }
        e_.x = e_.y = e_.z = 0;
        return o;
    }

    // Whether the current record is stored: a cutter drops its approach and clearance codes;
    // elsewhere clearance codes become moves of the clearance height, pairs that undo each
    // other are dropped, a descent after a plunge folds into the pending record, and an
    // empty move is dropped.
    bool validite() {
        const float z_degagement = lu_.degagement.z;
        // A cutter drops a code 41, and drops whatever follows a pending code 40. Nothing is
        // rewritten.
        if (lu_.cutter) return !(e_.code == 41 || attente_.code == 40);
        if (job_.MODE_POLAIRE) return true;
        bool valide = true;
        // A 37 with feed 3 followed by a 37 with feed 5, or a 41 after a 40 at clearance height,
        // cancel each other. The pending record becomes an empty move, which is never stored, and
        // the current one is dropped.
        if ((e_.code == 37 && attente_.code == 37 && attente_.f == 3 && e_.f == 5) ||
            (e_.code == 41 && attente_.code == 40 && attente_.z == z_degagement)) {
            valide = false;
            attente_.code = 0;
            attente_.x = attente_.y = attente_.z = 0;
        } else if (e_.code == 40) {
            // A clearance code becomes a vertical move of the clearance height at feed 3, with `n`
            // set to -1.
            e_.x = e_.y = 0;
            e_.z = z_degagement;
            e_.f = v_[3];
            e_.n = -1;
        } else if (e_.code == 41) {
            e_.x = e_.y = 0;
            e_.z = -z_degagement;
            e_.f = v_[3];
            e_.n = -1;
        }
        if (valide && e_.code == 0 && e_.z > 0 && grv_ && options_.z_plus)
            e_.f = options_.vitesse_z_plus;
        // Under engraving option 3, two pure-Z steps fold into the pending one. For a pending Z of
        // -5 followed by a Z of -2, the pending record becomes a code-0 move of -7 at feed 6000
        // with `n` 1.
        if (valide && job_.OPTION_GRAVURE == 3 && !job_.MODE_CUT && !job_.MODE_TOUR &&
            ((e_.code == 0 && attente_.code == 41) || (e_.code == 40 && attente_.code == 0)) &&
            e_.x == 0 && e_.y == 0 && attente_.x == 0 && attente_.y == 0 && e_.z != 0 &&
            attente_.z != 0) {
            attente_.code = 0;
            attente_.f = 6000;
            attente_.z += e_.z;
            attente_.n = 1;
            valide = false;
        }
        if (e_.nul()) valide = false;
        return valide;
    }

    // The tool the current record's code names, and its row.
    void outils() {
        // The tool letter is cleared first, so CODE_OUTIL sets it from this record's code alone.
        job_.LETTRE_OUTIL.clear();
        CODE_OUTIL(job_, e_.code);
        // A code 55 sets the engraving option from its `n`; a value that does not fit keeps the
        // previous option.
        if (e_.code == 55) job_.OPTION_GRAVURE = entier_de(e_.n, job_.OPTION_GRAVURE);
        AJOUTER_OUTIL(job_, e_.code, e_.f, e_.n, job_.NB_MVT, false);
    }

    Travail& job_;
    FichierTexte& f_;
    const OptionsLecture& options_;
    RapportLecture& rapport_;
    Lecture& lu_;
    const detail::ReglesTitre& regles_;
    const Vitesses& v_;
    bool grv_ = false;
    Enreg e_;        // the current record; a failed read keeps the previous value
    Enreg attente_;  // the pending record, code -999 until the first record
    int64_t octets_ = 350;
};

}  // namespace

std::string LIRE_UPA_TEXTE(Travail& job, const std::string& chemin, int16_t lireHauteur,
                           const OptionsLecture& options, RapportLecture& rapport) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    // Starts as the path read. Once the name line has been read it holds the work file's path, and
    // that is what is returned.
    std::string ouvert = chemin;
    // Start.
    for (auto& c : job.OUTIL_TOUR_CYCLE.raw()) c = 0;
    job.NB_OPERATIONS = 0;

    detail::Seance seance(job, chemin, rapport);
    const int64_t longueur = seance.longueur();
    Lecture lu{job, options.degagement};
    lu.pos.compas = options.compas;
    bool depart_ok = suite::step([&] {
        vider_mouvements(job);
        // Reserves one move for each 8 bytes of the file: 8000 bytes gives 1001.
        reserver_mouvements(job, longueur / 8 + 1);
        job.MODE_ISO = 0;
        job.MVT_DEC_Z = 0;
        job.Z_MINI_PROGRAMME = 0;
    });
    if (!depart_ok) {
        seance.echec_depart();
        return ouvert;
    }

    FichierTexte f;
    if (EXISTE(chemin) && f.ouvrir(chemin)) {
        const detail::ReglesTitre regles = lire_titre(job, f, options);
        lu.cutter = regles.cutter;
        // The second opening rewinds the file, because pass 2 has to read the header from the
        // title onward, using the rules that pass 1 set.
        f.ouvrir(chemin);
        const Vitesses v =
            lire_entete(job, f, chemin, ouvert, lireHauteur != 0, options, lu, rapport);
        job.NB_MVT = 0;
        job.LETTRE_OUTIL.clear();
        job.REPERE_DESSIN = 0;
        rapport.redessiner();
        // The first move starts from the origin shift that the header left.
        lu.pos = {job.DEC_X, job.DEC_Y, 0, 0};
        Enregistrements(job, f, options, rapport, lu, regles, v).lire(seance, ouvert);
        // A list that filled up is reported here, after the read, with the path the window now
        // shows.
        if (!lu.continuer) seance.liste_pleine(ouvert);
    }
    seance.fin();
    return ouvert;
}

}  // namespace ombrix
