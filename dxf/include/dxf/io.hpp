#pragma once
// Group-code streams: the reader turns ASCII or binary DXF into group codes and
// typed values; the writer writes ASCII DXF.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/containers.hpp"
#include "dxf/entree.hpp"
#include "dxf/formes.hpp"

class dxfNoms;
class dxfRecord;

class dxfReader {
public:
    static constexpr int32_t TailleJeton = dxfLignesAscii::TailleJeton;
    static constexpr int32_t ProfondeurMax = 64;  // nesting of entity lists while reading
    // Longest run of bytes skipped to find the end of a line (ASCII) or of a string
    // (binary), and longest text: beyond it the input is refused rather than read to its
    // end.
    static constexpr int64_t SautMax = dxfdetail::kSautMax;

    dxfReader();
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

    bool LireCodeGroupe(int32_t& code) {
        // The usual binary code, its bytes at hand: taken where it lies.
        if (Binaire && !CodeEstRemis && Entree.Disponibles() >= 2) {
            const unsigned char* p = Entree.Ici();
            const int32_t valeur = CodesSur16Bits ? p[0] | (p[1] << 8) : p[0];
            if (valeur != 255) {
                Entree.Avancer(CodesSur16Bits ? 2 : 1);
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
    bool LireDouble(float& valeur) { return LireReel(valeur); }
    const char* LireChaine();
    const char* LireTexte();
    // A value checked as LireChaine and LireDouble check it, and passed over: what a
    // section kept as read needs of its values (the text of group 0 and of a handle is
    // read all the same).
    bool SauterChaine();
    bool SauterReel();
    // The string last read (LireChaine, LireTexte), with its length.
    std::string_view DerniereChaine() const { return Ligne; }
    // Where the reading is: ASCII, the lines ended; binary, the bytes taken (the first 22,
    // the header's, counted).
    int64_t NumeroLigne() const { return Binaire ? Entree.Pris() + OrigineOctets : Ascii.Lignes(); }
    // Where a read failed, for messages: ASCII, the line (counted from 1) on which the
    // last read began, or the last line when it found the end of the input; binary, the
    // number of bytes read.
    int64_t LigneErreur() const { return Binaire ? NumeroLigne() : Ascii.LigneLue(); }
    // Bytes taken from the stream so far.
    int64_t OctetsLus() const { return Entree.OctetsLus(); }

    static constexpr dxfTypeBinaire type_binaire(int32_t code) {
        if (code < 0 || code > dxfdetail::kDernierCodeType) return dxfTypeBinaire::Chaine;
        return dxfdetail::kTypesBinaires.type[code];
    }
    // Binary: the type of the group just read.
    dxfTypeBinaire TypeCourant() const { return TypeBinaire; }
    // Binary: the next n bytes, taken where they lie when they are at hand (null when they
    // are not: the general way reads them).
    const unsigned char* PrendreOctets(size_t n) {
        if (Entree.Disponibles() < n) return nullptr;
        const unsigned char* p = Entree.Ici();
        Entree.Avancer(n);
        return p;
    }
    // The bytes at hand from the read position (n of them), none while a group code is put
    // back: to be looked at where they lie. Avancer takes n of them.
    const unsigned char* OctetsAuPosition(size_t& n) const {
        n = CodeEstRemis ? 0 : Entree.Disponibles();
        return Entree.Ici();
    }
    void Avancer(size_t n) { Entree.Avancer(n); }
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
        if (!Entree.AuBout())
            if (const void* nul = std::memchr(Entree.Ici(), 0, Entree.Disponibles())) {
                Entree.AllerA(static_cast<const unsigned char*>(nul) + 1);
                return true;
            }
        return dxfbinaire::chaine(Entree, nullptr);
    }
    // Binary: data passed over, its length byte and its bytes.
    bool PasserOctetsBinaires() { return dxfbinaire::passer_octets(Entree); }

    // The bytes read between a start and an end, kept so that they can be read again
    // later (a section kept as it was read): a span of the input, with the reader's state
    // at its start.
    struct Passage : dxfEntree::Octets {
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
    // it reads in (one huge page cleared for both); and, its read over, the reader lets go
    // of its buffers and of its part in it, so that the memory is the drawing's alone. The
    // reader then reads nothing more until it is given an input.
    const std::shared_ptr<dxfMemoire>& memoire_partagee() { return Entree.memoire_partagee(); }
    void rendre_memoire() noexcept;

private:
    // After the input is given: whether it is binary (its header read), and the buffers'
    // first records list.
    bool commencer();
    bool lire_code_groupe(int32_t& code);
    bool LireEntier(int64_t& valeur, int64_t min, int64_t max);
    void noter_chaine();
    void noter_handle(const char* texte, size_t n);

    dxfEntree Entree;      // the bytes
    dxfLignesAscii Ascii;  // the ASCII form's lines
    // Binary: what the count of bytes taken starts from, so that the header's are counted.
    int64_t OrigineOctets = 0;
    bool PassageBinaire = false, PassageCodes16 = false, PassageCrSeuls = false;
    int32_t CodeRemis = 0;
    bool CodeEstRemis = false;
    int32_t CodeCourant = 0;
    dxfTypeBinaire TypeBinaire = dxfTypeBinaire::Chaine;  // of CodeCourant
    bool HandleEnAttente = false;
    std::string Ligne;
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
