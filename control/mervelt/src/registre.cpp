/*
 * Implements CRegistre, which reads and writes 32-bit integers and doubles in a
 * suite::registry::Store under the machine or user root. Every call reopens the store, and every
 * write is saved at once. The only state kept between calls is the key path, the root and the last
 * error. Values are stored as "hex:" text of their raw bytes, integers lowest byte first. Reads
 * accept that text or a DWORD, but only when the byte count matches exactly. ReglagesMachine wraps
 * one CRegistre pinned to the machine root and answers defaults until its OuvrirCle succeeds.
 */
#include "mervelt/registre.hpp"

#include <cstring>

#include "suite/registry.hpp"

namespace {

using suite::registry::Root;
using suite::registry::Store;

// These are the error codes left in m_DerniereErreur.
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;

Root Racine(RacineRegistre r) {
    // Any root other than the local machine maps to the user store.
    return r == RacineRegistre::HKEY_LOCAL_MACHINE ? Root::Machine : Root::User;
}

// Binary values are kept as text the way registry exports write them: "hex:01,0a,ff".
std::string en_texte(const void* donnees, size_t taille) {
    static const char chiffres[] = "0123456789abcdef";
    std::string t = "hex:";
    const auto* o = static_cast<const uint8_t*>(donnees);
    for (size_t k = 0; k < taille; ++k) {
        if (k) t += ',';
        // Each byte is written as its high nibble, then its low nibble. Bytes 01 0a ff give
        // "hex:01,0a,ff", and zero bytes give just "hex:".
        t += chiffres[o[k] >> 4];
        t += chiffres[o[k] & 15];
    }
    return t;
}

// Returns the value of a hexadecimal digit in either case, or -1 for any other character.
int Chiffre(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a stored value, whatever its kind; false when it has no byte form.
bool Octets(const suite::registry::Value& v, std::string& octets) {
    octets.clear();
    if (v.kind == suite::registry::Value::Kind::Dword) {
        // A DWORD gives its four bytes lowest first. For example, 0x01020304 yields 04 03 02 01,
        // the order LireEntier reassembles.
        for (int k = 0; k < 4; ++k) octets += static_cast<char>((v.dword >> (8 * k)) & 0xFF);
        return true;
    }
    const std::string& t = v.text;
    // rfind at position 0 tests whether the text starts with "hex:". Text without that prefix has
    // no byte form.
    if (t.rfind("hex:", 0) != 0) return false;
    size_t i = 4;
    while (i < t.size()) {
        // A lone trailing digit fails, and pairs must be separated by exactly one comma. A final
        // comma ends the loop and is accepted, and "hex:" alone gives zero bytes.
        if (i + 1 >= t.size()) return false;
        const int h = Chiffre(t[i]), l = Chiffre(t[i + 1]);
        if (h < 0 || l < 0) return false;
        octets += static_cast<char>(h * 16 + l);
        i += 2;
        if (i < t.size()) {
            if (t[i] != ',') return false;
            ++i;
        }
    }
    return true;
}

}  // namespace

CRegistre::~CRegistre() {
    m_Chemin.clear();
    m_Racine = RacineRegistre::HKEY_CURRENT_USER;
    m_Differe = 1;
}

bool CRegistre::OuvrirCle(const std::string& chemin, bool creer) {
    // An empty path selects the store's top level with no existence check, and m_DerniereErreur is
    // left as it was.
    if (chemin.empty()) {
        m_Chemin.clear();
        return true;
    }
    Store store = Store::open(Racine(m_Racine));
    if (creer) {
        // An existing key is accepted without saving, and this branch never changes
        // m_DerniereErreur.
        if (!store.key_exists(chemin)) {
            store.create_key(chemin);
            // Creating the key is the write that needs the rights: the store must be saved.
            if (!store.save()) return false;
        }
    } else if (!store.key_exists(chemin)) {
        m_DerniereErreur = ERROR_FILE_NOT_FOUND;
        return false;
    } else {
        m_DerniereErreur = 0;
    }
    // Every change is saved at once: the flush that m_Differe 0 asks for has nothing to add.
    m_Chemin = chemin;
    return true;
}

bool CRegistre::Lire(const std::string& nom, void* tampon, size_t taille) {
    const Store store = Store::open(Racine(m_Racine));
    // The key may have vanished since OuvrirCle. The read then fails, and the typed readers return
    // their default.
    if (!m_Chemin.empty() && !store.key_exists(m_Chemin)) return false;
    const auto v = store.get(m_Chemin, nom);
    std::string octets;
    // A value of another width than the one read (shorter or longer) gives the default.
    if (!v || !Octets(*v, octets) || octets.size() != taille) return false;
    // The raw bytes are copied in host layout. A double round-trips because EcrireReel stored that
    // same layout.
    std::memcpy(tampon, octets.data(), taille);
    return true;
}

bool CRegistre::Ecrire(const std::string& nom, const void* donnees, size_t taille) {
    Store store = Store::open(Racine(m_Racine));
    if (!m_Chemin.empty() && !store.key_exists(m_Chemin)) return false;
    // Integers are stored as "hex:" text too, not as a DWORD. Octets reads both forms.
    store.set_string(m_Chemin, nom, en_texte(donnees, taille));
    if (!store.save()) {
        // Any save failure is reported as access denied.
        m_DerniereErreur = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

int32_t CRegistre::LireEntier(const std::string& nom, int32_t defaut) {
    uint8_t o[4];
    if (!Lire(nom, o, sizeof o)) return defaut;
    // The bytes are assembled lowest first. Bytes 04 03 02 01 give 0x01020304, and ff ff ff ff
    // gives -1.
    return static_cast<int32_t>(uint32_t(o[0]) | uint32_t(o[1]) << 8 | uint32_t(o[2]) << 16 |
                                uint32_t(o[3]) << 24);
}

double CRegistre::LireReel(const std::string& nom, double defaut) {
    double v;
    if (!Lire(nom, &v, sizeof v)) return defaut;
    return v;
}

bool CRegistre::EcrireEntier(const std::string& nom, int32_t valeur) {
    const auto u = static_cast<uint32_t>(valeur);
    // This is the inverse of LireEntier. For example, -1 is stored as "hex:ff,ff,ff,ff".
    const uint8_t o[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return Ecrire(nom, o, sizeof o);
}

bool CRegistre::EcrireReel(const std::string& nom, double valeur) {
    return Ecrire(nom, &valeur, sizeof valeur);
}

CRegistre& ReglagesMachine::Registre() {
    // The root is forced on every access, so the default-constructed CRegistre that OuvrirCle
    // installs still targets the local machine.
    m_Registre.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    return m_Registre;
}

bool ReglagesMachine::OuvrirCle(const std::string& chemin, bool creer) {
    // A fresh CRegistre drops the previous path and error before the new key is opened.
    m_Registre = CRegistre();
    m_Pret = Registre().OuvrirCle(chemin, creer);
    return m_Pret;
}

int32_t ReglagesMachine::LireEntier(const std::string& nom, int32_t defaut) {
    // Until OuvrirCle succeeds, reads return the default and writes return false, and the store is
    // never touched.
    return m_Pret ? Registre().LireEntier(nom, defaut) : defaut;
}

bool ReglagesMachine::EcrireEntier(const std::string& nom, int32_t valeur) {
    return m_Pret && Registre().EcrireEntier(nom, valeur);
}
