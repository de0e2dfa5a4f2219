// The server's words as RUVO_ reads them: each line as a control reply (its code, a passive
// port, the trace) and the whole input as a listing in every mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outils.hpp"

using namespace ruvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view octets(reinterpret_cast<const char*>(data), size);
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
