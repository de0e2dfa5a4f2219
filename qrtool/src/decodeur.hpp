// Runs the QR-code decoder program and reads what it writes.
#pragma once
#include <string>
#include <vector>

namespace mosaik {

// Result of running a child program: its standard output whole, and an error text
// (empty when it ran).
struct Sortie {
    std::string texte;
    std::string erreur;
};

// Starts `programme` with `arguments` as an argument list (never through a shell),
// waits at most `delai_ms` for its standard output to end, and returns it.
Sortie EXECUTER_DOS(const std::string& programme, const std::vector<std::string>& arguments,
                    int delai_ms = 20000);

// Codes made on Windows hold Windows-1252 bytes with no charset mark, which the decoder
// reads as Latin-1: maps the C1 range back so that "€" and "œ" come back as typed.
std::string texte_decode(const std::string& sortie_decodeur);

}  // namespace mosaik
