// PROVISIONAL stand-ins for core services not published yet (see the header).
#include "ombrix/noyau_provisoire.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void REDIM_MVT() {
    for (auto* a : {&MVT_X, &MVT_Y, &MVT_Z, &MVT_A, &MVT_C}) a->redim_preserve(NB_MVT_MAX);
    for (auto* a : {&MVT_TYPE, &MVT_ATTR_A, &MVT_ATTR_B, &MVT_ATTR_C}) a->redim_preserve(NB_MVT_MAX);
}

void MAJ_LIMITES_MVT(int32_t&, float&, float&, float&, float&, float&, float&, float&, float&) {}

// Runs only with tools in use or in lathe mode; otherwise OUTIL_INDEX keeps its previous value. It
// takes the first slot in 1..NB_OUTILS whose number equals OUTIL_COURANT, or 0 when none matches.
void CHERCHER_OUTIL() {
    if (!DRAPEAU_OUTILS && !MODE_TOUR) return;
    OUTIL_INDEX = 0;
    for (int i = 1; i <= NB_OUTILS; ++i)
        if (OUTIL_NUM.contains(i) && OUTIL_NUM(i) == OUTIL_COURANT) {
            OUTIL_INDEX = static_cast<int16_t>(i);
            return;
        }
}

// Leading spaces are dropped, so an all-space field throws as too short. The rest needs a key
// digit at 0 (a non-digit counts as 0), nine digits at 2..10 and the sign at 11, where '-' means
// negative; character 1 is never read.
double DECODER_NOMBRE_UPA(const std::string& champ) {
    constexpr int64_t kMultiplicateur = 7919, kMasque = 0x2A5F3C1, kConstante = 104729;
    std::string c = champ;
    std::size_t d = c.find_first_not_of(' ');
    c = d == std::string::npos ? std::string() : c.substr(d);
    if (c.size() < 12) throw std::runtime_error("scrambled field too short");
    int64_t k = (c[0] >= '0' && c[0] <= '9') ? c[0] - '0' : 0;
    int64_t m = 0;
    for (std::size_t i = 2; i < 11; ++i) {
        if (c[i] < '0' || c[i] > '9') throw std::runtime_error("scrambled field is not a number");
        m = m * 10 + (c[i] - '0');
    }
    // Going through uint32_t makes the subtraction and the XOR wrap as 32-bit two's-complement
    // values before the constant is taken off in 64 bits.
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(m - k * kMultiplicateur));
    v = static_cast<int32_t>(static_cast<uint32_t>(v) ^ static_cast<uint32_t>(kMasque));
    int64_t r = int64_t(v) - kConstante;
    return c[11] == '-' ? -double(r) : double(r);
}

// Reads a count line capped at 100, one more line, then twice the count: "3" consumes 1 + 1 + 6 =
// 8 lines. Any early end of file throws.
void SAUTER_BLOCS_UPA(const LectureLigne& lire) {
    std::string l;
    if (!lire(l)) throw std::runtime_error("end of file");
    double n = suite::val(l);
    if (n > 100) n = 100;
    if (!lire(l)) throw std::runtime_error("end of file");
    int32_t k = suite::to_int32(n) * 2;
    for (int32_t i = 0; i < k; ++i)
        if (!lire(l)) throw std::runtime_error("end of file");
}

void SAUTER_5_LIGNES(const LectureLigne& lire) {
    std::string l;
    for (int i = 0; i < 5; ++i)
        if (!lire(l)) throw std::runtime_error("end of file");
}

// With rotation the extents are swapped first, so DEC_X uses the new ETENDUE_X. Extents 100 × 40
// with header offsets 10, 5 give DEC_X = 40 − 5 = 35 and DEC_Y = 10.
void CALCUL_DECALAGE_ORIGINE() {
    if (ROTATION_USINAGE != 0) {
        std::swap(ETENDUE_X, ETENDUE_Y);
        DEC_Y = DEC_X_ENTETE;
        DEC_X = ETENDUE_X - DEC_Y_ENTETE;
    } else {
        DEC_X = DEC_X_ENTETE;
        DEC_Y = DEC_Y_ENTETE;
    }
}

void CALCUL_Z_DEGAGEMENT() {}
void CALCUL_Z_PIECE() {}

void REGLER_TIMER(bool actif) {
    if (!DEMARRAGE) suite::host().set_timer_enabled(actif);
}

void PASSER_EVENEMENTS() {
    if (DRAPEAU_SOURIS == 0 || INDIC_INACTIF) suite::host().pump_events();
}

// dernier is kept across calls and RAZ_JAUGE does not clear it, so a repeated count sends nothing.
// The value is clamped to 1..1000, so even a tiny count moves the bar.
void JAUGE_PROGRES(int32_t compte, int32_t total) {
    static int32_t dernier = 0;
    if (compte == dernier) return;
    double p = compte * static_cast<double>(DIVISER(1000, total));
    p = std::clamp(p, 1.0, 1000.0);
    suite::host().progress(static_cast<int>(p), 1000);
    dernier = compte;
}

void RAZ_JAUGE() { suite::host().progress(0, 1000); }
void RAZ_ATTENTE() {}
void LIRE_INI_UNITE() { REGLER_UNITE_VITESSE(); }
void ENREGISTRER_SI_PERMIS() {}
void ECRIRE_REGLAGES(const std::string&) {}

}  // namespace ombrix
