// Build-time tool: writes the stroke-font glyph files SYSTEM/polices/ISO.nnn from a Hershey
// face in the .jhf form (a simplex roman), one file per printable Windows-1252 code.
//
// A glyph file: line 1 names the character, line 2 holds the number of segments, then one
// segment "x1,y1,x2,y2" a line. Capitals fill the 500-unit body, the baseline is y = 0, y
// grows upwards and x starts at 0 at the glyph's leftmost stroke. Accented letters, which
// the face lacks, are the base letter with its accent drawn above (or, for the cedilla,
// below) it.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Hershey units: y grows downwards, the baseline is at 9 and capitals rise to -12.
constexpr double kBaseline = 9, kCapTop = -12, kXTop = -5;
constexpr double kUnits = 500 / (kBaseline - kCapTop);

struct Point {
    double x, y;
};
using Stroke = std::vector<Point>;  // a polyline
using Glyph = std::vector<Stroke>;

// Reads the glyphs of a .jhf face in file order (the first is the blank, code 32).
std::optional<std::vector<Glyph>> read_jhf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 8) continue;
        int count = 0;
        std::string head = line.substr(5, 3);
        head.erase(0, head.find_first_not_of(' '));
        if (std::from_chars(head.data(), head.data() + head.size(), count).ec != std::errc() ||
            count < 1)
            return std::nullopt;
        std::string pairs = line.substr(8);
        // A long glyph may go on over the next lines.
        std::string more;
        while (int(pairs.size()) < 2 * count && std::getline(in, more)) {
            if (!more.empty() && more.back() == '\r') more.pop_back();
            pairs += more;
        }
        if (int(pairs.size()) < 2 * count) return std::nullopt;
        Glyph g;
        Stroke s;
        for (int k = 1; k < count; ++k) {  // pair 0 holds the side bearings
            char cx = pairs[std::size_t(2 * k)], cy = pairs[std::size_t(2 * k + 1)];
            if (cx == ' ' && cy == 'R') {  // pen up
                if (s.size() > 1) g.push_back(s);
                s.clear();
                continue;
            }
            s.push_back({double(cx - 'R'), double(cy - 'R')});
        }
        if (s.size() > 1) g.push_back(s);
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

double min_x(const Glyph& g) {
    double m = 1e9;
    for (const Stroke& s : g)
        for (Point p : s) m = std::min(m, p.x);
    return m;
}
double max_x(const Glyph& g) {
    double m = -1e9;
    for (const Stroke& s : g)
        for (Point p : s) m = std::max(m, p.x);
    return m;
}

enum class Accent { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla, Caron };

// The accent's strokes centred on cx; `top` is the highest point of the letter it sits on.
Glyph accent(Accent a, double cx, double top) {
    const double t = top - 5;  // the accent's own top, 2 units clear of the letter
    switch (a) {
        case Accent::Grave: return {{{cx - 2, t}, {cx + 1, t + 3}}};
        case Accent::Acute: return {{{cx + 2, t}, {cx - 1, t + 3}}};
        case Accent::Circumflex: return {{{cx - 3, t + 3}, {cx, t}, {cx + 3, t + 3}}};
        case Accent::Caron: return {{{cx - 3, t}, {cx, t + 3}, {cx + 3, t}}};
        case Accent::Tilde:
            return {{{cx - 4, t + 3}, {cx - 2, t + 1}, {cx + 2, t + 3}, {cx + 4, t + 1}}};
        case Accent::Diaeresis:
            return {{{cx - 3, t + 1}, {cx - 3, t + 2.5}}, {{cx + 3, t + 1}, {cx + 3, t + 2.5}}};
        case Accent::Ring:
            return {{{cx, t}, {cx + 1.5, t + 1.5}, {cx, t + 3}, {cx - 1.5, t + 1.5}, {cx, t}}};
        case Accent::Cedilla:
            return {{{cx, kBaseline},
                     {cx, kBaseline + 2},
                     {cx + 2, kBaseline + 3},
                     {cx, kBaseline + 4.5},
                     {cx - 2, kBaseline + 4}}};
    }
    return {};
}

struct Composed {
    unsigned code;
    char base;
    Accent accent;
};

