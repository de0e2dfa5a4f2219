#pragma once
// Group-code streams: the reader turns ASCII or binary DXF into group codes and
// typed values; the writer writes ASCII DXF.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/containers.hpp"

class dxfNoms;
class dxfRecord;

// Value types of group codes in binary DXF.
enum class dxfTypeBinaire : uint8_t {
    Chaine,
    Double,
    Entier16,
    Entier32,
    Entier64,
    Booleen,
    Octets
};

namespace dxfdetail {

constexpr dxfTypeBinaire type_binaire_de(int32_t code) {
    using T = dxfTypeBinaire;
    if (code >= 10 && code <= 59) return T::Double;
    if (code >= 60 && code <= 79) return T::Entier16;
    if (code >= 90 && code <= 99) return T::Entier32;
    if (code >= 110 && code <= 149) return T::Double;
    if (code >= 160 && code <= 169) return T::Entier64;
    if (code >= 170 && code <= 179) return T::Entier16;
    if (code >= 210 && code <= 239) return T::Double;
    if (code >= 270 && code <= 289) return T::Entier16;
    if (code >= 290 && code <= 299) return T::Booleen;
    if (code >= 310 && code <= 319) return T::Octets;
    if (code >= 370 && code <= 389) return T::Entier16;
    if (code >= 400 && code <= 409) return T::Entier16;
    if (code >= 420 && code <= 429) return T::Entier32;
    if (code >= 440 && code <= 459) return T::Entier32;
    if (code >= 460 && code <= 469) return T::Double;
    if (code == 1004) return T::Octets;
    if (code >= 1010 && code <= 1059) return T::Double;
    if (code >= 1060 && code <= 1070) return T::Entier16;
    if (code == 1071) return T::Entier32;
    return T::Chaine;
}

// The width of each group code's binary value, looked up once per group when it is read.
inline constexpr int32_t kDernierCodeType = 1071;
struct TableTypesBinaires {
    dxfTypeBinaire type[kDernierCodeType + 1];
    constexpr TableTypesBinaires() : type() {
        for (int32_t c = 0; c <= kDernierCodeType; ++c) type[c] = type_binaire_de(c);
    }
};
inline constexpr TableTypesBinaires kTypesBinaires;

// The real written little-endian in 8 bytes, read at once.
inline double reel_binaire(const unsigned char* p) {
    uint64_t brut;
    std::memcpy(&brut, p, sizeof brut);
    if constexpr (std::endian::native == std::endian::big) brut = __builtin_bswap64(brut);
    double d;
    std::memcpy(&d, &brut, sizeof d);
    return d;
}

// The integers written little-endian in 2 and 4 bytes.
inline int16_t entier16_binaire(const unsigned char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
inline int32_t entier32_binaire(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | uint32_t(p[1]) << 8 |
                                uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A real as the model keeps it: NaN and infinities refused (false), finite values beyond
// single precision clamped.
inline bool reel_en_flottant(double d, float& valeur) {
    if (!std::isfinite(d)) return false;
    if (d > FLT_MAX) d = FLT_MAX;
    if (d < -FLT_MAX) d = -FLT_MAX;
    valeur = static_cast<float>(d);
    return true;
}

}  // namespace dxfdetail

class dxfReader {
public:
    static constexpr int32_t TailleJeton = 511;   // longest numeric token accepted
    static constexpr int32_t ProfondeurMax = 64;  // nesting of entity lists while reading
    // Longest run of bytes skipped to find the end of a line (ASCII) or of a string
    // (binary), and longest text: beyond it the input is refused rather than read to its
    // end.
    static constexpr int64_t SautMax = int64_t(1) << 20;

    dxfReader();
    ~dxfReader();
    dxfReader(const dxfReader&) = delete;
    dxfReader& operator=(const dxfReader&) = delete;

    bool Reinitialiser();
    // Reads the drawing from the stream, which the caller keeps open while the reader reads
    // and then closes; its bytes are kept in memory as they are read.
    bool Attacher(FILE* flux);
    // Opens a file and reads from it; the reader closes it. Only a regular file is opened
    // (a FIFO cannot block the opening, a device that never ends is refused): the way
    // to read a file named from outside.
    bool Ouvrir(const std::string& chemin);
    bool DetecterBinaire();

    bool LireCodeGroupe(int32_t& code) {
        // The usual binary code, its bytes at hand: taken where it lies.
        if (Binaire && !CodeEstRemis && Remplissage - Position >= 2) {
            const unsigned char* p = Tampon + Position;
            const int32_t valeur = CodesSur16Bits ? p[0] | (p[1] << 8) : p[0];
            if (valeur != 255) {
                const int n = CodesSur16Bits ? 2 : 1;
                Position += static_cast<size_t>(n);
                NumeroLigne += n;
                code = valeur;
                CodeCourant = valeur;
                TypeBinaire = type_binaire(valeur);
                HandleEnAttente = (valeur == 5);
                return true;
            }
        }
        return lire_code_groupe(code);
    }
    void RemettreCodeGroupe(int32_t code);

    bool LireEntier8(int8_t& valeur);
    bool LireEntier16(int16_t& valeur);
    bool LireEntier32(int32_t& valeur);
    bool LireReel(float& valeur);
    bool LireDouble(float& valeur);
    const char* LireChaine();
    const char* LireTexte();
    // A value checked as LireChaine and LireDouble check it, and passed over: what a
    // section kept as read needs of its values (the text of group 0 and of a handle is
    // read all the same).
    bool SauterChaine();
    bool SauterReel();
    // The string last read (LireChaine, LireTexte), with its length.
    std::string_view DerniereChaine() const { return Ligne; }
    // Where a read failed, for messages: ASCII, the line (counted from 1) on which the
    // last read began, or the last line when it found the end of the input; binary, the
    // number of bytes read.
    int64_t LigneErreur() const;
    // Bytes taken from the stream so far.
    int64_t OctetsLus() const { return Lus; }

    static constexpr dxfTypeBinaire type_binaire(int32_t code) {
        if (code < 0 || code > dxfdetail::kDernierCodeType) return dxfTypeBinaire::Chaine;
        return dxfdetail::kTypesBinaires.type[code];
    }
    // Binary: the type of the group just read.
    dxfTypeBinaire TypeCourant() const { return TypeBinaire; }
    // Binary: the next n bytes, taken where they lie when they are at hand (null when they
    // are not: the general way reads them).
    const unsigned char* PrendreOctets(size_t n) {
        if (Remplissage - Position < n) return nullptr;
        const unsigned char* p = Tampon + Position;
        Position += n;
        NumeroLigne += static_cast<int64_t>(n);
        return p;
    }
    // The bytes at hand from the read position (n of them), none while a group code is put
    // back: to be looked at where they lie. Avancer takes n of them.
    const unsigned char* OctetsAuPosition(size_t& n) const {
        n = CodeEstRemis ? 0 : Remplissage - Position;
        return Tampon + Position;
    }
    void Avancer(size_t n) {
        Position += n;
        if (Binaire) NumeroLigne += static_cast<int64_t>(n);
    }
    // Binary: the usual text of the group just read (a string whose NUL is at hand, with
    // nothing in it to put into the caret notation, not group 0's) taken where it lies, its
    // length in n, a handle noted as LireChaine notes it: it lives until the next read, and
    // is not DerniereChaine. Null, nothing taken, for any other: LireChaine reads it.
    const char* TexteEnPlace(size_t& n);
    // Binary: the number of the group just read, when a text is read from it (its bytes at
    // hand), written into `texte` (64 bytes) as LireChaine writes it, its length in n: null,
    // nothing taken, for any other.
    const char* NombreEnTexte(char* texte, size_t& n);
    // Binary: a string passed over up to its NUL, found where it lies when it is at hand.
    bool PasserChaineBinaire() {
        if (Position < Remplissage)
            if (const void* nul = std::memchr(Tampon + Position, 0, Remplissage - Position)) {
                const size_t pris = static_cast<size_t>(static_cast<const unsigned char*>(nul) -
                                                        (Tampon + Position)) +
                                    1;
                Position += pris;
                NumeroLigne += static_cast<int64_t>(pris);
                return true;
            }
        return chaine_binaire(nullptr);
    }
    // Binary: data passed over, its length byte and its bytes.
    bool PasserOctetsBinaires();

    // The bytes read between a start and an end, kept so that they can be read again
    // later (a section kept as it was read): a span of the input, with the reader's state
    // at its start.
    struct Passage {
        std::shared_ptr<const void> Proprietaire;  // keeps the bytes alive
        const unsigned char* Debut = nullptr;
        size_t Taille = 0;
        bool Binaire = false;
        bool CodesSur16Bits = false;
        bool CrSeuls = false;
    };
    void CommencerPassage();
    Passage FinirPassage();
    // Reads the bytes of a passage again, from its start (no drawing notes their handles).
    void Relire(const Passage& passage);

    bool Binaire = false;
    bool CodesSur16Bits = false;
    int64_t NumeroLigne = 0;
    // The names of the drawing being read, which its entities register (its layers and
    // blocks); null when no drawing is read.
    dxfNoms* Noms = nullptr;
    // The highest handle (group 5) read while a drawing is read, for the drawing to take when
    // its read ends: the reader notes it as it reads the text.
    int32_t DernierHandle = 0;
    int32_t Profondeur = 0;  // current nesting of entity lists
    // The records of the object being read, gathered from one object to the next in the
    // memory the reader reads into, which its first read has at hand, rather than in the
    // heap's: a fresh program pays a fault for each page the heap grows by.
    dxfList<dxfRecord*> RecordsLus{nullptr, 0};

    // For the drawing that reads (dxfDrawing::Lire): the memory the reader's buffers come
    // from (one is made if there is none), which the drawing takes as its own and makes what
    // it reads in (one huge page cleared for both); and, its read over, the reader lets go of
    // its buffers and of its part in it, so that the memory is the drawing's alone. The
    // reader then reads nothing more until it is given an input.
    const std::shared_ptr<dxfMemoire>& memoire_partagee();
    void rendre_memoire() noexcept;

private:
    // Start of an ASCII read: notes the line where its text is.
    void debut_lecture() {
        if (Position >= Remplissage)
            debut_lecture_en_fin();
        else
            LigneLue = NumeroLigne + 1;
    }
    void debut_lecture_en_fin();
    bool lire_code_groupe(int32_t& code);
    // The next byte, not taken (false at end of input); prendre_octet takes it.
    bool voir_octet(unsigned char& octet) {
        if (Position >= Remplissage && !Remplir()) return false;
        octet = Tampon[Position];
        return true;
    }
    void prendre_octet() {
        ++Position;
        if (Binaire) ++NumeroLigne;
    }
    bool lire_octet(unsigned char& octet) {
        if (Position >= Remplissage && !Remplir()) return false;
        octet = Tampon[Position++];
        if (Binaire) ++NumeroLigne;
        return true;
    }
    // Puts back the byte last taken.
    void remettre_octet() {
        if (Position > 0) {
            --Position;
            if (Binaire) --NumeroLigne;
        }
    }
    void charger(int fd, int64_t ici);  // the buffers, and what is left of a regular file
    bool Remplir();
    // At least n bytes ahead of the read position, unless the input ends first.
    bool assurer(size_t n);

    void sauter_blancs();
    bool FinDeLigne();
    bool jeton_entier(int64_t& valeur);
    bool code_court(int64_t& valeur);
    bool jeton_reel(double& valeur, bool convertir);
    bool lire_entier_ascii(int64_t& valeur);
    bool lire_reel_ascii(double& valeur);
    const char* lire_chaine_ascii(bool sauterBlancs);
    const char* lire_chaine_binaire();
    bool chaine_binaire(std::string* texte);
    bool lire_binaire_numerique(int64_t* entier, double* reel);
    bool LireEntier(int64_t& valeur, int64_t min, int64_t max);
    bool lire_reel_flottant(float& valeur);
    void noter_chaine();
    void noter_handle(const char* texte, size_t n);

    // The input is read into one small buffer, used again and again: what has been read
    // goes. The span of a section kept as read (a passage) goes straight into the storage
    // that keeps it, once it outgrows what the small buffer holds: one storage for all the
    // sections a read keeps, sized once. Positions count from the first byte of the buffer
    // read from (Tampon).
    struct Stockage;
    bool remplir_petit();
    bool remplir_stockage();
    void passer_au_stockage();
    size_t lire_flux(unsigned char* cible, size_t n);

    // Where the rest comes from: the stream attached, or the file Ouvrir opened, read
    // without a stream of its own (the reader has its own buffer); null, -1 once ended.
    FILE* Flux = nullptr;
    int Descripteur = -1;
    int DescripteurPropre = -1;  // opened by Ouvrir, closed by the reader
    int64_t Restant = -1;        // bytes of the file not read yet; -1: not known
    int64_t Lus = 0;             // bytes taken from the stream
    std::shared_ptr<dxfMemoire> Memoire;
    struct RendrePetit {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, RendrePetit> Petit;  // in Memoire
    std::shared_ptr<Stockage> Reserve;    // the storage of the sections kept, once needed
    bool DansReserve = false;             // the passage being read is in it
    std::shared_ptr<const void> Contenu;  // the passage read again (Relire)
    const unsigned char* Tampon = nullptr;
    size_t Position = 0;
    size_t Remplissage = 0;  // bytes in the buffer
    size_t DebutPassage = 0;
    bool EnPassage = false;  // the bytes from DebutPassage on are kept
    bool PassageBinaire = false, PassageCodes16 = false, PassageCrSeuls = false;
    int32_t CodeRemis = 0;
    bool CodeEstRemis = false;
    int32_t CodeCourant = 0;
    dxfTypeBinaire TypeBinaire = dxfTypeBinaire::Chaine;  // of CodeCourant
    bool HandleEnAttente = false;
    std::string Ligne;
    int64_t LigneLue = 0;            // ASCII: line of the last read begun
    unsigned char DernierOctet = 0;  // the stream's last byte read into the buffer
    bool CrSeuls = false;            // the CRs ahead are line ends of their own
};

// Texts are held as ASCII drawings write them: a control character in the caret notation
// ("^J" for a line feed), a caret as "^ " (a binary drawing's texts are read into that
// form). This gives what such a text stands for: each caret and letter from @ to _ its
// control character, "^ " a caret; any other caret stays as it is.
std::string dxfDecoderCarets(std::string_view texte);

class dxfWriter {
public:
    dxfWriter() = default;
    void Attacher(FILE* flux) { Flux = flux; }

    bool EcrireCodeGroupe(int32_t code);
    bool EcrireEntier8(int8_t valeur);
    bool EcrireEntier16(int16_t valeur);
    bool EcrireEntier32(int32_t valeur);
    bool EcrireReel(float valeur);
    bool EcrireChaine(const char* texte);

    // Text of a real as written, always with a point: one decimal ("12.0") for whole
    // values below 1000000, else the shortest text that reads back as the same
    // single-precision value.
    static std::string texte_reel(float valeur);

private:
    bool EcrireLigne(const char* texte, size_t longueur);
    FILE* Flux = nullptr;
};
