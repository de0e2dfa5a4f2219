// Text work on one line of a G-code program: preparation (comments, remarks,
// variables, block-number zeros), word reading and code recognition.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix {

// Reads the value of `mot` in `ligne` (any letter case). A one-letter word preceded by
// "E" belongs to an E word (EX, EY...), so the search is made once more further on.
// The value runs over the number characters ("-", digits, ".", ",", blank) and is read
// with NUM; no digits give 0. False (value unchanged) when the word is absent.
// A value too large for the place raises suite::OverflowError.
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur);
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur);

// Removes leading zeros of a block number when at least two follow "N" ("N0010" ->
// "N10"); a line without "N0" loses two or more leading zeros.
std::string NETTOYER_NUMERO_BLOC(std::string_view ligne);

// The number written right after position `pos` (0-based index of the first character
// of the number): the run of number characters read with NUM, rounded half to even.
// An empty run gives 0; too large a number raises suite::OverflowError.
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos);

// True when the line holds the code `lettre``numero` as a whole word: the letter,
// optional leading zeros, the number and no further digit ("G02" is G2, "G21" is not).
bool code_iso(std::string_view ligne, char lettre, int numero);
// Where that code starts (its letter), or npos.
std::size_t position_code_iso(std::string_view ligne, char lettre, int numero);

// A variable's value as the program text that replaces "L0".."L5": the shortest
// decimal form of the Single, point separator, no exponent, ".5" for 0.5.
std::string texte_variable_iso(float v);

// Prepares one line before interpretation: upper-cased, trimmed, first comment in
// parentheses removed, emptied when it holds ";" or "'", variables L0..L5 replaced by
// their values when not 0. `nettoyer_bloc` strips block-number zeros first (the main
// level does it once a block number has been read).
std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc, const std::array<float, 6>& variables);

}  // namespace ombrix
