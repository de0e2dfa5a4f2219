/*
 * Converts dialog text fields to and from numeric members. rogner trims blanks and tabs, LireReel
 * and LireEntier accept a whole trimmed field with an optional leading plus, and texte_reel
 * formats a double to a chosen number of significant digits. echanger walks a list of bindings in
 * one direction: it either fills each control from its member or parses each control into its
 * member, running each binding inside suite::step. On reading, the first field that fails shows
 * one message box and makes the call return false. A failed field leaves its member unchanged, and
 * the fields after it are still read.
 */
#include "mervelt/champs.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "suite/guard.hpp"
#include "suite/host.hpp"

namespace mervelt::dialogue {

using namespace suite::forms;

namespace {

// Only spaces and tabs are trimmed, from both ends; an empty or all-blank string gives an empty
// string. For example "  3.5\t" gives "3.5".
std::string rogner(const std::string& t) {
    const auto debut = t.find_first_not_of(" \t");
    if (debut == std::string::npos) return {};
    const auto fin = t.find_last_not_of(" \t");
    return t.substr(debut, fin - debut + 1);
}

}  // namespace

bool LireReel(const std::string& texte, double& valeur) {
    std::string t = rogner(texte);
    // std::from_chars does not accept a leading '+', so one is removed before parsing; a lone "+"
    // then becomes empty and fails.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    double v = 0;
    const auto [fin, erreur] =
        std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Trailing text fails, as in "1.5mm", where the parse stops at 'm'. Out-of-range values fail,
    // and so do infinities and NaN, which from_chars can read from "inf" or "nan".
    if (erreur != std::errc() || fin != t.data() + t.size() || !std::isfinite(v)) return false;
    valeur = v;
    return true;
}

bool LireEntier(const std::string& texte, int32_t& valeur) {
    std::string t = rogner(texte);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    int32_t v = 0;
    const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Any text after the digits fails: "12.5" stops at '.'. A value outside the int32_t range
    // gives result_out_of_range and fails too.
    if (erreur != std::errc() || fin != t.data() + t.size()) return false;
    valeur = v;
    return true;
}

std::string texte_reel(double v, int chiffres) {
    // The fields read "." only, whatever the desktop's locale.
    char tampon[64];
    // to_chars writes at most `chiffres` significant digits in general format, so both the
    // 15-digit and the 6-digit forms fit in 64 bytes. The string runs up to the returned end
    // pointer, so no terminator is needed.
    return std::string(
        tampon,
        std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::general, chiffres).ptr);
}

bool echanger(Form& f, const std::vector<Liaison>& liaisons, bool lire) {
    // Set by the first failed field so that only one message box appears per call; its negation is
    // the result.
    bool signale = false;
    for (const Liaison& l : liaisons) {
        suite::step([&] {
            // A check box maps to an int32_t member as 0 or 1 in both directions, and any nonzero
            // member ticks the box.
            if (l.caseACocher) {
                CheckBox& c = f.check(l.controle);
                int32_t* m = std::get<int32_t*>(l.membre);
                if (lire)
                    *m = c.checked() ? 1 : 0;
                else
                    c.set_value(*m != 0 ? 1 : 0);
                return;
            }
            TextBox& t = f.text(l.controle);
            if (!lire) {
                if (auto* d = std::get_if<double*>(&l.membre))
                    t.set_text(texte_reel(**d, 15));
                else if (auto* s = std::get_if<float*>(&l.membre))
                    t.set_text(texte_reel(**s, 6));
                else
                    t.set_text(std::to_string(*std::get<int32_t*>(l.membre)));
                return;
            }
            bool ok = false;
            if (auto* e = std::get_if<int32_t*>(&l.membre)) {
                ok = LireEntier(t.text(), **e);
            } else {
                double v = 0;
                ok = LireReel(t.text(), v);
                if (ok) {
                    if (auto* d = std::get_if<double*>(&l.membre)) {
                        **d = v;
                    } else if (std::fabs(v) <= std::numeric_limits<float>::max()) {
                        *std::get<float*>(l.membre) = static_cast<float>(v);
                    } else {
                        ok = false;
                    }
                }
            }
            if (!ok && !signale) {
                signale = true;
                suite::host().message_box(std::holds_alternative<int32_t*>(l.membre)
                                              ? "Entrez un entier."
                                              : "Entrez un nombre.",
                                          suite::MsgButtons::Ok, {}, suite::MsgIcon::Exclamation);
            }
        });
    }
    return !signale;
}

}  // namespace mervelt::dialogue
