/*
 * Helps the DXF tests read and write drawings in memory. Input bytes reach a dxfReader through a
 * memory stream, and a dxfWriter's output is gathered into a string through a growing memory
 * stream. Fixtures are found under the SUITE_TESTDATA directory. Paires turns one-line "code
 * value" sources into the two-line pairs of ASCII DXF, and en_binaire turns that ASCII into binary
 * DXF, choosing each value's encoding from its group code.
 */
#include "dxf_test_util.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dxftest {

std::string chemin_donnees(const std::string& nom) {
    return std::string(SUITE_TESTDATA) + "/" + nom;
}

// Reads the whole file in binary mode, so CR and LF bytes stay as stored; a file that cannot be
// opened throws with its path.
std::string LireOctets(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) throw std::runtime_error("missing fixture " + chemin);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Blank lines are skipped. The first word becomes the code line and everything after the first
// space becomes the value line, so "1   Bonjour" gives "1" and "  Bonjour", and a lone "0" gives
// "0" and an empty value.
std::string Paires(const std::string& source) {
    std::istringstream in(source);
    std::string ligne, sortie;
    while (std::getline(in, ligne)) {
        size_t debut = ligne.find_first_not_of(' ');
        if (debut == std::string::npos) continue;
        ligne = ligne.substr(debut);
        size_t espace = ligne.find(' ');
        sortie += ligne.substr(0, espace) + "\n";
        sortie += (espace == std::string::npos ? std::string() : ligne.substr(espace + 1)) + "\n";
    }
    return sortie;
}

bool Lire(const std::string& octets, dxfDrawing& dessin) {
    // fmemopen takes a writable buffer, hence the copy; an empty input gets a one-byte placeholder
    // so the copy still has storage.
    std::string copie = octets.empty() ? std::string(1, '\0') : octets;
    FILE* f = fmemopen(copie.data(), octets.size() ? octets.size() : 0, "rb");
    if (!f) f = std::tmpfile();  // an empty input
    dxfReader lecteur;
    // The drawing is read only if attaching succeeded, and the stream is closed either way.
    bool ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
    std::fclose(f);
    return ok;
}

bool lire_fichier(const std::string& nom, dxfDrawing& dessin) {
    dxfReader lecteur;
    return lecteur.Ouvrir(chemin_donnees(nom)) && dessin.Lire(lecteur);
}

std::string Ecrire(dxfDrawing& dessin) {
    char* texte = nullptr;
    size_t longueur = 0;
    FILE* f = open_memstream(&texte, &longueur);
    dxfWriter ecrivain;
    ecrivain.Attacher(f);
    bool ok = dessin.Ecrire(ecrivain);
    std::fclose(f);
    // open_memstream sets texte and longueur only on flush or close, so the string is built after
    // fclose; the buffer is freed before a failed write throws.
    std::string resultat(texte, longueur);
    std::free(texte);
    if (!ok) throw std::runtime_error("write failed");
    return resultat;
}

namespace {
enum class Genre { Texte, Reel, E16, E32, E64, Bool, Octets };

// The value types of binary DXF, as the format documents them.
Genre genre_binaire(int c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
        (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
        return Genre::Reel;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
        (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
        return Genre::E16;
    if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
        return Genre::E32;
    if (c >= 160 && c <= 169) return Genre::E64;
    if (c >= 290 && c <= 299) return Genre::Bool;
    if ((c >= 310 && c <= 319) || c == 1004) return Genre::Octets;
    return Genre::Texte;
}

// Appends the low `octets` bytes of v, lowest first: v = 0x1234 with 2 appends 0x34, then 0x12.
void petit_boutiste(std::string& out, uint64_t v, int octets) {
    for (int i = 0; i < octets; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::string en_binaire(const std::string& ascii) {
    // The 21 sentinel characters plus a NUL make the 22-byte header that comes before the first
    // group.
    std::string out("AutoCAD Binary DXF\r\n\x1a", 21);
    out += '\0';
    std::istringstream in(ascii);
    std::string code, valeur;
    auto sansFin = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    };
    while (std::getline(in, code) && std::getline(in, valeur)) {
        sansFin(code);
        sansFin(valeur);
        int c = std::stoi(code);
        petit_boutiste(out, static_cast<uint16_t>(c), 2);
        std::string v = valeur;
        size_t debut = v.find_first_not_of(' ');
        // Numbers are parsed without their leading blanks, and a blank value counts as "0"; text
        // values keep their blanks.
        std::string nombre = debut == std::string::npos ? "0" : v.substr(debut);
        switch (genre_binaire(c)) {
            case Genre::Texte:
                out += valeur;
                out += '\0';
                break;
            case Genre::Reel: {
                double d = 0;
                // from_chars rejects a leading '+', so it is skipped; if parsing fails, d stays 0.
                std::from_chars(nombre.data() + (nombre[0] == '+' ? 1 : 0),
                                nombre.data() + nombre.size(), d);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                petit_boutiste(out, bits, 8);
                break;
            }
            case Genre::E16:
                // Negative values wrap into the field width: -1 becomes 0xFFFF and is written as
                // FF FF.
                petit_boutiste(out, static_cast<uint16_t>(std::stol(nombre)), 2);
                break;
            case Genre::E32:
                petit_boutiste(out, static_cast<uint32_t>(std::stoll(nombre)), 4);
                break;
            case Genre::E64:
                petit_boutiste(out, static_cast<uint64_t>(std::stoll(nombre)), 8);
                break;
            case Genre::Bool: out += static_cast<char>(std::stoi(nombre)); break;
            case Genre::Octets:
                // One length byte of half the hex-digit count, then one byte per digit pair:
                // "0A1B" gives 02 0A 1B, and an odd last digit is not written.
                out += static_cast<char>(nombre.size() / 2);
                for (size_t i = 0; i + 1 < nombre.size(); i += 2)
                    out += static_cast<char>(std::stoi(nombre.substr(i, 2), nullptr, 16));
                break;
        }
    }
    return out;
}

dxfEntitiesSection* Entites(dxfDrawing& dessin) {
    return static_cast<dxfEntitiesSection*>(dessin.ChercherSection("ENTITIES"));
}

// A null ENTITIES section counts as zero entities.
int compter_type(dxfDrawing& dessin, int32_t type) {
    int n = 0;
    if (auto* s = Entites(dessin))
        for (dxfEntity* e : s->Entites)
            if (e->Type() == type) ++n;
    return n;
}

}  // namespace dxftest
