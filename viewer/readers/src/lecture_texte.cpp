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
    ligne = f.ligne();
    if (ligne.empty()) ligne = "USINAGE";
    ouvert = chemin_fichier_travail();
    job.NOM_PROGRAMME = chemin;
    const bool avec_extension = est_fichier_usinage(ligne);
    // A name that carries its extension already is not given a second one.
    if (REMPLACER(ligne, " ", "").find("xo,yo,zo") == std::string::npos)
        job.NOM_PROGRAMME = avec_extension ? ligne : ligne + ".UPA";
    if (suivante && avec_extension) ligne = f.ligne();
    rapport.legende("Parlo  - " + job.NOM_PROGRAMME);
}

void lire_entete_upa(Travail& job, FichierTexte& f, const std::string& chemin, std::string& ouvert,
                     Vitesses& v, bool lireHauteur, const OptionsLecture& options,
                     Degagement& degagement, RapportLecture& rapport) {
    const int16_t forcage_revol = options.forcage_revol;
    f.ligne();
    f.ligne();
    std::string cle = trim(f.ligne());
    if (cle.compare(0, 5, "REVOL") == 0) {
        job.MODE_REVOL = -1;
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
    if (forcage_revol == 1) job.MODE_REVOL = -1;
    if (forcage_revol == 2) job.MODE_REVOL = 0;
    if (forcage_revol > 0) {
        job.ETENDUE_Z = static_cast<float>(job.ETENDUE_Y / PI_VB);
        job.REVOL_B = job.ETENDUE_Z / 2;
        job.REVOL_A = job.ETENDUE_Y / 2;
    }
    job.VOLUME_ENTETE_1 = job.VOLUME_ENTETE_2 = 1;

    double ex = NUM(f.champ()), ey = NUM(f.champ()), ez = NUM(f.champ());
    job.ETENDUE_X = static_cast<float>(ex / 100 * options.echelles.x);
    job.ETENDUE_Y = static_cast<float>(ey / 100 * options.echelles.y);
    // A negative stock height would leave the 3D view empty: the last one stays.
    const float hauteur = static_cast<float>(ez / 100 * options.echelles.z);
    if (lireHauteur && hauteur >= 0) job.ETENDUE_Z = hauteur;
    degagement = rapport.degagement(job);
    f.ligne();
    job.DEC_OP_X = 0;
    std::string nom;
    lire_nom_programme(job, f, chemin, ouvert, nom, false, rapport);
    job.DEC_OP_Y = static_cast<float>(NUM(f.ligne()) * options.echelles.y);
    for (int i = 0; i < 4; ++i) f.champ();
    double opt = NUM(f.ligne());
    job.OPTION_GRAVURE = entier_de(opt <= 10 ? opt : std::trunc(opt / 100), job.OPTION_GRAVURE);
    job.COTE_ENTETE_1 = static_cast<float>(NUM(f.ligne()));
    rapport.sans_compas();
    job.COTE_ENTETE_2 = static_cast<float>(NUM(f.ligne()));
    job.BR_ON = suite::vb_bool(f.champ() == "BR-ON");
    v[1] = long_de(NUM(f.champ()), v[1]);
    f.champ();
    f.ligne();
    v[2] = 37000;
    f.champ();
    f.champ();
    v[3] = 37000;
    f.champ();
    std::string v4 = f.champ();
    job.VITESSE_ENTETE_4 = static_cast<float>(suite::val(v4) / 100);
    v[4] = long_de(NUM(v4), v[4]);
    for (int k = 5; k <= 9; ++k) {
        f.champ();
        v[std::size_t(k)] = long_de(NUM(f.champ()), v[std::size_t(k)]);
    }
    for (int i = 0; i < 3; ++i) f.ligne();
    f.champ();
    f.champ();
    suite::step([&] { CALCUL_DECALAGE_ORIGINE(job, options.rotation); });
}

void lire_bloc_entete(Travail& job, FichierTexte& f, const std::string& chemin, std::string& ouvert,
                      RapportLecture& rapport) {
    std::string ligne;
    lire_nom_programme(job, f, chemin, ouvert, ligne, true, rapport);
    job.ETENDUE_X = static_cast<float>(NUM(ligne));
    job.ETENDUE_Y = static_cast<float>(NUM(f.ligne()));
    for (int i = 0; i < 15 + 6; ++i) f.ligne();
    job.SENS_TOUR = long_de(-NUM(f.ligne()), job.SENS_TOUR);
    rapport.sens_y(job.SENS_TOUR != 0 ? job.SENS_TOUR : 1);
    job.SENS_TOUR_2 = static_cast<float>(-NUM(f.ligne()));
    job.DEC_X = job.DEC_Y = job.DEC_X_LU = job.DEC_Y_LU = 0;
}

struct Enreg {
    int16_t code = -999;
    float x = 0, y = 0, z = 0, a = 0;
    int32_t f = 0, n = 0;
    bool nul() const { return code == 0 && x == 0 && y == 0 && z == 0 && a == 0; }
};

Mouvement mouvement(const Enreg& e) {
    return {.type = e.code, .dX = e.x, .dY = e.y, .dZ = e.z, .dA = e.a, .attrA = e.f, .attrB = e.n};
}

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
        if (e.code == 40) profondeur += degagement.z;
        if (e.code == 41) profondeur -= degagement.z;
        if (e.code == 0) {
            if (job.MODE_TOUR) {
                e.x = -e.x;
                e.y = -e.y;
            }
            profondeur += e.z;
            if (profondeur < job.Z_MINI_PROGRAMME && std::fabs(profondeur) < job.ETENDUE_Z)
                job.Z_MINI_PROGRAMME = profondeur;
        }
        if (e.f > 37000) e.f = 37000;
        if (!cutter && !job.MODE_REVOL) {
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
    std::string c = f.champ();
    octets += int64_t(c.size()) + 1;
    double v = 0;
    if (!brouille) {
        v = NUM(c) / 10000;
    } else {
        try {
            v = DECODER_NOMBRE_UPA(c) / 10000.0;
        } catch (const std::exception&) {
            return ancien;
        }
    }
    const float r = static_cast<float>(v);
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
    for (int tour = 0; tour < 4; ++tour) {
        for (const char* cle : cles) {
            if (titre.compare(0, std::string_view(cle).size(), cle) != 0) continue;
            std::string texte = titre;
            std::size_t p = titre.find(':');
            if (p != std::string::npos) {
                texte = titre.substr(0, p);
                titre = trim(titre.substr(p + 1));
            }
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
    const Degagement degagement = rapport.degagement(job);
    suite::step([&] { rapport.appliquer_brut(job); });
    return degagement;
}

std::string LIRE_UPA_TEXTE(Travail& job, const std::string& chemin, int16_t lireHauteur,
                           const OptionsLecture& options, RapportLecture& rapport) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    std::string ouvert = chemin;
    // Start.
    for (auto& c : job.OUTIL_TOUR_CYCLE.raw()) c = 0;
    const Echelles& ech = options.echelles;
    const bool echelle = ech.x != 1 || ech.y != 1 || ech.z != 1;
    job.NB_OPERATIONS = 0;

    detail::Seance seance(job, chemin, rapport);
    const int64_t longueur = seance.longueur();
    Lecture lu{job, options.degagement};
    lu.pos.compas = options.compas;
    bool depart_ok = suite::step([&] {
        vider_mouvements(job);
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
        // Pass 1: the title and the programmed origin shift.
        job.LIGNE_TITRE = trim(f.ligne());
        job.MODE_TOUR = suite::vb_bool(detail::titre_tour(job.LIGNE_TITRE));
        for (int i = 0; i < 30; ++i) f.ligne();
        f.champ();
        job.DEC_X = static_cast<float>(NUM(f.champ()) / 1000);
        job.DEC_Y = static_cast<float>(NUM(f.champ()) / 1000);
        job.DEC_X_LU = job.DEC_X;
        job.DEC_Y_LU = job.DEC_Y;
        detail::ReglesTitre regles = detail::appliquer_titre(job, job.LIGNE_TITRE, options.laser);
        lu.cutter = regles.cutter;

        // Pass 2.
        f.ouvrir(chemin);
        job.LIGNE_TITRE = trim(f.ligne());
        if (job.MODE_TOUR || job.MODE_CUT3D) {
            lu.degagement.z = 0;
            rapport.sans_degagement();
        }
        Vitesses v{};
        if (job.MODE_TOUR) {
            lire_bloc_entete(job, f, chemin, ouvert, rapport);
            v[3] = 37000;
        } else {
            lire_entete_upa(job, f, chemin, ouvert, v, lireHauteur != 0, options, lu.degagement,
                            rapport);
            lu.pos.compas = false;  // the header turned the compass off (sans_compas)
        }
        job.NB_MVT = 0;
        job.LETTRE_OUTIL.clear();
        job.REPERE_DESSIN = 0;
        Enreg attente;  // the pending record, code -999 until the first record
        int64_t octets = 350;
        rapport.redessiner();
        lu.pos = {job.DEC_X, job.DEC_Y, 0, 0};
        const std::string t1312 = TXT(1312);
        const bool grv = job.LIGNE_TITRE == "[GRV]" || (!t1312.empty() && job.LIGNE_TITRE == t1312);
        const bool z_plus = options.z_plus;
        const float& z_degagement = lu.degagement.z;

        Enreg e;  // the current record; a failed read keeps the previous value
        bool arret = false, trop_grand = false;
        while (!f.eof() && lu.continuer) {
            if (seance.progression(octets)) {
                arret = true;
                break;
            }
            const std::size_t debut_enreg = f.position();
            std::string champ_code = f.champ();
            octets += int64_t(champ_code.size()) + 1;
            if (champ_code == "MSG" || champ_code == "LO" || champ_code == "RL") {
                f.ligne();
                continue;
            }
            if (champ_code == "SC" || champ_code == "CU") {
                for (int i = 0; i < 7; ++i) f.ligne();
                continue;
            }
            if (champ_code == "CI") {
                f.sauter_lignes(202 + 1, [](suite::LineReader& r) { SAUTER_BLOCS_UPA(r); });
                continue;
            }
            if (champ_code == "DB") {
                f.sauter_lignes(5, [](suite::LineReader& r) { SAUTER_5_LIGNES(r); });
                continue;
            }
            bool def_tour = false, changement = false;
            int16_t t = 0;
            float tour_y = 0, tour_z = 0;
            int16_t ligne_tour = 0;
            if (champ_code == "88") {
                e.code = 88;
                e.x = e.y = e.z = e.a = 0;
                e.n = 0;
                std::string titre = f.champ();
                octets += int64_t(titre.size()) + 1;
                titre = REMPLACER(REMPLACER(titre, " ", ""), ":", " : ");
                lu.degagement = LIRE_CLES_ENTETE(job, titre, options, rapport);
                ++job.NB_OPERATIONS;
                e.f = job.NB_OPERATIONS;
            } else {
                const bool brouille = champ_code == "000";
                e.code = brouille ? int16_t(0) : entier_de(suite::val(champ_code), e.code);
                e.x = nombre_champ(f, brouille, e.x, octets, trop_grand);
                e.y = nombre_champ(f, brouille, e.y, octets, trop_grand);
                e.z = nombre_champ(f, brouille, e.z, octets, trop_grand);
                if (echelle && e.code == 0) {
                    e.x *= ech.x;
                    e.y *= ech.y;
                    e.z *= ech.z;
                }
                if (e.code == 77 && !job.MODE_TOUR) {
                    changement = true;
                    job.DRAPEAU_OUTILS = -1;
                }
                if (e.code >= 301 && e.code <= 304) {
                    def_tour = true;
                    t = entier_de(double(e.x) * 1000, t);
                    tour_y = e.y;
                    switch (e.code) {
                        case 301: tour_z = -e.z * float(job.SENS_TOUR); break;
                        case 302: tour_z = -e.z * job.SENS_TOUR_2; break;
                        case 303: tour_z = e.z; break;
                        default: tour_z = e.z * float(job.SENS_TOUR); break;
                    }
                    e.x = e.y = e.z = 0;
                }
                if (regles.lire_a) {
                    e.a = nombre_champ(f, brouille, e.a, octets, trop_grand);
                    if (e.code == 0) e.a *= ech.aux;
                    if (!job.MOUVEMENT_XY_VU && (e.x != 0 || e.y != 0)) job.MOUVEMENT_XY_VU = -1;
                    if (job.A_CAPTURE == 0 && e.a != 0 && !job.MOUVEMENT_XY_VU &&
                        job.TYPE_PREMIER_OUTIL == 23) {
                        job.A_CAPTURE = e.a;
                        e.a = 0;
                    }
                }
                std::string cf = f.champ();
                octets += int64_t(cf.size()) + 1;
                e.f = long_de(NUM(cf), e.f);
                if (def_tour) {
                    ligne_tour = nouvelle_ligne_outil(job);
                    if (ligne_tour > 0) {
                        job.OUTIL_TOUR_Y(ligne_tour) = tour_y;
                        job.OUTIL_TOUR_Z(ligne_tour) = tour_z;
                        job.OUTIL_TOUR_AVANCE(ligne_tour) = entier_de(e.f, 0);
                        job.OUTIL_NUM(ligne_tour) = t;
                        job.OUTIL_LETTRE(ligne_tour) = " " + std::to_string(e.code);
                    }
                    e.f = t;
                    e.x = 0;
                }
                if (e.f > 37000) e.f = 37000;
                if (e.f >= -9 && e.f <= -1)
                    e.f = v[std::size_t(-e.f)];
                else if (e.f < 1 && e.code == 0)
                    e.f = v[3];
                std::string cn = f.champ();
                octets += int64_t(cn.size()) + 2;
                e.n = long_de(NUM(cn), e.n);
                if (def_tour && ligne_tour > 0) {
                    job.OUTIL_TOUR_CYCLE(ligne_tour) = entier_de(e.n, 0);
                    job.OUTIL_DEMI_ANGLE(ligne_tour) =
                        (e.n == 1 || e.n == 2 || e.n == 7 || e.n == 8) ? 2.0f : 1.0f;
                }
                if (changement) {
                    suite::step([&] {
                        job.OUTIL_TOUR_Y(job.NB_OUTILS) = 0;
                        job.OUTIL_TOUR_Z(job.NB_OUTILS) = 0;
                        job.OUTIL_TOUR_AVANCE(job.NB_OUTILS) = 0;
                        job.OUTIL_NUM(job.NB_OUTILS) = suite::to_int16(e.n);
                    });
                }
                if (regles.laser) e.a = (e.code == 0 && e.n == 1) ? 0.001f : -0.001f;
                if (trop_grand) {
                    // Nothing of that record is stored; the file is taken as ending before it.
                    seance.lecture_partielle(
                        ouvert,
                        "nombre trop grand ligne " + std::to_string(f.numero_ligne(debut_enreg)));
                    break;
                }
            }

            // Validity.
            bool valide = true;
            if (lu.cutter) {
                if (e.code == 41 || attente.code == 40) valide = false;
            } else if (!job.MODE_POLAIRE) {
                if ((e.code == 37 && attente.code == 37 && attente.f == 3 && e.f == 5) ||
                    (e.code == 41 && attente.code == 40 && attente.z == z_degagement)) {
                    valide = false;
                    attente.code = 0;
                    attente.x = attente.y = attente.z = 0;
                } else if (e.code == 40) {
                    e.x = e.y = 0;
                    e.z = z_degagement;
                    e.f = v[3];
                    e.n = -1;
                } else if (e.code == 41) {
                    e.x = e.y = 0;
                    e.z = -z_degagement;
                    e.f = v[3];
                    e.n = -1;
                }
                if (valide && e.code == 0 && e.z > 0 && grv && z_plus) e.f = options.vitesse_z_plus;
                if (valide && job.OPTION_GRAVURE == 3 && !job.MODE_CUT && !job.MODE_TOUR &&
                    ((e.code == 0 && attente.code == 41) || (e.code == 40 && attente.code == 0)) &&
                    e.x == 0 && e.y == 0 && attente.x == 0 && attente.y == 0 && e.z != 0 &&
                    attente.z != 0) {
                    attente.code = 0;
                    attente.f = 6000;
                    attente.z += e.z;
                    attente.n = 1;
                    valide = false;
                }
                if (e.nul()) valide = false;
            }

            // Tools.
            job.LETTRE_OUTIL.clear();
            CODE_OUTIL(job, e.code);
            if (e.code == 55) job.OPTION_GRAVURE = entier_de(e.n, job.OPTION_GRAVURE);
            AJOUTER_OUTIL(job, e.code, e.f, e.n, job.NB_MVT, false);

            if (valide && attente.code != -999 && !attente.nul()) lu.stocker(attente);
            if (valide || attente.code == -999) {
                attente = e;
                if (attente.code == -999) attente.code = 0;
            }
        }
        if (!arret) {
            lu.stocker(attente);
            lu.stocker(Enreg{0});
        }
        if (!lu.continuer) seance.liste_pleine(ouvert);
    }
    seance.fin();
    return ouvert;
}

}  // namespace ombrix
