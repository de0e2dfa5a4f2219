// Small text-scanning helpers of the readers. Every scan stays inside [debut, fin).
#pragma once
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "vignette.hpp"

namespace vakor {

// A file opened for a reader: freed on every way out; `suivre` is called as the reading
// moves on, which reads what lies ahead and charges the bytes passed to the budget, at
// `coutOctet` each (a second reading of the same bytes charges them again).
class Fichier {
public:
    Fichier(const std::string& chemin, BudgetExtraction& budget,
            int64_t coutOctet = Couts::OctetTexte)
        : f(LoadFile(chemin)), budget_(budget), coutOctet_(coutOctet) {
        if (f) prochain_ = charge_ = f->Donnees;
    }
    ~Fichier() { FreeFile(f); }
    Fichier(const Fichier&) = delete;
    Fichier& operator=(const Fichier&) = delete;
    const char* debut() const { return f->Donnees; }
    const char* fin() const { return f->Donnees + f->Taille; }
    int64_t taille() const { return f->Taille; }
    // False when another program shortened the file while it was read.
    bool intact() const { return fichier_intact(f); }

    // The reading has come to `p`: false once the budget is spent (and from then on). The
    // clock is read every 64 KB of the file and every 4096 calls; the pages left well behind
    // are given back.
    bool suivre(const char* p) {
        if (p < prochain_ && p >= f->Libere && (++appels_ & 4095) != 0) return !epuise_;
        return avancer(p);
    }

    // The reading starts again from the first byte: what it had kept is given back first.
    void reprendre() {
        liberer_avant(f, fin());
        f->Libere = f->Donnees;
        prochain_ = charge_ = f->Donnees;
        preparer(f, f->Donnees, kLectureAvance);
    }

    // A reader about to look at [p, p + n) away from where it reads in order.
    void lire_a(const char* p, int64_t n) {
        revenir(p);
        preparer(f, p, n);
    }

    // The budget was found spent.
    bool epuise() const { return epuise_; }
    // What each byte passed from now on costs (a form known once the first bytes are read).
    void tarif(int64_t coutOctet) { coutOctet_ = coutOctet; }

    // Gives back the pages well behind `p`, with no look at the clock.
    void laisser(const char* p) {
        if (p - f->Libere >= (int64_t(16) << 20)) liberer_avant(f, p - (1 << 20));
    }

    // A text kind: a zero byte among the first bytes means the file is no text (and its text,
    // which ends at that byte, is empty or cut).
    bool texte() const {
        return std::memchr(f->Donnees, '\0',
                           static_cast<size_t>(std::min<int64_t>(f->Taille, 4096))) == nullptr;
    }

