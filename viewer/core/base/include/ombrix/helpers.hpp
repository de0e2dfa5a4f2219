// Small number and text helpers that every part of the viewer calls.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

constexpr double PI_VB = 3.141592654;

// A number typed by a user or read from a file: the first character that is neither a
// digit nor "-" is the decimal separator, whatever it is.
double NUM(std::string_view text);
double NUM(double value);
// The text without its leading and trailing spaces.
std::string SANS_BLANCS(std::string_view s);
// The text with its ASCII letters in lower case (file names and extensions compared
// without regard to case).
std::string MINUSCULES(std::string_view s);

// Division that never fails: 99999 with the dividend's sign when |divisor| <= 1e-11.
float DIVISER(double a, double b);

// True for an existing normal file (not a folder, not hidden) whose path holds a ".";
// wildcards match any normal file.
bool EXISTE(const std::string& path);

// Replaces every non-overlapping occurrence, left to right; an empty search gives "".
std::string REMPLACER(std::string_view text, std::string_view search, std::string_view replacement);

// Polar angle of (dx, dy), in -pi/2 .. 3pi/2.
float ANGLE(double dx, double dy);
// Angle from the direction of (x1, y1) to that of (x2, y2). `compas` is the option
// "Dessor 2D Xmm A° (compas)"; without it, points sharing X or Y give 0.
float ANGLE_PT(float x1, float y1, float x2, float y2, bool compas);

std::string CROCHETS(std::string_view text);
// Copies when the lower-cased paths differ and the source exists; throws on a failed copy.
void COPIER_FICHIER(const std::string& source, const std::string& destination);
// Seconds since midnight, with fractions.
float CHRONO();
// b receives the old a as a Single, a the old b.
template <class A, class B>
void ECHANGER(A& a, B& b) {
    A old_a = a;
    a = static_cast<A>(b);
    b = static_cast<B>(static_cast<float>(old_a));
}
double NORME_3D(float x, float y, float z);
double NORME_2D(float x, float y);
// F9..F14 (120..125) -> "x+", "x-", "y+", "y-", "z+", "z-"; other keys: nothing.
std::optional<std::string> TOUCHE_JOG(int16_t key_code);

}  // namespace ombrix
