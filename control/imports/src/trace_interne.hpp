#pragma once
// What the tracing's pieces share: potrace's bitmap and the measure of potrace's work on it
// before it runs (trace_travail.cpp), and potrace run in a child process (trace_fond.cpp).
// trace.cpp reads a picture into the bitmap and keeps the points of the paths traced;
// fibre_neutre.cpp traces centre lines.
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

extern "C" {
#include <potracelib.h>
}

namespace trace {

inline constexpr const char* kMemoireInsuffisante =
    "Mémoire insuffisante, essayez avec une image plus petite";

constexpr int kBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);

// A bitmap in potrace's layout: rows of words from the bottom row up, the leftmost pixel
// of a word in its most significant bit, the bits past the last column clear.
struct Carte {
    int w = 0, h = 0, dy = 0;
    std::vector<potrace_word> mots;

    bool allouer(int largeur, int hauteur) {
        w = largeur;
        h = hauteur;
        dy = (w + kBits - 1) / kBits;
        try {
            mots.assign(static_cast<size_t>(dy) * static_cast<size_t>(h), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    potrace_word* ligne(int y) { return mots.data() + static_cast<size_t>(y) * dy; }
    const potrace_word* ligne(int y) const { return mots.data() + static_cast<size_t>(y) * dy; }
    potrace_bitmap_t bitmap() { return {w, h, dy, mots.data()}; }
};

// A part of the picture that holds whole outlines: blank rows or the picture's border
// above and below it, blank columns or the border on its sides. potrace finds in it the
// very paths it would find in the whole picture, only placed at (x0, y0).
struct Morceau {
    int x0 = 0, y0 = 0;
    Carte carte;
};

// What potrace's work on a picture's outlines comes to, measured before it runs.
struct Travail {
    int64_t chemins = 0;       // paths it keeps
    int64_t points = 0;        // their points: one per pixel edge
    int64_t coins = 0;         // corners met along the straight stretches (see mesurer)
    int64_t comparaisons = 0;  // paths compared with each other while nesting them

    // Work in units of about a nanosecond of potrace on one core, from its own times on
    // halftones, dithers, stripes and checkerboards: a path costs the dozen arrays it
    // allocates, a point what its sums and curve fitting cost, a corner and a comparison
    // a few memory reads.
    static constexpr int64_t kChemin = 20'000, kPoint = 650, kCoin = 5, kComparaison = 15;
    int64_t cout() const {
        return chemins * kChemin + points * kPoint + coins * kCoin + comparaisons * kComparaison;
    }
    Travail& operator+=(const Travail& t) {
        chemins += t.chemins;
        points += t.points;
        coins += t.coins;
        comparaisons += t.comparaisons;
        return *this;
    }
};

// The outline edges of each row (along it and with the row below) and which rows are blank;
// and two counts of pixels (outside the picture is white). Thin pixels have at most one
// neighbour of their own colour beside, above or below them: every pixel of a crumb potrace
// leaves out (an outline around one or two pixels) is one, and a crumb has at most 4 edges
// per pixel. Lone pixels have none among their eight neighbours: each is a crumb of its own
// 4 edges.
struct Bords {
    std::vector<int64_t> parLigne;
    std::vector<char> vide;
    int64_t total = 0;
    int64_t minces = 0, seuls = 0;
};

// The work potrace will do on the outlines of a bitmap, counted up to a little past `limite`;
// the bitmap is used up as potrace uses its own (blank once the count is complete).
Travail mesurer(Carte& carte, int64_t limite);
Bords compter_bords(const Carte& carte);
// Work potrace is sure to do on a picture's outlines.
int64_t travail_minimal(const Bords& b);
// Whether potrace's work on a w x h picture's outlines may exceed `limite`, from bounds that
// need no tracing.
bool travail_peut_depasser(const Bords& b, int w, int h, int64_t limite);
// The picture cut into pieces of about `budget` outline edges along blank rows and columns
// (the whole picture, moved, when it fits in one).
std::vector<Morceau> decouper(Carte& tout, const Bords& bords, int64_t budget);

// potrace's parameters for the outlines (null when it cannot give them).
potrace_param_t* parametres();

enum class Issue { Trace, Echec, Annule };

// One path as the child sent it, read in place.
struct CheminRecu {
    int32_t signe = '+';
    int32_t n = 0;
    const char* tags = nullptr;    // n 32-bit tags
    const char* points = nullptr;  // 3 n points, x and y as doubles
    int32_t tag(int i) const {
        int32_t t;
        std::memcpy(&t, tags + 4 * static_cast<size_t>(i), sizeof t);
        return t;
    }
    potrace_dpoint_t point(int64_t k) const {
        double xy[2];
        std::memcpy(xy, points + 16 * static_cast<size_t>(k), sizeof xy);
        return {xy[0], xy[1]};
    }
};

// potrace on each piece in turn, in a child process while a small window shows its progress,
// each path handed to `chemin` as it arrives.
Issue tracer_en_fond(potrace_param_t* parametres, std::vector<Morceau>& morceaux,
                     const std::function<void(const CheminRecu&)>& chemin);

}  // namespace trace
