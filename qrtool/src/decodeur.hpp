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

// What the decoder found in a picture, symbol by symbol in its order.
struct Lecture {
    // Each symbol's text: its bytes where they are valid UTF-8, else the decoder's reading.
    std::vector<std::string> textes;
    // Each symbol's bytes as coded; empty when the decoder's output cannot tell them apart.
    std::vector<std::string> octets;
    std::string erreur;
    // The symbols' texts, one line each (a text's own line ends kept).
    std::string texte() const;
};

// Decodes the picture at `image` with the decoder program `decodeur`. Codes made by phones
// and web pages hold UTF-8 with no charset mark, which the decoder alone would read as
// another charset: it is asked for the symbols' bytes as well.
Lecture LIRE_CODES(const std::string& decodeur, const std::string& image);

// The bytes of every symbol the decoder reads in the picture, end to end, in one run of the
// decoder (its error, if it could not run or did not end).
Sortie lire_octets(const std::string& decodeur, const std::string& image);
// The same for QR codes alone: what the batch reads back of the one code it made, without
// looking for the other kinds of symbols.
Sortie lire_octets_qr(const std::string& decodeur, const std::string& image);

// Codes made on Windows hold Windows-1252 bytes with no charset mark, which the decoder
// reads as Latin-1: maps the C1 range back so that "€" and "œ" come back as typed.
std::string texte_decode(const std::string& sortie_decodeur);

}  // namespace mosaik
