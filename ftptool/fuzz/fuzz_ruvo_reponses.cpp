// The server's words as RUVO_ reads them: the control connection's bytes cut into lines in
// pieces of any size, within bounds (small ones drawn from the input, or the tool's own),
// against the same rules applied to the whole input at once; each line as a control reply
// (its code, a passive port, the trace, its replacements against the plain rule); and the
// whole input as a listing in every mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "outils.hpp"

using namespace ruvo;

namespace {
// A final reply line (a code and a blank): the tool's next command follows it.
bool finale(const std::string& l) { return code_reponse(l) != 0 && l.size() > 3 && l[3] == ' '; }

// The reader's rules on the whole input at once.
std::vector<std::string> lignes_attendues(std::string_view o, std::size_t ligne_max,
                                          std::size_t octets_max, std::size_t lignes_max,
                                          LecteurReponses::Exces& exces) {
    std::vector<std::string> r;
    std::size_t pos = 0, octets = 0, lignes = 0;
    exces = LecteurReponses::Exces::Aucun;
    for (;;) {
        const std::size_t lf = o.find('\n', pos);
        if (lf == std::string_view::npos) {
            if (o.size() - pos > ligne_max) exces = LecteurReponses::Exces::Ligne;
            return r;
        }
        if (lf - pos > ligne_max) {
            exces = LecteurReponses::Exces::Ligne;
            return r;
        }
        if (octets + lf + 1 - pos > octets_max || lignes + 1 > lignes_max) {
            exces = LecteurReponses::Exces::Reponse;
            return r;
        }
        octets += lf + 1 - pos;
        ++lignes;
        std::string l(o.substr(pos, lf - pos));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (finale(l)) octets = lignes = 0;
        r.push_back(std::move(l));
        pos = lf + 1;
    }
}

// Replaces the first occurrence again and again, as the trace's rule says.
std::string remplace_simple(std::string t, std::string_view a, std::string_view b) {
    for (std::size_t q; (q = t.find(a)) != std::string::npos;) t.replace(q, a.size(), b);
    return t;
}

void lecteur(std::string_view octets) {
    // Small bounds drawn from the first bytes, so that short inputs reach them; a first byte
    // 0 keeps the tool's own.
    std::size_t ligne_max = LecteurReponses::kLigneMax,
                octets_max = LecteurReponses::kReponseMaxOctets,
                lignes_max = LecteurReponses::kReponseMaxLignes, morceau = 1;
    if (octets.size() >= 4 && octets[0] != 0) {
        ligne_max = 1 + static_cast<unsigned char>(octets[0]) % 64;
        lignes_max = 1 + static_cast<unsigned char>(octets[1]) % 16;
        octets_max = 1 + static_cast<unsigned char>(octets[2]) * 2;
    }
    if (!octets.empty()) morceau = 1 + static_cast<unsigned char>(octets.back()) % 97;
    LecteurReponses::Exces attendu;
    const std::vector<std::string> voulues =
        lignes_attendues(octets, ligne_max, octets_max, lignes_max, attendu);
    LecteurReponses l(ligne_max, octets_max, lignes_max);
    std::vector<std::string> vues;
    for (std::size_t a = 0; a < octets.size(); a += morceau) {
        l.ajouter(octets.substr(a, morceau));
        for (std::string x; l.ligne(x);) {
            if (finale(x)) l.commande();
            vues.push_back(std::move(x));
        }
        // Never more held than a line's bound and one piece.
        if (l.en_attente() > ligne_max + morceau + 1) std::abort();
    }
    if (vues != voulues || l.exces() != attendu) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view octets(reinterpret_cast<const char*>(data), size);
    lecteur(octets);
    for (std::size_t a = 0; a <= octets.size();) {
        std::size_t b = octets.find('\n', a);
        if (b == std::string_view::npos) b = octets.size();
        const std::string_view ligne = octets.substr(a, b - a);
        a = b + 1;
        const int code = code_reponse(ligne);
        if (code != 0 && (code < 100 || code > 599)) std::abort();
        const int port = port_passif(ligne);
        if (port != -1 && (port < 1 || port > 65535)) std::abort();
        (void)texte_trace(texte_serveur(ligne), true, "1004");
        if (ligne.size() <= 4096)
            for (const auto& [a, b] : {std::pair<std::string_view, std::string_view>{"    ", " "},
                                       {"---", "-"},
                                       {"1   ¤", ""},
                                       {"ab", "b"}})
                if (Remplace(std::string(ligne), a, b) != remplace_simple(std::string(ligne), a, b))
                    std::abort();
    }
    for (const ModeListe mode : {ModeListe::Utilisateur, ModeListe::Banque, ModeListe::Clients})
        for (const bool expert : {false, true}) {
            const Listing l = analyser_liste(octets, mode, expert);
            // Whatever the server sends, no name may leave the folder it is saved in.
            for (const auto* liste : {&l.fichiers, &l.banque})
                for (const Entree& e : *liste)
                    if (!nom_sur(e.nom) || e.octets < 0) std::abort();
            for (const std::string& c : l.clients)
                if (c.empty() || !nom_sur(std::string_view(c).substr(1))) std::abort();
        }
    return 0;
}
