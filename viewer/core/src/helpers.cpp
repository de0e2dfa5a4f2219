// The small number, text and file helpers every part of the viewer calls.
#include "ombrix/helpers.hpp"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fnmatch.h>
#include <algorithm>

#include "suite/numbers.hpp"

namespace fs = std::filesystem;

namespace ombrix {

// Trims spaces and keeps the leading run of digits and minus signs, then writes '.' in place of
// the next character, whatever it is, followed by the rest and a '0'; for example "3,5" becomes
// "3.50", giving 3.5, and "12" becomes "12.0".
double NUM(std::string_view text) {
    std::size_t a = text.find_first_not_of(' ');
    std::string_view t = a == std::string_view::npos ? std::string_view{} : text.substr(a);
    std::size_t b = t.find_last_not_of(' ');
    t = b == std::string_view::npos ? std::string_view{} : t.substr(0, b + 1);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == '-' || (t[i] >= '0' && t[i] <= '9'))) ++i;
    std::string s(t.substr(0, i));
    s += '.';
    if (i < t.size()) s.append(t.substr(i + 1));
    s += '0';
    return suite::val(s);
}

// The value goes through its number text, so it is read back by the same rules as typed text.
double NUM(double value) { return NUM(suite::number_text(value)); }

std::string SANS_BLANCS(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

std::string MINUSCULES(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The division is done in float; a divisor within 1e-11 of zero gives 99999 or -99999 by the sign
// of a, or 0 when a is 0.
float DIVISER(double a, double b) {
    float x = static_cast<float>(a);
    float y = static_cast<float>(b);
    if (std::fabs(y) > 1e-11f) return x / y;
    if (a > 0) return 99999.f;
    if (a < 0) return -99999.f;
    return 0.f;
}

namespace {
bool is_normal_file(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::string name = p.filename().string();
    return !name.empty() && name[0] != '.';
}
}  // namespace

// A path with no '.' anywhere is never found; a name with '*' or '?' is matched, without regard to
// case, against the parent folder's entries, or the current folder's when there is no parent, and
// any error or exception gives false.
bool EXISTE(const std::string& path) {
    if (path.empty() || path.find('.') == std::string::npos) return false;
    try {
        fs::path p(path);
        std::string name = p.filename().string();
        if (name.find_first_of("*?") == std::string::npos) return is_normal_file(p);
        fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            // Windows matches names without regard to case.
            std::string cand = it->path().filename().string();
            if (fnmatch(name.c_str(), cand.c_str(), FNM_CASEFOLD) == 0 &&
                is_normal_file(it->path()))
                return true;
        }
    } catch (...) {}
    return false;
}

// An empty search text gives empty text, not the input; matches are taken left to right without
// overlap, so "aaa" with "aa" replaced by "b" gives "ba".
std::string REMPLACER(std::string_view text, std::string_view search,
                      std::string_view replacement) {
    std::string result;
    if (search.empty()) return result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, search.size(), search) == 0) {
            result.append(replacement);
            i += search.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

// For negative dx, PI_VB is added to the arctangent, so (-1, 0) gives PI_VB; with dx 0, a dy of 0
// or below gives -PI_VB / 2.
float ANGLE(double dx, double dy) {
    if (dx != 0) {
        double t = DIVISER(dy, dx);
        double r = std::atan(t);
        if (dx <= 0) r += PI_VB;
        return static_cast<float>(r);
    }
    return static_cast<float>(dy > 0 ? PI_VB / 2 : -PI_VB / 2);
}

float ANGLE_PT(float x1, float y1, float x2, float y2, bool compas) {
    float d = ANGLE(x2, y2) - ANGLE(x1, y1);
    // A difference past half a turn is brought back by one turn: 4 becomes about -2.283.
    if (std::fabs(d) > 3.1415927f) d = static_cast<float>(d - (d > 0 ? 1 : -1) * 6.283185308);
    if (compas) return d;
    // Outside compass mode the turn counts as 0 when the two points share an x or a y.
    return (x2 - x1 != 0 && y2 - y1 != 0) ? d : 0.f;
}

std::string CROCHETS(std::string_view text) { return "[" + std::string(text) + "]"; }

void COPIER_FICHIER(const std::string& source, const std::string& destination) {
    // The copy is skipped when both paths differ only in case; copy_file throws when the copy
    // fails.
    if (MINUSCULES(source) == MINUSCULES(destination) || !EXISTE(source)) return;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
}

// Seconds since local midnight, with the current second's fraction, so the value drops back to 0
// at midnight.
float CHRONO() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto frac = std::chrono::duration<double>(now.time_since_epoch()).count();
    frac -= std::floor(frac);
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + frac);
}

double NORME_3D(float x, float y, float z) {
    double dx = x, dy = y, dz = z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double NORME_2D(float x, float y) {
    double dx = x, dy = y;
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<std::string> TOUCHE_JOG(int16_t key_code) {
    static const char* const names[] = {"x+", "x-", "y+", "y-", "z+", "z-"};
    // Codes 120 to 125 give, in order, "x+", "x-", "y+", "y-", "z+", "z-": 123 gives "y-"; any
    // other code gives none.
    if (key_code >= 120 && key_code <= 125) return std::string(names[key_code - 120]);
    return std::nullopt;
}

}  // namespace ombrix