    FichierCharge* f;

private:
    bool avancer(const char* p) {
        prochain_ = p + 65536;
        if (p > charge_) {
            budget_.depenser((p - charge_) * coutOctet_);
            charge_ = p;
        }
        if (epuise_ || budget_.epuise()) return !(epuise_ = true);
        laisser(p);
        revenir(p);
        preparer(f, p, kLectureAvance);
        return true;
    }
    // A reader gone back before what was given back: read again from there.
    void revenir(const char* p) {
        if (p < f->Libere)
            f->Libere = f->Donnees + (p - f->Donnees) / kTrancheFichier * kTrancheFichier;
    }
    BudgetExtraction& budget_;
    int64_t coutOctet_;
    const char* prochain_ = nullptr;
    const char* charge_ = nullptr;  // the bytes before it are charged
    uint32_t appels_ = 0;
    bool epuise_ = false;
};

// The file at `chemin` opened and read by `lire(f)` into `points`: false, with no point, when
// it cannot be opened, the reading fails, or another program shortened the file meanwhile.
template <class Lire>
bool lire_fichier(CCheminVignette& points, const std::string& chemin, BudgetExtraction& budget,
                  Lire lire, int64_t coutOctet = Couts::OctetTexte) {
    points.Vider();
    Fichier f(chemin, budget, coutOctet);
    if (f.f && lire(f) && f.intact()) return true;
    points.Vider();
    return false;
}

// Walks the lines of a text forward: line 1 starts the text, line k follows the
// (k - 1)-th line feed.
class Lignes {
public:
    Lignes(Fichier& f, const char* debut, const char* fin) : f_(f), fin_(fin), courant_(debut) {}
    Lignes(Fichier& f) : Lignes(f, f.debut(), f.fin()) {}
    // Start of line k (k never decreasing between calls), or null past the last line or
    // once the budget is spent (`epuise()` tells which).
    const char* aller(int64_t k) {
        while (courant_ && numero_ < k) {
            courant_ = apres_fin_de_ligne(courant_);
            ++numero_;
        }
        return numero_ == k ? courant_ : nullptr;
    }
    bool epuise() const { return epuise_; }

private:
    // The line feed is looked for a slice at a time, so that a text without one is given
    // back as it is crossed and the clock is read on the way.
    const char* apres_fin_de_ligne(const char* p) {
        constexpr size_t kTranche = 1 << 20;
        while (p < fin_) {
            if (!f_.suivre(p)) {
                epuise_ = true;
                return nullptr;
            }
            const size_t n = std::min(kTranche, static_cast<size_t>(fin_ - p));
            if (const void* lf = std::memchr(p, '\n', n)) return static_cast<const char*>(lf) + 1;
            p += n;
        }
        return nullptr;
    }
    Fichier& f_;
    const char* fin_;
    const char* courant_;
    int64_t numero_ = 1;
    bool epuise_ = false;
};

// Looks for `c` from `p` to `fin` a slice at a time, as Lignes does; null when absent or
// when the budget is spent.
inline const char* chercher(Fichier& f, const char* p, const char* fin, char c) {
    constexpr size_t kTranche = 1 << 20;
    while (p < fin) {
        if (!f.suivre(p)) return nullptr;
        const size_t n = std::min(kTranche, static_cast<size_t>(fin - p));
        if (const void* q = std::memchr(p, c, n)) return static_cast<const char*>(q);
        p += n;
    }
    return nullptr;
}

// A decimal integer (blanks and tabs skipped, optional sign); saturates instead of
// overflowing. `fin` receives the end of the token. A token runs at most kLongueurJeton
// characters.
inline int64_t parse_entier(const char* p, const char** fin = nullptr) {
    const char* const limite = p + kLongueurJeton;
    while ((*p == ' ' || *p == '\t') && p < limite) ++p;
    bool negatif = false;
    if (*p == '-' || *p == '+') negatif = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9' && p < limite; ++p)
        if (v < INT64_C(100000000000000000)) v = v * 10 + (*p - '0');
    if (fin) *fin = p;
    return negatif ? -v : v;
}

inline bool CommencePar(const char* p, const char* fin, const char* mot) {
    const size_t n = std::strlen(mot);
    return static_cast<size_t>(fin - p) >= n && std::memcmp(p, mot, n) == 0;
}

}  // namespace vakor

namespace vakor {

// A number as the C library reads one, whatever the process's locale: white space
// skipped, an optional sign, decimal or exponent form. False when no number starts there.
// Blanks and number run at most kLongueurJeton characters each.
inline bool lire_reel_c(const char*& p, const char* fin, float& v) {
    const char* limite = fin - p > kLongueurJeton ? p + kLongueurJeton : fin;
    while (p < limite && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    limite = fin - p > kLongueurJeton ? p + kLongueurJeton : fin;
    const char* q = p;
    if (q < limite && *q == '+') ++q;
    const auto r = std::from_chars(q, limite, v);
    if (r.ec == std::errc::invalid_argument) return false;
    p = r.ptr;  // a value out of range still ends where its text ends
    return true;
}

}  // namespace vakor