// The accented letters of Windows-1252 with the letter and accent they are made of.
std::vector<Composed> accented_letters() {
    std::vector<Composed> r;
    auto add = [&](unsigned first, const char* bases, std::initializer_list<Accent> accents) {
        unsigned c = first;
        for (Accent a : accents) r.push_back({c++, bases[0], a});
    };
    using A = Accent;
    add(0xC0, "A", {A::Grave, A::Acute, A::Circumflex, A::Tilde, A::Diaeresis, A::Ring});
    r.push_back({0xC7, 'C', A::Cedilla});
    add(0xC8, "E", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    add(0xCC, "I", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    r.push_back({0xD1, 'N', A::Tilde});
    add(0xD2, "O", {A::Grave, A::Acute, A::Circumflex, A::Tilde, A::Diaeresis});
    add(0xD9, "U", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    r.push_back({0xDD, 'Y', A::Acute});
    add(0xE0, "a", {A::Grave, A::Acute, A::Circumflex, A::Tilde, A::Diaeresis, A::Ring});
    r.push_back({0xE7, 'c', A::Cedilla});
    add(0xE8, "e", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    add(0xEC, "i", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    r.push_back({0xF1, 'n', A::Tilde});
    add(0xF2, "o", {A::Grave, A::Acute, A::Circumflex, A::Tilde, A::Diaeresis});
    add(0xF9, "u", {A::Grave, A::Acute, A::Circumflex, A::Diaeresis});
    r.push_back({0xFD, 'y', A::Acute});
    r.push_back({0xFF, 'y', A::Diaeresis});
    r.push_back({0x8A, 'S', A::Caron});
    r.push_back({0x8E, 'Z', A::Caron});
    r.push_back({0x9A, 's', A::Caron});
    r.push_back({0x9E, 'z', A::Caron});
    r.push_back({0x9F, 'Y', A::Diaeresis});
    return r;
}

Glyph compose(const Glyph& base, char letter, Accent a) {
    Glyph g;
    const bool lower = letter >= 'a' && letter <= 'z';
    for (const Stroke& s : base) {
        // An accented i loses its dot: the accent takes its place.
        bool dot = letter == 'i' &&
                   std::all_of(s.begin(), s.end(), [](Point p) { return p.y < kXTop - 1; });
        if (!dot) g.push_back(s);
    }
    const double cx = (min_x(g) + max_x(g)) / 2;
    for (const Stroke& s : accent(a, cx, lower ? kXTop : kCapTop)) g.push_back(s);
    return g;
}

std::string number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, long(std::lround(v)));
    return std::string(buf, r.ptr);
}

bool write_glyph(const fs::path& dir, unsigned code, const Glyph& g) {
    const double left = min_x(g);
    std::vector<std::array<double, 4>> segments;
    for (const Stroke& s : g)
        for (std::size_t k = 1; k < s.size(); ++k) {
            auto ux = [&](Point p) { return (p.x - left) * kUnits; };
            auto uy = [&](Point p) { return (kBaseline - p.y) * kUnits; };
            segments.push_back({ux(s[k - 1]), uy(s[k - 1]), ux(s[k]), uy(s[k])});
        }
    std::ostringstream out;
    out << "code " << code << "\r\n" << segments.size() << "\r\n";
    for (const auto& s : segments)
        out << number(s[0]) << ',' << number(s[1]) << ',' << number(s[2]) << ',' << number(s[3])
            << "\r\n";
    char name[16];
    std::snprintf(name, sizeof name, "ISO.%03u", code);
    const fs::path target = dir / name, partial = dir / (std::string(name) + ".tmp");
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        f << out.str();
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkpolices FACE.jhf OUTPUT_FOLDER\n";
        return 2;
    }
    auto glyphs = read_jhf(argv[1]);
    if (!glyphs || glyphs->size() < 95) {
        std::cerr << "mkpolices: " << argv[1]
                  << " is not a Hershey face of the printable ASCII codes\n";
        return 1;
    }
    const fs::path dir = argv[2];
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::map<unsigned, Glyph> out;
    for (unsigned code = 33; code <= 126; ++code) out[code] = (*glyphs)[code - 32];
    for (const Composed& c : accented_letters())
        out[c.code] = compose(out[unsigned(c.base)], c.base, c.accent);
    for (const auto& [code, g] : out)
        if (!write_glyph(dir, code, g)) {
            std::cerr << "mkpolices: cannot write into " << dir << "\n";
            return 1;
        }
    return 0;
}
